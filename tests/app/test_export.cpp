// Export from the window, end to end into temporary folders, with the
// folder browser and the file-browser opener replaced.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "app/progress_window.h"
#include "app_test_support.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;

namespace {

QStringList Files(const QString& folder, const QString& pattern) {
  return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

QString Canonical(const QString& folder) { return QDir(folder).canonicalPath(); }

}  // namespace

class ExportTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;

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
    QStringList order;
    bool progress_shown = true;
    w->between_slices = [&] {
      progress_shown &= w->window->Progress() != nullptr && w->window->Progress()->isVisible();
      positions << w->window->Progress()->Bar()->value();
      const QStringList now = Files(dir_->path(), QStringLiteral("long_*"));
      for (const QString& f : now) {
        if (!order.contains(f)) order << f;
      }
    };
    QTest::mouseClick(w->c().export_button, Qt::LeftButton);

    QCOMPARE(w->folder_browsers_shown, 0);
    QVERIFY(progress_shown);
    QCOMPARE(positions, (QList<int>{16, 33, 50, 66, 83, 100}));
    QCOMPARE(order, (QStringList{"long_1_1.JPG", "long_1_2.JPG", "long_2_1.JPG", "long_2_2.JPG",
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
    QStringList sources;
    for (const char* name : {"s1.png", "s2.png", "s3.png"}) {
      sources << WriteImage(dir_->path(), QString::fromLatin1(name), 20, 20);
    }
    auto w = Ready(sources, 2, 1);
    w->c().to_source_folder->setChecked(true);
    int slices = 0;
    w->between_slices = [&] {
      if (++slices > 1) return;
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
      QCOMPARE(progress->Detail()->text(), QStringLiteral("1 / 6  s1_1_1.JPG"));
      progress->close();  // as the window manager or Alt+F4 would
    };
    w->window->ExportSlices();
    QCOMPARE(slices, 1);
    QCOMPARE(Files(dir_->path(), QStringLiteral("*_*_*")), (QStringList{"s1_1_1.JPG"}));
    QVERIFY(w->c().info_line->text().startsWith(QStringLiteral("导出已中止：已写入 1 个切片")));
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
    QCOMPARE(waits, 1);
    QCOMPARE(Files(dir_->path(), QStringLiteral("*_*_*")), (QStringList{"big_1_1.PNG"}));
    // The single 10 ms wait alone would allow about ten ticks.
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

  void abortDuringTheFirstOfTwoSources() {
    const QString a = WriteImage(dir_->path(), QStringLiteral("a.png"), 20, 30);
    const QString b = WriteImage(dir_->path(), QStringLiteral("b.png"), 20, 30);
    auto w = Ready({a, b}, 3, 2);
    w->c().to_source_folder->setChecked(true);
    int slices = 0;
    QList<int> positions;
    w->between_slices = [&] {
      ++slices;
      positions << w->window->Progress()->Bar()->value();
      if (slices == 3) QTest::mouseClick(w->window->Progress()->AbortButton(), Qt::LeftButton);
    };
    w->window->ExportSlices();
    // Row 2 is completed; row 3 and the second source give nothing.
    QCOMPARE(Files(dir_->path(), QStringLiteral("*_*_*")),
             (QStringList{"a_1_1.JPG", "a_1_2.JPG", "a_2_1.JPG", "a_2_2.JPG"}));
    QCOMPARE(positions, (QList<int>{8, 16, 25, 0}));
    QTRY_VERIFY(w->window->Progress() == nullptr);
    QCOMPARE(w->opened_folders.size(), 1);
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
    QCOMPARE(slices, 2);  // one run of two slices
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
        << QStringList{"导出未全部完成：4 个切片未能写入；已写入 0 个切片到 ", "missing"};
    QTest::newRow("both") << true << true
                          << QStringList{"导出未全部完成：1 个源文件无法读取（首个：bad.png — ",
                                         "），2 个切片未能写入；已写入 0 个切片到 "};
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

  void closingTheMainWindowAbortsTheRunAndClosesAfterIt() {
    QStringList sources;
    for (const char* name : {"s1.png", "s2.png", "s3.png"}) {
      sources << WriteImage(dir_->path(), QString::fromLatin1(name), 20, 20);
    }
    auto w = Ready(sources, 2, 1);
    w->c().to_source_folder->setChecked(true);
    int slices = 0;
    w->between_slices = [&] {
      if (++slices == 1) w->window->close();
    };
    w->window->ExportSlices();
    QCOMPARE(slices, 1);
    QCOMPARE(Files(dir_->path(), QStringLiteral("*_*_*")), (QStringList{"s1_1_1.JPG"}));
    QVERIFY(w->opened_folders.isEmpty());
    QVERIFY(!w->window->isVisible());
    QTRY_VERIFY(w->window->Progress() == nullptr);
  }
};

QTEST_MAIN(ExportTest)
#include "test_export.moc"
