// SPDX-License-Identifier: MIT
// Mouse wheel travel in whole notches: an ordinary wheel sends 120 units a notch, while
// high-resolution wheels and touchpads send parts of one that add up to whole notches.
#pragma once
#include <QWheelEvent>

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

  // The whole notches a wheel event completes, positive away from the user: its vertical
  // travel (with horizontalToo, its horizontal travel when it has none), turned back where the
  // desktop inverts it ("natural" scrolling) so the turn follows the hand, and turned back
  // again when reversed. An event without such travel is ignored, so it goes on to the
  // parent; any other is accepted.
  int Turn(QWheelEvent* event, bool horizontalToo, bool reversed) {
    const QPoint angle = event->angleDelta();
    int travel = horizontalToo && angle.y() == 0 ? angle.x() : angle.y();
    if (event->inverted()) travel = -travel;
    if (reversed) travel = -travel;
    if (travel == 0) {
      event->ignore();
      return 0;
    }
    event->accept();
    return Add(travel);
  }

 private:
  int pending_ = 0;
};
