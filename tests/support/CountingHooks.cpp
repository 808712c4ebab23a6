// SPDX-License-Identifier: MIT
// The hooks for test builds: each call is counted and shown to the observer.
#include "support/CountingHooks.h"

#include "instrument/Hooks.h"

// Global counts, indexed by HookId; the counting hooks below add to it and tests read it through
// HookCounters::operator[].
HookCounters HookCalls;
std::function<void(HookId)> HookObserver;

void ResetHookCounters() {
  // A value-initialised HookCounters has every slot at zero; dropping the observer keeps a
  // callback from an earlier test, which may capture that test's locals, from running later.
  HookCalls = HookCounters{};
  HookObserver = nullptr;
}

namespace {

void Count(HookId id) {
  // The count goes up before the observer runs, so an observer reading HookCalls sees this call
  // already counted.
  ++HookCalls.calls[static_cast<int>(id)];
  if (HookObserver) HookObserver(id);
}

}  // namespace

// Each hook only forwards its own id, so the nine hooks share one counter array sized by
// HookId::Count.
void HookSettingsChanged() { Count(HookId::SettingsChanged); }
void HookContrastChanged() { Count(HookId::ContrastChanged); }
void HookBacklightOn() { Count(HookId::BacklightOn); }
void HookBacklightOff() { Count(HookId::BacklightOff); }
void HookMaxValuesReset() { Count(HookId::MaxValuesReset); }
void HookCyclesReset() { Count(HookId::CyclesReset); }
void HookPowerOnFirst() { Count(HookId::PowerOnFirst); }
void HookPowerOnSecond() { Count(HookId::PowerOnSecond); }
void HookRunLoopEnter() { Count(HookId::RunLoopEnter); }
