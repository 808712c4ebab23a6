// SPDX-License-Identifier: MIT
// A transparent click area over the face picture (Image3, Image5, Image6): it draws
// nothing, so the face shows through, and reports a click pressed and released inside it
// and the mouse wheel turned over it. Screen readers and GUI test tools see it as a button
// (its accessible name and description say which key it is) that they can press. Tab
// reaches it; Space presses it then, and a ring on the face shows which one has the focus,
// only once the keyboard has moved the focus there.
#pragma once
#include <QWidget>

#include "frontpanel/HeldKeys.h"
#include "frontpanel/WheelNotches.h"

class ClickArea final : public QWidget {
  Q_OBJECT

 public:
  explicit ClickArea(QWidget* parent);

  // A click from elsewhere (the accessible press action).
  void Press() { emit clicked(); }

 signals:
  void clicked();
  // One whole notch of the wheel: towards the user, or away from the user.
  void notched(bool towardsUser);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool pressed_ = false;
  bool focusMark_ = false;  // the focus came from the keyboard
  HeldKeys space_;          // Space, pressed once per physical press
  WheelNotches wheel_;  // positive away from the user
};
