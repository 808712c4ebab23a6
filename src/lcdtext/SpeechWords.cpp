// SPDX-License-Identifier: MIT
// The speech's own words, written as English-French pairs.
#include "lcdtext/SpeechWords.h"

#include <iterator>

namespace {

// One row of the table: the word it belongs to and its English and French texts.
struct WordPair {
  SpeechWord word;
  const char* english;
  const char* french;
};

// Entries must stay in SpeechWord order, one per word, because SpeechText indexes this array
// directly by the word's value; the two static_asserts below check both the count and the order.
constexpr WordPair kWords[] = {
    {WORD_SELECTED_END, ", selected", ", sélectionné"},
    {WORD_EDITING_END, ", editing", ", en modification"},
    {WORD_SELECTED_PART, ", selected: ", ", sélectionné : "},
    {WORD_DIGIT_PART, ", digit ", ", chiffre "},
    {WORD_DIGIT_OF, " of ", " sur "},
    {WORD_DIGIT_VALUE, ": ", " : "},
    {WORD_KNOB, "knob", "molette"},
    {WORD_MAIN_DISPLAY, "Main display", "Affichage principal"},
    {WORD_LCD_BLANK, "LCD blank", "LCD vide"},
    {WORD_G_UNIT, " g", " g"},
    {WORD_BAR_SCALE, "bar scale ", "échelle de la barre "},
    {WORD_PEAK, "peak ", "crête "},
    {WORD_TEMPORARY_MAXIMUM, "temporary maximum ", "maximum temporaire "},
    {WORD_TEMPORARY_MINIMUM, "temporary minimum ", "minimum temporaire "},
    {WORD_CYCLES, "cycles ", "cycles "},
    {WORD_CYCLES_AND, " and ", " et "},
    {WORD_ALARM_WAITING, "G alarm: the next key only acknowledges it",
     "Alarme G : la prochaine touche ne fait que l'acquitter"},
    {WORD_ALARM_ACKNOWLEDGED_LINE, "G alarm, acknowledged", "Alarme G, acquittée"},
    {WORD_ALARM_ACKNOWLEDGED, "G alarm acknowledged", "Alarme G acquittée"},
    {WORD_LED, "LED ", "LED "},
    {WORD_LED_RED, "red", "rouge"},
    {WORD_LED_DARK_RED, "dark red", "rouge foncé"},
    {WORD_LED_OFF, "off", "éteinte"},
    {WORD_LED_DESCRIPTION, "The instrument's LED: red as the window starts, dark red once the instrument has run",
     "La LED de l'instrument : rouge à l'ouverture de la fenêtre, rouge foncé une fois que l'instrument a fonctionné"},
    {WORD_LCD_PANEL, "LCD panel", "Panneau LCD"},
    {WORD_LCD_DESCRIPTION, "The instrument's LCD: what it shows, one line per row of text",
     "L'écran LCD de l'instrument : ce qu'il affiche, une ligne par rangée de texte"},
    {WORD_LCD_LABEL, "LCD: ", "LCD : "},
};

// Adding a word to SpeechWord without a pair here stops the build.
static_assert(std::size(kWords) == SPEECH_WORD_COUNT, "a pair for every word");

// Evaluated at compile time: entry i must hold word i, so kWords[word] is that word's pair.
constexpr bool WordsInOrder() {
  for (int i = 0; i < SPEECH_WORD_COUNT; ++i) {
    if (kWords[i].word != i) return false;
  }
  return true;
}
static_assert(WordsInOrder(), "word pairs are listed in SpeechWord order");

}  // namespace

const char* SpeechText(SpeechWord word, SpeechLanguage language) {
  // A value at or past SPEECH_WORD_COUNT takes the first pair instead of reading beyond the table.
  const WordPair& pair = kWords[word < SPEECH_WORD_COUNT ? word : 0];
  // Every language but French gives the English text.
  return language == SpeechLanguage::French ? pair.french : pair.english;
}

const char* SpeechLanguageCode(SpeechLanguage language) { return language == SpeechLanguage::French ? "fr" : "en"; }

SpeechLanguage SpeechLanguageOf(std::string_view tag) {
  // The first two letters must be f and r in either case, then the tag ends or a separator
  // follows: "fr", "FR-ca", "fr_FR.UTF-8" and "fr@euro" give French; "fra", "fried" and "f" give
  // English.
  const bool french = tag.size() >= 2 && (tag[0] == 'f' || tag[0] == 'F') && (tag[1] == 'r' || tag[1] == 'R') &&
                      (tag.size() == 2 || tag[2] == '-' || tag[2] == '_' || tag[2] == '.' || tag[2] == '@');
  return french ? SpeechLanguage::French : SpeechLanguage::English;
}

SpeechLanguage LcdWordsLanguage(uint8_t instrumentLanguage) {
  // Any nonzero value counts as French, not just 1.
  return instrumentLanguage != 0 ? SpeechLanguage::French : SpeechLanguage::English;
}
