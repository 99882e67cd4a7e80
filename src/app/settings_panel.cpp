// The settings panel: enable states, the linked boxes of each direction,
// silent correction and arrow-key stepping, the redraw timer.
#include "app/settings_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QRadioButton>

#include "app/preview_controller.h"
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

// With several images: a pixel size below 1 (not an empty box being typed
// into) becomes 1.
void KeepPositive(EditBox* box) {
  if (ValueOf(box) < 1 && !box->text().isEmpty()) box->Write(QStringLiteral("1"));
}

}  // namespace

SettingsPanel::SettingsPanel(const MainControls& c, SharedState& state,
                             const PreviewController& preview)
    : c_(c), state_(state), preview_(preview) {
  connect(c_.format_list, &QComboBox::activated, this, &SettingsPanel::ApplyQualityEnableRule);
  connect(c_.angle_box, &EditBox::Changed, this, &SettingsPanel::OnAngleChanged);
  connect(c_.angle_box, &EditBox::KeyPressed, this, &SettingsPanel::OnAngleKey);
  for (QAbstractButton* button :
       {static_cast<QAbstractButton*>(c_.cut_columns), static_cast<QAbstractButton*>(c_.cut_rows),
        static_cast<QAbstractButton*>(c_.column_pixels_radio),
        static_cast<QAbstractButton*>(c_.column_count_radio),
        static_cast<QAbstractButton*>(c_.row_pixels_radio),
        static_cast<QAbstractButton*>(c_.row_count_radio)}) {
    connect(button, &QAbstractButton::clicked, this, &SettingsPanel::UpdateEnableStates);
  }
  for (Direction d : {Direction::kRows, Direction::kColumns}) {
    connect(CountBox(d), &EditBox::Changed, this, [this, d] { OnCountBoxChanged(d); });
    connect(CountBox(d), &EditBox::KeyPressed, this, [this, d](int key) { OnCountBoxKey(d, key); });
    connect(PixelBox(d), &EditBox::Changed, this, [this, d] { OnPixelBoxChanged(d); });
  }
}

EditBox* SettingsPanel::CountBox(Direction d) const {
  return d == Direction::kRows ? c_.row_count_box : c_.column_count_box;
}
EditBox* SettingsPanel::PixelBox(Direction d) const {
  return d == Direction::kRows ? c_.row_pixels_box : c_.column_pixels_box;
}
QRadioButton* SettingsPanel::CountRadio(Direction d) const {
  return d == Direction::kRows ? c_.row_count_radio : c_.column_count_radio;
}
QRadioButton* SettingsPanel::PixelRadio(Direction d) const {
  return d == Direction::kRows ? c_.row_pixels_radio : c_.column_pixels_radio;
}
int32_t SettingsPanel::ImageSize(Direction d) const {
  return d == Direction::kRows ? state_.image_height : state_.image_width;
}

void SettingsPanel::RearmRedrawTimer() {
  c_.redraw_timer->SetPeriod(0);
  c_.redraw_timer->SetPeriod(kRedrawDelay);
}

void SettingsPanel::UpdateEnableStates() {
  c_.rows_group->setEnabled(c_.cut_rows->isChecked());
  c_.columns_group->setEnabled(c_.cut_columns->isChecked());
  for (Direction d : {Direction::kRows, Direction::kColumns}) {
    PixelBox(d)->setEnabled(PixelRadio(d)->isChecked());
    CountBox(d)->setEnabled(CountRadio(d)->isChecked());
  }
  RecomputeDivision();
}

bool SettingsPanel::SeveralImages() const {
  return state_.file_list.size() >= 2 && !preview_.Stitching();
}

QString SettingsPanel::SeveralImagesNote() const {
  if (!SeveralImages()) return QString();
  QStringList parts;
  if (PixelRadio(Direction::kRows)->isChecked()) {
    parts << QCoreApplication::translate("Tamberlo", "%1 像素高的行")
                 .arg(ValueOf(PixelBox(Direction::kRows)));
  }
  if (PixelRadio(Direction::kColumns)->isChecked()) {
    parts << QCoreApplication::translate("Tamberlo", "%1 像素宽的列")
                 .arg(ValueOf(PixelBox(Direction::kColumns)));
  }
  if (parts.isEmpty()) return QString();
  return QCoreApplication::translate("Tamberlo", "每张图片各自切成%1")
      .arg(parts.join(QCoreApplication::translate("Tamberlo", "、")));
}

void SettingsPanel::WritePixelTooltips() {
  const QString several =
      QCoreApplication::translate("Tamberlo",
                                  "每个切片的像素数：任意正整数。载入多张图片时每张图片都按它切分，"
                                  "切片数量随各自的%1计算；最后一片取余下部分");
  const QString single = QCoreApplication::translate(
      "Tamberlo", "每个切片的像素数：不大于图片的%1；切片数量随之按图片%1计算");
  const QString& text = SeveralImages() ? several : single;
  c_.row_pixels_box->setToolTip(text.arg(QCoreApplication::translate("Tamberlo", "高度")));
  c_.column_pixels_box->setToolTip(text.arg(QCoreApplication::translate("Tamberlo", "宽度")));
}

void SettingsPanel::RecomputeDivision() {
  state_.image_width = state_.working_image->GetWidth();
  state_.image_height = state_.working_image->GetHeight();
  // Several images stitched act as one picture of their joined size, and a
  // shaped picture as one of its shaped size.
  if (const QSize stitched = preview_.GridSize(); stitched.isValid()) {
    state_.image_width = stitched.width();
    state_.image_height = stitched.height();
  }
  WritePixelTooltips();
  // Columns first, then rows. Every write runs the written box's handler
  // before the next step. Several images have no one size to link the
  // boxes by: the pixel boxes keep their sizes.
  for (Direction d : {Direction::kColumns, Direction::kRows}) {
    if (SeveralImages()) {
      KeepPositive(PixelBox(d));
    } else if (CountRadio(d)->isChecked()) {
      PixelBox(d)->Write(settings::LinkedValue(ImageSize(d), ValueOf(CountBox(d))));
    } else {
      CountBox(d)->Write(settings::LinkedValue(ImageSize(d), ValueOf(PixelBox(d))));
    }
  }
  RearmRedrawTimer();
  if (SeveralImages()) emit SeveralImagesNoteChanged();
}

// A count box of 0 or less becomes "1"; in count mode the linked pixel box
// follows. The recompute writes count boxes only in pixel mode, so this
// never recomputes for a value the recompute wrote.
void SettingsPanel::OnCountBoxChanged(Direction d) {
  if (ValueOf(CountBox(d)) <= 0) CountBox(d)->Write(QStringLiteral("1"));
  if (CountRadio(d)->isChecked()) RecomputeDivision();
}

// A pixel size above the image size becomes the image size (-1 while no
// single image is loaded); in pixel mode the linked count box follows.
// With several images any positive size stays, and one below 1 becomes 1.
void SettingsPanel::OnPixelBoxChanged(Direction d) {
  if (SeveralImages()) {
    KeepPositive(PixelBox(d));
    if (PixelRadio(d)->isChecked()) RecomputeDivision();
    return;
  }
  const int32_t limit = ImageSize(d);
  if (ValueOf(PixelBox(d)) > limit) PixelBox(d)->Write(limit);
  if (PixelRadio(d)->isChecked()) RecomputeDivision();
}

void SettingsPanel::OnCountBoxKey(Direction d, int virtual_key) {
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

void SettingsPanel::OnAngleKey(int virtual_key) {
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
void SettingsPanel::OnAngleChanged() { c_.rotate->setChecked(true); }

void SettingsPanel::ApplyQualityEnableRule() {
  const kit::Format format = exporter::FormatAt(c_.format_list->currentIndex());
  c_.quality_list->setEnabled((kit::RowOf(format).options & kit::kTakesQuality) != 0);
}

}  // namespace tamberlo::app
