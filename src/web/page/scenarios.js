// SPDX-License-Identifier: MIT
// Scenario plays on the page: read by the shared reader in the module, played on this page's
// controls, from the address (?scenario=NAME), the file picker or the hook.
import { KIND, ANSWER, ANSWER_WORDS } from './tables.js';
import { $, state, showMessage, showPageMessage, setText, setRawText } from './shared.js';
import { ask, whenIdle, sendAlways, setScenarioFiles } from './bridge.js';
import { instrumentControls } from './controls.js';
import { queueUi, drawTrace } from './runbar.js';

const status = $('status');

// While a scenario file plays, the instrument's controls are locked and the run bar says so.
function setPlaying(name) {
  state.playing = name !== null;
  document.body.classList.toggle('playing', state.playing);
  for (const control of instrumentControls) control.disabled = state.playing;
  $('scenarioFile').disabled = state.playing;
  if (state.playing) setText($('playState'), 'playLocked', { name: name });
  else setRawText($('playState'), '');
  queueUi();
}

// Plays a scenario from a fresh instrument and a fresh window (the instrument is switched
// off first; pass counter, pause, sliders and boxes start again), at the chosen speed; the
// files it names are fetched beside it (where is null), or taken from where, a Map of the
// files the user chose, by name. bytes are the file's bytes as they came. Resolves with
// the reader's or the player's answer {status, text}.
export async function playScenario(name, bytes, where) {
  if (!state.ready) throw new Error('the page is still loading');
  if (state.playing) return { status: ANSWER.REJECTED, text: 'a scenario is playing: wait for its end, or press Stop' };
  setPlaying(name);
  try {
    showPageMessage('playingNow', { name: name });
    setText(status, 'playing', { name: name });
    if (state.inFlight) {
      sendAlways(KIND.Stop, 0);
      await whenIdle();
    }
    setScenarioFiles(where);
    const answer = await ask(KIND.Play, name, bytes, $('recordPlay').checked);
    setScenarioFiles(null);
    // The answer holds every line of the play once, the failures with the rest.
    showMessage(answer.text, answer.status !== ANSWER.PASSED && answer.status !== ANSWER.STOPPED);
    const lines = answer.text.trim().split('\n');
    if (answer.status === ANSWER.PASSED || answer.status === ANSWER.STOPPED) setRawText(status, lines[lines.length - 1]);
    else setText(status, 'verdict.' + ANSWER_WORDS[answer.status], { name: name });
    return answer;
  } finally {
    setScenarioFiles(null);
    setPlaying(null);
    drawTrace();
  }
}

// A file's bytes read for a play, the same however it arrives.
async function playFile(name, blobOrResponse, where) {
  const bytes = new Uint8Array(await blobOrResponse.arrayBuffer());
  return playScenario(name, bytes, where);
}

// The scenario named in the address (?scenario=NAME), beside the page.
export async function playFromAddress() {
  const name = new URLSearchParams(location.search).get('scenario');
  if (!name) return;
  let address = null;
  let response = null;
  try {
    address = new URL(name, location.href);
    // Only a scenario of the page's own site: the page fetches nothing from elsewhere.
    if (address.origin === location.origin) response = await fetch(address, { cache: 'no-store' });
  } catch (error) {
    response = null;
  }
  if (!response || !response.ok) {
    if (response) showPageMessage('cannotReadHttp', { name: name, status: response.status }, true);
    else if (address && address.origin !== location.origin) showPageMessage('cannotReadElsewhere', { name: name }, true);
    else showPageMessage('cannotRead', { name: name }, true);
    setText(status, 'verdict.' + ANSWER_WORDS[ANSWER.REJECTED], { name: name });
    document.documentElement.dataset.played = 'rejected';
    return;
  }
  const answer = await playFile(name, response, null);
  document.documentElement.dataset.played = ANSWER_WORDS[answer.status];
}

// A scenario chosen by the user, with the frame files and profiles it names chosen beside it.
$('scenarioFile').addEventListener('change', async (event) => {
  const input = event.target;
  const chosen = new Map();
  for (const file of input.files) chosen.set(file.name, file);
  input.value = '';
  const scenario = Array.from(chosen.values()).find((file) => /\.scn$/i.test(file.name)) ||
                   chosen.values().next().value;
  if (!scenario) return;
  const answer = await playFile(scenario.name, scenario, chosen);
  document.documentElement.dataset.played = ANSWER_WORDS[answer.status];
});
