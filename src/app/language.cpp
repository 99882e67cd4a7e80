/*
 * Picks the UI language from an environment value or the locale and installs one translator for
 * it. The choice is kept in g_installed, which InstalledUiLanguage and LanguagePicture read. Under
 * English a QApplication also gets a system font sized for the fixed layout. KeepGapsOfFixedLayout
 * pads blank runs in captions to the same 6-pixel grid.
 */
#include "app/language.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QTranslator>

namespace tamberlo::app {

namespace {

// Stays Chinese until InstallTranslations first runs.
UiLanguage g_installed = UiLanguage::kChinese;

// The system's UI font at the largest size from 12 pixels down to 9 whose
// Latin letters take no more room than the 6-pixel-wide ones the window's
// fixed layout was drawn for.
QFont EnglishUiFont() {
  const QString sample = QStringLiteral("Grey, no preview  Rotate 360 Type: Qual. px per slice");
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // Stops at the first size whose sample is at most 6 pixels per character wide; if none fits, the
  // font keeps 9 pixels.
  for (int size = 12; size >= 9; --size) {
    font.setPixelSize(size);
    if (QFontMetrics(font).horizontalAdvance(sample) <= 6 * sample.size()) break;
  }
  return font;
}

}  // namespace

UiLanguage ChooseUiLanguage(const QString& tamberlo_lang, const QLocale& locale) {
  const QString asked = tamberlo_lang.trimmed().toLower();
  // "zh" is tested before "en"; any other value, empty included, falls through to the locale.
  if (asked.startsWith(QLatin1String("zh"))) return UiLanguage::kChinese;
  if (asked.startsWith(QLatin1String("en"))) return UiLanguage::kEnglish;
  switch (locale.language()) {
    case QLocale::Chinese:
    case QLocale::C:
      return UiLanguage::kChinese;
    default:
      return UiLanguage::kEnglish;
  }
}

UiLanguage UiLanguageFromEnvironment() {
  return ChooseUiLanguage(qEnvironmentVariable("TAMBERLO_LANG"), QLocale::system());
}

bool InstallTranslations(QCoreApplication& app, UiLanguage language) {
  auto install = [&app](const QString& file, const QString& folder) {
    // Parented to app, so it lives as long as app; a translator that fails to load is deleted at
    // once.
    auto* translator = new QTranslator(&app);
    if (!translator->load(file, folder)) {
      delete translator;
      return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
  };
  // Set before loading, so a failed load still changes what InstalledUiLanguage reports.
  g_installed = language;
  if (language == UiLanguage::kEnglish) {
    // A plain QCoreApplication has no widgets, so only a QApplication gets the font.
    if (qobject_cast<QApplication*>(&app) != nullptr) {
      QApplication::setFont(EnglishUiFont());
    }
    return install(QStringLiteral("tamberlo_en"), QStringLiteral(":/i18n"));
  }
  return install(QStringLiteral("qtbase_zh_CN"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

UiLanguage InstalledUiLanguage() { return g_installed; }

QString KeepGapsOfFixedLayout(const QString& text, const QFontMetrics& metrics) {
  constexpr int kCell = 6;
  QString out;
  for (qsizetype i = 0; i < text.size();) {
    qsizetype end = i;
    while (end < text.size() && text[end] == QLatin1Char(' ')) ++end;
    // Only a run of two or more blanks with text after it is padded; single blanks and trailing
    // runs are copied as they are. For "Type:  Qual.", the run ends at 7, so blanks are added
    // until out is 42 pixels wide; if out is already that wide, the run adds no blank.
    if (end - i >= 2 && end < text.size()) {
      const int target = kCell * static_cast<int>(end);
      while (metrics.horizontalAdvance(out) < target) out += QLatin1Char(' ');
      i = end;
      continue;
    }
    if (end > i) {
      out += text.mid(i, end - i);
      i = end;
      continue;
    }
    out += text[i++];
  }
  return out;
}

QString LanguagePicture(const QString& name) {
  QString path = QStringLiteral(":/") + name;
  if (g_installed == UiLanguage::kEnglish) path.insert(path.lastIndexOf(QLatin1Char('.')), "_en");
  return path;
}

}  // namespace tamberlo::app
