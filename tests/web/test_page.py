#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The web page in a real browser: Debian's headless Chromium driven by chromium-driver.

The page (build/web) is served by a local http.server on a free port (pagekit.py); every
test loads it afresh, so each starts from a fresh instrument. Expected LCD frames come from
the headless scenario runner, so the page is compared pixel for pixel with the same core
built natively.

usage: test_page.py --site DIR --runner TQ4-SCENARIO --artifacts DIR [unittest options]
"""
import os
import subprocess
import tempfile
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import pagekit

# Scenarios played in the page and in the runner alike, with the files they name; the first
# line printed is the runner's line for the file.
COMPARED = ['code_lock', 'profile_pulls']


def run_runner(folder, path):
    """Plays path (relative to folder) in the native runner: its exit status and standard output."""
    done = subprocess.run([pagekit.ARGS.runner, '--no-pictures', path], cwd=folder, capture_output=True,
                          text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def printed_frames(text):
    """The frames that 'print lcd' steps wrote into text."""
    lines = text.splitlines()
    return ['\n'.join(lines[i + 1:i + 65]) + '\n' for i, line in enumerate(lines) if ': LCD at pump ' in line]


def make_site(folder):
    """The page's site (pagekit.make_site) where each compared scenario gets a copy that ends
    with OFF (the page leaves the instrument running after a play) and prints the LCD, the
    frame it ended at."""
    pagekit.make_site(folder)
    for name in COMPARED:
        with open(os.path.join(folder, 'scenarios', name + '.scn'), encoding='utf-8') as original:
            text = original.read()
        with open(os.path.join(folder, 'scenarios', 'web_' + name + '.scn'), 'w', encoding='utf-8') as copy:
            copy.write(text + '\nbutton off\nprint lcd\n')
    with open(os.path.join(folder, 'scenarios', 'missing_profile.scn'), 'w', encoding='utf-8') as out:
        out.write('button on\nwait 80\nplay profiles/nothere.csv\n')


def runner_frames(scenario_text):
    """Plays a scenario in the native runner and returns the frames its 'print lcd' steps wrote."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'frames.scn')
        with open(path, 'w', encoding='utf-8') as out:
            out.write(scenario_text)
        done = subprocess.run([pagekit.ARGS.runner, '--no-pictures', path], capture_output=True, text=True,
                              timeout=60)
        if done.returncode != 0:
            raise AssertionError('the runner failed:\n' + done.stdout + done.stderr)
    return printed_frames(done.stdout)


class PageTest(pagekit.PageCase):
    script_seconds = 60
    wait_seconds = 20
    poll_seconds = 0.02

    @classmethod
    def make_site(cls, folder):
        make_site(folder)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.driver = cls.browser.driver  # Selenium's own calls: elements, keys, DevTools, the log

    # --- helpers ---
    # Files a test asks for although they are missing: the browser logs their 404s as errors.
    missing = ()

    def tearDown(self):
        problems = [entry for entry in self.driver.get_log('browser') if entry['level'] == 'SEVERE'
                    and not any(name in entry['message'] for name in self.missing)]
        self.assertEqual(problems, [], 'console errors')

    def lcd(self):
        return self.js('return tq4.lcd()')

    def wait_for_frame(self, frame, what, seconds=20):
        self.wait_for(lambda: self.lcd() == frame, 'the LCD shows ' + what, seconds)

    def click(self, element_id):
        self.driver.find_element(By.ID, element_id).click()

    def press(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def start(self):
        """ON, and the main display reached (the runner's frame at default sliders)."""
        self.click('on')
        self.wait_for_frame(self.main_frame, 'the main display')

    @classmethod
    def frames(cls):
        if not hasattr(cls, '_frames'):
            (cls._splash, cls._main, cls._menu, cls._menu_cw, cls._plus1, cls._down) = runner_frames(
                'button on\nwait 60\nprint lcd\nwait 60\nprint lcd\n'
                'key select\nwait 2\nprint lcd\nkey cw\nwait 2\nprint lcd\nkey ccw\nwait 2\nkey select\nwait 2\n'
                'slider z 1648\nwait 30\nprint lcd\npreset Down\nwait 30\nprint lcd\n')
        return cls

    @property
    def main_frame(self):
        return self.frames()._main

    # --- the tests ---
    def test_page_loads_with_every_control_named(self):
        self.load()
        self.assertEqual(self.driver.find_element(By.ID, 'status').text, 'Press ON to start the instrument.')
        # Every control has an accessible name, as screen readers and test tools need.
        names = self.js('''
            return Array.from(document.querySelectorAll('button, input')).map(control =>
              [control.id, control.getAttribute('aria-label') || (control.labels && control.labels[0]
                 && control.labels[0].textContent.trim()) || control.textContent.trim()]);''')
        for control, name in names:
            self.assertTrue(name, 'control %s has no accessible name' % control)
        named = dict(names)
        self.assertEqual([named[c] for c in ['f1', 'knob', 'f2', 'on', 'off', 'calibrate', 'keyFast']],
                         ['F1 key', 'Knob', 'F2 key', 'ON', 'OFF', 'Calibrate', 'KeyFast'])
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, '#presets button')), 5)
        # Everything the page loads comes from its own folder: it works offline once served.
        loaded = self.js('return performance.getEntriesByType("resource").map(entry => entry.name)')
        self.assertTrue(loaded)
        for address in loaded:
            self.assertTrue(address.startswith(self.url.rsplit('/', 1)[0] + '/'), address)
        # The LCD canvas is shown at a whole number of device pixels per image pixel, on
        # screens of every density and size, and never smaller than its own pixels.
        self.assertEqual(self.js('return getComputedStyle(lcd).imageRendering'), 'pixelated')
        try:
            for width, height, density in [(1280, 1000, 1), (1280, 800, 1.5), (1280, 800, 2), (2560, 1600, 1),
                                           (800, 600, 1.25)]:
                self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                    'width': width, 'height': height, 'deviceScaleFactor': density, 'mobile': False})
                self.wait_for(lambda: self.js('return devicePixelRatio') == density, 'the density applies')
                self.js('window.dispatchEvent(new Event("resize"))')
                box = self.js('const r = lcd.getBoundingClientRect();'
                              'return [r.left * devicePixelRatio, r.top * devicePixelRatio, r.width * devicePixelRatio];')
                steps = box[2] / 229
                with self.subTest(width=width, height=height, density=density):
                    self.assertAlmostEqual(steps, round(steps), places=3)
                    self.assertGreaterEqual(round(steps), 1)
                    self.assertAlmostEqual(box[0], round(box[0]), places=3)
                    self.assertAlmostEqual(box[1], round(box[1]), places=3)
                    if width == 2560:
                        self.assertGreaterEqual(round(steps), 2, 'a large screen shows the page larger')
        finally:
            self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def test_on_shows_the_splash_then_the_main_display_and_off_ends_nested_power_ons(self):
        frames = self.frames()
        self.load()
        self.assertEqual(self.js('return getComputedStyle(led).backgroundColor'), 'rgb(255, 0, 0)')
        started = time.monotonic()
        self.click('on')
        self.wait_for_frame(frames._splash, 'the finished splash')
        self.wait_for_frame(frames._main, 'the main display')
        # Paced to the display's refresh: the 80 splash passes take 80 refreshes, not a moment.
        self.assertGreater(time.monotonic() - started, 1.0)
        self.assertEqual(self.js('return getComputedStyle(led).backgroundColor'), 'rgb(128, 0, 0)')
        pumps = self.js('return tq4.pumps()')
        self.wait_for(lambda: self.js('return tq4.pumps()') > pumps + 10, 'the run loop goes on')
        # ON while on nests a power-on inside the running one's pump: its splash starts again.
        self.click('on')
        self.wait_for(lambda: self.lcd() not in (frames._main, frames._splash), 'a new splash starts')
        self.wait_for_frame(frames._main, 'the main display again')
        # One OFF ends both; the instrument is off and ON starts it afresh.
        self.click('off')
        self.wait_for(lambda: not self.js('return tq4.running()'), 'both power-ons have returned')
        pumps = self.js('return tq4.pumps()')
        time.sleep(0.2)
        self.assertEqual(self.js('return tq4.pumps()'), pumps, 'no pass runs while off')
        self.start()

    def test_knob_opens_the_main_menu_and_the_turn_buttons_move_in_it(self):
        frames = self.frames()
        self.load()
        self.start()
        self.click('knob')
        self.wait_for_frame(frames._menu, 'the main menu')
        self.click('clockwise')
        self.wait_for_frame(frames._menu_cw, 'the main menu, its second row selected')
        self.click('anticlockwise')
        self.wait_for_frame(frames._menu, 'the main menu again')

    def test_sliders_and_presets_change_the_reading(self):
        frames = self.frames()
        self.load()
        self.start()
        # Page Down ten times: Z 2048 - 400 = 1648, +1.0 g.
        slider = self.driver.find_element(By.ID, 'sliderZ')
        slider.send_keys(*([Keys.PAGE_DOWN] * 10))
        self.wait_for_frame(frames._plus1, 'the reading +1.0 g')
        self.assertEqual(self.driver.find_element(By.ID, 'valueZ').text, '1648')
        self.click('pDown')
        self.wait_for_frame(frames._down, 'the reading of the Down preset')
        self.assertEqual([self.driver.find_element(By.ID, v).text for v in ['valueY', 'valueZ']], ['2031', '2167'])
        # The wheel over a slider moves it by 40 counts a notch, away from the user upwards.
        self.js('sliderY.dispatchEvent(new WheelEvent("wheel", {deltaY: -100, wheelDeltaY: 120, bubbles: true, cancelable: true}))')
        self.assertEqual(self.js('return sliderY.value'), '2071')

    def test_keyboard_keys_act_once_per_press(self):
        frames = self.frames()
        self.load()
        self.start()
        # Return is the knob's where no button has the focus (a focused button's own otherwise).
        self.js('document.activeElement.blur()')
        self.press(Keys.RETURN)
        self.wait_for_frame(frames._menu, 'the main menu (Return)')
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.ARROW_RIGHT).key_up(Keys.CONTROL).perform()
        self.wait_for_frame(frames._menu_cw, 'the second row (Ctrl+Right)')
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.ARROW_LEFT).key_up(Keys.CONTROL).perform()
        self.wait_for_frame(frames._menu, 'the first row (Ctrl+Left)')
        self.press(Keys.F2)
        self.wait_for_frame(frames._menu_cw, 'the second row (F2, down)')
        self.press(Keys.F1)
        self.wait_for_frame(frames._menu, 'the first row (F1, up)')
        # A held Return repeats as keydown events marked repeat: none of them presses the knob.
        # On the menu's first row (EXIT MENU) a press would return to the main display.
        for _ in range(3):
            self.js('document.body.dispatchEvent(new KeyboardEvent("keydown", {key: "Enter", repeat: true, bubbles: true}))')
        pumps = self.js('return tq4.pumps()')
        self.wait_for(lambda: self.js('return tq4.pumps()') > pumps + 5, 'a few passes')
        self.assertEqual(self.lcd(), frames._menu)
        # The wheel over the knob turns it: towards the user clockwise.
        self.js('knob.dispatchEvent(new WheelEvent("wheel", {deltaY: 100, wheelDeltaY: -120, bubbles: true, cancelable: true}))')
        self.wait_for_frame(frames._menu_cw, 'the second row (wheel towards the user)')
        # Pause stops the run loop with its frame shown; F10 lets exactly one pass run; Pause
        # again resumes. Keys pressed while paused wait for the next pass.
        self.press(Keys.PAUSE)
        self.wait_for(lambda: self.js('return tq4.paused()'), 'paused')
        pumps = self.js('return tq4.pumps()')
        time.sleep(0.3)
        self.assertEqual(self.js('return tq4.pumps()'), pumps)
        self.assertIn('Paused at pass %d' % pumps, self.driver.find_element(By.ID, 'status').text)
        self.press(Keys.F1)
        time.sleep(0.2)
        self.assertEqual(self.lcd(), frames._menu_cw)
        self.press(Keys.F10)
        self.wait_for(lambda: self.js('return tq4.pumps()') == pumps + 1, 'one pass')
        time.sleep(0.3)
        self.assertEqual(self.js('return tq4.pumps()'), pumps + 1)
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.SPACE).key_up(Keys.CONTROL).perform()
        self.wait_for(lambda: not self.js('return tq4.paused()'), 'running again')
        self.wait_for_frame(frames._menu, 'the first row (the F1 pressed while paused)')

    def played(self, query):
        """Loads the page playing the scenario of the query; the outcome and the page's messages."""
        self.load(query)
        outcome = self.wait_for(lambda: self.js('return document.documentElement.dataset.played'),
                                'the scenario has been played', 120)
        return outcome, self.driver.find_element(By.ID, 'messages').text

    def test_scenarios_end_at_the_runners_frame(self):
        for name in COMPARED:
            with self.subTest(scenario=name):
                path = 'scenarios/web_%s.scn' % name
                status, out, err = run_runner(self.site, path)
                self.assertEqual(status, 0, err)
                runner_line = out.splitlines()[-2]  # the file's line, before the closing count
                outcome, messages = self.played('?scenario=' + path)
                self.assertEqual(outcome, 'passed', messages)
                self.assertEqual(messages.splitlines()[-1], runner_line)
                # The frame the play ended at, on the page's canvas and as the page printed it,
                # pixel for pixel the runner's.
                runner_frame = printed_frames(out)[-1]
                self.assertEqual(self.lcd(), runner_frame)
                self.assertEqual(printed_frames(messages)[-1], runner_frame)
                self.assertEqual(self.driver.find_element(By.ID, 'status').text, runner_line)

    def test_bad_scenarios_show_the_readers_messages_and_the_page_keeps_working(self):
        self.missing = ('nothere',)
        cases = [
            ('scenarios/failing/malformed.scn', 'rejected'),
            ('scenarios/failing/broken_profile.scn', 'rejected'),
            ('scenarios/missing_profile.scn', 'rejected'),
            ('scenarios/failing/wrong_value.scn', 'failed'),
            ('scenarios/failing/wait_while_off.scn', 'rejected'),
        ]
        for path, verdict in cases:
            with self.subTest(scenario=path):
                status, out, err = run_runner(self.site, path)
                outcome, messages = self.played('?scenario=' + path)
                self.assertEqual(outcome, verdict, messages)
                # The reader's and the player's own messages, as the runner gives them.
                for line in err.strip().splitlines()[:1] + out.splitlines()[:-1]:
                    self.assertIn(line, messages)
        outcome, messages = self.played('?scenario=nothere.scn')
        self.assertEqual(outcome, 'rejected')
        self.assertIn('nothere.scn: cannot read the scenario file (HTTP 404)', messages)
        outcome, messages = self.played('?scenario=http://192.0.2.1/elsewhere.scn')
        self.assertEqual(outcome, 'rejected')
        self.assertIn("cannot read the scenario file (it is not on this page's site)", messages)
        # The page works on.
        self.start()

    def test_step_hook_answers_in_one_line(self):
        frames = self.frames()
        self.load()
        self.assertEqual(self.step('print GNow'), 'step:1: GNow 0 (pump 0)')
        self.assertIn('the instrument is off, so no pass can go by', self.step('wait 5'))
        self.assertEqual(self.step('slider z 1648'), 'ok')
        self.assertEqual(self.driver.find_element(By.ID, 'valueZ').text, '1648')
        self.assertEqual(self.step('slider z 2048'), 'ok')
        self.assertEqual(self.step('button on'), 'ok')
        self.assertEqual(self.step('wait 120'), 'ok')
        self.assertEqual(self.lcd(), frames._main)
        self.assertEqual(self.step('expect screen ScreenMain'), 'ok')
        self.assertEqual(self.step('keys select'), 'ok')
        self.assertEqual(self.step('print screen').split(' (pump')[0],
                         'step:1: CurrentScreen ScreenMainMenu, ReturnScreen none')
        self.assertEqual(self.step('wait 1\nexpect lcd\n' + frames._menu), 'ok')
        self.assertRegex(self.step('expect Cursor 3'), r'^step:1: expect Cursor 3: Cursor is 0, not 3 \(pump \d+\)$')
        self.assertIn("unknown step 'frobnicate'", self.step('frobnicate'))
        self.assertEqual(self.step('tick calibrate on'), 'ok')
        self.assertTrue(self.js('return calibrate.checked'))
        self.assertEqual(self.step('button off'), 'ok')
        self.wait_for(lambda: not self.js('return tq4.running()'), 'the instrument is off')
        # Steps after an OFF typed while on would have to run while off: they are not lost silently.
        self.assertEqual(self.step('button on'), 'ok')
        self.assertEqual(self.step('wait 90'), 'ok')
        self.assertIn('type the steps that follow OFF again', self.step('button off\nprint GNow'))
        # The pass number is the page's pass counter, as the runner counts from its start.
        self.assertEqual(self.step('print GNow'), 'step:1: GNow 0 (pump %d)' % self.js('return tq4.pumps()'))

    def test_zz_screenshot_of_the_page(self):
        # Named to run last: the page running at +1.0 g, kept as a test artifact.
        frames = self.frames()
        self.load()
        self.start()
        self.driver.find_element(By.ID, 'sliderZ').send_keys(*([Keys.PAGE_DOWN] * 10))
        self.wait_for_frame(frames._plus1, 'the reading +1.0 g')
        self.js('document.activeElement.blur()')
        artifacts = pagekit.ARGS.artifacts
        os.makedirs(artifacts, exist_ok=True)
        # The window's part of the page (the README's picture), and the whole view.
        self.driver.find_element(By.ID, 'frame').screenshot(os.path.join(artifacts, 'web-page.png'))
        self.driver.save_screenshot(os.path.join(artifacts, 'web-page-full.png'))


if __name__ == '__main__':
    pagekit.main()
