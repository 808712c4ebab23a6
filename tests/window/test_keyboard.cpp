// SPDX-License-Identifier: MIT
// The instrument's keys on the keyboard and the knob on the mouse wheel: the same handlers
// as the clicks (one pending key, the splash rule), working while the instrument runs and
// whatever control has the focus, without taking a key a focused control uses; the wheel's
// notches; the channel sliders' steps; and what tooltips and accessibility tell of the keys.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "frontpanel/ClickArea.h"
#include "frontpanel/LcdImage.h"
#include "instrument/InstrumentState.h"
#include "screens/Keys.h"
#include "screens/Screens.h"

namespace {

// One way of pressing an instrument key without clicking.
struct Input {
  const char* Name;
  Qt::Key Key;  // Qt::Key_unknown: one notch of the wheel over the knob
  Qt::KeyboardModifiers Modifiers;
  int WheelY;  // the notch's angleDelta().y()
  uint8_t Code;
};

const Input INPUTS[] = {
    {"F1", Qt::Key_F1, Qt::NoModifier, 0, KEY_F1},
    {"F2", Qt::Key_F2, Qt::NoModifier, 0, KEY_F2},
    {"Return", Qt::Key_Return, Qt::NoModifier, 0, KEY_SELECT},
    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 0, KEY_SELECT},
    {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier, 0, KEY_CW},
    {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, 0, KEY_CCW},
    {"wheel towards the user", Qt::Key_unknown, Qt::NoModifier, -120, KEY_CW},
    {"wheel away from the user", Qt::Key_unknown, Qt::NoModifier, 120, KEY_CCW},
};

class KeyboardTest : public WindowTest {
 protected:
  // Keys reach only the active window.
  void ShowActiveWindow() {
    ShowWindow();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  void Send(const Input& input) {
    if (input.Key == Qt::Key_unknown) {
      WheelAt(form->Image5->geometry().center(), QPoint(0, input.WheelY));
    } else {
      QTest::keyClick(form->windowHandle(), input.Key, input.Modifiers);
    }
  }

  // A held key: a press the window system marks as repeated.
  void SendRepeat(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::simulateEvent(form->windowHandle(), true, key, modifiers, QString(), true);
  }

  // Runs each action in a pump of its own, in order, once the instrument is running.
  void OnePerPump(std::vector<std::function<void()>> actions) {
    for (std::function<void()>& action : actions) {
      script.Then([this] { return form->Pumps() > lastPump_ && form->Pumps() > RunPass(2); },
                  [this, action] {
                    lastPump_ = form->Pumps();
                    action();
                  });
    }
  }

 private:
  uint64_t lastPump_ = 0;
};

TEST_F(KeyboardTest, KeysPressTheInstrumentKeysWhateverHasTheFocus) {
  ShowActiveWindow();
  // Focus on nothing but the window, a button, a slider, a check box and a preset button.
  QWidget* const focuses[] = {nullptr,        form->Button1,   form->TrackBar1,
                              form->CheckBox3, form->Button5,  form->TrackBar2};
  for (QWidget* focus : focuses) {
    SCOPED_TRACE(focus != nullptr ? focus->objectName().toStdString() : "no control");
    if (focus != nullptr) {
      focus->setFocus();
      ASSERT_EQ(QApplication::focusWidget(), focus);
    } else if (QApplication::focusWidget() != nullptr) {
      QApplication::focusWidget()->clearFocus();
    }
    for (const Input& input : INPUTS) {
      SCOPED_TRACE(input.Name);
      State.PendingKey = KEY_NONE;
      Send(input);
      EXPECT_EQ(State.PendingKey, input.Code);
      // A second key while one is pending is lost, as a second click is.
      Send(input.Code == KEY_F1 ? INPUTS[1] : INPUTS[0]);
      EXPECT_EQ(State.PendingKey, input.Code);
    }
    // None of them touched a control: no slider moved, nothing ticked, ON never ran.
    EXPECT_EQ(form->TrackBar1->value(), 2048);
    EXPECT_EQ(form->TrackBar2->value(), 2048);
    EXPECT_FALSE(form->CheckBox3->isChecked());
    EXPECT_EQ(form->Pumps(), 0u);
  }
}

TEST_F(KeyboardTest, FocusedControlsKeepTheirOwnKeys) {
  ShowActiveWindow();
  struct SliderKey {
    Qt::Key Key;
    int Value;  // from 2048
  };
  const SliderKey sliderKeys[] = {
      {Qt::Key_Left, 2047},     {Qt::Key_Right, 2049}, {Qt::Key_Up, 2049},
      {Qt::Key_Down, 2047},     {Qt::Key_PageUp, 2088}, {Qt::Key_PageDown, 2008},
      {Qt::Key_Home, 0},        {Qt::Key_End, 4096},
  };
  for (QSlider* slider : {form->TrackBar1, form->TrackBar2}) {
    for (const SliderKey& row : sliderKeys) {
      SCOPED_TRACE(slider->objectName().toStdString() + " key " + std::to_string(row.Key));
      slider->setValue(2048);
      slider->setFocus();
      State.PendingKey = KEY_NONE;
      QTest::keyClick(form->windowHandle(), row.Key);
      EXPECT_EQ(slider->value(), row.Value);
      EXPECT_EQ(State.PendingKey, KEY_NONE);
    }
  }

  // Space still clicks a focused button and ticks a focused check box; Tab moves on.
  State.PendingKey = KEY_NONE;
  form->Button5->setFocus();
  QTest::keyClick(form->windowHandle(), Qt::Key_Space);
  EXPECT_EQ(form->TrackBar1->value(), 2029) << "the 1G preset";
  form->Button4->setFocus();
  QTest::keyClick(form->windowHandle(), Qt::Key_Space);
  EXPECT_EQ(State.PendingKey, KEY_CW) << "Space clicks the Clockwise button";
  form->CheckBox3->setFocus();
  QTest::keyClick(form->windowHandle(), Qt::Key_Space);
  EXPECT_TRUE(form->CheckBox3->isChecked());
  form->TrackBar1->setFocus();
  QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form->TrackBar2) << "the sliders together";
}

TEST_F(KeyboardTest, DuringTheSplashOnlyTheKnobPressCounts) {
  ShowActiveWindow();
  for (const Input& input : INPUTS) {
    SCOPED_TRACE(input.Name);
    State.PendingKey = KEY_NONE;
    form->CheckBox2->setChecked(false);
    WindowScript play;
    uint8_t pendingInPump = KEY_NONE;
    uint8_t pendingAfterPass = 0xFF;
    uint8_t calibrateMode = 0xFF;
    bool ticked = false;
    const uint64_t onAt = form->Pumps();
    uint64_t sentAt = 0;
    play.Then([&] { return form->Pumps() >= onAt + 20; },
              [&] {
                sentAt = form->Pumps();
                Send(input);
                pendingInPump = State.PendingKey;
              });
    // The pass in which the key was pumped has finished.
    play.Then([&] { return form->Pumps() > sentAt; },
              [&] {
                pendingAfterPass = State.PendingKey;
                calibrateMode = State.CalibrateMode;
                ticked = form->CheckBox2->isChecked();
                QTest::mouseClick(form->Button2, Qt::LeftButton);
              });
    play.Start();
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_TRUE(play.Finished());
    EXPECT_EQ(pendingInPump, input.Code) << "handled inside the splash's event pump";
    EXPECT_EQ(pendingAfterPass, KEY_NONE) << "every key is used up by the splash";
    EXPECT_EQ(calibrateMode, input.Code == KEY_SELECT ? 1 : 0);
    EXPECT_EQ(ticked, input.Code == KEY_SELECT);
  }
}

TEST_F(KeyboardTest, WhileRunningWithKeyFastEveryKeyIsOnePressOfItsKey) {
  ShowActiveWindow();
  // The G-force setup with the positive cycle limit being edited: raise keys (F1, clockwise)
  // add KeyStep, lower keys (F2, anticlockwise) take it away, the knob ends the editing.
  const auto editCycleLimit = [] {
    State.CurrentScreen = ScreenGForceSetup;
    State.Cursor = 2;
    State.EditMode = 1;
    State.CycleLimitPos = 50;
  };
  struct Seen {
    uint8_t Pending = KEY_NONE;
    int Limit = 0;
    int EditMode = -1;
  };
  std::vector<Seen> seen(std::size(INPUTS));
  std::vector<std::function<void()>> actions;
  actions.push_back([this] { QTest::mouseClick(form->CheckBox3, Qt::LeftButton, {}, QPoint(6, 8)); });
  for (size_t i = 0; i < std::size(INPUTS); ++i) {
    actions.push_back([&, i] {
      editCycleLimit();
      Send(INPUTS[i]);
      seen[i].Pending = State.PendingKey;
    });
    actions.push_back([&, i] {
      seen[i].Limit = State.CycleLimitPos;
      seen[i].EditMode = State.EditMode;
    });
  }
  // A held Ctrl+Right: the press and two repeats, one a pass, count three times.
  int heldLimit = 0;
  actions.push_back([&] {
    editCycleLimit();
    QTest::keyPress(form->windowHandle(), Qt::Key_Right, Qt::ControlModifier);
  });
  actions.push_back([&] { SendRepeat(Qt::Key_Right, Qt::ControlModifier); });
  actions.push_back([&] { SendRepeat(Qt::Key_Right, Qt::ControlModifier); });
  actions.push_back([&] {
    heldLimit = State.CycleLimitPos;
    QTest::keyRelease(form->windowHandle(), Qt::Key_Right, Qt::ControlModifier);
  });
  // A key already pending: F1 after an F2 click in the same pump is lost.
  int pendingLimit = 0;
  actions.push_back([&] {
    editCycleLimit();
    ClickAt(form->Image6->geometry().center());
    QTest::keyClick(form->windowHandle(), Qt::Key_F1);
  });
  actions.push_back([&] { pendingLimit = State.CycleLimitPos; });
  OnePerPump(std::move(actions));
  PowerOnUntil(RunPass(60));

  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(State.KeyStep, 10);
  for (size_t i = 0; i < std::size(INPUTS); ++i) {
    const Input& input = INPUTS[i];
    SCOPED_TRACE(input.Name);
    const bool raise = input.Code == KEY_F1 || input.Code == KEY_CW;
    const bool lower = input.Code == KEY_F2 || input.Code == KEY_CCW;
    EXPECT_EQ(seen[i].Pending, input.Code) << "handled inside the run loop's event pump";
    EXPECT_EQ(seen[i].Limit, raise ? 60 : lower ? 40 : 50);
    EXPECT_EQ(seen[i].EditMode, input.Code == KEY_SELECT ? 0 : 1);
  }
  EXPECT_EQ(heldLimit, 80) << "a held key repeats as presses";
  EXPECT_EQ(pendingLimit, 40) << "the F2 clicked first was the key; F1 was lost";
}

TEST_F(KeyboardTest, WheelOverTheKnobTurnsItOneKeyAWholeNotch) {
  ShowActiveWindow();
  struct Row {
    const char* Name;
    std::vector<int> Deltas;
    bool Inverted;
    int Towards;  // notches towards the user (clockwise)
    int Away;
    uint8_t Key;
  };
  const Row rows[] = {
      {"one notch towards", {-120}, false, 1, 0, KEY_CW},
      {"one notch away", {120}, false, 0, 1, KEY_CCW},
      {"natural scrolling reports away as towards", {-120}, true, 0, 1, KEY_CCW},
      {"a fast spin: three notches in one event", {-360}, false, 3, 0, KEY_CW},
      {"a touchpad's thirds of a notch", {-40, -40, -40}, false, 1, 0, KEY_CW},
      {"two thirds are not yet a notch", {-40, -40}, false, 0, 0, KEY_NONE},
      {"turning back drops the part gathered", {-60, 60, 60}, false, 0, 1, KEY_CCW},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    form = std::make_unique<TForm1>();
    form->SetPacing(false);
    ShowWindow();
    QSignalSpy notches(form->Image5, &ClickArea::notched);
    State.PendingKey = KEY_NONE;
    for (int delta : row.Deltas) {
      WheelAt(form->Image5->geometry().center(), QPoint(0, delta), row.Inverted);
    }
    int towards = 0;
    int away = 0;
    for (const QList<QVariant>& notch : notches) {
      (notch.at(0).toBool() ? towards : away) += 1;
    }
    EXPECT_EQ(towards, row.Towards);
    EXPECT_EQ(away, row.Away);
    EXPECT_EQ(State.PendingKey, row.Key) << "the first key; the others were lost while it waited";
  }

  // Elsewhere on the face the wheel does nothing.
  for (const QPoint point : {form->Image3->geometry().center(), form->Image6->geometry().center(),
                             QPoint(40, 40)}) {
    State.PendingKey = KEY_NONE;
    WheelAt(point, QPoint(0, -120));
    WheelAt(point, QPoint(0, 120));
    EXPECT_EQ(State.PendingKey, KEY_NONE) << point.x() << "," << point.y();
  }
}

TEST_F(KeyboardTest, SliderPagesAndWheelNotchesAreFortyCounts) {
  struct Row {
    const char* Name;
    std::vector<QPoint> Deltas;
    int Value;  // from 2048
  };
  const Row rows[] = {
      {"one notch away", {{0, 120}}, 2088},
      {"one notch towards", {{0, -120}}, 2008},
      {"three notches in one event", {{0, 360}}, 2168},
      {"a touchpad's eighths of a notch", std::vector<QPoint>(8, QPoint(0, 15)), 2088},
      {"half a notch", {{0, 60}}, 2048},
      {"half a notch, then back a whole one", {{0, 60}, {0, -60}, {0, -60}}, 2008},
      {"a horizontal wheel", {{120, 0}}, 2088},
      {"to the end and no further", std::vector<QPoint>(60, QPoint(0, 120)), 4096},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    State = InstrumentState{};
    form = std::make_unique<TForm1>();
    form->SetPacing(false);
    ShowWindow();
    ASSERT_EQ(form->TrackBar1->singleStep(), 1);
    ASSERT_EQ(form->TrackBar1->pageStep(), 40);
    for (const QPoint& delta : row.Deltas) {
      WheelAt(form->TrackBar1->geometry().center(), delta);
    }
    EXPECT_EQ(form->TrackBar1->value(), row.Value);
    EXPECT_EQ(State.AdcInputY, row.Value == 2048 ? 0 : row.Value) << "the change handler ran";
    EXPECT_EQ(form->TrackBar2->value(), 2048);
    EXPECT_EQ(State.PendingKey, KEY_NONE);
  }
}

TEST_F(KeyboardTest, FaceControlsNameThemselvesAndTheirKeys) {
  ShowWindow();
  struct Row {
    const char* Control;
    const char* Name;  // accessible name; nullptr: a button, named by its caption
    std::vector<const char*> Keys;  // named in the tooltip and the accessible description
    uint8_t Code;
  };
  const Row rows[] = {
      {"Image3", "F1 key", {"F1"}, KEY_F1},
      {"Image5", "Knob", {"Return", "Ctrl+Right", "Ctrl+Left"}, KEY_SELECT},
      {"Image6", "F2 key", {"F2"}, KEY_F2},
      {"Button4", nullptr, {"clockwise", "Ctrl+Right"}, KEY_CW},
      {"Button3", nullptr, {"anticlockwise", "Ctrl+Left"}, KEY_CCW},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Control);
    auto* control = form->findChild<QWidget*>(row.Control);
    ASSERT_NE(control, nullptr);
    for (const char* key : row.Keys) {
      EXPECT_TRUE(control->toolTip().contains(QLatin1String(key))) << control->toolTip().toStdString();
    }
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    if (row.Name == nullptr) {
      continue;
    }
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), row.Name);
    const QString description = accessible->text(QAccessible::Description);
    for (const char* key : row.Keys) {
      EXPECT_TRUE(description.contains(QLatin1String(key))) << description.toStdString();
    }
    EXPECT_EQ(control->cursor().shape(), Qt::PointingHandCursor);
    // A screen reader or a GUI test tool presses it through its action, as a click would.
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    State.PendingKey = KEY_NONE;
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(State.PendingKey, row.Code);
  }
  // The face picture and the LCD show no pointing hand: they do nothing when clicked.
  EXPECT_EQ(form->Image2->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(form->Image1->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
