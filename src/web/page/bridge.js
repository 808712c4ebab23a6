// SPDX-License-Identifier: MIT
// The bridge to the instrument's WebAssembly module (tq4.js): the controls queue their events,
// which the running instrument takes once per pass in its event pump (or the page hands over
// at once while it is off); the module draws and asks through `page`, the object it calls.
import { KIND, SPEED } from './tables.js';
import { $, PASS_MS, state, showPageMessage, addMessage, setText, setRawText, textKey } from './shared.js';
import { drawLcd, setLcdVisible, setLed, clearLcd } from './lcd.js';
import { showSlider, showTicked, tickCalibrate, resetControls } from './controls.js';
import { offer, openRecording, addToRecording, closeRecording } from './files.js';
import { framePng } from './pictures.js';
import { queueUi } from './runbar.js';
import { emit } from './hook.js';

// The events a play locks out: the instrument's own controls (the run bar stays live).
const INSTRUMENT_KINDS = new Set([KIND.Key, KIND.On, KIND.Off, KIND.SliderY, KIND.SliderZ, KIND.Calibrate,
                                  KIND.KeyFast, KIND.Calibrate1G, KIND.Calibrate0G]);

const status = $('status');
const queue = [];     // control events not yet handed to the instrument
let idleWaiters = []; // resolved when no call is running
const encoder = new TextEncoder();
// Requests of the hook and the scenario player, by number: the text, its name, where the
// files it names are found, and who waits for the answer.
const requests = new Map();
let lastRequest = 0;
let files = null;     // the files named by the scenario being read: fetched beside it, or chosen

// Where the files a scenario names are found while it is read: null (beside the page), or
// a Map of the files the user chose, by name.
export function setScenarioFiles(where) { files = where; }

// --- what the module calls ---
export const page = {
  drawLcd(rgba) {
    drawLcd(rgba);
    emit('frame', state.passes);
  },
  passed(pass) {
    if (state.passes === 0 && textKey(status) === 'pressOn') setRawText(status, '');
    state.passes = pass;
    emit('pass', pass);
    queueUi();
  },
  screenChanged(name) { emit('screen', name); },
  // Files the play wrote: offered on the page as links to save.
  savePng(path, frame) { framePng(frame).then((blob) => offer(path, blob)); },
  recordingOpen(path) { return openRecording(path); },
  recordingAdd(id, frame) { addToRecording(id, frame); },
  recordingClose(id) { return closeRecording(id); },
  saveText(name, mime, text) { offer(name, new Blob([text], { type: mime })); },
  wantsRecording(id) {
    const request = requests.get(id);
    return !!(request && request.record);
  },
  setLcdVisible(visible) { setLcdVisible(visible); },
  setLed(colour) { setLed(colour); },
  tickCalibrate() { tickCalibrate(); },
  setPaused(isPaused, pass) {
    const was = state.paused;
    state.paused = isPaused;
    if (isPaused) setText(status, 'paused', { pass: pass });
    else if (was) setRawText(status, '');
    queueUi();
  },
  // The pass's yield: back at the display's next refresh. A hidden page gets no animation
  // frames, so it goes on (slowly, as the browser allows timers) rather than stopping.
  // At the paced speeds a pass is due every 1/60 s whatever the display's refresh rate;
  // as fast as it goes, the page only lets the browser paint and take input.
  nextRefresh() {
    return new Promise((resume) => {
      if (state.speed === SPEED.Fastest && !state.paused) { setTimeout(resume, 0); return; }
      if (document.hidden) { setTimeout(resume, PASS_MS); return; }
      const tick = (now) => {
        if (now + 2 < state.due) { requestAnimationFrame(tick); return; }
        state.due = Math.max(state.due + PASS_MS, now);
        resume();
      };
      requestAnimationFrame(tick);
    });
  },
  nextEvent() { return queue.shift(); },
  showSlider(axis, position) { showSlider(axis === 0 ? 'y' : 'z', position); },
  showTicked(box, ticked) { showTicked(box === 0 ? 'calibrate' : 'keyFast', ticked); },
  reset() {
    resetControls();
    state.paused = false;
    state.passes = 0;
    queueUi();
    setLed(0xff0000);
    clearLcd();
  },
  // A request's bytes: its text exactly as it came (a file's bytes), or its name.
  request(id, wantName) {
    const request = requests.get(id);
    if (!request) return new Uint8Array(0);
    return wantName ? encoder.encode(request.name) : request.bytes;
  },
  answer(id, status, text) {
    const request = requests.get(id);
    requests.delete(id);
    if (request) request.resolve({ status: status, text: text });
  },
  message(text) { addMessage(text + '\n'); },
  // The bytes of a file the scenario names, or null when there is none.
  async readFile(path) {
    try {
      if (files instanceof Map) {
        const file = files.get(path.split('/').pop());
        return file ? new Uint8Array(await file.arrayBuffer()) : null;
      }
      // Paths come joined to the scenario's folder (as the runner joins them), relative to
      // the page; only files of the page's own site are read.
      const address = new URL(path, location.href);
      if (address.origin !== location.origin) return null;
      const response = await fetch(address, { cache: 'no-store' });
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch (error) {
      return null;
    }
  },
};

// Hands queued events to the module while no power-on is running to take them. ON's call
// lasts until OFF; meanwhile the instrument's pump takes the events.
export async function drain() {
  if (state.inFlight || !state.ready) return;
  state.inFlight = true;
  try {
    while (queue.length > 0) {
      const event = queue.shift();
      await Module.ccall('tq4_handle', null, ['number', 'number'], [event.kind, event.value], { async: true });
    }
  } catch (error) {
    showPageMessage('instrumentStopped', { what: String(error) }, true);
  } finally {
    state.inFlight = false;
    queueUi();  // the run bar: off now
    const waiting = idleWaiters;
    idleWaiters = [];
    for (const resume of waiting) resume();
  }
}

export function whenIdle() {
  return state.inFlight ? new Promise((resume) => idleWaiters.push(resume)) : Promise.resolve();
}

// Hands a request to the module; resolves with its answer {status, text}. bytes are the
// request's text as the reader gets it.
export function ask(kind, name, bytes, record) {
  const id = ++lastRequest;
  return new Promise((resolve) => {
    requests.set(id, { name: name, bytes: bytes, record: !!record, resolve: resolve });
    queue.push({ kind: kind, value: id });
    drain();
  });
}

// A control's event. While a scenario file plays the instrument's controls are locked (the
// run bar is not): the play runs as written until it ends or Stop ends it.
export function send(kind, value) {
  if (state.playing && INSTRUMENT_KINDS.has(kind)) return;
  queue.push({ kind: kind, value: value || 0 });
  drain();
}

// An event that no play locks out, from code (the hook, a play's start).
export function sendAlways(kind, value) {
  queue.push({ kind: kind, value: value });
  drain();
}

// A string the module made, freed once read.
export function takeString(pointer) {
  const text = Module.UTF8ToString(pointer);
  Module._free(pointer);
  return text;
}

// The bytes of a scenario's text however it comes: a string is written as UTF-8 (every
// character kept, NUL too), bytes are taken as they are.
export function bytesOf(text) {
  if (text instanceof Uint8Array) return text.slice();
  if (text instanceof ArrayBuffer) return new Uint8Array(text.slice(0));
  if (ArrayBuffer.isView(text)) return new Uint8Array(text.buffer.slice(text.byteOffset, text.byteOffset + text.byteLength));
  return encoder.encode(String(text));
}
