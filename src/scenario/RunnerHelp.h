// SPDX-License-Identifier: MIT
// What tq4-scenario --help prints, in English and in French.
#pragma once
#include <string>

#include "cli/Language.h"

// The whole text of tq4-scenario --help in the language given.
std::string RunnerHelp(UiLanguage language);
