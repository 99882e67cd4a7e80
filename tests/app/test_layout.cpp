// The layout pass and the About window.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "app/layout.h"
#include "app/preview_canvas.h"
#include "app_test_support.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;

class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestApplication(); }

  void computesTheLayout_data() {
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<QList<int>>(
        "expected");  // group, about, credits, canvas w, h, info w, left, top
    QTest::newRow("start-up size 540 x 540")
        << 540 << 540 << QList<int>{251, 498, 274, 235, 457, 520, 10, 471};
    QTest::newRow("100 wider") << 640 << 540 << QList<int>{351, 598, 374, 335, 457, 620, 10, 471};
    QTest::newRow("odd width keeps info left 10")
        << 541 << 600 << QList<int>{252, 499, 275, 236, 517, 521, 10, 531};
    QTest::newRow("too small: negative sizes")
        << 100 << 50 << QList<int>{-189, 58, -166, -205, -33, 80, 10, -19};
  }
  void computesTheLayout() {
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(QList<int>, expected);
    const MainLayout at = ComputeMainLayout(W, H);
    const QList<int> got = {at.group_left,    at.about_left, at.credits_left, at.canvas_width,
                            at.canvas_height, at.info_width, at.info_left,    at.info_top};
    QCOMPARE(got, expected);
  }

  void startUpPlacesControlsForTheWindowSize() {
    LoadedWindow w;
    QCOMPARE(w.window->OuterSize(), QSize(540, 540));
    QCOMPARE(w.c().settings_group->geometry(), QRect(251, 32, 264, 424));
    QCOMPARE(w.c().about_button->geometry(), QRect(498, 10, 18, 18));
    QCOMPARE(w.c().credits_label->geometry(), QRect(274, 7, 219, 24));
    QCOMPARE(w.c().canvas->geometry(), QRect(8, 8, 235, 457));
    QCOMPARE(w.c().info_line->geometry(), QRect(10, 471, 520, 24));
  }

  void widening_moves_the_right_hand_controls_and_redraws() {
    LoadedWindow w;
    SetWorkingImage(w.state, 100, 300);
    w.c().column_count_box->Write(QStringLiteral("2"));
    const int redraws = w.window->RedrawCount();
    SetOuterSize(w.window.get(), QSize(640, 540));
    QCOMPARE(w.c().settings_group->x(), 351);
    QCOMPARE(w.c().about_button->x(), 598);
    QCOMPARE(w.c().credits_label->x(), 374);
    QCOMPARE(w.c().canvas->size(), QSize(335, 457));
    QCOMPARE(w.c().info_line->geometry(), QRect(10, 471, 620, 24));
    QCOMPARE(w.window->RedrawCount(), redraws + 1);
    // The vertical cut line follows the new canvas width: trunc(335 / 2).
    const QImage& surface = w.c().canvas->Surface().Image();
    QCOMPARE(QColor(surface.pixel(167, 200)), QColor(0, 136, 255));
  }

  void aboutOpensInsideTheCanvasAndToggles() {
    LoadedWindow w;
    QVERIFY(w.window->About() == nullptr);
    QTest::mouseClick(w.c().about_button, Qt::LeftButton);
    AboutWindow* about = w.window->About();
    QVERIFY(about != nullptr);
    QCOMPARE(about->parentWidget(), static_cast<QWidget*>(w.c().canvas));
    QCOMPARE(about->geometry(), QRect(5, 5, 217, 445));
    QVERIFY(about->isVisible());
    QCOMPARE(about->windowTitle(), QStringLiteral("ABOUT"));

    QTest::mouseClick(w.c().about_button, Qt::LeftButton);
    QVERIFY(w.window->About() == nullptr);

    // Closed by its own close button, the next press opens it again.
    QTest::mouseClick(w.c().about_button, Qt::LeftButton);
    QVERIFY(w.window->About() != nullptr);
    QTest::mouseClick(w.window->About()->CloseButton(), Qt::LeftButton);
    QVERIFY(w.window->About() == nullptr);
    QTest::mouseClick(w.c().about_button, Qt::LeftButton);
    QVERIFY(w.window->About() != nullptr);
  }

  void escClosesTheAboutWindowOnlyWhenItIsActive() {
    LoadedWindow w;
    QTest::mouseClick(w.c().about_button, Qt::LeftButton);
    AboutWindow* about = w.window->About();
    about->setFocus();
    QTest::keyClick(about, Qt::Key_Escape);
    QTRY_VERIFY(w.window->About() == nullptr);
    QVERIFY(w.window->isVisible());
  }

  void narrowingClipsTheAboutWindowAtTheCanvasEdge() {
    LoadedWindow w;
    QTest::mouseClick(w.c().about_button, Qt::LeftButton);
    SetOuterSize(w.window.get(),
                 QSize(300, 540));  // canvas 300 - 25 - 264 - 16 = -5 wide: nothing shows
    AboutWindow* about = w.window->About();
    QCOMPARE(about->geometry(), QRect(5, 5, 217, 445));
    QVERIFY(about->visibleRegion().isEmpty());
  }
};

QTEST_MAIN(LayoutTest)
#include "test_layout.moc"
