// SPDX-License-Identifier: MIT
// What the page's modules share: the instrument as the page sees it, elements by id, and the
// message box under the scenario controls.

export const $ = (id) => document.getElementById(id);

export const PASS_MS = 1000 / 60;  // the window's pace: a pass every 1/60 s

export const state = {
  ready: false,     // the module has started
  readyAt: null,    // when it had (performance.now())
  inFlight: false,  // a call into the module is running (a power-on runs until OFF)
  paused: false,
  playing: false,   // a scenario file plays: the instrument's controls are locked
  passes: 0,        // the pass counter: passes since the page (or the last play) began
  speed: 0,         // 0 real time, 1 four times, 2 as fast as it goes
  due: 0,           // when the next pass is due at the paced speeds (performance.now())
};

const messages = $('messages');

export function showMessage(text, isError) {
  messages.textContent = text;
  messages.classList.toggle('error', !!isError);
}

export function addMessage(text) {
  messages.textContent += text;
  messages.scrollTop = messages.scrollHeight;
}
