#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page in French, in a browser whose language is French: Debian's headless Chromium
(chromium-driver) or Firefox ESR (Marionette), the same cases in both, on pagekit.py's set-up.
The language follows the browser and the page's switch (remembered), every text of the page's
table has its French form, the instrument's own LANG stays its own; and, on this page, the
live regions change only for what is worth hearing, a step that only looks never moves a
paused instrument, the trace's labels never overlap, and a phone's targets are 44 pixels.

usage: test_french.py --browser chromium|firefox --site DIR --runner TQ4-SCENARIO --artifacts DIR
       [unittest options]
"""
import os
import re
import sys
import time

import pagekit

FRENCH = ['fr-FR', 'fr']

# Every element that is a live region, by its role or aria-live, implicit roles included
# (an output is a status); aria-live="off" makes an element none. Each one's changes are
# counted by id (or tag) in window.liveChanges.
WATCH_LIVE_REGIONS = '''
  const live = Array.from(document.querySelectorAll(
      '[aria-live], output, [role=status], [role=alert], [role=log], [role=marquee], [role=timer]'))
    .filter((element) => element.getAttribute('aria-live') !== 'off');
  window.liveChanges = {};
  for (const element of live) {
    const name = element.id || element.tagName.toLowerCase();
    window.liveChanges[name] = 0;
    new MutationObserver((records) => { window.liveChanges[name] += records.length; })
      .observe(element, {childList: true, characterData: true, subtree: true});
  }
  return Object.keys(window.liveChanges);'''

# The boxes of the trace's texts, marks and the reading's two ends, in the page's pixels.
TRACE_BOXES = '''
  const svg = document.querySelector('#trace svg');
  const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
  const frame = svg.getBoundingClientRect();
  const d = (svg.querySelector('path.reading') || {getAttribute: () => ''}).getAttribute('d') || '';
  const points = Array.from(d.matchAll(/[ML](-?[\\d.]+),(-?[\\d.]+)/g), (m) => [Number(m[1]), Number(m[2])]);
  const ends = points.length ? [points[0], points[points.length - 1]].map(([x, y]) =>
      [frame.left + x - 2, frame.top + y - 2, frame.left + x + 2, frame.top + y + 2]) : [];
  return {
    texts: Array.from(svg.querySelectorAll('text'), (t) => [t.textContent, box(t)]),
    marks: Array.from(svg.querySelectorAll('.excursion'), box),
    ends: ends,
  };'''

# Interactive elements shown that are smaller than 44 x 44 CSS pixels.
SMALL_TARGETS = '''
  return Array.from(document.querySelectorAll('button, input, select, summary, a[href], [tabindex]'))
    .filter((e) => e.offsetParent !== null || e.tagName === 'SUMMARY')
    .map((e) => [e.id || e.textContent.trim() || e.tagName, e.getBoundingClientRect()])
    .filter(([, r]) => r.width > 0 && (r.height < 44 || r.width < 44))
    .map(([name, r]) => name + ' ' + Math.round(r.width) + 'x' + Math.round(r.height));'''


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


class FrenchPageTest(pagekit.PageCase):
    site_prefix = 'tq4-french-'
    languages = FRENCH

    @classmethod
    def setUpClass(cls):
        cls.browser_name = pagekit.ARGS.browser
        super().setUpClass()

    def tearDown(self):
        self.assertEqual(self.browser.console_errors(), [], 'console errors')

    # --- helpers ---
    def chromium_only(self):
        if pagekit.ARGS.browser != 'chromium':
            self.skipTest('device emulation and scripts before the page are Chromium\'s (DevTools)')

    def use(self, language):
        self.browser.click('#languages button[data-language="%s"]' % language)
        self.wait_for(lambda: self.js('return document.documentElement.lang') == language, 'the page in ' + language)

    def texts(self):
        """The page's table: {'en': {...}, 'fr': {...}}."""
        return self.js('return window.tq4Texts')

    def play_site_file(self, path):
        return self.browser.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'fetch(arguments[0]).then((r) => r.arrayBuffer()).then((b) => tq4.play(arguments[0], b))'
            '.then(done, (error) => done({status: -1, text: String(error)}));', path)

    def artifact(self, name):
        os.makedirs(pagekit.ARGS.artifacts, exist_ok=True)
        return os.path.join(pagekit.ARGS.artifacts, '%s-%s' % (pagekit.ARGS.browser, name))

    def english_left(self):
        """The page's visible texts and the attributes a user or a screen reader meets that
        still read as an English text of the table (the language switch's bilingual label
        and what is marked lang="en" aside)."""
        return self.js('''
          const en = tq4Texts.en, fr = tq4Texts.fr;
          const escape = (s) => s.replace(/[.*+?^$()|[\\]\\\\]/g, '\\\\$&');
          const patterns = Object.keys(en).filter((key) => en[key] !== fr[key]).map((key) =>
            [key, new RegExp('^' + escape(en[key].trim()).replace(/\\\\?\\{\\w+\\\\?\\}/g, '[^]*') + '$')]);
          const found = [];
          const check = (text, where) => {
            text = (text || '').trim();
            if (!text) return;
            for (const [key, pattern] of patterns) if (pattern.test(text)) found.push([key, where, text]);
          };
          const english = (e) => e.closest('[lang="en"]') && e.closest('[lang="en"]') !== document.documentElement;
          const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
          while (walk.nextNode()) {
            const box = walk.currentNode.parentElement;
            if (!box || box.closest('script, style, noscript, #lcdSpeech') || english(box)) continue;
            if (box.closest('svg') === null && box.offsetParent === null && getComputedStyle(box).position !== 'fixed') continue;
            check(walk.currentNode.textContent, box.id || box.tagName);
          }
          for (const e of document.querySelectorAll('[title], [aria-label], [aria-description], [alt]')) {
            if (english(e)) continue;
            for (const name of ['title', 'aria-label', 'aria-description', 'alt']) check(e.getAttribute(name), (e.id || e.tagName) + '@' + name);
          }
          for (const option of document.querySelectorAll('option')) check(option.textContent, 'option');
          for (const tip of document.querySelectorAll('#trace svg title')) check(tip.textContent, 'trace title');
          check(document.querySelector('meta[name=description]').content, 'meta description');
          return found;''')

    # --- the cases ---
    def test_language_follows_the_browser_and_the_switch_is_remembered(self):
        self.load()
        self.js('localStorage.clear()')
        self.load()
        texts = self.texts()
        self.assertEqual(self.js('return document.documentElement.lang'), 'fr')
        self.assertEqual(self.js('return document.getElementById("status").textContent'), texts['fr']['pressOn'])
        self.assertEqual(self.js('return document.querySelector("[data-language=fr]").getAttribute("aria-pressed")'), 'true')
        # The switch: at once, then across a reload; the browser's language again once forgotten.
        self.use('en')
        self.assertEqual(self.js('return document.getElementById("status").textContent'), 'Press ON to start the instrument.')
        self.assertEqual(self.js('return document.getElementById("clockwise").textContent'), 'Clockwise')
        self.load()
        self.assertEqual(self.js('return document.documentElement.lang'), 'en', 'the choice is remembered')
        self.use('fr')
        self.load()
        self.assertEqual(self.js('return document.documentElement.lang'), 'fr')
        self.use('en')
        self.js('localStorage.clear()')
        self.load()
        self.assertEqual(self.js('return document.documentElement.lang'), 'fr', 'the browser\'s language once forgotten')
        # Opened from a file, Chromium refuses the page's modules: the page says why in French.
        if pagekit.ARGS.browser == 'chromium':
            self.browser.get('file://' + os.path.join(self.site, 'index.html'))
            self.wait_for(lambda: self.js('return document.getElementById("messages").textContent') == texts['fr']['fromFile'],
                          'the note on files, in French')
            self.assertEqual(self.js('return document.getElementById("status").textContent'), texts['fr']['loadingFromFile'])
            self.browser.console_errors()  # the refused module's errors, expected here
        # Opened from a file (Firefox runs it), the choice is remembered too.
        if pagekit.ARGS.browser == 'firefox':
            self.browser.get('file://' + os.path.join(self.site, 'index.html'))
            self.wait_until_ready()
            self.use('en')
            self.browser.refresh()
            self.wait_until_ready()
            self.assertEqual(self.js('return document.documentElement.lang'), 'en')
            self.use('fr')

    def test_browser_languages_and_refused_storage(self):
        """The first French or English language of the browser's list, else English; with
        storage refused the page still starts and switches (Chromium: set before the page runs)."""
        self.chromium_only()
        driver = self.browser.driver
        cases = [
            (['de-DE', 'fr-CA', 'en-US'], 'fr'),
            (['en-GB', 'fr'], 'en'),
            (['de', 'es'], 'en'),
            (['FR'], 'fr'),
        ]
        added = []
        try:
            for languages, expected in cases:
                with self.subTest(languages=languages):
                    added.append(driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {
                        'source': 'Object.defineProperty(Navigator.prototype, "languages", {get: () => %r});'
                                  'localStorage.clear();' % languages})['identifier'])
                    self.load()
                    self.assertEqual(self.js('return document.documentElement.lang'), expected)
                    driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument', {'identifier': added.pop()})
            added.append(driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {
                'source': 'Object.defineProperty(window, "localStorage", {get() { throw new DOMException("refused", '
                          '"SecurityError"); }});'})['identifier'])
            self.load()
            self.assertEqual(self.js('return document.documentElement.lang'), 'fr')
            self.use('en')
            self.assertEqual(self.step('button on\nwait 100\nexpect screen ScreenMain'), 'ok')
        finally:
            for identifier in added:
                driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument', {'identifier': identifier})
        self.load()
        self.js('localStorage.clear()')

    def test_every_text_is_french_and_the_scenario_language_stays(self):
        self.load()
        texts = self.texts()
        self.assertEqual(sorted(texts['en']), sorted(texts['fr']), 'each text has both forms')
        self.assertEqual(self.english_left(), [], 'English texts of the table on the page as it starts')
        # Running, after a play (trace with marks, fields, files to save, the run bar's words),
        # then paused: still French everywhere.
        self.js('tq4.setSpeed(2)')
        answer = self.play_site_file('scenarios/profile_pulls.scn')
        self.js('tq4.setSpeed(0)')
        self.assertEqual(answer['status'], 0, answer['text'])
        self.assertIn('8 expectations held in 311 passes', answer['text'], 'the runner\'s words stay')
        self.js('document.getElementById("fields").open = true')
        self.browser.click('#runPause')
        self.wait_for(lambda: self.js('return tq4.paused()'), 'paused')
        time.sleep(0.3)
        self.assertEqual(self.english_left(), [], 'English texts of the table on the running page')
        self.assertRegex(self.js('return document.getElementById("status").textContent'), r'^En pause à la passe \d+ ')
        self.assertEqual(self.js('return runPause.textContent'), texts['fr']['run'])
        self.assertIn('passe', self.js('return document.querySelector("#trace svg").textContent'))
        # The scenario language is the same in French: step words, answers, a play's word.
        self.assertRegex(self.step('print GNow'), r'^step:1: GNow -?\d+ \(pump \d+\)$')
        self.assertIn("unknown step 'frobnicate'", self.step('frobnicate'))
        self.assertRegex(self.js('return tq4.traceSvg()'), r'G over passes \d+ to \d+')
        # A change of language rewrites what is shown, the trace and the fields too.
        self.use('en')
        self.assertRegex(self.js('return document.getElementById("status").textContent'), r'^Paused at pass \d+ ')
        self.assertIn('cycle limit +5.0 g', self.js('return document.querySelector("#trace svg").textContent'))
        self.assertEqual(self.js('return document.querySelector("#fieldList [data-field=GNow] dt").textContent'), 'GNow')
        self.use('fr')
        self.assertIn('limite de cycle +5.0 g', self.js('return document.querySelector("#trace svg").textContent'))
        self.assertEqual(self.english_left(), [])
        self.browser.click('#runPause')

    def test_the_instruments_lang_is_its_own(self):
        self.load()
        self.js('document.getElementById("fields").open = true')
        self.assertEqual(self.step('button on\nwait 100'), 'ok')
        language = 'return document.querySelector("#fieldList [data-field=Language] dd").textContent'
        self.wait_for(lambda: self.js(language) == 'ENGLISH', 'the fields show the instrument\'s LANG')
        self.assertEqual(self.step('expect Language 0'), 'ok', 'the French page leaves the instrument in English')
        # LANG set to French on the instrument's own DISPLAY SETUP screen.
        keys = ['select', 'cw', 'select', 'f2', 'f2', 'f2', 'select', 'cw', 'select']
        self.assertEqual(self.step(''.join('key %s\nwait 3\n' % key for key in keys)), 'ok')
        self.assertEqual(self.step('expect Language 1'), 'ok')
        self.wait_for(lambda: self.js(language) == 'FRANCAIS', 'the fields show FRANCAIS')
        # The page's switch changes the page, never the instrument.
        self.use('en')
        self.assertEqual(self.step('expect Language 1'), 'ok')
        self.assertEqual(self.js('return document.querySelector("#fieldList [data-field=Language] dt").textContent'),
                         "Instrument's LANG")
        self.wait_for(lambda: self.js(language) == 'FRANCAIS', 'still FRANCAIS')
        self.use('fr')
        self.assertEqual(self.step('expect Language 1'), 'ok')

    def test_live_regions_change_only_for_what_is_worth_hearing(self):
        """A watch over every live region while the instrument runs and the sliders move:
        only the speech's region and the page's messages may change, never every pass."""
        self.load()
        regions = self.js(WATCH_LIVE_REGIONS)
        self.assertNotIn('passCount', regions, 'the pass counter is no live region')
        self.assertIn('status', regions)
        self.browser.click('#on')
        self.wait_for(lambda: self.js('return tq4.pumps()') > 100, 'the main display')
        for position in (2248, 2448, 2248, 1848):
            self.js('sliderZ.value = arguments[0]; sliderZ.dispatchEvent(new Event("input", {bubbles: true}))', position)
            time.sleep(0.4)
        time.sleep(1.5)
        changes = self.js('return window.liveChanges')
        print('\nlive-region changes: %r over %d passes' % (changes, self.js('return tq4.pumps()')), file=sys.stderr)
        self.assertGreater(self.js('return tq4.pumps()'), 200)
        for name, count in changes.items():
            if name == 'lcdSpeech':
                continue  # the instrument's words, said at most once a second and not while a slider moves
            with self.subTest(region=name):
                # The status bar once: "Press ON" gives way at the first pass.
                self.assertLessEqual(count, 1 if name == 'status' else 0)
        self.browser.click('#off')
        self.wait_for(lambda: not self.js('return tq4.running()'), 'off')

    def test_a_step_that_only_looks_leaves_a_paused_instrument_where_it_is(self):
        self.load()
        self.assertEqual(self.step('button on\nwait 120'), 'ok')
        self.browser.click('#runPause')
        self.wait_for(lambda: self.js('return tq4.paused()'), 'paused')
        pumps = self.js('return tq4.pumps()')
        for steps in ['print screen', 'print GNow', 'expect screen ScreenMain', 'print lcd\nexpect GNow 0']:
            with self.subTest(steps=steps):
                answer = self.step(steps)
                self.assertNotIn('error', answer)
                for printed in re.findall(r'pump (\d+)', answer):
                    self.assertEqual(int(printed), pumps)
                time.sleep(0.4)
                self.assertEqual(self.js('return tq4.pumps()'), pumps, 'no pass ran for it')
                self.assertTrue(self.js('return tq4.paused()'))
        # The Step button is what moves it: one pass a press.
        self.browser.click('#stepPass')
        self.wait_for(lambda: self.js('return tq4.pumps()') == pumps + 1, 'one pass')
        self.assertEqual(self.step('print GNow'), 'step:1: GNow 0 (pump %d)' % (pumps + 1))
        time.sleep(0.3)
        self.assertEqual(self.js('return tq4.pumps()'), pumps + 1)
        # Running, it answers at once with the pass it is at.
        self.browser.click('#runPause')
        self.wait_for(lambda: not self.js('return tq4.paused()'), 'running')
        before, answer, after = self.browser.execute_async_script(
            'const done = arguments[arguments.length - 1]; const before = tq4.pumps();'
            'tq4.step("print GNow").then((a) => done([before, a, tq4.pumps()]));')
        self.assertTrue(before <= int(re.search(r'pump (\d+)', answer).group(1)) <= after, (before, answer, after))
        self.assertEqual(self.step('button off'), 'ok')

    def trace_faults(self):
        """The trace's texts that overlap one another, a mark or an end of the reading."""
        boxes = self.js(TRACE_BOXES)
        texts = boxes['texts']
        faults = []
        for i, (text, box) in enumerate(texts):
            for other, other_box in texts[i + 1:]:
                if overlap(box, other_box):
                    faults.append('%r over %r' % (text, other))
            for mark in boxes['marks']:
                if overlap(box, mark):
                    faults.append('%r over a mark' % text)
            for end in boxes['ends']:
                if overlap(box, end):
                    faults.append('%r over an end of the reading' % text)
        return faults, texts

    def test_the_traces_labels_never_overlap(self):
        """After a played profile (the whole play: marks at the top and bottom of the range)
        and live (the last minute: the reading's end at the right, by the limits' labels), in
        both languages, at a desktop's width and a phone's."""
        sizes = [(1280, 900), (360, 800)]
        try:
            for width, height in sizes:
                self.resize(width, height)
                for language in ['fr', 'en']:
                    with self.subTest(width=width, language=language, trace='a played profile'):
                        self.load()
                        self.use(language)
                        self.js('tq4.setSpeed(2)')
                        self.assertEqual(self.play_site_file('scenarios/profile_pulls.scn')['status'], 0)
                        self.js('tq4.setSpeed(0)')
                        self.browser.click('#runPause')  # paused: the picture holds still
                        self.wait_for(lambda: self.js('return tq4.paused()'), 'paused')
                        self.js('document.getElementById("trace").scrollIntoView()')
                        time.sleep(0.5)
                        faults, texts = self.trace_faults()
                        self.assertTrue(any(t.startswith(('limite de cycle', 'cycle limit')) for t, _ in texts))
                        self.assertEqual(faults, [])
                        self.browser.screenshot(self.artifact('trace-played-%d-%s.png' % (width, language)))
                    with self.subTest(width=width, language=language, trace='live'):
                        self.load()
                        self.use(language)
                        self.js('tq4.setSpeed(1)')
                        # Pulls over the limit, the last still held: the reading ends by the
                        # upper limit at the right, under the marks.
                        self.assertEqual(self.step('button on\nwait 90\n' + 'slider z 0\nwait 20\nslider z 2048\nwait 20\n' * 2 +
                                                   'slider z 0\nwait 30'), 'ok')
                        self.browser.click('#runPause')
                        self.wait_for(lambda: self.js('return tq4.paused()'), 'paused')
                        self.js('tq4.setSpeed(0); document.getElementById("trace").scrollIntoView()')
                        time.sleep(0.5)
                        faults, texts = self.trace_faults()
                        self.assertEqual(faults, [])
                        self.browser.screenshot(self.artifact('trace-live-%d-%s.png' % (width, language)))
        finally:
            self.resize(1280, 1000)
            self.use('fr')

    def resize(self, width, height):
        if pagekit.ARGS.browser == 'chromium':
            driver = self.browser.driver
            if width < 640:
                driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                    'width': width, 'height': height, 'deviceScaleFactor': 2, 'mobile': True})
            else:
                driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
        else:
            self.browser.command('WebDriver:SetWindowRect', {'width': width, 'height': height})

    def test_every_target_is_44_pixels_on_a_phone(self):
        """At 360 CSS pixels, every control, link and check box is at least 44 x 44 in both
        languages; the desktop's window keeps its layout."""
        self.chromium_only()
        driver = self.browser.driver
        try:
            driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': 360, 'height': 800, 'deviceScaleFactor': 3, 'mobile': True})
            for language in ['fr', 'en']:
                with self.subTest(language=language):
                    self.load()
                    self.use(language)
                    self.assertEqual(self.play_site_file('scenarios/code_lock.scn')['status'], 0)
                    self.js('document.getElementById("fields").open = true')
                    self.assertTrue(self.js('return tq4.files().length > 0'), 'links to save are shown')
                    self.assertEqual(self.js(SMALL_TARGETS), [])
                    self.assertLessEqual(self.js('return document.documentElement.scrollWidth'), 360)
                    driver.save_screenshot(self.artifact('phone-360-%s.png' % language))
        finally:
            driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
        # The desktop: the window's check boxes and their labels as they were.
        self.load()
        self.use('en')
        sizes = self.js('''const u = parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--u"));
            return ["calibrate", "calibrateBox", "keyFastBox", "recordPlay"].map((id) => {
              const r = document.getElementById(id).getBoundingClientRect(); return [id, r.width / (id === "recordPlay" ? 1 : u), r.height / (id === "recordPlay" ? 1 : u)]; });''')
        self.assertEqual([(name, round(w), round(h)) for name, w, h in sizes][1:3],
                         [('calibrateBox', 97, 17), ('keyFastBox', 97, 17)])
        self.assertLess(sizes[0][1], 20)
        self.assertLess(sizes[3][1], 20)
        self.use('fr')

    def test_axe_core_finds_no_violations_in_french(self):
        """axe-core (scripts/install-deps puts it into build/npm) over the French page as it
        starts and with the instrument on a French menu."""
        self.chromium_only()
        self.load()
        self.assertEqual(self.js('return document.documentElement.lang'), 'fr')
        first = self.axe_violations()
        self.assertEqual(self.step('button on\nwait 100\n' + ''.join(
            'key %s\nwait 3\n' % key for key in ['select', 'cw', 'select', 'f2', 'f2', 'f2', 'select', 'cw', 'select']) +
            'expect Language 1'), 'ok')
        self.js('document.getElementById("fields").open = true')
        running = self.axe_violations()
        print('\naxe-core violations in French: at start %r, running %r' % (first, running), file=sys.stderr)
        self.assertEqual(first, [])
        self.assertEqual(running, [])
        self.assertEqual(self.step('button off'), 'ok')

    def test_zz_screenshot_of_the_french_page(self):
        """The window's part of the French page at a desktop's width, the instrument on its
        DISPLAY SETUP screen with LANG: FRANCAIS, the Z slider at +1.0 g: docs/images/web-page-fr.png
        is this picture."""
        self.chromium_only()
        self.load()
        self.assertEqual(self.step('button on\nwait 100\n' + ''.join(
            'key %s\nwait 3\n' % key for key in ['select', 'cw', 'select', 'f2', 'f2', 'f2', 'select', 'cw', 'select']) +
            'expect Language 1'), 'ok')
        self.browser.send_keys('#sliderZ', '\ue00f' * 10)  # Page Down: Z 1648, +1.0 g
        self.wait_for(lambda: self.step('print GNow').startswith('step:1: GNow 10 '), 'the reading +1.0 g')
        self.js('document.activeElement.blur()')
        time.sleep(0.3)
        from selenium.webdriver.common.by import By
        os.makedirs(pagekit.ARGS.artifacts, exist_ok=True)
        self.browser.driver.find_element(By.ID, 'frame').screenshot(os.path.join(pagekit.ARGS.artifacts, 'web-page-fr.png'))


if __name__ == '__main__':
    pagekit.main(browsers=True)
