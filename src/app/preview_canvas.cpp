/*
 * A bordered frame that shows an off-screen CanvasSurface. Each drawing call sets the surface's
 * pen, font or text colour, draws into it and schedules a repaint, and paintEvent copies the
 * surface image inside the border. The surface follows the contents rectangle on resize and show,
 * with the device pixel ratio. Pointer input is not acted on here: a context menu request becomes
 * MenuAsked, and the wheel or a left-button drag becomes a Scrolled delta in device pixels.
 */
#include "app/preview_canvas.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <cmath>

namespace tamberlo::app {

namespace {
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kPenColour = 0xFF8800;  // 0x00BBGGRR: RGB(0, 136, 255)
}  // namespace

PreviewCanvas::PreviewCanvas(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  // Qt does not clear the background before painting, because paintEvent covers the contents with
  // the surface image.
  setAttribute(Qt::WA_OpaquePaintEvent);
  surface_.SetBackgroundColour(kBlack);
  surface_.SetPen(kPenColour, 1);
  surface_.SetTextColour(kBlack);
  surface_.SetFont(font());
  // This size has no pixel ratio yet; the resize and show events supply it.
  surface_.Resize(contentsRect().size());
}

void PreviewCanvas::SetBackgroundPicture(preview::Picture picture) {
  surface_.SetBackgroundPicture(std::move(picture));
  update();
}

void PreviewCanvas::DrawLine(int x1, int y1, int x2, int y2) {
  DrawLine(x1, y1, x2, y2, kPenColour);
}

void PreviewCanvas::DrawLine(int x1, int y1, int x2, int y2, uint32_t colour) {
  // The pen is set on every call, so a coloured line does not change the colour used by the other
  // drawing calls, which set the pen colour again themselves.
  surface_.SetPen(colour, 1);
  surface_.DrawLine(x1, y1, x2, y2);
  update();
}

void PreviewCanvas::DrawBand(QRect area, const QString& label) {
  surface_.SetPen(kPenColour, 1);
  surface_.SetFont(font());
  surface_.DrawBand(area, label);
  update();
}

void PreviewCanvas::WriteAt(int x, int y, uint32_t colour, const QString& text) {
  QFont crisp = font();  // the canvas writes with plain, unsmoothed glyphs
  crisp.setStyleStrategy(QFont::NoAntialias);
  surface_.SetFont(crisp);
  surface_.SetWritePosition(x, y);
  // The text colour stays on the surface, so every write sets its own.
  surface_.SetTextColour(colour);
  surface_.Write(text);
  update();
}

void PreviewCanvas::WriteOnBox(int x, int y, uint32_t colour, const QString& text) {
  QFont crisp = font();
  crisp.setStyleStrategy(QFont::NoAntialias);
  surface_.SetFont(crisp);
  surface_.SetTextColour(colour);
  surface_.WriteOnBox(QPoint(x - 2, y), text);
  update();
}

void PreviewCanvas::DrawBadge(const QString& text) {
  surface_.SetPen(kPenColour, 1);
  surface_.SetFont(font());
  surface_.DrawBadge(text);
  update();
}

void PreviewCanvas::paintEvent(QPaintEvent* event) {
  {
    // This painter ends with its scope, before QFrame::paintEvent opens its own painter to draw
    // the border over the image.
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), surface_.Image());
  }
  QFrame::paintEvent(event);
}

void PreviewCanvas::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // The base handler runs first so that contentsRect already has the new size.
  surface_.Resize(contentsRect().size(), devicePixelRatioF());
}

void PreviewCanvas::contextMenuEvent(QContextMenuEvent* event) {
  // Accepting the event keeps the request from reaching the parent.
  emit MenuAsked(event->globalPos());
  event->accept();
}

// A wheel notch moves a tenth of the view (along the side it scrolls); the
// picture moves with the content, so turning the wheel towards the user
// shows what lies further down.
void PreviewCanvas::wheelEvent(QWheelEvent* event) {
  const QSizeF step = QSizeF(contentsRect().size()) / 10.0;
  // A touchpad's pixel delta is used as it is; otherwise one notch (120) moves a tenth of the
  // view. For example, on a 400x300 view with a ratio of 1, a notch towards the user (angleDelta.y
  // of -120) gives -30, and then +30 after the sign flip below.
  QPointF by = event->pixelDelta().isNull() ? QPointF(event->angleDelta().x() * step.width(),
                                                      event->angleDelta().y() * step.height()) /
                                                  120.0
                                            : QPointF(event->pixelDelta());
  // Shift turns a purely vertical turn sideways and rescales it to a tenth of the width, so -30
  // becomes -40 on the view above; std::max avoids dividing by zero.
  if (event->modifiers() & Qt::ShiftModifier && by.x() == 0)
    by = QPointF(by.y() * step.width() / std::max(1.0, step.height()), 0);
  by *= -devicePixelRatioF();
  emit Scrolled(
      QPoint(static_cast<int>(std::lround(by.x())), static_cast<int>(std::lround(by.y()))));
  event->accept();
}

void PreviewCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) drag_from_ = event->position();
  QFrame::mousePressEvent(event);
}

void PreviewCanvas::mouseMoveEvent(QMouseEvent* event) {
  // Moves without the left button go to the base handler.
  if (!(event->buttons() & Qt::LeftButton)) return QFrame::mouseMoveEvent(event);
  const QPointF by = (drag_from_ - event->position()) * devicePixelRatioF();
  const QPoint whole(static_cast<int>(std::lround(by.x())), static_cast<int>(std::lround(by.y())));
  if (whole.isNull()) return;
  // Only whole device pixels are sent, and drag_from_ advances by just that amount, so the
  // remainder carries over. For example, at a ratio of 1.5, a 1-px move sends 2 and leaves a third
  // of a pixel to carry.
  drag_from_ -= QPointF(whole) / devicePixelRatioF();
  emit Scrolled(whole);
}

// The ratio is known for certain once the control is on its screen.
void PreviewCanvas::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  surface_.Resize(contentsRect().size(), devicePixelRatioF());
}

}  // namespace tamberlo::app
