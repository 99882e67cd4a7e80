// Image intake: the open command with its dialog replaced, drops on any
// control, the file list, the working image and the information line.
#include <QCheckBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include "app/language.h"
#include "app/platform.h"
#include "app/preview_canvas.h"
#include "app_test_support.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;

namespace {

// Converts each path to the bytes the file system uses, through QFile::encodeName, which is the
// form state.file_list holds, so a comparison with the list matches entry by entry and in order.
std::vector<std::string> Encoded(const QStringList& paths) {
  std::vector<std::string> out;
  for (const QString& p : paths) out.push_back(QFile::encodeName(p).toStdString());
  return out;
}

// True only when every pixel's RGB bits are zero. The alpha byte is masked off, so opaque black
// (0xFF000000) counts as black. An image with no pixels also counts as black.
bool IsBlack(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) != 0) return false;
    }
  }
  return true;
}

// Drags `mime` over `target` and drops it there, as the system would.
// Returns whether the drag was accepted.
bool DragAndDrop(QWidget* target, QMimeData* mime) {
  // The drop point is the centre of the target's own rect, in the target's local coordinates,
  // which is where the drag events expect their position.
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  // As with a real drag, a drop follows only an accepted enter. A refused enter returns false, and
  // no drop event is ever sent.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  // A load can still be running after the drop is handled. Waiting on the main window that holds
  // the target lets the assertions that follow see the finished result. A target outside any
  // MainWindow skips the wait.
  if (auto* window = qobject_cast<MainWindow*>(target->window())) WaitForLoad(*window);
  // The result says only whether the drop was taken, not whether the files it carried could be
  // read.
  return drop.isAccepted();
}

// Allocated on the heap, so the caller deletes it after the drag. It carries the paths both as
// local-file URLs and as newline-joined text. The text copy lets dropsAreTakenOnEveryControl see
// whether a line edit pasted the path itself instead of leaving the drop to the window.
QMimeData* FilesMime(const QStringList& paths) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  mime->setUrls(urls);
  mime->setText(paths.join(QLatin1Char('\n')));
  return mime;
}

}  // namespace

// Every test builds its own LoadedWindow. Only dir_ is shared, so images written by one test stay
// on disk for the tests that run after it.
class IntakeTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  // Runs once, before any test of the class.
  void initTestCase() {
    SetUpTestApplication();
    QVERIFY(dir_.isValid());
  }

  void openingOneFileShowsItCentred() {
    LoadedWindow w;
    const QString path = WriteImage(dir_.path(), QStringLiteral("one.png"), 60, 90);
    QString title, filter;
    QWidget* owner = nullptr;
    // Stands in for the file dialog. The lambda records the owner, title and filter it was asked
    // with and returns the one path as if the user had chosen it. The fourth argument, the start
    // folder, is not looked at here.
    w.window->ask_for_images = [&](QWidget* o, const QString& t, const QString& f, const QString&) {
      owner = o;
      title = t;
      filter = f;
      return QStringList{path};
    };
    QTest::mouseClick(w.c().import_button, Qt::LeftButton);
    WaitForLoad(*w.window);
    // The dialog must be owned by the main window itself.
    QCOMPARE(owner, static_cast<QWidget*>(w.window.get()));
    QCOMPARE(title, QStringLiteral("请选择图片文件（可批量）"));
    QVERIFY(filter.startsWith(QStringLiteral("图像文件 (")));
    QCOMPARE(w.state.file_list, Encoded({path}));
    QCOMPARE(w.state.working_image->GetWidth(), 60);
    QCOMPARE(w.state.working_image->GetHeight(), 90);
    QCOMPARE(w.c().info_line->text(), QStringLiteral("[宽×高 | 60×90]"));
    // The row-pixel box takes the image height (90) and the column-pixel box takes its width (60).
    QCOMPARE(w.c().row_pixels_box->text(), QStringLiteral("90"));
    QCOMPARE(w.c().column_pixels_box->text(), QStringLiteral("60"));
    // A load sets the redraw period to 500. cancellingTheDialogChangesNothing checks that a
    // cancelled dialog leaves a different period as it was.
    QCOMPARE(w.c().redraw_timer->Period(), 500);

    // At once, before any redraw: the plain picture, centred at natural size.
    const QImage& surface = w.c().canvas->Surface().Image();
    // The picture is centred at its natural size. On a surface 200 wide, for example, the 60-wide
    // picture starts at x = (200 - 60) / 2 = 70.
    const QPoint origin((surface.width() - 60) / 2, (surface.height() - 90) / 2);
    // The corner colours the written picture is expected to have appear at origin and at origin +
    // (59, 89). Together they show the picture is unscaled and centred.
    QCOMPARE(QColor(surface.pixel(origin)), QColor(0, 0, 90));
    QCOMPARE(QColor(surface.pixel(origin + QPoint(59, 89))), QColor(255, 255, 90));
    // The pixel just left of the picture is background, which is black once alpha is masked off.
    QCOMPARE(surface.pixel(origin - QPoint(1, 0)) & 0xFFFFFF, 0u);
  }

  void aLongImageIsScaledDownToFit() {
    LoadedWindow w;
    w.chosen_images = {WriteImage(dir_.path(), QStringLiteral("long.png"), 100, 2000)};
    w.window->OpenCommand();
    WaitForLoad(*w.window);
    const QImage& surface = w.c().canvas->Surface().Image();
    // The 2000-row picture is scaled to the surface height, and its width shrinks in proportion.
    // For a surface 457 high: 100 × 457 / 2000 = 22.85, which rounds to 23.
    const int fitted_width = qRound(100.0 * surface.height() / 2000);
    const int left = (surface.width() - fitted_width) / 2;
    // Red in the top row and blue in the bottom row, both at the middle column, show that the
    // whole height is visible.
    QVERIFY(qRed(surface.pixel(left + fitted_width / 2, 0)) > 0);
    QVERIFY(qBlue(surface.pixel(left + fitted_width / 2, surface.height() - 1)) > 0);
    // The probes sit two pixels left and one pixel right of the computed edges, which leaves room
    // for rounding. Both must be black background.
    QCOMPARE(surface.pixel(left - 2, surface.height() / 2) & 0xFFFFFF, 0u);
    QCOMPARE(surface.pixel(left + fitted_width + 1, surface.height() / 2) & 0xFFFFFF, 0u);
  }

  // Loading several files keeps all of them in the list but leaves no single working image.
  void severalFilesLeaveTheWorkingImageEmpty() {
    LoadedWindow w;
    const QStringList paths = {WriteImage(dir_.path(), QStringLiteral("a.png"), 10, 10),
                               WriteImage(dir_.path(), QStringLiteral("b.png"), 10, 10)};
    LoadAndWait(*w.window, {paths[0]});
    QCOMPARE(w.state.working_image->GetWidth(), 10);
    w.chosen_images = paths;
    w.window->OpenCommand();
    WaitForLoad(*w.window);
    QCOMPARE(w.state.file_list, Encoded(paths));
    QVERIFY(w.state.working_image->Empty());
    QCOMPARE(w.c().info_line->text(), QStringLiteral("[宽×高 | -1×-1]"));
    // Several images have no one height: the pixel box keeps a positive
    // size, by which each image would be cut.
    QCOMPARE(w.c().row_pixels_box->text(), QStringLiteral("10"));
  }

  // A cancelled dialog must leave the list, the image, the information line and the redraw period
  // all as they were.
  void cancellingTheDialogChangesNothing() {
    LoadedWindow w;
    LoadAndWait(*w.window, {WriteImage(dir_.path(), QStringLiteral("kept.png"), 20, 30)});
    const QString info = w.c().info_line->text();
    const auto list = w.state.file_list;
    // The period is set to 0 so that any reset back to 500 by the cancel would show.
    w.c().redraw_timer->SetPeriod(0);
    // An empty choice stands for cancelling. dialogs_shown still counts the one dialog.
    w.chosen_images.clear();
    w.window->OpenCommand();
    WaitForLoad(*w.window);
    QCOMPARE(w.dialogs_shown, 1);
    QCOMPARE(w.state.file_list, list);
    QCOMPARE(w.state.working_image->GetWidth(), 20);
    QCOMPARE(w.c().info_line->text(), info);
    QCOMPARE(w.c().redraw_timer->Period(), 0);
  }

  // The list must not be split at the ';', so the one name stays one entry.
  void aNameWithASemicolonStaysOneEntry() {
    LoadedWindow w;
    w.chosen_images = {WriteImage(dir_.path(), QStringLiteral("semi;colon.png"), 12, 34)};
    w.window->OpenCommand();
    WaitForLoad(*w.window);
    QCOMPARE(w.state.file_list.size(), size_t(1));
    QCOMPARE(w.c().info_line->text(), QStringLiteral("[宽×高 | 12×34]"));
  }

  void anUnreadableFileLeavesTheImageEmpty() {
    LoadedWindow w;
    LoadAndWait(*w.window, {WriteImage(dir_.path(), QStringLiteral("good.png"), 40, 40)});
    QFile bad(dir_.filePath(QStringLiteral("bad.png")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("this is no picture");
    bad.close();
    LoadAndWait(*w.window, {bad.fileName()});
    QCOMPARE(w.state.file_list, Encoded({bad.fileName()}));
    QVERIFY(w.state.working_image->Empty());
    // The line names the file and why it cannot be read.
    const QString line = w.c().info_line->text();
    QVERIFY2(line.startsWith(QStringLiteral("[宽×高 | -1×-1] 无法读取 bad.png：")),
             qPrintable(line));
    QVERIFY(line.size() > QStringLiteral("[宽×高 | -1×-1] 无法读取 bad.png：").size());
    // The canvas is cleared to black after a failed load.
    QVERIFY(IsBlack(w.c().canvas->Surface().Image()));  // not the earlier picture
    // A missing file and a folder alike.
    LoadAndWait(*w.window, {dir_.filePath(QStringLiteral("missing.png"))});
    QVERIFY(w.state.working_image->Empty());
    QVERIFY(w.c().info_line->text().contains(QStringLiteral("无法读取 missing.png：")));
    // A folder's path fails the same way a bad file does.
    LoadAndWait(*w.window, {dir_.path()});
    QVERIFY(w.c().info_line->text().startsWith(QStringLiteral("[宽×高 | -1×-1] 无法读取 ")));
    // The next good file clears the reason.
    LoadAndWait(*w.window, {dir_.filePath(QStringLiteral("good.png"))});
    QCOMPARE(w.c().info_line->text(), QStringLiteral("[宽×高 | 40×40]"));
  }

  // A large file is decoded away from the window thread: busy cursor, the
  // information line says it is loading, the window goes on taking events;
  // a second import cancels the first.
  void decodingLeavesTheWindowResponsive() {
    LoadedWindow w;
    const QString large = WriteImage(dir_.path(), QStringLiteral("large.png"), 1500, 6000);
    const QString small = WriteImage(dir_.path(), QStringLiteral("small.png"), 30, 20);
    // LoadImageList starts the load and returns without waiting, so Loading() is already true on
    // the next line.
    w.window->LoadImageList({large});
    QVERIFY(w.window->Loading());
    QVERIFY(w.c().info_line->text().endsWith(QStringLiteral("正在载入 large.png……")));
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // Input still reaches the controls.
    QTest::mouseClick(w.c().mirror_horizontal, Qt::LeftButton);
    QVERIFY(w.c().mirror_horizontal->isChecked());
    // A second import starts while the first is still decoding. The first one's result must then
    // never reach the window.
    w.window->LoadImageList({small});
    WaitForLoad(*w.window);
    QTest::qWait(50);  // a late result of the first import would land here
    QCOMPARE(w.c().info_line->text(), QStringLiteral("[宽×高 | 30×20]"));
    QCOMPARE(w.state.working_image->GetWidth(), 30);
    // The busy cursor is removed once no load is running.
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // Files dragged over the window: the line says how many; leaving puts
  // the line back.
  void aDragSaysHowManyFiles() {
    LoadedWindow w;
    const QString before = w.c().info_line->text();
    // c.png is never written by any test, so the count of three comes from the URLs, not from
    // files on disk.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dir_.filePath(QStringLiteral("a.png"))),
                  QUrl::fromLocalFile(dir_.filePath(QStringLiteral("b.png"))),
                  QUrl::fromLocalFile(dir_.filePath(QStringLiteral("c.png")))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(w.c().info_line->text(), QStringLiteral("松开鼠标即导入 3 个文件"));
    // Leaving puts back the line that was there before the drag.
    QDragLeaveEvent leave;
    QApplication::sendEvent(w.window.get(), &leave);
    QCOMPARE(w.c().info_line->text(), before);
  }

  // The open dialog starts where a dialog was last used, in this run and the
  // next (a new window reads what the earlier one remembered).
  void theOpenDialogStartsInTheFolderUsedLast() {
    const QString sub = dir_.filePath(QStringLiteral("pictures"));
    QVERIFY(QDir().mkpath(sub));
    const QString path = WriteImage(QDir(sub), QStringLiteral("p.png"), 5, 5);
    {
      LoadedWindow w;
      w.chosen_images = {path};
      w.window->OpenCommand();
      WaitForLoad(*w.window);
      w.chosen_images = {};
      w.window->OpenCommand();
      WaitForLoad(*w.window);
      // The second dialog of the same window starts in the folder of the file opened by the first.
      // value(1) gives an empty string if there was no second dialog.
      QCOMPARE(w.dialog_folders.value(1), sub);
    }
    LoadedWindow next;
    next.window->OpenCommand();
    WaitForLoad(*next.window);
    // The new window's only dialog starts in that folder.
    QCOMPARE(next.dialog_folders, QStringList{sub});
  }

  // Qt's own texts (buttons and labels of its dialogs) in the tool's language.
  void qtsOwnTextsSpeakTheToolsLanguage() {
    // Qt's own texts are looked up under Qt's translation contexts after the Chinese translation
    // is installed.
    QVERIFY(InstallTranslations(*QCoreApplication::instance(), UiLanguage::kChinese));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
  }

  // The positive rows mix upper and lower case. The negative rows cover another extension, a
  // double extension ending in .bak, and a bare "jpg" with no dot.
  void filterMatchesTheTenExtensionsInAnyCase_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    for (const char* yes : {"a.jpg", "b.JPG", "c.Jpg", "d.png", "e.bmp", "f.TIF", "g.ppm", "h.Pgm",
                            "i.pbm", "j.pcx", "k.pic", "l.sGi"}) {
      QTest::newRow(yes) << QString::fromLatin1(yes) << true;
    }
    for (const char* no : {"o.txt", "p.jpg.bak", "jpg"}) {
      QTest::newRow(no) << QString::fromLatin1(no) << false;
    }
  }
  void filterMatchesTheTenExtensionsInAnyCase() {
    QFETCH(QString, name);
    QFETCH(bool, matches);
    bool any = false;
    // A name matches if any one pattern matches it.
    for (const QString& pattern : ImagePatterns()) {
      // Case-sensitive on purpose: the patterns themselves carry both cases.
      any |= QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                 .match(name)
                 .hasMatch();
    }
    QCOMPARE(any, matches);
  }

  // The ten list formats come first, then every other extension a reader
  // decodes (WebP, GIF, HEIC/AVIF, ...), each once.
  void filterOffersEveryReadableFormat() {
    const QStringList patterns = ImagePatterns();
    // The first three patterns come in a fixed order.
    QCOMPARE(patterns.mid(0, 3),
             (QStringList{"*.[Jj][Pp][Gg]", "*.[Pp][Nn][Gg]", "*.[Bb][Mm][Pp]"}));
    for (const char* extra : {"*.[Ww][Ee][Bb][Pp]", "*.[Gg][Ii][Ff]", "*.[Hh][Ee][Ii][Cc]",
                              "*.[Aa][Vv][Ii][Ff]", "*.[Jj][Pp][Ee][Gg]", "*.[Tt][Ii][Ff][Ff]"}) {
      // Each extra pattern appears exactly once, so no extension is offered twice.
      QCOMPARE(patterns.count(QString::fromLatin1(extra)), 1);
    }
  }

  void dropsAreTakenOnEveryControl_data() {
    QTest::addColumn<QString>("target");
    // These are object names looked up in the window. "MainWindow" stands for the window itself.
    for (const char* name : {"画板_展示", "按钮_载入图片", "按钮_保存", "编辑框_纵向切片数量",
                             "编辑框_纵向切片像素", "编辑框_旋转角度", "组合框_文件类型",
                             "分组框_划分切片", "分组框_横向分隔", "标签_图片信息", "MainWindow"}) {
      QTest::newRow(name) << QString::fromUtf8(name);
    }
  }
  void dropsAreTakenOnEveryControl() {
    QFETCH(QString, target);
    LoadedWindow w;
    QWidget* widget = target == QStringLiteral("MainWindow")
                          ? w.window.get()
                          : w.window->findChild<QWidget*>(target);
    QVERIFY(widget != nullptr);
    const QString path = WriteImage(dir_.path(), QStringLiteral("dropped.png"), 33, 44);
    QMimeData* mime = FilesMime({path});
    // Every control must accept the drop and pass the files on to the window.
    QVERIFY(DragAndDrop(widget, mime));
    delete mime;
    QCOMPARE(w.state.file_list, Encoded({path}));
    QCOMPARE(w.c().info_line->text(), QStringLiteral("[宽×高 | 33×44]"));
    // A line edit that took the dropped text would now contain the file name.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      QVERIFY(!edit->text().contains(QStringLiteral("dropped")));
    }
  }

  // A drop replaces the earlier five entries with the three it carries, rather than adding to
  // them. Three files also leave the working image empty.
  void aDropReplacesTheWholeList() {
    LoadedWindow w;
    QStringList five, three;
    for (int i = 0; i < 5; ++i)
      five << WriteImage(dir_.path(), QStringLiteral("f%1.png").arg(i), 5, 5);
    for (int i = 0; i < 3; ++i)
      three << WriteImage(dir_.path(), QStringLiteral("t%1.png").arg(i), 5, 5);
    LoadAndWait(*w.window, five);
    QMimeData* mime = FilesMime(three);
    QVERIFY(DragAndDrop(w.c().canvas, mime));
    delete mime;
    QCOMPARE(w.state.file_list, Encoded(three));
    QVERIFY(w.state.working_image->Empty());
  }

  // Plain text and a non-file URL are both refused, and the list stays empty.
  void onlyLocalFilesAreAccepted() {
    LoadedWindow w;
    auto* text = new QMimeData;
    text->setText(QStringLiteral("/tmp/x.png"));
    QVERIFY(!DragAndDrop(w.c().canvas, text));
    delete text;
    auto* web = new QMimeData;
    web->setUrls({QUrl(QStringLiteral("http://localhost/x.png"))});
    QVERIFY(!DragAndDrop(w.c().import_button, web));
    delete web;
    QVERIFY(w.state.file_list.empty());
  }
};

QTEST_MAIN(IntakeTest)
#include "test_intake.moc"
