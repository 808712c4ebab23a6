// SPDX-License-Identifier: MIT
// The names a scenario gives fields and screens: found regardless of case, and an unknown
// one refused with the closest known names ("did you mean ...?").
#pragma once
#include <string>

#include "scenario/StateFields.h"

// Matches a field name regardless of case, so "gnow" reads GNow; nullptr when none.
const StateField* FindFieldAnyCase(const std::string& name);
// Matches a screen name (or "none") regardless of case; found says whether it did.
ScreenHandler FindScreenAnyCase(const std::string& name, bool* found);

// "unknown field 'X' (...)": the closest names when suggest, otherwise where they are listed.
std::string UnknownField(const std::string& name, bool suggest);
// "unknown screen 'X' (...)": the closest names when suggest, otherwise all of them.
std::string UnknownScreen(const std::string& name, bool suggest);
