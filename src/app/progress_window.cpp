#include "app/progress_window.h"

#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>

#include "app/toolkit.h"
#include "ui_progress_window.h"

namespace tamberlo::app {

ProgressWindow::ProgressWindow(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::ProgressWindowForm>()) {
  ui_->setupUi(this);
  setAttribute(Qt::WA_DeleteOnClose);
  SetOuterSize(this, QSize(380, 110));
  setFixedSize(size());
  abort_ = findChild<QPushButton*>(QStringLiteral("按钮_中止"));
  bar_ = findChild<QProgressBar*>(QStringLiteral("进度条_储存进度"));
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
