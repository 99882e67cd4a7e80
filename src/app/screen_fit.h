// Where a top-level window goes on its screen: wholly inside the screen's
// available area where it fits, its caption always reachable.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tamberlo::app {

// The client size and top-left corner of a window whose client area is
// `client` with frame `frame`, centred in `available` and shrunk (never
// below `minimum`) where it would not fit; a window that still does not fit
// keeps its frame's top-left corner inside the area.
QRect FitOnScreen(QSize client, QMargins frame, QRect available, QSize minimum);

// A window's minimum client size on a screen: `minimum`, bounded so that
// the window with its frame fits in `available` (at least 1 x 1).
QSize MinimumOnScreen(QSize minimum, QMargins frame, QRect available);

// Applies FitOnScreen to a top-level window on its screen.
void PlaceOnScreen(QWidget* window);

}  // namespace tamberlo::app
