// The main window's commands beyond its controls: the keys Ctrl+O (import),
// Ctrl+E (export), Ctrl+Q (quit, asking during an export) and F1 (a short
// help window listing every key), moving about the picture at actual size
// (view_navigation.h), and the information line's details.
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "app/export_controller.h"
#include "app/info_details.h"
#include "app/intake_controller.h"
#include "app/main_window.h"
#include "app/preview_canvas.h"
#include "app/preview_controller.h"
#include "app/screen_fit.h"
#include "app/view_navigation.h"

namespace tamberlo::app {

namespace {

// Every key of the window and what it does, in the help window's order.
std::vector<std::pair<QString, QString>> KeyList() {
  return {
      {QStringLiteral("Ctrl+O"), QCoreApplication::translate("Tamberlo", "载入图片")},
      {QStringLiteral("Ctrl+E"), QCoreApplication::translate("Tamberlo", "导出切片")},
      {QStringLiteral("Ctrl+Q"), QCoreApplication::translate("Tamberlo", "退出（导出中会先询问）")},
      {QStringLiteral("Esc"),
       QCoreApplication::translate("Tamberlo", "中止正在进行的导出；没有导出时关闭窗口")},
      {QStringLiteral("Ctrl+K"), QCoreApplication::translate("Tamberlo", "切片选项")},
      {QStringLiteral("Ctrl+0"), QCoreApplication::translate("Tamberlo", "适合窗口")},
      {QStringLiteral("Ctrl+1"), QCoreApplication::translate("Tamberlo", "实际大小（100%）")},
      {QCoreApplication::translate("Tamberlo", "PageUp / PageDown"),
       QCoreApplication::translate("Tamberlo", "实际大小时：上下翻一屏")},
      {QCoreApplication::translate("Tamberlo", "Home / End"),
       QCoreApplication::translate("Tamberlo", "实际大小时：到图片顶部 / 底部")},
      {QCoreApplication::translate("Tamberlo", "滚轮"),
       QCoreApplication::translate("Tamberlo", "实际大小时：滚动视图的十分之一（Shift：横向）")},
      {QCoreApplication::translate("Tamberlo", "拖动切线"),
       QCoreApplication::translate("Tamberlo", "移动这条切线；拖出图片即删除")},
      {QCoreApplication::translate("Tamberlo", "双击图片"),
       QCoreApplication::translate("Tamberlo", "在该处添加一条切线")},
      {QStringLiteral("Delete"),
       QCoreApplication::translate("Tamberlo", "删除指针下（或刚选中）的切线")},
      {QStringLiteral("Ctrl+Z"), QCoreApplication::translate("Tamberlo", "撤销切线改动")},
      {QStringLiteral("Ctrl+Shift+Z / Ctrl+Y"),
       QCoreApplication::translate("Tamberlo", "重做切线改动")},
      {QCoreApplication::translate("Tamberlo", "↑ / ↓"),
       QCoreApplication::translate("Tamberlo", "在数量框中：加一 / 减一")},
      {QStringLiteral("F1"), QCoreApplication::translate("Tamberlo", "本帮助")},
  };
}

// Lets the window's command keys reach their shortcuts from a text box: on
// X11 a line edit keeps Ctrl+E (to the end of the text), Ctrl+K (delete to
// the end) and others for itself before any shortcut sees them.
class CommandKeysFirst : public QObject {
 public:
  CommandKeysFirst(QList<QKeySequence> keys, QObject* parent)
      : QObject(parent), keys_(std::move(keys)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!keys_.contains(QKeySequence(key->keyCombination()))) return false;
    event->ignore();  // not the text box's: the shortcut runs
    return true;
  }

 private:
  QList<QKeySequence> keys_;
};

}  // namespace

void ShowKeyHelp(QWidget* owner) {
  auto* window = owner->findChild<QDialog*>(QStringLiteral("KeyHelp"));
  if (window == nullptr) {
    window = new QDialog(owner);
    window->setObjectName(QStringLiteral("KeyHelp"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QCoreApplication::translate("Tamberlo", "快捷键"));
    QString table = QStringLiteral("<table cellspacing=\"4\">");
    for (const auto& [key, action] : KeyList()) {
      table +=
          QStringLiteral("<tr><td style=\"padding-right: 12px\"><b>%1</b></td><td>%2</td></tr>")
              .arg(key.toHtmlEscaped(), action.toHtmlEscaped());
    }
    table += QStringLiteral("</table>");
    auto* layout = new QVBoxLayout(window);
    auto* list = new QLabel(table);
    list->setObjectName(QStringLiteral("KeyList"));
    list->setTextFormat(Qt::RichText);
    // The whole list where the screen has room for it; on a small screen
    // (or at a large scale) it scrolls.
    auto* scroll = new QScrollArea(window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    QSize room(640, 480);
    if (const QScreen* screen = owner->screen())
      room = screen->availableGeometry().size() - QSize(60, 120);  // frame, margins, button
    scroll->setMinimumSize(list->sizeHint().boundedTo(room));
    layout->addWidget(scroll);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    layout->addWidget(buttons);
  }
  PlaceOnScreen(window);
  window->show();
  window->raise();
  window->activateWindow();
}

void MainWindow::AddCommandKeys() {
  auto add = [this](QKeySequence keys, auto command) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, command);
  };
  add(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { intake_->OpenCommand(); });
  // As the export button would: not before the preview is drawn, nor
  // during a run.
  add(QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
    if (c_.export_button->isEnabled() && c_.settings_group->isEnabled()) export_->ExportSlices();
  });
  add(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
  add(QKeySequence(Qt::Key_F1), [this] { ShowKeyHelp(this); });
  auto* first =
      new CommandKeysFirst({QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::Key_E),
                            QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_K)},
                           this);
  for (QLineEdit* box : findChildren<QLineEdit*>()) box->installEventFilter(first);
  new ViewNavigation(*this, *c_.canvas, *preview_);  // scroll bars and keys at actual size

  // After an export the details add every failure with its reason.
  new InfoLineDetails(c_.info_line, [this](const QString& text) {
    const QString details = export_->LastDetails();
    return !text.isEmpty() && details.startsWith(text) ? details : text;
  });
}

}  // namespace tamberlo::app
