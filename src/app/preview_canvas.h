// The preview canvas control: a thin single-line border around the canvas
// surface (black background colour, pen RGB(0, 136, 255) of width 1, white
// text on a transparent background). Its width and height are those of the
// control, border included; drawing coordinates start inside the border.
// It passes on what the pointer asks of it: the context menu, and scrolling
// by the wheel or by dragging.
#pragma once

#include <QFrame>

#include "preview/canvas_surface.h"

namespace tamberlo::app {

class PreviewCanvas : public QFrame {
  Q_OBJECT

 public:
  explicit PreviewCanvas(QWidget* parent = nullptr);

  preview::CanvasSurface& Surface() { return surface_; }
  const preview::CanvasSurface& Surface() const { return surface_; }

  // Background picture assignment; repaints the whole canvas.
  void SetBackgroundPicture(preview::Picture picture);
  void SetPictureMode(int mode) { surface_.SetPictureMode(mode); }
  // A line in the pen colour, or in `colour` (0x00BBGGRR).
  void DrawLine(int x1, int y1, int x2, int y2);
  void DrawLine(int x1, int y1, int x2, int y2, uint32_t colour);
  void DrawBand(QRect area, const QString& label);
  void WriteAt(int x, int y, uint32_t colour, const QString& text);
  // `text` with its top-left corner at (x, y), as WriteAt writes it, on a
  // black box (a caption over the picture).
  void WriteOnBox(int x, int y, uint32_t colour, const QString& text);
  // `text` in white on a black box framed in the pen colour, in the
  // canvas's bottom-right corner.
  void DrawBadge(const QString& text);

 signals:
  // The context menu, asked for at `global` (screen coordinates).
  void MenuAsked(QPoint global);
  // Scrolling by `by` device pixels: the wheel (vertical; horizontal with
  // Shift) or a drag with the left button (the view follows the pointer).
  void Scrolled(QPoint by);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  preview::CanvasSurface surface_;
  QPointF drag_from_;  // where the last drag step ended (logical pixels)
};

}  // namespace tamberlo::app
