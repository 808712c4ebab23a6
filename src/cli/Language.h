// SPDX-License-Identifier: MIT
// The language the programs speak to their user (window captions, --help, messages): English
// or French, chosen from the locale as gettext chooses, or named with --lang.
#pragma once
#include <string_view>

enum class UiLanguage { English, French };

// The locale's variables as the environment holds them (null or empty when unset).
struct LocaleVariables {
  const char* Language = nullptr;  // LANGUAGE: a priority list, "fr:en"
  const char* LcAll = nullptr;
  const char* LcMessages = nullptr;
  const char* Lang = nullptr;
};

// gettext's rule: the locale of messages is LC_ALL, else LC_MESSAGES, else LANG; the "C" or
// "POSIX" locale (or none) is English whatever LANGUAGE says. Otherwise the first entry of
// LANGUAGE that is English or French wins, and then the locale itself: French when its
// language is "fr" (fr, fr_FR.UTF-8, fr_CA, fr@euro), English for every other language.
UiLanguage LanguageOfLocale(const LocaleVariables& variables);

// The same from this process's environment.
UiLanguage LanguageFromEnvironment();

// The value of --lang: "en" or "fr". False for any other word.
bool ReadLanguage(std::string_view word, UiLanguage* language);

// "en" or "fr".
const char* LanguageCode(UiLanguage language);
