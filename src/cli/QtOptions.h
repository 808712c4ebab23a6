// SPDX-License-Identifier: MIT
// Qt's own command-line options, which QGuiApplication and QApplication take out of argv.
#pragma once
#include "cli/CommandLine.h"

// -name or --name, with the value as the next argument where it takes one.
inline constexpr PassThroughOption QT_OPTIONS[] = {
    {"platform", true},      {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qmljsdebugger", true}, {"qwindowgeometry", true},    {"qwindowicon", true},   {"qwindowtitle", true},
    {"display", true},       {"geometry", true},           {"title", true},         {"name", true},
    {"style", true},         {"stylesheet", true},         {"session", true},       {"reverse", false},
    {"widgetcount", false},  {"nograb", false},            {"dograb", false},       {"sync", false},
};
