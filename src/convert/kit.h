// The conversion kit: ten operations that decode an image file and write it
// in one output format, answering with a result code.
#pragma once

#include <span>
#include <string>

#include "convert/kit_image.h"

namespace tamberlo::kit {

class Reader;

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
// Returns 1, -1 (the path names no regular file: missing, a directory, a
// device or a pipe) or -3. On failure the image is left empty.
int LoadAnyImage(const std::string& path, KitImage& image);

// LoadAnyImage's loop over a given list of readers (null entries are
// skipped): a reader whose open step fails is reset and the next one tried;
// the first that opens decides, its decode failing ends the load with -3.
int LoadWithReaders(const std::string& path, KitImage& image, std::span<Reader* const> readers);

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
// of the format with the operations' settings. Returns 1 or -4 (also for a
// null destination, an empty image or settings the writer refuses). Safe to
// call from several threads at once on different images.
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
