// SPDX-License-Identifier: MIT
// The page around the instrument's WebAssembly module (tq4.js): the controls queue their
// events, which the running instrument takes once per pass in its event pump (or the page
// hands over at once while it is off); the module draws the LCD and the LED through `page`.
'use strict';

(function () {
  // Event kinds and key codes, as the module numbers them (src/web/WebPanel.h, screens/Keys.h).
  const KIND = { Key: 1, On: 2, Off: 3, SliderY: 4, SliderZ: 5, Calibrate: 6, KeyFast: 7,
                 Calibrate1G: 8, Calibrate0G: 9, Step: 10, Play: 11,
                 Pause: 12, StepPass: 13, Stop: 14, Speed: 15, Run: 16 };
  // The events a play locks out: the instrument's own controls (the run bar stays live).
  const INSTRUMENT_KINDS = new Set([KIND.Key, KIND.On, KIND.Off, KIND.SliderY, KIND.SliderZ, KIND.Calibrate,
                                    KIND.KeyFast, KIND.Calibrate1G, KIND.Calibrate0G]);
  const PASS_MS = 1000 / 60;  // the window's pace: a pass every 1/60 s
  const TRACE_MS = 250;       // the trace is redrawn at most this often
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
  let passes = 0;       // the pass counter: passes since the page (or the last play) began
  let speed = 0;        // 0 real time, 1 four times, 2 as fast as it goes
  let due = 0;          // when the next pass is due at the paced speeds (performance.now())
  let uiQueued = false; // the run bar, the fields and the trace wait for the next paint
  let traceDrawnAt = -Infinity;
  const listeners = { screen: [], frame: [], pass: [] };
  const encoder = new TextEncoder();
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
      emit('frame', passes);
    },
    passed(pass) {
      if (passes === 0 && status.textContent === 'Press ON to start the instrument.') status.textContent = '';
      passes = pass;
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
    setLcdVisible(visible) { canvas.style.visibility = visible ? 'visible' : 'hidden'; },
    setLed(colour) {
      led.style.background = '#' + colour.toString(16).padStart(6, '0');
      led.setAttribute('aria-label', colour === 0xff0000 ? 'LED, red' : 'LED, dark red');
    },
    tickCalibrate() { calibrateBox.checked = true; },
    setPaused(isPaused, pass) {
      const was = paused;
      paused = isPaused;
      if (isPaused) status.textContent = 'Paused at pass ' + pass + ' (Pause resumes, F10 steps one pass)';
      else if (was) status.textContent = '';
      queueUi();
    },
    // The pass's yield: back at the display's next refresh. A hidden page gets no animation
    // frames, so it goes on (slowly, as the browser allows timers) rather than stopping.
    // At the paced speeds a pass is due every 1/60 s whatever the display's refresh rate;
    // as fast as it goes, the page only lets the browser paint and take input.
    nextRefresh() {
      return new Promise((resume) => {
        if (speed === 2 && !paused) { setTimeout(resume, 0); return; }
        if (document.hidden) { setTimeout(resume, PASS_MS); return; }
        const tick = (now) => {
          if (now + 2 < due) { requestAnimationFrame(tick); return; }
          due = Math.max(due + PASS_MS, now);
          resume();
        };
        requestAnimationFrame(tick);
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
      paused = false;
      passes = 0;
      queueUi();
      page.setLed(0xff0000);
      context.clearRect(0, 0, canvas.width, canvas.height);
      canvas.style.visibility = 'visible';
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
      queueUi();  // the run bar: off now
      const waiting = idleWaiters;
      idleWaiters = [];
      for (const resume of waiting) resume();
    }
  }

  function whenIdle() {
    return inFlight ? new Promise((resume) => idleWaiters.push(resume)) : Promise.resolve();
  }

  // Hands a request to the module; resolves with its answer {status, text}. bytes are the
  // request's text as the reader gets it.
  function ask(kind, name, bytes, record) {
    const id = ++lastRequest;
    return new Promise((resolve) => {
      requests.set(id, { name: name, bytes: bytes, record: !!record, resolve: resolve });
      queue.push({ kind: kind, value: id });
      drain();
    });
  }

  // A control's event. While a scenario file plays the instrument's controls are locked (the
  // run bar is not): the play runs as written until it ends or Stop ends it.
  function send(kind, value) {
    if (playing && INSTRUMENT_KINDS.has(kind)) return;
    queue.push({ kind: kind, value: value || 0 });
    drain();
  }

  // The bytes of a scenario's text however it comes: a string is written as UTF-8 (every
  // character kept, NUL too), bytes are taken as they are.
  function bytesOf(text) {
    if (text instanceof Uint8Array) return text.slice();
    if (text instanceof ArrayBuffer) return new Uint8Array(text.slice(0));
    if (ArrayBuffer.isView(text)) return new Uint8Array(text.buffer.slice(text.byteOffset, text.byteOffset + text.byteLength));
    return encoder.encode(String(text));
  }

  // --- scripts told, not polling: tq4.on('screen' | 'frame' | 'pass', fn) ---
  function emit(what, value) {
    for (const listener of listeners[what]) {
      try {
        listener(value);
      } catch (error) {
        console.warn('a tq4.on(\'' + what + '\') listener failed:', error);
      }
    }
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

  // --- whole-step scaling (index.html's fitScale, run before the first paint) ---
  const fitScale = window.tq4FitScale || (() => {});
  window.addEventListener('resize', () => { fitScale(); drawTrace(); });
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
  const STATUS_WORDS = ['passed', 'failed', 'rejected', 'stopped'];
  let playing = false;
  const instrumentControls = Array.from(document.querySelectorAll('#window button, #window input'));

  // While a scenario file plays, the instrument's controls are locked and the run bar says so.
  function setPlaying(name) {
    playing = name !== null;
    document.body.classList.toggle('playing', playing);
    for (const control of instrumentControls) control.disabled = playing;
    $('scenarioFile').disabled = playing;
    $('playState').textContent = playing ? 'Playing ' + name + ': the instrument\'s controls are locked until ' +
                                           'the play ends; Stop ends it.' : '';
    queueUi();
  }

  // Plays a scenario from a fresh instrument and a fresh window (the instrument is switched
  // off first; pass counter, pause, sliders and boxes start again), at the chosen speed; the
  // files it names are fetched beside it (where is null), or taken from where, a Map of the
  // files the user chose, by name. bytes are the file's bytes as they came. Resolves with
  // the reader's or the player's answer {status, text}.
  async function playScenario(name, bytes, where) {
    if (!ready) throw new Error('the page is still loading');
    if (playing) return { status: 2, text: 'a scenario is playing: wait for its end, or press Stop' };
    setPlaying(name);
    try {
      showMessage('Playing ' + name + ' …\n');
      status.textContent = 'Playing ' + name;
      if (inFlight) {
        queue.push({ kind: KIND.Stop, value: 0 });
        drain();
        await whenIdle();
      }
      files = where;
      const answer = await ask(KIND.Play, name, bytes, $('recordPlay').checked);
      files = null;
      // The answer holds every line of the play once, the failures with the rest.
      showMessage(answer.text, answer.status !== 0 && answer.status !== 3);
      const lines = answer.text.trim().split('\n');
      status.textContent = answer.status === 0 || answer.status === 3 ? lines[lines.length - 1]
                                                                       : name + ': ' + STATUS_WORDS[answer.status];
      return answer;
    } finally {
      files = null;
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
    const answer = await playFile(name, response, null);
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
    const answer = await playFile(scenario.name, scenario, chosen);
    document.documentElement.dataset.played = STATUS_WORDS[answer.status];
  });

  // --- the run bar: Run/Pause, Step, Stop, the pass counter, the speed ---
  const runPause = $('runPause');
  const passCount = $('passCount');
  runPause.addEventListener('click', () => { if (ready) send(KIND.Run); });
  $('stepPass').addEventListener('click', () => { if (inFlight) send(KIND.StepPass); });
  $('stop').addEventListener('click', () => { if (ready) send(KIND.Stop); });
  $('speed').addEventListener('change', (event) => {
    speed = Number(event.target.value);
    due = performance.now();
    send(KIND.Speed, speed);
  });

  // The run bar, the fields and the trace follow the passes at most once a paint.
  function queueUi() {
    if (uiQueued) return;
    uiQueued = true;
    requestAnimationFrame(() => {
      uiQueued = false;
      passCount.textContent = String(passes);
      runPause.textContent = inFlight && !paused ? 'Pause' : 'Run';
      if ($('fields').open) drawFields();
      if (performance.now() - traceDrawnAt >= TRACE_MS) drawTrace();
    });
  }

  function showTraceSpan() {
    const span = ready && Module._tq4_trace_whole() ? '(since the play began)' : '(the last minute)';
    if (traceSpan.textContent !== span) traceSpan.textContent = span;
  }

  // --- the live G trace, drawn by the module (the runner's --trace writes the same picture) ---
  const traceBox = $('trace');
  function takeString(pointer) {
    const text = Module.UTF8ToString(pointer);
    Module._free(pointer);
    return text;
  }
  function traceSvg(width, height) { return takeString(Module._tq4_trace_svg(width, height)); }
  const traceSpan = $('traceSpan');
  function drawTrace() {
    if (!ready) return;
    showTraceSpan();
    traceDrawnAt = performance.now();
    traceBox.innerHTML = traceSvg(Math.max(200, traceBox.clientWidth), Math.max(100, traceBox.clientHeight));
  }
  $('saveSvg').addEventListener('click', () => {
    if (ready) download('g-trace.svg', new Blob([traceSvg(1200, 360)], { type: 'image/svg+xml' }));
  });
  $('savePng').addEventListener('click', async () => {
    if (!ready) return;
    const url = URL.createObjectURL(new Blob([traceSvg(1200, 360)], { type: 'image/svg+xml' }));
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

  // --- the fields at a glance ---
  const fieldList = $('fieldList');
  const fieldValues = new Map();
  function drawFields() {
    if (!ready) return;
    for (const line of takeString(Module._tq4_fields()).split('\n')) {
      if (!line) continue;
      const [name, value] = line.split('\t');
      let shown = fieldValues.get(name);
      if (!shown) {
        const row = document.createElement('div');
        const term = document.createElement('dt');
        term.textContent = name;
        shown = document.createElement('dd');
        row.append(term, shown);
        fieldList.append(row);
        fieldValues.set(name, shown);
      }
      if (shown.textContent !== value) shown.textContent = value;
    }
  }
  $('fields').addEventListener('toggle', () => drawFields());

  // --- files to save: snapshots, recordings, reports ---
  const downloads = $('downloads');
  const offered = new Map();  // name: {blob, url}
  function download(name, blob) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }
  function offer(path, blob) {
    const name = path.split('/').pop() || 'file';
    const old = offered.get(name);
    if (old) URL.revokeObjectURL(old.url);
    const url = URL.createObjectURL(blob);
    offered.set(name, { blob: blob, url: url });
    downloads.textContent = '';
    for (const [file, entry] of offered) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = entry.url;
      link.download = file;
      link.textContent = file + ' (' + entry.blob.size + ' bytes)';
      item.append(link);
      downloads.append(item);
    }
    $('downloadsTitle').hidden = false;
  }

  // A frame (912 bytes, the instrument's layout: 8 pages of 114 columns, bit 0 the top row)
  // as the runner's PNG: each LCD pixel a 2 x 2 block, lit black, unlit the window's grey.
  const UNLIT_RGB = [0xd4, 0xd0, 0xc8];
  function frameLit(frame, x, y) { return (frame[(y >> 3) * 114 + x] >> (y & 7)) & 1; }
  function framePng(frame) {
    const drawn = document.createElement('canvas');
    drawn.width = 228;
    drawn.height = 128;
    const drawing = drawn.getContext('2d');
    const image = drawing.createImageData(228, 128);
    for (let y = 0; y < 128; ++y) {
      for (let x = 0; x < 228; ++x) {
        const lit = frameLit(frame, x >> 1, y >> 1);
        const at = (y * 228 + x) * 4;
        image.data[at] = lit ? 0 : UNLIT_RGB[0];
        image.data[at + 1] = lit ? 0 : UNLIT_RGB[1];
        image.data[at + 2] = lit ? 0 : UNLIT_RGB[2];
        image.data[at + 3] = 255;
      }
    }
    drawing.putImageData(image, 0, 0);
    return new Promise((done) => drawn.toBlob(done, 'image/png'));
  }
  $('saveLcd').addEventListener('click', () => {
    const frame = new Uint8Array(912);
    const text = lcdText().split('\n');
    for (let y = 0; y < 64; ++y) {
      for (let x = 0; x < 114; ++x) if (text[y][x] === '#') frame[(y >> 3) * 114 + x] |= 1 << (y & 7);
    }
    framePng(frame).then((blob) => download('lcd.png', blob));
  });

  // GIF recordings: frames kept as runs of identical frames, each run lasting its refreshes
  // (1/60 s each), written when the recording closes.
  const recordings = new Map();
  let lastRecording = 0;
  const RECORDING_MAX_FRAMES = 20000;  // distinct frames kept: about 18 MB
  function openRecording(path) {
    recordings.set(++lastRecording, { path: path, runs: [] });
    return lastRecording;
  }
  function addToRecording(id, frame) {
    const recording = recordings.get(id);
    if (!recording) return;
    const runs = recording.runs;
    const last = runs[runs.length - 1];
    if (last && last.frame.every((byte, i) => byte === frame[i])) {
      ++last.refreshes;
    } else if (runs.length < RECORDING_MAX_FRAMES) {
      runs.push({ frame: frame.slice(), refreshes: 1 });
    } else {
      ++last.refreshes;
    }
  }
  function closeRecording(id) {
    const recording = recordings.get(id);
    recordings.delete(id);
    if (!recording || recording.runs.length === 0) return 0;
    offer(recording.path, new Blob([encodeGif(recording.runs)], { type: 'image/gif' }));
    return recording.runs.length;
  }

  // An animated GIF of runs of frames, 228 x 128, two colours (unlit, lit), each frame's
  // delay rounded from the running total so the whole lasts as long as the refreshes did.
  function encodeGif(runs) {
    const out = [];
    const bytes = (...values) => { for (const value of values) out.push(value & 255); };
    const word = (value) => bytes(value, value >> 8);
    for (const c of 'GIF89a') out.push(c.charCodeAt(0));
    word(228); word(128);
    bytes(0x80, 0, 0);  // a global table of 2 colours
    bytes(...UNLIT_RGB, 0, 0, 0);
    bytes(0x21, 0xff, 11); for (const c of 'NETSCAPE2.0') out.push(c.charCodeAt(0)); bytes(3, 1, 0, 0, 0);
    let refreshes = 0;
    let written = 0;
    for (const run of runs) {
      refreshes += run.refreshes;
      const delay = Math.max(2, Math.round(refreshes * 100 / 60) - written);
      written += delay;
      bytes(0x21, 0xf9, 4, 0, delay & 255, delay >> 8, 0, 0);
      bytes(0x2c); word(0); word(0); word(228); word(128); bytes(0);
      const pixels = new Uint8Array(228 * 128);
      for (let y = 0; y < 128; ++y) {
        for (let x = 0; x < 228; ++x) pixels[y * 228 + x] = frameLit(run.frame, x >> 1, y >> 1);
      }
      lzw(pixels, out);
    }
    out.push(0x3b);
    return new Uint8Array(out);
  }

  // GIF's LZW for 2-bit codes, in sub-blocks of up to 255 bytes.
  function lzw(pixels, out) {
    const minimum = 2;
    const clear = 1 << minimum;
    const end = clear + 1;
    let size = minimum + 1;
    let next = end + 1;
    let table = new Map();
    const block = [];
    let bits = 0;
    let count = 0;
    const put = (code) => {
      bits |= code << count;
      count += size;
      while (count >= 8) {
        block.push(bits & 255);
        bits >>= 8;
        count -= 8;
      }
    };
    out.push(minimum);
    put(clear);
    let prefix = pixels[0];
    for (let i = 1; i < pixels.length; ++i) {
      const key = prefix * 4 + pixels[i];
      const found = table.get(key);
      if (found !== undefined) {
        prefix = found;
        continue;
      }
      put(prefix);
      if (next < 4096) {
        table.set(key, next++);
        if (next > (1 << size) && size < 12) ++size;
      } else {
        put(clear);
        table = new Map();
        size = minimum + 1;
        next = end + 1;
      }
      prefix = pixels[i];
    }
    put(prefix);
    put(end);
    if (count > 0) block.push(bits & 255);
    for (let i = 0; i < block.length; i += 255) {
      const part = block.slice(i, i + 255);
      out.push(part.length, ...part);
    }
    out.push(0);
  }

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
    // A string is read as its UTF-8 bytes, bytes (Uint8Array, ArrayBuffer) as they are: a NUL
    // or text that is not UTF-8 is the reader's error, as in the runner.
    step(text) {
      if (!ready) return Promise.reject(new Error('the page is still loading'));
      return ask(KIND.Step, 'step', bytesOf(text)).then((answer) => answer.text);
    },
    // Plays a scenario (a string, or a file's bytes) from a fresh instrument and window; files
    // it names are fetched beside the page. Resolves with {status, text}: status 0 passed,
    // 1 failed, 2 rejected, 3 stopped.
    play(name, text) { return playScenario(String(name), bytesOf(text), null); },
    // Ends a play (reported as stopped) and switches the instrument off; resolves when off.
    stop() {
      if (!ready) return Promise.resolve();
      queue.push({ kind: KIND.Stop, value: 0 });
      drain();
      return whenIdle();
    },
    // 0 real time (a pass every 1/60 s), 1 four times that, 2 as fast as it goes.
    setSpeed(value) {
      speed = Math.max(0, Math.min(2, Math.trunc(Number(value)) || 0));
      $('speed').value = String(speed);
      due = performance.now();
      queue.push({ kind: KIND.Speed, value: speed });
      drain();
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
    traceSvg: (width, height) => (ready ? traceSvg(width || 1200, height || 360) : ''),
    traceMarks: () => (ready ? { above: Module._tq4_trace_marks(0), below: Module._tq4_trace_marks(1) } : null),
    // The files a play offered (snapshots, recordings, its JUnit report): names, and bytes.
    files: () => Array.from(offered.keys()),
    file: (name) => (offered.has(name) ? offered.get(name).blob.arrayBuffer().then((b) => new Uint8Array(b))
                                       : Promise.resolve(null)),
    lcd: lcdText,
    // Microseconds one pass of the run loop takes here (the main display, no drawing), over
    // passes passes; only while the instrument is off.
    measurePasses: (passes) => Module._tq4_measure_passes(passes || 100000),
    // Milliseconds from the start of loading to the page's being ready for its first click.
    readyAt: () => readyAt,
    pumps: () => (ready ? Module._tq4_pumps() : 0),
    playing: () => playing,
    running: () => inFlight,
    paused: () => paused,
  };

  // Chromium does not load the module of a page opened from a file (Firefox does): until it
  // starts, the controls wait, and the page says why where it is seen.
  const FROM_FILE = 'Opened from a file, this page starts only in some browsers (Firefox does, Chromium does ' +
                    'not): open it through a web server instead, for example python3 -m http.server in its folder.';
  if (location.protocol === 'file:') {
    status.textContent = 'Loading… (opened from a file)';
    showMessage(FROM_FILE, false);
  }
  for (const control of instrumentControls) control.disabled = true;

  // After one visit over HTTP the page works offline: a service worker keeps its few files.
  // Registered once the page has loaded, so that filling its cache never delays the first click.
  if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
    const register = () => navigator.serviceWorker.register('sw.js')
      .catch((error) => console.warn('no offline copy:', error));
    if (document.readyState === 'complete') register();
    else window.addEventListener('load', register, { once: true });
  }

  window.Module = {
    page: page,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort(what) {
      ready = false;
      status.textContent = 'The instrument could not start in this browser: ' + what;
      showMessage('The instrument could not start in this browser: ' + what +
                  (location.protocol === 'file:' ? '\n' + FROM_FILE : ''), true);
    },
    onRuntimeInitialized() {
      ready = true;
      for (const control of instrumentControls) control.disabled = false;
      if (location.protocol === 'file:' && messages.textContent === FROM_FILE) showMessage('', false);
      readyAt = performance.now();
      status.textContent = 'Press ON to start the instrument.';
      document.documentElement.dataset.ready = 'true';
      drain();
      // The empty trace waits for a quiet moment: the first click is not kept waiting for it.
      (window.requestIdleCallback || ((run) => setTimeout(run, 200)))(() => drawTrace());
      playFromAddress();
    },
  };
})();
