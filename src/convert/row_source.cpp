// Row-by-row decoding over the kit's readers: the reader that opens a file
// decodes it row by row when it can, else whole as LoadAnyImage does.
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "convert/kit.h"
#include "convert/reader_registry.h"

namespace tamberlo::kit {

struct RowSource::Impl {
  ReaderChoice choice;
  Reader* reader = nullptr;  // the reader handing out rows
  KitImage target;           // what the readers open into
  KitImage whole;            // a picture decoded whole, at `bpp`
  bool is_whole = false;
  bool keep_alpha = false;  // kept across Close
  int bpp = 24;             // of the rows handed out
  SourceMeta meta;          // of the open file; orientation 1 once the picture is turned
  RowLayout layout;
  int32_t rows_read = 0;
  bool failed = false;
  Status failure;               // why Open, ReadRows or Finish failed
  std::vector<uint8_t> native;  // one row at the reader's depth, when not 24 bits
  std::vector<uint8_t*> pointers;

  void Close() {
    choice = ReaderChoice();  // closes every reader
    reader = nullptr;
    target.Clear();
    whole.Clear();
    is_whole = false;
    meta = SourceMeta();
    layout = RowLayout();
    bpp = 24;
    rows_read = 0;
    failed = false;
    failure = Status::Ok();
  }

  Status Open(const std::string& path, bool keep_orientation) {
    if (Status sniffed = choice.Sniff(path); !sniffed.ok()) return Fail(sniffed);
    Reader* r = choice.Open(path, &target);
    if (r == nullptr) return Fail(choice.failure());
    meta = r->meta();
    // A picture to be turned is decoded whole: its rows are not the
    // stored ones.
    const bool turned = OrientationToApply(meta, keep_orientation) != 1;
    // The first reader that opens the file decides, as in LoadAnyImage.
    const Result<Reader::RowStart> start = turned ? Reader::RowStart::kWhole : r->StartRows(layout);
    if (!start.ok()) return Fail(start.status());
    switch (*start) {
      case Reader::RowStart::kRows: {
        const bool sane = layout.width >= 1 && layout.height >= 1 &&
                          (layout.bpp == 8 || layout.bpp == 24 || layout.bpp == 32);
        if (!sane) break;
        reader = r;
        bpp = keep_alpha && layout.bpp == 32 ? 32 : 24;
        if (layout.bpp != bpp) native.resize(static_cast<size_t>(layout.width) * (layout.bpp / 8));
        return Status::Ok();
      }
      case Reader::RowStart::kWhole: {
        const Status decoded = r->Decode();
        r->Reset();
        if (!decoded.ok()) return Fail(decoded);
        meta = r->meta();  // complete now for readers that read the file in Decode
        if (!Upright(target, meta, keep_orientation)) return Fail(OutOfMemory());
        bpp = keep_alpha && target.bpp() == 32 ? 32 : 24;
        if (target.bpp() == bpp && target.palette_size() == 0) {
          whole = std::move(target);
        } else if (!ConvertDepth(target, whole, 24)) {
          return Fail(OutOfMemory());
        }
        target.Clear();
        is_whole = true;
        layout.width = whole.width();
        layout.height = whole.height();
        layout.bpp = bpp;
        return Status::Ok();
      }
      case Reader::RowStart::kFailed:
        break;
    }
    return Fail(r->DamagedData());
  }

  // Closes and keeps why.
  Status Fail(Status why) {
    Close();
    failure = std::move(why);
    return failure;
  }

  bool ReadRows(uint8_t* const* rows, int32_t count) {
    if (failed) return false;
    if (count < 0 || layout.height - rows_read < count) {
      failure = {StatusCode::kBadArguments, "rows asked for past the picture's last row"};
      return false;
    }
    if (is_whole) {
      if (whole.Empty()) return false;
      for (int32_t i = 0; i < count; ++i) {
        if (rows[i] != nullptr) std::memcpy(rows[i], whole.row(rows_read + i), whole.stride());
      }
      rows_read += count;
      return true;
    }
    if (reader == nullptr) return false;
    if (layout.bpp == bpp) {
      if (!Read(rows, count)) return false;
      rows_read += count;
      return true;
    }
    uint8_t* const native_row[1] = {native.data()};
    for (int32_t i = 0; i < count; ++i) {
      if (!Read(native_row, 1)) return false;
      ++rows_read;
      if (rows[i] != nullptr) {
        RowToRgb(native.data(), rows[i], layout.width, layout.bpp,
                 layout.palette_size != 0 ? layout.palette : nullptr, layout.palette_size);
      }
    }
    return true;
  }

  // The reader's rows; its failure kept.
  bool Read(uint8_t* const* rows, int32_t count) {
    Status read = reader->ReadRows(rows, count);
    if (read.ok()) return true;
    if (failure.ok()) failure = std::move(read);
    return false;
  }

  bool Finish() {
    if (is_whole) return true;
    Status finished = !failed && reader != nullptr && rows_read == layout.height
                          ? reader->FinishRows()
                          : RowsFailure();
    const bool sound = finished.ok();
    if (!sound && failure.ok()) failure = std::move(finished);
    if (reader != nullptr) reader->Reset();
    reader = nullptr;
    failed = !sound;
    return sound;
  }

  Status RowsFailure() const {
    if (reader == nullptr) return {StatusCode::kBadArguments, "no picture is open"};
    return reader->DamagedData();
  }
};

RowSource::RowSource() : impl_(std::make_unique<Impl>()) {}

RowSource::~RowSource() { Close(); }

Status RowSource::Open(const std::string& path, bool keep_orientation) {
  Close();
  try {
    return impl_->Open(path, keep_orientation);
  } catch (const std::exception&) {  // out of memory inside a reader
    return impl_->Fail(OutOfMemory());
  }
}

const Status& RowSource::failure() const { return impl_->failure; }

const SourceMeta& RowSource::meta() const { return impl_->meta; }

int32_t RowSource::width() const { return impl_->layout.width; }
int32_t RowSource::height() const { return impl_->layout.height; }
int RowSource::bpp() const { return impl_->bpp; }
void RowSource::KeepAlpha(bool keep) { impl_->keep_alpha = keep; }
bool RowSource::whole() const { return impl_->is_whole; }

bool RowSource::TakeWhole(KitImage& image) {
  if (!impl_->is_whole || impl_->whole.Empty()) return false;
  image = std::move(impl_->whole);
  return true;
}

bool RowSource::ReadRows(uint8_t* const* rows, int32_t count) {
  try {
    if (impl_->ReadRows(rows, count)) return true;
    if (impl_->failure.ok()) impl_->failure = impl_->RowsFailure();
  } catch (const std::exception&) {
    impl_->failure = OutOfMemory();
  }
  impl_->failed = true;
  return false;
}

bool RowSource::Finish() {
  try {
    return impl_->Finish();
  } catch (const std::exception&) {
    impl_->failure = OutOfMemory();
    impl_->failed = true;
    return false;
  }
}

void RowSource::Close() { impl_->Close(); }

}  // namespace tamberlo::kit
