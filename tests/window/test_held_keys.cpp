// SPDX-License-Identifier: MIT
// One press, one action: F1, F2 and the knob's push act once per physical press however the
// desktop's auto-repeat reaches the window. X repeats a held key as release and press pairs
// with one timestamp; the toolkit marks a pair as a repeat only when both halves are read
// together, so on a busy machine a pair can arrive unmarked, or split across two pumps.
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "frontpanel/ClickArea.h"
#include "frontpanel/HeldKeys.h"
#include "scenario/SessionRecorder.h"
#include "support/TempFolder.h"

namespace {

// One key event as the desktop delivers it.
struct KeyEvent {
  bool Press;
  uint64_t Time;   // the desktop's clock, ms
  bool Repeat;     // marked as a repeat by the toolkit
  bool NextPump;   // delivered in a later pump than the event before it
};

constexpr KeyEvent Down(uint64_t t) { return {true, t, false, true}; }
constexpr KeyEvent Up(uint64_t t) { return {false, t, false, true}; }
// A repeat pair: marked, or not (its press read after the release was handled); in one pump,
// or split across two.
constexpr KeyEvent PairUp(uint64_t t, bool marked) { return {false, t, marked, true}; }
constexpr KeyEvent PairDown(uint64_t t, bool marked, bool split) { return {true, t, marked, split}; }

struct HeldCase {
  const char* Name;
  std::vector<KeyEvent> Events;
  int Actions;
};

// A hold of about 3 s: the first repeat after 500 ms, then one every 33 ms, as X's defaults.
std::vector<KeyEvent> Hold(bool marked, bool split, int pairs = 75) {
  std::vector<KeyEvent> events{Down(1000)};
  for (int i = 0; i < pairs; ++i) {
    const uint64_t t = 1500 + 33 * static_cast<uint64_t>(i);
    events.push_back(PairUp(t, marked));
    events.push_back(PairDown(t, marked, split));
  }
  events.push_back(Up(1500 + 33 * static_cast<uint64_t>(pairs) + 10));
  return events;
}

std::vector<KeyEvent> Joined(std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<KeyEvent> Shifted(std::vector<KeyEvent> events, uint64_t by) {
  for (KeyEvent& event : events) event.Time += by;
  return events;
}

const HeldCase CASES[] = {
    {"a tap", {Down(1000), Up(1090)}, 1},
    {"pairs marked as repeats", Hold(true, false), 1},
    {"pairs unmarked, each in one pump", Hold(false, false), 1},
    {"pairs unmarked, split across pumps", Hold(false, true), 1},
    // Presses alone while held (a desktop with detectable repeat).
    {"presses alone", {Down(1000), Down(1500), Down(1533), Down(1566), Up(1600)}, 1},
    {"two holds in a row", Joined(Hold(false, true, 10), Shifted(Hold(false, false, 10), 2000)), 2},
    // A quick second tap, even one released and pressed in the same pump, is a press.
    {"a double tap", {Down(1000), Up(1080), Down(1150), Up(1230)}, 2},
    // A program's taps: press and release within one millisecond, again and again.
    {"made-up taps in one millisecond", {Down(1000), Up(1000), Down(1000), Up(1000), Down(1000), Up(1000)}, 3},
};

TEST(HeldKeys, ActsOncePerPhysicalPress) {
  for (const HeldCase& c : CASES) {
    SCOPED_TRACE(c.Name);
    HeldKeys held;
    int actions = 0;
    for (const KeyEvent& event : c.Events) {
      if (event.Press) {
        actions += held.Press(1, event.Time, event.Repeat) ? 1 : 0;
      } else {
        held.Release(1, event.Time, event.Repeat);
      }
    }
    EXPECT_EQ(actions, c.Actions);
    EXPECT_FALSE(held.Down(1));
  }
}

// A key held while the window lost the keyboard: its release went elsewhere, and the next
// press is a new one; other keys are tracked apart.
TEST(HeldKeys, LosingTheKeyboardReleasesEveryKey) {
  HeldKeys held;
  EXPECT_TRUE(held.Press(1, 1000, false));
  EXPECT_TRUE(held.Press(2, 1010, false));
  EXPECT_FALSE(held.Press(1, 1600, false));
  held.Clear();
  EXPECT_TRUE(held.Press(1, 5000, false));
  EXPECT_TRUE(held.Press(2, 5000, false));
}

// The same sequences delivered to the running window, in one pump or in later ones as they
// say: the instrument is handed F1 once per press.
// Delivers the case's events as Qt::Key key to target from inside the running instrument's
// pumps, and returns how many "key f1" steps were recorded.
class HeldKeyWindow : public WindowTest, public ::testing::WithParamInterface<HeldCase> {
 protected:
  int F1Presses(QObject* (*target)(TForm1&), Qt::Key key);
};

TEST_P(HeldKeyWindow, TheRunningInstrumentSeesOneKeyPerPress) {
  EXPECT_EQ(F1Presses([](TForm1& f) -> QObject* { return f.windowHandle(); }, Qt::Key_F1), GetParam().Actions);
}

// Space on the focused face key presses it, once per physical press too.
TEST_P(HeldKeyWindow, SpaceOnTheFocusedF1KeyActsOncePerPress) {
  EXPECT_EQ(F1Presses([](TForm1& f) -> QObject* { return f.Image3; }, Qt::Key_Space), GetParam().Actions);
}

int HeldKeyWindow::F1Presses(QObject* (*target)(TForm1&), Qt::Key keyCode) {
  const HeldCase& c = GetParam();
  ShowWindow();
  form->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->Image3->setFocus(Qt::TabFocusReason);
  // Every key handed to the instrument is recorded as a step.
  TempFolder folder;
  SessionRecorder session;
  std::string error;
  EXPECT_TRUE(session.Open(folder / "held.scn", "held", &error)) << error;
  form->SetRecorder(&session);
  uint64_t lastPump = 0;
  size_t next = 0;
  script.Then([&] { return form->Pumps() >= RunPass(2); },
              [&] {
                lastPump = form->Pumps();
                // Events without a pump between them go in together.
                auto deliver = [&](auto&& self) -> void {
                  while (next < c.Events.size()) {
                    const KeyEvent& event = c.Events[next];
                    if (event.NextPump && next > 0 && form->Pumps() == lastPump) {
                      QTimer::singleShot(0, form.get(), [&, self] { self(self); });
                      return;
                    }
                    lastPump = form->Pumps();
                    QKeyEvent key(event.Press ? QEvent::KeyPress : QEvent::KeyRelease, keyCode, Qt::NoModifier,
                                  QString(), event.Repeat);
                    key.setTimestamp(event.Time);
                    QCoreApplication::sendEvent(target(*form), &key);
                    ++next;
                  }
                  form->close();
                };
                deliver(deliver);
              });
  script.Start();
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  form->SetRecorder(nullptr);
  EXPECT_EQ(next, c.Events.size());
  std::ifstream in(folder / "held.scn");
  int keys = 0;
  for (std::string line; std::getline(in, line);) keys += line == "key f1" ? 1 : 0;
  return keys;
}

std::string CaseName(const ::testing::TestParamInfo<HeldCase>& row) {
  std::string name;
  for (const char* p = row.param.Name; *p != '\0'; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(AsXDeliversThem, HeldKeyWindow, ::testing::ValuesIn(CASES), CaseName);

}  // namespace
