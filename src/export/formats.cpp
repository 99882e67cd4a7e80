// The file-type list by index over the format table, and the export's settings.
#include "export/formats.h"

namespace tamberlo::exporter {

// FormatAt falls back to row kListSize - 1, so the list must fit inside the table.
static_assert(kListSize <= kit::kFormatCount);

kit::Format FormatAt(int index) {
  // An index below 0, past the table, or on a row that cannot be written falls back to the list's
  // last item; for example, -1 gives row 9.
  const bool in_table = index >= 0 && static_cast<size_t>(index) < kit::kFormatCount &&
                        kit::kFormatTable[static_cast<size_t>(index)].can_write;
  return kit::kFormatTable[in_table ? static_cast<size_t>(index) : kListSize - 1].format;
}

const char* FormatText(int index) { return kit::RowOf(FormatAt(index)).text; }

std::optional<int> FormatIndexOf(std::string_view name) {
  const kit::FormatRow* row = kit::FindFormat(name);
  // A name that matches a row which cannot be written is refused, just like an unknown name.
  if (row == nullptr || !row->can_write) return std::nullopt;
  return static_cast<int>(row->format);
}

kit::WriteSettings WriteSettingsOf(kit::Format format, int quality) {
  kit::WriteSettings settings = kit::RowOf(format).defaults;
  // Only rows flagged kTakesQuality take the caller's quality. Every other row keeps the quality
  // in its defaults.
  if (kit::RowOf(format).options & kit::kTakesQuality) settings.quality = quality;
  return settings;
}

kit::Format KitFormatOf(int index) { return FormatAt(index); }

kit::WriteSettings WriteSettingsOf(int index, int quality) {
  return WriteSettingsOf(FormatAt(index), quality);
}

}  // namespace tamberlo::exporter
