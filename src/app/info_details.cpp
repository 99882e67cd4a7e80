// The information line's tooltip and details window (see info_details.h).
#include "app/info_details.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QVBoxLayout>

namespace tamberlo::app {

// The label is the parent, so this filter is deleted along with it.
InfoLineDetails::InfoLineDetails(QLabel* line, std::function<QString(const QString&)> details)
    : QObject(line), line_(line), details_(std::move(details)) {
  line_->installEventFilter(this);
  line_->setCursor(Qt::PointingHandCursor);
}

bool InfoLineDetails::eventFilter(QObject* watched, QEvent* event) {
  if (watched != line_) return false;
  if (event->type() == QEvent::ToolTip) {
    const QString text = line_->text();
    // The event is consumed with no tooltip, so an empty line shows nothing.
    if (text.isEmpty()) return true;
    // Rich text, so that a long line wraps.
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>"),
                       line_);
    // Returning true stops the label's own tooltip handling.
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    // A click, not the end of a selection.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The release is not consumed, so the label still finishes its own mouse handling.
    if (mouse->button() == Qt::LeftButton && !line_->hasSelectedText() && !line_->text().isEmpty())
      ShowDetails();
  }
  return false;
}

void InfoLineDetails::ShowDetails() {
  // WA_DeleteOnClose deletes a closed window and the QPointer then reads null, so a new one is
  // built on the next click.
  if (!window_) {
    window_ = new QDialog(line_->window());
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setWindowTitle(QCoreApplication::translate("Tamberlo", "详细信息"));
    auto* layout = new QVBoxLayout(window_);
    auto* text = new QPlainTextEdit(window_);
    text->setObjectName(QStringLiteral("DetailsText"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window_);
    connect(buttons, &QDialogButtonBox::rejected, window_.data(), &QDialog::close);
    layout->addWidget(buttons);
    window_->resize(520, 260);
  }
  // The text is written again on every call, so a raised window shows the line as it now stands.
  window_->findChild<QPlainTextEdit*>(QStringLiteral("DetailsText"))
      ->setPlainText(details_(line_->text()));
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace tamberlo::app
