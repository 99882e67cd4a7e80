// The conversion kit: decode an image file (whole, or row by row) and write
// it in one output format, answering with a status or a result code.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "convert/format_table.h"
#include "convert/kit_image.h"
#include "convert/source_meta.h"
#include "convert/status.h"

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

// The result code a status stands for: the failures of a source (unknown
// format, unsupported variant, corrupt, too large) are kUndecodable, a
// source that is no regular file kMissingSource.
ResultCode CodeOf(const Status& status);

// Decodes by content: JPEG, BMP, TIFF, PNG, PCX, WebP, GIF, HEIF (HEIC and
// AVIF), PNM, SGI, PIC, Photo CD, in that order.
// Returns 1, -1 (the path names no regular file: missing, a directory, a
// device or a pipe) or -3. On failure the image is left empty.
ResultCode LoadAnyImage(const std::string& path, KitImage& image);

// LoadAnyImage with the reason of a failure: what is wrong with the file, in
// one line ("not a regular file: it is a directory", "16-bit PNG is not
// supported", ...).
Status LoadImage(const std::string& path, KitImage& image);

// What decoding and writing do with what a file holds beside its pixels.
// By default the picture is turned upright by its EXIF orientation (see
// OrientationToApply) and its ICC profile goes into every output that can
// carry it.
struct MetaRule {
  bool keep_orientation = false;  // the stored pixels, not turned
  bool strip = false;             // write no colour profile
  // ConvertFile: a 32-bit picture keeps its alpha in the formats whose row
  // keeps_alpha (as slices do), instead of losing it.
  bool keep_alpha = false;
};

// LoadImage under a rule, telling what the file holds beside its pixels
// (meta may be null; its orientation is 1 once the picture is turned).
// LoadImage(path, image) is this with the default rule.
Status LoadImage(const std::string& path, KitImage& image, const MetaRule& rule, SourceMeta* meta);

// LoadAnyImage's loop over a given list of readers (null entries are
// skipped): a reader whose open step fails is reset and the next one tried;
// the first that opens decides, its decode failing ends the load with -3.
ResultCode LoadWithReaders(const std::string& path, KitImage& image,
                           std::span<Reader* const> readers);

// Decoding for callers that take a picture top row first and need not hold
// all of it: the readers and their order of LoadAnyImage, and rows with the
// pixels of LoadAnyImage followed by ConvertDepth(image, rgb, 24) (or, when
// alpha is kept and the picture has it, the 32-bit pixels as they are). JPEG and
// non-interlaced PNG files are decoded while their rows are read; any other
// file is decoded whole by Open, and TakeWhole hands over that picture.
// A file LoadAnyImage refuses fails here too, at Open, at a ReadRows or at
// Finish: only a file that passes all three is as sound as LoadAnyImage
// would have found it.
class RowSource {
 public:
  RowSource();
  ~RowSource();
  RowSource(const RowSource&) = delete;
  RowSource& operator=(const RowSource&) = delete;

  // For the pictures opened from now on: a picture LoadAnyImage gives with
  // 32 bits (A, R, G, B) is handed out so, alpha kept. Off at first.
  void KeepAlpha(bool keep);
  // Ok, or the status LoadImage gives (its CodeOf is LoadAnyImage's code).
  // The rows are those of the picture turned upright by its orientation
  // unless keep_orientation; a picture that needs turning is decoded whole.
  Status Open(const std::string& path, bool keep_orientation = false);
  // What the open file holds beside its pixels; its orientation is 1 once
  // the rows are turned. Known after Open.
  const SourceMeta& meta() const;
  int32_t width() const;
  int32_t height() const;
  // The rows' depth: 24, or 32 when alpha is kept and the picture has it.
  int bpp() const;
  // Whether Open decoded the picture whole.
  bool whole() const;
  // The whole picture (at bpp()) into image, once; false when the picture
  // is not held whole.
  bool TakeWhole(KitImage& image);
  // The next count rows at bpp() (width * bpp() / 8 bytes each); a null entry
  // decodes a row and drops it. False when the file turns out damaged,
  // memory runs out or the rows run past the height; later calls then fail.
  bool ReadRows(uint8_t* const* rows, int32_t count);
  // After the last row: checks what follows the pixels and closes the file.
  // True when the picture was read whole and sound. A picture taken whole
  // is sound.
  bool Finish();
  // Closes the file, wherever the reading stands.
  void Close();
  // Why Open, ReadRows or Finish failed, in one line; ok otherwise.
  const Status& failure() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The conversion, for any row of the format table: checks the paths and the
// settings (kBadArguments), decodes source by content and writes its
// colours (alpha dropped) with the row's writer. The status says why it
// failed.
Status ConvertFile(const char* source, const char* destination, Format format,
                   const WriteSettings& settings);
// ConvertFile under a rule: the source's profile written unless rule.strip
// (settings.icc is ignored), its orientation applied unless
// rule.keep_orientation, its alpha kept where the format holds it when
// rule.keep_alpha. The plain ConvertFile is this with the default rule.
Status ConvertFile(const char* source, const char* destination, Format format,
                   const WriteSettings& settings, const MetaRule& rule);
// The picture of source as the desktop tool shows it, written as format
// with the default settings and rule: ConvertFile, but with a picture's
// transparency composited over a checkerboard (OverCheckerboard) instead of
// dropped.
Status ConvertFileForDisplay(const char* source, const char* destination, Format format);

// The output step of the operations on an image already decoded: the writer
// of the format with the settings; a 32-bit picture keeps its alpha in the
// formats whose row keeps_alpha. Ok, or the writers' kWriteFailed status
// (also for a null destination, an empty image or settings the writer
// refuses). Safe to call from several threads at once on different images.
Status WriteImage(Format format, const KitImage& image, const char* destination,
                  const WriteSettings& settings);

}  // namespace tamberlo::kit
