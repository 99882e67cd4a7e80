/*
 * Qt helpers that give the window handlers fixed behaviour. Frame margins let a top-level window
 * be sized from its outer size. Key events are mapped to Windows virtual-key codes, and typed
 * non-digits are filtered for integer boxes. EditBox signals Changed on every write, equal text
 * included, and KeyPressed before the key is handled. PeriodTimer restarts only when the period
 * really changes. FileDropTarget filters its window's drag events and accepts a drag only when
 * every item in it is a local file.
 */
#include "app/toolkit.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <limits>

namespace tamberlo::app {

QMargins FrameMargins(const QWidget* window) {
  // Child widgets have no frame.
  if (!window->isWindow()) return {};
  const QWindow* handle = window->windowHandle();
  return handle != nullptr ? handle->frameMargins() : QMargins();
}

void SetOuterSize(QWidget* window, QSize outer) {
  // Without a platform window the handle is null, the margins read as zero and the frame would be
  // counted inside the client size.
  window->winId();  // makes the platform window, whose frame is then known
  // For an outer 540 x 540 with 8-pixel borders and a 31-pixel caption, the client size becomes
  // 524 x 501.
  window->resize(outer.shrunkBy(FrameMargins(window)));
}

int VirtualKeyCode(const QKeyEvent& event) {
  const int key = event.key();
  if (event.modifiers() & Qt::KeypadModifier) {
    // Keypad digits map to 0x60 onward, so keypad 5 gives 0x65.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x60 + (key - Qt::Key_0);
  }
  // Qt's codes for digits and capital letters are their ASCII values, which the virtual-key codes
  // share.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;  // '0'..'9'
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // 'A'..'Z'
  // F1 gives 0x70 and F24 gives 0x87.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 0x0D;
    case Qt::Key_Shift:
      return 0x10;
    case Qt::Key_Control:
      return 0x11;
    case Qt::Key_Alt:
      return 0x12;
    case Qt::Key_Pause:
      return 0x13;
    case Qt::Key_CapsLock:
      return 0x14;
    case Qt::Key_Escape:
      return 0x1B;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_PageUp:
      return 0x21;
    case Qt::Key_PageDown:
      return 0x22;
    case Qt::Key_End:
      return 0x23;
    case Qt::Key_Home:
      return 0x24;
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Insert:
      return 0x2D;
    case Qt::Key_Delete:
      return 0x2E;
    case Qt::Key_Minus:
      return 0xBD;
    case Qt::Key_Plus:
    // Plus and equals share one key, so both give 0xBB.
    case Qt::Key_Equal:
      return 0xBB;
    case Qt::Key_Comma:
      return 0xBC;
    case Qt::Key_Period:
      return 0xBE;
    default:
      return 0;
  }
}

bool IsRejectedInIntegerBox(const QKeyEvent& event) {
  // Keys with Ctrl, Alt or Meta held are never rejected.
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    return false;  // shortcuts such as paste
  }
  const QString text = event.text();
  // Keys without text, such as arrows, pass through.
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    // A single non-printable character lets the whole event through.
    if (!c.isPrint()) return false;  // control keys act as usual
  }
  for (const QChar c : text) {
    // "a" is rejected; "7" and "-" pass, and "-" passes in any position.
    if (!(c >= u'0' && c <= u'9') && c != u'-') return true;
  }
  return false;
}

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
  // Qt's default limit is 32767 characters; this lifts it.
  setMaxLength(std::numeric_limits<int>::max());
  setAcceptDrops(false);  // dropped files go to the window's drop target
  connect(this, &QLineEdit::textChanged, this, &EditBox::Changed);
}

void EditBox::Write(const QString& text) {
  // setText signals textChanged only when the text differs, so equal text needs Changed emitted by
  // hand.
  if (text == this->text()) {
    emit Changed();
  } else {
    setText(text);  // raises textChanged, and with it Changed, before returning
  }
}

void EditBox::keyPressEvent(QKeyEvent* event) {
  // KeyPressed is emitted even for keys that are then rejected.
  emit KeyPressed(VirtualKeyCode(*event));
  if (IsRejectedInIntegerBox(*event)) {
    // Accepting without passing the event on drops the character.
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

PeriodTimer::PeriodTimer(QObject* parent) : QObject(parent) {
  connect(&timer_, &QTimer::timeout, this, &PeriodTimer::Tick);
}

void PeriodTimer::SetPeriod(int milliseconds) {
  // Writing the same period again neither restarts nor stops the timer.
  if (milliseconds == period_) return;
  period_ = milliseconds;
  // Zero or a negative period stops the timer.
  if (milliseconds <= 0) {
    timer_.stop();
  } else {
    // start restarts the countdown from the full period.
    timer_.start(milliseconds);
  }
}

namespace {

// The local paths of a drag, or nothing when anything else is dragged.
QStringList LocalFiles(const QMimeData* mime) {
  QStringList paths;
  if (mime == nullptr || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    // A single non-local or empty-path URL rejects the whole drag.
    if (!url.isLocalFile() || url.toLocalFile().isEmpty()) return {};
    paths.push_back(url.toLocalFile());
  }
  return paths;
}

}  // namespace

FileDropTarget::FileDropTarget(QWidget* window, QObject* parent) : QObject(parent) {
  window->setAcceptDrops(true);
  window->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      const qsizetype count = LocalFiles(drag->mimeData()).size();
      // When disabled, a drag of files is refused like any other drag.
      if (enabled_ && count > 0) {
        drag->acceptProposedAction();
        // DragEntered is emitted once, on entry; moves only renew the acceptance.
        if (event->type() == QEvent::DragEnter) emit DragEntered(static_cast<int>(count));
      } else {
        drag->ignore();
      }
      // Drag events are consumed here and not passed on to the window.
      return true;
    }
    case QEvent::DragLeave:
      emit DragLeft();
      return true;
    case QEvent::Drop: {
      // DragLeft comes first, so the drag indication clears even when the drop is refused.
      emit DragLeft();
      auto* drop = static_cast<QDropEvent*>(event);
      const QStringList paths = LocalFiles(drop->mimeData());
      if (!enabled_ || paths.isEmpty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      emit FilesDropped(paths);
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace tamberlo::app
