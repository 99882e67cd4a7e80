#include "app/progress_window.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "app/toolkit.h"
#include "ui_progress_window.h"

namespace tamberlo::app {

ProgressWindow::ProgressWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::ProgressWindowForm>()) {
  ui_->setupUi(this);
  setAttribute(Qt::WA_DeleteOnClose);
  SetOuterSize(this, QSize(380, 110));
  setFixedSize(size());
  abort_ = findChild<QPushButton*>(QStringLiteral("按钮_中止"));
  bar_ = findChild<QProgressBar*>(QStringLiteral("进度条_储存进度"));
  detail_ = new QLabel(this);
  detail_->setObjectName(QStringLiteral("ProgressDetail"));
  detail_->setGeometry(bar_->x(), abort_->y(), abort_->x() - bar_->x() - 8, abort_->height());
}

void ProgressWindow::Show(int position, int64_t counter, int64_t total, const QString& path) {
  bar_->setValue(position);
  const QString counted = QStringLiteral("%1 / %2  ").arg(counter).arg(total);
  const QFontMetrics metrics(detail_->font());
  const int room = detail_->width() - metrics.horizontalAdvance(counted);
  detail_->setText(counted + metrics.elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle, room));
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
