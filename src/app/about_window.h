// The About window: the credits picture tiled on the face colour. It lives
// inside the preview canvas, so it draws its own thin frame and caption
// ("ABOUT") with a close button; Esc closes it while it has the focus. It
// deletes itself when closed.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <memory>

class QToolButton;

namespace Ui {
class AboutWindowForm;
}

namespace tamberlo::app {

class AboutWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFrame = 3;
  static constexpr int kCaption = 24;

  // Loads the window, non-modal, owned by `owner`.
  explicit AboutWindow(QWidget* owner);
  ~AboutWindow() override;

  QToolButton* CloseButton() const { return close_; }
  // True once the window has been closed (it is deleted soon after).
  bool IsClosed() const { return closed_; }
  QRect ClientRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::unique_ptr<Ui::AboutWindowForm> ui_;
  QPixmap picture_;
  QToolButton* close_ = nullptr;
  bool closed_ = false;
};

}  // namespace tamberlo::app
