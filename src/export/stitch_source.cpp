#include "export/stitch_source.h"

#include <limits>

namespace tamberlo::exporter {

StitchSource::StitchSource() = default;
StitchSource::~StitchSource() = default;

Status StitchSource::Open(const std::vector<std::string>& paths, int32_t fit_width,
                          bool keep_orientation, int32_t max_width) {
  parts_.clear();
  icc_.clear();
  profiles_differ_ = false;
  keep_orientation_ = keep_orientation;
  if (paths.empty()) return Status(StatusCode::kBadArguments, "no files to stitch");
  int64_t top = 0;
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
    probe.Close();
    if (fit_width > 0) {
      part.rows = part.width == fit_width
                      ? part.height
                      : RowResizer::ScaledHeight(part.width, part.height, fit_width);
    } else {
      if (!parts_.empty() && part.width != parts_.front().width)
        return Status(StatusCode::kBadArguments,
                      "'" + path + "' is " + std::to_string(part.width) + " pixels wide, '" +
                          parts_.front().path + "' " + std::to_string(parts_.front().width) +
                          ": stitched pictures must have one width" + std::string(kOneWidthHint));
      part.rows = part.height;
    }
    part.top = static_cast<int32_t>(std::min<int64_t>(top, std::numeric_limits<int32_t>::max()));
    top += part.rows;
    if (top > std::numeric_limits<int32_t>::max())
      return Status(StatusCode::kTooLarge,
                    "the stitched picture would be taller than 2147483647 rows");
    parts_.push_back(part);
  }
  width_ = fit_width > 0 ? fit_width : parts_.front().width;
  if (max_width > 0 && width_ > max_width) return Open(paths, max_width, keep_orientation);
  height_ = static_cast<int32_t>(top);
  part_ = 0;
  part_done_ = 0;
  part_open_ = false;
  failed_ = false;
  failure_ = Status::Ok();
  return Status::Ok();
}

bool StitchSource::Fail(const std::string& why) {
  failed_ = true;
  failure_ = Status(StatusCode::kCorrupt, why);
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
  if (part.width != width_ || part.rows != part.height) {
    resizer_ = std::make_unique<RowResizer>(
        part.width, part.height, width_, part.rows,
        [this](uint8_t* const* rows, int32_t count) { return reader_.ReadRows(rows, count); });
  }
  part_ = index;
  part_done_ = 0;
  part_open_ = true;
  return true;
}

bool StitchSource::EndPart() {
  const bool drained = resizer_ == nullptr || resizer_->DrainInput();
  resizer_.reset();
  const bool sound = drained && reader_.Finish();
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
    const int32_t n = std::min(count, part.rows - part_done_);
    const bool read = resizer_ ? resizer_->ReadRows(rows, n) : reader_.ReadRows(rows, n);
    if (!read) return Fail("'" + part.path + "': " + kit::ResultText(kit::kUndecodable));
    part_done_ += n;
    rows += n;
    count -= n;
    if (part_done_ == part.rows && !EndPart()) return false;
  }
  return true;
}

bool StitchSource::Finish() {
  if (failed_) return false;
  if (part_open_ && !EndPart()) return false;
  return part_ >= parts_.size();
}

}  // namespace tamberlo::exporter
