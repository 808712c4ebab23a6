// SPDX-License-Identifier: MIT
// What a screen reader hears on the page: the instrument's words (the module's LcdAnnouncer,
// as in the window) in a visually hidden polite live region, the LCD canvas's label
// following the screen, the sliders' values in counts and in g, said once a step (the
// numbers beside them are not live), and Enter on a focused button activates that button
// (the knob's Enter, keyboard.js, is for the rest of the page). The words around the LCD's
// own are in the page's language, the lang of the document's root ("fr" or "en"), read as
// they are said, so a page that switches its language is heard in the new one at once.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);

  // Seen by screen readers only.
  const HIDDEN = 'position:absolute;width:1px;height:1px;margin:-1px;padding:0;border:0;' +
      'overflow:hidden;clip:rect(0 0 0 0);clip-path:inset(50%);white-space:nowrap;';
  // The instrument's window is the page's main landmark, under a heading with its name.
  const main = $('frame') || document.body;
  if (main !== document.body) main.setAttribute('role', 'main');
  const heading = document.createElement('h1');
  heading.textContent = document.title;
  heading.style.cssText = HIDDEN;
  main.insertBefore(heading, main.firstChild);

  // The live region: present from the start, so the first words are heard.
  const region = document.createElement('div');
  region.id = 'lcdSpeech';
  region.setAttribute('aria-live', 'polite');
  region.setAttribute('aria-atomic', 'true');
  region.style.cssText = HIDDEN;
  main.appendChild(region);
  const lcd = $('lcd');

  // The page's language: French when the root's lang says so, English otherwise.
  function language() {
    return /^fr\b/i.test(document.documentElement.lang || '') ? 'fr' : 'en';
  }

  // The sliders: moved last when; their value text; their numbers not read out again.
  let sliderMovedAt = -Infinity;
  const axes = [['sliderY', 'valueY', 0], ['sliderZ', 'valueZ', 1]];
  function valueText(slider, axis) {
    const counts = Number(slider.value);
    const g = typeof Module !== 'undefined' && Module._tq4_axis_g ? Module._tq4_axis_g(axis, counts) : -2147483648;
    const french = language() === 'fr';
    const said = counts + (french ? ' points' : ' counts');
    if (g === -2147483648) return said;
    const value = (g / 100).toFixed(2);
    return said + ', ' + (french ? value.replace('.', ',') : value) + ' g';
  }
  const valueTexts = [];  // each slider's value text made anew
  for (const [sliderId, outputId, axis] of axes) {
    const slider = $(sliderId);
    const output = $(outputId);
    if (output) output.setAttribute('aria-live', 'off');
    if (!slider) continue;
    const update = () => slider.setAttribute('aria-valuetext', valueText(slider, axis));
    valueTexts.push(update);
    for (const kind of ['input', 'change']) {
      slider.addEventListener(kind, () => { sliderMovedAt = performance.now(); update(); });
    }
    // The g follow the calibration the instrument loads at power-on.
    slider.addEventListener('focus', update);
    // Moved by its keys (Page Up and Page Down set it from controls.js) or from code (a preset,
    // a scenario): its number changes, its value text follows, and it counts as moving, as
    // in the window.
    const moved = () => { sliderMovedAt = performance.now(); update(); };
    if (output) new MutationObserver(moved).observe(output, { childList: true, characterData: true, subtree: true });
    slider.addEventListener('keydown', () => { sliderMovedAt = performance.now(); });
    update();
  }

  // Enter on a focused button is that button's: keyboard.js's Enter (the knob) never sees it.
  window.addEventListener('keydown', (event) => {
    const target = event.target;
    if (event.key !== 'Enter' || event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
    if (target && target.tagName === 'BUTTON' && !target.disabled) event.stopPropagation();
  }, true);

  let said = 0;
  window.Module = window.Module || {};
  Module.speech = {
    // Polite: the words replace the last; the same words again are still heard. They are
    // marked with the language they are said in (the page's).
    say(words, lang) {
      said += 1;
      region.lang = lang || language();
      region.textContent = said % 2 ? words : words + '\u00a0';
    },
    labelLcd(text) {
      if (lcd) lcd.setAttribute('aria-label', text);
      for (const update of valueTexts) update();
    },
    language,
    handOnSlider(quietMs) { return performance.now() - sliderMovedAt < quietMs; },
    // The words said last (tests).
    lastSaid() { return region.textContent.replace(/\u00a0$/, ''); },
  };
})();
