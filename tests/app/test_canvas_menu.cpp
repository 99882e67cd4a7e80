// The canvas's context menu: actual size (the mirrored picture pixel for
// pixel, scrolled, with its cut lines), the slices window (each slice as
// the export writes it) and the output folder.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRandomGenerator>
#include <QWheelEvent>
#include <cmath>

#include "app/actual_size.h"
#include "app/preview_canvas.h"
#include "app/slices_window.h"
#include "app_test_support.h"
#include "export/process.h"

using namespace tamberlo;
using namespace tamberlo::app;
using namespace tamberlo::app::testing;

namespace {

const QRgb kPen = qRgb(0, 136, 255);

QString WriteNoise(const QDir& dir, const QString& name, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(width * 7919 + height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, random.generate() | 0xFF000000u);
  const QString path = dir.filePath(name);
  image.save(path, "PNG");
  return path;
}

QRgb DibPixel(DIB& image, int x, int y) {
  const uint32_t v = image.GetPixel(x, y);  // 0x00BBGGRR
  return qRgb(v & 0xFF, v >> 8 & 0xFF, v >> 16 & 0xFF);
}

QList<int> PenRows(const QImage& s, int x) {
  QList<int> rows;
  for (int y = 0; y < s.height(); ++y)
    if ((s.pixel(x, y) & 0xFFFFFF) == (kPen & 0xFFFFFF)) rows << y;
  return rows;
}

}  // namespace

class CanvasMenuTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  std::unique_ptr<LoadedWindow> WindowWith(const QString& path, int rows) {
    auto w = std::make_unique<LoadedWindow>();
    LoadAndWait(*w->window, {path});
    w->c().row_count_box->Write(QString::number(rows));
    w->window->RedrawPreview();
    return w;
  }

 private slots:
  void initTestCase() { SetUpTestApplication(); }

  // Mirrors at actual size place every pixel where the bitmap object's own
  // Mirror puts it; a rotation turns each slice, not the picture shown.
  void actualSizeIsTheProcessedPicture_data() {
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QString>("angle");
    QTest::newRow("plain") << false << false << QString();
    QTest::newRow("mirrored") << true << false << QString();
    QTest::newRow("flipped") << false << true << QString();
    QTest::newRow("90") << false << false << QStringLiteral("90");
    QTest::newRow("180 mirrored") << true << false << QStringLiteral("180");
    QTest::newRow("270 both") << true << true << QStringLiteral("270");
    QTest::newRow("-90") << false << true << QStringLiteral("-90");
  }
  void actualSizeIsTheProcessedPicture() {
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    QFETCH(QString, angle);
    auto w = WindowWith(WriteNoise(dir_.path(), QStringLiteral("noise.png"), 37, 23), 1);
    w->c().mirror_horizontal->setChecked(horizontal);
    w->c().mirror_vertical->setChecked(vertical);
    if (!angle.isEmpty()) w->c().angle_box->Write(angle);
    w->window->SetActualSize(true);
    QVERIFY(w->window->ActualSize());

    DIB& image = *w->state.working_image;
    std::unique_ptr<DIB> expected = image.Mirror(horizontal ? 1 : 0, vertical ? 1 : 0);
    const QImage& s = w->c().canvas->Surface().Image();
    // Smaller than the canvas: centred.
    const QPoint at((s.width() - expected->GetWidth()) / 2,
                    (s.height() - expected->GetHeight()) / 2);
    QCOMPARE(w->window->ViewOrigin(), -at);
    for (int y = 0; y < expected->GetHeight(); ++y)
      for (int x = 0; x < expected->GetWidth(); ++x)
        QCOMPARE(QColor(s.pixel(at + QPoint(x, y))), QColor(DibPixel(*expected, x, y)));
    QCOMPARE(QColor(s.pixel(at - QPoint(1, 1))), QColor(Qt::black));
  }

  // A long image at actual size: the view starts at the top, the wheel and
  // a drag move it, it stays inside the picture, and the cut lines are where
  // the full-size picture has them.
  void scrollingALongImage() {
    auto w = WindowWith(WriteImage(dir_.path(), QStringLiteral("long.png"), 40, 2000), 20);
    w->window->SetActualSize(true);
    MainWindow& window = *w->window;
    PreviewCanvas* canvas = w->c().canvas;
    const int view_h = canvas->Surface().Image().height();
    const int centre_x = (canvas->Surface().Image().width() - 40) / 2 + 20;
    QCOMPARE(window.ViewOrigin().y(), 0);
    QCOMPARE(PenRows(canvas->Surface().Image(), centre_x).first(), 100);  // 2000 / 20

    QWheelEvent down(QPointF(10, 10), canvas->mapToGlobal(QPointF(10, 10)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &down);
    // A notch: a tenth of the view.
    const int step = static_cast<int>(std::lround(canvas->contentsRect().height() / 10.0));
    QCOMPARE(window.ViewOrigin().y(), step);
    QCOMPARE(PenRows(canvas->Surface().Image(), centre_x).first(), 100 - step);
    // Row 0 of the canvas shows row `step` of the image (the ramp's green).
    QCOMPARE(qGreen(canvas->Surface().Image().pixel(centre_x, 0)), step * 255 / 1999);

    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(10, 200));
    QTest::mouseMove(canvas, QPoint(10, 100));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(10, 100));
    QCOMPARE(window.ViewOrigin().y(), step + 100);

    window.ScrollView(QPoint(0, 1000000));
    QCOMPARE(window.ViewOrigin().y(), 2000 - view_h);
    window.ScrollView(QPoint(0, -5000000));
    QCOMPARE(window.ViewOrigin().y(), 0);

    // Back to fitted: the whole picture again, 20 rows in 440-odd pixels.
    window.SetActualSize(false);
    QVERIFY(PenRows(canvas->Surface().Image(), canvas->Surface().Image().width() / 2).size() >= 19);
    QVERIFY(PenRows(canvas->Surface().Image(), canvas->Surface().Image().width() / 2).first() < 30);
  }

  void shortcutsSwitchFitAndActualSize() {
    auto w = WindowWith(WriteImage(dir_.path(), QStringLiteral("s.png"), 30, 900), 3);
    w->window->activateWindow();
    QTest::keyClick(w->window.get(), Qt::Key_1, Qt::ControlModifier);
    QVERIFY(w->window->ActualSize());
    QTest::keyClick(w->window.get(), Qt::Key_0, Qt::ControlModifier);
    QVERIFY(!w->window->ActualSize());
    // A new import shows the new image fitted.
    w->window->SetActualSize(true);
    LoadAndWait(*w->window, {WriteImage(dir_.path(), QStringLiteral("t.png"), 30, 90)});
    QVERIFY(!w->window->ActualSize());
  }

  // What the menu offers depends on what is loaded; "open output folder"
  // opens the last export's folder, else the source's when slices go there.
  void theMenuAndTheOutputFolder() {
    LoadedWindow w;
    auto menu = w.window->MakeCanvasMenu();
    auto action = [&](const char* name) {
      return menu->findChild<QAction*>(QString::fromUtf8(name));
    };
    for (const char* name : {"fit_action", "actual_size_action", "show_slices_action"})
      QVERIFY(!action(name)->isEnabled());

    const QString source = WriteImage(dir_.path(), QStringLiteral("f.png"), 20, 20);
    LoadAndWait(*w.window, {source});
    w.c().to_source_folder->setChecked(true);
    menu = w.window->MakeCanvasMenu();
    for (const char* name :
         {"fit_action", "actual_size_action", "show_slices_action", "open_output_folder_action"})
      QVERIFY(action(name)->isEnabled());
    QVERIFY(action("fit_action")->isChecked());
    action("open_output_folder_action")->trigger();
    QCOMPARE(w.opened_folders, QStringList{QFileInfo(source).absolutePath()});

    QTemporaryDir out;
    w.c().to_source_folder->setChecked(false);
    w.chosen_folder = out.path();
    w.window->ExportSlices();
    w.folder_opens = false;
    w.window->OpenOutputFolder();
    QCOMPARE(QFileInfo(w.opened_folders.last()).canonicalFilePath(),
             QFileInfo(out.path()).canonicalFilePath());
    QVERIFY(w.c().info_line->text().contains(QStringLiteral("无法打开文件夹")));
  }

  // Each slice drawn as the export writes it: cut where the export cuts,
  // mirrored and turned, under its file name; a long list is cut short
  // with the total said.
  void theSlicesWindow() {
    auto w = WindowWith(WriteNoise(dir_.path(), QStringLiteral("pic.png"), 60, 90), 3);
    w->c().cut_columns->click();
    w->c().column_count_box->Write(QStringLiteral("2"));
    w->c().mirror_horizontal->setChecked(true);
    w->c().angle_box->Write(QStringLiteral("90"));
    w->window->ShowSlices();
    SlicesWindow* slices = w->window->Slices();
    QVERIFY(slices != nullptr && slices->isVisible());
    QListWidget* list = slices->List();
    QCOMPARE(list->count(), 6);
    QCOMPARE(list->item(0)->text(), QStringLiteral("pic_1_1.JPG"));
    QCOMPARE(list->item(5)->text(), QStringLiteral("pic_3_2.JPG"));
    QVERIFY(list->item(1)->toolTip().contains(QStringLiteral("30 × 30")));

    DIB strip, slice;
    exporter::CutRowStrip(*w->state.working_image, {30, 30}, strip);
    exporter::CutSlice(strip, {30, 30}, slice);  // row 2, column 2
    exporter::SliceProcessing processing;
    processing.mirror_horizontal = 1;
    processing.rotate = true;
    processing.angle = 90;
    std::unique_ptr<DIB> expected = exporter::ProcessSlice(slice, processing);
    const QImage shown = list->item(3)->data(Qt::UserRole).value<QImage>();
    QCOMPARE(shown.size(), QSize(30, 30));
    // Shown scaled into its square cell.
    QCOMPARE(list->item(3)->icon().pixmap(QSize(160, 160)).size(), QSize(160, 160));
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x)
        QCOMPARE(QColor(shown.pixel(x, y)), QColor(DibPixel(*expected, x, y)));

    // A setting changed while the window is open shows at the next redraw;
    // a long list is cut short and says so.
    w->c().row_count_box->Write(QStringLiteral("400"));  // 90 of them have pixels
    w->c().column_count_box->Write(QStringLiteral("60"));
    w->window->RedrawPreview();
    QCOMPARE(list->count(), SlicesWindow::kLimit);
    QCOMPARE(slices->Summary()->text(),
             QStringLiteral("共 5400 个切片，显示前 %1 个").arg(SlicesWindow::kLimit));
  }
};

QTEST_MAIN(CanvasMenuTest)
#include "test_canvas_menu.moc"
