// SPDX-License-Identifier: MIT
// Telling physical presses from the desktop's auto-repeat.
#include "frontpanel/HeldKeys.h"

HeldKeys::Key& HeldKeys::Find(int key) {
  for (Key& each : keys_) {
    if (each.Used && each.Code == key) return each;
  }
  for (Key& each : keys_) {
    if (!each.Used) {
      each = Key{key, true};
      return each;
    }
  }
  // More keys than places: the oldest place is taken over (callers track a handful).
  keys_[0] = Key{key, true};
  return keys_[0];
}

bool HeldKeys::Press(int key, uint64_t timestamp, bool repeat) {
  Key& held = Find(key);
  const bool pairedWithRelease = held.Released && held.ReleasedAt == timestamp && timestamp >= held.PressedAt &&
                                 timestamp - held.PressedAt >= SHORTEST_REPEAT_DELAY_MS;
  const bool fresh = !repeat && !held.Down && !pairedWithRelease;
  if (fresh) held.PressedAt = timestamp;
  held.Down = true;
  held.Released = false;
  return fresh;
}

void HeldKeys::Release(int key, uint64_t timestamp, bool repeat) {
  // The first half of a repeat the toolkit recognised: the key stays down.
  if (repeat) return;
  Key& held = Find(key);
  held.Down = false;
  held.Released = true;
  held.ReleasedAt = timestamp;
}

void HeldKeys::Clear() {
  for (Key& each : keys_) {
    each.Down = false;
    each.Released = false;
  }
}

bool HeldKeys::Down(int key) const {
  for (const Key& each : keys_) {
    if (each.Used && each.Code == key) return each.Down;
  }
  return false;
}
