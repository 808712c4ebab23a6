// SPDX-License-Identifier: MIT
// Field and screen names in scenarios, with suggestions for unknown ones.
#include "scenario/ScenarioNames.h"

#include <vector>

#include "scenario/TextKit.h"

namespace {

// Joins every name in SCREEN_NAMES with ", " and then appends "none", which FindScreenAnyCase
// accepts although the table does not hold it. For example, names A and B give "A, B, none".
std::string ScreenList() {
  std::string list;
  for (int i = 0; i < SCREEN_NAME_COUNT; ++i) {
    list += (i ? ", " : "");
    list += SCREEN_NAMES[i].Name;
  }
  return list + ", none";
}

// The function-local static is built once, on the first call, and kept from then on. DidYouMean
// needs the names as strings, not the table.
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

}  // namespace

// When suggest is false or DidYouMean finds nothing close, the message points to --list fields
// rather than naming every field.
std::string UnknownField(const std::string& name, bool suggest) {
  const std::string hint = suggest ? DidYouMean(name, FieldNames()) : "";
  return "unknown field '" + name + "' (" + (hint.empty() ? "tq4-scenario --list fields shows them all" : hint) + ")";
}

std::string UnknownScreen(const std::string& name, bool suggest) {
  const std::string hint = suggest ? DidYouMean(name, ScreenNames()) : "";
  return "unknown screen '" + name + "' (" + (hint.empty() ? ScreenList() : hint) + ")";
}

// Tries the exact lookup first, then scans the table with SameWord and returns the first match in
// table order.
const StateField* FindFieldAnyCase(const std::string& name) {
  if (const StateField* field = FindStateField(name)) return field;
  for (int i = 0; i < STATE_FIELD_COUNT; ++i) {
    if (SameWord(name, STATE_FIELDS[i].Name)) return &STATE_FIELDS[i];
  }
  return nullptr;
}

// found must not be null. "none" returns nullptr with *found set true, so callers must read found,
// not the result, to tell "none" from an unknown name.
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
