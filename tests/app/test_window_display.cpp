// What the window shows and writes beyond its default state: several images
// cut by pixel size, the slices window's grid, a rotation on the canvas, the
// minimum size on a small screen, full names in the list, the caption and
// the texts of the English interface, and the page order of stitched
// pictures. Exports are checked against
// tamberlo-cli with the same options, byte for byte.
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

#include "app/preview_canvas.h"
#include "app/slice_options_window.h"
#include "app/slices_window.h"
#include "app/workflow_preview.h"
#include "app_test_support.h"

using namespace tamberlo;
using namespace tamberlo::app;
using namespace tamberlo::app::testing;

namespace {

// Runs tamberlo-cli, or throws why it failed.
void RunCli(const QStringList& args) {
  if (const QString failed = CliFailure(args); !failed.isEmpty())
    throw std::runtime_error(failed.toStdString());
}

}  // namespace

class WindowDisplayTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    SetUpTestApplication();
    QVERIFY(dir_.isValid());
  }

  // With several images the pixel boxes take any positive size as typed,
  // the tooltip and the information line say each image is cut by it, and
  // the export cuts each source as tamberlo-cli --row-height does.
  void severalImagesAreEachCutByThePixelSize() {
    LoadedWindow w;
    const QDir dir(dir_.path());
    QDir().mkpath(dir.filePath(QStringLiteral("px")));
    const QStringList sources = {
        WriteImage(dir, QStringLiteral("px/tall.png"), 30, 2000),
        WriteImage(dir, QStringLiteral("px/short.png"), 40, 500),
        WriteImage(dir, QStringLiteral("px/exact.png"), 20, 1600),
    };
    LoadAndWait(*w.window, sources);
    QTest::mouseClick(w.c().row_pixels_radio, Qt::LeftButton);
    EditBox* height = w.c().row_pixels_box;
    height->setFocus();
    height->selectAll();
    QTest::keyClicks(height, QStringLiteral("800"));
    QCOMPARE(height->text(), QStringLiteral("800"));
    height->end(false);
    QTest::keyClick(height, Qt::Key_Backspace);
    QTest::keyClick(height, Qt::Key_Backspace);
    QTest::keyClick(height, Qt::Key_Backspace);
    QTest::keyClicks(height, QStringLiteral("800"));
    QCOMPARE(height->text(), QStringLiteral("800"));
    Enter(height, QStringLiteral("0"));
    QCOMPARE(height->text(), QStringLiteral("1"));
    Enter(height, QStringLiteral("800"));
    QCOMPARE(height->text(), QStringLiteral("800"));
    QVERIFY2(height->toolTip().contains(QStringLiteral("载入多张图片时")),
             qPrintable(height->toolTip()));
    QVERIFY2(w.c().info_line->text().contains(QStringLiteral("每张图片各自切成800 像素高的行")),
             qPrintable(w.c().info_line->text()));

    const QString window_out = dir.filePath(QStringLiteral("px-window"));
    const QString cli_out = dir.filePath(QStringLiteral("px-cli"));
    QDir().mkpath(window_out);
    w.c().format_list->setCurrentIndex(1);  // PNG
    w.chosen_folder = window_out;
    w.window->ExportSlices();
    RunCli(QStringList{QStringLiteral("slice")}
           << sources
           << QStringList{QStringLiteral("--row-height"), QStringLiteral("800"),
                          QStringLiteral("--format"), QStringLiteral("png"),
                          QStringLiteral("--out"), cli_out, QStringLiteral("--quiet")});
    const QMap<QString, QByteArray> written = FolderDigests(window_out);
    QCOMPARE(written.keys(), (QStringList{"exact_1_1.PNG", "exact_2_1.PNG", "short_1_1.PNG",
                                          "tall_1_1.PNG", "tall_2_1.PNG", "tall_3_1.PNG"}));
    QCOMPARE(written, FolderDigests(cli_out));
  }

  // Slices of different sizes lie in equal cells, each picture scaled into
  // its cell whole and each with its name; with a rotation they are shown
  // turned.
  void theSlicesWindowIsAUniformGrid() {
    LoadedWindow w;
    LoadAndWait(*w.window, {WriteImage(QDir(dir_.path()), QStringLiteral("comic.png"), 300, 3500)});
    QTest::mouseClick(w.c().row_pixels_radio, Qt::LeftButton);
    w.c().row_pixels_box->Write(QStringLiteral("1500"));
    w.c().angle_box->Write(QStringLiteral("90"));
    w.window->RedrawPreview();
    w.window->ShowSlices();
    SlicesWindow* slices = w.window->Slices();
    QVERIFY(slices != nullptr && QTest::qWaitForWindowExposed(slices));
    QListWidget* list = slices->List();
    QCOMPARE(list->count(), 3);
    const QStringList names = {"comic_1_1.JPG", "comic_2_1.JPG", "comic_3_1.JPG"};
    for (int i = 0; i < 3; ++i) {
      QListWidgetItem* item = list->item(i);
      QCOMPARE(item->text(), names[i]);
      QVERIFY(item->toolTip().startsWith(names[i]));
      QCOMPARE(list->visualItemRect(item).size(), list->visualItemRect(list->item(0)).size());
      QVERIFY(slices->rect().contains(list->visualItemRect(item)));
      // Turned a quarter: wider than high, like the slice it stands for.
      const QImage turned = item->data(Qt::UserRole).value<QImage>();
      QVERIFY(turned.width() > turned.height());
    }
    // The cell: the picture scaled to touch two sides, centred.
    QImage wide(40, 10, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const QImage cell = SlicesWindow::CellPicture(wide, 160);
    QCOMPARE(cell.size(), QSize(160, 160));
    QCOMPARE(qAlpha(cell.pixel(80, 80)), 255);
    QCOMPARE(qAlpha(cell.pixel(80, 0)), 0);
    QCOMPARE(qAlpha(cell.pixel(0, 80)), 255);
    QCOMPARE(qAlpha(cell.pixel(80, 59)), 0);
    QCOMPARE(qAlpha(cell.pixel(80, 60)), 255);
  }

  // The list of several images shows their full file names: names alike up
  // to their first dot stay apart.
  void severalImagesListTheirFullNames() {
    LoadedWindow w;
    const QDir dir(dir_.path());
    LoadAndWait(*w.window, {WriteImage(dir, QStringLiteral("shot 10.22.33.png"), 4, 4),
                            WriteImage(dir, QStringLiteral("shot 10.41.07.png"), 4, 4)});
    w.window->RedrawPreview();
    const QImage& s = w.c().canvas->Surface().Image();
    const QFontMetrics metrics(w.c().canvas->font());
    const int base_end = 14 + metrics.horizontalAdvance(QStringLiteral("shot 10"));
    const int full_end = 14 + metrics.horizontalAdvance(QStringLiteral("shot 10.22.33.png"));
    for (int top : {14, 28}) {
      int beyond = 0;
      for (int y = top; y < top + 12; ++y)
        for (int x = base_end + 4; x < std::min(full_end, s.width()); ++x)
          beyond += qRed(s.pixel(x, y)) >= 200 && qGreen(s.pixel(x, y)) >= 200;
      QVERIFY2(beyond > 10, qPrintable(QString::number(beyond)));
    }
  }

  // The single image's caption lies clear of the picture where there is
  // room (here above a wide picture), whole, underscores included.
  void theCaptionKeepsClearOfThePicture() {
    LoadedWindow w;
    LoadAndWait(*w.window,
                {WriteImage(QDir(dir_.path()), QStringLiteral("comic_1080x20000.png"), 800, 200)});
    w.window->RedrawPreview();
    const QImage& s = w.c().canvas->Surface().Image();
    const QRect picture = w.c().canvas->Surface().PictureRect();
    QVERIFY(picture.top() > 20);
    int white_above = 0, right = 0;
    for (int y = 0; y < picture.top(); ++y) {
      for (int x = 0; x < s.width(); ++x) {
        if (qRed(s.pixel(x, y)) < 200 || qGreen(s.pixel(x, y)) < 200) continue;
        ++white_above;
        right = std::max(right, x);
      }
    }
    QVERIFY(white_above > 20);
    const int advance =
        QFontMetrics(w.c().canvas->font()).horizontalAdvance(QStringLiteral("comic_1080x20000"));
    QVERIFY2(right >= 14 + advance - 8, qPrintable(QString::number(right)));
    // The same picture tall enough to fill the canvas: on a black box.
    const QSize surface = w.c().canvas->Surface().Size();
    LoadAndWait(*w.window, {WriteImage(QDir(dir_.path()), QStringLiteral("full_page.png"),
                                       surface.width(), surface.height())});
    w.window->RedrawPreview();
    const QImage& full = w.c().canvas->Surface().Image();
    QCOMPARE(full.pixel(13, 16) & 0xFFFFFF, 0u);
    QVERIFY(qBlue(full.pixel(200, 300)) > 0);  // the picture beside it
  }

  // The reason stitching fails is told in the window's words and broken
  // between words; the quality tooltip names both formats it applies to.
  void messagesInTheWindowsWords() {
    const QString reason = QStringLiteral(
        "'a.png' is 30 pixels wide, 'b.png' 40: stitched pictures must have one width "
        "(--fit-width PX resizes them)");
    const QString shown = InWindowWords(reason);
    QVERIFY2(!shown.contains(QStringLiteral("--fit-width")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("切片选项（Ctrl+K）中设置统一宽度")), qPrintable(shown));
    QCOMPARE(InWindowWords(QStringLiteral("no reader knows it")),
             QStringLiteral("no reader knows it"));
    const QFont font = QApplication::font();
    const QStringList lines = WrappedLines(shown, font, 200);
    QVERIFY(lines.size() >= 3);
    for (const QString& line : lines)
      QVERIFY2(QFontMetrics(font).horizontalAdvance(line) <= 200, qPrintable(line));
    // The lines give the text back, and break only at a space or beside
    // a character that is not part of an English word.
    const auto english = [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); };
    qsizetype at = 0;
    for (const QString& line : lines) {
      while (at < shown.size() && shown[at] == QLatin1Char(' ')) ++at;
      QCOMPARE(shown.mid(at, line.size()), line);
      at += line.size();
      if (at < shown.size())
        QVERIFY2(!(english(shown[at - 1]) && english(shown[at])), qPrintable(line));
    }
    QCOMPARE(at, shown.size());

    LoadedWindow w;
    const QString tip = w.c().quality_list->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("JPG")) && tip.contains(QStringLiteral("WebP")),
             qPrintable(tip));
  }

  // The options window lists the loaded files in stitch order; moved, put
  // in natural or reverse order, the preview and the export follow, and
  // the export writes what tamberlo-cli writes given the files in that
  // order.
  void pageOrderForStitching() {
    LoadedWindow w;
    const QDir dir(dir_.path());
    QDir().mkpath(dir.filePath(QStringLiteral("pages")));
    QStringList files;
    for (const char* name : {"p10.png", "p2.png", "p1.png"})
      files << WriteImage(dir, QStringLiteral("pages/") + QString::fromLatin1(name), 30,
                          20 + 10 * files.size());
    // The window open before the pictures are loaded lists them too.
    w.window->ShowSliceOptions();
    SliceOptionsWindow* options = w.window->SliceOptionsShown();
    LoadAndWait(*w.window, files);
    QListWidget* pages = options->PageList();
    QCOMPARE(pages->count(), 3);
    QTRY_COMPARE(pages->indexAt(pages->visualItemRect(pages->item(2)).center()).row(), 2);
    options->StitchGroup()->setChecked(true);
    auto listed = [&] {
      QStringList names;
      for (int i = 0; i < pages->count(); ++i) names << pages->item(i)->text().section(' ', 0, 0);
      return names;
    };
    QCOMPARE(listed(), (QStringList{"p10.png", "p2.png", "p1.png"}));
    QVERIFY(pages->item(0)->text().contains(QStringLiteral("30 × 20")));
    QVERIFY(!pages->item(0)->icon().isNull());
    options->SortPagesNaturally();
    QCOMPARE(listed(), (QStringList{"p1.png", "p2.png", "p10.png"}));
    options->ReversePages();
    QCOMPARE(listed(), (QStringList{"p10.png", "p2.png", "p1.png"}));
    QVERIFY(pages->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));  // a drag
    QCOMPARE(listed(), (QStringList{"p1.png", "p10.png", "p2.png"}));
    const std::vector<std::string> order = w.window->CurrentSliceOptions().page_order;
    QCOMPARE(order.size(), size_t{3});
    QCOMPARE(QString::fromStdString(order[0]), files[2]);
    QTRY_VERIFY(!w.window->BuildingStrip());
    QCOMPARE(w.state.image_height, 90);

    const QString window_out = dir.filePath(QStringLiteral("pages-window"));
    const QString cli_out = dir.filePath(QStringLiteral("pages-cli"));
    QDir().mkpath(window_out);
    w.c().row_count_box->Write(QStringLiteral("4"));
    w.c().format_list->setCurrentIndex(1);  // PNG
    w.chosen_folder = window_out;
    w.window->ExportSlices();
    RunCli(QStringList{QStringLiteral("slice"), files[2], files[0], files[1]}
           << QStringList{QStringLiteral("--stitch"), QStringLiteral("--rows"), QStringLiteral("4"),
                          QStringLiteral("--format"), QStringLiteral("png"),
                          QStringLiteral("--out"), cli_out, QStringLiteral("--quiet")});
    const QMap<QString, QByteArray> written = FolderDigests(window_out);
    QCOMPARE(written.size(), 4);
    QVERIFY(written.contains(QStringLiteral("p1_1_1.PNG")));
    QCOMPARE(written, FolderDigests(cli_out));

    // A new file list starts the order over.
    LoadAndWait(*w.window, {files[1], files[0]});
    QCOMPARE(listed(), (QStringList{"p2.png", "p10.png"}));
    QVERIFY(w.window->CurrentSliceOptions().page_order.empty());
  }

 private:
  static void Enter(EditBox* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    box->insert(text);
  }
};

QTEST_MAIN(WindowDisplayTest)
#include "test_window_display.moc"
