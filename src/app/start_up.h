// Process start and end of the desktop tool, and the fatal error box.
#pragma once

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tamberlo::app {

// The process entry: loads the main window, shows it, delivers the files
// named after the program name (Qt's platform options aside) as a drop on
// the window, runs the event loop until it closes, and returns 0.
int StartUp(int argc, char** argv);

class MainWindow;

// The main window's loading after its controls exist: the outer size of
// its description (540 x 540 unless given), the created event, the first
// layout pass. The window is still hidden afterwards.
void LoadMainWindow(MainWindow& window, QSize outer = QSize(540, 540));

// Font and style shared by the tool and its tests, so both lay out alike.
void SetUpApplication(QApplication& app);

// "运行时出错!", the code and the message, as the fatal error box shows them.
QString FatalErrorText(std::optional<int> code, const QString& message);

// The fatal error box: caption "错误", the error icon, FatalErrorText.
std::unique_ptr<QMessageBox> MakeFatalErrorBox(std::optional<int> code, const QString& message);

// Shows the fatal error box (caption "错误", error icon) and ends the process
// with exit code -1. Tests install a handler that throws instead.
[[noreturn]] void FatalError(std::optional<int> code, const QString& message);
using FatalErrorHandler = std::function<void(std::optional<int> code, const QString& message)>;
void SetFatalErrorHandler(FatalErrorHandler handler);

// The application object: turns an exception escaping an event handler
// (exhausted memory, an index error of the core) into the fatal error.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tamberlo::app
