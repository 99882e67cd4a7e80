// The preview canvas: picture, cut lines and names read back from the
// canvas's own pixels; the export button; the line positions' fast path.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <set>

#include "app/image_loader.h"
#include "app/preview_canvas.h"
#include "app_test_support.h"
#include "preview/canvas_surface.h"
#include "preview/cut_lines.h"

using namespace tamberlo;
using namespace tamberlo::app;
using namespace tamberlo::app::testing;

namespace {

// The cut lines' colour as read back from the surface; any run of pixels in exactly this colour
// counts as a drawn line.
const QRgb kPen = qRgb(0, 136, 255);

// Only the red, green and blue bytes are compared, so a pixel's alpha never stops it from matching
// the pen.
bool IsPen(QRgb p) { return (p & 0xFFFFFF) == (kPen & 0xFFFFFF); }

// Rows of `area` whose every pixel inside it is in the pen colour.
QList<int> HorizontalLines(const QImage& s, QRect area) {
  // A row counts only if every pixel from left to right is pen-coloured, and the inner loop stops
  // at the first pixel that is not. With the whole surface as `area`, a line that stops at the
  // picture's edge is not found.
  QList<int> rows;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    bool all = true;
    for (int x = area.left(); x <= area.right() && all; ++x) all = IsPen(s.pixel(x, y));
    if (all) rows << y;
  }
  return rows;
}

// The same rule as HorizontalLines, turned: a column counts only if every pixel from top to bottom
// within `area` is pen-coloured.
QList<int> VerticalLines(const QImage& s, QRect area) {
  QList<int> columns;
  for (int x = area.left(); x <= area.right(); ++x) {
    bool all = true;
    for (int y = area.top(); y <= area.bottom() && all; ++y) all = IsPen(s.pixel(x, y));
    if (all) columns << x;
  }
  return columns;
}

// Counts pen pixels over the whole surface, margins included; zero means nothing anywhere was
// drawn in the line colour.
int CountPen(const QImage& s) {
  int n = 0;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) n += IsPen(s.pixel(x, y));
  return n;
}

// White pixels inside a rectangle (nearly white: allowing for smoothed glyphs).
int WhiteIn(const QImage& s, QRect area) {
  // A pixel counts when each channel is at least 200, so the anti-aliased edges of light text are
  // counted as well as its solid strokes.
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = s.pixel(x, y);
      n += qRed(p) >= 200 && qGreen(p) >= 200 && qBlue(p) >= 200;
    }
  }
  return n;
}

}  // namespace

// Each slot builds its own window, so no state passes from one case to the next except image files
// written into `dir_`, which lives as long as this object.
class PreviewTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  // A window whose canvas is 440 pixels high (and 235 wide) with one image
  // loaded and the redraw done.
  std::unique_ptr<LoadedWindow> WindowWithImage(int width, int height) {
    // The height is set as the canvas's 440 plus 8 and 75 for the rest of the window;
    // threeRowsOnA440HighCanvas checks that the canvas really comes out at 440.
    auto w = std::make_unique<LoadedWindow>(QSize(540, 440 + 8 + 75));
    LoadAndWait(*w->window,
                {WriteImage(dir_.path(), QStringLiteral("base.name.png"), width, height)});
    return w;
  }

 private slots:
  void initTestCase() {
    SetUpTestApplication();
    // Runs once before any case; every later WriteImage into `dir_` depends on this directory
    // existing.
    QVERIFY(dir_.isValid());
  }

  // The picture is drawn 131 x 438 at (51, 0) of the 233 x 438 surface.
  void threeRowsOnA440HighCanvas() {
    // A 300 x 1000 picture fitted to the 233 x 438 surface scales by 438 / 1000 = 0.438, giving a
    // width of 131.4, kept as 131. Centred, it starts at x = (233 - 131) / 2 = 51.
    auto w = WindowWithImage(300, 1000);
    QCOMPARE(w->c().canvas->height(), 440);
    QCOMPARE(w->c().canvas->Surface().PictureRect(), QRect(51, 0, 131, 438));
    w->c().row_count_box->Write(QStringLiteral("3"));
    w->window->RedrawPreview();
    const QImage& s = w->c().canvas->Surface().Image();
    // Three rows over 438 pixels are 146 apart. The picture's top is 0, so the lines fall at 146
    // and 292.
    QCOMPARE(HorizontalLines(s, QRect(51, 0, 131, 438)), (QList<int>{146, 292}));
    // Scanning the whole surface finds no row, because each line stops at the picture's edges (x
    // from 51 to 181) and leaves the margins unmarked.
    QCOMPARE(HorizontalLines(s, s.rect()), QList<int>{});  // not into the margins
    QVERIFY(VerticalLines(s, s.rect()).isEmpty());
    // The base name in white with its top-left corner at (14, 14).
    QVERIFY(WhiteIn(s, QRect(14, 14, 80, 14)) > 10);
    // Nothing white above row 14, and nothing white left of column 14 in the next 14 rows, pins
    // the name's top-left corner at exactly (14, 14).
    QCOMPARE(WhiteIn(s, QRect(0, 0, s.width(), 14)), 0);
    QCOMPARE(WhiteIn(s, QRect(0, 14, 14, 14)), 0);
    QVERIFY(w->c().export_button->isEnabled());
  }

  void oneRowAndOneColumnDrawNoLines() {
    auto w = WindowWithImage(300, 1000);
    w->window->RedrawPreview();
    // With the default single row and single column there are no interior cuts, so no pixel
    // anywhere is in the pen colour.
    QCOMPARE(CountPen(w->c().canvas->Surface().Image()), 0);
  }

  void pixelModeLines() {
    auto w = WindowWithImage(300, 1000);
    QTest::mouseClick(w->c().row_pixels_radio, Qt::LeftButton);
    w->c().row_pixels_box->Write(QStringLiteral("300"));
    // 1000 / 300 = 3.33 rows, rounded up to 4, so the count field follows the pixel field.
    QCOMPARE(w->c().row_count_box->text(), QStringLiteral("4"));
    w->window->RedrawPreview();
    // At a scale of 0.438, the cuts at 300, 600 and 900 become 131.4, 262.8 and 394.2. All three
    // are truncated rather than rounded: 262.8 lands on 262.
    QCOMPARE(HorizontalLines(w->c().canvas->Surface().Image(), QRect(51, 0, 131, 438)),
             (QList<int>{131, 262, 394}));
  }

  void aNewDrawingReplacesTheOldLines() {
    auto w = WindowWithImage(300, 1000);
    w->c().column_count_box->Write(QStringLiteral("3"));
    w->window->RedrawPreview();
    const QRect picture(51, 0, 131, 438);
    // 131 / 3 = 43.67, so the columns fall at 51 + 43.67 = 94.67 and 51 + 87.33 = 138.33,
    // truncated to 94 and 138.
    QCOMPARE(VerticalLines(w->c().canvas->Surface().Image(), picture), (QList<int>{94, 138}));
    w->c().column_count_box->Write(QStringLiteral("4"));
    w->window->RedrawPreview();
    // At a quarter of 131, which is 32.75, the columns fall at 83.75, 116.5 and 149.25, giving 83,
    // 116 and 149. The earlier 94 and 138 have to be gone, or the list would hold them as well.
    QCOMPARE(VerticalLines(w->c().canvas->Surface().Image(), picture), (QList<int>{83, 116, 149}));
  }

  void theTimerRedrawsOnce() {
    auto w = WindowWithImage(300, 1000);
    w->c().row_count_box->Write(QStringLiteral("2"));
    // Writing the field alone draws nothing at once; the redraw comes later. QTRY polls until the
    // line appears or 3000 ms pass, and 438 / 2 = 219.
    QCOMPARE(CountPen(w->c().canvas->Surface().Image()), 0);  // not yet
    QTRY_COMPARE_WITH_TIMEOUT(
        HorizontalLines(w->c().canvas->Surface().Image(), QRect(51, 0, 131, 438)),
        (QList<int>{219}), 3000);
  }

  // A small picture leaves black margins; the lines divide the picture, and
  // none falls in the margins.
  void linesDivideThePictureNotTheCanvas() {
    auto w = WindowWithImage(60, 90);
    w->c().row_count_box->Write(QStringLiteral("3"));
    w->c().column_count_box->Write(QStringLiteral("3"));
    w->window->RedrawPreview();
    const QImage& s = w->c().canvas->Surface().Image();
    const QRect picture = w->c().canvas->Surface().PictureRect();
    // A 60 x 90 picture is not enlarged. It is centred at ((233 - 60) / 2, (438 - 90) / 2) = (86,
    // 174), with integer division.
    QCOMPARE(picture, QRect(86, 174, 60, 90));
    // Thirds of 60 and 90 are 20 and 30, so the cuts are measured from the picture's corner (86,
    // 174): columns 106 and 126, rows 204 and 234.
    QCOMPARE(VerticalLines(s, picture), (QList<int>{106, 126}));
    QCOMPARE(HorizontalLines(s, picture), (QList<int>{204, 234}));
    int outside = 0;
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x)
        outside += !picture.contains(x, y) && IsPen(s.pixel(x, y));
    QCOMPARE(outside, 0);
  }

  void mirrorIsShownAndGreyIsNot() {
    auto w = WindowWithImage(60, 90);
    w->window->RedrawPreview();
    // copy() keeps the pixels as they are now, so later comparisons are made against the drawing
    // before the clicks, not against the surface's current image.
    const QImage plain = w->c().canvas->Surface().Image().copy();
    // The same centring formula as PictureRect uses for a picture that is not enlarged, which
    // gives the picture's top-left pixel at (86, 174).
    const QPoint origin((plain.width() - 60) / 2, (plain.height() - 90) / 2);
    QCOMPARE(QColor(plain.pixel(origin)), QColor(0, 0, 90));

    QTest::mouseClick(w->c().grey, Qt::LeftButton);
    // Ticking grey leaves every pixel of the canvas exactly as it was.
    QCOMPARE(w->c().canvas->Surface().Image(), plain);

    QTest::mouseClick(w->c().mirror_horizontal, Qt::LeftButton);
    // After the click the top-left pixel holds a different colour, with red 255 instead of 0,
    // which shows the mirrored picture.
    QCOMPARE(QColor(w->c().canvas->Surface().Image().pixel(origin)), QColor(255, 0, 90));
  }

  // A rotation turns each slice, not the picture: the canvas shows it as
  // without one, with the same cut lines, and a badge in its bottom-right
  // corner says how each slice is turned.
  void aRotationShowsThePictureUnturnedWithABadge() {
    auto w = WindowWithImage(60, 90);
    w->c().row_count_box->Write(QStringLiteral("3"));
    w->window->RedrawPreview();
    const QImage plain = w->c().canvas->Surface().Image().copy();
    w->c().angle_box->Write(QStringLiteral("90"));
    // Writing an angle is enough to tick the rotate box.
    QVERIFY(w->c().rotate->isChecked());
    w->window->RedrawPreview();
    const QImage& s = w->c().canvas->Surface().Image();
    // The badge is looked for in the bottom-right 120 x 24 pixels of the surface.
    const QRect badge(s.width() - 120, s.height() - 24, 120, 24);
    QVERIFY(WhiteIn(s, badge) > 20);
    QCOMPARE(WhiteIn(plain, badge), 0);
    // Every row above the badge matches the unrotated drawing pixel for pixel, so the picture and
    // its cut lines are unchanged.
    for (int y = 0; y < badge.top(); ++y)
      for (int x = 0; x < s.width(); ++x) QCOMPARE(s.pixel(x, y), plain.pixel(x, y));
    // A whole turn is no turn: no badge.
    w->c().angle_box->Write(QStringLiteral("360"));
    w->window->RedrawPreview();
    // At 360 degrees the whole surface equals the drawing without any angle, which proves no badge
    // is drawn.
    QCOMPARE(w->c().canvas->Surface().Image(), plain);
  }

  void untickingCutPreviewShowsThePlainImage() {
    auto w = WindowWithImage(60, 90);
    QTest::mouseClick(w->c().mirror_horizontal, Qt::LeftButton);
    w->c().row_count_box->Write(QStringLiteral("3"));
    w->window->RedrawPreview();
    QVERIFY(CountPen(w->c().canvas->Surface().Image()) > 0);
    // The click alone redraws, with no call to RedrawPreview: the lines go, and the mirror is no
    // longer applied to the picture.
    QTest::mouseClick(w->c().cut_preview, Qt::LeftButton);
    const QImage& s = w->c().canvas->Surface().Image();
    QCOMPARE(CountPen(s), 0);
    const QPoint origin((s.width() - 60) / 2, (s.height() - 90) / 2);
    QCOMPARE(QColor(s.pixel(origin)), QColor(0, 0, 90));  // unmirrored
    // Ticking it again redraws.
    QTest::mouseClick(w->c().cut_preview, Qt::LeftButton);
    QVERIFY(CountPen(w->c().canvas->Surface().Image()) > 0);
  }

  void theExportButtonWaitsForADrawingRedraw() {
    LoadedWindow w;
    w.window->RedrawPreview();  // nothing loaded: nothing drawn
    // With no image loaded a redraw draws nothing, and Export stays disabled.
    QVERIFY(!w.c().export_button->isEnabled());
    QTest::mouseClick(w.c().cut_preview, Qt::LeftButton);  // unticked
    LoadAndWait(*w.window, {WriteImage(dir_.path(), QStringLiteral("x.png"), 10, 10)});
    w.window->RedrawPreview();
    // A loaded image redrawn with the cut preview unticked still leaves Export disabled; only the
    // redraw that ticking causes, in the next step, enables it.
    QVERIFY(!w.c().export_button->isEnabled());
    QTest::mouseClick(w.c().cut_preview, Qt::LeftButton);  // ticked: redraws
    QVERIFY(w.c().export_button->isEnabled());
  }

  void severalImagesListTheirNames() {
    LoadedWindow w;
    // This unticks the box, yet the redraw below still draws the names and enables Export.
    QTest::mouseClick(w.c().cut_preview, Qt::LeftButton);  // plays no part here
    QStringList paths;
    for (const char* name : {"one.a.png", "two.png", "three.png"}) {
      paths << WriteImage(dir_.path(), QString::fromLatin1(name), 4, 4);
    }
    LoadAndWait(*w.window, paths);
    w.window->RedrawPreview();
    QVERIFY(w.c().export_button->isEnabled());
    const QImage& s = w.c().canvas->Surface().Image();
    // The names are drawn 14 pixels apart, in strips 60 wide starting at x = 14 with tops at 14,
    // 28 and 42.
    for (int top : {14, 28, 42}) QVERIFY(WhiteIn(s, QRect(14, top, 60, 12)) > 5);
    // Nothing white from row 57 down, so exactly three names are drawn and nothing follows them.
    QCOMPARE(WhiteIn(s, QRect(0, 57, s.width(), s.height() - 57)), 0);
    // The watermark shows around the names.
    int marked = 0;
    // Below the names, pixels whose red is between 1 and 15 are counted as the faint watermark,
    // and more than 100 are required.
    for (int y = 60; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x)
        marked += qRed(s.pixel(x, y)) > 0 && qRed(s.pixel(x, y)) <= 15;
    QVERIFY(marked > 100);
    // Unticking the box now shows the empty working image: black only.
    QTest::mouseClick(w.c().cut_preview, Qt::LeftButton);
    QTest::mouseClick(w.c().cut_preview, Qt::LeftButton);
    QVERIFY(w.c().cut_preview->isChecked() == false);
    const QImage& after = w.c().canvas->Surface().Image();
    // Every byte of the image must be 0 or 0xFF, so a full alpha byte passes alongside zero colour
    // bytes.
    QVERIFY(std::all_of(after.constBits(), after.constBits() + after.sizeInBytes(),
                        [](uchar b) { return b == 0 || b == 0xFF; }));
  }

  void pictureFitting_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("smaller: centred, never enlarged")
        << QSize(60, 90) << QSize(233, 438) << QRect(86, 174, 60, 90);
    // 455 / 40000 = 0.011375, so the width is 1080 x 0.011375 = 12.3, giving 12, and x = (233 -
    // 12) / 2 = 110.
    QTest::newRow("long: fits the height")
        << QSize(1080, 40000) << QSize(233, 455) << QRect(110, 0, 12, 455);
    // The scale is 200 / 1000 = 0.2, giving a 200 x 20 picture and y = (400 - 20) / 2 = 190.
    QTest::newRow("wide: fits the width")
        << QSize(1000, 100) << QSize(200, 400) << QRect(0, 190, 200, 20);
  }
  void pictureFitting() {
    QFETCH(QSize, picture);
    QFETCH(QSize, area);
    QFETCH(QRect, expected);
    QCOMPARE(preview::FittedRect(picture, area), expected);
  }

  void aLargeDibIsReducedForShowing() {
    DIB image;
    QVERIFY(image.Create(100, 9000, 24, 0x0000FF));  // red in 0x00BBGGRR
    const preview::Picture picture = preview::PictureFromDib(image.Block(), image.BlockSize());
    QCOMPARE(picture.natural, QSize(100, 9000));
    QVERIFY(picture.image.height() <= preview::Picture::kMaxStoredSide);
    QCOMPARE(QColor(picture.image.pixel(10, 10)), QColor(255, 0, 0));
  }

  // Large pictures are reduced on several threads: every stored pixel is
  // still the plain average of its block (checked against that rule on a
  // picture of noise, odd-sized so the last blocks are partial).
  void aLargeReductionIsTheBlockAverage() {
    DIB image;
    QVERIFY(image.Create(4101, 1031, 24, 0));
    uint32_t seed = 12345;
    for (int y = 0; y < 1031; ++y)
      for (int x = 0; x < 4101; ++x) {
        // A linear congruential step; its top 24 bits, seed >> 8, give each pixel a repeatable
        // noise value.
        seed = seed * 1664525u + 1013904223u;
        image.SetPixel(x, y, seed >> 8);
      }
    const preview::Picture picture =
        preview::PictureFromDib(image.Block(), image.BlockSize(), 1000);
    const int factor = 5;  // ceil(4101 / 1000)
    // With a factor of 5, 4101 / 5 = 820.2 and 1031 / 5 = 206.2, both rounded up. The last column
    // block covers only x = 4100, and the last row block only y = 1030.
    QCOMPARE(picture.image.size(), QSize(821, 207));
    // Every 13th output row is checked, to keep the run short; every column in those rows is
    // compared.
    for (int oy = 0; oy < picture.image.height(); oy += 13) {
      for (int ox = 0; ox < picture.image.width(); ++ox) {
        uint64_t r = 0, g = 0, b = 0, n = 0;
        // std::min cuts the last blocks short, and `n` counts only the pixels actually summed, so
        // a one-pixel block averages to that pixel alone.
        for (int y = oy * factor; y < std::min(1031, (oy + 1) * factor); ++y)
          for (int x = ox * factor; x < std::min(4101, (ox + 1) * factor); ++x, ++n) {
            const uint32_t v = image.GetPixel(x, y);
            r += v & 0xFF;
            g += v >> 8 & 0xFF;
            b += v >> 16 & 0xFF;
          }
        // The average is taken with integer division, so each channel is rounded down.
        QCOMPARE(picture.image.pixel(ox, oy), qRgb(int(r / n), int(g / n), int(b / n)));
      }
    }
  }

  // Redraws work on a reduced copy: bounded in side and pixel count, the
  // same proportions, and the scale back to the full size.
  void theRedrawCopyIsReduced_data() {
    QTest::addColumn<QSize>("full");
    QTest::addColumn<QSize>("reduced");
    QTest::newRow("small: kept whole") << QSize(60, 90) << QSize(60, 90);
    // 9000 / 1800 = 5, so the long picture shrinks by a factor of 5 on both sides, keeping its
    // proportions.
    QTest::newRow("long: bounded side") << QSize(100, 9000) << QSize(20, 1800);
    // 3000 / 1000 = 3: the side is under the bound, but the pixel count still forces a reduction.
    QTest::newRow("square: bounded pixel count") << QSize(3000, 3000) << QSize(1000, 1000);
  }
  void theRedrawCopyIsReduced() {
    QFETCH(QSize, full);
    QFETCH(QSize, reduced);
    DIB image;
    QVERIFY(image.Create(full.width(), full.height(), 24, 0x0000FF));
    const PreviewImage copy = MakePreviewImage(image);
    QVERIFY(copy.reduced);
    QCOMPARE(QSize(copy.reduced->GetWidth(), copy.reduced->GetHeight()), reduced);
    QCOMPARE(copy.natural, full);
    QCOMPARE(copy.plain.natural, full);
    // The middle of the top row is still pure red after reduction.
    QCOMPARE(copy.reduced->GetPixel(copy.reduced->GetWidth() / 2, 0), 0x0000FFu);
    // The scale times the reduced height must come within one scale of the full height; for
    // example, 5 x 1800 = 9000.
    QVERIFY(std::abs(copy.scale * reduced.height() - full.height()) < copy.scale);
  }

  // 600 rows on a 438-pixel picture: a hatched band with the count instead of
  // a solid block of lines.
  void linesTooCloseBecomeABandWithTheirCount() {
    auto w = WindowWithImage(300, 1000);
    w->c().row_count_box->Write(QStringLiteral("600"));
    w->window->RedrawPreview();
    const QImage& s = w->c().canvas->Surface().Image();
    const QRect picture(51, 0, 131, 438);
    int pen = 0;
    for (int y = picture.top(); y <= picture.bottom(); ++y)
      for (int x = picture.left(); x <= picture.right(); ++x) pen += IsPen(s.pixel(x, y));
    const int area = picture.width() * picture.height();
    // The picture's area is 131 x 438 = 57378, so the hatching must cover between 5737 and 28689
    // pixels: more than scattered lines, less than a solid block.
    QVERIFY2(pen < area / 2 && pen > area / 10, qPrintable(QString::number(pen)));
    // The count is drawn in white in the 80 x 16 box centred on the picture.
    QVERIFY(WhiteIn(s, QRect(picture.center() - QPoint(40, 8), QSize(80, 16))) > 10);
    // 3 device pixels apart and more: lines again (146 rows of 3).
    w->c().row_count_box->Write(QStringLiteral("146"));
    w->window->RedrawPreview();
    // 438 / 146 = 3 pixels per row, so separate lines are drawn again: 146 rows make 145 cuts.
    QCOMPARE(HorizontalLines(w->c().canvas->Surface().Image(), picture).size(), 145);
  }

  // The visible lines found without visiting every line are exactly the
  // straightforward rule's positions that land on the canvas.
  void visibleLinesMatchTheStraightforwardRule_data() {
    QTest::addColumn<bool>("countMode");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("imageLength");
    QTest::addColumn<int>("canvas");
    QTest::newRow("count 3 on 440") << true << 3 << 0 << 0 << 440;
    QTest::newRow("count 1: no lines") << true << 1 << 0 << 0 << 440;
    QTest::newRow("count 0: no lines") << true << 0 << 0 << 0 << 440;
    QTest::newRow("more lines than pixels") << true << 5000 << 0 << 0 << 457;
    QTest::newRow("just under two per pixel") << true << 800 << 0 << 0 << 457;
    QTest::newRow("pixel mode 300 of 1000") << false << 4 << 300 << 1000 << 440;
    QTest::newRow("pixel mode past the canvas") << false << 50 << 300 << 1000 << 440;
    QTest::newRow("pixel mode, tiny pieces") << false << 20000 << 1 << 20000 << 457;
    QTest::newRow("pixel size 0") << false << 2 << 0 << 1000 << 440;
    QTest::newRow("negative pixel size") << false << 5 << -3 << 1000 << 440;
    QTest::newRow("image length 0") << false << 3 << 10 << 0 << 440;
  }
  void visibleLinesMatchTheStraightforwardRule() {
    QFETCH(bool, countMode);
    QFETCH(int, count);
    QFETCH(int, pixels);
    QFETCH(int, imageLength);
    QFETCH(int, canvas);
    const preview::CutLines lines =
        countMode ? preview::CountModeLines(canvas, count)
                  : preview::PixelModeLines(pixels, imageLength, canvas, count);
    std::set<int> expected;
    // The reference keeps each position in [0, canvas] and truncates it to an int. The set merges
    // the many lines that share a pixel, as with 5000 lines over 457 pixels.
    for (double p : preview::CutLinePositions(lines)) {
      if (p >= 0 && p <= canvas) expected.insert(static_cast<int>(p));
    }
    const std::vector<int32_t> fast = preview::VisibleCutLinePositions(lines, canvas);
    QCOMPARE(std::set<int>(fast.begin(), fast.end()), expected);
    QVERIFY(std::is_sorted(fast.begin(), fast.end()));
  }

  void aHugeCountStaysQuick() {
    const preview::CutLines lines = preview::CountModeLines(457, 2000000000);
    // A count of 2000000000 pieces gives one cut fewer.
    QCOMPARE(lines.count, int64_t(1999999999));
    // With far more cuts than pixels, one position per pixel from 0 to 456 gives exactly 457
    // visible positions.
    QCOMPARE(preview::VisibleCutLinePositions(lines, 457).size(), size_t(457));
  }
};

// QTEST_MAIN supplies main(), which creates the application object and runs each private slot in
// turn; the .moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(PreviewTest)
#include "test_preview.moc"
