// The output formats: one row per format holding everything the kit, the
// export and the command line know of it (list text, extension, accepted
// names, writer, settings). Every other description of a format is a lookup
// here; a new format is one more row plus its reader and writer units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "convert/kit_image.h"
#include "convert/status.h"

namespace tamberlo::kit {

// One value per row, in the table's order.
enum class Format { kJpeg, kPng, kBmp, kTiff, kPpm, kPgm, kPbm, kPcx, kPic, kSgi, kWebp };

struct WriteSettings {
  int grey = 0;       // JPEG, TIFF: 1 writes grey
  int quality = 100;  // JPEG: 1..100
  int optimise = 1;   // JPEG: 1 optimised Huffman tables
  int smoothing = 0;  // JPEG: 0..100
  int raw = 1;        // PPM, PGM: 1 binary, else plain text
  int lossless = 0;   // WebP: 1 lossless, else lossy at quality
  // An ICC colour profile to embed (JPEG, PNG, TIFF and WebP colour files;
  // grey files carry none). Empty: none, and the file is as without it. The
  // bytes belong to the caller and outlive the write.
  std::span<const uint8_t> icc;
};

// The settings a format takes; the command line refuses the others.
enum FormatOption : unsigned {
  kTakesQuality = 1u << 0,
  kTakesOptimise = 1u << 1,
  kTakesSmoothing = 1u << 2,
  kTakesGrey = 1u << 3,
  kTakesPlain = 1u << 4,  // PBM takes it and is always plain
  kTakesLossless = 1u << 5,
};

// A row's write step: the format's writer with the settings; ok when the
// destination file is complete.
using FormatWriter = Status (*)(const std::string& path, const KitImage& image,
                                const WriteSettings& settings);

// The rows' write steps, each defined in its format's writer unit.
Status WriteJpegFile(const std::string& path, const KitImage& image, const WriteSettings& settings);
Status WritePngFile(const std::string& path, const KitImage& image, const WriteSettings& settings);
Status WriteBmpFile(const std::string& path, const KitImage& image, const WriteSettings& settings);
Status WriteTiffFile(const std::string& path, const KitImage& image, const WriteSettings& settings);
Status WritePpmFile(const std::string& path, const KitImage& image, const WriteSettings& settings);
Status WritePgmFile(const std::string& path, const KitImage& image, const WriteSettings& settings);
Status WritePbmFile(const std::string& path, const KitImage& image, const WriteSettings& settings);
Status WritePcxFile(const std::string& path, const KitImage& image, const WriteSettings& settings);
Status WritePicFile(const std::string& path, const KitImage& image, const WriteSettings& settings);
Status WriteSgiFile(const std::string& path, const KitImage& image, const WriteSettings& settings);
Status WriteWebpFile(const std::string& path, const KitImage& image, const WriteSettings& settings);

struct FormatRow {
  Format format;
  const char* text;        // the desktop tool's file-type list item
  const char* extension;   // what slice files end in, after the dot
  std::string_view names;  // accepted names, lower case, space-separated; the first is the main one
  FormatWriter write;
  WriteSettings defaults;  // what the export writes with (JPEG: its quality replaced)
  unsigned options;        // FormatOption bits
  bool can_read;           // a reader decodes files of this format
  bool can_write;
  // The writer keeps the alpha of a 32-bit picture (A, R, G, B); the other
  // writers drop it and keep the colour values.
  bool keeps_alpha = false;
};

inline constexpr unsigned kJpegOptions =
    kTakesQuality | kTakesOptimise | kTakesSmoothing | kTakesGrey;

// The first ten rows are the desktop tool's file-type list, in its order.
inline constexpr FormatRow kFormatTable[] = {
    {Format::kJpeg, "JPG", "JPG", "jpg jpeg", &WriteJpegFile, {}, kJpegOptions, true, true},
    {Format::kPng, "PNG", "PNG", "png", &WritePngFile, {}, 0, true, true, true},
    {Format::kBmp, "BMP", "BMP", "bmp", &WriteBmpFile, {}, 0, true, true},
    {Format::kTiff, "TIF", "TIF", "tif tiff", &WriteTiffFile, {}, kTakesGrey, true, true, true},
    {Format::kPpm, "PPM", "PPM", "ppm", &WritePpmFile, {}, kTakesPlain, true, true},
    {Format::kPgm, "PGM", "PGM", "pgm", &WritePgmFile, {}, kTakesPlain, true, true},
    {Format::kPbm, "PBM", "PBM", "pbm", &WritePbmFile, {}, kTakesPlain, true, true},
    {Format::kPcx, "PCX", "PCX", "pcx", &WritePcxFile, {}, 0, true, true},
    {Format::kPic, "PIC", "PIC", "pic", &WritePicFile, {}, 0, true, true},
    {Format::kSgi, "SGI", "SGI", "sgi", &WriteSgiFile, {}, 0, true, true, true},
    // Further formats, after the list's ten.
    {Format::kWebp,
     "WEBP",
     "WEBP",
     "webp",
     &WriteWebpFile,
     {},
     kTakesQuality | kTakesLossless,
     true,
     true,
     true},
};

inline constexpr size_t kFormatCount = std::size(kFormatTable);

constexpr bool RowsFollowTheEnum() {
  for (size_t i = 0; i < kFormatCount; ++i) {
    if (static_cast<size_t>(kFormatTable[i].format) != i) return false;
  }
  return true;
}
static_assert(RowsFollowTheEnum(), "row i must describe Format value i");

constexpr const FormatRow& RowOf(Format format) {
  return kFormatTable[static_cast<size_t>(format)];
}

// The row one of whose names is name, in any letter case ("JPG", "Jpeg",
// "tiff"); null for an unknown name.
const FormatRow* FindFormat(std::string_view name);

// The main name of every writable format, each followed by its other names
// in parentheses: "jpg (jpeg), png, bmp, tif (tiff), ...".
std::string WritableFormatNames();

// The main names of the writable formats that take option, joined as a
// sentence: "ppm, pgm and pbm".
std::string NamesTaking(FormatOption option);

// The main names of the writable formats whose writer keeps alpha, joined
// the same way: "png, tif, sgi and webp".
std::string NamesKeepingAlpha();

// Whether settings are within the ranges of the options format takes
// (quality 1-100, smoothing 0-100).
bool SettingsValid(Format format, const WriteSettings& settings);

}  // namespace tamberlo::kit
