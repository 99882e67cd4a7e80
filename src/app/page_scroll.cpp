// The scroll bar of a main window shorter than its controls need.
#include "app/page_scroll.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

namespace tamberlo::app {

// The bar and this object are both children of `window`, so the window deletes them. The bar stays
// hidden until Fit sees a client area lower than `shortest`.
PageScroll::PageScroll(QWidget* window, int shortest, std::function<void()> relayout)
    : QObject(window),
      window_(window),
      bar_(new QScrollBar(Qt::Vertical, window)),
      shortest_(shortest) {
  bar_->setObjectName(QStringLiteral("page_scroll_bar"));
  bar_->setFocusPolicy(Qt::NoFocus);  // the window's tab order stays its controls'
  bar_->setSingleStep(20);
  bar_->hide();
  // Every change of the bar's value runs the layout pass, including the changes made by Fit and
  // Reveal through setValue.
  connect(bar_, &QScrollBar::valueChanged, this, [relayout = std::move(relayout)] { relayout(); });
}

QSize PageScroll::Page(QSize client) const {
  if (client.height() >= shortest_) return client;
  // The bar's width is the style's scroll bar extent, measured for this bar.
  const int bar = window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar_);
  return {client.width() - bar, page_height_};
}

void PageScroll::Fit(QSize client) {
  if (client.height() >= shortest_) {
    bar_->hide();
    bar_->setValue(0);
    return;
  }
  // `width` is the bar's extent recovered from Page. For example, a 512-wide client with a
  // 496-wide page puts a 16-px bar at x = 496.
  const int width = client.width() - Page(client).width();
  bar_->setGeometry(client.width() - width, 0, width, client.height());
  // For example, a 540-px page in a 487-px client gives the range 0 .. 53.
  bar_->setRange(0, std::max(0, page_height_ - client.height()));
  bar_->setPageStep(client.height());
  bar_->show();
  bar_->raise();
}

int PageScroll::Offset() const { return bar_->isHidden() ? 0 : bar_->value(); }

void PageScroll::Reveal(QRect area) {
  if (bar_->isHidden()) return;
  const int view = bar_->pageStep();
  int value = bar_->value();
  // The top check comes last, so an area taller than the view shows its top. For example, with a
  // view of 487, a value of 0 and an area bottom of 520, the value becomes 34.
  if (area.bottom() + 1 > value + view) value = area.bottom() + 1 - view;
  if (area.top() < value) value = area.top();
  bar_->setValue(value);
}

bool PageScroll::Wheel(QWheelEvent* event) {
  if (bar_->isHidden()) return false;
  // The bar scrolls by its own step, and the resulting value change runs the relayout.
  QApplication::sendEvent(bar_, event);
  return true;
}

}  // namespace tamberlo::app
