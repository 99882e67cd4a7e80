// Export from the window with the run on its worker thread: the settings
// the live run reads during the run are the controls' as they stand when
// it reads them, also when they change between two slices.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>

#include "app_test_support.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;

namespace {

// A file's first three bytes: its format's signature.
QByteArray Start(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.read(3) : QByteArray();
}

}  // namespace

class ExportWorkerTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestApplication(); }

  // The format list changed after the first slice: the next slice is
  // written in the new format (under the name the run began with, as the
  // live run names every slice by the format it started with).
  void aFormatChangedBetweenSlicesReachesTheNextSlice() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LoadedWindow w;
    LoadAndWait(*w.window, {WriteImage(dir.path(), QStringLiteral("page.png"), 20, 40)});
    w.c().row_count_box->Write(QStringLiteral("2"));
    w.c().column_count_box->Write(QStringLiteral("1"));
    w.c().to_source_folder->setChecked(true);
    int slices = 0;
    w.between_slices = [&] {
      if (++slices == 1) w.c().format_list->setCurrentIndex(1);  // PNG
    };
    w.window->ExportSlices();
    QCOMPARE(slices, 2);
    const QDir out(dir.path());
    QCOMPARE(out.entryList({QStringLiteral("page_*")}, QDir::Files, QDir::Name),
             (QStringList{"page_1_1.JPG", "page_2_1.JPG"}));
    QCOMPARE(Start(out.filePath(QStringLiteral("page_1_1.JPG"))), QByteArray("\xFF\xD8\xFF", 3));
    QCOMPARE(Start(out.filePath(QStringLiteral("page_2_1.JPG"))), QByteArray("\x89PN", 3));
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
