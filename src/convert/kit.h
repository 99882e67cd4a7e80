// The conversion kit: ten operations that decode an image file and write it
// in one output format, answering with a result code.
#pragma once

#include <string>

#include "convert/kit_image.h"

namespace tamberlo::kit {

enum ResultCode : int {
  kSuccess = 1,
  kBadArguments = -7,
  kMissingSource = -1,
  kUndecodable = -3,
  kWriteFailed = -4,
};

// One line describing a result code; the single documentation of the codes.
const char* ResultText(int code);

// Decodes by content: JPEG, BMP, TIFF, PNG, PCX, Photo CD, in that order.
int LoadAnyImage(const std::string& path, KitImage& image);

// The ten operations. Null paths are "not given" (-7).
int ConvertToJpeg(const char* source, const char* destination, int grey, int quality,
                  int optimise, int smoothing);
int ConvertToPng(const char* source, const char* destination, int depth);
int ConvertToBmp(const char* source, const char* destination);
int ConvertToTiff(const char* source, const char* destination, int grey);
int ConvertToPpm(const char* source, const char* destination, int raw);
int ConvertToPgm(const char* source, const char* destination, int raw);
int ConvertToPbm(const char* source, const char* destination);
int ConvertToPcx(const char* source, const char* destination);
int ConvertToPic(const char* source, const char* destination);
int ConvertToSgi(const char* source, const char* destination);

// The output step of the operations on an image already decoded: the writer
// of the format with the operations' settings. Returns 1 or -4.
enum class Format { kJpeg, kPng, kBmp, kTiff, kPpm, kPgm, kPbm, kPcx, kPic, kSgi };
struct WriteSettings {
  int grey = 0;        // JPEG, TIFF
  int quality = 100;   // JPEG
  int optimise = 1;    // JPEG
  int smoothing = 0;   // JPEG
  int raw = 1;         // PPM, PGM
};
int WriteImage(Format format, const KitImage& image, const char* destination,
               const WriteSettings& settings);

}  // namespace tamberlo::kit
