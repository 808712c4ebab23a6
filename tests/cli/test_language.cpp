// SPDX-License-Identifier: MIT
// The user's language from the locale's variables, as gettext picks a catalogue, and --lang.
#include <gtest/gtest.h>

#include "cli/Language.h"

namespace {

struct Case {
  LocaleVariables variables;
  UiLanguage expected;
};

constexpr UiLanguage EN = UiLanguage::English;
constexpr UiLanguage FR = UiLanguage::French;

const Case CASES[] = {
    {{}, EN},
    {{.Lang = "fr_FR.UTF-8"}, FR},
    {{.Lang = "fr"}, FR},
    {{.Lang = "fr_CA.UTF-8"}, FR},
    {{.Lang = "fr_BE@euro"}, FR},
    {{.Lang = "de_DE.UTF-8"}, EN},
    {{.Lang = "en_GB.UTF-8"}, EN},
    {{.Lang = "fry_NL"}, EN},  // Frisian is not French
    // LC_ALL over LC_MESSAGES over LANG; an empty variable counts as unset.
    {{.LcMessages = "fr_FR.UTF-8", .Lang = "en_US.UTF-8"}, FR},
    {{.LcAll = "en_US.UTF-8", .LcMessages = "fr_FR.UTF-8", .Lang = "fr_FR.UTF-8"}, EN},
    {{.LcAll = "", .LcMessages = "", .Lang = "fr_FR.UTF-8"}, FR},
    // The C locale is English whatever LANGUAGE asks.
    {{.Language = "fr", .LcAll = "C", .Lang = "fr_FR.UTF-8"}, EN},
    {{.Language = "fr", .Lang = "C.UTF-8"}, EN},
    {{.Language = "fr", .Lang = "POSIX"}, EN},
    {{.Language = "fr"}, EN},
    // LANGUAGE's first English or French entry wins over the locale.
    {{.Language = "fr:en", .Lang = "en_US.UTF-8"}, FR},
    {{.Language = "de:en_GB:fr", .Lang = "fr_FR.UTF-8"}, EN},
    {{.Language = "de:nl", .Lang = "fr_FR.UTF-8"}, FR},
    {{.Language = "::fr_CA", .Lang = "en_US.UTF-8"}, FR},
};

TEST(Language, ChosenFromTheLocaleAsGettextChooses) {
  for (const Case& c : CASES) {
    const LocaleVariables& v = c.variables;
    const auto shown = [](const char* value) { return value == nullptr ? "(unset)" : value; };
    EXPECT_EQ(LanguageOfLocale(v), c.expected)
        << "LANGUAGE=" << shown(v.Language) << " LC_ALL=" << shown(v.LcAll) << " LC_MESSAGES=" << shown(v.LcMessages)
        << " LANG=" << shown(v.Lang);
  }
}

TEST(Language, LangOptionTakesEnOrFr) {
  UiLanguage language = EN;
  EXPECT_TRUE(ReadLanguage("fr", &language));
  EXPECT_EQ(language, FR);
  EXPECT_STREQ(LanguageCode(language), "fr");
  EXPECT_TRUE(ReadLanguage("en", &language));
  EXPECT_EQ(language, EN);
  EXPECT_STREQ(LanguageCode(language), "en");
  for (const char* word : {"", "FR", "french", "fr_FR", "de", "en "}) {
    language = FR;
    EXPECT_FALSE(ReadLanguage(word, &language)) << word;
    EXPECT_EQ(language, FR) << "left as it was: " << word;
  }
}

}  // namespace
