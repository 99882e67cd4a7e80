// The language of the tool's texts: which locales show the Chinese source
// texts and which the English translation, and that the English window
// shows every control's text in English without clipping any of it at the
// default size.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "app/language.h"
#include "app/progress_window.h"
#include "app/slice_options_window.h"
#include "app_test_support.h"

using namespace tamberlo::app;
using namespace tamberlo::app::testing;

// Registers UiLanguage with Qt's meta-type system so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(tamberlo::app::UiLanguage)

namespace {

// Checks only the CJK Unified Ideographs block, U+4E00 to U+9FFF. "取消" is detected, while the
// full-width colon "：" and "×" are not.
bool HasChinese(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  }
  return false;
}

// The texts of a window's buttons, labels and group boxes, by object name.
QList<QPair<QString, QString>> Texts(QWidget* window) {
  // findChildren searches recursively, so controls inside group boxes are included. Each text is
  // paired with its object name so a failing message can name the control.
  QList<QPair<QString, QString>> texts;
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    texts.append({b->objectName(), b->text()});
  }
  for (QLabel* l : window->findChildren<QLabel*>()) texts.append({l->objectName(), l->text()});
  for (QGroupBox* g : window->findChildren<QGroupBox*>()) {
    texts.append({g->objectName(), g->title()});
  }
  texts.append({window->objectName(), window->windowTitle()});
  return texts;
}

// The width a button's text may take: what the style leaves beside the
// indicator of a check box or radio button, inside a push button's frame.
int RoomForText(QAbstractButton* button) {
  // The option is filled from the button's own state and text, so the style measures it as it is
  // drawn. The sub-element follows the button's type, and any other button, such as a tool button,
  // is measured as a push button.
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (qobject_cast<QCheckBox*>(button)) contents = QStyle::SE_CheckBoxContents;
  if (qobject_cast<QRadioButton*>(button)) contents = QStyle::SE_RadioButtonContents;
  return button->style()->subElementRect(contents, &option, button).width();
}

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestApplication(); }

  void choice_data() {
    QTest::addColumn<QString>("tamberlo_lang");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<UiLanguage>("expected");
    const auto zh = UiLanguage::kChinese;
    const auto en = UiLanguage::kEnglish;
    // The first column is the override string, where an empty string means none is set. The second
    // column is the system locale.
    QTest::newRow("C locale (also what an unset one reads as)") << ""
                                                                << "C" << zh;
    QTest::newRow("Chinese, mainland") << ""
                                       << "zh_CN" << zh;
    QTest::newRow("Chinese, Taiwan") << ""
                                     << "zh_TW" << zh;
    QTest::newRow("English") << ""
                             << "en_US" << en;
    QTest::newRow("German") << ""
                            << "de_DE" << en;
    QTest::newRow("override to English") << "en"
                                         << "zh_CN" << en;
    QTest::newRow("override to Chinese") << "zh"
                                         << "de_DE" << zh;
    // An override with a region, in any letter case, still picks its language.
    QTest::newRow("override with a region, any case") << "EN_gb"
                                                      << "C" << en;
    QTest::newRow("unknown override: the locale decides") << "xx"
                                                          << "zh_CN" << zh;
  }

  void choice() {
    QFETCH(QString, tamberlo_lang);
    QFETCH(QString, locale);
    QFETCH(UiLanguage, expected);
    // ChooseUiLanguage receives the override string and the locale directly, so the test does not
    // depend on the environment it runs in.
    QCOMPARE(ChooseUiLanguage(tamberlo_lang, QLocale(locale)), expected);
  }

  // Without a translation the window shows the Chinese source texts.
  void chineseWindowKeepsItsTexts() {
    LoadedWindow w;
    QCOMPARE(Named<QPushButton>(w.window.get(), "按钮_载入图片")->text(),
             QStringLiteral("导入图片"));
    QCOMPARE(Named<QPushButton>(w.window.get(), "按钮_保存")->text(), QStringLiteral("导出切片"));
  }

  void englishWindowShowsEveryTextInEnglishUnclipped() {
    // The translation is installed before the window is built, so the window is constructed with
    // the English texts.
    QVERIFY(InstallTranslations(*QCoreApplication::instance(), UiLanguage::kEnglish));
    LoadedWindow w;
    ProgressWindow progress(w.window.get());
    w.window->ShowSliceOptions();
    QWidget* options = w.window->SliceOptionsShown();
    // Waiting for the options window to be exposed lets its controls reach their final geometry
    // before they are measured.
    QVERIFY(QTest::qWaitForWindowExposed(options));
    for (QWidget* window :
         {static_cast<QWidget*>(w.window.get()), static_cast<QWidget*>(&progress), options}) {
      for (const auto& [name, text] : Texts(window)) {
        QVERIFY2(!HasChinese(text), qPrintable(name + QStringLiteral(": ") + text));
      }
      for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // A button without text, such as one showing only an icon, has nothing to clip.
        if (b->text().isEmpty()) continue;
        const int needed = b->fontMetrics().horizontalAdvance(b->text());
        QVERIFY2(needed <= RoomForText(b), qPrintable(QStringLiteral("%1 \"%2\": %3 > %4 px")
                                                          .arg(b->objectName(), b->text())
                                                          .arg(needed)
                                                          .arg(RoomForText(b))));
      }
      for (QLabel* l : window->findChildren<QLabel*>()) {
        // Word-wrapped labels are skipped, because their text may break over several lines.
        if (l->text().isEmpty() || l->wordWrap()) continue;
        const int needed = l->fontMetrics().horizontalAdvance(l->text());
        QVERIFY2(needed <= l->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 \"%2\": %3 > %4 px")
                                .arg(l->objectName(), l->text())
                                .arg(needed)
                                .arg(l->contentsRect().width())));
      }
    }
    QCOMPARE(Named<QPushButton>(w.window.get(), "按钮_载入图片")->text(), QStringLiteral("Import"));
  }

  // Under English: the system's UI font in place of the Chinese one, the
  // pictures without Chinese text, and captions with room for a control
  // between their words keeping it.
  void englishUsesTheSystemFontAndEnglishPictures() {
    QVERIFY(InstallTranslations(*QCoreApplication::instance(), UiLanguage::kEnglish));
    // Under English, the application font must no longer be the Chinese one.
    QVERIFY(!QApplication::font().family().contains(QStringLiteral("WenQuanYi")));
    QCOMPARE(LanguagePicture(QStringLiteral("about.png")), QStringLiteral(":/about_en.png"));
    for (const char* name : {"about.png", "watermark_window.png", "watermark_canvas.png"}) {
      const QImage english(LanguagePicture(QString::fromLatin1(name)));
      const QImage chinese(QStringLiteral(":/") + QString::fromLatin1(name));
      QVERIFY(!english.isNull());
      // Each English picture must have the same size as its Chinese counterpart and different
      // content.
      QCOMPARE(english.size(), chinese.size());
      QVERIFY(english != chinese);
    }
    LoadedWindow w;
    const QLabel* label = Named<QLabel>(w.window.get(), "标签_导出设置");
    const QString text = label->text();
    // The caption's text before "Qual" must span at least 6 × 13 = 78 pixels, the room it keeps
    // before that word.
    QVERIFY2(label->fontMetrics().horizontalAdvance(
                 text.left(text.indexOf(QStringLiteral("Qual")))) >= 6 * 13,
             qPrintable(text));
    // Keeping the gaps must not drop the text's last character.
    QCOMPARE(KeepGapsOfFixedLayout(QStringLiteral("a  b"), label->fontMetrics()).back(),
             QLatin1Char('b'));
  }
};

QTEST_MAIN(LanguageTest)
#include "test_language.moc"
