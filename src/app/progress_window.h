// The progress window of an export: a bar and the abort button, no caption
// buttons; Esc closes it. It deletes itself when closed.
#pragma once

#include <QWidget>
#include <memory>

class QProgressBar;
class QPushButton;

namespace Ui {
class ProgressWindowForm;
}

namespace tamberlo::app {

class ProgressWindow : public QWidget {
  Q_OBJECT

 public:
  // Loads the window, hidden, non-modal, owned by `owner`.
  explicit ProgressWindow(QWidget* owner);
  ~ProgressWindow() override;

  QPushButton* AbortButton() const { return abort_; }
  QProgressBar* Bar() const { return bar_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::unique_ptr<Ui::ProgressWindowForm> ui_;
  QPushButton* abort_ = nullptr;
  QProgressBar* bar_ = nullptr;
};

}  // namespace tamberlo::app
