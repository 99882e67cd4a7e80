// The layout pass and the About window.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include "app/layout.h"
#include "app/preview_canvas.h"
#include "app/screen_fit.h"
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
    // The vertical cut line halves the picture, centred on the wider canvas:
    // (333 - 100) / 2 + 100 / 2.
    const QImage& surface = w.c().canvas->Surface().Image();
    QCOMPARE(QColor(surface.pixel(166, 200)), QColor(0, 136, 255));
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

  // Esc right after opening About closes About, not the whole tool.
  void aboutTakesTheFocusWhenShown() {
    LoadedWindow w;
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QTest::mouseClick(w.c().about_button, Qt::LeftButton);
    QPointer<AboutWindow> about = w.window->About();
    QVERIFY(about);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(about));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(about.isNull());
    QVERIFY(w.window->isVisible());
  }

  // A window manager frames the window only after it is shown; the frame it
  // reports from then on must not move the controls.
  void theLayoutIsAFunctionOfTheClientSizeAlone() {
    LoadedWindow w;  // created with the frame the platform reports at first
    QList<QRect> at_start;
    const QList<QWidget*> moving = {w.c().settings_group, w.c().about_button, w.c().credits_label,
                                    w.c().canvas, w.c().info_line};
    for (QWidget* control : moving) at_start << control->geometry();
    const QSize start = w.window->size();
    w.frame = QMargins(1, 22, 1, 1);  // the window manager's frame arrives
    w.window->resize(700, 600);
    w.window->resize(start);
    QList<QRect> after;
    for (QWidget* control : moving) after << control->geometry();
    QCOMPARE(after, at_start);
  }

  // Below the minimum size the quality list and the buttons would leave the
  // window; at it every control lies inside the window, not covered.
  void atTheMinimumSizeEveryControlIsUsable() {
    LoadedWindow w;
    w.window->resize(200, 200);
    QCOMPARE(w.window->size(), MainWindow::kMinimumSize);
    const QRect inside = w.window->rect();
    for (QWidget* control : w.window->findChildren<QWidget*>()) {
      if (!control->isVisibleTo(w.window.get()) || control->objectName().isEmpty()) continue;
      if (qobject_cast<QGroupBox*>(control) || control == w.c().canvas) continue;
      if (control->window() != w.window.get()) continue;
      const QRect place(control->mapTo(w.window.get(), QPoint()), control->size());
      QVERIFY2(inside.contains(place), qPrintable(control->objectName()));
      if (control->focusPolicy() != Qt::NoFocus && control->isEnabled()) {
        // A label shows from its left end; other controls are used anywhere.
        const QPoint probe = qobject_cast<QLabel*>(control)
                                 ? QPoint(place.left() + 10, place.center().y())
                                 : place.center();
        QWidget* at = w.window->childAt(probe);
        QVERIFY2(at == control || control->isAncestorOf(at), qPrintable(control->objectName()));
      }
    }
    QVERIFY(w.c().canvas->width() >= 100 && w.c().canvas->height() >= 100);
  }

  // On a screen too low for the smallest size (1024 x 600 at twice the
  // scale) the controls keep the usual window's layout, clear of each other,
  // and a scroll bar at the right edge brings each of them into view: by
  // dragging, by the wheel, and by the keyboard's focus.
  void aLowWindowScrollsItsControls() {
    LoadedWindow w;
    const QSize start = w.window->size();
    w.window->setMinimumSize(420, 254);
    w.window->resize(512, 254);
    auto* bar = w.window->findChild<QScrollBar*>(QStringLiteral("page_scroll_bar"));
    QVERIFY(bar != nullptr && bar->isVisibleTo(w.window.get()));
    QCOMPARE(bar->geometry().right(), w.window->width() - 1);
    QVERIFY(bar->maximum() > 250);
    QVERIFY(bar->geometry().left() > w.c().settings_group->geometry().right());
    QVERIFY(!w.c().info_line->geometry().intersects(w.c().settings_group->geometry()));
    QCOMPARE(w.c().canvas->height(), 457);  // as in the 540-px window

    bar->setValue(bar->maximum());
    const QRect view = w.window->rect();
    QVERIFY(view.contains(w.c().info_line->geometry()));
    QVERIFY(view.contains(
        w.c().quality_list->geometry().translated(w.c().settings_group->geometry().topLeft())));
    bar->setValue(0);
    QCOMPARE(w.c().settings_group->y(), 32);

    QWheelEvent down(QPointF(50, 50), w.window->mapToGlobal(QPointF(50, 50)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.window.get(), &down);
    QVERIFY(bar->value() > 0);

    bar->setValue(0);
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w.c().quality_list->setFocus(Qt::TabFocusReason);
    const QRect list(w.c().quality_list->mapTo(w.window.get(), QPoint()),
                     w.c().quality_list->size());
    QVERIFY2(view.contains(list), qPrintable(QStringLiteral("%1").arg(list.y())));

    // At the usual size the bar is gone and every control where it was.
    w.window->resize(start);
    QVERIFY(!bar->isVisibleTo(w.window.get()));
    QCOMPARE(w.c().settings_group->geometry(), QRect(251, 32, 264, 424));
    QCOMPARE(w.c().info_line->geometry(), QRect(10, 471, 520, 24));
  }

  void aWindowIsPlacedInsideTheAvailableArea_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("fits: centred") << QSize(540, 540) << QMargins(1, 22, 1, 1)
                                   << QRect(0, 0, 1600, 1200) << QRect(530, 340, 540, 540);
    QTest::newRow("panel on top") << QSize(540, 540) << QMargins() << QRect(0, 30, 800, 570)
                                  << QRect(130, 45, 540, 540);
    // At twice the scale a 1600 x 1120 area is 800 x 560: too low for 540
    // rows and a caption.
    QTest::newRow("2x: shrunk to fit") << QSize(540, 540) << QMargins(1, 22, 1, 1)
                                       << QRect(0, 0, 800, 560) << QRect(130, 22, 540, 537);
    QTest::newRow("too small even at the minimum: caption kept on screen")
        << QSize(540, 540) << QMargins(1, 22, 1, 1) << QRect(0, 0, 400, 300)
        << QRect(1, 22, 420, 500);
  }
  void aWindowIsPlacedInsideTheAvailableArea() {
    QFETCH(QSize, client);
    QFETCH(QMargins, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(FitOnScreen(client, frame, available, MainWindow::kMinimumSize), expected);
  }

  // The minimum size is bounded by the screen: at twice the scale a
  // 1600 x 1000 screen is 800 x 500, and the window with its caption fits.
  void theMinimumSizeIsBoundedByTheScreen_data() {
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("large screen: unchanged") << QMargins(1, 22, 1, 1) << QRect(0, 0, 1600, 1000)
                                             << QSize(420, 500) << QRect(530, 240, 540, 540);
    QTest::newRow("2x on 1600 x 1000") << QMargins(1, 22, 1, 1) << QRect(0, 0, 800, 500)
                                       << QSize(420, 477) << QRect(130, 22, 540, 477);
    QTest::newRow("1024 x 600 at 2x, a panel below")
        << QMargins(2, 20, 2, 2) << QRect(0, 0, 512, 276) << QSize(420, 254)
        << QRect(2, 20, 508, 254);
  }
  void theMinimumSizeIsBoundedByTheScreen() {
    QFETCH(QMargins, frame);
    QFETCH(QRect, available);
    QFETCH(QSize, minimum);
    QFETCH(QRect, placed);
    QCOMPARE(MinimumOnScreen(MainWindow::kMinimumSize, frame, available), minimum);
    const QRect at = FitOnScreen(QSize(540, 540), frame, available, minimum);
    QCOMPARE(at, placed);
    QVERIFY(available.contains(at.marginsAdded(frame)));
  }

  void narrowingClipsTheAboutWindowAtTheCanvasEdge() {
    LoadedWindow w;
    QTest::mouseClick(w.c().about_button, Qt::LeftButton);
    // Narrowed to the minimum width: a canvas about 420 - 25 - 264 - 16 = 115 wide.
    SetOuterSize(w.window.get(), QSize(300, 540));
    QCOMPARE(w.window->width(), MainWindow::kMinimumSize.width());
    AboutWindow* about = w.window->About();
    QCOMPARE(about->geometry(), QRect(5, 5, 217, 445));
    QVERIFY(w.c().canvas->width() < 5 + 217);
    QCOMPARE(about->visibleRegion().boundingRect(), QRect(0, 0, w.c().canvas->width() - 5, 445));
  }
};

QTEST_MAIN(LayoutTest)
#include "test_layout.moc"
