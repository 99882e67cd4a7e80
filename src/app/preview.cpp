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
  PreviewCanvas* canvas = c_.canvas;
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
    c_.export_button->setEnabled(true);
    return;
  }

  DIB& image = state_.working_image;
  if (image.Empty() || !c_.cut_preview->isChecked()) return;
  c_.export_button->setEnabled(true);

  if (c_.cut_rows->isChecked()) {
    std::unique_ptr<DIB> display = image.Mirror(c_.mirror_horizontal->isChecked() ? 1 : 0,
                                                c_.mirror_vertical->isChecked() ? 1 : 0);
    if (c_.rotate->isChecked()) {
      display = display->Rotate(settings::TextToAngle(c_.angle_box->text().toStdString()), 0);
    }
    canvas->SetPictureMode(preview::kPictureCentredFit);
    canvas->SetBackgroundPicture(preview::PictureFromDib(display->Block(), display->BlockSize()));

    const int32_t rows = ValueOf(c_.row_count_box);
    const preview::CutLines lines =
        c_.row_count_radio->isChecked()
            ? preview::CountModeLines(canvas->height(), rows)
            : preview::PixelModeLines(ValueOf(c_.row_pixels_box), state_.image_height,
                                      canvas->height(), rows);
    for (int32_t y : preview::VisibleCutLinePositions(lines, canvas->height())) {
      canvas->DrawLine(0, y, canvas->width(), y);
    }
  }
  if (c_.cut_columns->isChecked()) {
    const int32_t columns = ValueOf(c_.column_count_box);
    const preview::CutLines lines =
        c_.column_count_radio->isChecked()
            ? preview::CountModeLines(canvas->width(), columns)
            : preview::PixelModeLines(ValueOf(c_.column_pixels_box), state_.image_width,
                                      canvas->width(), columns);
    for (int32_t x : preview::VisibleCutLinePositions(lines, canvas->width())) {
      canvas->DrawLine(x, 0, x, canvas->height());
    }
    write_names();
  }
}

void MainWindow::OnCutPreviewClicked() {
  if (c_.cut_preview->isChecked()) {
    RedrawPreview();
  } else {
    ShowPlainWorkingImage();
  }
}

void MainWindow::OnRedrawTimer() {
  RedrawPreview();
  c_.redraw_timer->SetPeriod(0);
}

}  // namespace tamberlo::app
