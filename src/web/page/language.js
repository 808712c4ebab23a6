// SPDX-License-Identifier: MIT
// The page's language, English or French: the reader's choice on the page's switch (kept in
// localStorage), else the browser's first French or English language, else English. It sets
// <html lang> and puts the texts of texts.js in place: an element names its text by key in
// data-t (its text), data-t-title, data-t-aria-label, data-t-aria-description or
// data-t-content (those attributes), with values in data-t-args (JSON; data-t-title-args and
// so on for an attribute's). Changing the
// language rewrites them all, so each text is written once, in texts.js. The instrument's own
// LANG (set on its LCD) is another thing: the page's language never changes it.
// A classic script, run before the first paint: nothing is ever shown in the wrong language.
'use strict';
(function () {
  const TEXTS = window.tq4Texts;
  const LANGUAGES = ['en', 'fr'];
  const STORED = 'tq4.pageLanguage';
  const ATTRIBUTES = ['title', 'aria-label', 'aria-description', 'content'];
  const listeners = [];

  // Storage may be refused (a browser's privacy settings): the page works on without it.
  function stored() {
    try {
      const value = window.localStorage.getItem(STORED);
      return LANGUAGES.includes(value) ? value : null;
    } catch (error) {
      return null;
    }
  }
  function store(language) {
    try {
      window.localStorage.setItem(STORED, language);
    } catch (error) {
      // Not kept: the next visit follows the browser's language again.
    }
  }
  function fromBrowser() {
    const wanted = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
    for (const tag of wanted) {
      const primary = String(tag).toLowerCase().split('-')[0];
      if (LANGUAGES.includes(primary)) return primary;
    }
    return 'en';
  }

  let current = stored() || fromBrowser();

  // The text of key in the page's language, its {name}s filled from args.
  function t(key, args) {
    const table = TEXTS[current];
    let text = key in table ? table[key] : TEXTS.en[key];
    if (text === undefined) return key;
    if (args) text = text.replace(/\{(\w+)\}/g, (whole, name) => (name in args ? String(args[name]) : whole));
    return text;
  }

  function argsOf(element, attribute) {
    const args = element.getAttribute(attribute ? 'data-t-' + attribute + '-args' : 'data-t-args');
    try {
      return args ? JSON.parse(args) : null;
    } catch (error) {
      return null;
    }
  }

  // Writes an element's texts in the page's language; unchanged ones are left alone, so a
  // live region hears only what changed.
  function render(element) {
    if (element.dataset.t) {
      const text = t(element.dataset.t, argsOf(element, null));
      if (element.textContent !== text) element.textContent = text;
    }
    for (const attribute of ATTRIBUTES) {
      const key = element.getAttribute('data-t-' + attribute);
      if (key === null) continue;
      const text = t(key, argsOf(element, attribute));
      if (element.getAttribute(attribute) !== text) element.setAttribute(attribute, text);
    }
  }

  function selector() {
    return '[data-t]' + ATTRIBUTES.map((attribute) => ',[data-t-' + attribute + ']').join('');
  }

  function applyAll() {
    document.documentElement.lang = current;
    for (const element of document.querySelectorAll(selector())) render(element);
    for (const button of document.querySelectorAll('#languages button[data-language]')) {
      button.setAttribute('aria-pressed', String(button.dataset.language === current));
    }
  }

  window.tq4Language = {
    get current() { return current; },
    t: t,
    // The element's text (or attribute) from now on is key's, with args; written at once.
    set(element, key, args, attribute) {
      const name = attribute ? 'data-t-' + attribute : 'data-t';
      element.setAttribute(name, key);
      if (args) element.setAttribute(name + '-args', JSON.stringify(args));
      else element.removeAttribute(name + '-args');
      render(element);
    },
    // The element shows text that is no page text (the runner's lines): kept as it is.
    setRaw(element, text) {
      delete element.dataset.t;
      delete element.dataset.tArgs;
      if (element.textContent !== text) element.textContent = text;
    },
    // The element's text key, or null.
    keyOf(element) { return element.dataset.t || null; },
    use(language) {
      if (!LANGUAGES.includes(language)) return;
      store(language);
      if (language === current) return;
      current = language;
      applyAll();
      for (const listener of listeners) {
        try {
          listener(current);
        } catch (error) {
          console.warn('a language listener failed:', error);
        }
      }
    },
    // Called with the new language after a change (texts drawn by code draw themselves again).
    onChange(listener) { listeners.push(listener); },
  };

  for (const button of document.querySelectorAll('#languages button[data-language]')) {
    button.addEventListener('click', () => window.tq4Language.use(button.dataset.language));
  }
  applyAll();
})();
