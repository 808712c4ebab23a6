#!/usr/bin/python3
"""The web page in a real browser: Debian's headless Chromium driven by chromium-driver.

The page (build/web) is served by a local http.server on a free port; every test loads it
afresh, so each starts from a fresh instrument. Expected LCD frames come from the headless
scenario runner, so the page is compared pixel for pixel with the same core built natively.

usage: test_page.py --site DIR --runner TQ4-SCENARIO --artifacts DIR [unittest options]
"""
import argparse
import http.server
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

ARGS = None
SPLASH_PASSES = 80


def runner_frames(scenario_text):
    """Plays a scenario in the native runner and returns the frames its 'print lcd' steps wrote."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'frames.scn')
        with open(path, 'w', encoding='utf-8') as out:
            out.write(scenario_text)
        done = subprocess.run([ARGS.runner, '--no-pictures', path], capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise AssertionError('the runner failed:\n' + done.stdout + done.stderr)
    frames = []
    lines = done.stdout.splitlines()
    for i, line in enumerate(lines):
        if ': LCD at pump ' in line:
            frames.append('\n'.join(lines[i + 1:i + 65]) + '\n')
    return frames


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        handler = lambda *a, **k: QuietHandler(*a, directory=ARGS.site, **k)
        cls.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        cls.url = 'http://127.0.0.1:%d/index.html' % cls.server.server_address[1]
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.profile = tempfile.mkdtemp(prefix='tq4-chromium-')
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for flag in ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--user-data-dir=' + cls.profile, '--window-size=1280,1000']:
            options.add_argument(flag)
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        cls.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        cls.driver.set_script_timeout(60)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.profile, ignore_errors=True)

    # --- helpers ---
    def load(self, query=''):
        self.driver.get(self.url + query)
        self.wait_for(lambda: self.js('return document.documentElement.dataset.ready === "true"'), 'the page is ready')

    def tearDown(self):
        problems = [entry for entry in self.driver.get_log('browser') if entry['level'] == 'SEVERE']
        self.assertEqual(problems, [], 'console errors')

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_for(self, condition, what, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.02)
        self.fail('timed out waiting until ' + what)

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
        self.assertIn('Ready', self.driver.find_element(By.ID, 'status').text)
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
        # The LCD canvas is shown at a whole number of device pixels per image pixel.
        ratio = self.js('const r = lcd.getBoundingClientRect(); return r.width * devicePixelRatio / 229;')
        self.assertEqual(ratio, round(ratio))
        self.assertEqual(self.js('return getComputedStyle(lcd).imageRendering'), 'pixelated')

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

    def test_zz_screenshot_of_the_page(self):
        # Named to run last: the page running at +1.0 g, kept as a test artifact.
        frames = self.frames()
        self.load()
        self.start()
        self.driver.find_element(By.ID, 'sliderZ').send_keys(*([Keys.PAGE_DOWN] * 10))
        self.wait_for_frame(frames._plus1, 'the reading +1.0 g')
        os.makedirs(ARGS.artifacts, exist_ok=True)
        self.driver.save_screenshot(os.path.join(ARGS.artifacts, 'web-page.png'))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--runner', required=True)
    parser.add_argument('--artifacts', required=True)
    ARGS, rest = parser.parse_known_args()
    if not os.path.isfile(os.path.join(ARGS.site, 'tq4.wasm')):
        sys.exit('test_page.py: no web page in %s: build it with make web' % ARGS.site)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
