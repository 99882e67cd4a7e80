// The settings panel: linked boxes, silent corrections, arrow keys, mode
// switches, the quality list and the redraw timer.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QRadioButton>

#include "app_test_support.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;

namespace {

// Row count, row height, column count, column width.
QStringList Boxes(const MainControls& c) {
  return {c.row_count_box->text(), c.row_pixels_box->text(), c.column_count_box->text(),
          c.column_pixels_box->text()};
}

// The user replaces the whole text in one change (a paste over a selection).
void Enter(EditBox* box, const QString& text) {
  // selectAll then insert replaces the old text in one change, unlike QTest::keyClicks in
  // typingCharacterByCharacter, which passes every partial value through the box.
  box->setFocus();
  box->selectAll();
  box->insert(text);
}

// Carries an image size through the data table; a width of -1 stands for no single image loaded.
struct ImageSize {
  int width;
  int height;
};

}  // namespace

// Lets ImageSize serve as a QTest data column; the macro has to sit at global scope, outside the
// anonymous namespace.
Q_DECLARE_METATYPE(ImageSize)

class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestApplication(); }

  void correctionsAndLinkedBoxes_data() {
    QTest::addColumn<ImageSize>("image");  // width -1: no single image loaded
    QTest::addColumn<bool>("rowsInPixels");
    QTest::addColumn<bool>("columnsInPixels");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QStringList>("expected");  // row count, row height, column count, column width
    const ImageSize tall{1000, 3000};
    const ImageSize none{-1, -1};
    auto row = [](const char* name, ImageSize image, bool rows_px, bool cols_px, const char* box,
                  const char* entered, QStringList expected) {
      QTest::newRow(name) << image << rows_px << cols_px << QString::fromUtf8(box)
                          << QString::fromUtf8(entered) << expected;
    };
    // In count mode the size box shows the image size divided by the count, rounded up: 3000 ÷ 7 =
    // 428.6 shows as 429, and 3 columns of 1000 give 333.3, so 334.
    row("3 rows of 3000", tall, false, false, "编辑框_纵向切片数量", "3",
        {"3", "1000", "1", "1000"});
    row("7 rows of 3000", tall, false, false, "编辑框_纵向切片数量", "7",
        {"7", "429", "1", "1000"});
    row("3 columns of 1000", tall, false, false, "编辑框_横向切片数量", "3",
        {"1", "3000", "3", "334"});
    row("row height 1000", tall, true, false, "编辑框_纵向切片像素", "1000",
        {"3", "1000", "1", "1000"});
    // Pixel mode works the other way: 3000 ÷ 999 is just over 3, so 4 rows.
    row("row height 999", tall, true, false, "编辑框_纵向切片像素", "999",
        {"4", "999", "1", "1000"});
    // A count below 1, a lone minus sign or letters are put back to 1 without a message, and the
    // linked boxes follow.
    row("count 0 becomes 1", tall, false, false, "编辑框_纵向切片数量", "0",
        {"1", "3000", "1", "1000"});
    row("a minus sign alone becomes 1", tall, false, false, "编辑框_纵向切片数量", "-",
        {"1", "3000", "1", "1000"});
    row("count -5 becomes 1", tall, false, false, "编辑框_横向切片数量", "-5",
        {"1", "3000", "1", "1000"});
    row("letters read as 0", tall, false, false, "编辑框_横向切片数量", "abc",
        {"1", "3000", "1", "1000"});
    // The full-width text stays as entered but is read as 12, giving 3000 ÷ 12 = 250.
    row("full-width digits", tall, false, false, "编辑框_纵向切片数量", "１２",
        {"１２", "250", "1", "1000"});
    // A width larger than the image is clamped to the image's own 1000, so one column.
    row("width 5000 clamped to 1000", tall, false, true, "编辑框_横向切片像素", "5000",
        {"1", "3000", "1", "1000"});
    row("pixel size 0 gives 2", tall, true, false, "编辑框_纵向切片像素", "0",
        {"2", "0", "1", "1000"});
    row("negative pixel size stays", tall, true, false, "编辑框_纵向切片像素", "-7",
        {"1", "-7", "1", "1000"});
    // With no image loaded, the pixel boxes show -1 whatever is entered.
    row("no image: count mode shows -1", none, false, false, "编辑框_纵向切片数量", "4",
        {"4", "-1", "1", "-1"});
    row("no image: any pixel size becomes -1", none, true, true, "编辑框_横向切片像素", "250",
        {"1", "-1", "1", "-1"});
    row("no image: pixel size 0 becomes -1", none, true, false, "编辑框_纵向切片像素", "0",
        {"1", "-1", "1", "-1"});
    // Each direction keeps its own mode: 1000 ÷ 300 rounds up to 4 columns while rows stay by
    // count.
    row("mixed modes: columns in pixels", tall, false, true, "编辑框_横向切片像素", "300",
        {"1", "3000", "4", "300"});
    row("mixed modes: rows by count", tall, false, true, "编辑框_纵向切片数量", "6",
        {"6", "500", "1", "-1"});
    row("mixed modes the other way", tall, true, false, "编辑框_横向切片数量", "2",
        {"1", "-1", "2", "500"});
  }
  void correctionsAndLinkedBoxes() {
    QFETCH(ImageSize, image);
    QFETCH(bool, rowsInPixels);
    QFETCH(bool, columnsInPixels);
    QFETCH(QString, box);
    QFETCH(QString, entered);
    QFETCH(QStringList, expected);
    LoadedWindow w;
    // Only rows with a real width get a working image; the others test the window with none.
    if (image.width > 0) SetWorkingImage(w.state, image.width, image.height);
    if (rowsInPixels) QTest::mouseClick(w.c().row_pixels_radio, Qt::LeftButton);
    if (columnsInPixels) QTest::mouseClick(w.c().column_pixels_radio, Qt::LeftButton);
    // Brings all four boxes in line with the chosen modes before the edit, so the comparison sees
    // only what the entered text changes.
    w.window->RecomputeDivision();

    // Counts every Changed signal from any box; boxes that rewrite one another could loop, and the
    // bound of 12 below fails a chain that does not settle.
    int changes = 0;
    for (EditBox* b : w.window->findChildren<EditBox*>()) {
      connect(b, &EditBox::Changed, b, [&changes] { ++changes; });
    }
    // Found by object name, as each data row gives it.
    Enter(w.window->findChild<EditBox*>(box), entered);
    QCOMPARE(Boxes(w.c()), expected);
    QVERIFY2(changes < 12, qPrintable(QString::number(changes)));  // every chain ends quickly
  }

  void typingCharacterByCharacter() {
    LoadedWindow w;
    SetWorkingImage(w.state, 1000, 3000);
    QTest::mouseClick(w.c().column_pixels_radio, Qt::LeftButton);
    EditBox* width = w.c().column_pixels_box;
    width->setFocus();
    width->selectAll();
    // Typed one key at a time over the selection; the final 5000 ends as the image width 1000 and
    // one column.
    QTest::keyClicks(width, QStringLiteral("5000"));
    QCOMPARE(width->text(), QStringLiteral("1000"));
    QCOMPARE(w.c().column_count_box->text(), QStringLiteral("1"));
    width->selectAll();
    // Typed over a selection again, 250 gives 1000 ÷ 250 = 4 columns.
    QTest::keyClicks(width, QStringLiteral("250"));
    QCOMPARE(w.c().column_count_box->text(), QStringLiteral("4"));
  }

  void modeSwitches() {
    LoadedWindow w;
    SetWorkingImage(w.state, 1000, 3000);
    Enter(w.c().row_count_box, QStringLiteral("3"));
    // Switching to pixel mode keeps the 3 rows and shows their height, 3000 ÷ 3 = 1000; only the
    // box of the chosen mode is enabled.
    QTest::mouseClick(w.c().row_pixels_radio, Qt::LeftButton);
    QVERIFY(w.c().row_pixels_box->isEnabled());
    QVERIFY(!w.c().row_count_box->isEnabled());
    QCOMPARE(Boxes(w.c()), (QStringList{"3", "1000", "1", "1000"}));
    Enter(w.c().row_pixels_box, QStringLiteral("999"));
    QCOMPARE(w.c().row_count_box->text(), QStringLiteral("4"));
    // Back in count mode the 4 rows are kept and the height recomputed from them: 3000 ÷ 4 = 750.
    QTest::mouseClick(w.c().row_count_radio, Qt::LeftButton);
    QVERIFY(!w.c().row_pixels_box->isEnabled());
    QVERIFY(w.c().row_count_box->isEnabled());
    QCOMPARE(Boxes(w.c()), (QStringList{"4", "750", "1", "1000"}));
    // Clicking the selected radio button runs its handler again.
    w.c().redraw_timer->SetPeriod(0);
    // With the period zeroed above, reading 500 afterwards proves this second click rearmed the
    // timer.
    QTest::mouseClick(w.c().row_count_radio, Qt::LeftButton);
    QCOMPARE(w.c().redraw_timer->Period(), 500);
  }

  void arrowKeys_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");
    auto row = [](const char* name, const char* box, const char* before, Qt::Key key,
                  const char* after) {
      QTest::newRow(name) << QString::fromUtf8(box) << QString::fromUtf8(before) << int(key)
                          << QString::fromUtf8(after);
    };
    // Counts step by one and never go below 1; a 0 stepped down becomes 1.
    row("count: down on 1 stays 1", "编辑框_纵向切片数量", "1", Qt::Key_Down, "1");
    row("count: down on 2", "编辑框_纵向切片数量", "2", Qt::Key_Down, "1");
    row("count: up on 41", "编辑框_横向切片数量", "41", Qt::Key_Up, "42");
    row("count: down on 0 gives 1", "编辑框_横向切片数量", "0", Qt::Key_Down, "1");
    row("count: other keys do nothing", "编辑框_纵向切片数量", "5", Qt::Key_Left, "5");
    // The angle stays within -360 to 360: a step further outward lands on the bound, from 500 up
    // gives 360, while a step inward just moves by one, 500 down gives 499.
    row("angle: up on 360 stays", "编辑框_旋转角度", "360", Qt::Key_Up, "360");
    row("angle: down on -360 stays", "编辑框_旋转角度", "-360", Qt::Key_Down, "-360");
    row("angle: up on 500 gives 360", "编辑框_旋转角度", "500", Qt::Key_Up, "360");
    row("angle: down on 500 gives 499", "编辑框_旋转角度", "500", Qt::Key_Down, "499");
    row("angle: down on -359", "编辑框_旋转角度", "-359", Qt::Key_Down, "-360");
    row("angle: down on -500 gives -360", "编辑框_旋转角度", "-500", Qt::Key_Down, "-360");
    row("angle: up on -500", "编辑框_旋转角度", "-500", Qt::Key_Up, "-499");
    row("angle: up on 359", "编辑框_旋转角度", "359", Qt::Key_Up, "360");
  }
  void arrowKeys() {
    QFETCH(QString, box);
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(QString, after);
    LoadedWindow w;
    auto* edit = w.window->findChild<EditBox*>(box);
    // The rotate box is cleared next so the check below can see an arrow key tick it.
    edit->setText(before);
    w.c().rotate->setChecked(false);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key(key));
    QCOMPARE(edit->text(), after);
    // Up and Down in the angle box tick rotation even when the value sat at its bound and did not
    // change.
    if (edit == w.c().angle_box && (key == Qt::Key_Up || key == Qt::Key_Down)) {
      QVERIFY(w.c().rotate->isChecked());  // even when the text stayed
    }
  }

  void angleBoxTicksRotationAndEveryKeyRearmsTheTimer() {
    LoadedWindow w;
    EditBox* angle = w.c().angle_box;
    // Zeroed so that a period of 500 afterwards shows the key rearmed the timer.
    w.c().redraw_timer->SetPeriod(0);
    angle->setFocus();
    // A letter leaves the text and the rotate box as they were, yet still rearms the timer.
    QTest::keyClick(angle, Qt::Key_A);  // ignored as input, but a key all the same
    QCOMPARE(angle->text(), QStringLiteral("360"));
    QVERIFY(!w.c().rotate->isChecked());
    QCOMPARE(w.c().redraw_timer->Period(), 500);
    // A real edit, 360 to 36, is what ticks rotation.
    QTest::keyClick(angle, Qt::Key_Backspace);
    QCOMPARE(angle->text(), QStringLiteral("36"));
    QVERIFY(w.c().rotate->isChecked());
  }

  void qualityListFollowsTheFileType() {
    LoadedWindow w;
    QComboBox* type = w.c().format_list;
    type->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which QComboBox sends only for user choices, so the
    // test emits it by hand to run the handler.
    emit type->activated(1);
    QVERIFY(!w.c().quality_list->isEnabled());
    type->setCurrentIndex(0);
    emit type->activated(0);
    QVERIFY(w.c().quality_list->isEnabled());
  }

  void severalChangesGiveOneRedraw() {
    LoadedWindow w;
    SetWorkingImage(w.state, 100, 300);
    // Waits for the tick scheduled at start-up to run out, so the redraw count starts from an idle
    // timer.
    QTRY_COMPARE_WITH_TIMEOUT(w.c().redraw_timer->Period(), 0, 2000);  // the start-up tick
    const int before = w.window->RedrawCount();
    EditBox* rows = w.c().row_count_box;
    // Three writes 100 ms apart, each rearming the 500 ms timer before it fires, so only one
    // redraw should follow.
    rows->Write(QStringLiteral("2"));
    QTest::qWait(100);
    rows->Write(QStringLiteral("3"));
    QTest::qWait(100);
    QElapsedTimer since_last;
    rows->Write(QStringLiteral("4"));
    since_last.start();
    QTRY_COMPARE_WITH_TIMEOUT(w.window->RedrawCount(), before + 1, 3000);
    // The redraw comes about 500 ms after the last write; 450 leaves room for timer jitter.
    QVERIFY(since_last.elapsed() >= 450);
    // A further 700 ms with no change shows no second redraw and the timer stopped at period 0.
    QTest::qWait(700);
    QCOMPARE(w.window->RedrawCount(), before + 1);
    QCOMPARE(w.c().redraw_timer->Period(), 0);
  }
};

QTEST_MAIN(SettingsTest)
#include "test_settings.moc"
