// A format reader: an open step that checks the header and remembers the
// target, a decode step that fills the target, and a reset that closes the
// file and forgets path and target. Open and decode return true on success.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "convert/kit_image.h"

namespace tamberlo::kit {

// What a reader that decodes row by row hands out: the picture's size and
// depth as Decode would give them, with the palette of 8-bit palette images.
struct RowLayout {
  int32_t width = 0;
  int32_t height = 0;
  int bpp = 0;
  int palette_size = 0;
  PaletteEntry palette[256];
};

class Reader {
 public:
  virtual ~Reader() = default;
  virtual bool Open(const std::string& path, KitImage* target) = 0;
  virtual bool Decode() = 0;
  virtual void Reset() = 0;

  // Row-by-row decoding, an alternative to Decode after a successful Open.
  // StartRows answers kWhole when this file cannot be decoded that way (and
  // then changes nothing, so Decode still works), kFailed when the file is
  // found undecodable. After kRows, ReadRows fills the next rows top to
  // bottom, each at the layout's depth (width * bpp / 8 bytes), and
  // FinishRows, after the last row, checks what follows the pixels. The
  // rows are those Decode would have put in the image; a file Decode fails
  // on fails in one of these steps.
  enum class RowStart { kRows, kWhole, kFailed };
  virtual RowStart StartRows(RowLayout&) { return RowStart::kWhole; }
  virtual bool ReadRows(uint8_t* const* /*rows*/, int32_t /*count*/) { return false; }
  virtual bool FinishRows() { return false; }
};

// One unit each, tried by LoadAnyImage in this order.
std::unique_ptr<Reader> MakeJpegReader();
std::unique_ptr<Reader> MakeBmpReader();
std::unique_ptr<Reader> MakeTiffReader();
std::unique_ptr<Reader> MakePngReader();
std::unique_ptr<Reader> MakePcxReader();
std::unique_ptr<Reader> MakePhotoCdReader();

// Readers of further formats, each a unit of its own; LoadAnyImage tries
// them after PCX and before Photo CD, in this order.
std::unique_ptr<Reader> MakeWebpReader();
std::unique_ptr<Reader> MakeGifReader();
std::unique_ptr<Reader> MakeHeifReader();
std::unique_ptr<Reader> MakePnmReader();
std::unique_ptr<Reader> MakeSgiReader();
std::unique_ptr<Reader> MakePicReader();

}  // namespace tamberlo::kit
