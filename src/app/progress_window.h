// The progress window of an export: a bar, the slice counter with the slice
// just written, and the abort button. A tool window owned by the main window
// (it stays above it) with a frame of its own: a caption without buttons;
// Esc closes it. It tells when it is being closed, and deletes itself when
// closed.
#pragma once

#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <memory>

class QLabel;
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
  QLabel* Detail() const { return detail_; }

  // The bar at `position` (0 to 100), "counter / total" and the file name of
  // `path` beside it (of the last path given when `path` is empty).
  void Show(int position, int64_t counter, int64_t total, const QString& path);
  // The run was asked to stop: the window says so and the abort button is
  // done; later progress leaves that text alone.
  void ShowStopping();
  bool Stopping() const { return stopping_; }

 signals:
  // The window is being closed, by whatever means.
  void Closing();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::unique_ptr<Ui::ProgressWindowForm> ui_;
  QPushButton* abort_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* detail_ = nullptr;
  int caption_height_ = 0;
  bool stopping_ = false;
  QString last_path_;  // the slice named last
  QPoint drag_from_;   // a drag of the caption the window manager does not take
};

}  // namespace tamberlo::app
