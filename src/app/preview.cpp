// The preview canvas drawing: the working image mirrored and rotated as
// set, the cut lines and the base names; with several images, the list of
// their names. The only place that enables the export button.
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <vector>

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
constexpr double kNearestLines = 3.0;  // device pixels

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

  if (DrawStitchedPreview()) return;  // several images stitched: the joined strip
  if (files.size() >= 2) {
    canvas->SetPictureMode(preview::kPictureTiled);
    canvas->SetBackgroundPicture(
        preview::PictureFromImage(QImage(QStringLiteral(":/watermark_canvas.png"))));
    write_names();
    c_.export_button->setEnabled(true);
    return;
  }

  if (state_.working_image->Empty() || !c_.cut_preview->isChecked()) return;
  c_.export_button->setEnabled(true);

  if (c_.cut_rows->isChecked()) {
    // Mirror and rotation work on the reduced copy, never the full image.
    const PreviewImage& source = CurrentPreview();
    if (source.reduced) {
      std::unique_ptr<DIB> display = source.reduced->Mirror(
          c_.mirror_horizontal->isChecked() ? 1 : 0, c_.mirror_vertical->isChecked() ? 1 : 0);
      if (c_.rotate->isChecked()) {
        display = display->Rotate(settings::TextToAngle(c_.angle_box->text().toStdString()), 0);
      }
      preview::Picture shown = preview::PictureFromDib(display->Block(), display->BlockSize());
      shown.natural = QSize(static_cast<int>(std::lround(shown.natural.width() * source.scale)),
                            static_cast<int>(std::lround(shown.natural.height() * source.scale)));
      canvas->SetPictureMode(preview::kPictureCentredFit);
      canvas->SetBackgroundPicture(std::move(shown));
    }
  }
  // The lines divide the rectangle the picture is drawn in.
  const QRect picture = canvas->Surface().PictureRect();
  const double ratio = canvas->devicePixelRatioF();
  // Lines closer than 3 device pixels would merge into a solid block: a
  // hatched band with their count stands for them.
  auto draw = [&](const preview::CutLines& lines, int32_t length, bool across) {
    std::vector<int32_t> at = preview::VisibleCutLinePositions(lines, length);
    while (!at.empty() && at.back() >= length) at.pop_back();
    if (at.size() >= 2 && lines.step * ratio < kNearestLines) {
      const QRect band = across ? QRect(picture.left(), picture.top() + at.front(), picture.width(),
                                        at.back() - at.front() + 1)
                                : QRect(picture.left() + at.front(), picture.top(),
                                        at.back() - at.front() + 1, picture.height());
      canvas->DrawBand(band, QCoreApplication::translate("Tamberlo", "%1 条切线").arg(lines.count));
      return;
    }
    for (int32_t p : at) {
      if (across) {
        canvas->DrawLine(picture.left(), picture.top() + p, picture.right(), picture.top() + p);
      } else {
        canvas->DrawLine(picture.left() + p, picture.top(), picture.left() + p, picture.bottom());
      }
    }
  };
  if (c_.cut_rows->isChecked() && !DrawSmartRowLines(picture)) {
    const int32_t rows = ValueOf(c_.row_count_box);
    draw(c_.row_count_radio->isChecked()
             ? preview::CountModeLines(picture.height(), rows)
             : preview::PixelModeLines(ValueOf(c_.row_pixels_box), state_.image_height,
                                       picture.height(), rows),
         picture.height(), true);
  }
  if (c_.cut_columns->isChecked()) {
    const int32_t columns = ValueOf(c_.column_count_box);
    draw(c_.column_count_radio->isChecked()
             ? preview::CountModeLines(picture.width(), columns)
             : preview::PixelModeLines(ValueOf(c_.column_pixels_box), state_.image_width,
                                       picture.width(), columns),
         picture.width(), false);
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
