// SPDX-License-Identifier: MIT
// The pictures "expect lcd" compares with, read and checked before anything runs: a golden
// frame file beside the scenario, or an inline frame in the lines after the step. Either is
// the region's height in rows of its width in '#' lit, '.' unlit or '?' (does not matter),
// and a row may stand for several ("#....# *20").
#pragma once
#include <string>

#include "scenario/Scenario.h"

class StepReader;

// The picture from the file name (beside the scenario) into step.Frame; false when it cannot
// be read or is no picture of the step's region. Under --update a file that does not exist
// yet is no error: the step is marked FrameMissing.
bool ReadGoldenFrame(StepReader& reader, ScenarioStep& step, const std::string& name);
// The picture from the lines after the step; each malformed row is reported on its own line.
bool ReadInlineFrame(StepReader& reader, ScenarioStep& step);
