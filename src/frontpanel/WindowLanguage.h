// SPDX-License-Identifier: MIT
// The window's language: English, as the window was written, or French through the French
// catalogue (translations/tq4sim_fr.ts, compiled and embedded at build time). The default
// QLocale says which one is in use, for whatever else reads the window's language (the
// screen reader's words).
#pragma once
#include "cli/Language.h"

// Installs the French catalogue, or removes it for English, and sets the default QLocale to
// French (France) or English (United States). Call it before the window is made; it may be
// called again (the tests switch back and forth). Needs the application object.
void SetWindowLanguage(UiLanguage language);

// The window's language, as the default QLocale says it (English until SetWindowLanguage
// chooses French).
UiLanguage WindowLanguage();
