// SPDX-License-Identifier: MIT
// The hook for tests and the console (window.tq4): steps and plays, the speed, listeners told
// of screens, frames and passes (scripts are told, they do not poll), the trace, the files.
import { KIND } from './tables.js';
import { state } from './shared.js';
import { ask, bytesOf, sendAlways, whenIdle } from './bridge.js';
import { lcdText } from './lcd.js';
import { playScenario } from './scenarios.js';
import { setSpeed, traceSvg } from './runbar.js';
import { offeredNames, offeredBytes } from './files.js';

const listeners = { screen: [], frame: [], pass: [] };

// Tells the listeners of what (tq4.on) of value; one that fails does not stop the others.
export function emit(what, value) {
  for (const listener of listeners[what]) {
    try {
      listener(value);
    } catch (error) {
      console.warn('a tq4.on(\'' + what + '\') listener failed:', error);
    }
  }
}

window.tq4 = {
  // Runs steps of the scenario language on the page as it is (one a line, read by the shared
  // reader): resolves with the answer line, "ok", what a print step printed, or what failed.
  // A string is read as its UTF-8 bytes, bytes (Uint8Array, ArrayBuffer) as they are: a NUL
  // or text that is not UTF-8 is the reader's error, as in the runner.
  step(text) {
    if (!state.ready) return Promise.reject(new Error('the page is still loading'));
    return ask(KIND.Step, 'step', bytesOf(text)).then((answer) => answer.text);
  },
  // Plays a scenario (a string, or a file's bytes) from a fresh instrument and window; files
  // it names are fetched beside the page. Resolves with {status, text}: status 0 passed,
  // 1 failed, 2 rejected, 3 stopped.
  play(name, text) { return playScenario(String(name), bytesOf(text), null); },
  // Ends a play (reported as stopped) and switches the instrument off; resolves when off.
  stop() {
    if (!state.ready) return Promise.resolve();
    sendAlways(KIND.Stop, 0);
    return whenIdle();
  },
  // 0 real time (a pass every 1/60 s), 1 four times that, 2 as fast as it goes.
  setSpeed(value) {
    setSpeed(value);
    sendAlways(KIND.Speed, state.speed);
  },
  // Listeners told of each new screen (its name), each frame drawn and each pass (its number).
  on(what, listener) {
    if (!listeners[what]) throw new Error("tq4.on takes 'screen', 'frame' or 'pass', not '" + what + "'");
    if (typeof listener !== 'function') throw new Error('tq4.on takes a function');
    listeners[what].push(listener);
    return () => {
      const at = listeners[what].indexOf(listener);
      if (at >= 0) listeners[what].splice(at, 1);
    };
  },
  // The G trace as SVG, and its marks (excursions counted above and below the limits).
  traceSvg: (width, height) => (state.ready ? traceSvg(width || 1200, height || 360) : ''),
  traceMarks: () => (state.ready ? { above: Module._tq4_trace_marks(0), below: Module._tq4_trace_marks(1) } : null),
  // The files a play offered (snapshots, recordings, its JUnit report): names, and bytes.
  files: offeredNames,
  file: offeredBytes,
  lcd: lcdText,
  // Microseconds one pass of the run loop takes here (the main display, no drawing), over
  // passes passes; only while the instrument is off.
  measurePasses: (passes) => Module._tq4_measure_passes(passes || 100000),
  // Milliseconds from the start of loading to the page's being ready for its first click.
  readyAt: () => state.readyAt,
  pumps: () => (state.ready ? Module._tq4_pumps() : 0),
  playing: () => state.playing,
  running: () => state.inFlight,
  paused: () => state.paused,
};
