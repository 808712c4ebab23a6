// SPDX-License-Identifier: MIT
// The window as a screen reader walks it: the top-level object a window named by its title,
// every control named (the sliders after their labels, with their value in counts) and
// described, the hidden calibration buttons left out. The LCD and the LED are spoken by a
// job of their own (LcdAccessible). None of it changes what the window looks like or does.
#pragma once

class TForm1;

// Called once by the window's constructor, after its controls are made.
void MakeWindowAccessible(TForm1& window);
