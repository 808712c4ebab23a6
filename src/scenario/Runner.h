// SPDX-License-Identifier: MIT
// The command line of tq4-scenario: options, the files in turn, the exit status.
#pragma once
#include <iosfwd>

// Runs tq4-scenario with its arguments (argv[0] is the program) and returns its exit status.
// Per-file lines and printed steps go to out, diagnostics to err.
int RunScenarioTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
