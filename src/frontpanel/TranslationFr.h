// SPDX-License-Identifier: MIT
// The window's French catalogue (a Qt .qm file), compiled by lrelease from
// translations/tq4sim_fr.ts and embedded at build time.
#pragma once
#include <cstddef>

extern const unsigned char TQ4SIM_FR_QM[];
extern const std::size_t TQ4SIM_FR_QM_SIZE;
