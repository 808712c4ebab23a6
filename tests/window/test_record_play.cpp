// SPDX-License-Identifier: MIT
// The window and the scenario runner speak one language: a session worked at the window is
// recorded as a scenario that the runner replays to the identical frame and state, pass for
// pass; a scenario played in the window ends where the runner's play ends; a held face key
// acts once; pause and step hold the run loop; tooltips keep clear of the controls.
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "frontpanel/ClickArea.h"
#include "frontpanel/WindowPlayer.h"
#include "frontpanel/WindowRecorder.h"
#include "instrument/InstrumentState.h"
#include "instrument/PowerOn.h"
#include "scenario/Scenario.h"
#include "support/TempFolder.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class RecordPlayTest : public WindowTest {
 protected:
  void ShowActiveWindow() {
    ShowWindow();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  // From pump `pump` on (once), runs action inside the running instrument's event pump.
  void At(uint64_t pump, std::function<void()> action) {
    script.Then([this, pump] { return form->Pumps() >= pump; }, std::move(action));
  }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(form->windowHandle(), key, modifiers);
  }

  // Records what drive does at the window, from a fresh window to its close, and returns
  // the recorded scenario's path.
  std::string Record(const std::function<void()>& drive) {
    const std::string path = folder / "session.scn";
    std::string error;
    EXPECT_TRUE(recorder.Open(path, &error)) << error;
    recorder.Attach(*form, std::cerr);
    ShowActiveWindow();
    script.Start();
    drive();
    if (form->isVisible()) form->close();
    return path;
  }

  // The runner's play of a scenario file. Played after the window's, as its headless panel
  // takes the window's place as the instrument's panel.
  static ScenarioOutcome RunnerPlay(const std::string& path, std::ostream& out) {
    Scenario scenario;
    std::vector<ScenarioError> errors;
    if (!LoadScenarioFile(path, scenario, errors)) {
      ScenarioOutcome rejected;
      rejected.Status = ScenarioStatus::Error;
      rejected.Message = "rejected: " + errors.front().Message;
      return rejected;
    }
    return RunScenario(scenario, out);
  }

  // The runner's verdict on a scenario file; the message when it did not pass.
  static std::string Replay(const std::string& path) {
    std::ostringstream out;
    const ScenarioOutcome outcome = RunnerPlay(path, out);
    return outcome.Status == ScenarioStatus::Passed ? "passed" : outcome.Message;
  }

  // Plays the file in the window; once the play has finished, atEnd runs and the window
  // closes. Returns exec()'s status.
  int PlayInWindow(WindowPlayer& player, const std::string& path, const std::function<void()>& atEnd) {
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!player.Finished()) return;
      watch.stop();
      atEnd();
      form->close();
    });
    watch.start(5);
    player.PlayFile(QString::fromStdString(path));
    return RunEventLoop();
  }

  TempFolder folder;
  WindowRecorder recorder;
};

}  // namespace

class RecordPlaySessions;

namespace {

struct Session {
  const char* Name;
  std::function<void(RecordPlaySessions&)> Drive;
};

// Each session ends with the window closed by the test (or by a step of its own).
void ClickOn(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }

}  // namespace

class RecordPlaySessions : public RecordPlayTest, public ::testing::WithParamInterface<Session> {
 public:
  // The fixture's helpers for the table's sessions.
  void AtPump(uint64_t pump, std::function<void()> action) { At(pump, std::move(action)); }
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { Key(key, modifiers); }
  void Wheel(int notchY) { WheelAt(form->Image5->geometry().center(), QPoint(0, notchY)); }
  void Click(QPoint point) { ClickAt(point); }
  TForm1& Form() { return *form; }
  void CloseAt(uint64_t pump) {
    At(pump, [this] { form->close(); });
  }
};

TEST_P(RecordPlaySessions, ReplaysHeadlessToTheIdenticalFrameAndState) {
  const std::string path = Record([this] { GetParam().Drive(*this); });
  const std::string text = ReadFile(path);
  ASSERT_EQ(text.rfind("# Recorded with tq4sim ", 0), 0u) << text;
  EXPECT_NE(text.find("expect lcd\n"), std::string::npos) << text;
  EXPECT_EQ(Replay(path), "passed") << text.substr(0, text.find("# the state"));
}

const Session SESSIONS[] = {
        Session{"MouseKeyboardWheelPresetsBoxesAndHiddenButtons",
                [](RecordPlaySessions& t) {
                  TForm1& f = t.Form();
                  QTest::mouseClick(f.CheckBox3, Qt::LeftButton, {}, QPoint(6, 8));  // KeyFast, while off
                  t.AtPump(RunPass(3), [&] { t.Press(Qt::Key_F1); });
                  t.AtPump(RunPass(9), [&] { t.Click(f.Image5->geometry().center()); });
                  t.AtPump(RunPass(14), [&] { t.Wheel(-120); });
                  t.AtPump(RunPass(18), [&] { ClickOn(f.Button4); });
                  t.AtPump(RunPass(22), [&] { t.Press(Qt::Key_Left, Qt::ControlModifier); });
                  t.AtPump(RunPass(26), [&] { t.Press(Qt::Key_Return); });
                  t.AtPump(RunPass(31), [&] { ClickOn(f.Button6); });  // 0G
                  t.AtPump(RunPass(35), [&] { t.Click(f.Image6->geometry().center()); });
                  t.AtPump(RunPass(40), [&] { f.Button10->click(); });  // hidden 1 g capture
                  t.AtPump(RunPass(41), [&] { ClickOn(f.Button5); });  // 1G
                  t.AtPump(RunPass(44), [&] { t.Press(Qt::Key_F2); });
                  t.AtPump(RunPass(47), [&] { t.Press(Qt::Key_Enter, Qt::KeypadModifier); });
                  t.AtPump(RunPass(50), [&] { ClickOn(f.Button3); });
                  t.CloseAt(RunPass(61));
                  ClickOn(f.Button1);
                }},
        Session{"SliderDragsGiveThePositionEachPassSaw",
                [](RecordPlaySessions& t) {
                  TForm1& f = t.Form();
                  for (int y : {2100, 2200, 2333}) f.TrackBar1->setValue(y);  // a drag while off
                  t.AtPump(RunPass(5), [&] {
                    for (int z : {1900, 1700, 1611}) f.TrackBar2->setValue(z);  // one pass's drag
                  });
                  t.AtPump(RunPass(6), [&] { f.TrackBar2->setValue(1400); });
                  t.AtPump(RunPass(7), [&] {
                    f.TrackBar2->setValue(1000);
                    f.TrackBar2->setValue(1400);  // back where the last pass saw it
                  });
                  t.AtPump(RunPass(9), [&] {
                    f.TrackBar2->setFocus();
                    t.Press(Qt::Key_PageUp);
                    t.Press(Qt::Key_End);
                  });
                  t.AtPump(RunPass(12), [&] { ClickOn(f.Button9); });  // Down
                  t.AtPump(RunPass(13), [&] { f.TrackBar1->setValue(0); });
                  t.CloseAt(RunPass(30));
                  ClickOn(f.Button1);
                }},
        Session{"NestedOnsThenOffThenOnAgain",
                [](RecordPlaySessions& t) {
                  TForm1& f = t.Form();
                  t.AtPump(RunPass(4), [&] { ClickOn(f.Button1); });  // nests a power-on
                  t.AtPump(RunPass(4) + 30, [&] { ClickOn(f.Button1); });
                  t.AtPump(RunPass(4) + 200, [&] { ClickOn(f.Button2); });
                  ClickOn(f.Button1);  // returns once OFF has ended every power-on
                  t.Press(Qt::Key_F1);    // while off: pending, then discarded by the next ON
                  const uint64_t again = f.Pumps();
                  t.AtPump(again + 85, [&] { t.Press(Qt::Key_Return); });
                  t.CloseAt(again + 95);
                  ClickOn(f.Button1);
                }},
        Session{"ServiceModeEnteredAtPowerOn",
                [](RecordPlaySessions& t) {
                  TForm1& f = t.Form();
                  QTest::mouseClick(f.CheckBox2, Qt::LeftButton, {}, QPoint(6, 8));  // Calibrate
                  ClickOn(f.Button6);
                  t.AtPump(RunPass(5), [&] { t.Press(Qt::Key_Return); });
                  t.AtPump(RunPass(8), [&] { f.Button11->click(); });  // hidden 0 g capture
                  t.AtPump(RunPass(9), [&] { ClickOn(f.Button5); });
                  t.AtPump(RunPass(10), [&] { f.Button10->click(); });
                  t.CloseAt(RunPass(20));
                  ClickOn(f.Button1);
                }},
        Session{"KeysDuringTheSplashAndOffDuringIt",
                [](RecordPlaySessions& t) {
                  TForm1& f = t.Form();
                  t.AtPump(3, [&] { t.Press(Qt::Key_F1); });
                  t.AtPump(20, [&] { t.Press(Qt::Key_Return); });
                  t.AtPump(40, [&] { ClickOn(f.Button2); });  // the splash goes on to its end
                  ClickOn(f.Button1);
                  ClickOn(f.Button4);  // off: a key that the next ON discards
                  t.CloseAt(f.Pumps() + 50);  // closed during the next splash
                  ClickOn(f.Button1);
                }},
        // Clicks that reach one pump of the splash together with an OFF: the replay keeps
        // them in that pump, as the window handled them.
        Session{"OffAndOnInOnePumpOfTheSplash",
                [](RecordPlaySessions& t) {
                  TForm1& f = t.Form();
                  t.AtPump(31, [&] {
                    ClickOn(f.Button2);
                    ClickOn(f.Button1);  // nests a power-on that clears the OFF
                  });
                  t.CloseAt(31 + 210);
                  ClickOn(f.Button1);
                }},
        Session{"OffThreeTimesInOnePumpOfTheSplash",
                [](RecordPlaySessions& t) {
                  TForm1& f = t.Form();
                  t.AtPump(20, [&] {
                    for (int i = 0; i < 3; ++i) ClickOn(f.Button2);
                  });
                  ClickOn(f.Button1);
                  t.CloseAt(f.Pumps() + 40);
                  ClickOn(f.Button1);
                }},
        Session{"OffThenKeysAndSlidersInOnePumpOfTheSplash",
                [](RecordPlaySessions& t) {
                  TForm1& f = t.Form();
                  t.AtPump(50, [&] {
                    ClickOn(f.Button2);
                    t.Press(Qt::Key_F1);
                    f.TrackBar2->setValue(1648);
                  });
                  t.AtPump(79, [&] {
                    ClickOn(f.Button2);
                    t.Press(Qt::Key_Return);
                  });
                  ClickOn(f.Button1);
                  t.CloseAt(f.Pumps() + 90);
                  ClickOn(f.Button1);
                }},
        Session{"OffAgainInALaterSplashPumpThenMoreClicks",
                [](RecordPlaySessions& t) {
                  TForm1& f = t.Form();
                  t.AtPump(30, [&] { ClickOn(f.Button2); });
                  t.AtPump(40, [&] { ClickOn(f.Button2); });  // OFF again: nothing left to change
                  t.AtPump(50, [&] { f.TrackBar1->setValue(1000); });  // read by the warm-up
                  t.AtPump(60, [&] { ClickOn(f.Button2); });
                  t.AtPump(79, [&] { ClickOn(f.Button5); });
                  ClickOn(f.Button1);
                  t.CloseAt(f.Pumps() + 85);
                  ClickOn(f.Button1);
                }},
        Session{"OffInTheLastSplashPumpThenOffTwiceInANestedSplash",
                [](RecordPlaySessions& t) {
                  TForm1& f = t.Form();
                  t.AtPump(80, [&] {
                    ClickOn(f.Button2);
                    t.Press(Qt::Key_F2);
                  });
                  ClickOn(f.Button1);
                  const uint64_t again = f.Pumps();
                  t.AtPump(again + 90, [&] { ClickOn(f.Button1); });  // nested in the run loop
                  t.AtPump(again + 120, [&] {
                    ClickOn(f.Button2);
                    ClickOn(f.Button2);
                    t.Press(Qt::Key_F1);
                  });
                  ClickOn(f.Button1);  // returns once the nested splash is over
                }},
        Session{"KeysWhileOffAndClosedWhileOff",
                [](RecordPlaySessions& t) {
                  TForm1& f = t.Form();
                  t.Click(f.Image3->geometry().center());
                  t.Press(Qt::Key_F2);
                  t.AtPump(RunPass(10), [&] { ClickOn(f.Button2); });
                  ClickOn(f.Button1);
                  ClickOn(f.Button7);  // Left, while off
                }}};

std::string SessionName(const ::testing::TestParamInfo<Session>& row) { return row.param.Name; }

INSTANTIATE_TEST_SUITE_P(EveryKindOfInput, RecordPlaySessions, ::testing::ValuesIn(SESSIONS), SessionName);

// The recording is written as it goes: what was done before a crash or a kill is in the file
// before the session ends, every line a step the runner reads.
TEST_F(RecordPlayTest, EachStepReachesTheFileAsItHappens) {
  std::string midway;
  const std::string path = Record([&] {
    At(RunPass(2), [this] { Key(Qt::Key_Return); });
    At(RunPass(5), [&] { midway = ReadFile(folder / "session.scn"); });
    At(RunPass(6), [this] { form->close(); });
    QTest::mouseClick(form->Button1, Qt::LeftButton);
  });
  EXPECT_NE(midway.find("button on\nwait "), std::string::npos) << midway;
  EXPECT_EQ(midway.substr(midway.size() - 11), "key select\n") << midway;
  EXPECT_EQ(Replay(path), "passed");
}

// A recording that can no longer be written says so at once, in the status bar and on
// standard error, and keeps saying so; nothing more is written after the failure.
TEST_F(RecordPlayTest, AWriteFailureIsShownAtOnce) {
  std::ostringstream err;
  QString shown;
  const std::string path = folder / "session.scn";
  std::string error;
  ASSERT_TRUE(recorder.Open(path, &error)) << error;
  recorder.Attach(*form, err);
  ShowActiveWindow();
  At(RunPass(2), [&] { std::remove(path.c_str()); });  // the file removed under the recorder
  At(RunPass(3), [&] {
    Key(Qt::Key_Return);
    shown = form->StatusBar1->currentMessage();
  });
  At(RunPass(5), [this] { form->close(); });
  script.Start();
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_TRUE(recorder.Failed());
  EXPECT_TRUE(shown.startsWith(QStringLiteral("RECORDING STOPPED: '") + QString::fromStdString(path) +
                               QStringLiteral("' was removed")))
      << shown.toStdString();
  EXPECT_EQ(err.str(), "tq4sim: the recording stopped: '" + path +
                           "' was removed (or its folder), so nothing more can be kept\n");
  EXPECT_TRUE(form->StatusBar1->currentMessage().startsWith(QStringLiteral("RECORDING STOPPED")));
}

// A held face key acts once per press whatever the desktop repeats; the knob's turns repeat.
TEST_F(RecordPlayTest, AHeldFaceKeyActsOncePerPress) {
  ShowActiveWindow();
  struct Held {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int Actions;  // presses the held key makes in three passes of repeats
  };
  const Held rows[] = {{Qt::Key_F1, Qt::NoModifier, 1},
                       {Qt::Key_F2, Qt::NoModifier, 1},
                       {Qt::Key_Return, Qt::NoModifier, 1},
                       {Qt::Key_Right, Qt::ControlModifier, 4}};
  for (const Held& row : rows) {
    SCOPED_TRACE(QKeySequence(row.Key | row.Modifiers).toString().toStdString());
    std::string error;
    SessionRecorder session;
    ASSERT_TRUE(session.Open(folder / "held.scn", "held", &error)) << error;
    form->SetRecorder(&session);
    QTest::simulateEvent(form->windowHandle(), true, row.Key, row.Modifiers, QString(), false);
    for (int i = 0; i < 3; ++i) QTest::simulateEvent(form->windowHandle(), true, row.Key, row.Modifiers, QString(), true);
    QTest::simulateEvent(form->windowHandle(), false, row.Key, row.Modifiers, QString(), false);
    form->SetRecorder(nullptr);
    const std::string text = ReadFile(folder / "held.scn");
    int keys = 0;
    for (size_t at = text.find("\nkey "); at != std::string::npos; at = text.find("\nkey ", at + 1)) ++keys;
    EXPECT_EQ(keys, row.Actions) << text;
  }
}

namespace {

// A scenario that works every control, nests a power-on and prints what it ends with.
const char* const PLAYED = R"(tick keyfast on
preset 1G
button on
wait 82
key select
wait 1
keys cw cw
expect screen ScreenMainMenu
slider z 1500
preset Left
button on
wait 90
key f1
wait 3
tick calibrate on
button calibrate1g
print Panel.Pumps
print GNow
print screen
print lcd
)";

}  // namespace

// The same scenario played in the window and by the runner ends at the same frame and state,
// and the window prints the runner's line for it.
TEST_F(RecordPlayTest, AScenarioPlayedInTheWindowEndsWhereTheRunnerEnds) {
  const std::string path = folder.Write("played.scn", PLAYED);
  ShowWindow();
  std::ostringstream out, err;
  WindowPlayer player(*form, out, err);
  bool stillRunning = false;
  EXPECT_EQ(PlayInWindow(player, path, [&] { stillRunning = form->OnDepth() > 0; }), 0);
  std::ostringstream runnerOut;
  ASSERT_EQ(RunnerPlay(path, runnerOut).Status, ScenarioStatus::Passed);
  EXPECT_TRUE(stillRunning) << "the window leaves the instrument running where the play ended";
  EXPECT_EQ(err.str(), "");
  const std::string verdict = path + ": passed, 1 expectations held in " + std::to_string(player.Outcome().Pumps) +
                              " passes\n";
  EXPECT_EQ(out.str(), runnerOut.str() + verdict);
  EXPECT_EQ(form->StatusBar1->currentMessage().toStdString() + "\n", verdict);
}

// A failed expectation is shown and printed as the runner prints it, and the window goes on.
TEST_F(RecordPlayTest, AFailedExpectationIsReportedAndTheWindowGoesOn) {
  const std::string path = folder.Write("failing.scn", "button on\nwait 85\nexpect GNow 10\nkey select\n");
  ShowWindow();
  std::ostringstream out, err;
  WindowPlayer player(*form, out, err);
  QString shown;
  bool running = false;
  EXPECT_EQ(PlayInWindow(player, path,
                         [&] {
                           running = form->OnDepth() > 0;
                           // The user goes on working the window after the play.
                           QTest::mouseClick(form->Button6, Qt::LeftButton);
                           shown = form->StatusBar1->currentMessage();
                         }),
            0);
  std::ostringstream runnerOut;
  const ScenarioOutcome runner = RunnerPlay(path, runnerOut);
  ASSERT_EQ(runner.Status, ScenarioStatus::Failed);
  EXPECT_TRUE(running);
  EXPECT_EQ(err.str(), runner.Message + "\n");
  EXPECT_EQ(out.str(), path + ": failed at line 3, after 0 expectations held\n");
  EXPECT_EQ(shown.toStdString(), path + ": failed at line 3, after 0 expectations held");
}

// Files that cannot be played get the runner's messages, and the window stays as it was.
TEST_F(RecordPlayTest, AnUnsoundFileIsRejectedWithTheReadersMessages) {
  const std::string path = folder.Write("edited.scn", "button on\nwait 80\nkey sideways\nexpect Nosuch 1\n");
  ShowWindow();
  std::ostringstream out, err;
  WindowPlayer player(*form, out, err);
  player.PlayFile(QString::fromStdString(path));
  std::string problems;
  Scenario scenario;
  EXPECT_FALSE(WindowPlayer::Load(path, scenario, &problems));
  EXPECT_EQ(err.str(), problems);
  EXPECT_NE(problems.find(path + ":3: "), std::string::npos) << problems;
  EXPECT_NE(problems.find(path + ":4: "), std::string::npos) << problems;
  EXPECT_TRUE(form->StatusBar1->currentMessage().startsWith(QStringLiteral("Cannot play ")));
  EXPECT_EQ(form->OnDepth(), 0);
  EXPECT_FALSE(player.Playing());
}

// Pause holds the run loop after the current pass; F10 lets exactly one pass run; Pause
// again resumes; closing while paused ends at once.
TEST_F(RecordPlayTest, PauseHoldsThePassAndStepRunsExactlyOne) {
  ShowActiveWindow();
  std::vector<uint64_t> seen;
  At(RunPass(10), [&] {
    QTest::keyClick(form->windowHandle(), Qt::Key_Pause);
    // Checked from timers, which the paused pump keeps serving.
    QTimer::singleShot(30, form.get(), [&] {
      seen.push_back(form->Pumps());
      QTest::keyClick(form->windowHandle(), Qt::Key_F10);
      QTimer::singleShot(30, form.get(), [&] {
        seen.push_back(form->Pumps());
        EXPECT_TRUE(form->StatusBar1->currentMessage().startsWith(QStringLiteral("Paused at pass ")));
        QTest::keyClick(form->windowHandle(), Qt::Key_Space, Qt::ControlModifier);
        QTimer::singleShot(30, form.get(), [&] {
          seen.push_back(form->Pumps());
          QTest::keyClick(form->windowHandle(), Qt::Key_Pause);
          QTimer::singleShot(30, form.get(), [&] {
            seen.push_back(form->Pumps());
            form->close();
          });
        });
      });
    });
  });
  script.Start();
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1], seen[0] + 1) << "F10 lets one pass run";
  EXPECT_GT(seen[2], seen[1] + 1) << "Ctrl+Space resumes";
  EXPECT_EQ(form->OnDepth(), 0) << "closing while paused ends the run loop";
  EXPECT_TRUE(form->Paused());
}

// The tooltips of the face keys and the turn buttons lie where no control is, so a click on
// a control is never taken by a tooltip.
TEST_F(RecordPlayTest, TooltipsNeverCoverAControl) {
  ShowWindow();
  for (QWidget* control : std::initializer_list<QWidget*>{form->Image3, form->Image5, form->Image6, form->Button3,
                                                          form->Button4}) {
    SCOPED_TRACE(control->objectName().toStdString());
    QHelpEvent help(QEvent::ToolTip, control->rect().center(), control->mapToGlobal(control->rect().center()));
    QApplication::sendEvent(control, &help);
    QWidget* tip = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->windowType() == Qt::ToolTip && top->isVisible()) tip = top;
    }
    ASSERT_NE(tip, nullptr);
    const QRect tipInWindow(form->mapFromGlobal(tip->geometry().topLeft()), tip->size());
    for (QWidget* other : form->findChildren<QWidget*>()) {
      const bool control_ = qobject_cast<QAbstractButton*>(other) != nullptr ||
                            qobject_cast<QAbstractSlider*>(other) != nullptr ||
                            qobject_cast<ClickArea*>(other) != nullptr;
      if (!control_ || !other->isVisible()) continue;
      const QRect area(other->mapTo(form.get(), QPoint(0, 0)), other->size());
      EXPECT_FALSE(tipInWindow.intersects(area)) << "covers " << other->objectName().toStdString();
    }
  }
}

// A G profile dropped on the running window feeds the sliders one row a pass, through the
// same change handling as a slider move: the meter counts the same pulls as the runner's play.
TEST_F(RecordPlayTest, AProfileFedIntoTheRunningWindowCountsAsTheRunnersPlay) {
  const std::string profile = std::string(TQ4_SCENARIOS_DIR) + "/profiles/pulls.csv";
  ShowWindow();
  std::ostringstream out, err;
  WindowPlayer player(*form, out, err);
  int32_t cyclesPos = -1, cyclesNeg = -1, maxPos = -1, maxNeg = -1;
  At(RunPass(5), [&] { player.FeedProfile(QString::fromStdString(profile)); });
  script.Then([&] { return player.Finished(); },
              [&] {
                cyclesPos = State.CyclesPos;
                cyclesNeg = State.CyclesNeg;
                maxPos = State.MaxPos;
                maxNeg = State.MaxNeg;
                form->close();
              });
  script.Start();
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_EQ(err.str(), "");

  const std::string path = folder.Write("feed.scn", "button on\nwait 86\nplay " + profile +
                                                        "\nprint CyclesPos\nprint CyclesNeg\nprint MaxPos\nprint MaxNeg\n");
  std::ostringstream runnerOut;
  ASSERT_EQ(RunnerPlay(path, runnerOut).Status, ScenarioStatus::Passed);
  const std::string printed = runnerOut.str();
  for (const auto& [name, value] : {std::pair<const char*, int32_t>{"CyclesPos", cyclesPos},
                                    {"CyclesNeg", cyclesNeg}, {"MaxPos", maxPos}, {"MaxNeg", maxNeg}}) {
    EXPECT_NE(printed.find(std::string(": ") + name + " " + std::to_string(value) + " "), std::string::npos)
        << name << " " << value << " in the window; the runner printed:\n" << printed;
  }
  EXPECT_GT(cyclesPos, 0);
}
