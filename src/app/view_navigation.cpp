// Moving about the picture at actual size (see view_navigation.h).
#include "app/view_navigation.h"

#include <QEvent>
#include <QKeySequence>
#include <QScrollBar>
#include <QShortcut>
#include <algorithm>

#include "app/actual_size.h"
#include "app/preview_canvas.h"
#include "app/preview_controller.h"

namespace tamberlo::app {

namespace {
// ToEnd passes this to ScrollView as a vertical offset larger than any picture's height.
constexpr int kFarAway = 1 << 28;  // further than any picture reaches
}  // namespace

QSize PreviewController::PictureExtent() const {
  // An empty image gives an invalid size, and Update then hides both bars.
  if (state_.working_image->Empty()) return QSize();
  return ProcessedSize(QSize(state_.working_image->GetWidth(), state_.working_image->GetHeight()),
                       PreviewProcessing());
}

ViewNavigation::ViewNavigation(QWidget& window, PreviewCanvas& canvas, PreviewController& preview)
    : QObject(&canvas),
      canvas_(canvas),
      preview_(preview),
      vertical_(new QScrollBar(Qt::Vertical, &canvas)),
      horizontal_(new QScrollBar(Qt::Horizontal, &canvas)) {
  // Both bars start hidden; their moves go to OnBarMoved.
  for (QScrollBar* bar : {vertical_, horizontal_}) {
    bar->hide();
    bar->setCursor(Qt::ArrowCursor);
    connect(bar, &QScrollBar::valueChanged, this, &ViewNavigation::OnBarMoved);
  }
  vertical_->setObjectName(QStringLiteral("ViewVerticalBar"));
  horizontal_->setObjectName(QStringLiteral("ViewHorizontalBar"));
  // Every redraw repaints the canvas: the bars follow it there.
  canvas_.installEventFilter(this);
  // The shortcuts belong to the window, so the keys work wherever focus lies inside it.
  auto key = [&](QKeySequence keys, auto command) {
    auto* shortcut = new QShortcut(keys, &window);
    connect(shortcut, &QShortcut::activated, this, command);
  };
  key(QKeySequence(Qt::Key_PageDown), [this] { PageBy(1); });
  key(QKeySequence(Qt::Key_PageUp), [this] { PageBy(-1); });
  key(QKeySequence(Qt::Key_Home), [this] { ToEnd(false); });
  key(QKeySequence(Qt::Key_End), [this] { ToEnd(true); });
}

bool ViewNavigation::eventFilter(QObject* watched, QEvent* event) {
  // Returning false lets the canvas still handle its own paint and resize.
  if (watched == &canvas_ && (event->type() == QEvent::Paint || event->type() == QEvent::Resize))
    Update();
  return false;
}

void ViewNavigation::Update() {
  // Outside actual size the picture size stays invalid, so both bars hide.
  const QSize picture = preview_.ActualSize() ? preview_.PictureExtent() : QSize();
  const QSize view = preview_.ViewExtent();
  const double ratio = canvas_.devicePixelRatioF();
  const QRect inside = canvas_.contentsRect();
  const int side = vertical_->sizeHint().width();
  // Setting a range or value emits valueChanged, and this guard keeps OnBarMoved from scrolling in
  // response.
  updating_ = true;
  auto set = [&](QScrollBar* bar, int length, int seen, int at, QRect place) {
    // For a 3000-pixel picture in an 800-pixel view: range 0 to 2200, page 800, step 80. The
    // vertical bar is set first, so the horizontal bar can leave room for it when it is shown.
    const bool shown = picture.isValid() && length > seen;
    if (shown) {
      bar->setRange(0, length - seen);
      bar->setPageStep(seen);
      bar->setSingleStep(std::max(1, seen / 10));
      bar->setValue(at);
      // Geometry is set only when it differs, since this runs on every paint.
      if (bar->geometry() != place) bar->setGeometry(place);
    }
    if (bar->isVisible() != shown) bar->setVisible(shown);
  };
  set(vertical_, picture.height(), view.height(), preview_.ViewOrigin().y(),
      QRect(inside.right() + 1 - side, inside.top(), side, inside.height()));
  set(horizontal_, picture.width(), view.width(), preview_.ViewOrigin().x(),
      QRect(inside.left(), inside.bottom() + 1 - side,
            inside.width() - (vertical_->isVisible() ? side : 0), side));
  updating_ = false;
  (void)ratio;
}

void ViewNavigation::OnBarMoved() {
  if (updating_) return;
  const QPoint origin = preview_.ViewOrigin();
  // On an axis whose bar is hidden, the current origin is kept.
  const QPoint wanted(horizontal_->isVisible() ? horizontal_->value() : origin.x(),
                      vertical_->isVisible() ? vertical_->value() : origin.y());
  // ScrollView takes an offset, so the difference from the current origin is passed.
  if (wanted != origin) preview_.ScrollView(wanted - origin);
}

// A view less a tenth, so that a strip of the last view stays in sight.
void ViewNavigation::PageBy(int pages) {
  if (!preview_.ActualSize()) return;
  // An 800-pixel view pages by 720; the minimum of 1 keeps very small views moving.
  const int step = preview_.ViewExtent().height() * 9 / 10;
  preview_.ScrollView(QPoint(0, pages * std::max(1, step)));
}

void ViewNavigation::ToEnd(bool bottom) {
  // Home and End do nothing unless the picture is at actual size.
  if (!preview_.ActualSize()) return;
  preview_.ScrollView(QPoint(0, bottom ? kFarAway : -kFarAway));
}

}  // namespace tamberlo::app
