// SPDX-License-Identifier: MIT
// The instrument's controls on the page: the face keys, the turn buttons, ON, OFF, the sliders
// (their keys and the wheel), the check boxes and the orientation presets.
import { KIND, KEY } from './tables.js';
import { $, state, textKey, setRawText } from './shared.js';
import { send } from './bridge.js';

const SLIDER_PAGE = 40;  // Page Up, Page Down and a wheel notch: 0.1 g at the default calibration
const NOTCH = 120;       // wheel travel of one notch, in the units of WheelEvent.wheelDelta

const status = $('status');
const sliders = { y: $('sliderY'), z: $('sliderZ') };
const values = { y: $('valueY'), z: $('valueZ') };
const boxes = { calibrate: $('calibrate'), keyFast: $('keyFast') };

// The controls a play locks and a page still loading keeps waiting.
export const instrumentControls = Array.from(document.querySelectorAll('#window button, #window input'));

export function pressKey(name) { send(KIND.Key, KEY[name]); }

// --- sliders: the instrument's input follows only when the position changes ---
const shown = { y: 2048, z: 2048 };
function sliderMoved(axis) {
  const position = Number(sliders[axis].value);
  if (position === shown[axis]) return;
  shown[axis] = position;
  values[axis].textContent = String(position);
  send(axis === 'y' ? KIND.SliderY : KIND.SliderZ, position);
}
function setSlider(axis, position) {
  sliders[axis].value = String(Math.max(0, Math.min(4096, position)));
  sliderMoved(axis);
}

// A slider moved from code (a scenario), shown as if a user had moved it.
export function showSlider(axis, position) {
  sliders[axis].value = String(position);
  values[axis].textContent = String(position);
  shown[axis] = position;
}
export function showTicked(box, ticked) { boxes[box].checked = ticked; }
export function tickCalibrate() { boxes.calibrate.checked = true; }

// The controls as the page starts: sliders in the middle with their numbers at 0, nothing ticked.
export function resetControls() {
  for (const axis of ['y', 'z']) {
    sliders[axis].value = '2048';
    values[axis].textContent = '0';
    shown[axis] = 2048;
  }
  boxes.calibrate.checked = false;
  boxes.keyFast.checked = false;
}

// Wheel travel in whole notches, as the window counts it: a turn back drops the part of a
// notch gathered the other way. Positive is away from the user.
function wheelCounter() {
  let pending = 0;
  return (event) => {
    let travel = event.wheelDeltaY;
    if (travel === undefined || travel === 0) {
      const perUnit = event.deltaMode === 1 ? 40 : event.deltaMode === 2 ? NOTCH : 1.2;
      travel = -event.deltaY * perUnit;
    }
    if (travel === 0) return 0;
    if ((travel > 0) !== (pending > 0)) pending = 0;
    pending += travel;
    const notches = Math.trunc(pending / NOTCH);
    pending -= notches * NOTCH;
    return notches;
  };
}

for (const axis of ['y', 'z']) {
  const slider = sliders[axis];
  slider.addEventListener('input', () => sliderMoved(axis));
  slider.addEventListener('change', () => sliderMoved(axis));
  slider.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.key === 'PageUp' || event.key === 'PageDown') {
      event.preventDefault();
      setSlider(axis, Number(slider.value) + (event.key === 'PageUp' ? SLIDER_PAGE : -SLIDER_PAGE));
    }
  });
  const notches = wheelCounter();
  slider.addEventListener('wheel', (event) => {
    event.preventDefault();
    const turned = notches(event);
    if (turned !== 0) setSlider(axis, Number(slider.value) + turned * SLIDER_PAGE);
  }, { passive: false });
}

// --- the face keys, the turn buttons, ON, OFF, presets, check boxes ---
$('f1').addEventListener('click', () => pressKey('f1'));
$('knob').addEventListener('click', () => pressKey('select'));
$('f2').addEventListener('click', () => pressKey('f2'));
$('clockwise').addEventListener('click', () => pressKey('cw'));
$('anticlockwise').addEventListener('click', () => pressKey('ccw'));
$('on').addEventListener('click', () => {
  if (textKey(status) === 'pressOn') setRawText(status, '');
  send(KIND.On);
});
$('off').addEventListener('click', () => send(KIND.Off));
boxes.calibrate.addEventListener('change', () => send(KIND.Calibrate, boxes.calibrate.checked ? 1 : 0));
boxes.keyFast.addEventListener('change', () => send(KIND.KeyFast, boxes.keyFast.checked ? 1 : 0));
for (const button of document.querySelectorAll('#presets button')) {
  button.addEventListener('click', () => {
    if (!state.ready) return;  // the table of presets is in the module
    const index = Number(button.dataset.preset);
    // Y first, then Z, as the window sets them.
    setSlider('y', Module._tq4_preset(index, 0));
    setSlider('z', Module._tq4_preset(index, 1));
  });
}
// The wheel over the knob turns it: towards the user clockwise, one key a notch.
const knobNotches = wheelCounter();
$('knob').addEventListener('wheel', (event) => {
  event.preventDefault();
  const turned = knobNotches(event);
  for (let i = 0; i < turned; ++i) pressKey('ccw');
  for (let i = 0; i > turned; --i) pressKey('cw');
}, { passive: false });
