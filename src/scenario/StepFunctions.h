// SPDX-License-Identifier: MIT
// The read function of every step word and the play function of every step kind, as the
// table in StepKinds.cpp names them. Reading: ControlSteps.cpp, ExpectSteps.cpp,
// FileSteps.cpp and, for the structure words, ScenarioReader.cpp; playing: ScenarioPlayer.cpp.
#pragma once
#include <string>
#include <vector>

#include "scenario/Scenario.h"

class StepReader;
class StepPlayer;

using StepWords = std::vector<std::string>;

// The controls of the window, and waiting.
bool ReadSlider(StepReader& reader, ScenarioStep& step, const StepWords& w);
bool ReadPreset(StepReader& reader, ScenarioStep& step, const StepWords& w);
bool ReadKey(StepReader& reader, ScenarioStep& step, const StepWords& w);
bool ReadKeys(StepReader& reader, ScenarioStep& step, const StepWords& w);
bool ReadButton(StepReader& reader, ScenarioStep& step, const StepWords& w);
bool ReadTick(StepReader& reader, ScenarioStep& step, const StepWords& w);
bool ReadWait(StepReader& reader, ScenarioStep& step, const StepWords& w);
// Expectations and prints.
bool ReadExpect(StepReader& reader, ScenarioStep& step, const StepWords& w);
bool ReadPrint(StepReader& reader, ScenarioStep& step, const StepWords& w);
// Steps that read or write files beside the scenario.
bool ReadPlay(StepReader& reader, ScenarioStep& step, const StepWords& w);
bool ReadSnapshot(StepReader& reader, ScenarioStep& step, const StepWords& w);
bool ReadRecord(StepReader& reader, ScenarioStep& step, const StepWords& w);
// The structure: repeats and together.
bool ReadRepeat(StepReader& reader, ScenarioStep& step, const StepWords& w);
bool ReadTogether(StepReader& reader, ScenarioStep& step, const StepWords& w);
bool ReadEnd(StepReader& reader, ScenarioStep& step, const StepWords& w);

// The player's side of each kind; they reach the player's inside, as its own code.
struct StepPlays {
  static void SliderY(StepPlayer& player, const ScenarioStep& step);
  static void SliderZ(StepPlayer& player, const ScenarioStep& step);
  static void Preset(StepPlayer& player, const ScenarioStep& step);
  static void Key(StepPlayer& player, const ScenarioStep& step);
  static void ButtonOff(StepPlayer& player, const ScenarioStep& step);
  static void Calibrate1G(StepPlayer& player, const ScenarioStep& step);
  static void Calibrate0G(StepPlayer& player, const ScenarioStep& step);
  static void TickCalibrate(StepPlayer& player, const ScenarioStep& step);
  static void TickKeyFast(StepPlayer& player, const ScenarioStep& step);
  static void ExpectField(StepPlayer& player, const ScenarioStep& step);
  static void ExpectScreen(StepPlayer& player, const ScenarioStep& step);
  static void ExpectLcd(StepPlayer& player, const ScenarioStep& step);
  static void ExpectText(StepPlayer& player, const ScenarioStep& step);
  static void PrintLcd(StepPlayer& player, const ScenarioStep& step);
  static void PrintScreen(StepPlayer& player, const ScenarioStep& step);
  static void PrintField(StepPlayer& player, const ScenarioStep& step);
  static void PrintText(StepPlayer& player, const ScenarioStep& step);
  static void Snapshot(StepPlayer& player, const ScenarioStep& step);
  static void RecordStart(StepPlayer& player, const ScenarioStep& step);
  static void RecordStop(StepPlayer& player, const ScenarioStep& step);
  static void RepeatStart(StepPlayer& player, const ScenarioStep& step);
  static void RepeatEnd(StepPlayer& player, const ScenarioStep& step);
};
