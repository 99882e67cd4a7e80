// The desktop tool's export against tamberlo-cli on the same job, in one
// run: 20 PNG row slices of a 1080 x 60000 picture. The main window runs
// offscreen, its export driven as the export button drives it; the command
// line runs as a child process with the same options. Prints each tool's
// times, the desktop/CLI ratio of the fastest rounds (and of the medians and
// of the CPU time), whether the files are byte
// for byte the same, and how long the desktop run takes to end after its
// abort button is pressed.
//
// Usage: desk_export_bench FOLDER [ROUNDS]
// FOLDER/long60k.png is made when missing (photo-like colour fields and
// grain); the slices go to FOLDER/desk and FOLDER/cli.
#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/export_controller.h"
#include "app/main_window.h"
#include "app/progress_window.h"
#include "app/start_up.h"
#include "app/toolkit.h"

using namespace tamberlo::app;

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 60000;
constexpr int kRows = 20;

void MakePicture(const QString& path) {
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  QRandomGenerator random(7);
  QPainter painter(&picture);
  for (int top = 0; top < kHeight; top += 500) {
    QLinearGradient fill(0, top, kWidth, top + 500);
    fill.setColorAt(0, QColor::fromRgb(random.bounded(256), random.bounded(256), 120));
    fill.setColorAt(1, QColor::fromRgb(90, random.bounded(256), random.bounded(256)));
    painter.fillRect(0, top, kWidth, 500, fill);
    for (int i = 0; i < 4; ++i) {
      painter.setBrush(
          QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(QPoint(random.bounded(kWidth), top + random.bounded(500)),
                          random.bounded(20, 200), random.bounded(20, 200));
    }
  }
  painter.end();
  // Grain: the encoders see a photo's noise, not flat runs.
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      const int grain = static_cast<int>(random.bounded(9)) - 4;
      const QRgb p = row[x];
      row[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                    std::clamp(qBlue(p) + grain, 0, 255));
    }
  }
  if (!picture.save(path, "PNG", 50)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

QMap<QString, QByteArray> Contents(const QString& folder) {
  QMap<QString, QByteArray> out;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
    QFile file(QDir(folder).filePath(name));
    if (file.open(QIODevice::ReadOnly))
      out[name] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
  }
  return out;
}

void Empty(const QString& folder) {
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
}

// CPU seconds (user and system) of this process or of its waited-for
// children.
double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  Application app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: desk_export_bench FOLDER [ROUNDS]\n");
    return 2;
  }
  const QDir folder(args[1]);
  const int rounds = args.size() > 2 ? std::max(1, args[2].toInt()) : 3;
  const QString picture = folder.filePath(QStringLiteral("long60k.png"));
  if (!QFile::exists(picture)) {
    std::printf("making %s\n", qPrintable(picture));
    MakePicture(picture);
  }
  const QString desk_out = folder.filePath(QStringLiteral("desk"));
  const QString cli_out = folder.filePath(QStringLiteral("cli"));

  SetUpApplication(app);
  SharedState state;
  MainWindow window(state);
  QString out = desk_out;
  window.browse_for_folder = [&](QWidget*, const QString&, const QString&) { return out; };
  window.open_folder = [](const QString&) { return true; };
  window.ask_yes_no = [](QWidget*, const QString&) { return true; };
  std::function<void()> between = [] {};
  window.wait_between_slices = [&] { between(); };
  LoadMainWindow(window);
  window.show();
  window.LoadImageList({picture});
  while (window.Loading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  const MainControls& c = window.Controls();
  c.row_count_box->Write(kRows);
  c.column_count_box->Write(1);
  c.format_list->setCurrentIndex(1);  // PNG
  window.RedrawPreview();

  // The two tools take turns going first, so that a load that changes
  // during the run weighs on both alike.
  std::vector<double> desk_times, cli_times, desk_cpu, cli_cpu;
  bool identical = true;
  auto run_desk = [&] {
    Empty(desk_out);
    const double cpu = CpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    window.ExportSlices();
    desk_times.push_back(clock.nsecsElapsed() / 1e9);
    desk_cpu.push_back(CpuSeconds(RUSAGE_SELF) - cpu);
  };
  auto run_cli = [&] {
    Empty(cli_out);
    const double cpu = CpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer clock;
    clock.start();
    QProcess cli;
    cli.start(QStringLiteral(TAMBERLO_CLI),
              {QStringLiteral("slice"), picture, QStringLiteral("--rows"), QString::number(kRows),
               QStringLiteral("--format"), QStringLiteral("png"), QStringLiteral("--out"), cli_out,
               QStringLiteral("--quiet")});
    cli.waitForFinished(-1);
    cli_times.push_back(clock.nsecsElapsed() / 1e9);
    cli_cpu.push_back(CpuSeconds(RUSAGE_CHILDREN) - cpu);
  };
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      run_desk();
      run_cli();
    } else {
      run_cli();
      run_desk();
    }
    const auto desk = Contents(desk_out);
    identical &= desk.size() == kRows && desk == Contents(cli_out);
    std::printf("round %d: desktop %.2f s (cpu %.2f s), cli %.2f s (cpu %.2f s)\n", round + 1,
                desk_times.back(), desk_cpu.back(), cli_times.back(), cli_cpu.back());
    std::fflush(stdout);
  }

  // The abort: pressed a second into a run; the time until the run has
  // ended, and what it left.
  Empty(desk_out);
  QElapsedTimer since_start, since_abort;
  since_start.start();
  between = [&] {
    if (since_abort.isValid() || since_start.elapsed() < 1000) return;
    if (ProgressWindow* progress = window.Progress()) {
      since_abort.start();
      progress->AbortButton()->click();
    }
  };
  window.ExportSlices();
  const double abort_ms = since_abort.isValid() ? since_abort.nsecsElapsed() / 1e6 : -1;
  const QStringList left = QDir(desk_out).entryList(QDir::Files | QDir::Hidden);
  const bool parts_left =
      std::any_of(left.begin(), left.end(), [](const QString& f) { return f.endsWith(".part"); });
  bool whole = true;
  for (const QString& name : left) whole &= !QImage(QDir(desk_out).filePath(name)).isNull();

  // Others' work on the machine only ever adds time: the fastest round of
  // each tool is the best measure of its own cost, the ratio of the
  // medians is told beside it.
  const double ratio = *std::min_element(desk_times.begin(), desk_times.end()) /
                       *std::min_element(cli_times.begin(), cli_times.end());
  std::printf(
      "20 PNG slices of 1080 x 60000, %d rounds: desktop fastest %.2f s, median %.2f s; cli "
      "fastest %.2f s, median %.2f s\ndesktop/cli %.3f fastest (target <= 1.10), %.3f median, "
      "%.3f cpu time; files identical: %s\n",
      rounds, *std::min_element(desk_times.begin(), desk_times.end()), Median(desk_times),
      *std::min_element(cli_times.begin(), cli_times.end()), Median(cli_times), ratio,
      Median(desk_times) / Median(cli_times), Median(desk_cpu) / Median(cli_cpu),
      identical ? "yes" : "NO");
  std::printf("abort: run ended %.0f ms after the button; %lld slices left, %s, %s\n", abort_ms,
              static_cast<long long>(left.size()), whole ? "all whole" : "SOME BROKEN",
              parts_left ? "PART FILES LEFT" : "no part files");
  return identical && ratio <= 1.10 ? 0 : 1;
}
