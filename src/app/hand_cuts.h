// Hand-placed row cuts: the list of source rows the user placed the row
// cuts at (the command line's --cuts), the picture they were placed on, and
// their history of edits for undo and redo. Until the first edit there is
// no list and the grid cuts the rows; the first edit starts from the
// grid's own cuts, and undoing it gives the grid back.
//
// A cut at row r lies just above row r: the slice below it starts there.
// The list stays strictly increasing, each cut from 1 to the picture's
// height − 1: a line is never moved past its neighbours.
#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QUndoStack>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamberlo::app {

// The picture cuts are placed on: its files in the order they are joined
// (one file for a single image) and its size.
struct CutPicture {
  std::vector<std::string> files;
  QSize size;

  bool operator==(const CutPicture&) const = default;
  bool Valid() const { return !files.empty() && size.width() >= 1 && size.height() >= 2; }
};

class HandCuts : public QObject {
  Q_OBJECT

 public:
  explicit HandCuts(QObject* parent = nullptr);

  // Whether hand-placed cuts are set at all, and whether they are set for
  // `picture` (then they cut its rows in place of the grid).
  bool Any() const { return cuts_.has_value(); }
  bool On(const CutPicture& picture) const { return Any() && picture_ == picture; }
  const std::vector<int32_t>& Cuts() const;
  const CutPicture& Picture() const { return picture_; }

  // The edits, each one step of the history. `grid` is the grid's cuts of
  // `picture`: the list the first edit on a picture starts from.
  //
  // Moving a line: Grab begins, DragTo moves it (between its neighbours),
  // DragOff takes it off the picture, Release ends the drag as one step
  // (none when the line is back where it began), CancelDrag undoes it.
  void Grab(const CutPicture& picture, const std::vector<int32_t>& grid, size_t index);
  void DragTo(int32_t row);
  void DragOff();
  void Release();
  void CancelDrag();
  bool Dragging() const { return drag_.has_value(); }
  // The row the dragged line is at; none while it is off the picture.
  std::optional<int32_t> DraggedRow() const;
  // A line added at `row`; false when there is one there already or the row
  // is outside the picture.
  bool Add(const CutPicture& picture, const std::vector<int32_t>& grid, int32_t row);
  // The line at `index` removed.
  void Remove(const CutPicture& picture, const std::vector<int32_t>& grid, size_t index);

  void Undo();
  void Redo();
  QUndoStack& History() { return history_; }
  const QUndoStack& History() const { return history_; }

  // The cuts and their history forgotten: the grid cuts again.
  void Drop();

  // The line last grabbed or added (the one Delete removes when the pointer
  // is over no line), as its row; 0 for none.
  int32_t Selected() const { return selected_; }
  void Select(int32_t row);

 signals:
  // The list changed (an edit, a step of a drag, undo, redo, drop).
  void Changed();
  // An edit was made, undone or redone: what it did, in words.
  void Told(const QString& entry);

 private:
  class Step;
  using List = std::optional<std::vector<int32_t>>;

  // The list the edits on `picture` start from: the cuts set for it, else
  // the grid's (the history of another picture's cuts is forgotten).
  std::vector<int32_t> Start(const CutPicture& picture, const std::vector<int32_t>& grid);
  void Push(List before, std::vector<int32_t> after, const QString& text);
  void Set(const List& cuts);

  CutPicture picture_;
  List cuts_;
  QUndoStack history_;
  int32_t selected_ = 0;
  struct Drag {
    List before;                 // the list as it was before the grab
    std::vector<int32_t> start;  // the list the drag works on
    size_t index = 0;
    std::optional<int32_t> row;  // none: off the picture
  };
  std::optional<Drag> drag_;
};

}  // namespace tamberlo::app
