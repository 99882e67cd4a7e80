// The row slices of a picture, one step at a time.
#include "export/row_shaper.h"

#include <string>
#include <utility>

namespace tamberlo::exporter {

// An explicit cut list wins over smart settings, and smart settings win over the plain grid. The
// smart settings are read only when the list is empty.
RowShaper::RowShaper(CutMode mode, int32_t height, int64_t count, int32_t row_pixels,
                     const std::optional<SmartCutSettings>& smart, int32_t overlap,
                     std::vector<int32_t> cuts)
    : cuts_(!cuts.empty() ? Cuts::kList
            : smart       ? Cuts::kSmart
                          : Cuts::kGrid),
      mode_(mode),
      height_(height),
      count_(count),
      row_pixels_(row_pixels),
      overlap_(overlap),
      list_(std::move(cuts)) {
  // smart_ stays empty in the other two modes, and every use of it below sits behind a kSmart
  // test.
  if (cuts_ == Cuts::kSmart) smart_.emplace(mode, height, count, row_pixels, *smart);
}

bool RowShaper::Done() const {
  switch (cuts_) {
    case Cuts::kGrid:
      // next_ starts at 1. Next moves it past a whole run of empty strips at once, so it may jump
      // beyond count_.
      return next_ > count_;
    case Cuts::kSmart:
      return smart_->Done();
    case Cuts::kList:
      // n cuts give n + 1 slices, numbered 1 to n + 1: {4, 7} gives 3.
      return next_ > static_cast<int64_t>(list_.size()) + 1;
  }
  // Reached only for a value outside the three kinds, and it then reports the end.
  return true;
}

int32_t RowShaper::LookAheadRow() const {
  return cuts_ == Cuts::kSmart ? smart_->LookAheadRow() : -1;
}

bool RowShaper::ReadsAhead() const { return cuts_ == Cuts::kSmart || overlap_ > 0; }

PieceStep RowShaper::Next(const std::function<bool(int32_t row)>& quiet) {
  // The second field of each measure is 0, so rows differ only by quietness.
  return Next([&](int32_t r) { return RowMeasure{quiet(r), 0}; });
}

PieceStep RowShaper::Next(const std::function<RowMeasure(int32_t row)>& measure) {
  PieceStep step;
  switch (cuts_) {
    case Cuts::kGrid:
      step = StepFrom(mode_, height_, count_, row_pixels_, next_);
      next_ = step.next();
      break;
    case Cuts::kSmart:
      step = {next_++, 1, smart_->Next(measure)};
      break;
    case Cuts::kList: {
      // i is the 0-based slice. On a 10-row picture with cuts {4, 7}, i = 1 gives top 4 and bottom
      // 7, span (4, 3), and i = 2 gives (7, 3).
      const size_t i = static_cast<size_t>(next_ - 1);
      const int32_t top = i == 0 ? 0 : list_[i - 1];
      const int32_t bottom = i < list_.size() ? list_[i] : height_;
      step = {next_++, 1, {top, bottom - top}};
      break;
    }
  }
  // A run of empty strips keeps its span; only slices with rows are grown.
  if (!step.empty()) step.span = WithOverlap(step.span, overlap_, height_);
  return step;
}

// An empty list passes. On a 10-row picture, a cut at 0 or 10 fails the range test and {4, 4}
// fails the order test.
Status CheckCuts(const std::vector<int32_t>& cuts, int32_t height) {
  for (size_t i = 0; i < cuts.size(); ++i) {
    if (cuts[i] < 1 || cuts[i] >= height)
      return Status(StatusCode::kBadArguments,
                    "the cut at row " + std::to_string(cuts[i]) + " is not inside the picture (" +
                        std::to_string(height) + " rows high: cuts from 1 to " +
                        std::to_string(height - 1) + ")");
    // The range test comes first for each cut, so a cut that is both outside and out of order is
    // reported as outside.
    if (i > 0 && cuts[i] <= cuts[i - 1])
      return Status(StatusCode::kBadArguments, "the cut at row " + std::to_string(cuts[i]) +
                                                   " is not below the cut before it (" +
                                                   std::to_string(cuts[i - 1]) + ")");
  }
  return Status::Ok();
}

}  // namespace tamberlo::exporter
