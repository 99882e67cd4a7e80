// The output formats of an export: the file-type list's texts, the
// conversion dispatch by list index, and the same settings for the kit's
// in-memory writer.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "convert/kit.h"

namespace tamberlo::exporter {

// The file-type list's item texts, by index; also the slice extensions.
inline constexpr std::array<const char*, 10> kFormatTexts = {"JPG", "PNG", "BMP", "TIF", "PPM",
                                                             "PGM", "PBM", "PCX", "PIC", "SGI"};

// The list text of an index (anything outside 0..8 is SGI).
const char* FormatText(int index);

// The index of a format name, in any letter case ("jpg", "TIF"); nothing for
// an unknown name.
std::optional<int> FormatIndexOf(std::string_view name);

// The dispatch table: converts the file source into destination by the
// operation of the list index, with the export's arguments (JPEG colour,
// the quality, optimised, no smoothing; PNG depth 24; TIFF colour; PPM and
// PGM raw). Returns the kit's result code.
int ConvertByIndex(int index, const char* source, const char* destination, int quality);

// The same choice for an image already decoded.
kit::Format KitFormatOf(int index);
kit::WriteSettings WriteSettingsOf(int index, int quality);

}  // namespace tamberlo::exporter
