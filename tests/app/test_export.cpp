// Export from the window, end to end into temporary folders, with the
// folder browser, the questions and the file-browser opener replaced.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "app/progress_window.h"
#include "app_test_support.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;

namespace {

QStringList Files(const QString& folder, const QString& pattern) {
  return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

QString Canonical(const QString& folder) { return QDir(folder).canonicalPath(); }

// Every slice file in `folder` decodes whole, and no part file is left.
void CheckNothingHalfWritten(const QString& folder) {
  const QDir dir(folder);
  QCOMPARE(dir.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
  for (const QString& name : dir.entryList({QStringLiteral("*_*_*")}, QDir::Files)) {
    QImage slice;
    QVERIFY2(slice.load(dir.filePath(name)), qPrintable(name));
  }
}

}  // namespace

class ExportTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;

  // A picture whose export takes a while: PNG slices of 1200 x 3000.
  std::unique_ptr<LoadedWindow> LongRun(int rows) {
    auto w = Ready({WriteImage(dir_->path(), QStringLiteral("big.png"), 1200, 3000)}, rows, 1);
    w->c().format_list->setCurrentIndex(1);  // PNG
    w->c().to_source_folder->setChecked(true);
    return w;
  }

  // A window with the given sources loaded and the export button enabled.
  std::unique_ptr<LoadedWindow> Ready(const QStringList& sources, int rows, int columns) {
    auto w = std::make_unique<LoadedWindow>();
    LoadAndWait(*w->window, sources);
    w->c().row_count_box->Write(QString::number(rows));
    w->c().column_count_box->Write(QString::number(columns));
    w->window->RedrawPreview();
    return w;
  }

 private slots:
  void initTestCase() { SetUpTestApplication(); }
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void intoTheSourceFolder() {
    const QString source = WriteImage(dir_->path(), QStringLiteral("long.page.png"), 60, 90);
    auto w = Ready({source}, 3, 2);
    QVERIFY(w->c().export_button->isEnabled());
    w->c().to_source_folder->setChecked(true);
    QList<int> positions;
    bool progress_shown = true;
    w->between_slices = [&] {
      progress_shown &= w->window->Progress() != nullptr && w->window->Progress()->isVisible();
      positions << w->window->Progress()->Bar()->value();
    };
    QTest::mouseClick(w->c().export_button, Qt::LeftButton);

    QCOMPARE(w->folder_browsers_shown, 0);
    QVERIFY(progress_shown);
    QVERIFY(!positions.isEmpty());
    QCOMPARE(positions.back(), 100);
    QVERIFY(std::is_sorted(positions.begin(), positions.end()));
    QCOMPARE(Files(dir_->path(), QStringLiteral("long_*")),
             (QStringList{"long_1_1.JPG", "long_1_2.JPG", "long_2_1.JPG", "long_2_2.JPG",
                          "long_3_1.JPG", "long_3_2.JPG"}));
    QTRY_VERIFY(w->window->Progress() == nullptr);
    QCOMPARE(w->opened_folders.size(), 1);
    QCOMPARE(Canonical(w->opened_folders[0]), Canonical(dir_->path()));
    QVERIFY(!w->window->ExportRunning());
    QCOMPARE(w->c().info_line->text(), QStringLiteral("导出完成：已写入 6 个切片到 ") +
                                           QDir::toNativeSeparators(dir_->path()));
  }

  // Without a file browser the line is the only sign that the run ended; the
  // folder in it can be selected and copied.
  void theResultNamesTheFolderWhenItCannotBeShown() {
    auto w = Ready({WriteImage(dir_->path(), QStringLiteral("one.png"), 20, 20)}, 2, 1);
    w->chosen_folder = dir_->path();
    w->folder_opens = false;
    w->window->ExportSlices();
    QCOMPARE(w->c().info_line->text(), QStringLiteral("导出完成：已写入 2 个切片到 ") +
                                           QDir::toNativeSeparators(dir_->path()) +
                                           QStringLiteral("（无法打开该文件夹）"));
    QVERIFY(w->c().info_line->textInteractionFlags() & Qt::TextSelectableByMouse);
  }

  // The progress window stays above the main window (a tool window it owns),
  // counts the slices, and closing it by any means aborts the run.
  void closingTheProgressWindowAbortsTheRun() {
    auto w = LongRun(30);
    int progressed = 0;
    w->between_slices = [&] {
      if (++progressed > 1) return;
      ProgressWindow* progress = w->window->Progress();
      QCOMPARE(progress->windowType(), Qt::Tool);
      QCOMPARE(progress->parentWidget(), static_cast<QWidget*>(w->window.get()));
      QVERIFY(
          !(progress->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
      // Its own frame: no window manager adds buttons to it; the caption
      // keeps the title and the controls sit below it, inside the window.
      QVERIFY(progress->windowFlags() & Qt::FramelessWindowHint);
      QCOMPARE(progress->windowTitle(), QStringLiteral("切片储存中……"));
      QVERIFY(progress->AbortButton()->y() > 43 &&
              progress->rect().contains(progress->AbortButton()->geometry()));
      QVERIFY(progress->Detail()->text().contains(QStringLiteral(" / 30")));
      progress->close();  // as the window manager or Alt+F4 would
    };
    w->window->ExportSlices();
    QVERIFY(Files(dir_->path(), QStringLiteral("big_*")).size() < 30);
    CheckNothingHalfWritten(dir_->path());
    QVERIFY(w->c().info_line->text().startsWith(QStringLiteral("导出已中止：已写入 ")));
    QVERIFY(!w->window->ExportRunning());
  }

  // Decoding a source and writing a slice run away from the window thread:
  // the window's events keep running during one long slice, not only in
  // the waits between slices.
  void theWindowAnswersDuringALongSlice() {
    auto w = Ready({WriteImage(dir_->path(), QStringLiteral("big.png"), 1500, 2500)}, 1, 1);
    w->c().to_source_folder->setChecked(true);
    w->c().format_list->setCurrentIndex(1);  // PNG: a slow encoder
    int ticks = 0, waits = 0;
    QTimer timer;
    timer.setInterval(1);
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    w->between_slices = [&] { ++waits; };
    timer.start();
    QElapsedTimer clock;
    clock.start();
    w->window->ExportSlices();
    const qint64 took = clock.elapsed();
    QVERIFY(waits >= 1);
    QCOMPARE(Files(dir_->path(), QStringLiteral("*_*_*")), (QStringList{"big_1_1.PNG"}));
    // The waits alone would allow few ticks.
    QVERIFY2(ticks > 30 && ticks > took / 20,
             qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(took)));
  }

  // The folder browser opens where a dialog was last used, also in the next
  // run of the tool.
  void theFolderBrowserStartsInTheFolderUsedLast() {
    const QString chosen = dir_->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(chosen));
    {
      auto w = Ready({WriteImage(dir_->path(), QStringLiteral("one.png"), 20, 20)}, 1, 1);
      w->chosen_folder = chosen;
      w->window->ExportSlices();
    }
    auto w = Ready({WriteImage(dir_->path(), QStringLiteral("two.png"), 20, 20)}, 1, 1);
    w->chosen_folder = QString();  // cancelled
    w->window->ExportSlices();
    QCOMPARE(w->dialog_folders, QStringList{chosen});
  }

  void intoAChosenFolderWithThePixelsOfTheSource() {
    const QString source = WriteImage(dir_->path(), QStringLiteral("pic.png"), 60, 90);
    QDir(dir_->path()).mkdir(QStringLiteral("out"));
    auto w = Ready({source}, 3, 2);
    w->chosen_folder = dir_->filePath(QStringLiteral("out"));
    w->c().format_list->setCurrentIndex(1);  // PNG
    w->window->ExportSlices();
    QCOMPARE(w->folder_browsers_shown, 1);
    QCOMPARE(Files(w->chosen_folder, QStringLiteral("*")).size(), 6);
    const QImage original(source);
    for (int row = 1; row <= 3; ++row) {
      for (int column = 1; column <= 2; ++column) {
        const QImage slice(
            QDir(w->chosen_folder).filePath(QStringLiteral("pic_%1_%2.PNG").arg(row).arg(column)));
        QCOMPARE(slice.size(), QSize(30, 30));
        QCOMPARE(slice.convertToFormat(QImage::Format_RGB32),
                 original.copy((column - 1) * 30, (row - 1) * 30, 30, 30)
                     .convertToFormat(QImage::Format_RGB32));
      }
    }
    QCOMPARE(Canonical(w->opened_folders.value(0)), Canonical(w->chosen_folder));
  }

  void cancellingTheFolderBrowserDoesNothing() {
    const QString source = WriteImage(dir_->path(), QStringLiteral("c.png"), 20, 20);
    auto w = Ready({source}, 2, 1);
    w->chosen_folder.clear();
    bool any_slice = false;
    w->between_slices = [&] { any_slice = true; };
    w->window->ExportSlices();
    QCOMPARE(w->folder_browsers_shown, 1);
    QVERIFY(!any_slice);
    QVERIFY(w->window->Progress() == nullptr);
    QVERIFY(w->opened_folders.isEmpty());
    QCOMPARE(Files(dir_->path(), QStringLiteral("c_*")).size(), 0);
  }

  // The abort button answers at once: the progress window says the run is
  // stopping and the run ends soon after, having finished or removed the
  // slices it had begun; the output folder is not opened.
  void abortStopsTheRunSoonAndLeavesWholeSlices() {
    auto w = LongRun(30);
    QElapsedTimer clock;
    w->between_slices = [&] {
      if (clock.isValid()) return;
      clock.start();
      QTest::mouseClick(w->window->Progress()->AbortButton(), Qt::LeftButton);
      QVERIFY(w->window->Progress()->Stopping());
      QVERIFY(!w->window->Progress()->AbortButton()->isEnabled());
    };
    w->window->ExportSlices();
    const qint64 took = clock.elapsed();
    qInfo("the run ended %lld ms after the abort", static_cast<long long>(took));
    // Sanitizers slow the encoders down several times: a loose bound here,
    // the 0.3 s of an optimised build are measured by the benchmark.
    QVERIFY2(took < 2000, qPrintable(QString::number(took)));
    QVERIFY(Files(dir_->path(), QStringLiteral("big_*")).size() < 30);
    CheckNothingHalfWritten(dir_->path());
    QTRY_VERIFY(w->window->Progress() == nullptr);
    QVERIFY(w->opened_folders.isEmpty());
  }

  // Esc in the main window aborts a run as the abort button does; without
  // a run it closes the window, as it always has.
  void escAbortsARunElseClosesTheWindow() {
    auto w = LongRun(30);
    bool pressed = false;
    w->between_slices = [&] {
      if (pressed) return;
      pressed = true;
      QTest::keyClick(w->window.get(), Qt::Key_Escape);
    };
    w->window->ExportSlices();
    QVERIFY(pressed);
    QVERIFY(w->c().info_line->text().startsWith(QStringLiteral("导出已中止")));
    QVERIFY(w->window->isVisible());
    CheckNothingHalfWritten(dir_->path());
    QTest::keyClick(w->window.get(), Qt::Key_Escape);
    QVERIFY(!w->window->isVisible());
  }

  // The output folder is opened only when a run ran its course and wrote
  // slices: not after an abort, not when nothing could be written.
  void theFolderIsOpenedOnlyWhenSlicesWereWritten() {
    auto w = Ready({WriteImage(dir_->path(), QStringLiteral("f.png"), 20, 20)}, 2, 1);
    w->chosen_folder = dir_->filePath(QStringLiteral("missing/folder"));
    w->window->ExportSlices();
    QVERIFY(w->c().info_line->text().contains(QStringLiteral("2 个切片未能写入")));
    QVERIFY(w->opened_folders.isEmpty());
    QVERIFY(!w->c().info_line->text().contains(QStringLiteral("无法打开")));
    w->chosen_folder = dir_->path();
    w->window->ExportSlices();
    QCOMPARE(w->opened_folders.size(), 1);
  }

  // Past 1,000 slices the export asks once; no leaves everything as it was.
  void aVeryLargeCountAsksFirst() {
    auto w = Ready({WriteImage(dir_->path(), QStringLiteral("m.png"), 40, 1200)}, 1001, 1);
    w->c().to_source_folder->setChecked(true);
    w->answer_yes = false;
    w->window->ExportSlices();
    QCOMPARE(w->questions.size(), 1);
    QVERIFY(w->questions[0].contains(QStringLiteral("1001")));
    QVERIFY(Files(dir_->path(), QStringLiteral("m_*")).isEmpty());
    QVERIFY(w->c().settings_group->isEnabled());
    // 1,000 slices run without a question.
    w->c().row_count_box->Write(QStringLiteral("500"));
    w->c().column_count_box->Write(QStringLiteral("2"));
    w->window->ExportSlices();
    QCOMPARE(w->questions.size(), 1);
    QCOMPARE(Files(dir_->path(), QStringLiteral("m_*")).size(), 1000);
  }

  void aSecondExportOpenOrDropIsRefusedDuringARun() {
    const QString a = WriteImage(dir_->path(), QStringLiteral("r.png"), 20, 20);
    const QString other = WriteImage(dir_->path(), QStringLiteral("other.png"), 20, 20);
    auto w = Ready({a}, 2, 1);
    w->c().to_source_folder->setChecked(true);
    w->chosen_images = {other};
    bool drop_accepted = true;
    int slices = 0;
    w->between_slices = [&] {
      if (++slices > 1) return;
      QVERIFY(w->window->ExportRunning());
      QVERIFY(!w->c().settings_group->isEnabled());  // the panel is locked
      w->window->ExportSlices();
      QTest::mouseClick(w->c().import_button, Qt::LeftButton);
      auto* mime = new QMimeData;
      mime->setUrls({QUrl::fromLocalFile(other)});
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(w->window.get(), &enter);
      drop_accepted = enter.isAccepted();
      delete mime;
    };
    w->window->ExportSlices();
    QVERIFY(slices >= 1);
    QVERIFY(w->c().settings_group->isEnabled());
    QCOMPARE(w->dialogs_shown, 0);
    QVERIFY(!drop_accepted);
    QCOMPARE(w->state.file_list.size(), size_t(1));
    QCOMPARE(QString::fromStdString(w->state.file_list[0]), a);
    QCOMPARE(w->opened_folders.size(), 1);
    // Afterwards everything works again.
    w->window->OpenCommand();
    WaitForLoad(*w->window);
    QCOMPARE(w->dialogs_shown, 1);
  }

  void failuresAreReportedOnTheInformationLine_data() {
    QTest::addColumn<bool>("badSource");
    QTest::addColumn<bool>("badFolder");
    QTest::addColumn<QStringList>("expected");  // the line's start, then parts it holds
    QTest::newRow("a source that cannot be read")
        << true << false
        << QStringList{"导出未全部完成：1 个源文件无法读取（首个：bad.png — ",
                       "）；已写入 2 个切片到 "};
    QTest::newRow("slices that cannot be written")
        << false << true
        << QStringList{
               "导出未全部完成：4 个切片未能写入（首个：good_1_1.JPG — 文件夹不存在）；"
               "已写入 0 个切片到 ",
               "missing"};
    QTest::newRow("both") << true << true
                          << QStringList{"导出未全部完成：1 个源文件无法读取（首个：bad.png — ",
                                         "），2 个切片未能写入（首个：good_1_1.JPG — "
                                         "文件夹不存在）；已写入 0 个切片到 "};
  }
  void failuresAreReportedOnTheInformationLine() {
    QFETCH(bool, badSource);
    QFETCH(bool, badFolder);
    QFETCH(QStringList, expected);
    QStringList sources;
    if (badSource) {
      QFile bad(dir_->filePath(QStringLiteral("bad.png")));
      QVERIFY(bad.open(QIODevice::WriteOnly));
      bad.write("no picture");
      sources << bad.fileName();
    }
    sources << WriteImage(dir_->path(), QStringLiteral("good.png"), 20, 20);
    if (!badSource) sources << WriteImage(dir_->path(), QStringLiteral("good2.png"), 20, 20);
    auto w = Ready(sources, 2, 1);
    w->chosen_folder = badFolder ? dir_->filePath(QStringLiteral("missing/folder")) : dir_->path();
    w->window->ExportSlices();
    const QString line = w->c().info_line->text();
    QVERIFY2(line.startsWith(expected.front()), qPrintable(line));
    for (const QString& part : expected) QVERIFY2(line.contains(part), qPrintable(line));
  }

  void slicesWithoutPixelsAreToldApart() {
    // 30 rows of a 20-pixel-high image: only 20 of them hold pixels.
    auto w = Ready({WriteImage(dir_->path(), QStringLiteral("thin.png"), 8, 20)}, 30, 1);
    w->chosen_folder = dir_->path();
    w->window->ExportSlices();
    QCOMPARE(w->c().info_line->text(),
             QStringLiteral("导出未全部完成：10 个切片没有像素；已写入 20 个切片到 ") +
                 QDir::toNativeSeparators(dir_->path()));
    QCOMPARE(Files(dir_->path(), QStringLiteral("thin_*")).size(), 20);
  }

  // Closing the window during a run asks first: no lets the run go on,
  // yes aborts it and the window closes when it has ended.
  void closingTheMainWindowAsksAndAbortsTheRun() {
    auto w = LongRun(30);
    int progressed = 0;
    w->answer_yes = false;
    w->between_slices = [&] {
      if (++progressed == 1) {
        w->window->close();
        QVERIFY(w->window->isVisible());
        QVERIFY(w->window->ExportRunning());
        w->answer_yes = true;
        w->window->close();
      }
    };
    w->window->ExportSlices();
    QCOMPARE(w->questions.size(), 2);
    QCOMPARE(w->questions[0], QStringLiteral("正在导出切片。中止导出并退出吗？"));
    QVERIFY(Files(dir_->path(), QStringLiteral("big_*")).size() < 30);
    CheckNothingHalfWritten(dir_->path());
    QVERIFY(w->opened_folders.isEmpty());
    QVERIFY(!w->window->isVisible());
    QTRY_VERIFY(w->window->Progress() == nullptr);
  }
};

QTEST_MAIN(ExportTest)
#include "test_export.moc"
