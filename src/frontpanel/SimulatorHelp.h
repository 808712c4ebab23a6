// SPDX-License-Identifier: MIT
// What tq4sim --help prints, in English and in French.
#pragma once
#include <string>

#include "cli/Language.h"

// The whole text of tq4sim --help in the language given.
std::string SimulatorHelp(UiLanguage language);
