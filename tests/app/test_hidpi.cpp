// The main window on a screen at twice the scale: placed inside the screen
// with its caption reachable, and the canvas drawn at the screen's density.
#include <QScreen>

#include "app/preview_canvas.h"
#include "app/screen_fit.h"
#include "app_test_support.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;

class HiDpiTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    SetUpTestApplication();
    QVERIFY(dir_.isValid());
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
  }

  // The screen is half as large at twice the scale: the minimum size is
  // bounded by it, so the whole window, caption included, fits.
  void theWindowIsPlacedInsideTheScreen() {
    LoadedWindow w;
    PlaceOnScreen(w.window.get());
    const QRect area = w.window->screen()->availableGeometry();
    QVERIFY(area.contains(w.window->frameGeometry()));
    QCOMPARE(w.window->size(), w.window->minimumSize());
    QVERIFY(w.window->minimumSize().height() < MainWindow::kMinimumSize.height());
  }

  // Rows alternating black and white, 876 of them: the picture is drawn
  // 438 logical rows high, 876 device rows, so every row of it shows.
  void theCanvasIsDrawnAtTheDevicePixelRatio() {
    QImage stripes(300, 876, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y) {
      stripes.scanLine(y);
      for (int x = 0; x < stripes.width(); ++x)
        stripes.setPixel(x, y, y % 2 ? qRgb(255, 255, 255) : 0);
    }
    const QString path = dir_.filePath(QStringLiteral("stripes.png"));
    QVERIFY(stripes.save(path));
    LoadedWindow w(QSize(540, 440 + 8 + 75));
    LoadAndWait(*w.window, {path});
    w.window->RedrawPreview();
    const QImage& s = w.c().canvas->Surface().Image();
    QCOMPARE(s.devicePixelRatio(), 2.0);
    QCOMPARE(s.size(), w.c().canvas->contentsRect().size() * 2);
    const QRect picture = w.c().canvas->Surface().PictureRect();
    QCOMPARE(picture.height(), 438);
    const int x = (picture.left() + 10) * 2;
    int changes = 0;
    for (int y = 0; y + 1 < picture.height() * 2; ++y) {
      changes += qGreen(s.pixel(x, y)) != qGreen(s.pixel(x, y + 1));
    }
    QVERIFY2(changes > 800, qPrintable(QString::number(changes)));
  }
};

int main(int argc, char** argv) {
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  HiDpiTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "test_hidpi.moc"
