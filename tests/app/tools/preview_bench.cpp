// Measures the desktop tool's responsiveness on one large image (not a
// test): decoding alone, import until the picture shows, preview redraws
// with mirror, rotation, many cut lines and smart cuts, and the longest
// stall of the event loop during each.
//   tamberlo_preview_bench IMAGE [ROUNDS [quick|smart]]   (quick: skips the
//   full-image rotation by 350°, which takes many seconds; smart: only the
//   import and the redraws with smart cuts)
// Prints one line per measurement: name, median milliseconds, longest stall.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/image_loader.h"
#include "app/main_window.h"
#include "app/slice_options_window.h"
#include "app/start_up.h"
#include "app/toolkit.h"
#include "intake/load.h"
#include "preview/canvas_surface.h"

using namespace tamberlo;
using namespace tamberlo::app;

namespace {

// The longest gap between two runs of a 2 ms timer while `work` runs and
// the event loop turns until `done` holds.
struct Watch {
  QElapsedTimer since_tick;
  qint64 longest = 0;
  QTimer timer;
  Watch() {
    timer.setInterval(2);
    QObject::connect(&timer, &QTimer::timeout,
                     [this] { longest = std::max(longest, since_tick.restart()); });
  }
};

struct Result {
  double median_ms = 0;
  qint64 stall_ms = 0;
};

Result Measure(int rounds, const std::function<void()>& prepare, const std::function<void()>& work,
               const std::function<bool()>& done) {
  std::vector<double> times;
  qint64 stall = 0;
  for (int r = 0; r < rounds; ++r) {
    prepare();
    QCoreApplication::processEvents();
    Watch watch;
    watch.since_tick.start();
    watch.timer.start();
    QElapsedTimer clock;
    clock.start();
    work();
    // Sleeps until an event comes (the 2 ms timer at the latest), as the
    // tool's own event loop does, instead of spinning beside the decoder.
    while (!done())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    times.push_back(clock.nsecsElapsed() / 1e6);
    QCoreApplication::processEvents();
    watch.longest = std::max(watch.longest, watch.since_tick.elapsed());
    stall = std::max(stall, watch.longest);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], stall};
}

void Print(const char* name, const Result& r) {
  std::printf("%-28s %9.1f ms   longest stall %6lld ms\n", name, r.median_ms,
              static_cast<long long>(r.stall_ms));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Application app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: tamberlo_preview_bench IMAGE [ROUNDS]\n");
    return 2;
  }
  SetUpApplication(app);
  const std::string path = QFile::encodeName(args[1]).toStdString();
  const int rounds = args.size() > 2 ? args[2].toInt() : 3;
  const QString mode = args.size() > 3 ? args[3] : QString();
  const bool smart_only = mode == QStringLiteral("smart");

  // The work a redraw did on the window thread before it used the reduced
  // copy: mirror or rotation of the full image and its reduction for showing.
  if (!smart_only) {
    DIB full;
    intake::LoadThroughConversionFile(path, full);
    auto full_redraw = [&](const char* name, bool mirror, float angle, bool rotate) {
      Print(name, Measure(
                      rounds, [] {},
                      [&] {
                        std::unique_ptr<DIB> shown = full.Mirror(mirror ? 1 : 0, 0);
                        if (rotate) shown = shown->Rotate(angle, 0);
                        preview::PictureFromDib(shown->Block(), shown->BlockSize());
                      },
                      [] { return true; }));
    };
    full_redraw("full image: plain", false, 0, false);
    full_redraw("full image: mirrored", true, 0, false);
    full_redraw("full image: rotated 90", false, 90, true);
    if (mode != QStringLiteral("quick")) {
      full_redraw("full image: rotated 350", false, 350, true);
    }
    Print("full image: reduce only",
          Measure(
              rounds, [] {}, [&] { MakePreviewImage(full); }, [] { return true; }));
  }

  if (!smart_only)
    Print("decode alone", Measure(
                              rounds, [] {},
                              [&] {
                                DIB image;
                                intake::LoadThroughConversionFile(path, image);
                              },
                              [] { return true; }));

  SharedState state;
  MainWindow window(state);
  LoadMainWindow(window);
  window.show();
  const MainControls& c = window.Controls();

  Print("import to preview",
        Measure(
            rounds, [&] { window.LoadImageList({}); }, [&] { window.LoadImageList({args[1]}); },
            [&] { return !state.working_image->Empty(); }));

  auto redraw = [&](const char* name, const std::function<void()>& set) {
    Print(name, Measure(
                    rounds, set, [&] { window.RedrawPreview(); }, [] { return true; }));
  };
  if (!smart_only) {
    redraw("redraw plain", [] {});
    redraw("redraw mirrored", [&] { c.mirror_horizontal->setChecked(true); });
    redraw("redraw rotated 350", [&] { c.angle_box->Write(QStringLiteral("350")); });
    redraw("redraw rotated 90", [&] { c.angle_box->Write(QStringLiteral("90")); });
    redraw("redraw 600 rows", [&] {
      c.rotate->setChecked(false);
      c.mirror_horizontal->setChecked(false);
      c.row_count_box->Write(QStringLiteral("600"));
    });
  }
  if (!smart_only) {
    // At actual size: scrolling draws only the part in view.
    window.SetActualSize(true);
    redraw("actual size, scrolled", [&] { window.ScrollView(QPoint(0, 500)); });
    window.SetActualSize(false);
    // An export of 60 rows: the longest time the window went unanswered
    // (decoding and writing run on a worker thread).
    QTemporaryDir out;
    window.browse_for_folder = [&](QWidget*, const QString&, const QString&) { return out.path(); };
    window.open_folder = [](const QString&) { return true; };
    c.to_source_folder->setChecked(false);
    c.row_count_box->Write(QStringLiteral("60"));
    Print("export 60 rows", Measure(
                                1, [] {}, [&] { window.ExportSlices(); }, [] { return true; }));
  }
  // Smart cuts: every round another count, so the rows are planned anew on
  // the full image (the first redraw after a change of a setting).
  window.ShowSliceOptions();
  SliceOptions smart;
  smart.smart = true;
  window.SliceOptionsShown()->SetOptions(smart);
  int rows = 60;
  redraw("redraw smart, rows planned", [&] { c.row_count_box->Write(QString::number(++rows)); });
  redraw("redraw smart, rows kept", [] {});
  return 0;
}
