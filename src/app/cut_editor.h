// Hand-placing row cuts in the window: what the pointer and the keys do to
// the cut lines on the canvas (drag a line to move it, off the picture to
// remove it; double-click to add one; Delete removes the line under the
// pointer or the one last grabbed; Esc ends a drag where it began), the
// undo and redo keys, the information line's entry for every edit, and the
// question before a change of the row grid or an import discards the cuts.
// With smart cuts on, a moved or added line snaps to the smart cut rule's
// best row within a few pixels. Nothing differs from the plain grid until
// the first edit; while an export runs the lines cannot be edited.
#pragma once

#include <QObject>
#include <QPointF>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>

#include "app/main_controls.h"
#include "app/window_services.h"

class QMouseEvent;
class QWidget;

namespace tamberlo::app {

class PreviewController;

// Where the row cut lines lie on the canvas, as the last redraw placed
// them: a cut at source row r is drawn on the placed length at
// trunc(r / rows × placed) (also on a picture shown flipped, as the grid's
// lines are), then, at actual size, seen from `from` at `to_canvas` logical
// pixels per unit.
struct CutPlacement {
  QRect picture;             // the part of the canvas that shows picture (logical pixels)
  int32_t rows = 0;          // the picture's height in source rows
  int32_t placed = 0;        // the length the lines are placed on
  int32_t from = 0;          // at actual size: the view's first placed unit (< 0: centred)
  double to_canvas = 1.0;    // logical canvas pixels per placed unit
  double pixel_ratio = 1.0;  // device pixels per logical pixel

  bool Valid() const { return rows >= 2 && placed >= 1 && !picture.isEmpty(); }
  // The canvas row (logical) of the cut at `row`; none when out of view.
  std::optional<int> LineAt(int32_t row) const;
  // The source row of the line nearest the canvas row `y` (logical).
  int32_t RowAt(double y) const;
  // Source rows per logical pixel.
  double RowsPerPixel() const;
};

class CutEditor : public QObject {
  Q_OBJECT

 public:
  CutEditor(QWidget& window, const MainControls& c, const WindowServices& services,
            PreviewController& preview);

  // Before an import replaces the files: true when there are no hand-placed
  // cuts or the user agrees to discard them.
  bool MayReplaceFiles();
  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;

  // A line is grabbed within this many logical pixels of the pointer; a
  // moved line snaps within this many.
  static constexpr double kGrab = 4.0;
  static constexpr double kSnap = 6.0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The row grid as the panel sets it: the mode and its value.
  struct Grid {
    bool count_mode = true;
    QString count;
    QString pixels;
  };

  std::optional<CutPlacement> Editable() const;
  // The line within reach of the canvas point `at`, by its index in the
  // lines shown.
  std::optional<size_t> LineNear(const CutPlacement& placement, QPointF at) const;
  int32_t SnappedRow(const CutPlacement& placement, double y) const;
  bool OnPress(QMouseEvent* event);
  bool OnMove(QMouseEvent* event);
  bool OnRelease(QMouseEvent* event);
  bool OnDoubleClick(QMouseEvent* event);
  bool RemoveLine();
  void ShowCursor(QPointF at);
  void OnGridChanged();
  Grid ReadGrid() const;
  void Tell(const QString& entry);

  QWidget& window_;
  const MainControls& c_;
  const WindowServices& services_;
  PreviewController& preview_;
  std::optional<QPointF> pointer_;  // over the canvas: where the pointer was seen last
  bool pressed_ = false;            // the button went down on a line and is still down
  Grid grid_;                       // the grid as last agreed to
  bool asking_ = false;             // the question is open
  bool restoring_ = false;          // the previous grid is being written back
};

}  // namespace tamberlo::app
