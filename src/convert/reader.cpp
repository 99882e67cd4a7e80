// The steps every reader shares: each runs the reader's own step and answers
// with its reason, or with what a failure of that step means for the format.
#include "convert/reader.h"

namespace tamberlo::kit {

Status Reader::Open(const std::string& path, KitImage* target) {
  BeginStep();
  target_ = nullptr;
  if (DoOpen(path, target)) {
    target_ = target;
    return Status::Ok();
  }
  if (format_ == nullptr) return StepFailure({StatusCode::kUnknownFormat, "unknown format"});
  return StepFailure({StatusCode::kCorrupt, std::string("damaged ") + format_ + " header"});
}

Status Reader::Decode() {
  BeginStep();
  if (DoDecode() && target_ != nullptr && !target_->Empty()) return Status::Ok();
  return StepFailure(DamagedData());
}

Result<Reader::RowStart> Reader::StartRows(RowLayout& layout) {
  BeginStep();
  const RowStart start = DoStartRows(layout);
  if (start != RowStart::kFailed) return start;
  return StepFailure(DamagedData());
}

Status Reader::ReadRows(uint8_t* const* rows, int32_t count) {
  BeginStep();
  if (DoReadRows(rows, count)) return Status::Ok();
  return StepFailure(DamagedData());
}

Status Reader::FinishRows() {
  BeginStep();
  if (DoFinishRows()) return Status::Ok();
  return StepFailure(DamagedData());
}

Status Reader::DamagedData() const {
  if (format_ == nullptr) return {StatusCode::kCorrupt, "damaged or truncated data"};
  return {StatusCode::kCorrupt, std::string("damaged or truncated ") + format_ + " data"};
}

}  // namespace tamberlo::kit
