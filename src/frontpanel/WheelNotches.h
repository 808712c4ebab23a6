// SPDX-License-Identifier: MIT
// Mouse wheel travel in whole notches: an ordinary wheel sends 120 units a notch, while
// high-resolution wheels and touchpads send parts of one that add up to whole notches.
#pragma once

class WheelNotches {
 public:
  static constexpr int NOTCH = 120;

  // Adds travel (angleDelta units, either sign) and returns the whole notches completed,
  // signed like the travel. Turning back drops the part of a notch gathered the other way.
  int Add(int travel) {
    if (travel != 0 && (travel > 0) != (pending_ > 0)) {
      pending_ = 0;
    }
    pending_ += travel;
    const int notches = pending_ / NOTCH;
    pending_ -= notches * NOTCH;
    return notches;
  }

 private:
  int pending_ = 0;
};
