/*
 * Answers each export setting straight from the main window's controls at the moment it is asked,
 * so the run sees the panel as it stands then. Number boxes go through the settings rules'
 * text-to-integer conversion, and the format list's index maps to an export format. The controls
 * and the file list are held by reference, so both must outlive this object.
 */
#include "app/window_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include "app/toolkit.h"
#include "export/formats.h"
#include "settings/rules.h"

namespace tamberlo::app {

namespace {

int32_t ValueOf(const QLineEdit* box) { return settings::TextToInt(box->text().toStdString()); }

// Checked count radio gives count mode; anything else, including neither radio checked, gives
// pixel mode.
exporter::CutMode ModeOf(const QRadioButton* count) {
  return count->isChecked() ? exporter::CutMode::kCount : exporter::CutMode::kPixels;
}

}  // namespace

int32_t WindowSettings::RowCount() { return ValueOf(c_.row_count_box); }
int32_t WindowSettings::ColumnCount() { return ValueOf(c_.column_count_box); }
int32_t WindowSettings::RowHeight() { return ValueOf(c_.row_pixels_box); }
int32_t WindowSettings::ColumnWidth() { return ValueOf(c_.column_pixels_box); }
exporter::CutMode WindowSettings::RowMode() { return ModeOf(c_.row_count_radio); }
exporter::CutMode WindowSettings::ColumnMode() { return ModeOf(c_.column_count_radio); }
bool WindowSettings::MirrorHorizontal() { return c_.mirror_horizontal->isChecked(); }
bool WindowSettings::MirrorVertical() { return c_.mirror_vertical->isChecked(); }
bool WindowSettings::RotateSlices() { return c_.rotate->isChecked(); }
std::string WindowSettings::AngleText() { return c_.angle_box->text().toStdString(); }
bool WindowSettings::Grey() { return c_.grey->isChecked(); }
kit::Format WindowSettings::OutputFormat() {
  return exporter::FormatAt(c_.format_list->currentIndex());
}
// The quality is the integer stored as item data on the selected entry, not the entry's text.
int WindowSettings::Quality() { return c_.quality_list->currentData().toInt(); }
bool WindowSettings::ToSourceFolder() { return c_.to_source_folder->isChecked(); }
int64_t WindowSettings::FileCount() { return static_cast<int64_t>(files_.size()); }
// Positions are one-based: with three files, position 3 gives files_[2], while 0 or 4 give an
// empty string.
std::string WindowSettings::FileAt(int64_t position) {
  if (position < 1 || position > static_cast<int64_t>(files_.size())) return {};
  return files_[static_cast<size_t>(position - 1)];
}

}  // namespace tamberlo::app
