// Every file of the hostile corpus (tests/data/hostile) loaded into the
// desktop tool: the working image stays empty, the information line shows
// -1 for both sizes, and the tool goes on working: the next good image loads
// as usual. The valid pictures with hostile names load like any other.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "app_test_support.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;

namespace {

QDir HostileDir() { return QDir(QStringLiteral(TAMBERLO_TEST_DATA "/hostile")); }

QStringList OneFile(const QString& path) { return {path}; }

}  // namespace

class HostileFilesTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString good_;

 private slots:
  void initTestCase() {
    SetUpTestApplication();
    QVERIFY(dir_.isValid());
    QVERIFY(HostileDir().exists());
    good_ = WriteImage(dir_.path(), QStringLiteral("good.png"), 30, 50);
  }

  void badFileLeavesTheImageEmptyAndTheToolUsable_data() {
    QTest::addColumn<QString>("path");
    const QStringList names = HostileDir().entryList(QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
      QTest::newRow(name.toUtf8().constData()) << HostileDir().filePath(name);
  }

  void badFileLeavesTheImageEmptyAndTheToolUsable() {
    QFETCH(QString, path);
    LoadedWindow w;
    LoadAndWait(*w.window, OneFile(good_));
    QCOMPARE(w.c().info_line->text(), QStringLiteral("[宽×高 | 30×50]"));
    LoadAndWait(*w.window, OneFile(path));
    QVERIFY(w.state.working_image->Empty());
    // The line names the file and the reason.
    QVERIFY2(w.c().info_line->text().startsWith(QStringLiteral("[宽×高 | -1×-1] 无法读取 ") +
                                                QFileInfo(path).fileName() + QStringLiteral("：")),
             qPrintable(w.c().info_line->text()));
    LoadAndWait(*w.window, OneFile(good_));
    QVERIFY(!w.state.working_image->Empty());
    QCOMPARE(w.c().info_line->text(), QStringLiteral("[宽×高 | 30×50]"));
  }

  void hostileNamesLoadLikeAnyOther_data() {
    QTest::addColumn<QString>("path");
    const QDir names(HostileDir().filePath(QStringLiteral("names")));
    for (const QString& name : names.entryList(QDir::Files, QDir::Name))
      QTest::newRow(name.toUtf8().constData()) << names.filePath(name);
  }

  void hostileNamesLoadLikeAnyOther() {
    QFETCH(QString, path);
    LoadedWindow w;
    LoadAndWait(*w.window, OneFile(path));
    QCOMPARE(w.state.file_list.size(), size_t(1));
    QCOMPARE(w.c().info_line->text(), QStringLiteral("[宽×高 | 37×23]"));
  }
};

QTEST_MAIN(HostileFilesTest)
#include "test_hostile_files.moc"
