// SPDX-License-Identifier: MIT
// The user's language from the locale's variables, and the words of --lang.
#include "cli/Language.h"

#include <cstdlib>
#include <string_view>

namespace {

// Null and empty both count as unset, as the locale variables do.
bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// The language part of a locale or LANGUAGE entry: "fr" of "fr_FR.UTF-8@euro".
std::string_view LanguagePart(std::string_view locale) {
  // With none of '_', '.', '@' present, find_first_of gives npos and the whole entry is kept: "fr"
  // stays "fr".
  return locale.substr(0, locale.find_first_of("_.@"));
}

}  // namespace

UiLanguage LanguageOfLocale(const LocaleVariables& variables) {
  // The first set one of LC_ALL and LC_MESSAGES wins; otherwise LANG, which may itself be unset
  // and is tested next.
  const char* locale = Set(variables.LcAll)        ? variables.LcAll
                       : Set(variables.LcMessages) ? variables.LcMessages
                                                   : variables.Lang;
  if (!Set(locale) || std::string_view(locale) == "C" || std::string_view(locale) == "POSIX" ||
      std::string_view(locale).starts_with("C.")) {
    return UiLanguage::English;
  }
  if (Set(variables.Language)) {
    std::string_view list(variables.Language);
    while (!list.empty()) {
      const std::string_view entry = list.substr(0, list.find(':'));
      // Steps past the entry and its colon, or empties the list after the last entry. For
      // "de::fr", "de" and the empty entry match neither language, so "fr" gives French.
      list.remove_prefix(entry.size() < list.size() ? entry.size() + 1 : list.size());
      if (LanguagePart(entry) == "fr") return UiLanguage::French;
      if (LanguagePart(entry) == "en") return UiLanguage::English;
    }
  }
  return LanguagePart(locale) == "fr" ? UiLanguage::French : UiLanguage::English;
}

UiLanguage LanguageFromEnvironment() {
  return LanguageOfLocale({.Language = std::getenv("LANGUAGE"),
                           .LcAll = std::getenv("LC_ALL"),
                           .LcMessages = std::getenv("LC_MESSAGES"),
                           .Lang = std::getenv("LANG")});
}

bool ReadLanguage(std::string_view word, UiLanguage* language) {
  // On false, *language is left as it was.
  if (word == "en") *language = UiLanguage::English;
  else if (word == "fr") *language = UiLanguage::French;
  else return false;
  return true;
}

const char* LanguageCode(UiLanguage language) { return language == UiLanguage::French ? "fr" : "en"; }
