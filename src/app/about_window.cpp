/*
 * Sets up the About window from its form, fixes its size and adds a close button on the caption.
 * It paints its frame, caption and tiled picture itself. The caption's colour follows focus, so
 * the focus handlers only repaint. Closing by the button or by Esc both go through closeEvent,
 * which marks the window closed.
 */
#include "app/about_window.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>

#include "app/language.h"
#include "ui_about_window.h"

namespace tamberlo::app {

AboutWindow::AboutWindow(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::AboutWindowForm>()),
      picture_(LanguagePicture(QStringLiteral("about.png"))) {
  ui_->setupUi(this);
  setAttribute(Qt::WA_DeleteOnClose);
  // Freezes the size that setupUi gave from the form, so the window cannot be resized.
  setFixedSize(size());
  // A click gives the window focus, which it needs to receive Esc and to draw its caption as
  // active.
  setFocusPolicy(Qt::ClickFocus);
  close_ = new QToolButton(this);
  close_->setObjectName(QStringLiteral("AboutCloseButton"));
  close_->setText(QStringLiteral("×"));
  close_->setAutoRaise(true);
  // Clicking the button leaves the focus with the window, so the caption keeps its active colour.
  close_->setFocusPolicy(Qt::NoFocus);
  connect(close_, &QToolButton::clicked, this, &QWidget::close);
}

AboutWindow::~AboutWindow() = default;

QRect AboutWindow::ClientRect() const {
  // With kFrame 3 and kCaption 24, the client area is inset 3 pixels on the left, right and
  // bottom, and 27 pixels at the top.
  return rect().adjusted(kFrame, kFrame + kCaption, -kFrame, -kFrame);
}

void AboutWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int side = kCaption - 4;
  // A square of side 20, set 2 pixels inside the caption's top and right edges; placing it here
  // keeps it in the corner after each resize.
  close_->setGeometry(width() - kFrame - side - 2, kFrame + 2, side, side);
}

void AboutWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  painter.fillRect(rect(), pal.color(QPalette::Window));
  painter.setPen(pal.color(QPalette::Dark));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const QRect caption(kFrame, kFrame, width() - 2 * kFrame, kCaption);
  const bool active = hasFocus();
  painter.fillRect(caption, pal.color(active ? QPalette::Highlight : QPalette::Mid));
  painter.setPen(pal.color(active ? QPalette::HighlightedText : QPalette::Window));
  painter.drawText(caption.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
  const QRect client = ClientRect();
  // The clip keeps the tiled picture off the frame and caption.
  painter.setClipRect(client);
  painter.drawTiledPixmap(client, picture_);
}

// The caption shows whether the window is the active one.
void AboutWindow::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void AboutWindow::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void AboutWindow::closeEvent(QCloseEvent* event) {
  closed_ = true;
  QWidget::closeEvent(event);
}

void AboutWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tamberlo::app
