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

// --- the page's texts (texts.js, put in place by language.js) ---
const language = window.tq4Language;
export const t = (key, args) => language.t(key, args);
// The element shows key's text in the page's language from now on (args fill its {name}s);
// with attribute, that attribute does.
export const setText = (element, key, args, attribute) => language.set(element, key, args, attribute);
// The element shows text that is not the page's (a runner's line): the same in any language.
export const setRawText = (element, text) => language.setRaw(element, text);
export const textKey = (element) => language.keyOf(element);
export const onLanguage = (listener) => language.onChange(listener);

// --- the message box: the page's messages (by key) and the runner's lines (as they are) ---
const messages = $('messages');
let parts = [];  // what it shows: {key, args} or {text}, in order

function partText(part) { return part.key ? t(part.key, part.args) : part.text; }
function showParts(isError) {
  messages.textContent = parts.map(partText).join('');
  if (isError !== undefined) messages.classList.toggle('error', !!isError);
}
// Said before the modules ran (index.html: opened from a file).
if (textKey(messages)) {
  parts = [{ key: textKey(messages), args: null }];
  setRawText(messages, messages.textContent);
}
onLanguage(() => showParts());

// The runner's text, as it is.
export function showMessage(text, isError) {
  parts = text ? [{ text: text }] : [];
  showParts(isError);
}

// A message of the page's own, in the page's language.
export function showPageMessage(key, args, isError) {
  parts = [{ key: key, args: args || null }];
  showParts(isError);
}

// Whether the box shows exactly that message of the page's own.
export function showsPageMessage(key) { return parts.length === 1 && parts[0].key === key; }

export function addPageMessage(key, args) {
  parts.push({ key: key, args: args || null });
  messages.append(t(key, args));
}

export function addMessage(text) {
  parts.push({ text: text });
  messages.append(text);
  messages.scrollTop = messages.scrollHeight;
}
