// Hand-placed row cuts and their history (see hand_cuts.h).
#include "app/hand_cuts.h"

#include <QCoreApplication>
#include <QUndoCommand>
#include <algorithm>

namespace tamberlo::app {

// One edit: the list before and after it.
class HandCuts::Step : public QUndoCommand {
 public:
  // Pushing a Step onto a QUndoStack calls redo() at once, so the constructor only stores both
  // lists. A `before` of no list means the grid cut the rows, so undoing the first edit gives the
  // grid back.
  Step(HandCuts& owner, List before, List after, const QString& text)
      : QUndoCommand(text), owner_(owner), before_(std::move(before)), after_(std::move(after)) {}
  void undo() override { owner_.Set(before_); }
  void redo() override { owner_.Set(after_); }

 private:
  // The step lives in the owner's history_, so the reference lasts as long as the step.
  HandCuts& owner_;
  List before_;
  List after_;
};

HandCuts::HandCuts(QObject* parent) : QObject(parent) {}

const std::vector<int32_t>& HandCuts::Cuts() const {
  // The empty static lets Cuts() hand out a reference even when no list is set.
  static const std::vector<int32_t> kNone;
  return cuts_ ? *cuts_ : kNone;
}

std::optional<int32_t> HandCuts::DraggedRow() const { return drag_ ? drag_->row : std::nullopt; }

void HandCuts::Select(int32_t row) { selected_ = row; }

std::vector<int32_t> HandCuts::Start(const CutPicture& picture, const std::vector<int32_t>& grid) {
  // Another picture's cuts and history are discarded, so an edit never lands on the wrong rows.
  // The result is a copy the caller may change.
  if (!(picture_ == picture)) {
    history_.clear();
    cuts_.reset();
    picture_ = picture;
  }
  return cuts_ ? *cuts_ : grid;
}

void HandCuts::Set(const List& cuts) {
  cuts_ = cuts;
  // The selection survives only if it still names a cut. binary_search relies on the list staying
  // sorted: with cuts {100, 200}, a selection of 150 drops to 0.
  if (selected_ != 0 && (!cuts_ || !std::binary_search(cuts_->begin(), cuts_->end(), selected_))) {
    selected_ = 0;
  }
  emit Changed();
}

void HandCuts::Push(List before, std::vector<int32_t> after, const QString& text) {
  // The push runs redo(), which calls Set(after) and emits Changed before Told.
  history_.push(new Step(*this, std::move(before), std::move(after), text));  // sets `after`
  emit Told(text);
}

void HandCuts::Grab(const CutPicture& picture, const std::vector<int32_t>& grid, size_t index) {
  // A new grab while dragging first puts back the list from before the earlier drag.
  if (drag_) CancelDrag();
  std::vector<int32_t> start = Start(picture, grid);
  if (index >= start.size()) return;
  drag_ = Drag{cuts_, std::move(start), index, std::nullopt};
  drag_->row = drag_->start[index];
  selected_ = *drag_->row;
  // Setting `start` turns a grid-only state into an explicit list for the drag, while `before`
  // keeps no list so that cancelling gives the grid back.
  Set(drag_->start);
}

void HandCuts::DragTo(int32_t row) {
  if (!drag_) return;
  const std::vector<int32_t>& start = drag_->start;
  const size_t i = drag_->index;
  // The line stays between its neighbours. With start {100, 200, 300} and index 1, rows 101 to 299
  // are allowed, so DragTo(50) gives 101. std::max keeps the upper bound no lower than the lower
  // one, as std::clamp requires.
  const int32_t lowest = i > 0 ? start[i - 1] + 1 : 1;
  const int32_t highest = i + 1 < start.size() ? start[i + 1] - 1 : picture_.size.height() - 1;
  drag_->row = std::clamp(row, lowest, std::max(lowest, highest));
  // Each step starts again from `start`, so only the latest row counts.
  std::vector<int32_t> live = start;
  live[i] = *drag_->row;
  selected_ = *drag_->row;
  Set(live);
}

void HandCuts::DragOff() {
  // The drag stays under way, so a later DragTo brings the line back.
  if (!drag_ || !drag_->row) return;
  drag_->row.reset();
  std::vector<int32_t> live = drag_->start;
  live.erase(live.begin() + static_cast<std::ptrdiff_t>(drag_->index));
  Set(live);
}

void HandCuts::Release() {
  if (!drag_) return;
  // drag_ is cleared before Set or Push, so handlers of Changed see no drag under way.
  const Drag drag = std::move(*drag_);
  drag_.reset();
  const int32_t from = drag.start[drag.index];
  // A line taken off has no row, so it never counts as back where it began.
  if (drag.row == from) {  // back where it began: no edit
    Set(drag.before);
    // Set clears the selection when `before` is no list, so the row is selected again afterwards.
    selected_ = from;
    return;
  }
  std::vector<int32_t> after = drag.start;
  if (!drag.row) {
    after.erase(after.begin() + static_cast<std::ptrdiff_t>(drag.index));
    Push(drag.before, std::move(after),
         QCoreApplication::translate("Tamberlo", "删去了第 %1 行的切线").arg(from));
    return;
  }
  after[drag.index] = *drag.row;
  Push(drag.before, std::move(after),
       QCoreApplication::translate("Tamberlo", "第 %1 行的切线移到了第 %2 行")
           .arg(from)
           .arg(*drag.row));
  selected_ = *drag.row;
}

void HandCuts::CancelDrag() {
  if (!drag_) return;
  const List before = drag_->before;
  drag_.reset();
  Set(before);
}

bool HandCuts::Add(const CutPicture& picture, const std::vector<int32_t>& grid, int32_t row) {
  // A cut must leave at least one row above and below it: rows 1 to height − 1.
  if (drag_ || row < 1 || row >= picture.size.height()) return false;
  std::vector<int32_t> after = Start(picture, grid);
  // lower_bound keeps the list sorted and finds a duplicate: {100, 300} with row 200 inserts at
  // index 1.
  const auto at = std::lower_bound(after.begin(), after.end(), row);
  if (at != after.end() && *at == row) return false;
  after.insert(at, row);
  // cuts_ is read after Start, so on a first edit it is no list and undo returns to the grid.
  Push(cuts_, std::move(after),
       QCoreApplication::translate("Tamberlo", "在第 %1 行加了切线").arg(row));
  selected_ = row;
  return true;
}

void HandCuts::Remove(const CutPicture& picture, const std::vector<int32_t>& grid, size_t index) {
  if (drag_) return;
  std::vector<int32_t> after = Start(picture, grid);
  // Start has already run, so an out-of-range index on a new picture still clears the old history.
  if (index >= after.size()) return;
  const int32_t row = after[index];
  after.erase(after.begin() + static_cast<std::ptrdiff_t>(index));
  Push(cuts_, std::move(after),
       QCoreApplication::translate("Tamberlo", "删去了第 %1 行的切线").arg(row));
}

void HandCuts::Undo() {
  if (drag_ || !history_.canUndo()) return;
  // The text is read first because, after undo(), the stack's undo text names the step before.
  const QString text = history_.undoText();
  history_.undo();
  emit Told(QCoreApplication::translate("Tamberlo", "已撤销：%1").arg(text));
}

void HandCuts::Redo() {
  if (drag_ || !history_.canRedo()) return;
  const QString text = history_.redoText();
  history_.redo();
  emit Told(QCoreApplication::translate("Tamberlo", "已重做：%1").arg(text));
}

void HandCuts::Drop() {
  // Changed is emitted only when there was something to forget.
  const bool had = cuts_.has_value() || drag_.has_value();
  drag_.reset();
  history_.clear();
  cuts_.reset();
  picture_ = CutPicture();
  selected_ = 0;
  if (had) emit Changed();
}

}  // namespace tamberlo::app
