// SPDX-License-Identifier: MIT
// HeldKeys: which of a few keys are physically down, from the key events the desktop
// delivers, so that a key acts once per press however its auto-repeat arrives.
//
// An X server repeats a held key as a release and a press with the same timestamp. The
// toolkit marks such a pair as a repeat only when it finds the press already waiting behind
// the release; on a busy machine the press can arrive a read later, and the pair then looks
// like a real release and a real press. So a release does not end the hold by itself: a
// press at the very millisecond of its key's release, once the key has been held for longer
// than any desktop waits before it repeats, is the repeat's; and a press of a key that is
// still down (a desktop that repeats presses alone) is a repeat too. A key pressed and
// released within the same millisecond (made up by a program) is pressed anew each time.
#pragma once
#include <array>
#include <cstdint>

class HeldKeys {
 public:
  // A press of key (any code the caller chooses) at timestamp (milliseconds, the desktop's
  // clock); repeat as the toolkit marks it. True when it is a new physical press.
  bool Press(int key, uint64_t timestamp, bool repeat);
  // A release of key at timestamp; one marked as a repeat is the first half of a pair.
  void Release(int key, uint64_t timestamp, bool repeat);
  // Every key counts as up (the window lost the keyboard, so a release may go elsewhere).
  void Clear();
  bool Down(int key) const;

 private:
  struct Key {
    int Code = 0;
    bool Used = false;
    bool Down = false;
    bool Released = false;       // a release was seen since the last press
    uint64_t ReleasedAt = 0;
    uint64_t PressedAt = 0;      // the physical press the key is held since
  };
  Key& Find(int key);

  std::array<Key, 8> keys_{};

 public:
  // Desktops repeat a key only after it has been held for a few hundred milliseconds; a
  // release sooner than this after the press is a real one.
  static constexpr uint64_t SHORTEST_REPEAT_DELAY_MS = 100;
};
