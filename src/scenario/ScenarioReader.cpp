// SPDX-License-Identifier: MIT
// Reading scenarios: every line checked, frame files read, before anything runs.
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>

#include "instrument/Presets.h"
#include "lcd/LcdGeometry.h"
#include "scenario/Profile.h"
#include "scenario/Scenario.h"
#include "scenario/TextKit.h"
#include "scripted/FrameText.h"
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

// Checks one line of a frame picture; returns an empty string when it is sound.
std::string CheckFrameLine(const std::string& line) {
  if (line.size() != static_cast<size_t>(LCD_WIDTH)) {
    return "a frame line has 114 characters, this one " + std::to_string(line.size());
  }
  for (size_t x = 0; x < line.size(); ++x) {
    if (line[x] != FRAME_TEXT_LIT && line[x] != FRAME_TEXT_UNLIT) {
      return "column " + std::to_string(x + 1) + " of the frame line is '" + std::string(1, line[x]) +
             "', not '#' or '.'";
    }
  }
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
    while (next_ < lines_.size()) {
      const int number = static_cast<int>(next_) + 1;
      const std::string& raw = lines_[next_++];
      const std::string source = Trim(raw.substr(0, raw.find('#')));
      if (source.empty()) continue;
      ReadStep(number, source);
    }
  }

 private:
  void Error(int line, const std::string& message) { errors_.push_back({line, message}); }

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
      // Each key pressed in turn, with one pass after each to handle it.
      if (args == 0) return Error(line, "'keys' takes the form: keys <key> <key> ...");
      std::vector<int64_t> codes;
      for (size_t i = 1; i < w.size(); ++i) {
        int64_t code = -1;
        for (const KeyName& key : KEY_NAMES) {
          if (SameWord(w[i], key.Name)) code = key.Code;
        }
        if (code < 0) return Error(line, "unknown key '" + w[i] + "' (select, cw, ccw, f1, f2)");
        codes.push_back(code);
      }
      for (int64_t code : codes) {
        ScenarioStep press = step;
        press.Kind = StepKind::Key;
        press.Value = code;
        scenario_.Steps.push_back(press);
        ScenarioStep pass = step;
        pass.Kind = StepKind::Wait;
        pass.Value = 1;
        scenario_.Steps.push_back(pass);
        ++scenario_.TotalWait;
      }
      return;
    } else if (verb == "button") {
      if (!need(1, "button on|off|calibrate1g|calibrate0g")) return;
      const std::string button = Lower(w[1]);
      if (button == "on") {
        step.Kind = StepKind::ButtonOn;
        ++scenario_.PowerOns;
        poweredOn_ = true;
      } else if (button == "off") {
        step.Kind = StepKind::ButtonOff;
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
      scenario_.TotalWait += static_cast<uint64_t>(passes);
    } else if (verb == "play") {
      if (!need(1, "play <profile file>")) return;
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
      if (!need(1, "print lcd|screen|<field>")) return;
      if (SameWord(w[1], "lcd")) {
        step.Kind = StepKind::PrintLcd;
      } else if (SameWord(w[1], "screen")) {
        step.Kind = StepKind::PrintScreen;
      } else if ((step.Field = FindFieldAnyCase(w[1])) != nullptr) {
        step.Kind = StepKind::PrintField;
      } else {
        return Error(line, "unknown field '" + w[1] + "'");
      }
    } else {
      return Error(line, "unknown step '" + w[0] +
                             "' (slider, preset, key, keys, button, tick, wait, play, expect, print, snapshot, record)");
    }
    scenario_.Steps.push_back(std::move(step));
  }

  bool ReadExpect(ScenarioStep& step, const std::vector<std::string>& w) {
    const int line = step.Line;
    if (w.size() < 2) {
      Error(line, "'expect' takes the form: expect <field> <value>, expect screen <name>, expect lcd [<file>]");
      return false;
    }
    const std::string what = Lower(w[1]);
    if (what == "lcd") {
      if (w.size() > 3) {
        Error(line, "'expect lcd' takes at most a file name (no spaces)");
        return false;
      }
      step.Kind = StepKind::ExpectLcd;
      return w.size() == 3 ? ReadGolden(step, w[2]) : ReadInlineFrame(step);
    }
    if (what == "screen" || what == "returnscreen") {
      if (w.size() != 3) {
        Error(line, "'expect " + what + "' takes one screen name");
        return false;
      }
      bool found = false;
      step.Screen = FindScreenAnyCase(w[2], &found);
      if (!found) {
        Error(line, "unknown screen '" + w[2] + "' (" + ScreenList() + ")");
        return false;
      }
      step.Kind = what == "screen" ? StepKind::ExpectScreen : StepKind::ExpectReturnScreen;
      return true;
    }
    step.Field = FindFieldAnyCase(w[1]);
    if (step.Field == nullptr) {
      Error(line, "unknown field '" + w[1] + "'");
      return false;
    }
    if (w.size() != 3) {
      Error(line, "'expect " + w[1] + "' takes one value");
      return false;
    }
    if (!ParseInteger(w[2], &step.Value)) {
      Error(line, "expected value must be a whole number, not '" + w[2] + "'");
      return false;
    }
    step.Kind = StepKind::ExpectField;
    return true;
  }

  bool ReadGolden(ScenarioStep& step, const std::string& name) {
    const std::string path = JoinPath(baseDir_, name);
    std::unique_ptr<std::istream> in = scenario_.Open(path);
    if (!in) {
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
    uint8_t frame[FRAME_BUFFER_SIZE];
    std::string problem;
    if (!TextToFrame(text, frame, &problem)) {
      Error(step.Line, "the frame file '" + path + "' is not a frame picture: " + problem);
      return false;
    }
    step.Frame = FrameToText(frame);
    step.FrameSource = name;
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
    if (!CheckProfile(*in, SCENARIO_MAX_TOTAL_WAIT, &rows, &line, &problem)) {
      std::string where = path;
      if (line > 0) where += ':' + std::to_string(line);
      Error(step.Line, where + ": " + problem);
      return false;
    }
    step.Kind = StepKind::Play;
    step.Path = path;
    step.Value = static_cast<int64_t>(rows);
    scenario_.TotalWait += rows;
    return true;
  }

  // The 64 lines that follow "expect lcd" are the picture itself.
  bool ReadInlineFrame(ScenarioStep& step) {
    std::string frame;
    bool sound = true;
    for (int row = 0; row < LCD_HEIGHT; ++row) {
      if (next_ >= lines_.size()) {
        Error(step.Line, "the inline frame has " + std::to_string(row) + " of its 64 lines");
        return false;
      }
      const int number = static_cast<int>(next_) + 1;
      const std::string line = Trim(lines_[next_++]);
      const std::string problem = CheckFrameLine(line);
      if (!problem.empty()) {
        Error(number, problem);
        sound = false;
      }
      frame += line + "\n";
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
  std::string baseDir_;
  Scenario& scenario_;
  std::vector<ScenarioError>& errors_;
};

}  // namespace

bool ParseScenario(std::string_view text, const std::string& baseDir, Scenario& scenario,
                   std::vector<ScenarioError>& errors) {
  const size_t before = errors.size();
  // An editor may save the file with a UTF-8 byte order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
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

