// SPDX-License-Identifier: MIT
// Scenarios on the page: the steps typed into the page's hook (window.tq4.step) and the
// scenario files it plays, read by the shared reader and played by the shared player on the
// page's own controls, with the runner's timing rules.
#pragma once
#include "web/WebPanel.h"

// Serves the page's Step and Play requests on panel from now on.
void ServeScenarios(WebPanel& panel);
