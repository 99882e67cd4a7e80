// The preview canvas drawing: the working image mirrored and rotated as
// set, the cut lines and the base names; with several images, the list of
// their names. The only place that enables the export button.
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

#include "app/main_window.h"
#include "app/preview_canvas.h"
#include "app/toolkit.h"
#include "intake/names.h"
#include "preview/cut_lines.h"
#include "settings/rules.h"

namespace tamberlo::app {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kNameLeft = 14;
constexpr double kNameStep = 14.0;

int32_t ValueOf(const QLineEdit* box) { return settings::TextToInt(box->text().toStdString()); }

QString BaseName(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(intake::GetNamePart(path, intake::kBaseName)));
}

}  // namespace

void MainWindow::RedrawPreview() {
  ++redraw_count_;
  PreviewCanvas* canvas = c_.画板_展示;
  const auto& files = state_.file_list;

  auto write_names = [&] {
    for (size_t i = 1; i <= files.size(); ++i) {
      const double y = static_cast<double>(i) * kNameStep;
      if (y > canvas->height()) break;  // the rest would land below the canvas
      canvas->WriteAt(kNameLeft, static_cast<int>(y), kWhite, BaseName(files[i - 1]));
    }
  };

  if (files.size() >= 2) {
    canvas->SetPictureMode(preview::kPictureTiled);
    canvas->SetBackgroundPicture(
        preview::PictureFromImage(QImage(QStringLiteral(":/watermark_canvas.png"))));
    write_names();
    c_.按钮_保存->setEnabled(true);
    return;
  }

  DIB& image = state_.working_image;
  if (image.Empty() || !c_.选择框_切线预览->isChecked()) return;
  c_.按钮_保存->setEnabled(true);

  if (c_.选择框_水平划分->isChecked()) {
    std::unique_ptr<DIB> display = image.Mirror(c_.选择框_水平镜像->isChecked() ? 1 : 0,
                                                c_.选择框_垂直镜像->isChecked() ? 1 : 0);
    if (c_.选择框_旋转图片->isChecked()) {
      display = display->Rotate(settings::TextToAngle(c_.编辑框_旋转角度->text().toStdString()), 0);
    }
    canvas->SetPictureMode(preview::kPictureCentredFit);
    canvas->SetBackgroundPicture(preview::PictureFromDib(display->Block(), display->BlockSize()));

    const int32_t rows = ValueOf(c_.编辑框_纵向切片数量);
    const preview::CutLines lines =
        c_.单选框_纵向切片数量->isChecked()
            ? preview::CountModeLines(canvas->height(), rows)
            : preview::PixelModeLines(ValueOf(c_.编辑框_纵向切片像素), state_.image_height,
                                      canvas->height(), rows);
    for (int32_t y : preview::VisibleCutLinePositions(lines, canvas->height())) {
      canvas->DrawLine(0, y, canvas->width(), y);
    }
  }
  if (c_.选择框_垂直划分->isChecked()) {
    const int32_t columns = ValueOf(c_.编辑框_横向切片数量);
    const preview::CutLines lines =
        c_.单选框_横向切片数量->isChecked()
            ? preview::CountModeLines(canvas->width(), columns)
            : preview::PixelModeLines(ValueOf(c_.编辑框_横向切片像素), state_.image_width,
                                      canvas->width(), columns);
    for (int32_t x : preview::VisibleCutLinePositions(lines, canvas->width())) {
      canvas->DrawLine(x, 0, x, canvas->height());
    }
    write_names();
  }
}

void MainWindow::OnCutPreviewClicked() {
  if (c_.选择框_切线预览->isChecked()) {
    RedrawPreview();
  } else {
    ShowPlainWorkingImage();
  }
}

void MainWindow::OnRedrawTimer() {
  RedrawPreview();
  c_.时钟_划分切片->SetPeriod(0);
}

}  // namespace tamberlo::app
