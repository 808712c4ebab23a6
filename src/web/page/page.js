// SPDX-License-Identifier: MIT
// The page around the instrument's WebAssembly module (tq4.js): the controls queue their
// events, which the running instrument takes once per pass in its event pump (or the page
// hands over at once while it is off); the module draws the LCD and the LED through `page`.
'use strict';

(function () {
  // Event kinds and key codes, as the module numbers them (src/web/WebPanel.h, screens/Keys.h).
  const KIND = { Key: 1, On: 2, Off: 3, SliderY: 4, SliderZ: 5, Calibrate: 6, KeyFast: 7,
                 Calibrate1G: 8, Calibrate0G: 9, Step: 10, Play: 11,
                 Pause: 12, StepPass: 13 };
  const KEY = { select: 1, cw: 2, ccw: 3, f1: 4, f2: 5 };
  const SLIDER_PAGE = 40;  // Page Up, Page Down and a wheel notch: 0.1 g at the default calibration
  const NOTCH = 120;       // wheel travel of one notch, in the units of WheelEvent.wheelDelta

  const $ = (id) => document.getElementById(id);
  const canvas = $('lcd');
  const context = canvas.getContext('2d');
  const lcdImage = context.createImageData(canvas.width, canvas.height);
  const led = $('led');
  const status = $('status');
  const messages = $('messages');
  const sliders = { y: $('sliderY'), z: $('sliderZ') };
  const values = { y: $('valueY'), z: $('valueZ') };
  const calibrateBox = $('calibrate');
  const keyFastBox = $('keyFast');

  const queue = [];     // control events not yet handed to the instrument
  let inFlight = false; // a call into the module is running (a power-on runs until OFF)
  let idleWaiters = []; // resolved when no call is running
  let ready = false;
  let readyAt = null;
  let paused = false;
  // Requests of the hook and the scenario player, by number: the text, its name, where the
  // files it names are found, and who waits for the answer.
  const requests = new Map();
  let lastRequest = 0;
  let files = null;     // the files named by the scenario being read: fetched beside it, or chosen

  // --- what the module calls ---
  const page = {
    drawLcd(rgba) {
      lcdImage.data.set(rgba);
      context.putImageData(lcdImage, 0, 0);
    },
    setLcdVisible(visible) { canvas.style.visibility = visible ? 'visible' : 'hidden'; },
    setLed(colour) {
      led.style.background = '#' + colour.toString(16).padStart(6, '0');
      led.setAttribute('aria-label', colour === 0xff0000 ? 'LED, red' : 'LED, dark red');
    },
    tickCalibrate() { calibrateBox.checked = true; },
    setPaused(isPaused, pass) {
      paused = isPaused;
      status.textContent = !isPaused ? '' : 'Paused at pass ' + pass + ' (Pause resumes, F10 steps one pass)';
    },
    // The pass's yield: back at the display's next refresh. A hidden page gets no animation
    // frames, so it goes on (slowly, as the browser allows timers) rather than stopping.
    nextRefresh() {
      return new Promise((resume) => {
        if (document.hidden) setTimeout(resume, 16);
        else requestAnimationFrame(() => resume());
      });
    },
    nextEvent() { return queue.shift(); },
    showSlider(axis, position) {
      const which = axis === 0 ? 'y' : 'z';
      sliders[which].value = String(position);
      values[which].textContent = String(position);
      shown[which] = position;
    },
    showTicked(box, ticked) { (box === 0 ? calibrateBox : keyFastBox).checked = ticked; },
    reset() {
      for (const axis of ['y', 'z']) {
        sliders[axis].value = '2048';
        values[axis].textContent = '0';
        shown[axis] = 2048;
      }
      calibrateBox.checked = false;
      keyFastBox.checked = false;
      page.setLed(0xff0000);
      context.clearRect(0, 0, canvas.width, canvas.height);
      canvas.style.visibility = 'visible';
    },
    request(id, wantName) {
      const request = requests.get(id);
      return request ? (wantName ? request.name : request.text) : '';
    },
    answer(id, status, text) {
      const request = requests.get(id);
      requests.delete(id);
      if (request) request.resolve({ status: status, text: text });
    },
    message(text) { addMessage(text + '\n'); },
    // The text of a file the scenario names, or null when there is none.
    async readFile(path) {
      try {
        if (files instanceof Map) {
          const file = files.get(path.split('/').pop());
          return file ? await file.text() : null;
        }
        // Paths come joined to the scenario's folder (as the runner joins them), relative to
        // the page; only files of the page's own site are read.
        const address = new URL(path, location.href);
        if (address.origin !== location.origin) return null;
        const response = await fetch(address, { cache: 'no-store' });
        return response.ok ? await response.text() : null;
      } catch (error) {
        return null;
      }
    },
  };

  // Hands queued events to the module while no power-on is running to take them. ON's call
  // lasts until OFF; meanwhile the instrument's pump takes the events.
  async function drain() {
    if (inFlight || !ready) return;
    inFlight = true;
    try {
      while (queue.length > 0) {
        const event = queue.shift();
        await Module.ccall('tq4_handle', null, ['number', 'number'], [event.kind, event.value], { async: true });
      }
    } catch (error) {
      showMessage('The instrument stopped: ' + error, true);
    } finally {
      inFlight = false;
      const waiting = idleWaiters;
      idleWaiters = [];
      for (const resume of waiting) resume();
    }
  }

  function whenIdle() {
    return inFlight ? new Promise((resume) => idleWaiters.push(resume)) : Promise.resolve();
  }

  // Hands a request to the module; resolves with its answer {status, text}.
  function ask(kind, name, text) {
    const id = ++lastRequest;
    return new Promise((resolve) => {
      requests.set(id, { name: name, text: text, resolve: resolve });
      send(kind, id);
    });
  }

  function send(kind, value) {
    queue.push({ kind: kind, value: value || 0 });
    drain();
  }

  function pressKey(name) { send(KIND.Key, KEY[name]); }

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
    if (status.textContent === 'Press ON to start the instrument.') status.textContent = '';
    send(KIND.On);
  });
  $('off').addEventListener('click', () => send(KIND.Off));
  calibrateBox.addEventListener('change', () => send(KIND.Calibrate, calibrateBox.checked ? 1 : 0));
  keyFastBox.addEventListener('change', () => send(KIND.KeyFast, keyFastBox.checked ? 1 : 0));
  for (const button of document.querySelectorAll('#presets button')) {
    button.addEventListener('click', () => {
      if (!ready) return;  // the table of presets is in the module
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

  // --- the keyboard: the instrument's keys anywhere on the page but in a text field ---
  // F1, F2 and Return act once per press; the turns repeat while held, as a knob turned on.
  // Pause (or Ctrl+Space) pauses and resumes the run loop, F10 steps it one pass.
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

  // --- whole-step scaling: the window's pixels are a whole number of device pixels ---
  function fitScale() {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min((window.innerWidth - 8) / 621, (window.innerHeight - 96) / 404) * ratio;
    const steps = Math.max(1, Math.floor(room + 1e-6));
    document.documentElement.style.setProperty('--u', String(steps / ratio));
  }
  window.addEventListener('resize', fitScale);
  fitScale();

  function showMessage(text, isError) {
    messages.textContent = text;
    messages.classList.toggle('error', !!isError);
  }
  function addMessage(text) {
    messages.textContent += text;
    messages.scrollTop = messages.scrollHeight;
  }

  // --- scenarios: read by the shared reader, played on this page's controls ---
  const STATUS_WORDS = ['passed', 'failed', 'rejected'];
  let playing = false;

  // Plays a scenario from a fresh instrument (the instrument is switched off first), at the
  // display's pace; the files it names are fetched beside it (where is null), or taken from
  // where, a Map of the files the user chose, by name. Resolves with the reader's or the
  // player's answer.
  async function playScenario(name, text, where) {
    if (!ready) throw new Error('the page is still loading');
    if (playing) return { status: 2, text: 'a scenario is playing: wait for its end' };
    playing = true;
    try {
      showMessage('Playing ' + name + ' …\n');
      status.textContent = 'Playing ' + name;
      if (inFlight) {
        send(KIND.Off);
        await whenIdle();
      }
      files = where;
      const answer = await ask(KIND.Play, name, text);
      files = null;
      showMessage(messages.textContent.replace(/^Playing .*\n/, '') + answer.text, answer.status !== 0);
      const lines = answer.text.trim().split('\n');
      status.textContent = answer.status === 0 ? lines[lines.length - 1] : name + ': ' + STATUS_WORDS[answer.status];
      return answer;
    } finally {
      playing = false;
    }
  }

  // The scenario named in the address (?scenario=NAME), beside the page.
  async function playFromAddress() {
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
      const why = response ? ' (HTTP ' + response.status + ')' :
                  address && address.origin !== location.origin ? ' (it is not on this page\'s site)' : '';
      showMessage(name + ': cannot read the scenario file' + why, true);
      status.textContent = name + ': rejected';
      document.documentElement.dataset.played = 'rejected';
      return;
    }
    const answer = await playScenario(name, await response.text(), null);
    document.documentElement.dataset.played = STATUS_WORDS[answer.status];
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
    await playScenario(scenario.name, await scenario.text(), chosen);
  });

  // --- the hook for tests and the console ---
  // The LCD as the page shows it: 64 lines of 114 '#' (lit) or '.' (unlit), read back from
  // the canvas's 2 x 2 blocks.
  function lcdText() {
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let y = 0; y < 64; ++y) {
      for (let x = 0; x < 114; ++x) {
        const at = ((2 * y) * canvas.width + 2 * x) * 4;
        text += pixels[at] === 0 && pixels[at + 1] === 0 && pixels[at + 2] === 0 ? '#' : '.';
      }
      text += '\n';
    }
    return text;
  }

  window.tq4 = {
    // Runs steps of the scenario language on the page as it is (one a line, read by the shared
    // reader): resolves with the answer line, "ok", what a print step printed, or what failed.
    step(text) {
      if (!ready) return Promise.reject(new Error('the page is still loading'));
      return ask(KIND.Step, 'step', String(text)).then((answer) => answer.text);
    },
    // Plays a scenario's text from a fresh instrument; files it names are fetched beside the page.
    play(name, text) { return playScenario(String(name), String(text), null); },
    lcd: lcdText,
    // Microseconds one pass of the run loop takes here (the main display, no drawing), over
    // passes passes; only while the instrument is off.
    measurePasses: (passes) => Module._tq4_measure_passes(passes || 100000),
    // Milliseconds from the start of loading to the page's being ready for its first click.
    readyAt: () => readyAt,
    pumps: () => (ready ? Module._tq4_pumps() : 0),
    running: () => inFlight,
    paused: () => paused,
  };

  // Browsers do not load the module of a page opened from a file; say so rather than stay
  // "Loading" for ever.
  if (location.protocol === 'file:') {
    status.textContent = 'Open this page through a web server (for example: python3 -m http.server ' +
                         'in its folder): browsers do not start it from a file.';
  }

  window.Module = {
    page: page,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort(what) {
      ready = false;
      status.textContent = 'The instrument could not start in this browser: ' + what;
    },
    onRuntimeInitialized() {
      ready = true;
      readyAt = performance.now();
      status.textContent = 'Press ON to start the instrument.';
      document.documentElement.dataset.ready = 'true';
      drain();
      playFromAddress();
    },
  };
})();
