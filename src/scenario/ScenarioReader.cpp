// SPDX-License-Identifier: MIT
// Reading scenarios: every line checked, frame files read, before anything runs.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>

#include "instrument/PowerOn.h"
#include "instrument/Presets.h"
#include "lcd/LcdGeometry.h"
#include "scenario/Profile.h"
#include "scenario/Scenario.h"
#include "scenario/SessionRecorder.h"
#include "scenario/TextKit.h"
#include "lcdtext/FrameText.h"
#include "screens/Keys.h"

namespace {

struct KeyName {
  const char* Name;
  uint8_t Code;
};

constexpr KeyName KEY_NAMES[] = {
    {"select", KEY_SELECT}, {"cw", KEY_CW}, {"ccw", KEY_CCW}, {"f1", KEY_F1}, {"f2", KEY_F2},
};

std::string ScreenList() {
  std::string list;
  for (int i = 0; i < SCREEN_NAME_COUNT; ++i) {
    list += (i ? ", " : "");
    list += SCREEN_NAMES[i].Name;
  }
  return list + ", none";
}

const std::vector<std::string>& FieldNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (int i = 0; i < STATE_FIELD_COUNT; ++i) all.emplace_back(STATE_FIELDS[i].Name);
    return all;
  }();
  return names;
}

const std::vector<std::string>& ScreenNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (int i = 0; i < SCREEN_NAME_COUNT; ++i) all.emplace_back(SCREEN_NAMES[i].Name);
    return all;
  }();
  return names;
}

// A file's first few unknown names get the closest known ones; a file full of them (a
// fuzzer's) is not searched for each.
constexpr int SUGGESTIONS_PER_FILE = 8;

std::string UnknownField(const std::string& name, bool suggest) {
  const std::string hint = suggest ? DidYouMean(name, FieldNames()) : "";
  return "unknown field '" + name + "' (" + (hint.empty() ? "tq4-scenario --list fields shows them all" : hint) + ")";
}

std::string UnknownScreen(const std::string& name, bool suggest) {
  const std::string hint = suggest ? DidYouMean(name, ScreenNames()) : "";
  return "unknown screen '" + name + "' (" + (hint.empty() ? ScreenList() : hint) + ")";
}

// The line without its comment: '#' starts one outside a quoted text.
std::string WithoutComment(const std::string& raw) {
  bool quoted = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (quoted && raw[i] == '\\' && i + 1 < raw.size()) {
      ++i;
    } else if (raw[i] == '"') {
      quoted = !quoted;
    } else if (raw[i] == '#' && !quoted) {
      return raw.substr(0, i);
    }
  }
  return raw;
}

// A step's words where a text in double quotes (\" and \\ inside it) is one word; quoted
// tells which. False with a problem when a quote is not closed.
bool QuotedWords(const std::string& source, std::vector<std::string>* words, std::vector<bool>* quoted,
                 std::string* problem) {
  size_t i = 0;
  while (true) {
    while (i < source.size() && std::isspace(static_cast<unsigned char>(source[i]))) ++i;
    if (i == source.size()) return true;
    if (source[i] == '"') {
      std::string text;
      for (++i; i < source.size() && source[i] != '"'; ++i) {
        if (source[i] == '\\' && i + 1 < source.size()) ++i;
        text += source[i];
      }
      if (i == source.size()) {
        *problem = "the text's closing quote is missing";
        return false;
      }
      ++i;
      words->push_back(text);
      quoted->push_back(true);
      continue;
    }
    const size_t start = i;
    while (i < source.size() && !std::isspace(static_cast<unsigned char>(source[i])) && source[i] != '"') ++i;
    words->push_back(source.substr(start, i - start));
    quoted->push_back(false);
  }
}

// "X,Y" or "X,Y,W,H": whole numbers separated by commas.
bool ParseNumbers(const std::string& word, size_t count, int64_t* numbers) {
  size_t start = 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t comma = k + 1 < count ? word.find(',', start) : word.size();
    if (comma == std::string::npos) return false;
    if (!ParseInteger(word.substr(start, comma - start), &numbers[k])) return false;
    start = comma + 1;
  }
  return start == word.size() + 1;
}

uint64_t SaturatingMultiply(uint64_t a, uint64_t b) {
  constexpr uint64_t CAP = uint64_t{1} << 62;
  if (a == 0 || b == 0) return 0;
  return a > CAP / b ? CAP : a * b;
}

// Matches a field name regardless of case, so "gnow" reads GNow.
const StateField* FindFieldAnyCase(const std::string& name) {
  if (const StateField* field = FindStateField(name)) return field;
  for (int i = 0; i < STATE_FIELD_COUNT; ++i) {
    if (SameWord(name, STATE_FIELDS[i].Name)) return &STATE_FIELDS[i];
  }
  return nullptr;
}

ScreenHandler FindScreenAnyCase(const std::string& name, bool* found) {
  ScreenHandler screen = FindScreen(name, found);
  if (*found) return screen;
  if (SameWord(name, "none")) {
    *found = true;
    return nullptr;
  }
  for (int i = 0; i < SCREEN_NAME_COUNT; ++i) {
    if (SameWord(name, SCREEN_NAMES[i].Name)) {
      *found = true;
      return SCREEN_NAMES[i].Screen;
    }
  }
  return nullptr;
}

constexpr char FRAME_DONT_CARE = '?';

// Checks one line of a frame picture (width columns of '#', '.' or '?' for a pixel that
// does not matter); returns an empty string when it is sound.
std::string CheckFrameLine(const std::string& line, int width = LCD_WIDTH) {
  if (line.size() != static_cast<size_t>(width)) {
    return "a frame line has " + std::to_string(width) + " characters, this one " + std::to_string(line.size());
  }
  for (size_t x = 0; x < line.size(); ++x) {
    if (line[x] != FRAME_TEXT_LIT && line[x] != FRAME_TEXT_UNLIT && line[x] != FRAME_DONT_CARE) {
      return "column " + std::to_string(x + 1) + " of the frame line is '" + std::string(1, line[x]) +
             "', not '#', '.' or '?'";
    }
  }
  return "";
}

// A picture row may end in "*N" (spaces allowed around it): the row N times, N from 1 to
// the rows left in the picture (room). Takes the count off the line; empty, or the problem.
std::string SplitRowRepeat(std::string* line, int64_t* times, int room) {
  *times = 1;
  const size_t star = line->find('*');
  if (star == std::string::npos) return "";
  const std::string count = Trim(std::string_view(*line).substr(star + 1));
  int64_t n = 0;
  if (!ParseInteger(count, &n) || n < 1 || count[0] == '+' || count[0] == '-') {
    return "a picture row repeats as '<row> *N' with N a whole number from 1, not '*" + count + "'";
  }
  if (n > room) {
    return "the row repeated " + std::to_string(n) + " times goes beyond the picture: " + std::to_string(room) +
           (room == 1 ? " row is" : " rows are") + " left";
  }
  *line = Trim(std::string_view(*line).substr(0, star));
  *times = n;
  return "";
}

class Reader {
 public:
  Reader(std::string_view text, const std::string& baseDir, Scenario& scenario,
         std::vector<ScenarioError>& errors)
      : lines_(SplitLines(text)), baseDir_(baseDir), scenario_(scenario), errors_(errors) {
    poweredOn_ = scenario.LitBefore;
  }

  void ReadAll() {
    blocks_.push_back(Block{});
    while (next_ < lines_.size()) {
      const int number = static_cast<int>(next_) + 1;
      const std::string& raw = lines_[next_++];
      const std::string source = Trim(WithoutComment(raw));
      if (source.empty()) continue;
      ReadStep(number, source);
    }
    if (togetherLine_ != 0) Error(togetherLine_, "the 'together' has no 'end'");
    while (blocks_.size() > 1) {
      Error(blocks_.back().Line, "the 'repeat' has no 'end'");
      blocks_.pop_back();
    }
    const Block& whole = blocks_.back();
    // Added to what the scenario held: steps may be read onto the end of earlier ones.
    scenario_.TotalWait += whole.Waits;
    scenario_.PowerOns += static_cast<int>(std::min<uint64_t>(whole.PowerOns, 1u << 30));
    scenario_.StepsPlayed += whole.Steps;
  }

 private:
  void Error(int line, const std::string& message) { errors_.push_back({line, message}); }

  // What the steps of a repeat's body (or of the whole scenario) add up to, once through.
  struct Block {
    int Line = 0;
    size_t Start = 0;           // the index of its RepeatStart step
    int64_t Count = 1;
    int RecordingLine = 0;      // the recording open when it began
    uint64_t Waits = 0;
    uint64_t PowerOns = 0;
    uint64_t Steps = 0;
  };

  void Push(ScenarioStep step) {
    ++blocks_.back().Steps;
    scenario_.Steps.push_back(std::move(step));
  }
  void AddWait(uint64_t passes) { blocks_.back().Waits += passes; }

  void OpenRepeat(const ScenarioStep& step, int64_t count) {
    Block block;
    block.Line = step.Line;
    block.Start = scenario_.Steps.size();
    block.Count = count;
    block.RecordingLine = recordingLine_;
    Push(step);
    blocks_.push_back(block);
  }

  void CloseRepeat(ScenarioStep step) {
    const Block body = blocks_.back();
    blocks_.pop_back();
    step.Kind = StepKind::RepeatEnd;
    step.Value = body.Count;
    step.Jump = body.Start;
    scenario_.Steps[body.Start].Jump = scenario_.Steps.size() + 1;
    Push(step);
    Block& outer = blocks_.back();
    const auto count = static_cast<uint64_t>(body.Count);
    outer.Waits += SaturatingMultiply(body.Waits, count);
    outer.PowerOns += SaturatingMultiply(body.PowerOns, count);
    outer.Steps += SaturatingMultiply(body.Steps + 1, count);
    if (outer.Steps > SCENARIO_MAX_STEPS_PLAYED && !tooManySteps_) {
      tooManySteps_ = true;  // reported once
      Error(step.Line, "with its repeats the scenario plays more than " + std::to_string(SCENARIO_MAX_STEPS_PLAYED) +
                           " steps");
    }
  }

  // A count after a key ("cw*57") or after "repeat": 1 to SCENARIO_MAX_REPEAT.
  bool ReadCount(int line, const std::string& word, int64_t* count) {
    if (!ParseInteger(word, count) || *count < 1 || *count > SCENARIO_MAX_REPEAT) {
      Error(line, "a repeat count is a whole number from 1 to " + std::to_string(SCENARIO_MAX_REPEAT) + ", not '" +
                      word + "'");
      return false;
    }
    return true;
  }

  void ReadStep(int line, const std::string& source) {
    const std::vector<std::string> w = Words(source);
    ScenarioStep step{};
    step.Line = line;
    step.Source = source;
    const std::string verb = Lower(w[0]);
    const size_t args = w.size() - 1;

    auto need = [&](size_t count, const char* form) {
      if (args != count) {
        Error(line, "'" + verb + "' takes the form: " + form);
        return false;
      }
      return true;
    };

    // Inside "together" every step runs in one pump: nothing that lets a pass go by.
    if (togetherLine_ != 0 && (verb == "wait" || verb == "play" || verb == "keys" || verb == "repeat" ||
                               verb == "together")) {
      return Error(line, "'" + verb + "' lets passes go by, so it cannot be inside 'together' (line " +
                             std::to_string(togetherLine_) + "), whose steps run in one pump");
    }

    if (verb == "slider") {
      if (!need(2, "slider y|z <0..4096>")) return;
      const std::string axis = Lower(w[1]);
      if (axis != "y" && axis != "z") return Error(line, "slider axis must be y or z, not '" + w[1] + "'");
      int64_t position = 0;
      if (!ParseInteger(w[2], &position) || position < 0 || position > 4096) {
        return Error(line, "slider position must be a whole number from 0 to 4096, not '" + w[2] + "'");
      }
      step.Kind = axis == "y" ? StepKind::SliderY : StepKind::SliderZ;
      step.Value = position;
    } else if (verb == "preset") {
      if (!need(1, "preset 1G|0G|Left|Right|Down")) return;
      int found = -1;
      for (int i = 0; i < ORIENTATION_PRESET_COUNT; ++i) {
        if (SameWord(w[1], ORIENTATION_PRESETS[i].Caption)) found = i;
      }
      if (found < 0) return Error(line, "unknown preset '" + w[1] + "' (1G, 0G, Left, Right, Down)");
      step.Kind = StepKind::Preset;
      step.Value = found;
    } else if (verb == "key") {
      if (!need(1, "key select|cw|ccw|f1|f2")) return;
      int64_t code = -1;
      for (const KeyName& key : KEY_NAMES) {
        if (SameWord(w[1], key.Name)) code = key.Code;
      }
      if (code < 0) return Error(line, "unknown key '" + w[1] + "' (select, cw, ccw, f1, f2)");
      step.Kind = StepKind::Key;
      step.Value = code;
    } else if (verb == "keys") {
      // Each key pressed in turn, with one pass after each to handle it; "cw*57" is 57 of them.
      if (args == 0) return Error(line, "'keys' takes the form: keys <key> <key> ... (a count after a key repeats it: cw*57)");
      std::vector<std::pair<int64_t, int64_t>> presses;  // key code, count
      for (size_t i = 1; i < w.size(); ++i) {
        const size_t star = w[i].find('*');
        const std::string name = w[i].substr(0, star);
        int64_t code = -1;
        for (const KeyName& key : KEY_NAMES) {
          if (SameWord(name, key.Name)) code = key.Code;
        }
        if (code < 0) return Error(line, "unknown key '" + name + "' (select, cw, ccw, f1, f2)");
        int64_t count = 1;
        if (star != std::string::npos && !ReadCount(line, w[i].substr(star + 1), &count)) return;
        presses.emplace_back(code, count);
      }
      for (const auto& [code, count] : presses) {
        if (count > 1) {
          ScenarioStep repeat = step;
          repeat.Kind = StepKind::RepeatStart;
          repeat.Value = count;
          OpenRepeat(repeat, count);
        }
        ScenarioStep press = step;
        press.Kind = StepKind::Key;
        press.Value = code;
        Push(press);
        ScenarioStep pass = step;
        pass.Kind = StepKind::Wait;
        pass.Value = 1;
        Push(pass);
        AddWait(1);
        if (count > 1) CloseRepeat(step);
      }
      return;
    } else if (verb == "repeat") {
      if (!need(1, "repeat <count> ... end")) return;
      int64_t count = 0;
      if (!ReadCount(line, w[1], &count)) return;
      step.Kind = StepKind::RepeatStart;
      step.Value = count;
      OpenRepeat(step, count);
      return;
    } else if (verb == "together") {
      // The steps up to "end" run in one pump, as clicks that reach the window together; a
      // "button off" among them lets no pass go by. Nothing of it is a step of its own.
      if (!need(0, "together ... end (steps run in one pump)")) return;
      togetherLine_ = line;
      return;
    } else if (verb == "end") {
      if (!need(0, "end (after the steps of a repeat or of a together)")) return;
      if (togetherLine_ != 0) {
        togetherLine_ = 0;
        return;
      }
      if (blocks_.size() < 2) return Error(line, "'end' without a 'repeat'");
      if (blocks_.back().RecordingLine != recordingLine_) {
        Error(line, "a recording started or stopped inside a repeat must be stopped or started inside it too");
      }
      CloseRepeat(step);
      return;
    } else if (verb == "button") {
      if (!need(1, "button on|off|calibrate1g|calibrate0g")) return;
      const std::string button = Lower(w[1]);
      if (button == "on") {
        step.Kind = StepKind::ButtonOn;
        ++blocks_.back().PowerOns;
        // Repeated, a power-on's splash counts towards the passes a scenario may play.
        if (blocks_.size() > 1) AddWait(SPLASH_PASSES);
        poweredOn_ = true;
      } else if (button == "off") {
        step.Kind = StepKind::ButtonOff;
        step.Value = togetherLine_ != 0 ? 1 : 0;  // 1: the next step runs in the same pump
      } else if (button == "calibrate1g") {
        step.Kind = StepKind::Calibrate1G;
      } else if (button == "calibrate0g") {
        step.Kind = StepKind::Calibrate0G;
      } else {
        return Error(line, "unknown button '" + w[1] + "' (on, off, calibrate1g, calibrate0g)");
      }
    } else if (verb == "tick") {
      if (!need(2, "tick calibrate|keyfast on|off")) return;
      const std::string box = Lower(w[1]);
      const std::string tick = Lower(w[2]);
      if (box != "calibrate" && box != "keyfast") {
        return Error(line, "unknown check box '" + w[1] + "' (calibrate, keyfast)");
      }
      if (tick != "on" && tick != "off") return Error(line, "a tick is on or off, not '" + w[2] + "'");
      step.Kind = box == "calibrate" ? StepKind::TickCalibrate : StepKind::TickKeyFast;
      step.Value = tick == "on" ? 1 : 0;
    } else if (verb == "wait") {
      if (!need(1, "wait <passes>")) return;
      int64_t passes = 0;
      if (!ParseInteger(w[1], &passes) || passes < 1 || passes > SCENARIO_MAX_WAIT) {
        return Error(line, "wait takes a number of passes from 1 to " + std::to_string(SCENARIO_MAX_WAIT) +
                               ", not '" + w[1] + "'");
      }
      step.Kind = StepKind::Wait;
      step.Value = passes;
      AddWait(static_cast<uint64_t>(passes));
    } else if (verb == "play") {
      static const char* const FORM = "play <profile file> [clip] [rate <passes a second>]";
      if (args < 1) return Error(line, std::string("'play' takes the form: ") + FORM);
      for (size_t i = 2; i < w.size(); ++i) {
        const std::string option = Lower(w[i]);
        int64_t rate = 0;
        if (option == "clip") {
          step.Profile.Clip = true;
        } else if (option == "rate" && i + 1 < w.size()) {
          if (!ParseInteger(w[++i], &rate) || rate < 1 || rate > PROFILE_PASS_RATE_MAX) {
            return Error(line, "rate takes a number of passes a second from 1 to " +
                                   std::to_string(PROFILE_PASS_RATE_MAX) + ", not '" + w[i] + "'");
          }
          step.Profile.PassRate = static_cast<int>(rate);
        } else {
          return Error(line, "'" + w[i] + "' is not an option of play: " + FORM);
        }
      }
      if (!ReadProfile(step, w[1])) return;
    } else if (verb == "snapshot") {
      if (!need(1, "snapshot <file.png>")) return;
      if (!HasExtension(w[1], ".png")) return Error(line, "a snapshot is a PNG file: its name ends in .png");
      if (!poweredOn_) {
        return Error(line, "nothing is on the LCD before the first 'button on', so there is nothing to snapshot");
      }
      step.Kind = StepKind::Snapshot;
      step.Path = JoinPath(baseDir_, w[1]);
    } else if (verb == "record") {
      if (!need(1, "record <file.gif> | record stop")) return;
      if (SameWord(w[1], "stop")) {
        if (recordingLine_ == 0) return Error(line, "'record stop' without a recording started by 'record <file.gif>'");
        recordingLine_ = 0;
        step.Kind = StepKind::RecordStop;
      } else {
        if (!HasExtension(w[1], ".gif")) return Error(line, "a recording is a GIF file: its name ends in .gif");
        if (recordingLine_ != 0) {
          return Error(line, "the recording started on line " + std::to_string(recordingLine_) +
                                 " is still open: 'record stop' first");
        }
        recordingLine_ = line;
        step.Kind = StepKind::RecordStart;
        step.Path = JoinPath(baseDir_, w[1]);
      }
    } else if (verb == "expect") {
      if (!ReadExpect(step, w)) return;
    } else if (verb == "print") {
      if (!need(1, "print lcd|screen|text|<field>")) return;
      if (SameWord(w[1], "text")) {
        step.Kind = StepKind::PrintText;
      } else if (SameWord(w[1], "lcd")) {
        step.Kind = StepKind::PrintLcd;
      } else if (SameWord(w[1], "screen")) {
        step.Kind = StepKind::PrintScreen;
      } else if ((step.Field = FindFieldAnyCase(w[1])) != nullptr) {
        step.Kind = StepKind::PrintField;
      } else {
        return Error(line, UnknownField(w[1], ++suggestions_ <= SUGGESTIONS_PER_FILE));
      }
    } else {
      return Error(line, "unknown step '" + w[0] +
                             "' (slider, preset, key, keys, button, tick, wait, play, expect, print, snapshot, record, "
                             "repeat, together, end)");
    }
    Push(std::move(step));
  }

  bool ReadExpect(ScenarioStep& step, const std::vector<std::string>& w) {
    const int line = step.Line;
    if (w.size() < 2) {
      Error(line, "'expect' takes the form: expect <field> <value>, expect screen <name>, expect lcd [<file>], "
                  "expect text \"...\"");
      return false;
    }
    const std::string what = Lower(w[1]);
    if (what == "text" || (what == "no" && w.size() > 2 && SameWord(w[2], "text"))) {
      step.Kind = StepKind::ExpectText;
      step.Negated = what == "no";
      return ReadTextQuery(step);
    }
    if (what == "lcd") return ReadExpectLcd(step, w);
    if (what == "screen" || what == "returnscreen") {
      const bool negated = w.size() == 4 && SameWord(w[2], "not");
      if ((w.size() != 3 && !negated) || (w.size() == 3 && SameWord(w[2], "not"))) {
        Error(line, "'expect " + what + "' takes one screen name (or 'not' and one)");
        return false;
      }
      bool found = false;
      const std::string& name = w.back();
      step.Screen = FindScreenAnyCase(name, &found);
      if (!found) {
        Error(line, UnknownScreen(name, ++suggestions_ <= SUGGESTIONS_PER_FILE));
        return false;
      }
      step.Negated = negated;
      step.Kind = what == "screen" ? StepKind::ExpectScreen : StepKind::ExpectReturnScreen;
      return true;
    }
    step.Field = FindFieldAnyCase(w[1]);
    if (step.Field == nullptr) {
      Error(line, UnknownField(w[1], ++suggestions_ <= SUGGESTIONS_PER_FILE));
      return false;
    }
    if (!ReadComparison(step, std::vector<std::string>(w.begin() + 2, w.end()), "expect " + std::string(step.Field->Name))) {
      return false;
    }
    step.Kind = StepKind::ExpectField;
    return true;
  }

  // "<value>", "not <value>", "<op> <value>" (op one of = != < <= > >=, also written
  // against the value), or "<low>..<high>".
  // name: the step's start, for messages ("expect GNow").
  bool ReadComparison(ScenarioStep& step, std::vector<std::string> v, const std::string& name) {
    static const struct {
      const char* Text;
      Comparison Compare;
    } OPERATORS[] = {{"<=", Comparison::LessOrEqual}, {">=", Comparison::GreaterOrEqual},
                     {"!=", Comparison::NotEqual},    {"==", Comparison::Equal},
                     {"<", Comparison::Less},         {">", Comparison::Greater},
                     {"=", Comparison::Equal},        {"not", Comparison::NotEqual}};
    const std::string form =
        "'" + name + "' takes one value: <value>, not <value>, <, <=, >, >= or != <value>, or <low>..<high>";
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
        if (SameWord(v[0], op.Text)) {
          step.Compare = op.Compare;
          known = true;
        }
      }
      if (!known) {
        Error(step.Line, form);
        return false;
      }
      v.erase(v.begin());
    }
    if (v.size() != 1) {
      Error(step.Line, "'" + name + "' takes one value");
      return false;
    }
    const size_t dots = v[0].find("..");
    if (dots != std::string::npos && step.Compare == Comparison::Equal) {
      if (!ParseInteger(v[0].substr(0, dots), &step.Value) || !ParseInteger(v[0].substr(dots + 2), &step.High)) {
        Error(step.Line, "a range is two whole numbers, as 49..51, not '" + v[0] + "'");
        return false;
      }
      if (step.High < step.Value) {
        Error(step.Line, "the range " + v[0] + " is empty: its low end comes first");
        return false;
      }
      step.Compare = Comparison::Between;
    } else if (!ParseInteger(v[0], &step.Value)) {
      Error(step.Line, "expected value must be a whole number, not '" + v[0] + "'");
      return false;
    }
    return true;
  }

  // expect lcd [region X,Y,W,H] [<file>]: the picture from the file, or inline after the step.
  bool ReadExpectLcd(ScenarioStep& step, const std::vector<std::string>& w) {
    size_t next = 2;
    step.Kind = StepKind::ExpectLcd;
    if (w.size() > 2 && SameWord(w[2], "region")) {
      int64_t r[4] = {};
      if (w.size() < 4 || !ParseNumbers(w[3], 4, r)) {
        Error(step.Line, "'expect lcd region' takes the form: expect lcd region X,Y,W,H [<file>]");
        return false;
      }
      if (r[0] < 0 || r[1] < 0 || r[2] < 1 || r[3] < 1 || r[0] + r[2] > LCD_WIDTH || r[1] + r[3] > LCD_HEIGHT) {
        Error(step.Line, "the region " + w[3] + " is not within the LCD (X 0 to 113, Y 0 to 63, W and H at least 1)");
        return false;
      }
      step.Region = {static_cast<int>(r[0]), static_cast<int>(r[1]), static_cast<int>(r[2]), static_cast<int>(r[3])};
      next = 4;
    }
    // expect lcd [region ...] lit|dark <comparison>: a count of pixels, no picture.
    if (w.size() > next && (SameWord(w[next], "lit") || SameWord(w[next], "dark"))) {
      step.PixelCount = SameWord(w[next], "lit") ? 1 : 2;
      const std::string name = "expect lcd " + std::string(next == 4 ? "region " + w[3] + " " : "") + Lower(w[next]);
      if (w.size() == next + 1) {
        Error(step.Line, "'" + name + "' takes a count: <n>, >= <n>, <low>..<high>, ...");
        return false;
      }
      return ReadComparison(step, std::vector<std::string>(w.begin() + static_cast<long>(next) + 1, w.end()), name);
    }
    if (w.size() > next + 1) {
      Error(step.Line, "'expect lcd' takes at most a file name (no spaces)");
      return false;
    }
    return w.size() == next + 1 ? ReadGolden(step, w[next]) : ReadInlineFrame(step);
  }

  // expect text "..." [small|normal|tall|big] [plain|inverse] [at X,Y | row Y]
  bool ReadTextQuery(ScenarioStep& step) {
    const std::string form = std::string("'expect ") + (step.Negated ? "no " : "") +
                             "text' takes the form: expect " + (step.Negated ? "no " : "") +
                             "text \"...\" [small|normal|tall|big] [plain|inverse] [at X,Y | row Y]";
    std::vector<std::string> words;
    std::vector<bool> quoted;
    std::string problem;
    if (!QuotedWords(step.Source, &words, &quoted, &problem)) {
      Error(step.Line, problem);
      return false;
    }
    size_t i = step.Negated ? 3 : 2;
    if (words.size() <= i || !quoted[i]) {
      Error(step.Line, form);
      return false;
    }
    LcdTextQuery& query = step.Text;
    query.Text = words[i++];
    uint8_t fonts = 0;
    for (; i < words.size(); ++i) {
      const std::string word = quoted[i] ? std::string() : Lower(words[i]);
      bool isFont = false;
      for (int f = 0; f < LCD_FONT_COUNT; ++f) {
        if (word == LcdFontName(static_cast<LcdFont>(f))) {
          fonts |= LcdFontBit(static_cast<LcdFont>(f));
          isFont = true;
        }
      }
      if (isFont) continue;
      if ((word == "plain" || word == "inverse") && query.Inverse < 0) {
        query.Inverse = word == "inverse" ? 1 : 0;
      } else if (word == "at" && !query.HasAt && !query.HasRow && i + 1 < words.size()) {
        int64_t at[2] = {};
        if (quoted[i + 1] || !ParseNumbers(words[i + 1], 2, at) || !OnScreen(at[0], LCD_WIDTH) ||
            !OnScreen(at[1], LCD_HEIGHT)) {
          Error(step.Line, "'at' takes the text's position X,Y as 'print text' shows it (X -255 to 113, Y -255 to 63)");
          return false;
        }
        query.HasAt = true;
        query.X = static_cast<int>(at[0]);
        query.Y = static_cast<int>(at[1]);
        ++i;
      } else if (word == "row" && !query.HasAt && !query.HasRow && i + 1 < words.size()) {
        int64_t row = 0;
        if (quoted[i + 1] || !ParseInteger(words[i + 1], &row) || !OnScreen(row, LCD_HEIGHT)) {
          Error(step.Line, "'row' takes the text's top row Y as 'print text' shows it (-255 to 63)");
          return false;
        }
        query.HasRow = true;
        query.Y = static_cast<int>(row);
        ++i;
      } else {
        Error(step.Line, form);
        return false;
      }
    }
    if (fonts != 0) query.Fonts = fonts;
    const std::string unusable = CheckLcdTextQuery(query);
    if (!unusable.empty()) {
      Error(step.Line, unusable);
      return false;
    }
    return true;
  }

  static bool OnScreen(int64_t position, int size) { return position >= -255 && position < size; }

  bool ReadGolden(ScenarioStep& step, const std::string& name) {
    const std::string path = JoinPath(baseDir_, name);
    step.Path = path;
    step.FrameSource = name;
    std::unique_ptr<std::istream> in = scenario_.Open(path);
    if (!in) {
      std::error_code code;
      if (scenario_.FramesMayBeMissing && !std::filesystem::exists(path, code)) {
        // --update writes it from the LCD.
        step.FrameMissing = true;
        return true;
      }
      Error(step.Line, "cannot read the frame file '" + path + "'");
      return false;
    }
    // A frame picture is 64 lines of 114 characters; a much larger file is not one, and is
    // not read whole.
    std::string text;
    if (!ReadAtMost(*in, FRAME_FILE_MAX, &text)) {
      Error(step.Line, in->bad() ? "cannot read the frame file '" + path + "'"
                                 : "the frame file '" + path + "' is not a frame picture: it is larger than " +
                                       std::to_string(FRAME_FILE_MAX) + " bytes");
      return false;
    }
    std::string problem;
    if (!ReadPicture(text, step.Region.W, step.Region.H, &step.Frame, &problem)) {
      Error(step.Line, "the frame file '" + path + "' is not a frame picture: " + problem);
      return false;
    }
    return true;
  }

  // A picture of height lines of width characters, '#', '.' or '?', into the normal form
  // (each line ended by '\n').
  static bool ReadPicture(const std::string& text, int width, int height, std::string* picture,
                          std::string* problem) {
    std::vector<std::string> lines = SplitLines(text);
    // Rows written once with a count ("#....# *20") are written out.
    std::vector<std::string> rows;
    for (size_t y = 0; y < lines.size(); ++y) {
      int64_t times = 1;
      const int room = height - static_cast<int>(rows.size());
      const std::string repeat = SplitRowRepeat(&lines[y], &times, room > 0 ? room : 0);
      if (!repeat.empty()) {
        *problem = "line " + std::to_string(y + 1) + ": " + repeat;
        return false;
      }
      for (int64_t i = 0; i < times && rows.size() <= static_cast<size_t>(height); ++i) rows.push_back(lines[y]);
    }
    lines = std::move(rows);
    if (lines.size() != static_cast<size_t>(height)) {
      *problem = "expected " + std::to_string(height) + " lines, found " + std::to_string(lines.size());
      return false;
    }
    picture->clear();
    for (size_t y = 0; y < lines.size(); ++y) {
      if (lines[y].size() != static_cast<size_t>(width)) {
        *problem = "line " + std::to_string(y + 1) + ": expected " + std::to_string(width) + " characters, found " +
                   std::to_string(lines[y].size());
        return false;
      }
      const size_t bad = lines[y].find_first_not_of("#.?");
      if (bad != std::string::npos) {
        *problem = "line " + std::to_string(y + 1) + ", column " + std::to_string(bad + 1) +
                   ": expected '#', '.' or '?'";
        return false;
      }
      *picture += lines[y] + "\n";
    }
    return true;
  }

  // Reads the whole profile once, row by row, so that a broken row rejects the scenario
  // before anything runs; it is read again, the same way, while it plays.
  bool ReadProfile(ScenarioStep& step, const std::string& name) {
    const std::string path = JoinPath(baseDir_, name);
    std::unique_ptr<std::istream> in = scenario_.Open(path);
    if (!in) {
      Error(step.Line, "cannot read the profile '" + path + "'");
      return false;
    }
    uint64_t rows = 0;
    uint64_t line = 0;
    std::string problem;
    if (!CheckProfile(*in, SCENARIO_MAX_TOTAL_WAIT, &rows, &line, &problem, step.Profile)) {
      std::string where = path;
      if (line > 0) where += ':' + std::to_string(line);
      Error(step.Line, where + ": " + problem);
      return false;
    }
    step.Kind = StepKind::Play;
    step.Path = path;
    step.Value = static_cast<int64_t>(rows);
    AddWait(rows);
    return true;
  }

  // The 64 lines that follow "expect lcd" (the region's height after "expect lcd region")
  // are the picture itself.
  bool ReadInlineFrame(ScenarioStep& step) {
    std::string frame;
    bool sound = true;
    for (int row = 0; row < step.Region.H;) {
      if (next_ >= lines_.size()) {
        Error(step.Line, "the inline frame has " + std::to_string(row) + " of its " + std::to_string(step.Region.H) +
                             " lines");
        return false;
      }
      const int number = static_cast<int>(next_) + 1;
      std::string line = Trim(lines_[next_++]);
      int64_t times = 1;
      std::string problem = SplitRowRepeat(&line, &times, step.Region.H - row);
      if (problem.empty()) problem = CheckFrameLine(line, step.Region.W);
      if (!problem.empty()) {
        Error(number, problem);
        sound = false;
        times = 1;
      }
      for (int64_t i = 0; i < times; ++i) frame += line + "\n";
      row += static_cast<int>(times);
    }
    step.Frame = frame;
    step.FrameSource = "inline frame";
    return sound;
  }

  static bool HasExtension(const std::string& name, const char* extension) {
    const std::string lower = Lower(name);
    const std::string ending(extension);
    return lower.size() > ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
  }

  static constexpr size_t FRAME_FILE_MAX = 64 * 1024;

  std::vector<std::string> lines_;
  size_t next_ = 0;
  bool poweredOn_ = false;  // a "button on" came before this step
  int recordingLine_ = 0;   // the line of the "record" step whose recording is open
  int togetherLine_ = 0;    // the line of the "together" whose steps are being read
  std::vector<Block> blocks_;  // the scenario, then each repeat open around this line
  bool tooManySteps_ = false;
  int suggestions_ = 0;     // unknown names given the closest known ones
  std::string baseDir_;
  Scenario& scenario_;
  std::vector<ScenarioError>& errors_;
};

}  // namespace

namespace {

// A session recorded at the window marks itself on its second line and ends with a line of
// its own. Without that last line the simulator stopped before its window closed (killed,
// the machine down, the disk full): the file holds no final state to check, and its last
// step may be cut in the middle. Returns the number of the last line, or 0 when the text is
// no recording or a whole one.
size_t CutRecordingLines(std::string_view text) {
  const std::vector<std::string> lines = SplitLines(text);
  bool recording = false;
  for (size_t i = 0; i < lines.size() && i < 3; ++i) recording = recording || Trim(lines[i]) == RECORDING_OPENS;
  if (!recording) return 0;
  size_t last = lines.size();
  while (last > 0 && Trim(lines[last - 1]).empty()) --last;
  return last > 0 && Trim(lines[last - 1]) == RECORDING_ENDS ? 0 : last;
}

}  // namespace

bool ParseScenario(std::string_view text, const std::string& baseDir, Scenario& scenario,
                   std::vector<ScenarioError>& errors) {
  const size_t before = errors.size();
  // An editor may save the file with a UTF-8 byte order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (const size_t last = CutRecordingLines(text); last != 0) {
    errors.push_back({0, "the recording ends without its final state: it was cut short after line " +
                             std::to_string(last) +
                             " (the simulator was killed, or its disk was full), so nothing can be checked; "
                             "to play its steps anyway, delete its line 2"});
    return false;
  }
  Reader(text, baseDir, scenario, errors).ReadAll();
  if (scenario.TotalWait > SCENARIO_MAX_TOTAL_WAIT) {
    errors.push_back({0, "the waits and profile rows add up to " + std::to_string(scenario.TotalWait) + " passes, more than " +
                             std::to_string(SCENARIO_MAX_TOTAL_WAIT)});
  }
  return errors.size() == before;
}

std::unique_ptr<std::istream> OpenScenarioFileFromDisk(const std::string& path) {
  // Only plain files: a folder, a pipe or a device could not be read, or never end.
  std::error_code code;
  if (!std::filesystem::is_regular_file(path, code)) return nullptr;
  auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*in) return nullptr;
  return in;
}

bool LoadScenarioFile(const std::string& path, Scenario& scenario, std::vector<ScenarioError>& errors) {
  scenario.Name = path;
  std::unique_ptr<std::istream> in = OpenScenarioFileFromDisk(path);
  if (!in) {
    errors.push_back({0, "cannot read the scenario file '" + path + "'"});
    return false;
  }
  std::string text;
  if (!ReadAtMost(*in, SCENARIO_FILE_MAX, &text)) {
    errors.push_back({0, in->bad() ? "cannot read the scenario file '" + path + "'"
                                   : "the scenario file '" + path + "' is larger than " +
                                         std::to_string(SCENARIO_FILE_MAX) + " bytes"});
    return false;
  }
  return ParseScenario(text, FolderOf(path), scenario, errors);
}

