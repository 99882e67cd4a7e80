// The slice options window and what it changes: the main window untouched
// while every option is off, the options' round trip into the core's
// workflow options, the preview's smart cut lines and stitched strip read
// back from the canvas's pixels, and an export from the window writing the
// same files as tamberlo-cli with the same options.
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "app/preview_canvas.h"
#include "app/slice_options_window.h"
#include "app_test_support.h"

using namespace tamberlo;
using namespace tamberlo::app;
using namespace tamberlo::app::testing;

namespace {

const QRgb kPen = qRgb(0, 136, 255);

// Rows of `area` whose every pixel is in the pen colour.
QList<int> HorizontalLines(const QImage& s, QRect area) {
  QList<int> rows;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    bool all = true;
    for (int x = area.left(); x <= area.right() && all; ++x)
      all = (s.pixel(x, y) & 0xFFFFFF) == (kPen & 0xFFFFFF);
    if (all) rows << y;
  }
  return rows;
}

// A page with three blocks of "text" (black and white stripes two pixels
// wide, so no row inside a block is quiet) on white: rows 30-59, 90-129 and
// 150-184 of 200. A plain cut at row 100 would run through the second block.
QString WriteTextPage(const QDir& dir, const QString& name, int width = 40, int height = 200) {
  QImage page(width, height, QImage::Format_RGB32);
  page.fill(Qt::white);
  for (const auto& [top, bottom] : {std::pair{30, 60}, {90, 130}, {150, 185}}) {
    for (int y = top; y < std::min(bottom, height); ++y)
      for (int x = 0; x < width; ++x)
        page.setPixel(x, y, (x / 2) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  }
  const QString path = dir.filePath(name);
  if (!page.save(path, "PNG")) throw std::runtime_error("cannot write " + path.toStdString());
  return path;
}

QString Filled(const QDir& dir, const QString& name, QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  const QString path = dir.filePath(name);
  if (!image.save(path, "PNG")) throw std::runtime_error("cannot write " + path.toStdString());
  return path;
}

SliceOptionsWindow* OpenOptions(LoadedWindow& w) {
  w.window->activateWindow();
  if (!QTest::qWaitForWindowActive(w.window.get())) return nullptr;
  QTest::keyClick(w.window.get(), Qt::Key_K, Qt::ControlModifier);
  return w.window->SliceOptionsShown();
}

}  // namespace

class SliceOptionsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;

  // A window with a canvas 440 pixels high.
  static std::unique_ptr<LoadedWindow> TallWindow() {
    return std::make_unique<LoadedWindow>(QSize(540, 440 + 8 + 75));
  }

 private slots:
  void initTestCase() { SetUpTestApplication(); }
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  // Nothing of the options shows in the main window: no control more, the
  // options window is not loaded until asked for, and every option is off,
  // so the export is the live run of old.
  void theMainWindowIsUntouchedUntilAskedFor() {
    LoadedWindow w;
    QVERIFY(w.window->SliceOptionsShown() == nullptr);
    QVERIFY(w.window->CurrentSliceOptions() == SliceOptions{});
    QVERIFY(!w.window->CurrentSliceOptions().Active());
    const exporter::WorkflowOptions workflow = w.window->CurrentSliceOptions().Workflow();
    QVERIFY(!workflow.smart && workflow.overlap == 0 && !workflow.stitch &&
            workflow.fit_width == 0 && !workflow.names && workflow.max_bytes == 0);
    for (QWidget* child : w.window->findChildren<QWidget*>()) {
      QVERIFY2(!qobject_cast<SliceOptionsWindow*>(child), "loaded early");
    }
    // Ctrl+K, named in the settings panel's tooltip, opens it.
    QVERIFY(w.c().settings_group->toolTip().contains(QStringLiteral("Ctrl+K")));
    SliceOptionsWindow* options = OpenOptions(w);
    QVERIFY(options != nullptr);
    QVERIFY(options->isVisible());
    QCOMPARE(options->windowTitle(), QStringLiteral("切片选项"));
    QCOMPARE(options->windowType(), Qt::Tool);
    QCOMPARE(options->parentWidget(), static_cast<QWidget*>(w.window.get()));
    QCOMPARE(options->Options(), SliceOptions{});
    QVERIFY(!options->SmartGroup()->isChecked() && !options->StitchGroup()->isChecked());
  }

  // What the controls say is what the main window follows; the window
  // closed and opened again shows the same; the core options follow the
  // command line's rules (a common width only with stitching).
  void optionsRoundTrip() {
    LoadedWindow w;
    SliceOptionsWindow* options = OpenOptions(w);
    options->SmartGroup()->setChecked(true);
    options->SensitivityBox()->setValue(75);
    options->RangeBox()->setValue(12);
    options->MarginBox()->setValue(3);
    options->FitWidthBox()->setValue(640);  // stitching still off
    options->OverlapBox()->setValue(5);
    SliceOptions expected;
    expected.smart = true;
    expected.sensitivity = 75;
    expected.range = 12;
    expected.margin = 3;
    expected.fit_width = 640;
    expected.overlap = 5;
    QCOMPARE(w.window->CurrentSliceOptions(), expected);
    exporter::WorkflowOptions workflow = expected.Workflow();
    QVERIFY(workflow.smart.has_value());
    QCOMPARE(workflow.smart->sensitivity, 75);
    QCOMPARE(workflow.smart->range, 12);
    QCOMPARE(workflow.smart->margin, 3);
    QCOMPARE(workflow.overlap, 5);
    QVERIFY(!workflow.stitch);
    QCOMPARE(workflow.fit_width, 0);
    QVERIFY(expected.Active());

    QTest::mouseClick(options->StitchGroup(), Qt::LeftButton, {}, QPoint(10, 8));
    QVERIFY(options->StitchGroup()->isChecked());
    options->NaturalOrderBox()->setChecked(true);
    expected.stitch = true;
    expected.natural_order = true;
    QCOMPARE(w.window->CurrentSliceOptions(), expected);
    QCOMPARE(expected.Workflow().fit_width, 640);
    QCOMPARE(expected.Ordered({"p10.png", "p2.png", "p1.png"}),
             (std::vector<std::string>{"p1.png", "p2.png", "p10.png"}));
    expected.stitch = false;
    QCOMPARE(expected.Ordered({"p10.png", "p2.png"}),
             (std::vector<std::string>{"p10.png", "p2.png"}));  // only when stitching

    QTest::keyClick(options, Qt::Key_Escape);
    QVERIFY(!options->isVisible());
    QCOMPARE(OpenOptions(w), options);
    QCOMPARE(options->Options(), w.window->CurrentSliceOptions());
    SliceOptions other;
    other.range = -1;
    options->SetOptions(other);
    QCOMPARE(w.window->CurrentSliceOptions(), other);
    QCOMPARE(options->RangeBox()->text(), QStringLiteral("自动（行高的四分之一）"));
  }

  // The preview draws the cuts where the export makes them: the text page
  // is drawn unscaled, so a line's row on the canvas is the image row.
  void smartLinesLieWhereTheCoreCuts_data() {
    QTest::addColumn<bool>("smart");
    QTest::addColumn<int>("rowHeight");  // 0: count mode, 2 rows
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QList<int>>("sliceHeights");
    QTest::newRow("plain count") << false << 0 << QList<int>{100} << QList<int>{100, 100};
    QTest::newRow("smart count") << true << 0 << QList<int>{89} << QList<int>{89, 111};
    QTest::newRow("plain pixels") << false << 100 << QList<int>{100} << QList<int>{100, 100};
    // The second cut is sought at 89 + 100 = 189, below the last block:
    // one slice more than plain cuts give.
    QTest::newRow("smart pixels") << true << 100 << QList<int>{89, 189} << QList<int>{89, 100, 11};
  }
  void smartLinesLieWhereTheCoreCuts() {
    QFETCH(bool, smart);
    QFETCH(int, rowHeight);
    QFETCH(QList<int>, lines);
    QFETCH(QList<int>, sliceHeights);
    auto w = TallWindow();
    const QString page = WriteTextPage(dir_->path(), QStringLiteral("page.png"));
    LoadAndWait(*w->window, {page});
    SliceOptions options;
    options.smart = smart;
    OpenOptions(*w)->SetOptions(options);
    if (rowHeight > 0) {
      QTest::mouseClick(w->c().row_pixels_radio, Qt::LeftButton);
      w->c().row_pixels_box->Write(QString::number(rowHeight));
    } else {
      w->c().row_count_box->Write(QStringLiteral("2"));
    }
    w->window->RedrawPreview();
    const QRect picture = w->c().canvas->Surface().PictureRect();
    QCOMPARE(picture.size(), QSize(40, 200));
    QList<int> drawn;
    for (int y : HorizontalLines(w->c().canvas->Surface().Image(), picture))
      drawn << y - picture.top();
    QCOMPARE(drawn, lines);

    // The export's slices have the heights the lines show.
    w->chosen_folder = dir_->path() + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(w->chosen_folder));
    w->c().format_list->setCurrentIndex(1);  // PNG
    w->window->ExportSlices();
    QList<int> heights;
    for (int row = 1; row <= sliceHeights.size(); ++row)
      heights << QImage(QStringLiteral("%1/page_%2_1.PNG").arg(w->chosen_folder).arg(row)).height();
    QCOMPARE(heights, sliceHeights);
    QCOMPARE(QDir(w->chosen_folder).entryList(QDir::Files).size(), sliceHeights.size());
  }

  // Two images stitched: the joined strip top to bottom, the image size
  // that of the strip (so pixel mode works on it), the cuts across the join
  // and the one base name all slices take.
  void twoImagesStitched() {
    auto w = TallWindow();
    const QString top = Filled(dir_->path(), QStringLiteral("b2.png"), QSize(30, 40), Qt::red);
    const QString bottom = Filled(dir_->path(), QStringLiteral("b10.png"), QSize(30, 60), Qt::blue);
    SliceOptions options;
    options.stitch = true;
    OpenOptions(*w)->SetOptions(options);
    LoadAndWait(*w->window, {bottom, top});
    QTRY_VERIFY(!w->window->BuildingStrip());
    QCOMPARE(w->state.image_height, 100);
    QVERIFY(w->c().info_line->text().contains(QStringLiteral("30×100")));
    QTest::mouseClick(w->c().row_pixels_radio, Qt::LeftButton);
    w->c().row_pixels_box->Write(QStringLiteral("25"));
    QCOMPARE(w->c().row_count_box->text(), QStringLiteral("4"));
    w->window->RedrawPreview();
    const QImage& s = w->c().canvas->Surface().Image();
    const QRect picture = w->c().canvas->Surface().PictureRect();
    QCOMPARE(picture.size(), QSize(30, 100));
    // In the order given: blue above red.
    QCOMPARE(QColor(s.pixel(picture.left() + 15, picture.top() + 10)), QColor(Qt::blue));
    QCOMPARE(QColor(s.pixel(picture.left() + 15, picture.top() + 90)), QColor(Qt::red));
    QList<int> drawn;
    for (int y : HorizontalLines(s, picture)) drawn << y - picture.top();
    QCOMPARE(drawn, (QList<int>{25, 50, 75}));
    QVERIFY(w->c().export_button->isEnabled());

    // Natural order puts b2 first; the strip is read again.
    options.natural_order = true;
    w->window->SliceOptionsShown()->SetOptions(options);
    QTRY_VERIFY(!w->window->BuildingStrip());
    w->window->RedrawPreview();
    const QImage& again = w->c().canvas->Surface().Image();
    QCOMPARE(QColor(again.pixel(picture.left() + 15, picture.top() + 10)), QColor(Qt::red));
    QCOMPARE(QColor(again.pixel(picture.left() + 15, picture.top() + 90)), QColor(Qt::blue));

    // Stitching off: the list of names of old, the image size -1.
    options.stitch = false;
    w->window->SliceOptionsShown()->SetOptions(options);
    w->window->RedrawPreview();
    QCOMPARE(w->state.image_height, -1);
    QCOMPARE(w->c().canvas->Surface().PictureMode(), int(preview::kPictureTiled));
  }

  // Smart cuts on the strip: the quiet rows found on the full-size rows as
  // they are stitched, the cuts planned over the joined height.
  void smartLinesOnTheStitchedStrip() {
    auto w = TallWindow();
    const QString a = WriteTextPage(dir_->path(), QStringLiteral("a.png"));
    const QString b = WriteTextPage(dir_->path(), QStringLiteral("b.png"));
    SliceOptions options;
    options.smart = true;
    options.stitch = true;
    OpenOptions(*w)->SetOptions(options);
    LoadAndWait(*w->window, {a, b});
    w->c().row_count_box->Write(QStringLiteral("4"));
    QTRY_VERIFY(!w->window->BuildingStrip());
    w->window->RedrawPreview();
    const QRect picture = w->c().canvas->Surface().PictureRect();
    QCOMPARE(picture.size(), QSize(40, 400));
    QList<int> drawn;
    for (int y : HorizontalLines(w->c().canvas->Surface().Image(), picture))
      drawn << y - picture.top();
    // Plain cuts at 100, 200 and 300; the first and the last lie in text.
    QCOMPARE(drawn, (QList<int>{89, 200, 289}));
  }

  void picturesOfDifferentWidthsAreRefusedUnlessResized() {
    auto w = TallWindow();
    const QString a = Filled(dir_->path(), QStringLiteral("a.png"), QSize(30, 40), Qt::red);
    const QString b = Filled(dir_->path(), QStringLiteral("b.png"), QSize(60, 40), Qt::blue);
    SliceOptions options;
    options.stitch = true;
    OpenOptions(*w)->SetOptions(options);
    LoadAndWait(*w->window, {a, b});
    QVERIFY(!w->window->BuildingStrip());
    w->window->RedrawPreview();
    QCOMPARE(w->c().canvas->Surface().PictureMode(), int(preview::kPictureTiled));
    options.fit_width = 30;
    w->window->SliceOptionsShown()->SetOptions(options);
    QTRY_VERIFY(!w->window->BuildingStrip());
    QCOMPARE(w->state.image_width, 30);
    QCOMPARE(w->state.image_height, 60);  // 40 + 40 × 30 ÷ 60
    w->window->RedrawPreview();
    QCOMPARE(w->c().canvas->Surface().PictureRect().size(), QSize(30, 60));
  }

  // One rule for both front ends: the window's export with smart cuts,
  // stitching, natural order, a common width and overlap writes the files
  // tamberlo-cli writes with the same options.
  void theExportMatchesTheCommandLine_data() {
    QTest::addColumn<bool>("pixelMode");
    QTest::addColumn<bool>("stitch");
    QTest::newRow("smart, count mode, one page") << false << false;
    QTest::newRow("smart, pixel mode, one page") << true << false;
    QTest::newRow("stitched, smart, overlap") << true << true;
  }
  void theExportMatchesTheCommandLine() {
    QFETCH(bool, pixelMode);
    QFETCH(bool, stitch);
    QDir dir(dir_->path());
    QStringList pages = {WriteTextPage(dir, QStringLiteral("ch10.png"), 40, 200)};
    if (stitch) {
      pages << WriteTextPage(dir, QStringLiteral("ch2.png"), 80, 170)
            << WriteTextPage(dir, QStringLiteral("ch1.png"), 40, 150);
    }
    const QString window_out = dir.filePath(QStringLiteral("window"));
    const QString cli_out = dir.filePath(QStringLiteral("cli"));
    QVERIFY(dir.mkpath(window_out) && dir.mkpath(cli_out));

    auto w = TallWindow();
    SliceOptions options;
    options.smart = true;
    options.sensitivity = 80;
    options.margin = 1;
    options.stitch = stitch;
    options.natural_order = stitch;
    options.fit_width = stitch ? 40 : 0;
    options.overlap = stitch ? 6 : 0;
    OpenOptions(*w)->SetOptions(options);
    LoadAndWait(*w->window, pages);
    QTRY_VERIFY(!w->window->BuildingStrip());
    QStringList args = {QStringLiteral("slice")};
    args << pages;
    if (pixelMode) {
      QTest::mouseClick(w->c().row_pixels_radio, Qt::LeftButton);
      w->c().row_pixels_box->Write(QStringLiteral("70"));
      args << QStringLiteral("--row-height") << QStringLiteral("70");
    } else {
      w->c().row_count_box->Write(QStringLiteral("3"));
      args << QStringLiteral("--rows") << QStringLiteral("3");
    }
    w->c().column_count_box->Write(QStringLiteral("2"));
    w->c().format_list->setCurrentIndex(1);  // PNG
    w->chosen_folder = window_out;
    // The run keeps the options it starts with: their window is locked.
    bool locked = true;
    w->between_slices = [&] { locked &= !w->window->SliceOptionsShown()->isEnabled(); };
    w->window->ExportSlices();
    QVERIFY(locked);
    QVERIFY(w->window->SliceOptionsShown()->isEnabled());
    QVERIFY2(w->c().info_line->text().startsWith(QStringLiteral("导出完成")),
             qPrintable(w->c().info_line->text()));

    args << QStringLiteral("--cols") << QStringLiteral("2") << QStringLiteral("--format")
         << QStringLiteral("png") << QStringLiteral("--out") << cli_out
         << QStringLiteral("--smart=80") << QStringLiteral("--smart-margin") << QStringLiteral("1")
         << QStringLiteral("--quiet");
    if (stitch) {
      args << QStringLiteral("--stitch") << QStringLiteral("--natural-order")
           << QStringLiteral("--fit-width") << QStringLiteral("40") << QStringLiteral("--overlap")
           << QStringLiteral("6");
    }
    const QString failed = CliFailure(args);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    const QMap<QString, QByteArray> written = FolderDigests(window_out);
    QVERIFY(written.size() >= 4);
    QCOMPARE(written, FolderDigests(cli_out));
    if (stitch) QVERIFY(written.contains(QStringLiteral("ch1_1_1.PNG")));
  }
};

QTEST_MAIN(SliceOptionsTest)
#include "test_slice_options.moc"
