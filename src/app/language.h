// The language of the tool's texts: the Chinese source texts or their
// English translation, chosen from TAMBERLO_LANG or the locale, and the
// translators that show it (the tool's own and Qt's, for the dialogs).
#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace tamberlo::app {

enum class UiLanguage { kChinese, kEnglish };

// TAMBERLO_LANG "zh" or "en" (any case, a region may follow: "en_GB")
// decides; otherwise a Chinese locale, the C/POSIX locale and an unset one
// (which reads as C) give Chinese, any other locale English.
UiLanguage ChooseUiLanguage(const QString& tamberlo_lang, const QLocale& locale);

// The choice for this process's environment.
UiLanguage UiLanguageFromEnvironment();

// Installs the translations of language: for English the tool's English
// texts; for Chinese Qt's own Chinese texts (the file dialogs' buttons and
// columns), the tool's texts being Chinese already. The translators live as
// long as app. Returns false when a translation could not be loaded (the
// texts then stay as they are).
bool InstallTranslations(QCoreApplication& app, UiLanguage language);

}  // namespace tamberlo::app
