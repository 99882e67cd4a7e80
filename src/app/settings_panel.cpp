// The settings panel: enable states, the linked boxes of each direction,
// silent correction and arrow-key stepping, the redraw timer.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

#include "app/main_window.h"
#include "app/toolkit.h"
#include "export/formats.h"
#include "settings/rules.h"

namespace tamberlo::app {

namespace {

constexpr int kUp = 38;
constexpr int kDown = 40;
constexpr int kRedrawDelay = 500;
constexpr double kTolerance = 0.0000001;

int32_t ValueOf(const QLineEdit* box) { return settings::TextToInt(box->text().toStdString()); }

}  // namespace

EditBox* MainWindow::CountBox(Direction d) const {
  return d == Direction::kRows ? c_.row_count_box : c_.column_count_box;
}
EditBox* MainWindow::PixelBox(Direction d) const {
  return d == Direction::kRows ? c_.row_pixels_box : c_.column_pixels_box;
}
QRadioButton* MainWindow::CountRadio(Direction d) const {
  return d == Direction::kRows ? c_.row_count_radio : c_.column_count_radio;
}
QRadioButton* MainWindow::PixelRadio(Direction d) const {
  return d == Direction::kRows ? c_.row_pixels_radio : c_.column_pixels_radio;
}
int32_t MainWindow::ImageSize(Direction d) const {
  return d == Direction::kRows ? state_.image_height : state_.image_width;
}

void MainWindow::RearmRedrawTimer() {
  c_.redraw_timer->SetPeriod(0);
  c_.redraw_timer->SetPeriod(kRedrawDelay);
}

void MainWindow::UpdateEnableStates() {
  c_.rows_group->setEnabled(c_.cut_rows->isChecked());
  c_.columns_group->setEnabled(c_.cut_columns->isChecked());
  for (Direction d : {Direction::kRows, Direction::kColumns}) {
    PixelBox(d)->setEnabled(PixelRadio(d)->isChecked());
    CountBox(d)->setEnabled(CountRadio(d)->isChecked());
  }
  RecomputeDivision();
}

void MainWindow::RecomputeDivision() {
  state_.image_width = state_.working_image->GetWidth();
  state_.image_height = state_.working_image->GetHeight();
  // Several images stitched act as one picture of their joined size.
  if (const QSize stitched = JoinedSize(); stitched.isValid()) {
    state_.image_width = stitched.width();
    state_.image_height = stitched.height();
  }
  // Columns first, then rows. Every write runs the written box's handler
  // before the next step.
  for (Direction d : {Direction::kColumns, Direction::kRows}) {
    if (CountRadio(d)->isChecked()) {
      PixelBox(d)->Write(settings::LinkedValue(ImageSize(d), ValueOf(CountBox(d))));
    } else {
      CountBox(d)->Write(settings::LinkedValue(ImageSize(d), ValueOf(PixelBox(d))));
    }
  }
  RearmRedrawTimer();
}

// A count box of 0 or less becomes "1"; in count mode the linked pixel box
// follows. The recompute writes count boxes only in pixel mode, so this
// never recomputes for a value the recompute wrote.
void MainWindow::OnCountBoxChanged(Direction d) {
  if (ValueOf(CountBox(d)) <= 0) CountBox(d)->Write(QStringLiteral("1"));
  if (CountRadio(d)->isChecked()) RecomputeDivision();
}

// A pixel size above the image size becomes the image size (-1 while no
// single image is loaded); in pixel mode the linked count box follows.
void MainWindow::OnPixelBoxChanged(Direction d) {
  const int32_t limit = ImageSize(d);
  if (ValueOf(PixelBox(d)) > limit) PixelBox(d)->Write(limit);
  if (PixelRadio(d)->isChecked()) RecomputeDivision();
}

void MainWindow::OnCountBoxKey(Direction d, int virtual_key) {
  EditBox* box = CountBox(d);
  const int64_t n = ValueOf(box);
  if (virtual_key == kUp) {
    box->Write(n + 1);
  } else if (virtual_key == kDown) {
    if (static_cast<double>(n - 1) > kTolerance) {
      box->Write(n - 1);
    } else {
      box->Write(QStringLiteral("1"));
    }
  }
}

void MainWindow::OnAngleKey(int virtual_key) {
  EditBox* box = c_.angle_box;
  if (virtual_key == kUp) {
    const int64_t v = ValueOf(box);
    if (static_cast<double>(v + 1) - 360 > kTolerance) {
      box->Write(QStringLiteral("360"));
    } else {
      box->Write(v + 1);
    }
  } else if (virtual_key == kDown) {
    const int64_t v = ValueOf(box);
    if (static_cast<double>(v - 1) + 360 >= -kTolerance) {
      box->Write(v - 1);
    } else {
      box->Write(QStringLiteral("-360"));
    }
  }
  RearmRedrawTimer();
}

// Every change of the angle switches rotation on (no click event).
void MainWindow::OnAngleChanged() { c_.rotate->setChecked(true); }

void MainWindow::ApplyQualityEnableRule() {
  const kit::Format format = exporter::FormatAt(c_.format_list->currentIndex());
  c_.quality_list->setEnabled((kit::RowOf(format).options & kit::kTakesQuality) != 0);
}

}  // namespace tamberlo::app
