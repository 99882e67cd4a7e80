// Hand-placed cuts: the list's rules and history, dragging, adding and
// removing lines on the canvas (fitted and at actual size), snapping to the
// smart cut rule's row, the question before the grid or the files change,
// and the export: the command line's --cuts, byte for byte, with the
// manifest and the slices window following the same cuts.
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QUndoStack>

#include "app/cut_editor.h"
#include "app/hand_cuts.h"
#include "app/preview_canvas.h"
#include "app/preview_controller.h"
#include "app/slice_options_window.h"
#include "app/slices_window.h"
#include "app/window_request.h"
#include "app_test_support.h"
#include "export/export_run.h"
#include "export/manifest.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;

namespace {

using Cuts = std::vector<int32_t>;

// A page of noise rows (no row is quiet) with white gutters at `gutters`
// (each 10 rows high).
QString WriteGutteredPage(const QDir& dir, const QString& name, int width, int height,
                          const QList<int>& gutters) {
  QImage image(width, height, QImage::Format_RGB32);
  uint32_t seed = 7;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int v = static_cast<int>((seed >> 16) & 0xFF);
      image.setPixel(x, y, qRgb(v, 255 - v, (v * 3) & 0xFF));
    }
  }
  for (int top : gutters) {
    for (int y = top; y < top + 10 && y < height; ++y) {
      for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(255, 255, 255));
    }
  }
  const QString path = dir.filePath(name);
  if (!image.save(path, "PNG")) throw std::runtime_error("cannot write " + path.toStdString());
  return path;
}

QStringList CutsArgument(const Cuts& cuts) {
  QStringList rows;
  for (int32_t row : cuts) rows << QString::number(row);
  return {QStringLiteral("--cuts"), rows.join(QLatin1Char(','))};
}

}  // namespace

class HandCutsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;

  // A 200 × 2000 picture cut into 4 rows: the grid's cuts at 500, 1000 and
  // 1500.
  std::unique_ptr<LoadedWindow> FourRows(QSize window = QSize(540, 540)) {
    auto w = std::make_unique<LoadedWindow>(window);
    const QString page = WriteImage(dir_->path(), QStringLiteral("page.png"), 200, 2000);
    LoadAndWait(*w->window, {page});
    w->c().row_count_box->Write(QStringLiteral("4"));
    w->window->RedrawPreview();
    return w;
  }

  static PreviewController& Preview(LoadedWindow& w) { return w.window->Preview(); }
  static HandCuts& Hand(LoadedWindow& w) { return w.window->Preview().Hand(); }
  static CutPlacement Placement(LoadedWindow& w) {
    const std::optional<CutPlacement> placement = Preview(w).Placement();
    if (!placement) throw std::runtime_error("no row lines placed");
    return *placement;
  }
  // Where the line of the cut at `row` lies on the canvas.
  static QPoint LineOf(LoadedWindow& w, int32_t row) {
    const CutPlacement p = Placement(w);
    const std::optional<int> y = p.LineAt(row);
    if (!y) throw std::runtime_error("the line is out of view");
    return QPoint(p.picture.center().x(), *y);
  }
  static void Drag(LoadedWindow& w, QPoint from, QPoint to) {
    PreviewCanvas* canvas = w.c().canvas;
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, QPoint(from.x(), (from.y() + to.y()) / 2));
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
  }

 private slots:
  void initTestCase() {
    SetUpTestApplication();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  // The list stays strictly increasing inside the picture; each edit is one
  // step, and undoing the first gives the grid back.
  void theListKeepsItsOrderAndItsHistory() {
    HandCuts hand;
    const CutPicture picture{{"a.png"}, QSize(10, 400)};
    const Cuts grid = {100, 200, 300};
    QVERIFY(!hand.On(picture));
    hand.Grab(picture, grid, 1);
    hand.DragTo(20);  // stops below its upper neighbour
    QCOMPARE(hand.Cuts(), (Cuts{100, 101, 300}));
    hand.DragTo(999);  // and above its lower one
    QCOMPARE(hand.Cuts(), (Cuts{100, 299, 300}));
    hand.DragTo(250);
    hand.Release();
    QVERIFY(hand.On(picture));
    QCOMPARE(hand.Cuts(), (Cuts{100, 250, 300}));
    QCOMPARE(hand.Selected(), 250);

    hand.Grab(picture, grid, 0);  // let go where it began: no step
    hand.Release();
    QCOMPARE(hand.History().count(), 1);
    QVERIFY(hand.Add(picture, grid, 50));
    QVERIFY(!hand.Add(picture, grid, 50));   // a line is there
    QVERIFY(!hand.Add(picture, grid, 400));  // the picture's end
    QCOMPARE(hand.Cuts(), (Cuts{50, 100, 250, 300}));
    hand.Grab(picture, grid, 3);
    hand.DragOff();
    QCOMPARE(hand.Cuts(), (Cuts{50, 100, 250}));
    hand.DragTo(310);  // back on the picture
    hand.CancelDrag();
    QCOMPARE(hand.Cuts(), (Cuts{50, 100, 250, 300}));
    hand.Grab(picture, grid, 3);
    hand.DragOff();
    hand.Release();
    hand.Remove(picture, grid, 0);
    QCOMPARE(hand.Cuts(), (Cuts{100, 250}));

    QStringList told;
    connect(&hand, &HandCuts::Told, this, [&](const QString& entry) { told << entry; });
    for (int i = 0; i < 4; ++i) hand.Undo();
    QVERIFY(!hand.On(picture));  // the grid again
    QCOMPARE(told.last(), QStringLiteral("已撤销：第 200 行的切线移到了第 250 行"));
    hand.Redo();
    QCOMPARE(hand.Cuts(), (Cuts{100, 250, 300}));
    // Another picture starts from its own grid, the old history forgotten.
    const CutPicture other{{"b.png"}, QSize(10, 90)};
    QVERIFY(hand.Add(other, {30, 60}, 10));
    QVERIFY(!hand.On(picture) && hand.On(other));
    QCOMPARE(hand.Cuts(), (Cuts{10, 30, 60}));
    QCOMPARE(hand.History().count(), 1);
  }

  // Fitted: a line dragged moves to the row under the pointer; Ctrl+Z and
  // Ctrl+Shift+Z undo and redo the move, the information line telling each.
  void dragALineFitted() {
    auto w = FourRows();
    QCOMPARE(Preview(*w).ShownCuts(), (Cuts{500, 1000, 1500}));
    QVERIFY(!Hand(*w).Any());
    const QPoint from = LineOf(*w, 1000);
    // Over a line the pointer shows it can be moved up or down.
    auto hover = [&](QPoint at) {
      QMouseEvent move(QEvent::MouseMove, at, w->c().canvas->mapToGlobal(at), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(w->c().canvas, &move);
      return w->c().canvas->cursor().shape();
    };
    QCOMPARE(hover(from + QPoint(0, 2)), Qt::SizeVerCursor);
    QCOMPARE(hover(from + QPoint(0, 40)), Qt::ArrowCursor);
    // Esc during a drag puts the line back, the window stays.
    QTest::mousePress(w->c().canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(w->c().canvas, from + QPoint(0, 50));
    QVERIFY(Hand(*w).Any());
    QTest::keyClick(w->window.get(), Qt::Key_Escape);
    QTest::mouseRelease(w->c().canvas, Qt::LeftButton, {}, from + QPoint(0, 50));
    QVERIFY(!Hand(*w).Any() && w->window->isVisible());
    const QPoint to = from + QPoint(0, 30);
    Drag(*w, from, to);
    const int32_t row = Placement(*w).RowAt(to.y());
    QVERIFY(row > 1000);
    QCOMPARE(Hand(*w).Cuts(), (Cuts{500, row, 1500}));
    QVERIFY(w->c().info_line->text().contains(QStringLiteral("移到了第 %1 行").arg(row)));
    // The line is drawn where it was let go, in amber (the one last moved).
    const QImage& s = w->c().canvas->Surface().Image();
    const qreal ratio = w->c().canvas->devicePixelRatioF();
    QCOMPARE(QColor(s.pixel(QPoint(to.x(), *Placement(*w).LineAt(row)) * ratio)),
             QColor(255, 160, 0));

    QTest::keyClick(w->window.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!Hand(*w).Any());
    QVERIFY(w->c().info_line->text().startsWith(QStringLiteral("已撤销")));
    QTest::keyClick(w->window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Hand(*w).Cuts(), (Cuts{500, row, 1500}));
    QTest::keyClick(w->window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(w->window.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Hand(*w).Cuts(), (Cuts{500, row, 1500}));
  }

  // The grid's lines lie where the lines are grabbed, fitted and at actual
  // size; on a picture shown flipped top to bottom too, where both stay
  // at the rows of the unflipped picture (an uneven pixel grid shows it).
  void theGridsLinesAreWhereTheyAreGrabbed() {
    for (bool actual : {false, true}) {
      for (bool flipped : {false, true}) {
        auto w = FourRows();
        QTest::mouseClick(w->c().row_pixels_radio, Qt::LeftButton);
        w->c().row_pixels_box->Write(QStringLiteral("150"));
        w->c().mirror_vertical->setChecked(flipped);
        w->window->SetActualSize(actual);
        w->window->RedrawPreview();
        const qreal ratio = w->c().canvas->devicePixelRatioF();
        const QImage& s = w->c().canvas->Surface().Image();
        int checked = 0;
        for (int32_t cut : Preview(*w).ShownCuts()) {
          const std::optional<int> y = Placement(*w).LineAt(cut);
          if (!y) continue;
          ++checked;
          const QPoint at = QPoint(Placement(*w).picture.center().x(), *y) * ratio;
          QVERIFY2(s.pixel(at) == qRgb(0, 136, 255), qPrintable(QString::number(cut)));
        }
        QVERIFY(checked >= 2);
      }
    }
  }

  // At actual size one row is one pixel: the line lands on the exact row;
  // a press beside the lines still scrolls the view.
  void dragALineAtActualSize() {
    auto w = FourRows();
    w->window->SetActualSize(true);
    w->window->ScrollView(QPoint(0, 400));
    const qreal ratio = w->c().canvas->devicePixelRatioF();
    const QPoint from = LineOf(*w, 500);
    Drag(*w, from, from + QPoint(0, 37));
    QCOMPARE(Hand(*w).Cuts(), (Cuts{500 + static_cast<int32_t>(37 * ratio), 1000, 1500}));
    const QPoint origin = w->window->ViewOrigin();
    const QPoint calm = from + QPoint(0, 100);
    QTest::mousePress(w->c().canvas, Qt::LeftButton, {}, calm);
    QTest::mouseMove(w->c().canvas, calm - QPoint(0, 20));
    QTest::mouseRelease(w->c().canvas, Qt::LeftButton, {}, calm - QPoint(0, 20));
    QCOMPARE(w->window->ViewOrigin(), origin + QPoint(0, static_cast<int>(20 * ratio)));
    QCOMPARE(Hand(*w).History().count(), 1);
  }

  // Double-click adds a line; Delete removes the line last grabbed or
  // added; a line dragged off the picture is removed.
  void addAndRemoveLines() {
    auto w = FourRows();
    w->window->SetActualSize(true);
    w->window->ScrollView(QPoint(0, 300));
    const QPoint at = LineOf(*w, 500) - QPoint(0, 150);
    QTest::mouseDClick(w->c().canvas, Qt::LeftButton, {}, at);
    const int32_t added = Placement(*w).RowAt(at.y());
    QCOMPARE(Hand(*w).Cuts(), (Cuts{added, 500, 1000, 1500}));
    QTest::keyClick(w->window.get(), Qt::Key_Delete);
    QCOMPARE(Hand(*w).Cuts(), (Cuts{500, 1000, 1500}));
    // Off the picture: out of the canvas at actual size.
    Drag(*w, LineOf(*w, 500), QPoint(LineOf(*w, 500).x(), -30));
    QCOMPARE(Hand(*w).Cuts(), (Cuts{1000, 1500}));
    QVERIFY(w->c().info_line->text().contains(QStringLiteral("删去了第 500 行的切线")));
    QCOMPARE(Hand(*w).History().count(), 3);
    // Fitted, above the picture is off it.
    w->window->SetActualSize(false);
    w->window->RedrawPreview();
    const CutPlacement fitted = Placement(*w);
    Drag(*w, LineOf(*w, 1500), QPoint(fitted.picture.center().x(), fitted.picture.bottom() + 20));
    QCOMPARE(Hand(*w).Cuts(), (Cuts{1000}));
  }

  // With smart cuts on, a moved line snaps to a quiet row within reach (the
  // rule's search from the bottom of the reach up); off, it stays put.
  void movedLinesSnapWithSmartCuts() {
    for (bool smart : {false, true}) {
      LoadedWindow w;
      const QString page =
          WriteGutteredPage(QDir(dir_->path()), QStringLiteral("noise.png"), 120, 1200, {300, 700});
      LoadAndWait(*w.window, {page});
      SliceOptions options;
      options.smart = smart;
      w.window->Preview().SetSliceOptions(options);
      w.c().row_count_box->Write(QStringLiteral("2"));
      w.window->SetActualSize(true);
      w.window->ScrollView(QPoint(0, 500));
      w.window->RedrawPreview();
      const Cuts grid = Preview(w).ShownCuts();
      QCOMPARE(grid.size(), size_t{1});
      const CutPlacement placement = Placement(w);
      const QPoint from = LineOf(w, grid[0]);
      // The pointer at row 712: the gutter 700 … 709 lies within reach.
      const int y = *placement.LineAt(712);
      Drag(w, from, QPoint(from.x(), y));
      QCOMPARE(Hand(w).Cuts(), (Cuts{smart ? 709 : 712}));
      // The export takes the list as placed: smart cuts off, the cuts set.
      const auto request = WindowRequest(w.c(), w.window->CurrentSliceOptions(), w.state.file_list,
                                         {}, Preview(w).CutsForExport());
      QCOMPARE(request.cuts, Hand(w).Cuts());
      QVERIFY(!request.smart.on && tamberlo::exporter::Validate(request).ok());
    }
  }

  // Changing the row grid or loading other images asks first: no keeps the
  // cuts and puts the control back; yes discards them.
  void theGridAsksBeforeDiscarding() {
    auto w = FourRows();
    const QPoint from = LineOf(*w, 1000);
    Drag(*w, from, from + QPoint(0, 20));
    const Cuts placed = Hand(*w).Cuts();
    w->answer_yes = false;
    w->c().row_count_box->Write(QStringLiteral("6"));
    QCOMPARE(w->questions.size(), 1);
    QCOMPARE(w->c().row_count_box->text(), QStringLiteral("4"));
    QTest::mouseClick(w->c().row_pixels_radio, Qt::LeftButton);
    QCOMPARE(w->questions.size(), 2);
    QVERIFY(w->c().row_count_radio->isChecked());
    QVERIFY(w->c().row_count_box->isEnabled() && !w->c().row_pixels_box->isEnabled());
    const QString other = WriteImage(dir_->path(), QStringLiteral("other.png"), 50, 50);
    w->window->LoadImageList({other});
    QCOMPARE(w->questions.size(), 3);
    QCOMPARE(w->state.file_list.size(), size_t{1});
    QVERIFY(!w->state.file_list.front().ends_with("other.png"));
    QCOMPARE(Hand(*w).Cuts(), placed);
    // The column grid and the processing do not ask.
    w->c().column_count_box->Write(QStringLiteral("3"));
    QTest::mouseClick(w->c().mirror_horizontal, Qt::LeftButton);
    QCOMPARE(w->questions.size(), 3);
    QCOMPARE(Hand(*w).Cuts(), placed);

    w->answer_yes = true;
    w->c().row_count_box->Write(QStringLiteral("6"));
    QCOMPARE(w->questions.size(), 4);
    QVERIFY(!Hand(*w).Any());
    QCOMPARE(w->c().row_count_box->text(), QStringLiteral("6"));
    w->c().row_count_box->Write(QStringLiteral("5"));  // nothing left to discard
    QCOMPARE(w->questions.size(), 4);
  }

  // A picture the options shape (here resized to 100 pixels wide) is cut
  // after shaping, which the canvas does not show: its lines stay the
  // grid's, and cuts placed before apply again once it is not shaped.
  void aShapedPictureKeepsTheGrid() {
    auto w = FourRows();
    const QPoint from = LineOf(*w, 1000);
    Drag(*w, from, from + QPoint(0, 20));
    const Cuts placed = Hand(*w).Cuts();
    SliceOptions options;
    options.max_width = 100;
    Preview(*w).SetSliceOptions(options);
    w->window->RedrawPreview();
    QVERIFY(!Preview(*w).Placement());
    QVERIFY(Preview(*w).CutsForExport().empty());
    Drag(*w, from, from + QPoint(0, 40));
    QCOMPARE(Hand(*w).Cuts(), placed);
    Preview(*w).SetSliceOptions(SliceOptions());
    w->window->RedrawPreview();
    QCOMPARE(Preview(*w).CutsForExport(), placed);
  }

  // While an export runs the lines cannot be moved; undo works after it.
  void theLinesAreLockedDuringAnExport() {
    auto w = FourRows();
    w->chosen_folder = dir_->path() + QStringLiteral("/locked");
    QVERIFY(QDir().mkpath(w->chosen_folder));
    const QPoint from = LineOf(*w, 500);
    Drag(*w, from, from + QPoint(0, 10));
    const Cuts placed = Hand(*w).Cuts();
    bool tried = false;
    w->between_slices = [&] {
      if (tried || !w->window->ExportRunning()) return;
      tried = true;
      Drag(*w, LineOf(*w, 1000), LineOf(*w, 1000) + QPoint(0, 15));
      QTest::keyClick(w->window.get(), Qt::Key_Z, Qt::ControlModifier);
    };
    w->window->ExportSlices();
    QVERIFY(tried);
    QCOMPARE(Hand(*w).Cuts(), placed);
    QCOMPARE(FolderDigests(w->chosen_folder).size(), 4);
    w->window->activateWindow();  // the progress window had the focus
    QVERIFY(QTest::qWaitForWindowActive(w->window.get()));
    QTest::keyClick(w->window.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!Hand(*w).Any());
  }

  // The window's export with hand-placed cuts writes what tamberlo-cli
  // writes with --cuts; the slices window shows those slices, and the
  // manifest of the window's request records the cuts as the command
  // line's does.
  void theExportIsTheCommandLinesCuts_data() {
    QTest::addColumn<bool>("png");
    QTest::addColumn<bool>("stitch");
    QTest::newRow("png, two columns") << true << false;
    QTest::newRow("jpg 90, flipped") << false << false;
    QTest::newRow("png, stitched") << true << true;
  }
  void theExportIsTheCommandLinesCuts() {
    QFETCH(bool, png);
    QFETCH(bool, stitch);
    QDir dir(dir_->path());
    const QString run = dir.filePath(QStringLiteral("run%1%2").arg(png).arg(stitch));
    const QString window_out = run + QStringLiteral("/window");
    const QString cli_out = run + QStringLiteral("/cli");
    QVERIFY(dir.mkpath(window_out) && dir.mkpath(cli_out));
    QStringList pages = {WriteImage(QDir(run), QStringLiteral("pic.png"), 120, 900)};
    if (stitch) pages << WriteImage(QDir(run), QStringLiteral("next.png"), 120, 500);

    LoadedWindow w;
    if (stitch) {
      SliceOptions options;
      options.stitch = true;
      w.window->Preview().SetSliceOptions(options);
    }
    LoadAndWait(*w.window, pages);
    QTRY_VERIFY(!w.window->BuildingStrip());
    w.c().row_count_box->Write(QStringLiteral("3"));
    QStringList args = {QStringLiteral("slice")};
    args << pages;
    if (png) {
      w.c().column_count_box->Write(QStringLiteral("2"));
      w.c().format_list->setCurrentIndex(1);
      args << QStringLiteral("--cols") << QStringLiteral("2") << QStringLiteral("--format")
           << QStringLiteral("png");
    } else {
      w.c().mirror_vertical->setChecked(true);
      w.c().quality_list->setCurrentIndex(w.c().quality_list->findText(QStringLiteral("90")));
      args << QStringLiteral("--flip-v") << QStringLiteral("--quality") << QStringLiteral("90");
    }
    if (stitch) args << QStringLiteral("--stitch");
    w.window->RedrawPreview();
    const Cuts grid = Preview(w).ShownCuts();
    QCOMPARE(grid.size(), size_t{2});
    Drag(w, LineOf(w, grid[0]), LineOf(w, grid[0]) + QPoint(0, 9));
    QTest::mouseDClick(
        w.c().canvas, Qt::LeftButton, {},
        LineOf(w, grid[1]) + QPoint(0, Placement(w).picture.bottom() - LineOf(w, grid[1]).y()) / 2);
    const Cuts cuts = Hand(w).Cuts();
    QCOMPARE(cuts.size(), size_t{3});
    QVERIFY(cuts[0] != grid[0]);

    if (!stitch) {
      w.window->ShowSlices();
      QCOMPARE(w.window->Slices()->List()->count(), png ? 8 : 4);
    }
    w.chosen_folder = window_out;
    w.window->ExportSlices();
    QVERIFY2(w.c().info_line->text().startsWith(QStringLiteral("导出完成")),
             qPrintable(w.c().info_line->text()));
    args << CutsArgument(cuts) << QStringLiteral("--out") << cli_out << QStringLiteral("--manifest")
         << cli_out + QStringLiteral("/m.json") << QStringLiteral("--quiet");
    const QString failed = CliFailure(args);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QMap<QString, QByteArray> expected = FolderDigests(cli_out);
    expected.remove(QStringLiteral("m.json"));
    QCOMPARE(expected.size(), png ? 8 : 4);
    QCOMPARE(FolderDigests(window_out), expected);

    // The window's request, as the export reads it, with a manifest.
    const QString again = run + QStringLiteral("/again");
    QVERIFY(QDir().mkpath(again));
    auto request =
        WindowRequest(w.c(), w.window->CurrentSliceOptions(), w.state.file_list,
                      QFile::encodeName(again).toStdString(), Preview(w).CutsForExport());
    request.manifest_path = QFile::encodeName(again + QStringLiteral("/m.json")).toStdString();
    tamberlo::exporter::ExportHooks hooks;
    tamberlo::exporter::Manifest manifest;
    tamberlo::exporter::RunControl control;
    control.manifest = &manifest;
    tamberlo::exporter::ExportRun(request, hooks, control).Run();
    QCOMPARE(manifest.sources.size(), size_t{1});
    QCOMPARE(manifest.sources.front().cuts, cuts);
    QFile file(cli_out + QStringLiteral("/m.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray recorded = QJsonDocument::fromJson(file.readAll())
                                    .object()[QStringLiteral("sources")]
                                    .toArray()
                                    .first()
                                    .toObject()[QStringLiteral("cuts")]
                                    .toArray();
    QCOMPARE(recorded.size(), 3);
    for (int i = 0; i < 3; ++i) QCOMPARE(recorded[i].toInt(), cuts[static_cast<size_t>(i)]);
  }
};

QTEST_MAIN(HandCutsTest)
#include "test_hand_cuts.moc"
