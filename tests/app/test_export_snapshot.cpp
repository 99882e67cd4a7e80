// Export from the window as one snapshot of its settings: the panel, the
// import and the slice options are locked while the run goes, a change
// made to the controls meanwhile does not reach the run, and the slices
// are the command line's, byte for byte, with the same options.
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app_test_support.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;

class ExportSnapshotTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestApplication(); }

  // Flip V unticked, the format and the row count changed once the run has
  // begun (as a script could, the controls being locked): every slice is
  // made as the settings stood at the start.
  void changesDuringTheRunDoNotReachIt() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LoadedWindow w;
    const QString source = WriteImage(dir.path(), QStringLiteral("page.png"), 300, 2400);
    LoadAndWait(*w.window, {source});
    w.c().row_count_box->Write(QStringLiteral("10"));
    w.c().column_count_box->Write(QStringLiteral("1"));
    w.c().mirror_vertical->setChecked(true);
    w.c().format_list->setCurrentIndex(1);  // PNG
    w.c().to_source_folder->setChecked(true);
    bool changed = false;
    bool locked = true;
    w.between_slices = [&] {
      locked &= !w.c().settings_group->isEnabled() && !w.c().import_button->isEnabled();
      if (changed || !w.window->ExportRunning()) return;
      changed = true;
      w.c().mirror_vertical->setChecked(false);
      w.c().format_list->setCurrentIndex(0);  // JPG
      w.c().row_count_box->Write(QStringLiteral("4"));
    };
    w.window->ExportSlices();
    QVERIFY(changed);
    QVERIFY(locked);
    QVERIFY(w.c().settings_group->isEnabled());
    QVERIFY2(w.c().info_line->text().startsWith(QStringLiteral("导出完成：已写入 10 个切片")),
             qPrintable(w.c().info_line->text()));
    const QImage original = QImage(source).convertToFormat(QImage::Format_RGB32);
    for (int row = 1; row <= 10; ++row) {
      const QString name = QDir(dir.path()).filePath(QStringLiteral("page_%1_1.PNG").arg(row));
      const QImage slice = QImage(name).convertToFormat(QImage::Format_RGB32);
      QCOMPARE(slice, original.copy(0, (row - 1) * 240, 300, 240).mirrored(false, true));
    }
  }

  // The window's export and tamberlo-cli with the same options write the
  // same files.
  void theSlicesAreTheCommandLines_data() {
    QTest::addColumn<bool>("png");
    QTest::newRow("png, flipped, turned 90, grey") << true;
    QTest::newRow("jpg 90, pixel rows") << false;
  }
  void theSlicesAreTheCommandLines() {
    QFETCH(bool, png);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = WriteImage(dir.path(), QStringLiteral("pic.png"), 120, 700);
    const QString window_out = QDir(dir.path()).filePath(QStringLiteral("window"));
    const QString cli_out = QDir(dir.path()).filePath(QStringLiteral("cli"));
    QVERIFY(QDir().mkpath(window_out) && QDir().mkpath(cli_out));
    LoadedWindow w;
    LoadAndWait(*w.window, {source});
    QStringList args = {QStringLiteral("slice"), source, QStringLiteral("--cols"),
                        QStringLiteral("2")};
    w.c().column_count_box->Write(QStringLiteral("2"));
    if (png) {
      w.c().row_count_box->Write(QStringLiteral("3"));
      w.c().mirror_horizontal->setChecked(true);
      w.c().rotate->setChecked(true);
      w.c().angle_box->Write(QStringLiteral("90"));
      w.c().grey->setChecked(true);
      w.c().format_list->setCurrentIndex(1);
      args << QStringLiteral("--rows") << QStringLiteral("3") << QStringLiteral("--flip-h")
           << QStringLiteral("--rotate") << QStringLiteral("90") << QStringLiteral("--grey")
           << QStringLiteral("--format") << QStringLiteral("png");
    } else {
      QTest::mouseClick(w.c().row_pixels_radio, Qt::LeftButton);
      w.c().row_pixels_box->Write(QStringLiteral("160"));
      w.c().quality_list->setCurrentIndex(w.c().quality_list->findText(QStringLiteral("90")));
      args << QStringLiteral("--row-height") << QStringLiteral("160") << QStringLiteral("--quality")
           << QStringLiteral("90");
    }
    w.chosen_folder = window_out;
    w.window->ExportSlices();
    QVERIFY2(w.c().info_line->text().startsWith(QStringLiteral("导出完成")),
             qPrintable(w.c().info_line->text()));
    args << QStringLiteral("--out") << cli_out << QStringLiteral("--quiet");
    const QString failed = CliFailure(args);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QMap<QString, QByteArray> written = FolderDigests(window_out);
    QCOMPARE(written.size(), png ? 6 : 10);
    QCOMPARE(written, FolderDigests(cli_out));
  }
};

QTEST_MAIN(ExportSnapshotTest)
#include "test_export_snapshot.moc"
