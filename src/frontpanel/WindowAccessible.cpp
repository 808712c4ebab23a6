// SPDX-License-Identifier: MIT
// Names, descriptions and the accessible tree of the window.
#include "frontpanel/WindowAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>

#include "frontpanel/ChannelSlider.h"
#include "frontpanel/LcdAccessible.h"
#include "frontpanel/Pcmain.h"
#include "instrument/Presets.h"

namespace {

// The top-level window: the window role, its title as the name, and as children the
// widgets a user can see (the calibration buttons, never shown, are left out).
class AccessibleWindow final : public QAccessibleWidget {
 public:
  explicit AccessibleWindow(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return widget()->windowTitle();
    return QAccessibleWidget::text(kind);
  }
  int childCount() const override { return static_cast<int>(Children().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> children = Children();
    if (index < 0 || index >= children.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr || child->object() == nullptr || !child->object()->isWidgetType()) return -1;
    return static_cast<int>(Children().indexOf(static_cast<QWidget*>(child->object())));
  }

 private:
  QList<QWidget*> Children() const {
    QList<QWidget*> shown;
    for (QObject* object : widget()->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (child != nullptr && !child->isWindow() && !child->isHidden()) shown << child;
    }
    return shown;
  }
};

// A channel slider: its value in counts, set through the screen reader as a drag would set
// it; a value set while the run loop waits between passes is set in the next pump, where
// the window's input is handled.
class AccessibleChannelSlider final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit AccessibleChannelSlider(QSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return QString::number(Slider()->value());
    return QAccessibleWidget::text(kind);
  }
  QVariant currentValue() const override { return Slider()->value(); }
  void setCurrentValue(const QVariant& value) override {
    QSlider* slider = Slider();
    const int counts = value.toInt();
    if (AnsweringAccessibilityBetweenPasses()) {
      QTimer::singleShot(0, slider, [slider, counts] { slider->setValue(counts); });
    } else {
      slider->setValue(counts);
    }
  }
  QVariant maximumValue() const override { return Slider()->maximum(); }
  QVariant minimumValue() const override { return Slider()->minimum(); }
  QVariant minimumStepSize() const override { return Slider()->singleStep(); }

 private:
  QSlider* Slider() const { return static_cast<QSlider*>(widget()); }
};

QAccessibleInterface* WindowFactory(const QString&, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  if (static_cast<QWidget*>(object)->isWindow() && dynamic_cast<TForm1*>(object) != nullptr) {
    return new AccessibleWindow(static_cast<QWidget*>(object));
  }
  if (auto* slider = dynamic_cast<ChannelSlider*>(object)) return new AccessibleChannelSlider(slider);
  return nullptr;
}

void DescribeSliderValue(QSlider* slider) {
  slider->setAccessibleDescription(
      QCoreApplication::translate("WindowAccessible", "%1 counts (0 to %2)").arg(slider->value()).arg(slider->maximum()));
}

}  // namespace

void MakeWindowAccessible(TForm1& window) {
  static const bool installed = [] {
    QAccessible::installFactory(WindowFactory);
    return true;
  }();
  (void)installed;

  window.Button1->setAccessibleDescription(
      QCoreApplication::translate("WindowAccessible", "Powers the instrument on: the splash, then the main display. "
                                                      "Pressed while on, it starts again."));
  window.Button2->setAccessibleDescription(QCoreApplication::translate("WindowAccessible", "Powers the instrument off."));
  QPushButton* const presets[] = {window.Button5, window.Button6, window.Button7, window.Button8, window.Button9};
  for (int i = 0; i < ORIENTATION_PRESET_COUNT; ++i) {
    const OrientationPreset& preset = ORIENTATION_PRESETS[i];
    presets[i]->setAccessibleDescription(
        QCoreApplication::translate("WindowAccessible",
                                    "Unit orientation %1: sets GForce Y to %2 and GForce Z to %3 counts.")
            .arg(presets[i]->text())
            .arg(preset.SliderY)
            .arg(preset.SliderZ));
  }

  // The sliders are named after their labels, which point at them, and tell their value.
  const struct {
    QLabel* Label;
    QSlider* Slider;
  } sliders[] = {{window.Label1, window.TrackBar1}, {window.Label2, window.TrackBar2}};
  for (const auto& pair : sliders) {
    pair.Slider->setAccessibleName(pair.Label->text());
    pair.Label->setBuddy(pair.Slider);
    DescribeSliderValue(pair.Slider);
    QSlider* slider = pair.Slider;
    QObject::connect(slider, &QSlider::valueChanged, slider, [slider] { DescribeSliderValue(slider); });
  }
  window.Label13->setAccessibleDescription(
      QCoreApplication::translate("WindowAccessible", "GForce Y position, shown once the slider has moved"));
  window.Label3->setAccessibleDescription(
      QCoreApplication::translate("WindowAccessible", "GForce Z position, shown once the slider has moved"));
  window.StatusBar1->setAccessibleName(QCoreApplication::translate("WindowAccessible", "Status"));
  window.Image2->setAccessibleName(QCoreApplication::translate("WindowAccessible", "Instrument face"));

  // Never shown: not focusable either, and out of the accessible tree (AccessibleWindow).
  for (QPushButton* hidden : {window.Button10, window.Button11}) hidden->setFocusPolicy(Qt::NoFocus);

  // The window opens with ON focused, as it always has: Space at once powers on.
  window.Button1->setFocus();
}
