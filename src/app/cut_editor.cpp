// Hand-placing row cuts in the window (see cut_editor.h).
#include "app/cut_editor.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QShortcut>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "app/hand_cuts.h"
#include "app/preview_canvas.h"
#include "app/preview_controller.h"
#include "app/toolkit.h"
#include "settings/rules.h"

namespace tamberlo::app {

namespace {

// Lines spaced closer than this many device pixels are not editable one by one; Editable compares
// it with the spacing of the lines on the canvas.
constexpr double kNearestLines = 3.0;  // device pixels: closer lines are drawn as a band

// Grid values are compared by their parsed number rather than their text.
int32_t ValueOf(const QString& text) { return settings::TextToInt(text.toStdString()); }

}  // namespace

// Source row to canvas row, for example with rows 1000, placed 500, from -1 (centred) and
// to_canvas 0.5: row 300 gives p = trunc(300 / 1000 × 500) = 150, skip 0, c = floor(150 × 0.5) =
// 75, so the line is at picture.top() + 75.
std::optional<int> CutPlacement::LineAt(int32_t row) const {
  if (!Valid()) return std::nullopt;
  const auto p = static_cast<int32_t>(
      std::trunc(static_cast<double>(row) / rows * static_cast<double>(placed)));
  const int32_t skip = std::max(from, 0);
  // Row `rows` maps to p == placed, past the end; p below skip lies before the view's first unit
  // at actual size.
  if (p >= placed || p < skip) return std::nullopt;
  const auto c = static_cast<int32_t>(std::floor((p - skip) * to_canvas));
  if (c < 0 || c >= picture.height()) return std::nullopt;
  return picture.top() + c;
}

// The inverse of LineAt without the truncation, so the nearest row is taken: with the numbers
// above, y = top + 75 gives p = 150 and row 150 / 500 × 1000 = 300, which is rounded and clamped
// to 0..rows.
int32_t CutPlacement::RowAt(double y) const {
  if (!Valid()) return 0;
  const double p = std::max(from, 0) + (y - picture.top()) / to_canvas;
  const double row = p / placed * rows;
  return static_cast<int32_t>(std::clamp<double>(std::lround(row), 0, rows));
}

double CutPlacement::RowsPerPixel() const {
  // 1000 rows on 500 placed units at 0.5 pixels per unit gives 4 rows per logical pixel; an
  // invalid placement counts as 1.
  return Valid() ? static_cast<double>(rows) / placed / to_canvas : 1.0;
}

CutEditor::CutEditor(QWidget& window, const MainControls& c, const WindowServices& services,
                     PreviewController& preview)
    : window_(window), c_(c), services_(services), preview_(preview) {
  c_.canvas->setMouseTracking(true);  // the cursor tells when a line is within reach
  c_.canvas->installEventFilter(this);
  window_.installEventFilter(this);  // Delete and Esc, from whichever control ignores them
  // Every edit HandCuts reports goes to the information line through Tell.
  connect(&preview_.Hand(), &HandCuts::Told, this, &CutEditor::Tell);
  // Each shortcut is parented to the window, which owns it from then on.
  auto key = [&](QKeySequence keys, void (CutEditor::*command)()) {
    auto* shortcut = new QShortcut(keys, &window_);
    connect(shortcut, &QShortcut::activated, this, command);
  };
  key(QKeySequence(Qt::CTRL | Qt::Key_Z), &CutEditor::Undo);
  key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &CutEditor::Redo);
  key(QKeySequence(Qt::CTRL | Qt::Key_Y), &CutEditor::Redo);
  // After the settings panel's own handlers: the linked boxes are computed.
  for (EditBox* box : {c_.row_count_box, c_.row_pixels_box})
    connect(box, &EditBox::Changed, this, &CutEditor::OnGridChanged);
  // A radio click changes the mode without a box edit, so it is checked the same way.
  for (QAbstractButton* radio :
       std::initializer_list<QAbstractButton*>{c_.row_count_radio, c_.row_pixels_radio})
    connect(radio, &QAbstractButton::clicked, this, &CutEditor::OnGridChanged);
  // The starting grid, against which OnGridChanged tells a real change.
  grid_ = ReadGrid();
}

// The lines can be edited while they are drawn one by one on the one
// picture the canvas shows, and no export runs.
std::optional<CutPlacement> CutEditor::Editable() const {
  std::optional<CutPlacement> placement = preview_.Placement();
  if (!placement || preview_.Locked()) return std::nullopt;
  const HandCuts& hand = preview_.Hand();
  // Hand cuts on the shown picture count as they are; otherwise n grid rows give n − 1 lines, and
  // never fewer than 0.
  const double lines = hand.On(preview_.ShownPicture())
                           ? static_cast<double>(hand.Cuts().size())
                           : std::max(0, ValueOf(c_.row_count_box->text()) - 1);
  // The whole placed length in device pixels. For example 500 × 0.5 × 2 = 500; with 200 lines the
  // spacing is 500 / 201 ≈ 2.5, under 3, so nothing is editable. With no lines the test is
  // skipped.
  const double step = placement->placed * placement->to_canvas * placement->pixel_ratio;
  if (lines >= 1 && step / (lines + 1) < kNearestLines) return std::nullopt;
  return placement;
}

std::optional<size_t> CutEditor::LineNear(const CutPlacement& placement, QPointF at) const {
  // The grab margin reaches kGrab past every side of the picture, so a line at the edge can still
  // be taken.
  const QRectF reach = QRectF(placement.picture).adjusted(-kGrab, -kGrab, kGrab, kGrab);
  if (!reach.contains(at)) return std::nullopt;
  const std::vector<int32_t> lines = preview_.ShownCuts();
  std::optional<size_t> nearest;
  // Starts just beyond reach, so any line within kGrab wins; with equal distances the earlier
  // index is kept.
  double distance = kGrab + 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::optional<int> y = placement.LineAt(lines[i]);
    if (!y) continue;
    const double d = std::abs(*y - at.y());
    if (d <= kGrab && d < distance) {
      distance = d;
      nearest = i;
    }
  }
  return nearest;
}

int32_t CutEditor::SnappedRow(const CutPlacement& placement, double y) const {
  const int32_t row = placement.RowAt(y);
  // The snap reach in rows, for example ceil(6 × 4) = 24; it is at least 1 when a row spans
  // several pixels.
  const auto reach = static_cast<int32_t>(std::ceil(kSnap * placement.RowsPerPixel()));
  return preview_.SnapRow(row, std::max(1, reach));
}

bool CutEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == c_.canvas) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        return OnPress(static_cast<QMouseEvent*>(event));
      case QEvent::MouseMove:
        return OnMove(static_cast<QMouseEvent*>(event));
      case QEvent::MouseButtonRelease:
        return OnRelease(static_cast<QMouseEvent*>(event));
      case QEvent::MouseButtonDblClick:
        return OnDoubleClick(static_cast<QMouseEvent*>(event));
      case QEvent::Leave:
        // With the pointer gone, Delete falls back to the selected line; the cursor stays while a
        // drag goes on.
        pointer_.reset();
        if (!preview_.Hand().Dragging()) c_.canvas->unsetCursor();
        break;
      default:
        break;
    }
    return false;
  }
  if (watched == &window_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Esc is taken only during a drag; otherwise it passes on to whatever handles it.
    if (key == Qt::Key_Escape && preview_.Hand().Dragging()) {
      preview_.Hand().CancelDrag();
      return true;
    }
    // Delete is consumed only when a line was actually removed.
    if (key == Qt::Key_Delete) return RemoveLine();
  }
  return false;
}

bool CutEditor::OnPress(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return false;
  const std::optional<CutPlacement> placement = Editable();
  if (!placement) return false;
  const std::optional<size_t> line = LineNear(*placement, event->position());
  if (!line) return false;
  const CutPicture picture = preview_.ShownPicture();
  HandCuts& hand = preview_.Hand();
  // Until the hand cuts are on the shown picture, the grid's current cuts go along with the grab;
  // after that an empty list is passed.
  hand.Grab(picture, hand.On(picture) ? std::vector<int32_t>() : preview_.GridCuts(), *line);
  // Remembers the press, so that moves after an Esc are swallowed and the release is consumed.
  pressed_ = true;
  c_.canvas->setFocus(Qt::MouseFocusReason);  // Delete and Esc reach the window
  c_.canvas->setCursor(Qt::SizeVerCursor);
  return true;
}

// Off the picture: above or below it, or outside the canvas (a tall
// picture fitted may be only a few pixels wide).
bool CutEditor::OnMove(QMouseEvent* event) {
  HandCuts& hand = preview_.Hand();
  const QPointF at = event->position();
  // Kept for Delete, which removes the line under the pointer.
  pointer_ = at;
  if (!hand.Dragging()) {
    if (pressed_) return true;  // a drag ended by Esc: no scrolling until let go
    // While a button is held off a line, the cursor is left as it is.
    if (!(event->buttons() & Qt::LeftButton)) ShowCursor(at);
    return false;
  }
  // Placement rather than Editable, so a drag once begun keeps following the pointer; Lock cancels
  // it instead.
  const std::optional<CutPlacement> placement = preview_.Placement();
  const bool off = !placement || at.y() < placement->picture.top() - kGrab ||
                   at.y() > placement->picture.bottom() + kGrab || at.x() < 0 ||
                   at.x() >= c_.canvas->width();
  if (off) {
    hand.DragOff();
  } else {
    hand.DragTo(SnappedRow(*placement, at.y()));
  }
  return true;
}

bool CutEditor::OnRelease(QMouseEvent* event) {
  // Only a release whose press began on a line is consumed.
  if (event->button() != Qt::LeftButton || !pressed_) return false;
  pressed_ = false;
  preview_.Hand().Release();  // nothing when the drag was ended already
  ShowCursor(event->position());
  return true;
}

bool CutEditor::OnDoubleClick(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return false;
  const std::optional<CutPlacement> placement = Editable();
  // A new line needs a point on the picture itself, not in the grab margin.
  if (!placement || !placement->picture.contains(event->position().toPoint())) return false;
  if (LineNear(*placement, event->position())) return true;  // a line is there already
  const CutPicture picture = preview_.ShownPicture();
  HandCuts& hand = preview_.Hand();
  hand.Add(picture, hand.On(picture) ? std::vector<int32_t>() : preview_.GridCuts(),
           SnappedRow(*placement, event->position().y()));
  c_.canvas->setFocus(Qt::MouseFocusReason);
  return true;
}

// The line under the pointer, else the one last grabbed or added.
bool CutEditor::RemoveLine() {
  const std::optional<CutPlacement> placement = Editable();
  HandCuts& hand = preview_.Hand();
  // Nothing is removed during a drag, while an export runs or while the lines are too dense.
  if (!placement || hand.Dragging()) return false;
  const CutPicture picture = preview_.ShownPicture();
  std::optional<size_t> line;
  if (pointer_) line = LineNear(*placement, *pointer_);
  // A selected row of 0 counts as no selection. The selection is looked up only among hand cuts on
  // this picture, by binary search, which takes the cuts as sorted ascending.
  if (!line && hand.Selected() != 0 && hand.On(picture)) {
    const std::vector<int32_t>& cuts = hand.Cuts();
    const auto at = std::lower_bound(cuts.begin(), cuts.end(), hand.Selected());
    if (at != cuts.end() && *at == hand.Selected()) line = static_cast<size_t>(at - cuts.begin());
  }
  if (!line) return false;
  hand.Remove(picture, hand.On(picture) ? std::vector<int32_t>() : preview_.GridCuts(), *line);
  return true;
}

void CutEditor::ShowCursor(QPointF at) {
  const std::optional<CutPlacement> placement = Editable();
  // The resize cursor shows during a drag, or over a line that can be grabbed.
  if (preview_.Hand().Dragging() || (placement && LineNear(*placement, at))) {
    c_.canvas->setCursor(Qt::SizeVerCursor);
  } else {
    c_.canvas->unsetCursor();
  }
}

bool CutEditor::CanUndo() const {
  const HandCuts& hand = preview_.Hand();
  // Undo history applies only to the picture the hand cuts belong to, and never during an export
  // or a drag.
  return !preview_.Locked() && !hand.Dragging() && hand.Picture() == preview_.ShownPicture() &&
         hand.History().canUndo();
}

bool CutEditor::CanRedo() const {
  const HandCuts& hand = preview_.Hand();
  return !preview_.Locked() && !hand.Dragging() && hand.Picture() == preview_.ShownPicture() &&
         hand.History().canRedo();
}

void CutEditor::Undo() {
  if (CanUndo()) preview_.Hand().Undo();
}

void CutEditor::Redo() {
  if (CanRedo()) preview_.Hand().Redo();
}

void CutEditor::Tell(const QString& entry) {
  const HandCuts& hand = preview_.Hand();
  // With hand cuts left, the entry gives their count; otherwise it says the grid rules again.
  c_.info_line->setText(
      hand.Any() ? QCoreApplication::translate("Tamberlo", "%1 — 手动切线 %2 条（Ctrl+Z 撤销）")
                       .arg(entry)
                       .arg(hand.Cuts().size())
                 : QCoreApplication::translate("Tamberlo", "%1 — 又按网格切分").arg(entry));
}

CutEditor::Grid CutEditor::ReadGrid() const {
  return Grid{c_.row_count_radio->isChecked(), c_.row_count_box->text(), c_.row_pixels_box->text()};
}

bool CutEditor::MayReplaceFiles() {
  // With no hand cuts there is nothing to lose, so no question is asked.
  if (!preview_.Hand().Any()) return true;
  if (!services_.ask_yes_no(
          &window_,
          QCoreApplication::translate("Tamberlo", "载入其他图片会放弃手动放置的切线。继续吗？")))
    return false;
  preview_.Hand().Drop();
  return true;
}

// A change of the row grid with hand-placed cuts set asks first: yes
// discards them, no writes the grid back as it was.
void CutEditor::OnGridChanged() {
  // Box or radio changes made while the question is open or while the old grid is written back are
  // ignored here.
  if (asking_ || restoring_) return;
  const Grid now = ReadGrid();
  // Only the value of the active mode matters; edits to the other box alone do not count as a
  // change.
  const bool same = now.count_mode == grid_.count_mode &&
                    (now.count_mode ? ValueOf(now.count) == ValueOf(grid_.count)
                                    : ValueOf(now.pixels) == ValueOf(grid_.pixels));
  // With no hand cuts, any change is simply accepted as the new baseline.
  if (same || !preview_.Hand().Any()) {
    grid_ = now;
    return;
  }
  asking_ = true;
  const bool discard = services_.ask_yes_no(
      &window_,
      QCoreApplication::translate("Tamberlo", "改变行的划分会放弃手动放置的切线。继续吗？"));
  asking_ = false;
  if (discard) {
    preview_.Hand().Drop();
    grid_ = ReadGrid();
    c_.info_line->setText(QCoreApplication::translate("Tamberlo", "已放弃手动放置的切线"));
    return;
  }
  restoring_ = true;
  const Grid before = grid_;
  // The click fires clicked again, which restoring_ turns away.
  if (ReadGrid().count_mode != before.count_mode)
    (before.count_mode ? c_.row_count_radio : c_.row_pixels_radio)->click();
  if (before.count_mode) {
    c_.row_count_box->Write(before.count);
  } else {
    c_.row_pixels_box->Write(before.pixels);
  }
  restoring_ = false;
  // Re-read so that grid_ matches what the panel shows after the write-back.
  grid_ = ReadGrid();
}

}  // namespace tamberlo::app
