// SPDX-License-Identifier: MIT
// Reading the steps that look: "expect" (a field, a screen, the LCD's picture or pixel
// count, a text on the LCD) and "print".
#include <vector>

#include "lcd/LcdGeometry.h"
#include "scenario/ExpectedFrames.h"
#include "scenario/ScenarioNames.h"
#include "scenario/ScenarioTokens.h"
#include "scenario/StepFunctions.h"
#include "scenario/StepReader.h"
#include "scenario/TextKit.h"

namespace {

// Positions down to -255 are allowed because a text whose blank margin lies beyond the left or top
// edge has a negative position; the upper bound excludes size itself.
bool OnScreen(int64_t position, int size) { return position >= -255 && position < size; }

// "<value>", "not <value>", "<op> <value>" (op one of = != < <= > >=, also written
// against the value), or "<low>..<high>".
// name: the step's start, for messages ("expect GNow").
bool ReadComparison(StepReader& reader, ScenarioStep& step, std::vector<std::string> v, const std::string& name) {
  // Two-character operators come before one-character ones, so "<=5" splits as "<=" and "5", not
  // "<" and "=5".
  static const struct {
    const char* Text;
    Comparison Compare;
  } OPERATORS[] = {{"<=", Comparison::LessOrEqual}, {">=", Comparison::GreaterOrEqual},
                   {"!=", Comparison::NotEqual},    {"==", Comparison::Equal},
                   {"<", Comparison::Less},         {">", Comparison::Greater},
                   {"=", Comparison::Equal},        {"not", Comparison::NotEqual}};
  const std::string form =
      "'" + name + "' takes one value: <value>, not <value>, <, <=, >, >= or != <value>, or <low>..<high>";
  // A single word may carry its operator: ">=49" becomes ">=" and "49". The word must be longer
  // than the operator, so a lone ">=" is not split into an empty value, and "not" is never split
  // off a word.
  if (v.size() == 1) {
    for (const auto& op : OPERATORS) {
      const std::string text = op.Text;
      if (text != "not" && v[0].size() > text.size() && v[0].compare(0, text.size(), text) == 0) {
        v = {text, v[0].substr(text.size())};
        break;
      }
    }
  }
  if (v.size() == 2) {
    bool known = false;
    for (const auto& op : OPERATORS) {
      // SameWord ignores case, so "NOT 5" is read as not-equal; "==" and "=" both give Equal.
      if (SameWord(v[0], op.Text)) {
        step.Compare = op.Compare;
        known = true;
      }
    }
    if (!known) {
      reader.Error(step.Line, form);
      return false;
    }
    v.erase(v.begin());
  }
  // No value at all ("expect GNow") or three or more words land here.
  if (v.size() != 1) {
    reader.Error(step.Line, "'" + name + "' takes one value");
    return false;
  }
  const size_t dots = v[0].find("..");
  // A range is taken only while Compare is Equal; after an operator such as != the text "1..3"
  // goes to ParseInteger as one number and fails there.
  if (dots != std::string::npos && step.Compare == Comparison::Equal) {
    if (!ParseInteger(v[0].substr(0, dots), &step.Value) || !ParseInteger(v[0].substr(dots + 2), &step.High)) {
      reader.Error(step.Line, "a range is two whole numbers, as 49..51, not '" + v[0] + "'");
      return false;
    }
    // Value holds the low end and High the high end; equal ends are allowed, so 5..5 matches only
    // 5.
    if (step.High < step.Value) {
      reader.Error(step.Line, "the range " + v[0] + " is empty: its low end comes first");
      return false;
    }
    step.Compare = Comparison::Between;
  } else if (!ParseInteger(v[0], &step.Value)) {
    reader.Error(step.Line, "expected value must be a whole number, not '" + v[0] + "'");
    return false;
  }
  return true;
}

// expect lcd [region X,Y,W,H] [<file>]: the picture from the file, or inline after the step.
bool ReadExpectLcd(StepReader& reader, ScenarioStep& step, const std::vector<std::string>& w) {
  // next is the index of the first word after "expect lcd" and its region, if any.
  size_t next = 2;
  step.Kind = StepKind::ExpectLcd;
  if (w.size() > 2 && SameWord(w[2], "region")) {
    int64_t r[4] = {};
    if (w.size() < 4 || !ParseNumbers(w[3], 4, r)) {
      reader.Error(step.Line, "'expect lcd region' takes the form: expect lcd region X,Y,W,H [<file>]");
      return false;
    }
    // The region must lie wholly inside the LCD: X + W may equal LCD_WIDTH but not exceed it, and
    // likewise Y + H with LCD_HEIGHT.
    if (r[0] < 0 || r[1] < 0 || r[2] < 1 || r[3] < 1 || r[0] + r[2] > LCD_WIDTH || r[1] + r[3] > LCD_HEIGHT) {
      reader.Error(step.Line,
                   "the region " + w[3] + " is not within the LCD (X 0 to 113, Y 0 to 63, W and H at least 1)");
      return false;
    }
    step.Region = {static_cast<int>(r[0]), static_cast<int>(r[1]), static_cast<int>(r[2]), static_cast<int>(r[3])};
    next = 4;
  }
  // expect lcd [region ...] lit|dark <comparison>: a count of pixels, no picture.
  if (w.size() > next && (SameWord(w[next], "lit") || SameWord(w[next], "dark"))) {
    // PixelCount 1 counts lit pixels, 2 counts dark ones.
    step.PixelCount = SameWord(w[next], "lit") ? 1 : 2;
    // The name used in messages keeps the region: "expect lcd region 0,0,10,8 lit".
    const std::string name = "expect lcd " + std::string(next == 4 ? "region " + w[3] + " " : "") + Lower(w[next]);
    if (w.size() == next + 1) {
      reader.Error(step.Line, "'" + name + "' takes a count: <n>, >= <n>, <low>..<high>, ...");
      return false;
    }
    return ReadComparison(reader, step, std::vector<std::string>(w.begin() + static_cast<long>(next) + 1, w.end()),
                          name);
  }
  // More than one word after the region is rejected; one word is a file to read the picture from;
  // none means the picture follows the step inline.
  if (w.size() > next + 1) {
    reader.Error(step.Line, "'expect lcd' takes at most a file name (no spaces)");
    return false;
  }
  return w.size() == next + 1 ? ReadGoldenFrame(reader, step, w[next]) : ReadInlineFrame(reader, step);
}

// expect text "..." [small|normal|tall|big] [plain|inverse] [at X,Y | row Y]
bool ReadTextQuery(StepReader& reader, ScenarioStep& step) {
  const std::string form = std::string("'expect ") + (step.Negated ? "no " : "") +
                           "text' takes the form: expect " + (step.Negated ? "no " : "") +
                           "text \"...\" [small|normal|tall|big] [plain|inverse] [at X,Y | row Y]";
  std::vector<std::string> words;
  std::vector<bool> quoted;
  std::string problem;
  // The step's source is split again so that a quoted text with spaces stays one word; quoted
  // marks which words were in quotes.
  if (!QuotedWords(step.Source, &words, &quoted, &problem)) {
    reader.Error(step.Line, problem);
    return false;
  }
  // The text is the third word for "expect text" and the fourth for "expect no text", and it must
  // be quoted.
  size_t i = step.Negated ? 3 : 2;
  if (words.size() <= i || !quoted[i]) {
    reader.Error(step.Line, form);
    return false;
  }
  LcdTextQuery& query = step.Text;
  query.Text = words[i++];
  // Several font words may be given and are combined: "small tall" allows either font.
  uint8_t fonts = 0;
  for (; i < words.size(); ++i) {
    // A quoted word becomes empty, so it can never be taken for a keyword and ends in the form
    // error.
    const std::string word = quoted[i] ? std::string() : Lower(words[i]);
    bool isFont = false;
    for (int f = 0; f < LCD_FONT_COUNT; ++f) {
      if (word == LcdFontName(static_cast<LcdFont>(f))) {
        fonts |= LcdFontBit(static_cast<LcdFont>(f));
        isFont = true;
      }
    }
    if (isFont) continue;
    // A second plain or inverse finds Inverse already set and falls through to the form error.
    if ((word == "plain" || word == "inverse") && query.Inverse < 0) {
      query.Inverse = word == "inverse" ? 1 : 0;
    } else if (word == "at" && !query.HasAt && !query.HasRow && i + 1 < words.size()) {
      int64_t at[2] = {};
      if (quoted[i + 1] || !ParseNumbers(words[i + 1], 2, at) || !OnScreen(at[0], LCD_WIDTH) ||
          !OnScreen(at[1], LCD_HEIGHT)) {
        reader.Error(step.Line, "'at' takes the text's position X,Y as 'print text' shows it (X -255 to 113, Y -255 to 63)");
        return false;
      }
      query.HasAt = true;
      query.X = static_cast<int>(at[0]);
      query.Y = static_cast<int>(at[1]);
      ++i;
    } else if (word == "row" && !query.HasAt && !query.HasRow && i + 1 < words.size()) {
      int64_t row = 0;
      if (quoted[i + 1] || !ParseInteger(words[i + 1], &row) || !OnScreen(row, LCD_HEIGHT)) {
        reader.Error(step.Line, "'row' takes the text's top row Y as 'print text' shows it (-255 to 63)");
        return false;
      }
      query.HasRow = true;
      query.Y = static_cast<int>(row);
      ++i;
    } else {
      reader.Error(step.Line, form);
      return false;
    }
  }
  // With no font word, the query keeps its default of all fonts.
  if (fonts != 0) query.Fonts = fonts;
  // Rejected at reading time when no allowed font could ever draw the text, rather than failing
  // later as not found.
  const std::string unusable = CheckLcdTextQuery(query);
  if (!unusable.empty()) {
    reader.Error(step.Line, unusable);
    return false;
  }
  return true;
}

}  // namespace

namespace {

bool ReadExpectation(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  const int line = step.Line;
  if (w.size() < 2) {
    reader.WrongForm(line);
    return false;
  }
  const std::string what = Lower(w[1]);
  // "expect no" followed by anything but "text" falls through and "no" is looked up as a field
  // name.
  if (what == "text" || (what == "no" && w.size() > 2 && SameWord(w[2], "text"))) {
    step.Kind = StepKind::ExpectText;
    step.Negated = what == "no";
    return ReadTextQuery(reader, step);
  }
  if (what == "lcd") return ReadExpectLcd(reader, step, w);
  if (what == "screen" || what == "returnscreen") {
    // Two forms: "expect screen X" (three words) and "expect screen not X" (four). "expect screen
    // not" alone is rejected, so "not" is never taken as the screen's name.
    const bool negated = w.size() == 4 && SameWord(w[2], "not");
    if ((w.size() != 3 && !negated) || (w.size() == 3 && SameWord(w[2], "not"))) {
      reader.Error(line, "'expect " + what + "' takes one screen name (or 'not' and one)");
      return false;
    }
    bool found = false;
    // The screen name is the last word in both forms.
    const std::string& name = w.back();
    step.Screen = FindScreenAnyCase(name, &found);
    if (!found) {
      reader.Error(line, UnknownScreen(name, reader.Suggests()));
      return false;
    }
    step.Negated = negated;
    step.Kind = what == "screen" ? StepKind::ExpectScreen : StepKind::ExpectReturnScreen;
    return true;
  }
  // Any other word is a field, and the words after it are its comparison.
  step.Field = FindFieldAnyCase(w[1]);
  if (step.Field == nullptr) {
    reader.Error(line, UnknownField(w[1], reader.Suggests()));
    return false;
  }
  if (!ReadComparison(reader, step, std::vector<std::string>(w.begin() + 2, w.end()),
                      "expect " + std::string(step.Field->Name))) {
    return false;
  }
  step.Kind = StepKind::ExpectField;
  return true;
}

}  // namespace

// "expect ... within N": any expectation, awaited for at most N passes.
bool ReadExpect(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  const size_t n = w.size();
  const std::string form = "'within' takes the most passes to wait for the expectation, from 1 to " +
                           std::to_string(SCENARIO_MAX_WAIT);
  // A trailing "within" with no count after it.
  if (n > 1 && SameWord(w[n - 1], "within")) {
    reader.Error(step.Line, form);
    return false;
  }
  // Without "within" as the second-to-last word, the step is a plain expectation.
  if (n < 3 || !SameWord(w[n - 2], "within")) return ReadExpectation(reader, step, w);
  int64_t passes = 0;
  if (!ParseInteger(w[n - 1], &passes) || passes < 1 || passes > SCENARIO_MAX_WAIT) {
    reader.Error(step.Line, form + ", not '" + w[n - 1] + "'");
    return false;
  }
  // An awaited expectation lets passes go by, which a together block's single pump does not allow.
  if (reader.TogetherLine != 0) {
    reader.Error(step.Line, "'expect ... within' lets passes go by, so it cannot be inside 'together' (line " +
                                std::to_string(reader.TogetherLine) + "), whose steps run in one pump");
    return false;
  }
  // The expectation is read as written without its "within N"; the step keeps its words.
  const std::string source = step.Source;
  // The text query splits step.Source again, so "within N" has to be cut from it; otherwise the
  // two words would be read as extra text options and rejected.
  step.Source = WithoutLastWords(source, 2);
  const bool read = ReadExpectation(reader, step, StepWords(w.begin(), w.end() - 2));
  step.Source = source;
  if (!read) return false;
  // Awaits records what kind of expectation was read; the step then runs as ExpectWithin with that
  // kind.
  step.Awaits = step.Kind;
  step.Kind = StepKind::ExpectWithin;
  step.Within = passes;
  // Counted at its most, as a wait of N passes.
  reader.AddWait(static_cast<uint64_t>(passes));
  return true;
}

bool ReadPrint(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  if (!reader.Takes(w, step.Line, 1)) return false;
  // The words text, lcd and screen are checked first; any other word is looked up as a field.
  if (SameWord(w[1], "text")) {
    step.Kind = StepKind::PrintText;
  } else if (SameWord(w[1], "lcd")) {
    step.Kind = StepKind::PrintLcd;
  } else if (SameWord(w[1], "screen")) {
    step.Kind = StepKind::PrintScreen;
  } else if ((step.Field = FindFieldAnyCase(w[1])) != nullptr) {
    step.Kind = StepKind::PrintField;
  } else {
    reader.Error(step.Line, UnknownField(w[1], reader.Suggests()));
    return false;
  }
  return true;
}
