// SPDX-License-Identifier: MIT
// The run bar (Run/Pause, Step, Stop, the pass counter, the speed) and the live G trace, drawn
// by the module (the runner's --trace writes the same picture); both follow the passes at most
// once a paint.
import { KIND, SPEED } from './tables.js';
import { $, state, setText, textKey, onLanguage } from './shared.js';
import { send, takeString } from './bridge.js';
import { download } from './files.js';
import { drawFields, fieldsOpen } from './fields.js';
import { finishTrace, finishedSvgText } from './trace.js';

const TRACE_MS = 250;  // the trace is redrawn at most this often

// --- the run bar ---
const runPause = $('runPause');
const passCount = $('passCount');
runPause.addEventListener('click', () => { if (state.ready) send(KIND.Run); });
$('stepPass').addEventListener('click', () => { if (state.inFlight) send(KIND.StepPass); });
$('stop').addEventListener('click', () => { if (state.ready) send(KIND.Stop); });
$('speed').addEventListener('change', (event) => {
  state.speed = Number(event.target.value);
  state.due = performance.now();
  send(KIND.Speed, state.speed);
});

// The speed set from code (the hook): 0 real time, 1 four times that, 2 as fast as it goes.
export function setSpeed(value) {
  state.speed = Math.max(SPEED.RealTime, Math.min(SPEED.Fastest, Math.trunc(Number(value)) || 0));
  $('speed').value = String(state.speed);
  state.due = performance.now();
}

// The run bar, the fields and the trace follow the passes at most once a paint.
let uiQueued = false;
export function queueUi() {
  if (uiQueued) return;
  uiQueued = true;
  requestAnimationFrame(() => {
    uiQueued = false;
    const passes = String(state.passes);
    if (passCount.textContent !== passes) passCount.textContent = passes;
    const run = state.inFlight && !state.paused ? 'pause' : 'run';
    if (textKey(runPause) !== run) setText(runPause, run);
    if (fieldsOpen()) drawFields();
    // Paused, the trace shows the pass the instrument stands at.
    if (state.paused || performance.now() - traceDrawnAt >= TRACE_MS) drawTrace();
  });
}

// --- the live G trace ---
const traceBox = $('trace');
const traceSpan = $('traceSpan');
let traceDrawnAt = -Infinity;

function showTraceSpan() {
  const span = state.ready && Module._tq4_trace_whole() ? 'wholePlay' : 'lastMinute';
  if (textKey(traceSpan) !== span) setText(traceSpan, span);
}

export function traceSvg(width, height) { return takeString(Module._tq4_trace_svg(width, height)); }
export function drawTrace() {
  if (!state.ready) return;
  showTraceSpan();
  traceDrawnAt = performance.now();
  traceBox.innerHTML = traceSvg(Math.max(200, traceBox.clientWidth), Math.max(100, traceBox.clientHeight));
  finishTrace(traceBox.querySelector('svg'));
}
onLanguage(() => drawTrace());
// The trace as the page shows it, in the page's language, for saving.
function savedSvg() { return finishedSvgText(traceSvg(1200, 360)); }
$('saveSvg').addEventListener('click', () => {
  if (state.ready) download('g-trace.svg', new Blob([savedSvg()], { type: 'image/svg+xml' }));
});
$('savePng').addEventListener('click', async () => {
  if (!state.ready) return;
  const url = URL.createObjectURL(new Blob([savedSvg()], { type: 'image/svg+xml' }));
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const drawn = document.createElement('canvas');
    drawn.width = 1200;
    drawn.height = 360;
    drawn.getContext('2d').drawImage(image, 0, 0);
    download('g-trace.png', await new Promise((done) => drawn.toBlob(done, 'image/png')));
  } finally {
    URL.revokeObjectURL(url);
  }
});
