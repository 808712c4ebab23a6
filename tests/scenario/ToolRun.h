// SPDX-License-Identifier: MIT
// Runs tq4-scenario's command line in the test's process and keeps what it wrote.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "scenario/Runner.h"

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

inline ToolRun RunTool(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"tq4-scenario"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out, err;
  const int status = RunScenarioTool(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}
