#include "app/start_up.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cfenv>
#include <cstdlib>
#include <exception>
#include <new>

#include "app/given_files.h"
#include "app/language.h"
#include "app/main_window.h"
#include "app/screen_fit.h"
#include "app/shared_state.h"
#include "app/toolkit.h"

namespace tamberlo::app {

namespace {

FatalErrorHandler& Handler() {
  static FatalErrorHandler handler;
  return handler;
}

// Error codes of the fatal errors the tool can meet.
constexpr int kOutOfMemoryCode = 7;

}  // namespace

QString FatalErrorText(std::optional<int> code, const QString& message) {
  QString text = QCoreApplication::translate("Tamberlo", "运行时出错!\n\n");
  if (code)
    text += QCoreApplication::translate("Tamberlo", "错误代码：") + QString::number(*code) +
            QStringLiteral("\n\n");
  if (!message.isEmpty())
    text += QCoreApplication::translate("Tamberlo", "错误信息：") + message + QStringLiteral("\n");
  return text;
}

void SetFatalErrorHandler(FatalErrorHandler handler) { Handler() = std::move(handler); }

std::unique_ptr<QMessageBox> MakeFatalErrorBox(std::optional<int> code, const QString& message) {
  return std::make_unique<QMessageBox>(QMessageBox::Critical,
                                       QCoreApplication::translate("Tamberlo", "错误"),
                                       FatalErrorText(code, message), QMessageBox::Ok);
}

void FatalError(std::optional<int> code, const QString& message) {
  if (Handler()) Handler()(code, message);
  MakeFatalErrorBox(code, message)->exec();
  std::exit(-1);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    FatalError(kOutOfMemoryCode, QCoreApplication::translate("Tamberlo", "分配内存失败!"));
  } catch (const std::exception& error) {
    FatalError(std::nullopt, QString::fromUtf8(error.what()));
  }
}

void SetUpApplication(QApplication& app) {
  QApplication::setStyle(QStringLiteral("Fusion"));  // the same look on every desktop
  // The tool's controls are laid out for a 12-pixel GUI font whose Latin
  // characters are half as wide as its Chinese ones (a blank is 6 pixels),
  // as the captions with blanks and ideographic spaces in them expect.
  QFont font = app.font();
  font.setPixelSize(12);
  QStringList families = {QStringLiteral("WenQuanYi Zen Hei Mono"),
                          QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                          QStringLiteral("Droid Sans Fallback")};
  families.append(font.families());
  font.setFamilies(families);
  app.setFont(font);
}

void LoadMainWindow(MainWindow& window, QSize outer) {
  SetOuterSize(&window, outer);
  window.OnMainWindowCreated();
  window.LayoutMainWindow();
}

int StartUp(int argc, char** argv) {
  // Round to nearest, every floating-point exception masked: a division by
  // zero gives an infinity or a not-a-number and never traps.
  std::fesetenv(FE_DFL_ENV);

  SharedState state;
  struct Release {
    SharedState& state;
    ~Release() { ReleaseSharedState(state); }
  } release{state};

  Application app(argc, argv);
  SetUpApplication(app);
  InstallTranslations(app, UiLanguageFromEnvironment());

  MainWindow window(state);
  LoadMainWindow(window);
  PlaceOnScreen(&window);
  window.LayoutMainWindow();  // a hidden window is laid out by hand after a resize
  window.show();
  // The application object has taken out its own options by now.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
  const QStringList files = GivenFiles(arguments);
  QTimer::singleShot(0, &window, [&window, files] { DropGivenFiles(window, files); });
  app.exec();
  return 0;
}

}  // namespace tamberlo::app
