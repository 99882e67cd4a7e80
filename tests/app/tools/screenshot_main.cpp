// Renders the desktop tool's main window with one image loaded and saves
// the picture: tamberlo_screenshot IMAGE OUTPUT.png [ROWS [COLUMNS [about|maximised|smart]]].
// smart: smart cuts switched on in the slice options, whose window is shown
// to the right of the main window in the picture.
// Used by scripts/screenshot.sh under a virtual display; the tool itself
// takes no arguments.
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <cstdio>

#include "app/language.h"
#include "app/main_window.h"
#include "app/screen_fit.h"
#include "app/slice_options_window.h"
#include "app/start_up.h"
#include "app/toolkit.h"

using namespace tamberlo::app;

namespace {

void RunEventsFor(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

int main(int argc, char** argv) {
  Application app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 3) {
    std::fprintf(
        stderr,
        "usage: tamberlo_screenshot IMAGE OUTPUT.png [ROWS [COLUMNS [about|maximised|smart]]]\n");
    return 2;
  }
  SetUpApplication(app);
  InstallTranslations(app, UiLanguageFromEnvironment());

  SharedState state;
  MainWindow window(state);
  LoadMainWindow(window);
  PlaceOnScreen(&window);
  if (args.size() > 5 && args[5] == QStringLiteral("maximised")) {
    // Without a window manager: the whole available area.
    if (QScreen* screen = window.screen()) window.setGeometry(screen->availableGeometry());
  }
  window.LayoutMainWindow();  // a hidden window is laid out by hand after a resize
  window.show();
  RunEventsFor(300);

  window.LoadImageList({args[1]});
  while (window.Loading()) RunEventsFor(20);
  if (args.size() > 3) window.Controls().row_count_box->Write(args[3]);
  if (args.size() > 4) window.Controls().column_count_box->Write(args[4]);
  RunEventsFor(900);  // the redraw timer fires 500 ms after the last change
  if (args.size() > 5 && args[5] == QStringLiteral("about")) {
    window.ToggleAbout();
    RunEventsFor(200);
  }

  QImage picture = window.grab().toImage();
  if (args.size() > 5 && args[5] == QStringLiteral("smart")) {
    window.ShowSliceOptions();
    SliceOptions smart;
    smart.smart = true;
    window.SliceOptionsShown()->SetOptions(smart);
    RunEventsFor(900);
    const QImage main = window.grab().toImage();
    const QImage options = window.SliceOptionsShown()->grab().toImage();
    constexpr int kGap = 12;
    picture = QImage(main.width() + kGap + options.width(),
                     std::max(main.height(), options.height()), QImage::Format_RGB32);
    picture.fill(QColor(0x40, 0x40, 0x40));
    QPainter painter(&picture);
    painter.drawImage(0, 0, main);
    painter.drawImage(main.width() + kGap, 0, options);
  }
  if (!picture.save(args[2], "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
    return 1;
  }
  return 0;
}
