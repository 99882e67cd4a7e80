// Image intake: the open dialog, dropped files, the file list and the
// working image, the information line.
#include <QFile>
#include <QLabel>

#include "app/main_window.h"
#include "app/platform.h"
#include "app/preview_canvas.h"
#include "intake/load.h"

namespace tamberlo::app {

void MainWindow::OpenCommand() {
  if (export_running_) return;  // the run reads the file list by position
  const QStringList paths =
      ask_for_images(this, QStringLiteral("请选择图片文件（可批量）"), ImageFilter());
  if (!paths.isEmpty()) LoadImageList(paths);
}

void MainWindow::DropCommand(const QStringList& paths) {
  if (export_running_) return;
  LoadImageList(paths);
}

// The paths travel as a list: a name with ";" in it stays one entry.
void MainWindow::LoadImageList(const QStringList& paths) {
  state_.file_list.clear();
  for (const QString& path : paths)
    state_.file_list.push_back(QFile::encodeName(path).toStdString());
  state_.working_image.LoadData(std::vector<uint8_t>{});
  if (state_.file_list.size() == 1) {
    // A file that cannot be read leaves the working image empty.
    intake::LoadThroughConversionFile(state_.file_list.front(), state_.working_image);
    c_.canvas->SetPictureMode(preview::kPictureCentredFit);
    ShowPlainWorkingImage();
  }
  RecomputeDivision();
  WriteImageInfo();
}

// The working image as the canvas's background picture, in the current
// picture mode: the plain picture, without lines, names, mirror or rotation.
void MainWindow::ShowPlainWorkingImage() {
  DIB& image = state_.working_image;
  c_.canvas->SetBackgroundPicture(preview::PictureFromDib(image.Block(), image.BlockSize()));
}

void MainWindow::WriteImageInfo() {
  c_.info_line->setText(
      QStringLiteral("[宽×高 | %1×%2]").arg(state_.image_width).arg(state_.image_height));
}

}  // namespace tamberlo::app
