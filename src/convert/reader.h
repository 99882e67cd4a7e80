// A format reader: an open step that checks the header and remembers the
// target, a decode step that fills the target (or steps that hand out its
// rows), and a reset that closes the file and forgets path and target. Each
// step answers with a Status: the reader's own reason when it knows why it
// failed, else the damage a failure of that step means for the format.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "convert/kit_image.h"
#include "convert/source_meta.h"
#include "convert/status.h"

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

  // Checks the file's header and remembers target. Without a reason of the
  // reader's own, a failure is a damaged header of the reader's format
  // ("unknown format" for a reader the registry did not make).
  Status Open(const std::string& path, KitImage* target);
  // Fills the target; ok only when it then holds a picture. Without a
  // reason of the reader's own, a failure is DamagedData().
  Status Decode();
  virtual void Reset() = 0;

  // Row-by-row decoding, an alternative to Decode after a successful Open.
  // StartRows answers kWhole when this file cannot be decoded that way (and
  // then changes nothing, so Decode still works), and fails when the file is
  // found undecodable. After kRows, ReadRows fills the next rows top to
  // bottom, each at the layout's depth (width * bpp / 8 bytes), and
  // FinishRows, after the last row, checks what follows the pixels. The
  // rows are those Decode would have put in the image; a file Decode fails
  // on fails in one of these steps (as DamagedData() when the reader gives
  // no reason). kFailed is what DoStartRows answers; StartRows fails instead.
  enum class RowStart { kRows, kWhole, kFailed };
  Result<RowStart> StartRows(RowLayout& layout);
  Status ReadRows(uint8_t* const* rows, int32_t count);
  Status FinishRows();

  // The failure of a decoding that found no reason of its own: damaged or
  // truncated data of the reader's format.
  Status DamagedData() const;

  // What the file holds beside its pixels (its ICC profile, its EXIF
  // orientation), as far as the reader keeps it: known after Open, or after
  // Decode for readers that read the file only there. The pixels of Decode
  // and of the rows are the stored ones; the caller turns them.
  const SourceMeta& meta() const { return meta_; }

 protected:
  // The steps each reader implements, true on success. A step that knows
  // why it fails records it with Refuse before it returns.
  virtual bool DoOpen(const std::string& path, KitImage* target) = 0;
  virtual bool DoDecode() = 0;
  virtual RowStart DoStartRows(RowLayout&) { return RowStart::kWhole; }
  virtual bool DoReadRows(uint8_t* const* /*rows*/, int32_t /*count*/) { return false; }
  virtual bool DoFinishRows() { return false; }

  SourceMeta meta_;  // cleared by the readers that fill it, at each Open

  // Records why, for a step to return: return Refuse(...).
  bool Refuse(StatusCode code, std::string reason) {
    return Refuse(Status(code, std::move(reason)));
  }
  bool Refuse(Status why) {
    refusal_ = std::move(why);
    return false;
  }
  // Why the running step failed so far; ok while it gave no reason.
  const Status& refusal() const { return refusal_; }

 private:
  friend class ReaderChoice;  // names the readers the registry makes

  // Starts a step: no reason yet.
  void BeginStep() {
    if (!refusal_.ok()) refusal_ = Status::Ok();
  }
  // How a step failed: the reason recorded, else `otherwise`.
  Status StepFailure(Status otherwise) const { return refusal_.ok() ? otherwise : refusal_; }

  Status refusal_;
  KitImage* target_ = nullptr;    // of the last successful Open
  const char* format_ = nullptr;  // "PNG": the registry's name of the format
};

// The refusal of a picture whose pixels would pass kMaxPixelBytes (or that
// memory cannot hold): its size, the bytes it needs and the limit.
Status PictureTooLarge(uint64_t width, uint64_t height, unsigned bytes_per_pixel);

// What a reader's sniff step sees: the first bytes of the file (fewer when
// it is shorter) and its size. A sniff step is true for every file the
// reader's open step could accept (and may be true for more): it only spares
// opening the others.
inline constexpr size_t kHeadBytes = 4096;
struct FileHead {
  std::vector<uint8_t> bytes;
  uint64_t size = 0;
};

// One unit each; the reader registry (reader_registry.cpp) orders them.
std::unique_ptr<Reader> MakeJpegReader();
std::unique_ptr<Reader> MakeBmpReader();
std::unique_ptr<Reader> MakeTiffReader();
std::unique_ptr<Reader> MakePngReader();
std::unique_ptr<Reader> MakePcxReader();
std::unique_ptr<Reader> MakePhotoCdReader();
bool SniffJpeg(const FileHead& head);
bool SniffBmp(const FileHead& head);
bool SniffTiff(const FileHead& head);
bool SniffPng(const FileHead& head);
bool SniffPcx(const FileHead& head);
bool SniffPhotoCd(const FileHead& head);
std::unique_ptr<Reader> MakeWebpReader();
std::unique_ptr<Reader> MakeGifReader();
std::unique_ptr<Reader> MakeHeifReader();
std::unique_ptr<Reader> MakePnmReader();
std::unique_ptr<Reader> MakeSgiReader();
std::unique_ptr<Reader> MakePicReader();
bool SniffWebp(const FileHead& head);
bool SniffGif(const FileHead& head);
bool SniffHeif(const FileHead& head);
bool SniffPnm(const FileHead& head);
bool SniffSgi(const FileHead& head);
bool SniffPic(const FileHead& head);

}  // namespace tamberlo::kit
