/*
 * Reads several picture files as one tall 24-bit picture, top to bottom. Open probes each file's
 * size and colour profile, optionally trims repeated rows with FindRepeats, then lays the parts
 * out one after another. ReadRows then walks the parts in order with only one file open at a time:
 * StartPart opens it and skips the rows above `from`, rows come from the reader or a RowResizer,
 * and EndPart reads the file through to its end. The first failure is kept by Fail, and every
 * later ReadRows or Finish returns false. The expected call order is Open, then ReadRows until
 * height() rows are read, then Finish.
 */
#include "export/stitch_source.h"

#include <algorithm>
#include <future>
#include <limits>
#include <utility>
#include <vector>

#include "convert/reader.h"
#include "convert/reader_registry.h"
#include "export/frame_overlap.h"

namespace tamberlo::exporter {

StitchSource::StitchSource() = default;
StitchSource::~StitchSource() = default;

namespace {

// Whether a file holds a picture of a lossy format (JPEG), whose repeated
// rows are alike rather than equal.
bool LossyFile(const std::string& path) {
  kit::FileHead head;
  // A file whose head cannot be read counts as not lossy, so it is compared exactly unless its
  // neighbour is a JPEG.
  return kit::ReadHead(path, head).ok() && kit::SniffJpeg(head);
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The whole picture of a file, 24-bit, as the stitched rows are read.
Status ReadFrame(const std::string& path, bool keep_orientation, kit::KitImage& frame) {
  kit::RowSource reader;
  if (Status opened = reader.Open(path, keep_orientation); !opened.ok())
    return Status(opened.code(), Quoted(path) + ": " + kit::ResultText(kit::CodeOf(opened)));
  if (!frame.Reshape(reader.width(), reader.height(), 24))
    return Status(StatusCode::kFailed, Quoted(path) + ": out of memory");
  // Rows are decoded straight into the frame in batches; a height of 150 reads 64, 64, then 22.
  constexpr int32_t kBatch = 64;
  std::vector<uint8_t*> rows(kBatch);
  for (int32_t y = 0; y < frame.height(); y += kBatch) {
    const int32_t n = std::min(kBatch, frame.height() - y);
    for (int32_t r = 0; r < n; ++r) rows[r] = frame.row(y + r);
    if (!reader.ReadRows(rows.data(), n))
      return Status(StatusCode::kCorrupt, Quoted(path) + ": " + kit::ResultText(kit::kUndecodable));
  }
  // Finish checks the data after the last row, so a damaged end of the file is still reported.
  if (!reader.Finish())
    return Status(StatusCode::kCorrupt, Quoted(path) + ": " + kit::ResultText(kit::kUndecodable));
  return Status::Ok();
}

}  // namespace

Status StitchSource::Open(const std::vector<std::string>& paths, int32_t fit_width,
                          bool keep_orientation, int32_t max_width, bool dedupe) {
  // Everything is reset first, so Open can be called again on the same object.
  parts_.clear();
  icc_.clear();
  notes_.clear();
  profiles_differ_ = false;
  keep_orientation_ = keep_orientation;
  if (paths.empty()) return Status(StatusCode::kBadArguments, "no files to stitch");
  for (const std::string& path : paths) {
    kit::RowSource probe;
    if (Status opened = probe.Open(path, keep_orientation); !opened.ok())
      return Status(opened.code(), "'" + path + "': " + kit::ResultText(kit::CodeOf(opened)));
    if (parts_.empty())
      icc_ = probe.meta().icc;
    else if (probe.meta().icc != icc_)
      profiles_differ_ = true;
    StitchPart part;
    part.path = path;
    part.width = probe.width();
    part.height = probe.height();
    part.kept = part.height;
    // The probe is closed at once, so at most one file is open while sizes are read.
    probe.Close();
    // Only the first file's width is compared against, so the error names the first file that
    // differs from it.
    if (fit_width <= 0 && !parts_.empty() && part.width != parts_.front().width)
      return Status(StatusCode::kBadArguments,
                    "'" + path + "' is " + std::to_string(part.width) + " pixels wide, '" +
                        parts_.front().path + "' " + std::to_string(parts_.front().width) +
                        ": stitched pictures must have one width" + std::string(kOneWidthHint));
    parts_.push_back(part);
  }
  // Repeats are found before the common width is known, so rows are compared at each file's own
  // size.
  if (dedupe) {
    if (Status found = FindRepeats(); !found.ok()) return found;
  }
  // The common width: the one asked for, else the pictures' own, at most
  // max_width; a part of another width is resized to it.
  width_ = fit_width > 0 ? fit_width : parts_.front().width;
  if (max_width > 0 && width_ > max_width) width_ = max_width;
  // The running top is 64-bit so the check can see a sum past the int32 limit. For example, kept
  // heights 300, 0 and 500 at one width give tops 0, 300 and 300, and a height of 800.
  int64_t top = 0;
  for (StitchPart& part : parts_) {
    if (part.kept <= 0)
      part.rows = 0;
    else if (part.width == width_)
      part.rows = part.kept;
    else
      part.rows = RowResizer::ScaledHeight(part.width, part.kept, width_);
    part.top = static_cast<int32_t>(std::min<int64_t>(top, std::numeric_limits<int32_t>::max()));
    top += part.rows;
    if (top > std::numeric_limits<int32_t>::max())
      return Status(StatusCode::kTooLarge,
                    "the stitched picture would be taller than 2147483647 rows");
  }
  height_ = static_cast<int32_t>(top);
  part_ = 0;
  part_done_ = 0;
  part_open_ = false;
  failed_ = false;
  failure_ = Status::Ok();
  return Status::Ok();
}

Status StitchSource::FindRepeats() {
  // Frames are read two at a time, the second in a thread of its own (the
  // reading is most of the cost), and joined in order with the one before:
  // at most three frames are held.
  kit::KitImage previous, first, second;
  bool previous_lossy = false;
  // A frame that fully repeats the one before keeps no rows. Its successor's overlap is therefore
  // cut from the last frame that kept rows, not from the frame just before it.
  size_t keeper = 0;  // the last frame that keeps rows
  auto join_with_previous = [&](size_t i, kit::KitImage& current) -> Status {
    StitchPart& part = parts_[i];
    // A frame must decode to the size probed in Open; otherwise the layout would be wrong.
    if (current.width() != part.width || current.height() != part.height)
      return Status(StatusCode::kCorrupt, Quoted(part.path) + " changed while it was read");
    const bool lossy = LossyFile(part.path);
    if (i > 0) {
      const std::string pair = Quoted(parts_[i - 1].path) + " and " + Quoted(part.path);
      if (previous.width() != current.width()) {
        notes_.push_back(pair + " differ in width: joined as they are");
        keeper = i;
      } else {
        const FrameJoin join =
            JoinFrames(previous, current, lossy || previous_lossy ? kLossyTolerance : 0);
        // Setting `from` to the height makes EndPart skip nothing more for this part.
        if (join.same) {
          part.from = part.height;
          part.kept = 0;
        } else {
          StitchPart& kept = parts_[keeper];
          // The end is never set below the keeper's own `from`, so its `kept` count never goes
          // negative.
          const int32_t end = std::max(kept.from, join.FirstEnd(previous.height()));
          kept.kept = end - kept.from;
          part.from = join.SecondStart(current.height());
          part.kept = part.height - part.from;
          keeper = i;
          if (join.Plain()) notes_.push_back(pair + " share no rows: joined as they are");
        }
      }
    }
    // After the swap, `previous` holds this frame, and the old buffer is reused for a later read.
    std::swap(previous, current);
    previous_lossy = lossy;
    return Status::Ok();
  };
  for (size_t i = 0; i < parts_.size(); i += 2) {
    const bool pair = i + 1 < parts_.size();
    std::future<Status> other;
    if (pair) {
      other = std::async(std::launch::async, [&, i] {
        return ReadFrame(parts_[i + 1].path, keep_orientation_, second);
      });
    }
    const Status read = ReadFrame(parts_[i].path, keep_orientation_, first);
    // The other thread is waited for before any return. Errors are reported in file order: the
    // first read, its join, then the second read.
    const Status read_other = pair ? other.get() : Status::Ok();
    if (!read.ok()) return read;
    if (Status joined = join_with_previous(i, first); !joined.ok()) return joined;
    if (!read_other.ok()) return read_other;
    if (pair) {
      if (Status joined = join_with_previous(i + 1, second); !joined.ok()) return joined;
    }
  }
  // For example, two frames of 1000 rows where the second keeps 400 leave out 600 rows.
  int64_t left_out = 0;
  for (const StitchPart& part : parts_) left_out += part.height - part.kept;
  notes_.push_back("--dedupe left out " + std::to_string(left_out) + " repeated rows of " +
                   std::to_string(parts_.size()) + " frames");
  return Status::Ok();
}

bool StitchSource::Fail(const std::string& why) {
  failed_ = true;
  failure_ = Status(StatusCode::kCorrupt, why);
  // The resizer reads through reader_ in its callback, so it is dropped before the reader closes.
  resizer_.reset();
  reader_.Close();
  part_open_ = false;
  return false;
}

bool StitchSource::StartPart(size_t index) {
  const StitchPart& part = parts_[index];
  if (Status opened = reader_.Open(part.path, keep_orientation_); !opened.ok())
    return Fail("'" + part.path + "': " + kit::ResultText(kit::CodeOf(opened)));
  if (reader_.width() != part.width || reader_.height() != part.height)
    return Fail("'" + part.path + "' changed while it was read");
  resizer_.reset();
  part_ = index;
  // The rows above `from` are decoded and dropped one at a time through a null row pointer.
  if (!SkipFileRows(part.from))
    return Fail("'" + part.path + "': " + kit::ResultText(kit::kUndecodable));
  // A resizer is used only when the width or the row count changes. It pulls `kept` rows from the
  // file and hands out `rows` rows.
  if (part.rows > 0 && (part.width != width_ || part.rows != part.kept)) {
    resizer_ = std::make_unique<RowResizer>(
        part.width, part.kept, width_, part.rows,
        [this](uint8_t* const* rows, int32_t count) { return reader_.ReadRows(rows, count); });
  }
  part_done_ = 0;
  part_open_ = true;
  return true;
}

bool StitchSource::SkipFileRows(int32_t count) {
  uint8_t* none = nullptr;
  for (int32_t i = 0; i < count; ++i)
    if (!reader_.ReadRows(&none, 1)) return false;
  return true;
}

bool StitchSource::EndPart() {
  const StitchPart& part = parts_[part_];
  // The resizer first consumes any kept rows it has not read. Then the rows below `from + kept`
  // are skipped, for example 300 of a 1000-row file with `from` 200 and `kept` 500, and Finish
  // checks the tail.
  const bool drained = resizer_ == nullptr || resizer_->DrainInput();
  resizer_.reset();
  const bool sound =
      drained && SkipFileRows(part.height - part.from - part.kept) && reader_.Finish();
  reader_.Close();
  part_open_ = false;
  if (!sound) return Fail("'" + parts_[part_].path + "': " + kit::ResultText(kit::kUndecodable));
  ++part_;
  return true;
}

bool StitchSource::ReadRows(uint8_t* const* rows, int32_t count) {
  if (failed_) return false;
  while (count > 0) {
    if (part_ >= parts_.size()) return Fail("rows asked past the stitched picture's end");
    if (!part_open_ && !StartPart(part_)) return false;
    const StitchPart& part = parts_[part_];
    // A part that keeps no rows gives n = 0 and is opened and ended at once, so its file is still
    // read through.
    const int32_t n = std::min(count, part.rows - part_done_);
    const bool read =
        n == 0 || (resizer_ ? resizer_->ReadRows(rows, n) : reader_.ReadRows(rows, n));
    if (!read) return Fail("'" + part.path + "': " + kit::ResultText(kit::kUndecodable));
    part_done_ += n;
    rows += n;
    count -= n;
    // A part is ended as soon as its last row is given, so its file is closed before the next one
    // opens.
    if (part_done_ == part.rows && !EndPart()) return false;
  }
  return true;
}

bool StitchSource::Finish() {
  if (failed_) return false;
  if (part_open_ && !EndPart()) return false;
  // Frames that keep no rows after the last one that does are read too:
  // only files read to their end are known to be sound.
  while (part_ < parts_.size() && parts_[part_].rows == 0) {
    if (!StartPart(part_) || !EndPart()) return false;
  }
  // This is true only when every part has been read to its end.
  return part_ >= parts_.size();
}

}  // namespace tamberlo::exporter
