// SPDX-License-Identifier: MIT
// tq4-scenario: plays scenario files headless and reports whether their expectations held.
#include <iostream>

#include "scenario/Runner.h"

int main(int argc, char** argv) { return RunScenarioTool(argc, argv, std::cout, std::cerr); }
