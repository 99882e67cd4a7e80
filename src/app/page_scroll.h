// The main window on a screen shorter than its controls need (a large
// scale on a small screen): a scroll bar at the window's right edge moves
// the controls up and down. The layout pass lays the controls out on the
// page and moves each up by Offset(). While the client area is at least the
// smallest height the bar is hidden, the page is the client area and the
// offset 0, so a window of normal size is laid out as it always was; below
// it the page has the window's usual height, less the bar's width.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <functional>

class QScrollBar;
class QWidget;
class QWheelEvent;

namespace tamberlo::app {

class PageScroll : public QObject {
 public:
  // Client areas lower than `shortest` scroll a page; `relayout` runs the
  // window's layout pass after each scroll.
  PageScroll(QWidget* window, int shortest, std::function<void()> relayout);
  // The page's height: the client height of the window's start-up size.
  void SetPageHeight(int height) { page_height_ = std::max(height, shortest_); }

  // The size the controls are laid out in, for the window's client size:
  // e.g. with a 16-px bar, 500 px shortest and a 540-px page, 512 x 487
  // gives 496 x 540, and 420 x 500 stays 420 x 500.
  QSize Page(QSize client) const;
  // Shows the bar for a client area lower than the shortest, else hides it;
  // the value stays within 0 .. page height - client height.
  void Fit(QSize client);
  // How far the controls are moved up: the bar's value while it shows.
  int Offset() const;
  // Scrolls the least so that `area`, in page coordinates, is in view.
  void Reveal(QRect area);
  // Scrolls by a wheel turned over the window; false when the bar is hidden.
  bool Wheel(QWheelEvent* event);

  QScrollBar* Bar() const { return bar_; }

 private:
  QWidget* window_;
  QScrollBar* bar_;
  int shortest_;
  int page_height_ = shortest_;
};

}  // namespace tamberlo::app
