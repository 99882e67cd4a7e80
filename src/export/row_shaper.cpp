// The row slices of a picture, one step at a time.
#include "export/row_shaper.h"

namespace tamberlo::exporter {

RowShaper::RowShaper(CutMode mode, int32_t height, int64_t count, int32_t row_pixels,
                     const std::optional<SmartCutSettings>& smart, int32_t overlap)
    : cuts_(smart ? Cuts::kSmart : Cuts::kGrid),
      mode_(mode),
      height_(height),
      count_(count),
      row_pixels_(row_pixels),
      overlap_(overlap) {
  if (smart) smart_.emplace(mode, height, count, row_pixels, *smart);
}

bool RowShaper::Done() const {
  switch (cuts_) {
    case Cuts::kGrid:
      return next_ > count_;
    case Cuts::kSmart:
      return smart_->Done();
  }
  return true;
}

int32_t RowShaper::LookAheadRow() const {
  return cuts_ == Cuts::kSmart ? smart_->LookAheadRow() : -1;
}

bool RowShaper::ReadsAhead() const { return cuts_ != Cuts::kGrid || overlap_ > 0; }

PieceStep RowShaper::Next(const std::function<bool(int32_t row)>& quiet) {
  PieceStep step;
  switch (cuts_) {
    case Cuts::kGrid:
      step = StepFrom(mode_, height_, count_, row_pixels_, next_);
      next_ = step.next();
      break;
    case Cuts::kSmart:
      step = {next_++, 1, smart_->Next(quiet)};
      break;
  }
  if (!step.empty()) step.span = WithOverlap(step.span, overlap_, height_);
  return step;
}

}  // namespace tamberlo::exporter
