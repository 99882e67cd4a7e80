// The main window right after start-up, the control behaviours the
// handlers rely on, Esc, and the fatal error box's text.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include "app/preview_canvas.h"
#include "app/progress_window.h"
#include "app_test_support.h"
#include "convert/format_table.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;

// Most slots build their own LoadedWindow, so no window state carries from one test to the next; a
// few slots test an EditBox or PeriodTimer on its own, without any window.
class StartUpTest : public QObject {
  Q_OBJECT

 private slots:
  // QTest runs initTestCase once, before the first test slot, so the test application is set up
  // before any LoadedWindow below is built.
  void initTestCase() { SetUpTestApplication(); }

  // Nothing is loaded yet, so the export button is disabled and the image size reads -1 by -1.
  void startUpState() {
    LoadedWindow w;
    const MainControls& c = w.c();
    QCOMPARE(w.window->windowTitle(), QStringLiteral("Tamberlo 0.1"));
    // Count mode is the start-up choice on both axes, so the count boxes are the live inputs,
    // while the pixel boxes below stay disabled and hold -1.
    for (EditBox* count : {c.row_count_box, c.column_count_box}) {
      QCOMPARE(count->text(), QStringLiteral("1"));
      QVERIFY(count->isEnabled());
    }
    for (EditBox* pixels : {c.row_pixels_box, c.column_pixels_box}) {
      QCOMPARE(pixels->text(), QStringLiteral("-1"));
      QVERIFY(!pixels->isEnabled());
    }
    QVERIFY(c.row_count_radio->isChecked());
    QVERIFY(c.column_count_radio->isChecked());
    QVERIFY(!c.row_pixels_radio->isChecked());
    QVERIFY(c.cut_preview->isChecked());
    // QVERIFY2 puts the box's object name in the failure message, so a failing run names the box
    // that was wrongly ticked.
    for (QCheckBox* box :
         {c.mirror_horizontal, c.mirror_vertical, c.rotate, c.grey, c.to_source_folder}) {
      QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    }
    QCOMPARE(c.angle_box->text(), QStringLiteral("360"));
    QCOMPARE(c.format_list->currentText(), QStringLiteral("JPG"));
    // The ten list items, then the formats the table adds after them.
    QCOMPARE(c.format_list->count(), static_cast<int>(tamberlo::kit::kFormatCount));
    // Indices 9 and 10 sit on either side of the boundary: 0 to 9 are the ten list items, and 10
    // is the first format added from the table.
    QCOMPARE(c.format_list->itemText(9), QStringLiteral("SGI"));
    QCOMPARE(c.format_list->itemText(10), QStringLiteral("WEBP"));
    // The shown text and the item data are checked separately because they are two separate values
    // on each item: the current item carries 100 as data, and item 14 carries 1.
    QCOMPARE(c.quality_list->currentText(), QStringLiteral("100"));
    QCOMPARE(c.quality_list->currentData().toInt(), 100);
    QCOMPARE(c.quality_list->itemData(14).toInt(), 1);
    QVERIFY(c.quality_list->isEnabled());
    QVERIFY(!c.export_button->isEnabled());
    QCOMPARE(c.info_line->text(), QStringLiteral("导入图片或直接拖入（可批量）图像"));
    QCOMPARE(w.state.image_width, -1);
    QCOMPARE(w.state.image_height, -1);

    // The redraw timer is armed for 500 ms and stops after its first tick.
    QCOMPARE(c.redraw_timer->Period(), 500);
    QVERIFY(c.redraw_timer->IsRunning());
    // QTRY polls for up to 2000 ms, so the first tick must arrive and set the period to 0 within
    // that window; the running check after it shows the timer has stopped.
    QTRY_COMPARE_WITH_TIMEOUT(c.redraw_timer->Period(), 0, 2000);
    QVERIFY(!c.redraw_timer->IsRunning());

    // The canvas: black with the white watermark tiled at opacities up to 15.
    const QImage& surface = c.canvas->Surface().Image();
    int marked = 0;
    for (int y = 0; y < surface.height(); ++y) {
      for (int x = 0; x < surface.width(); ++x) {
        const QRgb p = surface.pixel(x, y);
        QVERIFY(qRed(p) <= 15 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
        marked += qRed(p) > 0;
      }
    }
    QVERIFY(marked > 100);
  }

  // QTest runs the test of the same name once for each row added here. The row tag is also the
  // object name that findChild looks up, and each rectangle is measured relative to the parent
  // widget.
  void controlsStandWhereTheDescriptionPutsThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    auto row = [](const char* name, const char* parent, QRect place, const char* text) {
      QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(parent) << place
                          << QString::fromUtf8(text);
    };
    row("选择框_导出原目录", "分组框_划分切片", {12, 354, 69, 27}, "在原目录");
    row("按钮_载入图片", "分组框_划分切片", {89, 351, 80, 32}, "导入图片");
    row("按钮_保存", "分组框_划分切片", {175, 351, 80, 32}, "导出切片");
    row("组合框_文件类型", "分组框_划分切片", {124, 389, 45, 20}, "JPG");
    row("组合框_JPG品质", "分组框_划分切片", {209, 389, 45, 20}, "100");
    row("选择框_垂直镜像", "分组框_位图处理", {16, 56, 68, 20}, "垂直镜像");
    row("选择框_水平镜像", "分组框_位图处理", {16, 32, 68, 20}, "水平镜像");
    row("编辑框_旋转角度", "分组框_位图处理", {171, 32, 28, 20}, "360");
    row("选择框_黑白图片", "分组框_位图处理", {104, 56, 120, 20}, "黑白图片(无预览)");
    row("选择框_位图处理", "分组框_划分切片", {20, 251, 68, 24}, "位图处理");
    row("选择框_切线预览", "分组框_划分切片", {117, 16, 140, 20}, "切线/设置/文件名预览");
    row("选择框_垂直划分", "分组框_划分切片", {20, 143, 87, 24}, "垂直划分 横");
    row("分组框_横向分隔", "分组框_划分切片", {8, 145, 248, 96}, "");
    row("编辑框_横向切片像素", "分组框_横向分隔", {36, 61, 64, 20}, "-1");
    row("编辑框_横向切片数量", "分组框_横向分隔", {36, 29, 64, 20}, "1");
    row("单选框_横向切片像素", "分组框_横向分隔", {16, 59, 216, 24}, "　　　　　　像素/切片");
    row("单选框_横向切片数量", "分组框_横向分隔", {16, 27, 216, 24},
        "　　　　　　个横向切片，均匀分隔");
    row("选择框_水平划分", "分组框_划分切片", {20, 33, 87, 24}, "水平划分 纵");
    row("分组框_纵向分隔", "分组框_划分切片", {8, 36, 248, 96}, "");
    row("编辑框_纵向切片像素", "分组框_纵向分隔", {36, 61, 64, 20}, "-1");
    row("编辑框_纵向切片数量", "分组框_纵向分隔", {36, 29, 64, 20}, "1");
    row("单选框_纵向切片像素", "分组框_纵向分隔", {16, 59, 216, 24}, "　　　　　　像素/切片");
    row("单选框_纵向切片数量", "分组框_纵向分隔", {16, 27, 216, 24},
        "　　　　　　个纵向切片，均匀分隔");
    row("分组框_位图处理", "分组框_划分切片", {8, 254, 248, 88}, "");
    row("选择框_旋转图片", "分组框_位图处理", {104, 32, 132, 20}, "旋转图片     °");
    row("标签_导出设置", "分组框_划分切片", {92, 393, 158, 19}, "类型:         品质:");
    row("分组框_划分切片", "MainWindow", {251, 32, 264, 424}, "划分切片");
  }
  void controlsStandWhereTheDescriptionPutsThem() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    LoadedWindow w;
    // findChild searches recursively, so controls nested inside group boxes are found. The
    // parentWidget check then pins down the direct parent.
    QWidget* control = w.window->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), place);
    QString shown;
    // Each cast that matches replaces shown with that control's visible text: button text, line
    // text, label text, current list item or group title. A control that matches none of the casts
    // compares as an empty string.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) shown = button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) shown = edit->text();
    if (auto* label = qobject_cast<QLabel*>(control)) shown = label->text();
    if (auto* list = qobject_cast<QComboBox*>(control)) shown = list->currentText();
    if (auto* group = qobject_cast<QGroupBox*>(control)) shown = group->title();
    QCOMPARE(shown, text);
  }

  // These three boxes start ticked and disabled, and Qt does not deliver a mouse click to a
  // disabled widget, so each one must still be ticked afterwards.
  void greyedBoxesStayTickedWhenClicked() {
    LoadedWindow w;
    for (QCheckBox* box : {w.c().cut_rows, w.c().cut_columns, w.c().bitmap_processing}) {
      QVERIFY(box->isChecked());
      QVERIFY(!box->isEnabled());
      QTest::mouseClick(box, Qt::LeftButton);
      QVERIFY(box->isChecked());
    }
  }

  void editBoxesOverlieTheirRadioButtons() {
    LoadedWindow w;
    // The edit box is described before its radio button, so it lies above.
    const QList<QObject*> order = w.c().rows_group->children();
    QVERIFY(order.indexOf(w.c().row_count_box) > order.indexOf(w.c().row_count_radio));
    // The point (50, 39) lies inside both widgets: the box spans x 36–99 and y 29–48, and the
    // radio spans x 16–231 and y 27–50. Because a later sibling is stacked above an earlier one,
    // childAt must return the box.
    QWidget* at = w.c().rows_group->childAt(50, 39);
    QCOMPARE(at, static_cast<QWidget*>(w.c().row_count_box));
  }

  // Only the count boxes and the angle box are listed here; the pixel boxes are not tested for
  // this filter.
  void editBoxesTakeDigitsAndMinusOnly_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"编辑框_纵向切片数量", "编辑框_横向切片数量", "编辑框_旋转角度"}) {
      QTest::newRow(name) << QString::fromUtf8(name);
    }
  }
  // keyClicks sends one key at a time. Of "1x2 .-3", only 1, 2, - and 3 get through the filter,
  // which gives "12-3". Backspace then removes the character before the cursor at the end.
  // insert() goes around key handling entirely, which is why its letters stay in the text.
  void editBoxesTakeDigitsAndMinusOnly() {
    QFETCH(QString, name);
    LoadedWindow w;
    auto* box = w.window->findChild<EditBox*>(name);
    box->setFocus();
    const QString before = box->text();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("a"));
    QCOMPARE(box->text(), before);  // the letter was ignored, the selection kept
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("1x2 .-3"));
    QCOMPARE(box->text(), QStringLiteral("12-3"));
    // Control keys act as usual.
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QStringLiteral("12-"));
    // Pasted text is not filtered.
    box->selectAll();
    box->insert(QStringLiteral("12abc"));
    QCOMPARE(box->text(), QStringLiteral("12abc"));
  }

  void writingAnUnchangedTextStillRaisesChanged() {
    EditBox box;
    box.setText(QStringLiteral("7"));
    // The spy is created after setText, so it counts only the emissions from Write. Writing the
    // same "7" must still count once.
    QSignalSpy changed(&box, &EditBox::Changed);
    box.Write(QStringLiteral("7"));
    QCOMPARE(changed.count(), 1);
    box.Write(QStringLiteral("8"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(box.text(), QStringLiteral("8"));
  }

  void keyPressedComesBeforeTheBoxHandlesTheKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("textBefore");
    QTest::newRow("up") << int(Qt::Key_Up) << 38 << QStringLiteral("45");
    QTest::newRow("down") << int(Qt::Key_Down) << 40 << QStringLiteral("45");
    QTest::newRow("digit: the text still lacks it")
        << int(Qt::Key_6) << int('6') << QStringLiteral("45");
  }
  // The lambda records the box text at the moment KeyPressed is emitted. For the digit 6 the
  // recorded text is still "45", which shows the signal fires before the box inserts the key. The
  // code column holds the value the signal must carry; for a digit, that is the character's code.
  void keyPressedComesBeforeTheBoxHandlesTheKey() {
    QFETCH(int, key);
    QFETCH(int, code);
    QFETCH(QString, textBefore);
    EditBox box;
    box.setText(QStringLiteral("45"));
    box.show();
    QList<QPair<int, QString>> seen;
    connect(&box, &EditBox::KeyPressed, &box, [&](int vk) { seen.push_back({vk, box.text()}); });
    QTest::keyClick(&box, Qt::Key(key));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].first, code);
    QCOMPARE(seen[0].second, textBefore);
  }

  // The same period written again at 120 ms does not restart the countdown, so the first tick
  // comes about 80 ms later. Writing 0 stops the timer, and 60 starts it again; it then ticks once
  // per period until the count reaches 3.
  void timerPeriodWrites() {
    PeriodTimer timer;
    QSignalSpy ticks(&timer, &PeriodTimer::Tick);
    timer.SetPeriod(200);
    QTest::qWait(120);
    timer.SetPeriod(200);  // the same period: the countdown goes on
    QTRY_COMPARE_WITH_TIMEOUT(ticks.count(), 1, 1000);
    timer.SetPeriod(0);
    QVERIFY(!timer.IsRunning());
    timer.SetPeriod(60);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, 1000);  // ticks every period until stopped
  }

  void itemPickedOnlyForTheUsersPick() {
    LoadedWindow w;
    QComboBox* type = w.c().format_list;
    // setCurrentIndex does not emit activated, so the handler does not run and the quality list
    // stays enabled. Emitting activated(1) by hand runs the user-pick path, which disables it;
    // picking index 0 enables it again.
    type->setCurrentIndex(1);  // a program change: no item-picked event
    QVERIFY(w.c().quality_list->isEnabled());
    emit type->activated(1);  // the user's pick
    QVERIFY(!w.c().quality_list->isEnabled());
    type->setCurrentIndex(0);
    emit type->activated(0);
    QVERIFY(w.c().quality_list->isEnabled());
  }

  void escClosesTheMainWindow() {
    LoadedWindow w;
    w.c().row_count_box->setFocus();
    // Esc is sent to an edit box, not the window, so the close has to work even while an edit box
    // holds the focus.
    QTest::keyClick(w.c().row_count_box, Qt::Key_Escape);
    QVERIFY(!w.window->isVisible());
  }

  void progressWindowHasNoCaptionButtonsAndClosesOnEsc() {
    LoadedWindow w;
    // A QPointer turns null once the object is deleted, so the QTRY below waits for Esc to destroy
    // the progress window, not merely hide it. The main window must stay open. FrameMargins adds
    // the frame, so 380×110 is the outer size.
    QPointer<ProgressWindow> progress = new ProgressWindow(w.window.get());
    progress->show();
    QVERIFY(QTest::qWaitForWindowExposed(progress));
    const Qt::WindowFlags flags = progress->windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(progress->windowTitle(), QStringLiteral("切片储存中……"));
    QCOMPARE(progress->size().grownBy(FrameMargins(progress)), QSize(380, 110));
    QCOMPARE(progress->Bar()->value(), 0);
    QCOMPARE(progress->Bar()->maximum(), 100);
    QCOMPARE(progress->AbortButton()->text(), QStringLiteral("中止"));
    QTest::keyClick(progress, Qt::Key_Escape);
    QTRY_VERIFY(progress.isNull());
    QVERIFY(w.window->isVisible());
  }

  // Every setting says what it does; Tab walks the controls top to bottom,
  // left to right, as they stand in the window.
  void tooltipsAndTabOrder() {
    LoadedWindow w;
    const MainControls& c = w.c();
    const QList<QWidget*> order = {c.about_button,      c.cut_preview,         c.cut_rows,
                                   c.row_count_radio,   c.row_count_box,       c.row_pixels_radio,
                                   c.row_pixels_box,    c.cut_columns,         c.column_count_radio,
                                   c.column_count_box,  c.column_pixels_radio, c.column_pixels_box,
                                   c.bitmap_processing, c.mirror_horizontal,   c.rotate,
                                   c.angle_box,         c.mirror_vertical,     c.grey,
                                   c.to_source_folder,  c.import_button,       c.export_button,
                                   c.format_list,       c.quality_list};
    for (QWidget* control : order) {
      QVERIFY2(!control->toolTip().isEmpty(), qPrintable(control->objectName()));
    }
    // The chain as Tab walks it: the controls that take the focus by Tab.
    QStringList walked;
    QStringList expected;
    for (QWidget* control : order) expected << control->objectName();
    // The walk starts at the first control and keeps only widgets that take Tab focus, belong to
    // the main window and have an object name. It stops when it comes back to the start or once it
    // has collected as many names as expected, so a chain that never loops back still ends.
    QWidget* at = order.front();
    do {
      if ((at->focusPolicy() & Qt::TabFocus) && at->window() == w.window.get() &&
          !at->objectName().isEmpty()) {
        walked << at->objectName();
      }
      at = at->nextInFocusChain();
    } while (at != order.front() && walked.size() < expected.size());
    QCOMPARE(walked, expected);
  }

  void fatalErrorBox() {
    // The expected text is a header line, a blank line, the code line, a blank line, then the
    // message line with a trailing newline.
    const auto box = MakeFatalErrorBox(7, QStringLiteral("分配内存失败!"));
    QCOMPARE(box->windowTitle(), QStringLiteral("错误"));
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->text(),
             QStringLiteral("运行时出错!\n\n错误代码：7\n\n错误信息：分配内存失败!\n"));
  }

  // event() throws bad_alloc from inside sendEvent, and the application object built in main turns
  // it into FatalErrorRaised carrying code 7. If sendEvent returns normally, QFAIL marks the test
  // failed.
  void anExceptionFromAHandlerIsFatal() {
    struct Thrower : QObject {
      bool event(QEvent*) override { throw std::bad_alloc(); }
    } thrower;
    QEvent event(QEvent::User);
    try {
      QCoreApplication::sendEvent(&thrower, &event);
      QFAIL("no fatal error");
    } catch (const FatalErrorRaised& error) {
      QVERIFY(QString::fromStdString(error.what()).contains(QStringLiteral("错误代码：7")));
    }
  }

  void fatalErrorText() {
    QCOMPARE(
        FatalErrorText(4, QStringLiteral("数组成员引用下标必须大于等于1")),
        QStringLiteral("运行时出错!\n\n错误代码：4\n\n错误信息：数组成员引用下标必须大于等于1\n"));
    // Without a code, both the code line and the blank line after it are left out.
    QCOMPARE(FatalErrorText(std::nullopt, QStringLiteral("载入启动窗口失败")),
             QStringLiteral("运行时出错!\n\n错误信息：载入启动窗口失败\n"));
  }
};

// The tool's own application object, which turns escaping exceptions into
// the fatal error.
int main(int argc, char** argv) {
  // The tool's Application is built before the test object and before qExec, so every event the
  // tests send passes through it. The exception test above depends on this.
  Application app(argc, argv);
  StartUpTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "test_startup.moc"
