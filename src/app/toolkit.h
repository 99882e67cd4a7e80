// The few control behaviours the window handlers rely on, on top of Qt:
//  - an edit box whose text-changed event is raised at once, nested inside
//    every write, even when the text written equals the old one, and whose
//    key-pressed event comes before the box handles the key, with Windows
//    virtual-key codes (Up 38, Down 40);
//  - a timer driven by a period: 0 stops it, writing the current period
//    again changes nothing, another period restarts the countdown;
//  - a drop target that takes local files dropped anywhere on its window.
#pragma once

#include <QLineEdit>
#include <QMargins>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QTimer>

class QKeyEvent;
class QWidget;

namespace tamberlo::app {

// A top-level window's frame (caption and borders) as the platform reports
// it; zero where the window has no frame or the platform does not know it.
QMargins FrameMargins(const QWidget* window);
// Gives a top-level window the outer size `outer`, frame included: its
// platform window is made first so that the frame is known.
void SetOuterSize(QWidget* window, QSize outer);

// Windows virtual-key code of a key event (0 for keys without one).
int VirtualKeyCode(const QKeyEvent& event);

// True for a typed printable character that an integer edit box ignores:
// anything but the digits 0 to 9 and "-".
bool IsRejectedInIntegerBox(const QKeyEvent& event);

class EditBox : public QLineEdit {
  Q_OBJECT

 public:
  explicit EditBox(QWidget* parent = nullptr);

  // Writes the text. Changed() runs before this returns, whether or not the
  // text differs from the old one.
  void Write(const QString& text);
  void Write(long long value) { Write(QString::number(value)); }

 signals:
  // Every change of the text: typed, pasted or written.
  void Changed();
  // A key went down; raised before the box handles the key.
  void KeyPressed(int virtual_key);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class PeriodTimer : public QObject {
  Q_OBJECT

 public:
  explicit PeriodTimer(QObject* parent = nullptr);

  void SetPeriod(int milliseconds);
  int Period() const { return period_; }
  bool IsRunning() const { return timer_.isActive(); }

 signals:
  void Tick();

 private:
  QTimer timer_;
  int period_ = 0;
};

// Accepts drags that carry local files only (no text, links or web content)
// over the watched window and every control in it, and reports the dropped
// paths in the order the system delivered them. Controls that take drops of
// their own (edit boxes) must have drops switched off so that the drag
// reaches the window.
class FileDropTarget : public QObject {
  Q_OBJECT

 public:
  FileDropTarget(QWidget* window, QObject* parent);

  void SetEnabled(bool enabled) { enabled_ = enabled; }

 signals:
  void FilesDropped(const QStringList& paths);
  // Files are dragged over the window (how many), and the drag left or
  // ended.
  void DragEntered(int count);
  void DragLeft();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool enabled_ = true;
};

}  // namespace tamberlo::app
