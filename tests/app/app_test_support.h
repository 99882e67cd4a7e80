// Shared by the desktop tool's Qt tests: a main window loaded as the tool
// loads it, with every platform service replaced so that nothing opens on
// the desktop, and small helpers to find controls, make image files and digest folders.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QMargins>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/main_window.h"
#include "app/start_up.h"
#include "app/toolkit.h"

namespace tamberlo::app::testing {

struct FatalErrorRaised : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Once per test program: the tool's font, and fatal errors as exceptions.
// The user's settings file (the remembered folder) goes to a folder of the
// test program's own.
inline void SetUpTestApplication() {
  static QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  SetUpApplication(*static_cast<QApplication*>(QCoreApplication::instance()));
  SetFatalErrorHandler([](std::optional<int> code, const QString& message) {
    throw FatalErrorRaised(FatalErrorText(code, message).toStdString());
  });
}

// The main window as StartUp shows it: created handler, first layout pass,
// shown. The platform services answer from the fields below.
struct LoadedWindow {
  SharedState state;
  std::unique_ptr<MainWindow> window;
  QStringList chosen_images;   // the open dialog's answer
  QString chosen_folder;       // the folder browser's answer
  QStringList opened_folders;  // what the file browser was asked to show
  bool folder_opens = true;    // whether the file browser can show them
  QStringList dialog_folders;  // the folders the dialogs opened in, in order
  int dialogs_shown = 0;
  int folder_browsers_shown = 0;
  QStringList questions;   // the yes-or-no questions asked, in order
  bool answer_yes = true;  // their answer
  std::function<void()> between_slices = [] {};
  // The window's frame as the platform reports it; set, it replaces the
  // platform's answer (a window manager that frames the window late).
  std::optional<QMargins> frame;

  explicit LoadedWindow(QSize size = QSize(540, 540)) {
    window = std::make_unique<MainWindow>(state);
    window->ask_for_images = [this](QWidget*, const QString&, const QString&,
                                    const QString& folder) {
      ++dialogs_shown;
      dialog_folders << folder;
      return chosen_images;
    };
    window->browse_for_folder = [this](QWidget*, const QString&, const QString& folder) {
      ++folder_browsers_shown;
      dialog_folders << folder;
      return chosen_folder;
    };
    window->ask_yes_no = [this](QWidget*, const QString& question) {
      questions << question;
      return answer_yes;
    };
    window->open_folder = [this](const QString& folder) {
      opened_folders << folder;
      return folder_opens;
    };
    window->frame_margins = [this] { return frame ? *frame : FrameMargins(window.get()); };
    window->wait_between_slices = [this] {
      between_slices();
      QCoreApplication::processEvents();
    };
    LoadMainWindow(*window, size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) throw std::runtime_error("not exposed");
  }

  const MainControls& c() const { return window->Controls(); }
};

// Waits until the window has decoded the file of its last import.
inline void WaitForLoad(MainWindow& window) {
  if (!QTest::qWaitFor([&] { return !window.Loading(); }, 30000)) {
    throw std::runtime_error("the import did not finish");
  }
}

// Imports a list as the open dialog or a drop does and waits for its decode.
inline void LoadAndWait(MainWindow& window, const QStringList& paths) {
  window.LoadImageList(paths);
  WaitForLoad(window);
}

// A control of a window by its object name.
template <typename T>
T* Named(QObject* window, const char* name) {
  return window->findChild<T*>(QString::fromUtf8(name));
}

// Writes a PNG of the given size whose rows run through a colour ramp.
inline QString WriteImage(const QDir& dir, const QString& name, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(x, y,
                     qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), 90));
    }
  }
  const QString path = dir.filePath(name);
  if (!image.save(path, "PNG")) throw std::runtime_error("cannot write " + path.toStdString());
  return path;
}

// Runs tamberlo-cli with `args` (each app test is built with its path):
// empty when it ran to success, else why not, with its error output.
inline QString CliFailure(const QStringList& args) {
  QProcess cli;
  cli.start(QStringLiteral(TAMBERLO_CLI), args);
  if (!cli.waitForFinished(120000)) return QStringLiteral("tamberlo-cli did not finish");
  if (cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0) return QString();
  return QStringLiteral("tamberlo-cli failed (exit %1): %2")
      .arg(cli.exitCode())
      .arg(QString::fromUtf8(cli.readAllStandardError()));
}

// Every file of a folder with a digest of its bytes.
inline QMap<QString, QByteArray> FolderDigests(const QString& folder) {
  QMap<QString, QByteArray> out;
  for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    out[name] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
  }
  return out;
}

// The working image filled with a blank picture of the given size.
inline void SetWorkingImage(SharedState& state, int width, int height) {
  state.working_image->Create(width, height, 24, 0xFFFFFF);
}

}  // namespace tamberlo::app::testing
