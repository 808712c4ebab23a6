// SPDX-License-Identifier: MIT
// The page's start: every part of the page set up, the module's settings (Module) completed,
// the controls enabled once the instrument has started, the offline copy.
import { $, state, showMessage } from './shared.js';
import { page, drain } from './bridge.js';
import { instrumentControls } from './controls.js';
import './keyboard.js';
import { drawTrace } from './runbar.js';
import './fields.js';
import './files.js';
import './hook.js';
import { playFromAddress } from './scenarios.js';

const status = $('status');
// Said where the page is seen when it is opened from a file (index.html says it at once).
const FROM_FILE = window.tq4FromFile;

// --- whole-step scaling (index.html's fitScale, run before the first paint) ---
const fitScale = window.tq4FitScale || (() => {});
window.addEventListener('resize', () => { fitScale(); drawTrace(); });
fitScale();

// After one visit over HTTP the page works offline: a service worker keeps its few files.
// Registered once the page has loaded, so that filling its cache never delays the first click.
if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
  const register = () => navigator.serviceWorker.register('sw.js')
    .catch((error) => console.warn('no offline copy:', error));
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
}

function aborted(what) {
  state.ready = false;
  status.textContent = 'The instrument could not start in this browser: ' + what;
  showMessage('The instrument could not start in this browser: ' + what +
              (location.protocol === 'file:' ? '\n' + FROM_FILE : ''), true);
}

function started() {
  state.ready = true;
  for (const control of instrumentControls) control.disabled = false;
  if (location.protocol === 'file:' && $('messages').textContent === FROM_FILE) showMessage('', false);
  state.readyAt = performance.now();
  status.textContent = 'Press ON to start the instrument.';
  document.documentElement.dataset.ready = 'true';
  drain();
  // The empty trace waits for a quiet moment: the first click is not kept waiting for it.
  (window.requestIdleCallback || ((run) => setTimeout(run, 200)))(() => drawTrace());
  playFromAddress();
}

// The settings index.html began (tq4.js may have run already): what the module calls, and
// what the page does when it starts or cannot.
const settings = window.Module;
Object.assign(settings, { page: page, onAbort: aborted, onRuntimeInitialized: started });
if ('abortedEarly' in settings) aborted(settings.abortedEarly);
else if (settings.startedEarly) started();
