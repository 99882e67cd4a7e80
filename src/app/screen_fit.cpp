/*
 * Fits a top-level window's client area inside a screen's available area, allowing for its frame,
 * centring it where there is room.
 */
#include "app/screen_fit.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "app/toolkit.h"

namespace tamberlo::app {

QRect FitOnScreen(QSize client, QMargins frame, QRect available, QSize minimum) {
  const QSize room = available.size().shrunkBy(frame);
  // The minimum wins over the room, so a window can stay larger than the area. Its centring offset
  // then clamps to 0. Example: 1000 wide available, frames of 10, client 1200: room 980, outer
  // 1000, x = left.
  const QSize size = client.boundedTo(room).expandedTo(minimum);
  const QSize outer = size.grownBy(frame);
  const int x = available.left() + std::max(0, (available.width() - outer.width()) / 2);
  const int y = available.top() + std::max(0, (available.height() - outer.height()) / 2);
  return QRect(QPoint(x + frame.left(), y + frame.top()), size);
}

QSize MinimumOnScreen(QSize minimum, QMargins frame, QRect available) {
  return minimum.boundedTo(available.size().shrunkBy(frame)).expandedTo(QSize(1, 1));
}

void PlaceOnScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (screen == nullptr) return;
  const QRect at = FitOnScreen(window->size(), FrameMargins(window), screen->availableGeometry(),
                               window->minimumSize());
  window->resize(at.size());
  // Before the window is shown its position is that of its client area.
  window->move(at.topLeft() - QPoint(FrameMargins(window).left(), FrameMargins(window).top()));
}

}  // namespace tamberlo::app
