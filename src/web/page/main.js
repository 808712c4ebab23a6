// SPDX-License-Identifier: MIT
// The page's start: every part of the page set up, the module's settings (Module) completed,
// the controls enabled once the instrument has started, the offline copy.
import { $, state, showMessage, showPageMessage, showsPageMessage, addMessage, addPageMessage, setText } from './shared.js';
import { page, drain } from './bridge.js';
import { instrumentControls } from './controls.js';
import './keyboard.js';
import { drawTrace } from './runbar.js';
import './fields.js';
import './files.js';
import './hook.js';
import { playFromAddress } from './scenarios.js';

const status = $('status');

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
  setText(status, 'cannotStart', { what: String(what) });
  showPageMessage('cannotStart', { what: String(what) }, true);
  // Opened from a file, the page said why it may not start (index.html): it says it again.
  if (location.protocol === 'file:') {
    addMessage('\n');
    addPageMessage('fromFile');
  }
}

function started() {
  state.ready = true;
  for (const control of instrumentControls) control.disabled = false;
  if (showsPageMessage('fromFile')) showMessage('', false);
  state.readyAt = performance.now();
  setText(status, 'pressOn');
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
