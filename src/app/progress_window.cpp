/*
 * Builds the export's progress window from its form, moves the form's controls down and right to
 * make room for the caption and border the window paints itself, and adds a label beside the bar
 * for the counter and the slice name. Show and ShowStopping write the bar and that label; once
 * ShowStopping has run, Show moves only the bar. The mouse handlers let a drag on the caption move
 * the window, asking the window system first and moving it by hand otherwise. Esc and every other
 * way of closing go through closeEvent, which emits Closing.
 */
#include "app/progress_window.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include "app/toolkit.h"
#include "ui_progress_window.h"

namespace tamberlo::app {

namespace {
constexpr int kBorder = 1;
}  // namespace

// Window managers draw close and minimise buttons on any frame they draw,
// whatever the window asks for (openbox by design), so the window draws its
// own frame: a caption with the title, no buttons, a thin border. The
// controls keep their places below the caption.
ProgressWindow::ProgressWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint),
      ui_(std::make_unique<Ui::ProgressWindowForm>()) {
  ui_->setupUi(this);
  setAttribute(Qt::WA_DeleteOnClose);
  // The caption is one line of the window's font plus 8 pixels of room.
  caption_height_ = QFontMetrics(font()).height() + 8;
  const QPoint offset(kBorder, caption_height_);
  // Only direct children move: widgets nested inside them keep their places relative to their
  // parents.
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    child->move(child->pos() + offset);
  }
  resize(380, 110);
  setFixedSize(size());
  abort_ = findChild<QPushButton*>(QStringLiteral("按钮_中止"));
  bar_ = findChild<QProgressBar*>(QStringLiteral("进度条_储存进度"));
  detail_ = new QLabel(this);
  detail_->setObjectName(QStringLiteral("ProgressDetail"));
  // The label takes the abort button's row, from the bar's left edge to 8 pixels short of the
  // button.
  detail_->setGeometry(bar_->x(), abort_->y(), abort_->x() - bar_->x() - 8, abort_->height());
}

void ProgressWindow::Show(int position, int64_t counter, int64_t total, const QString& path) {
  bar_->setValue(position);
  // The bar still moves while stopping, but the stopping text is not overwritten.
  if (stopping_) return;
  if (!path.isEmpty()) last_path_ = path;  // progress between slices names none
  const QString counted = QStringLiteral("%1 / %2  ").arg(counter).arg(total);
  const QFontMetrics metrics(detail_->font());
  // The file name is elided in the middle to fit the width left after the counter, so a long name
  // such as one after "3 / 12  " keeps both its start and its extension.
  const int room = detail_->width() - metrics.horizontalAdvance(counted);
  detail_->setText(counted +
                   metrics.elidedText(QFileInfo(last_path_).fileName(), Qt::ElideMiddle, room));
}

void ProgressWindow::ShowStopping() {
  stopping_ = true;
  abort_->setEnabled(false);
  detail_->setText(QCoreApplication::translate("Tamberlo", "正在中止……"));
  detail_->repaint();
}

void ProgressWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect caption(0, 0, width(), caption_height_);
  painter.fillRect(caption, palette().color(QPalette::Highlight));
  painter.setPen(palette().color(QPalette::HighlightedText));
  painter.drawText(caption, Qt::AlignCenter, windowTitle());
  painter.setPen(palette().color(QPalette::Dark));
  // The rectangle is shrunk by the border because a 1-pixel pen draws one pixel past a rectangle's
  // right and bottom edges.
  painter.drawRect(rect().adjusted(0, 0, -kBorder, -kBorder));
}

// Dragging the caption moves the window, by the window manager where it can.
void ProgressWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && event->position().y() < caption_height_) {
    // When the window system takes the move, drag_from_ stays null and mouseMoveEvent leaves the
    // window alone.
    if (windowHandle() == nullptr || !windowHandle()->startSystemMove()) {
      drag_from_ = event->globalPosition().toPoint() - pos();
    }
    return;
  }
  QWidget::mousePressEvent(event);
}

void ProgressWindow::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && !drag_from_.isNull()) {
    move(event->globalPosition().toPoint() - drag_from_);
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void ProgressWindow::mouseReleaseEvent(QMouseEvent* event) {
  drag_from_ = QPoint();
  QWidget::mouseReleaseEvent(event);
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  emit Closing();
  QWidget::closeEvent(event);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tamberlo::app
