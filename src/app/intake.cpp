// Image intake: the open dialog, dropped files, the file list and the
// working image, the information line.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "app/folder_memory.h"
#include "app/main_window.h"
#include "app/platform.h"
#include "app/preview_canvas.h"

namespace tamberlo::app {

void MainWindow::OpenCommand() {
  if (export_running_) return;  // the run reads the file list by position
  const QStringList paths =
      ask_for_images(this, QCoreApplication::translate("Tamberlo", "请选择图片文件（可批量）"),
                     ImageFilter(), LastFolder());
  if (paths.isEmpty()) return;
  RememberFolder(paths.front());
  LoadImageList(paths);
}

void MainWindow::DropCommand(const QStringList& paths) {
  if (export_running_) return;
  LoadImageList(paths);
}

// The paths travel as a list: a name with ";" in it stays one entry. A
// single file is decoded away from the window thread; until it arrives the
// working image is empty, the information line says it is loading and the
// cursor is busy. Every import cancels one still loading.
void MainWindow::LoadImageList(const QStringList& paths) {
  loader_->Cancel();
  SetBusy(false);
  state_.file_list.clear();
  for (const QString& path : paths)
    state_.file_list.push_back(QFile::encodeName(path).toStdString());
  state_.working_image->LoadData(std::vector<uint8_t>{});
  preview_ = PreviewImage();
  actual_size_ = false;  // a new image shows fitted
  load_failure_.clear();
  RequestStitchedStrip();
  if (state_.file_list.size() == 1) {
    c_.canvas->SetPictureMode(preview::kPictureCentredFit);
    ShowPlainWorkingImage();
    loader_->Start(state_.file_list.front());
    loading_name_ = QFileInfo(paths.front()).fileName();
    SetBusy(true);
  }
  RecomputeDivision();
  WriteImageInfo();
}

void MainWindow::OnImageLoaded(std::shared_ptr<LoadedImage> result) {
  SetBusy(false);
  if (result->image && !result->image->Empty()) {
    state_.working_image = std::move(result->image);
    preview_ = std::move(result->preview);
    preview_of_ = state_.working_image->Block();
  } else {
    // A file that cannot be read leaves the working image empty.
    load_failure_ = QCoreApplication::translate("Tamberlo", "无法读取 %1：%2")
                        .arg(loading_name_, QString::fromStdString(result->reason));
  }
  c_.canvas->SetPictureMode(preview::kPictureCentredFit);
  ShowPlainWorkingImage();
  RecomputeDivision();
  WriteImageInfo();
}

bool MainWindow::Loading() const { return busy_; }

void MainWindow::SetBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

// The working image as the canvas's background picture, in the current
// picture mode: the plain picture, without lines, names, mirror or rotation.
void MainWindow::ShowPlainWorkingImage() {
  if (DrawStitchedPreview()) return;  // several images stitched: the joined strip
  if (actual_size_ && !state_.working_image->Empty()) {
    const QSize view = ViewSize();
    view_origin_ = ClampOrigin(
        view_origin_, QSize(state_.working_image->GetWidth(), state_.working_image->GetHeight()), view);
    preview::Picture shown;
    shown.image = DrawActualSize(*state_.working_image, Processing(), view_origin_, view);
    shown.natural = c_.canvas->Surface().Size();
    c_.canvas->SetPictureMode(preview::kPictureTiled);
    c_.canvas->SetBackgroundPicture(std::move(shown));
    return;
  }
  c_.canvas->SetBackgroundPicture(CurrentPreview().plain);
}

// The reduced copy of the working image, made again when the working image
// was replaced by other means than an import (tests fill it directly).
const PreviewImage& MainWindow::CurrentPreview() {
  DIB& image = *state_.working_image;
  if (image.Empty()) {
    if (preview_.reduced) preview_ = PreviewImage();
  } else if (!preview_.reduced || preview_of_ != image.Block()) {
    preview_ = MakePreviewImage(image);
  }
  preview_of_ = image.Block();
  return preview_;
}

void MainWindow::WriteImageInfo() {
  QString info = QCoreApplication::translate("Tamberlo", "[宽×高 | %1×%2]")
                     .arg(state_.image_width)
                     .arg(state_.image_height);
  // A file that could not be read: its name and the reason follow.
  if (!load_failure_.isEmpty()) info += QLatin1Char(' ') + load_failure_;
  if (busy_) info += QCoreApplication::translate("Tamberlo", " 正在载入 %1……").arg(loading_name_);
  c_.info_line->setText(info);
}

}  // namespace tamberlo::app
