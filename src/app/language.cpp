#include "app/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tamberlo::app {

UiLanguage ChooseUiLanguage(const QString& tamberlo_lang, const QLocale& locale) {
  const QString asked = tamberlo_lang.trimmed().toLower();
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
    auto* translator = new QTranslator(&app);
    if (!translator->load(file, folder)) {
      delete translator;
      return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
  };
  if (language == UiLanguage::kEnglish) {
    return install(QStringLiteral("tamberlo_en"), QStringLiteral(":/i18n"));
  }
  return install(QStringLiteral("qtbase_zh_CN"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace tamberlo::app
