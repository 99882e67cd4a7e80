// Files named on the command line: which arguments are files, and that
// they reach the window as a drop does (the file list, the working image
// and the information line just as after dropping the same files).
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "app/given_files.h"
#include "app_test_support.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;

namespace {

// Converts each path with QFile::encodeName into a std::string, the form in which the window's
// file_list holds its files, so the lists can be compared directly.
std::vector<std::string> Encoded(const QStringList& paths) {
  std::vector<std::string> out;
  for (const QString& p : paths) out.push_back(QFile::encodeName(p).toStdString());
  return out;
}

}  // namespace

// dir_ lives for the whole run, so given.png written by oneFileLoadsAsADropDoes is still there
// when severalFilesReplaceTheList loads it; that test depends on running after this one.
class GivenFilesTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    SetUpTestApplication();
    QVERIFY(dir_.isValid());
    // Relative arguments resolve against the current directory, so the expected absolute paths
    // (here + name) only hold once it is dir_.
    QVERIFY(QDir::setCurrent(dir_.path()));
  }

  void argumentsAreFiles_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    const QString here = dir_.path() + QLatin1Char('/');
    QTest::newRow("none") << QStringList{} << QStringList{};
    QTest::newRow("absolute and relative")
        << QStringList{QStringLiteral("/data/a.png"), QStringLiteral("b.png"),
                       QStringLiteral("sub/c d.jpg")}
        << QStringList{QStringLiteral("/data/a.png"), here + QStringLiteral("b.png"),
                       here + QStringLiteral("sub/c d.jpg")};
    // The first "--" is dropped and every later argument, even "-b.png" and a second "--", is kept
    // as a file resolved like any relative path.
    QTest::newRow("-- ends the options")
        << QStringList{QStringLiteral("a.png"), QStringLiteral("--"), QStringLiteral("-b.png"),
                       QStringLiteral("--")}
        << QStringList{here + QStringLiteral("a.png"), here + QStringLiteral("-b.png"),
                       here + QStringLiteral("--")};
  }
  void argumentsAreFiles() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QCOMPARE(GivenFiles(arguments), files);
  }

  void oneFileLoadsAsADropDoes() {
    WriteImage(QDir(dir_.path()), QStringLiteral("given.png"), 33, 44);
    LoadedWindow w;
    QVERIFY(DropGivenFiles(*w.window, GivenFiles({QStringLiteral("given.png")})));
    // The list is checked before WaitForLoad: the drop sets it at once, while the image itself
    // arrives only after the load finishes.
    QCOMPARE(w.state.file_list, Encoded({dir_.filePath(QStringLiteral("given.png"))}));
    WaitForLoad(*w.window);
    QCOMPARE(w.state.working_image->GetWidth(), 33);
    QCOMPARE(w.state.working_image->GetHeight(), 44);
    QCOMPARE(w.c().info_line->text(), QStringLiteral("[宽×高 | 33×44]"));
  }

  void severalFilesReplaceTheList() {
    QStringList names;
    for (int i = 0; i < 3; ++i) {
      names << QStringLiteral("s%1.png").arg(i);
      WriteImage(QDir(dir_.path()), names.back(), 5 + i, 6);
    }
    LoadedWindow w;
    // A list already loaded first shows that the given files replace it rather than being added to
    // it.
    w.window->LoadImageList({dir_.filePath(QStringLiteral("given.png"))});
    WaitForLoad(*w.window);
    const QStringList files = GivenFiles(names);
    QVERIFY(DropGivenFiles(*w.window, files));
    QCOMPARE(w.state.file_list, Encoded(files));
    WaitForLoad(*w.window);
    QVERIFY(w.state.working_image->Empty());  // several: nothing previewed, as for a drop
  }

  // A path that does not exist still goes into the list; only the load finds nothing, leaving the
  // working image empty.
  void aMissingFileIsTakenAsADropOfIt() {
    LoadedWindow w;
    const QStringList files = GivenFiles({QStringLiteral("missing.png")});
    QVERIFY(DropGivenFiles(*w.window, files));
    QCOMPARE(w.state.file_list, Encoded(files));
    WaitForLoad(*w.window);
    QVERIFY(w.state.working_image->Empty());
  }

  void noFilesNoDrop() {
    LoadedWindow w;
    // An empty list reports false and leaves the window's file list untouched.
    QVERIFY(!DropGivenFiles(*w.window, {}));
    QVERIFY(w.state.file_list.empty());
  }
};

QTEST_MAIN(GivenFilesTest)
#include "test_given_files.moc"
