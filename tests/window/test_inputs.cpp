// SPDX-License-Identifier: MIT
// The window's inputs: orientation presets, slider moves and their labels, face keys and
// knob buttons, the click areas' edges, and the hidden calibration buttons.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "frontpanel/ClickArea.h"
#include "frontpanel/LcdImage.h"
#include "frontpanel/LedShape.h"
#include "instrument/InstrumentState.h"
#include "screens/Keys.h"
#include "support/CountingHooks.h"

namespace {

// Adds nothing to WindowTest; it only gathers these tests under their own name.
class InputsTest : public WindowTest {};

// One orientation preset: the button's object name and the Y and Z slider values a click on it
// must leave.
struct PresetRow {
  const char* Button;
  int SliderY;
  int SliderZ;
};

// Button7 and Button8 differ by one count on each axis, so a preset that set the neighbouring
// row's values would fail its own row.
const PresetRow PRESETS[] = {
    {"Button5", 2029, 2012}, {"Button6", 2112, 2087}, {"Button7", 2030, 2090},
    {"Button8", 2029, 2089}, {"Button9", 2031, 2167},
};

// The two recorders log every valueChanged in arrival order, so comparing against exactly {"Y…",
// "Z…"} checks that Y moves before Z and that each slider fires once.
TEST_F(InputsTest, PresetsSetTheYSliderThenTheZSlider) {
  std::vector<std::string> changes;
  QObject::connect(form->TrackBar1, &QSlider::valueChanged,
                   [&](int v) { changes.push_back("Y" + std::to_string(v)); });
  QObject::connect(form->TrackBar2, &QSlider::valueChanged,
                   [&](int v) { changes.push_back("Z" + std::to_string(v)); });
  for (const PresetRow& row : PRESETS) {
    SCOPED_TRACE(row.Button);
    // From a position no preset uses, so both sliders change.
    form->TrackBar1->setValue(100);
    form->TrackBar2->setValue(100);
    // The resets to 100 fire their own valueChanged signals, and those must not count against the
    // preset.
    changes.clear();
    QTest::mouseClick(form->findChild<QPushButton*>(row.Button), Qt::LeftButton);
    EXPECT_EQ(changes, (std::vector<std::string>{"Y" + std::to_string(row.SliderY),
                                                 "Z" + std::to_string(row.SliderZ)}));
    EXPECT_EQ(State.AdcInputY, row.SliderY);
    EXPECT_EQ(State.AdcInputZ, row.SliderZ);
    // Label13 shows the Y input and Label3 the Z input.
    EXPECT_EQ(form->Label13->text().toInt(), row.SliderY);
    EXPECT_EQ(form->Label3->text().toInt(), row.SliderZ);
  }
}

TEST_F(InputsTest, PresetPressedBeforeOnIsWhatTheFirstPowerOnReads) {
  QTest::mouseClick(form->Button6, Qt::LeftButton);  // 0G
  EXPECT_EQ(form->Label13->text(), "2112");
  EXPECT_EQ(form->Label3->text(), "2087");
  // Power-on must take the slider positions themselves, not what a handler left behind.
  State.AdcInputY = 0;
  State.AdcInputZ = 0;
  int32_t readY = -1;
  int32_t readZ = -1;
  // Samples the inputs once the form has pumped at least once, so the check sees what power-on
  // itself loaded.
  script.Then([this] { return form->Pumps() >= 1; },
              [&] {
                readY = State.AdcInputY;
                readZ = State.AdcInputZ;
              });
  PowerOnUntil(2);
  EXPECT_EQ(readY, 2112);
  EXPECT_EQ(readZ, 2087);
  EXPECT_EQ(State.AdcY, 2112) << "the warm-up measured the preset";
  EXPECT_EQ(State.AdcZ, 2087);
}

// After the first click the sliders already hold 2029 and 2012, so the second click must leave no
// valueChanged and run no handler.
TEST_F(InputsTest, PressingAPresetTwiceChangesNothingTheSecondTime) {
  QTest::mouseClick(form->Button5, Qt::LeftButton);  // 1G
  QSignalSpy movedY(form->TrackBar1, &QSlider::valueChanged);
  QSignalSpy movedZ(form->TrackBar2, &QSlider::valueChanged);
  // Marks that only a change handler would overwrite.
  State.AdcInputY = -7;
  State.AdcInputZ = -7;
  // Label13 gets its own mark for the same reason: only a change handler would rewrite it.
  form->Label13->setText("mark");
  QTest::mouseClick(form->Button5, Qt::LeftButton);
  EXPECT_EQ(movedY.count(), 0);
  EXPECT_EQ(movedZ.count(), 0);
  EXPECT_EQ(State.AdcInputY, -7);
  EXPECT_EQ(State.AdcInputZ, -7);
  EXPECT_EQ(form->Label13->text(), "mark");
  EXPECT_EQ(form->TrackBar1->value(), 2029);
}

// Each row ties a slider to the label that shows its value and the State input its handler writes.
TEST_F(InputsTest, SliderEndsShowZeroAndFullScale) {
  struct Row {
    QSlider* Slider;
    QLabel* Label;
    int32_t* Input;
  };
  ShowWindow();
  for (const Row& row : {Row{form->TrackBar1, form->Label13, &State.AdcInputY},
                         Row{form->TrackBar2, form->Label3, &State.AdcInputZ}}) {
    SCOPED_TRACE(row.Slider->objectName().toStdString());
    // End takes the slider to its maximum of 4096 and Home to its minimum of 0, each through the
    // normal change handler.
    QTest::keyClick(row.Slider, Qt::Key_End);
    EXPECT_EQ(row.Slider->value(), 4096);
    EXPECT_EQ(row.Label->text(), "4096");
    EXPECT_EQ(*row.Input, 4096);
    // The layout table gives both number labels a width of 6, too narrow for "4096", so they must
    // widen to fit.
    EXPECT_GT(row.Label->width(), 6) << "the number label grows with its text";
    EXPECT_GE(row.Label->width(), row.Label->fontMetrics().horizontalAdvance("4096"));
    QTest::keyClick(row.Slider, Qt::Key_Home);
    EXPECT_EQ(row.Slider->value(), 0);
    EXPECT_EQ(row.Label->text(), "0");
    EXPECT_EQ(*row.Input, 0);
  }
}

// A face control by object name and the key code a click on it must leave pending.
struct KeyRow {
  const char* Control;
  uint8_t Key;
};

// Image3, Image5 and Image6 are click areas; Button4 and Button3 are push buttons.
const KeyRow KEYS[] = {
    {"Image3", KEY_F1},  {"Image5", KEY_SELECT}, {"Image6", KEY_F2},
    {"Button4", KEY_CW}, {"Button3", KEY_CCW},
};

TEST_F(InputsTest, KeysClickedWhileOffWaitUnseenAndPowerOnDiscardsThem) {
  ShowWindow();
  for (const KeyRow& row : KEYS) {
    SCOPED_TRACE(row.Control);
    // Cleared before each control, because while a key is pending any later one is dropped.
    State.PendingKey = KEY_NONE;
    auto* control = form->findChild<QWidget*>(row.Control);
    ClickAt(control->geometry().center());
    EXPECT_EQ(State.PendingKey, row.Key);
    // A second key while one is pending is lost.
    ClickAt(row.Key == KEY_F1 ? form->Image6->geometry().center()
                              : form->Image3->geometry().center());
    EXPECT_EQ(State.PendingKey, row.Key);
  }
  // Nothing was shown: the LCD is unpainted and the LED still red.
  EXPECT_FALSE(form->Image1->Painted());
  EXPECT_EQ(form->Shape1->Fill(), QColor(255, 0, 0));

  // A knob press left pending would tick "Calibrate" in the first splash pass; power-on
  // clears it before the splash, so the box stays unticked.
  State.PendingKey = KEY_NONE;
  ClickAt(form->Image5->geometry().center());
  ASSERT_EQ(State.PendingKey, KEY_SELECT);
  uint8_t atFirstPump = 0xFF;
  script.Then([this] { return form->Pumps() >= 1; }, [&] { atFirstPump = State.PendingKey; });
  PowerOnUntil(RunPass(2));
  EXPECT_EQ(atFirstPump, KEY_NONE);
  EXPECT_FALSE(form->CheckBox2->isChecked());
  EXPECT_EQ(State.CalibrateMode, 0);
}

// Checks that each click area reacts exactly up to its edges.
TEST_F(InputsTest, ClickAreasCatchClicksOnlyInsideTheirSquares) {
  ShowWindow();
  for (const KeyRow& row : KEYS) {
    auto* area = qobject_cast<ClickArea*>(form->findChild<QWidget*>(row.Control));
    // qobject_cast gives null for Button3 and Button4, which are plain push buttons.
    if (area == nullptr) {
      continue;  // the knob buttons
    }
    const QRect r = area->geometry();
    // A QRect's bottomRight is inclusive, so for Image3 at (65,234) the corners probed are
    // (65,234) and (113,282), and 24 is the middle offset of the 0..48 span.
    ASSERT_EQ(r.size(), QSize(49, 49));
    struct Probe {
      QPoint Point;
      bool Inside;
    };
    const Probe probes[] = {
        {r.topLeft(), true},
        {r.bottomRight(), true},
        {r.topLeft() + QPoint(-1, 24), false},
        {r.topRight() + QPoint(1, 24), false},
        {r.topLeft() + QPoint(24, -1), false},
        {r.bottomLeft() + QPoint(24, 1), false},
        {r.topLeft() - QPoint(1, 1), false},
        {r.bottomRight() + QPoint(1, 1), false},
    };
    for (const Probe& probe : probes) {
      SCOPED_TRACE(std::string(row.Control) + " at " + std::to_string(probe.Point.x()) + "," +
                   std::to_string(probe.Point.y()));
      State.PendingKey = KEY_NONE;
      ClickAt(probe.Point);
      EXPECT_EQ(State.PendingKey, probe.Inside ? row.Key : KEY_NONE);
    }
    // Pressed inside but let go outside: no click.
    State.PendingKey = KEY_NONE;
    // Press in the centre and release 20 pixels past the bottom-right corner, well outside the
    // area.
    QTest::mousePress(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        r.bottomRight() + QPoint(20, 20));
    EXPECT_EQ(State.PendingKey, KEY_NONE) << row.Control;
  }
}

TEST_F(InputsTest, HiddenButtonsCaptureOnTheSamplesOfTheLastPass) {
  // The calibration example: 1G capture, 0G capture, 1G capture again.
  QTest::mouseClick(form->Button5, Qt::LeftButton);  // 1G
  int settingsChanged = -1;
  int32_t zeroY = 0, spanZ = 0, zeroZ = 0, spanY = 0, spanZAgain = 0;
  // Button10 is hidden, so a mouse click could not reach it, and it is pressed through click()
  // instead. The 0G preset is then clicked in the same step so that the next capture reads 0G
  // samples.
  script.Then([this] { return form->Pumps() >= RunPass(2); },
              [&] {
                // The baseline hook count lets the last step confirm that none of the three
                // captures signalled a settings change.
                settingsChanged = HookCalls[HookId::SettingsChanged];
                form->Button10->click();
                zeroY = State.ZeroY;
                spanZ = State.SpanZ;
                QTest::mouseClick(form->Button6, Qt::LeftButton);  // 0G
              });
  // One pass later the samples are the 0G preset's.
  script.Then([this] { return form->Pumps() >= RunPass(4); },
              [&] {
                form->Button11->click();
                zeroZ = State.ZeroZ;
                spanY = State.SpanY;
                QTest::mouseClick(form->Button5, Qt::LeftButton);
              });
  // Third capture: 1G again, one pass after the preset was clicked back at the end of the second
  // step.
  script.Then([this] { return form->Pumps() >= RunPass(6); },
              [&] {
                form->Button10->click();
                spanZAgain = State.SpanZ;
                EXPECT_EQ(HookCalls[HookId::SettingsChanged], settingsChanged)
                    << "the buttons report no change";
              });
  // Runs one pass past the last step so that every scripted step has fired.
  PowerOnUntil(RunPass(7));
  // Still hidden after being pressed three times.
  EXPECT_FALSE(form->Button10->isVisible());
  EXPECT_EQ(zeroY, 2029);
  EXPECT_EQ(spanZ, 90);
  EXPECT_EQ(zeroZ, 2087);
  EXPECT_EQ(spanY, 207);
  EXPECT_EQ(spanZAgain, 187);
}

// Both boxes are clicked in the same pump, and their effect is read one pass later.
TEST_F(InputsTest, CheckBoxesReachTheInstrumentOnTheNextPass) {
  uint8_t stepBefore = 0, stepAfter = 0, modeAfter = 0;
  script.Then([this] { return form->Pumps() >= RunPass(2); },
              [&] {
                stepBefore = State.KeyStep;
                // On the tick boxes themselves.
                QTest::mouseClick(form->CheckBox3, Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
                QTest::mouseClick(form->CheckBox2, Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
              });
  // One pass on, KeyStep must read 10 where it read 1 before, and CalibrateMode must be 1.
  script.Then([this] { return form->Pumps() >= RunPass(3); },
              [&] {
                stepAfter = State.KeyStep;
                modeAfter = State.CalibrateMode;
              });
  PowerOnUntil(RunPass(4));
  EXPECT_EQ(stepBefore, 1);
  EXPECT_EQ(stepAfter, 10);
  EXPECT_EQ(modeAfter, 1);
}

}  // namespace
