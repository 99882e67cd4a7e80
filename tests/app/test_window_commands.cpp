// What the window tells and the keys it takes: the information line's
// warning on counts that leave slices without pixels or thinner than 2
// pixels, files that cannot be read marked when they are loaded, the line's
// full text in its tooltip and in a details window, and the keys Ctrl+O,
// Ctrl+E, Ctrl+Q and F1.
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>

#include "app/intake_controller.h"
#include "app/preview_canvas.h"
#include "app/slice_count.h"
#include "app_test_support.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;
namespace ex = tamberlo::exporter;

namespace {

QString WriteBadFile(const QDir& dir, const QString& name) {
  QFile bad(dir.filePath(name));
  if (!bad.open(QIODevice::WriteOnly)) return {};
  bad.write("no picture at all");
  return bad.fileName();
}

bool Activate(LoadedWindow& w) {
  w.window->activateWindow();
  return QTest::qWaitForWindowActive(w.window.get());
}

}  // namespace

class WindowCommandsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;

 private slots:
  void initTestCase() { SetUpTestApplication(); }
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  // The pieces of an axis and the slices of a request, against the run's
  // own geometry: count mode fills at most one piece a pixel.
  void slicesAreCountedAsTheRunCutsThem() {
    using Axis = ex::AxisRequest;
    const AxisPieces many = PiecesAlong(3000, Axis{ex::CutMode::kCount, 99999, 0});
    QCOMPARE(many.filled, 3000);
    QCOMPARE(many.empty, 96999);
    QCOMPARE(many.thinnest, 1);
    const AxisPieces even = PiecesAlong(1000, Axis{ex::CutMode::kCount, 3, 0});
    QCOMPARE(even.filled, 3);
    QCOMPARE(even.thinnest, 333);
    const AxisPieces pixels = PiecesAlong(1000, Axis{ex::CutMode::kPixels, 1, 333});
    QCOMPARE(pixels.filled, 4);
    QCOMPARE(pixels.thinnest, 1);
    ex::SliceRequest request;
    request.files = {"a", "b", "c"};
    request.rows = {ex::CutMode::kCount, 10, 0};
    request.columns = {ex::CutMode::kPixels, 1, 50};
    // 10 x 2, nothing for the unreadable file, 5 rows x 1 for the short one.
    QCOMPARE(PlannedSlices(request, {QSize(100, 500), QSize(), QSize(40, 5)}, QSize()), 25);
    request.stitch = true;
    QCOMPARE(PlannedSlices(request, {}, QSize(100, 900)), 20);
  }

  // The information line warns while the grid leaves slices without pixels
  // or thinner than 2 pixels, and stops when it no longer does.
  void theLineWarnsOnCountsThatLeaveNoPixels_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("warning");
    QTest::newRow("more rows than pixels")
        << 99999 << QStringLiteral("注意：96999 个切片没有像素（切片数多于像素）");
    QTest::newRow("rows of 1 or 2 pixels") << 2000 << QStringLiteral("注意：有切片不足 2 像素");
    QTest::newRow("rows of 2 pixels") << 1500 << QString();
  }
  void theLineWarnsOnCountsThatLeaveNoPixels() {
    QFETCH(int, rows);
    QFETCH(QString, warning);
    LoadedWindow w;
    LoadAndWait(*w.window, {WriteImage(dir_->path(), QStringLiteral("t.png"), 30, 3000)});
    QVERIFY(!w.c().info_line->text().contains(QStringLiteral("注意")));
    w.c().row_count_box->Write(QString::number(rows));
    const QString line = w.c().info_line->text();
    QVERIFY2(line.startsWith(QStringLiteral("[宽×高 | 30×3000]")), qPrintable(line));
    if (warning.isEmpty()) {
      QVERIFY2(!line.contains(QStringLiteral("注意")), qPrintable(line));
    } else {
      QVERIFY2(line.endsWith(warning), qPrintable(line));
    }
    w.c().row_count_box->Write(QStringLiteral("3"));
    QVERIFY(!w.c().info_line->text().contains(QStringLiteral("注意")));
  }

  // Of several files, one that cannot be read is marked as soon as the
  // list is loaded, with its reason, before any export.
  void unreadableFilesAreMarkedWhenLoaded() {
    LoadedWindow w;
    const QString good = WriteImage(dir_->path(), QStringLiteral("good.png"), 20, 30);
    const QString bad = WriteBadFile(dir_->path(), QStringLiteral("bad.png"));
    const QString gone = QDir(dir_->path()).filePath(QStringLiteral("gone.png"));
    w.window->LoadImageList({good, bad, gone});
    QTRY_VERIFY(!w.window->Intake().Checking());
    QCOMPARE(w.state.file_problems.size(), size_t(3));
    QVERIFY(w.state.file_problems[0].empty());
    QVERIFY(!w.state.file_problems[1].empty());
    QVERIFY(!w.state.file_problems[2].empty());
    const QString line = w.c().info_line->text();
    QVERIFY2(line.contains(QStringLiteral("2 个文件无法读取（首个：bad.png — ") +
                           QString::fromStdString(w.state.file_problems[1]) + QStringLiteral("）")),
             qPrintable(line));
    QCOMPARE(w.window->Intake().FileSizes(), (std::vector<QSize>{QSize(20, 30), QSize(), QSize()}));
    // A new list forgets the marks.
    LoadAndWait(*w.window, {good});
    QVERIFY(!w.c().info_line->text().contains(QStringLiteral("无法读取")));
  }

  // The whole line in the tooltip; a click opens the details, which after
  // an export name every slice that failed and why.
  void theLineIsShownInFull() {
    LoadedWindow w;
    LoadAndWait(*w.window, {WriteImage(dir_->path(), QStringLiteral("d.png"), 20, 30)});
    w.c().row_count_box->Write(QStringLiteral("3"));
    w.chosen_folder = QDir(dir_->path()).filePath(QStringLiteral("missing"));
    w.window->ExportSlices();
    const QString line = w.c().info_line->text();
    QVERIFY(line.contains(QStringLiteral("3 个切片未能写入")));

    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), w.c().info_line->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w.c().info_line, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(),
             QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>"));

    QTest::mouseClick(w.c().info_line, Qt::LeftButton);
    auto* text = w.window->findChild<QPlainTextEdit*>(QStringLiteral("DetailsText"));
    QVERIFY(text != nullptr && text->isVisible());
    const QStringList lines = text->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], line);
    for (int row = 1; row <= 3; ++row) {
      QVERIFY2(lines[row].startsWith(QStringLiteral("d_%1_1.JPG").arg(row)) &&
                   lines[row].endsWith(QStringLiteral(" — 文件夹不存在")),
               qPrintable(lines[row]));
    }
  }

  // A folder no file can be created in: the slices' reason says so. Root
  // writes into a folder without write permission; the test then needs a
  // folder refused even to root, or it has nothing to show.
  void aReadOnlyFolderIsNamedAsTheReason() {
    const QString folder = QDir(dir_->path()).filePath(QStringLiteral("ro"));
    QVERIFY(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    QString chosen = folder;
    if (QFile probe(QDir(folder).filePath(QStringLiteral("p"))); probe.open(QIODevice::WriteOnly)) {
      probe.close();
      probe.remove();
      chosen = QStringLiteral("/sys/kernel");
      QFile sys(QDir(chosen).filePath(QStringLiteral("p")));
      if (!QFileInfo(chosen).isDir() || sys.open(QIODevice::WriteOnly))
        QSKIP("no folder here refuses new files");
    }
    LoadedWindow w;
    LoadAndWait(*w.window, {WriteImage(dir_->path(), QStringLiteral("r.png"), 20, 30)});
    w.chosen_folder = chosen;
    w.window->ExportSlices();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(w.c().info_line->text().contains(
                 QStringLiteral("1 个切片未能写入（首个：r_1_1.JPG — 只读文件夹）")),
             qPrintable(w.c().info_line->text()));
  }

  // Ctrl+O imports, Ctrl+E exports, F1 lists every key, Ctrl+Q closes.
  void theKeysRunTheirCommands() {
    LoadedWindow w;
    const QString source = WriteImage(dir_->path(), QStringLiteral("k.png"), 20, 30);
    w.chosen_images = {source};
    QVERIFY(Activate(w));
    QTest::keyClick(w.window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w.dialogs_shown, 1);
    WaitForLoad(*w.window);
    w.window->RedrawPreview();
    QVERIFY(w.c().export_button->isEnabled());
    w.chosen_folder = dir_->path();
    // From a text box too, where X11's keys would move Ctrl+E to the end of
    // the text; the box keeps its own keys such as Ctrl+Z.
    for (auto [key, kept] : {std::pair{Qt::Key_E, false}, std::pair{Qt::Key_Z, true}}) {
      QKeyEvent override(QEvent::ShortcutOverride, key, Qt::ControlModifier);
      override.setAccepted(false);
      QApplication::sendEvent(w.c().row_count_box, &override);
      QCOMPARE(override.isAccepted(), kept);
    }
    w.c().row_count_box->setFocus();
    QTest::keyClick(w.c().row_count_box, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(w.folder_browsers_shown, 1);
    QVERIFY(QFile::exists(QDir(dir_->path()).filePath(QStringLiteral("k_1_1.JPG"))));

    QVERIFY(Activate(w));
    QTest::keyClick(w.window.get(), Qt::Key_F1);
    auto* help = w.window->findChild<QDialog*>(QStringLiteral("KeyHelp"));
    QVERIFY(help != nullptr && help->isVisible());
    const QString keys = help->findChild<QLabel*>(QStringLiteral("KeyList"))->text();
    for (const char* key : {"Ctrl+O", "Ctrl+E", "Ctrl+Q", "Ctrl+K", "Ctrl+0", "Ctrl+1", "Esc",
                            "PageUp / PageDown", "Home / End", "F1"}) {
      QVERIFY2(keys.contains(QString::fromLatin1(key)), key);
    }
    help->close();
    QVERIFY(Activate(w));
    QTest::keyClick(w.window.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!w.window->isVisible());
    QVERIFY(w.questions.isEmpty());  // no export: no question
  }

  // At actual size: a scroll bar over a picture taller than the view (none
  // across a narrower one), PageDown a view less a tenth, End and Home the
  // picture's ends, and the bar moving the view.
  void atActualSizeTheViewMovesByBarsAndKeys() {
    LoadedWindow w;
    LoadAndWait(*w.window, {WriteImage(dir_->path(), QStringLiteral("n.png"), 40, 3000)});
    w.window->RedrawPreview();
    auto* vertical = w.window->findChild<QScrollBar*>(QStringLiteral("ViewVerticalBar"));
    auto* horizontal = w.window->findChild<QScrollBar*>(QStringLiteral("ViewHorizontalBar"));
    QVERIFY(vertical != nullptr && horizontal != nullptr);
    QVERIFY(!vertical->isVisible());  // fitted: no bars
    QVERIFY(Activate(w));
    QTest::keyClick(w.window.get(), Qt::Key_1, Qt::ControlModifier);
    QVERIFY(w.window->ActualSize());
    QTRY_VERIFY(vertical->isVisible());
    QVERIFY(!horizontal->isVisible());
    const int view = w.c().canvas->Surface().Image().height();
    QCOMPARE(vertical->maximum(), 3000 - view);
    QCOMPARE(vertical->pageStep(), view);

    QTest::keyClick(w.window.get(), Qt::Key_PageDown);
    QCOMPARE(w.window->ViewOrigin().y(), view * 9 / 10);
    QTRY_COMPARE(vertical->value(), view * 9 / 10);
    QTest::keyClick(w.window.get(), Qt::Key_End);
    QCOMPARE(w.window->ViewOrigin().y(), 3000 - view);
    QTest::keyClick(w.window.get(), Qt::Key_PageUp);
    QCOMPARE(w.window->ViewOrigin().y(), 3000 - view - view * 9 / 10);
    QTest::keyClick(w.window.get(), Qt::Key_Home);
    QCOMPARE(w.window->ViewOrigin().y(), 0);
    vertical->setValue(1234);
    QCOMPARE(w.window->ViewOrigin().y(), 1234);
    // Back to fitted: the bar goes.
    QTest::keyClick(w.window.get(), Qt::Key_0, Qt::ControlModifier);
    QTRY_VERIFY(!vertical->isVisible());
  }
};

QTEST_MAIN(WindowCommandsTest)
#include "test_window_commands.moc"
