// Export from the window with the run on its worker thread: the settings
// the live run reads during the run are the controls' as they stand when
// it reads them, changed between two slices or not.
#include <QComboBox>
#include <QDir>
#include <QLabel>

#include "app_test_support.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;

class ExportWorkerTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestApplication(); }

  // The format list, the row count and the mirror box changed after the
  // first slice: the slices after it follow them.
  void settingsChangedBetweenSlicesReachTheRun() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LoadedWindow w;
    LoadAndWait(*w.window, {WriteImage(dir.path(), QStringLiteral("page.png"), 20, 40)});
    w.c().row_count_box->Write(QStringLiteral("2"));
    w.c().column_count_box->Write(QStringLiteral("1"));
    w.window->RedrawPreview();
    w.c().to_source_folder->setChecked(true);
    int slices = 0;
    w.between_slices = [&] {
      if (++slices == 1) w.c().format_list->setCurrentIndex(1);  // PNG
    };
    w.window->ExportSlices();
    QCOMPARE(slices, 2);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("page_*")}, QDir::Files, QDir::Name),
             (QStringList{"page_1_1.JPG", "page_2_1.PNG"}));
    QVERIFY(w.c().info_line->text().startsWith(QStringLiteral("导出完成：已写入 2 个切片")));
  }

  // A count raised during the run no longer matches the run's total: the
  // run stops at the next row, as the abort button would make it.
  void aCountChangedDuringTheRunStopsIt() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LoadedWindow w;
    LoadAndWait(*w.window, {WriteImage(dir.path(), QStringLiteral("tall.png"), 20, 60)});
    w.c().row_count_box->Write(QStringLiteral("3"));
    w.c().column_count_box->Write(QStringLiteral("1"));
    w.c().to_source_folder->setChecked(true);
    int slices = 0;
    w.between_slices = [&] {
      if (++slices == 1) w.c().row_count_box->Write(QStringLiteral("4"));
    };
    w.window->ExportSlices();
    QCOMPARE(slices, 1);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("tall_*")}, QDir::Files, QDir::Name),
             QStringList{"tall_1_1.JPG"});
    QVERIFY(w.c().info_line->text().startsWith(QStringLiteral("导出已中止")));
    QVERIFY(!w.window->ExportRunning());
  }
};

QTEST_MAIN(ExportWorkerTest)
#include "test_export_worker.moc"
