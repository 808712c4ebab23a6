// SPDX-License-Identifier: MIT
// Key handling shared by the screens.
#include "screens/ScreenKit.h"

#include "instrument/InstrumentState.h"
#include "lcd/Text.h"
#include "screens/Keys.h"
#include "screens/Texts.h"

// Reading and clearing PendingKey together means each key press reaches one screen pass at most. A
// second call in the same pass returns KEY_NONE.
uint8_t TakePendingKey() {
  const uint8_t key = State.PendingKey;
  State.PendingKey = KEY_NONE;
  return key;
}

// These are the value-editing keys. The list keys in MoveListCursor pair them the other way round:
// CW goes with F2 there.
bool IsRaiseKey(uint8_t key) { return key == KEY_CW || key == KEY_F1; }

bool IsLowerKey(uint8_t key) { return key == KEY_CCW || key == KEY_F2; }

// A Cursor already beyond lastRow (say 4 with lastRow 2) is left alone by the down keys. Only the
// up keys bring it back, one row a press.
bool MoveListCursor(uint8_t key, uint8_t lastRow) {
  if (key == KEY_CW || key == KEY_F2) {
    if (State.Cursor < lastRow) ++State.Cursor;
    // Returns true even when the cursor is already at an end and does not move.
    return true;
  }
  if (key == KEY_CCW || key == KEY_F1) {
    if (State.Cursor > 0) --State.Cursor;
    return true;
  }
  return false;
}

// Reads Cursor, so it must run before this pass's key handling changes Cursor.
void DrawDoneRow() { LcdTextCenteredConst(57, 8, Text(TXT_DONE_ROW), 0, InverseWhen(State.Cursor == 0)); }
