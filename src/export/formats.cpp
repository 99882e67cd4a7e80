#include "export/formats.h"

#include <cctype>

namespace tamberlo::exporter {

const char* FormatText(int index) {
  return (index >= 0 && index <= 8) ? kFormatTexts[static_cast<size_t>(index)] : kFormatTexts[9];
}

std::optional<int> FormatIndexOf(std::string_view name) {
  for (size_t i = 0; i < kFormatTexts.size(); ++i) {
    const std::string_view text = kFormatTexts[i];
    if (text.size() != name.size()) continue;
    bool same = true;
    for (size_t c = 0; c < text.size() && same; ++c)
      same = std::toupper(static_cast<unsigned char>(name[c])) == text[c];
    if (same) return static_cast<int>(i);
  }
  return std::nullopt;
}

int ConvertByIndex(int index, const char* source, const char* destination, int quality) {
  switch (index) {
    case 0:
      return kit::ConvertToJpeg(source, destination, 0, quality, 1, 0);
    case 1:
      return kit::ConvertToPng(source, destination, 24);
    case 2:
      return kit::ConvertToBmp(source, destination);
    case 3:
      return kit::ConvertToTiff(source, destination, 0);
    case 4:
      return kit::ConvertToPpm(source, destination, 1);
    case 5:
      return kit::ConvertToPgm(source, destination, 1);
    case 6:
      return kit::ConvertToPbm(source, destination);
    case 7:
      return kit::ConvertToPcx(source, destination);
    case 8:
      return kit::ConvertToPic(source, destination);
    default:
      return kit::ConvertToSgi(source, destination);
  }
}

kit::Format KitFormatOf(int index) {
  switch (index) {
    case 0:
      return kit::Format::kJpeg;
    case 1:
      return kit::Format::kPng;
    case 2:
      return kit::Format::kBmp;
    case 3:
      return kit::Format::kTiff;
    case 4:
      return kit::Format::kPpm;
    case 5:
      return kit::Format::kPgm;
    case 6:
      return kit::Format::kPbm;
    case 7:
      return kit::Format::kPcx;
    case 8:
      return kit::Format::kPic;
    default:
      return kit::Format::kSgi;
  }
}

kit::WriteSettings WriteSettingsOf(int index, int quality) {
  kit::WriteSettings settings;  // grey 0, optimise 1, smoothing 0, raw 1
  if (index == 0) settings.quality = quality;
  return settings;
}

}  // namespace tamberlo::exporter
