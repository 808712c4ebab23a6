// SPDX-License-Identifier: MIT
// The keyboard: the instrument's keys anywhere on the page but in a text field. F1, F2 and
// Return act once per press; the turns repeat while held, as a knob turned on. Pause (or
// Ctrl+Space) pauses and resumes the run loop, F10 steps it one pass.
import { KIND } from './tables.js';
import { send } from './bridge.js';
import { pressKey } from './controls.js';

document.addEventListener('keydown', (event) => {
  const target = event.target;
  if (target && (target.tagName === 'TEXTAREA' || (target.tagName === 'INPUT' &&
      target.type !== 'range' && target.type !== 'checkbox'))) return;
  const plain = !event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
  const ctrlOnly = event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
  let key = null;
  let repeats = false;
  if (plain && event.key === 'F1') key = 'f1';
  else if (plain && event.key === 'F2') key = 'f2';
  else if (plain && event.key === 'Enter') key = 'select';
  else if (ctrlOnly && event.key === 'ArrowRight') { key = 'cw'; repeats = true; }
  else if (ctrlOnly && event.key === 'ArrowLeft') { key = 'ccw'; repeats = true; }
  let control = null;
  if ((plain && event.key === 'Pause') || (ctrlOnly && event.key === ' ')) control = KIND.Pause;
  else if (plain && event.key === 'F10') control = KIND.StepPass;
  if (control !== null) {
    event.preventDefault();
    if (!event.repeat || control === KIND.StepPass) send(control);
    return;
  }
  if (key === null) return;
  // The browser's own use of these keys (help, a focused button's Enter, a slider's arrow)
  // gives way to the instrument's.
  event.preventDefault();
  if (event.repeat && !repeats) return;
  pressKey(key);
});
