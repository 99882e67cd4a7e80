// The language of the tool's texts: the Chinese source texts or their
// English translation, chosen from TAMBERLO_LANG or the locale, and the
// translators that show it (the tool's own and Qt's, for the dialogs).
#pragma once

#include <QLocale>
#include <QString>

class QFontMetrics;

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
// texts, the system's UI font (at the 12 pixels the window is laid out
// for) in place of the Chinese one, and the English pictures; for Chinese
// Qt's own Chinese texts (the file dialogs' buttons and columns) and the
// Chinese translations of the texts written in English. The translators
// live as long as app. Returns false when a translation could not be loaded
// (the texts then stay as they are).
bool InstallTranslations(QCoreApplication& app, UiLanguage language);

// The language InstallTranslations installed last (Chinese before any).
UiLanguage InstalledUiLanguage();

// `text` with each run of two or more blanks widened so that what follows
// it starts where it would in the 6-pixel-wide letters the window's fixed
// layout was drawn for (a caption that leaves room for a control between
// its words, under a proportional font). Latin text only.
QString KeepGapsOfFixedLayout(const QString& text, const QFontMetrics& metrics);

// The picture `name` ("about.png") of the installed language: under English
// the one without Chinese text ("about_en.png"), as a resource path.
QString LanguagePicture(const QString& name);

}  // namespace tamberlo::app
