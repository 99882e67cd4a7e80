// The ten fixed conversion operations over kit::ConvertFile.
#include "oracles/convert_operations.h"

namespace tamberlo::kit {

// Each wrapper fills only the settings its format uses, leaves the rest at their defaults, and
// turns ConvertFile's status into a ResultCode with CodeOf.
ResultCode ConvertToJpeg(const char* source, const char* destination, int grey, int quality,
                         int optimise, int smoothing) {
  WriteSettings settings;
  settings.grey = grey;
  settings.quality = quality;
  settings.optimise = optimise;
  settings.smoothing = smoothing;
  return CodeOf(ConvertFile(source, destination, Format::kJpeg, settings));
}

ResultCode ConvertToPng(const char* source, const char* destination, int depth) {
  // PNG is written only at 24 bits. Any other depth returns kBadArguments before any file is read
  // or written.
  if (depth != 24) return kBadArguments;
  return CodeOf(ConvertFile(source, destination, Format::kPng, {}));
}

ResultCode ConvertToBmp(const char* source, const char* destination) {
  return CodeOf(ConvertFile(source, destination, Format::kBmp, {}));
}

ResultCode ConvertToTiff(const char* source, const char* destination, int grey) {
  WriteSettings settings;
  settings.grey = grey;
  return CodeOf(ConvertFile(source, destination, Format::kTiff, settings));
}

// The raw flag passes through unchanged, choosing the binary or text form of the PPM output, as it
// also does for PGM below.
ResultCode ConvertToPpm(const char* source, const char* destination, int raw) {
  WriteSettings settings;
  settings.raw = raw;
  return CodeOf(ConvertFile(source, destination, Format::kPpm, settings));
}

ResultCode ConvertToPgm(const char* source, const char* destination, int raw) {
  WriteSettings settings;
  settings.raw = raw;
  return CodeOf(ConvertFile(source, destination, Format::kPgm, settings));
}

// PBM, PCX, PIC and SGI take no settings and are written with the default settings.
ResultCode ConvertToPbm(const char* source, const char* destination) {
  return CodeOf(ConvertFile(source, destination, Format::kPbm, {}));
}

ResultCode ConvertToPcx(const char* source, const char* destination) {
  return CodeOf(ConvertFile(source, destination, Format::kPcx, {}));
}

ResultCode ConvertToPic(const char* source, const char* destination) {
  return CodeOf(ConvertFile(source, destination, Format::kPic, {}));
}

ResultCode ConvertToSgi(const char* source, const char* destination) {
  return CodeOf(ConvertFile(source, destination, Format::kSgi, {}));
}

}  // namespace tamberlo::kit
