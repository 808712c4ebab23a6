#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Scenario plays, the run bar, the G trace, downloads and the hook's events, in a real browser:
Debian's headless Chromium (chromium-driver) or Firefox ESR (through its Marionette interface),
the same cases in both, on the set-up of pagekit.py. The runner is the reference: the page must
read the same bytes the same way, give the same lines, and count the same excursions.

usage: test_plays.py --browser chromium|firefox --site DIR --runner TQ4-SCENARIO --artifacts DIR
       [unittest options]
"""
import base64
import io
import os
import re
import shutil
import subprocess
import tempfile
import time
import xml.etree.ElementTree as ElementTree

import pagekit
from pagekit import serve

# Files that are not sound scenario text, each read by the runner and by the page: the reader
# must give the same verdict and the same first message whichever way the bytes arrive.
BYTE_CASES = [
    ('bytes_nul.scn', b'button on\nwait 80\x00\nkey select\n'),
    ('bytes_utf16.scn', 'button on\nwait 80\n'.encode('utf-16')),
    ('bytes_binary.scn', bytes(range(256)) * 8),
    ('bytes_latin1.scn', 'button on\nwait 80\n# r\u00e9glage\nexpect screen Sc\u00e9nario\n'.encode('latin-1')),
    ('bytes_utf8_bom.scn', b'\xef\xbb\xbfbutton on\nwait 80\nexpect screen ScreenMain\n'),
]
VERDICTS = {0: 'passed', 1: 'failed', 2: 'rejected'}


def run_runner(folder, *args):
    done = subprocess.run([pagekit.ARGS.runner, '--no-pictures', *args], cwd=folder, capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode('utf-8', 'replace'), done.stderr.decode('utf-8', 'replace')


class PlaysTest(pagekit.PageCase):
    site_prefix = 'tq4-plays-'

    @classmethod
    def make_site(cls, folder):
        pagekit.make_site(folder)
        cls.picked = tempfile.mkdtemp(prefix='tq4-picked-')  # the files the file picker chooses
        cls.addClassCleanup(shutil.rmtree, cls.picked, ignore_errors=True)
        for name, data in BYTE_CASES:
            for where in (folder, cls.picked):
                with open(os.path.join(where, name), 'wb') as out:
                    out.write(data)

    @classmethod
    def setUpClass(cls):
        cls.browser_name = pagekit.ARGS.browser
        super().setUpClass()

    def tearDown(self):
        self.assertEqual(self.browser.console_errors(), [], 'console errors')

    # --- helpers ---
    def play(self, name, data):
        """tq4.play with the bytes of data: {status, text}."""
        return self.browser.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'const bytes = Uint8Array.from(atob(arguments[1]), (c) => c.charCodeAt(0));'
            'tq4.play(arguments[0], bytes).then(done, (error) => done({status: -1, text: String(error)}));',
            name, base64.b64encode(data).decode())

    def play_site_file(self, path):
        """tq4.play of a file of the site, fetched as bytes by the page."""
        return self.browser.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'fetch(arguments[0]).then((r) => r.arrayBuffer()).then((b) => tq4.play(arguments[0], b))'
            '.then(done, (error) => done({status: -1, text: String(error)}));', path)

    def messages(self):
        return self.js('return document.getElementById("messages").textContent')

    def played_from(self, query):
        self.load(query)
        return self.wait_for(lambda: self.js('return document.documentElement.dataset.played'),
                             'the scenario has been played', 120)

    # --- the cases ---
    def test_bytes_reach_the_reader_as_in_the_runner_whichever_way_they_come(self):
        for name, data in BYTE_CASES:
            status, out, err = run_runner(self.site, name)
            verdict = VERDICTS[status]
            expected = (err.strip().splitlines() or out.splitlines())[0]
            with self.subTest(file=name, way='tq4.play'):
                self.load()
                answer = self.play(name, data)
                self.assertEqual(answer['status'], status, answer['text'])
                self.assertIn(expected, answer['text'])
            with self.subTest(file=name, way='?scenario='):
                self.assertEqual(self.played_from('?scenario=' + name), verdict)
                self.assertIn(expected, self.messages())
            with self.subTest(file=name, way='file picker'):
                self.load()
                self.browser.send_keys('#scenarioFile', os.path.join(self.picked, name))
                self.wait_for(lambda: self.js('return document.documentElement.dataset.played'), 'played', 120)
                self.assertEqual(self.js('return document.documentElement.dataset.played'), verdict)
                self.assertIn(expected, self.messages())
        # Steps typed into the hook: a NUL is the reader's error too, never "ok".
        self.load()
        self.assertEqual(self.step('button on\x00frobnicate'), "step:1: unknown button 'on\x00frobnicate' (on, off, calibrate1g, calibrate0g)")
        answer = self.step('button on\nwait 80\x00')
        self.assertNotEqual(answer, 'ok')

    def test_two_plays_in_a_row_each_start_fresh_and_a_failure_is_shown_once(self):
        self.load()
        for attempt in range(2):
            with self.subTest(attempt=attempt):
                answer = self.play_site_file('scenarios/profile_pulls.scn')
                self.assertEqual(answer['status'], 0, answer['text'])
                self.assertIn('8 expectations held in 311 passes', answer['text'])
        # A failed expectation's line appears once on the page.
        status, out, err = run_runner(self.site, 'scenarios/failing/wrong_value.scn')
        self.assertEqual(self.played_from('?scenario=scenarios/failing/wrong_value.scn'), 'failed')
        failure = [line for line in out.splitlines() if 'expect' in line][0]
        self.assertEqual(self.messages().count(failure), 1, self.messages())

    def test_a_paused_page_plays_and_answers_with_the_real_pass_number(self):
        self.load()
        self.assertEqual(self.step('button on\nwait 100'), 'ok')
        self.browser.click('#runPause')
        self.wait_for(lambda: self.js('return tq4.paused()'), 'paused')
        printed = self.step('print GNow')
        self.assertRegex(printed, r'^step:1: GNow 0 \(pump \d+\)$')
        self.assertEqual(int(re.search(r'pump (\d+)', printed).group(1)), self.js('return tq4.pumps()'))
        self.assertTrue(self.js('return tq4.paused()'), 'the steps ran through the pause; it holds again')
        # A play from a paused page starts unpaused, from pass 0.
        answer = self.play_site_file('scenarios/profile_pulls.scn')
        self.assertEqual(answer['status'], 0, answer['text'])
        self.assertFalse(self.js('return tq4.paused()'))
        # The run bar's counter follows at the next paint.
        self.wait_for(lambda: int(self.js('return passCount.textContent')) >= 311, 'the counter shows the play')

    def test_stop_ends_a_play_as_stopped_and_the_controls_are_locked_meanwhile(self):
        self.load()
        self.js('window.stopped = null; tq4.play("long.scn", "button on\\nwait 100000\\n").then((a) => window.stopped = a)')
        self.wait_for(lambda: self.js('return tq4.pumps() > 100'), 'the play runs')
        self.assertTrue(self.js('return document.getElementById("on").disabled'))
        self.assertIn('locked', self.js('return playState.textContent'))
        self.browser.click('#stop')
        answer = self.wait_for(lambda: self.js("return window.stopped"), 'the play has ended')
        self.assertEqual(answer['status'], 3, answer['text'])
        self.assertRegex(answer['text'], r'long\.scn: stopped at pass \d+, 0 expectations held')
        self.assertNotIn('rejected', answer['text'])
        self.wait_for(lambda: not self.js('return tq4.running()'), 'the instrument is off')
        self.assertFalse(self.js('return document.getElementById("on").disabled'))
        # Stop also ends steps typed into the hook.
        self.js('window.typed = null; tq4.step("button on\\nwait 100000").then((a) => window.typed = a)')
        self.wait_for(lambda: self.js('return tq4.pumps() > 20'), 'the steps run')
        self.js('tq4.stop()')
        self.assertRegex(self.wait_for(lambda: self.js("return window.typed"), 'answered'), r'stopped at pass \d+')

    def passes_per_paint(self, speed):
        """The most passes run between two paints over half a second, at that speed."""
        return self.browser.execute_async_script('''
            const done = arguments[arguments.length - 1];
            tq4.setSpeed(arguments[0]);
            let count = 0, most = 0, frames = 0;
            const off = tq4.on('pass', () => ++count);
            const paint = () => {
              most = Math.max(most, count); count = 0;
              if (++frames < 30) requestAnimationFrame(paint); else { off(); done(most); }
            };
            requestAnimationFrame(() => { count = 0; requestAnimationFrame(paint); });''', speed)

    def test_speed_real_time_four_times_and_as_fast_as_it_goes(self):
        self.load()
        self.assertEqual(self.step('button on\nwait 90'), 'ok')
        self.assertEqual(self.passes_per_paint(1), 4)
        self.assertLessEqual(self.passes_per_paint(0), 1)
        # As fast as it goes: 12000 passes, more than three minutes at the window's pace, end
        # well inside the wait (the page still paints between them).
        self.js('tq4.setSpeed(2)')
        answer = self.play('fast.scn', b'button on\nwait 12000\nexpect Panel.Pumps 12001\n')
        self.assertEqual(answer['status'], 0, answer['text'])
        self.js('tq4.setSpeed(0)')

    def test_trace_marks_the_excursions_the_runner_counts(self):
        self.load()
        answer = self.play_site_file('scenarios/profile_pulls.scn')
        self.assertEqual(answer['status'], 0, answer['text'])
        svg_path = os.path.join(pagekit.ARGS.artifacts, pagekit.ARGS.browser + '-profile_pulls-trace.svg')
        os.makedirs(pagekit.ARGS.artifacts, exist_ok=True)
        status, out, err = run_runner(self.site, '--trace', svg_path, 'scenarios/profile_pulls.scn')
        self.assertEqual(status, 0, err)
        runner = ElementTree.parse(svg_path).getroot()
        counted = (int(runner.get('data-counted-pos')), int(runner.get('data-counted-neg')))
        self.assertEqual(counted, (3, 1))  # what the scenario expects of CyclesPos and CyclesNeg
        marks = self.js('return tq4.traceMarks()')
        self.assertEqual((marks['above'], marks['below']), counted)
        # The page's chart shows one mark per counted excursion, and the limits and extremes.
        shown = self.js('''const svg = document.querySelector("#trace svg");
            return [svg.querySelectorAll(".excursion.above").length, svg.querySelectorAll(".excursion.below").length,
                    svg.querySelectorAll(".limit").length, svg.querySelectorAll(".temp").length, svg.textContent];''')
        self.assertEqual(tuple(shown[:2]), counted)
        self.assertEqual(shown[2:4], [2, 2])
        for label in ['cycle limit +5.0 g', 'cycle limit -5.0 g', 'temp max +5.1 g', 'temp min -5.1 g']:
            self.assertIn(label, shown[4])
        # The runner's picture is the same code's: the same marks.
        ns = '{http://www.w3.org/2000/svg}'
        self.assertEqual(len([p for p in runner.iter(ns + 'path') if 'excursion' in (p.get('class') or '')]), 4)

    def test_hook_tells_listeners_of_screens_frames_and_passes(self):
        self.load()
        self.js('''window.heard = {screen: [], frame: 0, pass: 0};
                   tq4.on("screen", (name) => heard.screen.push(name));
                   tq4.on("frame", () => ++heard.frame);
                   tq4.on("pass", (pass) => { heard.pass = pass; });''')
        self.assertEqual(self.step('button on\nwait 100\nkey select\nwait 2'), 'ok')
        # Read in one script: the instrument runs on, and no pass comes between the two. The
        # record is copied there: Marionette serialises a returned object after the script
        # ends, by when a pass may have gone by.
        heard, pumps = self.js('return [JSON.parse(JSON.stringify(heard)), tq4.pumps()]')
        self.assertEqual(heard['screen'][-2:], ['ScreenMain', 'ScreenMainMenu'])
        self.assertGreater(heard['frame'], 0)
        self.assertEqual(heard['pass'], pumps)
        self.assertIn("'screen', 'frame' or 'pass'", self.js('try { tq4.on("nope", () => 0); } catch (e) { return String(e); }'))

    def test_snapshots_recordings_and_the_report_are_offered_as_files(self):
        self.load()
        self.js('document.getElementById("recordPlay").checked = true')
        scenario = b'button on\nwait 100\nsnapshot shots/main.png\nrecord menu.gif\nkey select\nwait 30\nrecord stop\n'
        answer = self.play('pictures.scn', scenario)
        self.js('document.getElementById("recordPlay").checked = false')
        self.assertEqual(answer['status'], 0, answer['text'])
        self.assertEqual(sorted(self.js('return tq4.files()')),
                         ['main.png', 'menu.gif', 'pictures-junit.xml', 'pictures.gif'])

        def file(name):
            data = self.browser.execute_async_script(
                'const done = arguments[arguments.length - 1];'
                'tq4.file(arguments[0]).then((b) => done(btoa(String.fromCharCode(...b))));', name)
            return base64.b64decode(data)

        from PIL import Image
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, 'pictures.scn'), 'wb') as out:
                out.write(scenario)
            done = subprocess.run([pagekit.ARGS.runner, 'pictures.scn'], cwd=folder, capture_output=True, timeout=60)
            self.assertEqual(done.returncode, 0, done.stderr)
            runner_png = Image.open(os.path.join(folder, 'shots', 'main.png')).convert('RGB')
            page_png = Image.open(io.BytesIO(file('main.png'))).convert('RGB')
            self.assertEqual(page_png.size, runner_png.size)
            self.assertEqual(list(page_png.getdata()), list(runner_png.getdata()), 'the snapshot is the runner\'s')
            runner_gif = Image.open(os.path.join(folder, 'menu.gif'))
            page_gif = Image.open(io.BytesIO(file('menu.gif')))
            self.assertEqual(page_gif.size, runner_gif.size)
            page_gif.seek(page_gif.n_frames - 1)
            runner_gif.seek(runner_gif.n_frames - 1)
            self.assertEqual(list(page_gif.convert('RGB').getdata()), list(runner_gif.convert('RGB').getdata()),
                             'the recording ends at the runner\'s frame')
        report = ElementTree.fromstring(file('pictures-junit.xml'))
        cases = list(report.iter('testcase'))
        self.assertEqual(len(cases), 1)
        self.assertEqual(list(report.iter('failure')), [])

    def test_offline_after_one_visit_and_a_new_version_replaces_the_copy(self):
        folder = tempfile.mkdtemp(prefix='tq4-offline-')
        pagekit.copy_page(folder)
        server = serve(folder)
        port = server.server_address[1]
        url = 'http://127.0.0.1:%d/index.html' % port
        try:
            self.browser.get(url)
            self.wait_for(lambda: self.js('return document.documentElement.dataset.ready === "true"'), 'ready')
            self.browser.execute_async_script(
                'const done = arguments[arguments.length - 1];'
                'navigator.serviceWorker.ready.then(() => done(true));')
            caches = self.browser.execute_async_script(
                'const done = arguments[arguments.length - 1]; caches.keys().then(done);')
            self.assertEqual(len(caches), 1)
            self.assertRegex(caches[0], r'^tq4-page-')
        finally:
            server.shutdown()
            server.server_close()
        # The server is gone: the page loads and runs from the kept copy.
        self.browser.get(url)
        self.wait_for(lambda: self.js('return document.documentElement.dataset.ready === "true"'),
                      'the page is ready offline')
        self.assertEqual(self.step('button on\nwait 100\nexpect screen ScreenMain'), 'ok')
        # A new version of the page fills a new cache and drops the old one.
        with open(os.path.join(folder, 'sw.js'), encoding='utf-8') as original:
            worker = original.read()
        with open(os.path.join(folder, 'sw.js'), 'w', encoding='utf-8') as changed:
            changed.write(re.sub(r"const CACHE = '[^']*'", "const CACHE = 'tq4-page-next'", worker))
        server = serve(folder, port)  # the same site again
        try:
            self.browser.get(url)
            self.wait_for(lambda: self.js('return document.documentElement.dataset.ready === "true"'), 'ready')
            names = self.wait_for(lambda: self.browser.execute_async_script(
                'const done = arguments[arguments.length - 1];'
                'caches.keys().then((k) => done(k.length === 1 && k[0] === "tq4-page-next" ? k : null));'),
                'the new version\'s cache alone')
            self.assertEqual(names, ['tq4-page-next'])
        finally:
            server.shutdown()
            server.server_close()
            shutil.rmtree(folder, ignore_errors=True)

    def test_opened_from_a_file_it_runs_or_says_why(self):
        """Firefox runs the page from a file:// path; Chromium does not load its module, and the
        page says so where it is seen, with its controls disabled."""
        self.browser.get('file://' + os.path.join(self.site, 'index.html'))
        if pagekit.ARGS.browser == 'firefox':
            self.wait_for(lambda: self.js('return document.documentElement.dataset.ready === "true"'), 'ready')
            self.assertEqual(self.step('button on\nwait 90\nexpect screen ScreenMain'), 'ok')
        else:
            time.sleep(2)
            self.assertIsNone(self.js('return document.documentElement.dataset.ready || null'))
            self.assertIn('open it through a web server', self.messages())
            self.assertTrue(self.js('return document.getElementById("on").disabled'))
            self.browser.console_errors()  # the refused module's errors, expected here

    def test_zz_phone_and_desktop_layouts(self):
        """360 CSS pixels (Chromium's device emulation): no horizontal scroll, touch-sized
        controls, readable text; screenshots at 360 x 800 and 1280 x 800."""
        os.makedirs(pagekit.ARGS.artifacts, exist_ok=True)
        if pagekit.ARGS.browser != 'chromium':
            # Firefox: the desktop picture only (device emulation is Chromium's).
            self.browser.command('WebDriver:SetWindowRect', {'width': 1280, 'height': 800})
            self.load()
            self.js('tq4.setSpeed(1)')
            self.assertEqual(self.play_site_file('scenarios/profile_pulls.scn')['status'], 0)
            self.js('tq4.setSpeed(0); document.getElementById("fields").open = true; document.activeElement.blur()')
            time.sleep(0.4)
            self.assertLessEqual(self.js('return document.documentElement.scrollWidth'), self.js('return innerWidth'))
            self.browser.screenshot(os.path.join(pagekit.ARGS.artifacts, 'web-firefox-1280x800.png'))
            return
        driver = self.browser.driver
        os.makedirs(pagekit.ARGS.artifacts, exist_ok=True)
        try:
            for width, height, density, mobile in [(360, 800, 3, True), (412, 915, 2.625, True), (1280, 800, 1, False)]:
                driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                    'width': width, 'height': height, 'deviceScaleFactor': density, 'mobile': mobile})
                driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': mobile})
                self.load()
                # A played profile: the trace of the whole play with its marks, the fields open.
                self.js('tq4.setSpeed(1)')
                self.assertEqual(self.play_site_file('scenarios/profile_pulls.scn')['status'], 0)
                self.js('tq4.setSpeed(0); document.getElementById("fields").open = true;'
                        'document.activeElement.blur()')
                time.sleep(0.4)
                driver.save_screenshot(os.path.join(pagekit.ARGS.artifacts, 'web-%dx%d.png' % (width, height)))
                with self.subTest(width=width):
                    self.assertEqual(self.js('return innerWidth'), width)
                    self.assertLessEqual(self.js('return document.documentElement.scrollWidth'), width)
                    if mobile:
                        small = self.js('''return Array.from(document.querySelectorAll("button, input, select, summary"))
                            .filter((e) => e.offsetParent !== null && e.type !== "file" && e.type !== "checkbox")
                            .map((e) => [e.id || e.textContent, e.getBoundingClientRect()])
                            .filter(([, r]) => r.height < 44 || r.width < 44).map(([n]) => n);''')
                        self.assertEqual(small, [], 'controls smaller than 44 x 44 CSS pixels')
                        tiny = self.js('''const found = [];
                            const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
                            while (walk.nextNode()) {
                              const text = walk.currentNode, box = text.parentElement;
                              if (!text.textContent.trim() || box.offsetParent === null) continue;
                              if (parseFloat(getComputedStyle(box).fontSize) < 12) found.push(text.textContent.trim());
                            }
                            return found;''')
                        self.assertEqual(tiny, [], 'text smaller than 12 CSS pixels')
                        # A finger drags the Z slider's thumb to the right: the slider follows,
                        # and so does the instrument's input.
                        box = self.js('const r = sliderZ.getBoundingClientRect(); sliderZ.scrollIntoView();'
                                      'const q = sliderZ.getBoundingClientRect();'
                                      'return [q.left, q.top + q.height / 2, q.width];')
                        before = int(self.js('return sliderZ.value'))
                        start_x = box[0] + box[2] * before / 4096
                        points = [{'x': start_x + dx, 'y': box[1]} for dx in (0, 20, 40, 60)]
                        driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': points[:1]})
                        for point in points[1:]:
                            driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchMove', 'touchPoints': [point]})
                        driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})
                        after = int(self.js('return sliderZ.value'))
                        self.assertGreater(after, before + 100, 'the slider follows the finger')
                        self.wait_for(lambda: self.step('print Panel.SliderZ').startswith(
                            'step:1: Panel.SliderZ %d ' % after), 'the instrument takes the dragged position')
        finally:
            driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
            driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': False})


if __name__ == '__main__':
    pagekit.main(browsers=True)
