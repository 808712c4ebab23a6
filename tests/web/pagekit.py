# SPDX-License-Identifier: MIT
"""The set-up the page's browser tests share: the page's folder copied with the test
scenarios beside it and served by a local http.server on a free port, Debian's headless
Chromium (chromium-driver) or Firefox ESR (marionette.py) started once for a class with a fresh
profile, the page loaded and waited for, and the command line every test script takes.

usage of a test script: SCRIPT [--browser chromium|firefox] --site DIR --runner TQ4-SCENARIO
                        --artifacts DIR [unittest options]
"""
import argparse
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time
import unittest

ARGS = None  # the command line, once main() has read it
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # tests/


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder, port=0):
    """Serves folder on 127.0.0.1 (port 0: a free one) from a thread; shut it down when done."""
    handler = lambda *a, **k: QuietHandler(*a, directory=folder, **k)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def copy_page(folder):
    """The page's own files (make web's folder) into folder."""
    for name in os.listdir(ARGS.site):
        shutil.copy(os.path.join(ARGS.site, name), folder)


def make_site(folder):
    """The page's files, and beside them tests/scenarios (as scenarios/) and tests/golden (as
    golden/), so that the scenarios' relative paths reach the same files as in the runner."""
    copy_page(folder)
    shutil.copytree(os.path.join(SOURCE, 'scenarios'), os.path.join(folder, 'scenarios'))
    shutil.copytree(os.path.join(SOURCE, 'golden'), os.path.join(folder, 'golden'))


class Chromium:
    """Selenium's Chromium with the calls the tests make (those of marionette.Firefox); the
    driver itself is .driver."""

    def __init__(self, width=1280, height=1000, script_seconds=120, languages=None):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        self.profile = tempfile.mkdtemp(prefix='tq4-chromium-')
        try:
            options = webdriver.ChromeOptions()
            options.binary_location = '/usr/bin/chromium'
            # Its shared memory in files of the profile's folder, not /dev/shm: a process of
            # Chromium that ends without removing its own leaves nothing once the profile goes.
            for flag in ['--disable-dev-shm-usage', '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                         '--disable-background-networking', '--disable-component-update', '--disable-sync',
                         '--user-data-dir=' + self.profile, '--window-size=%d,%d' % (width, height)]:
                options.add_argument(flag)
            if languages:
                # The browser's language as a user sets it: the interface's, and the languages
                # it asks pages in (navigator.languages).
                options.add_argument('--lang=' + languages[0])
                options.add_experimental_option('prefs', {'intl.accept_languages': ','.join(languages)})
            options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
            service = Service('/usr/bin/chromedriver', env=dict(os.environ, TMPDIR=self.profile))
            self.driver = webdriver.Chrome(service=service, options=options)
        except BaseException:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise
        self.driver.set_script_timeout(script_seconds)

    def get(self, url):
        self.driver.get(url)

    def refresh(self):
        self.driver.refresh()

    def execute_script(self, script, *args):
        return self.driver.execute_script(script, *args)

    def execute_async_script(self, script, *args):
        return self.driver.execute_async_script(script, *args)

    def send_keys(self, css, text):
        from selenium.webdriver.common.by import By
        self.driver.find_element(By.CSS_SELECTOR, css).send_keys(text)

    def click(self, css):
        from selenium.webdriver.common.by import By
        self.driver.find_element(By.CSS_SELECTOR, css).click()

    def screenshot(self, path):
        self.driver.save_screenshot(path)

    def console_errors(self):
        return [entry for entry in self.driver.get_log('browser') if entry['level'] == 'SEVERE']

    def quit(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)


def start_browser(name, script_seconds=120, languages=None):
    """Chromium or Firefox ESR, headless, 1280 x 1000, with a fresh profile; languages (a list
    of language tags, the first preferred) sets the browser's languages."""
    if name == 'firefox':
        from marionette import Firefox
        return Firefox(languages=languages)
    return Chromium(script_seconds=script_seconds, languages=languages)


class PageCase(unittest.TestCase):
    """Cases on the page in one browser, started once for the class; the site (make_site) is
    served from a temporary folder, removed with the browser's profile when the class ends."""
    browser_name = 'chromium'
    site_prefix = 'tq4-site-'
    languages = None      # the browser's languages (None: its own, English here)
    script_seconds = 120  # the longest a script the page runs may take
    wait_seconds = 30     # the longest wait_for waits, unless told
    poll_seconds = 0.05   # how often it asks

    @classmethod
    def make_site(cls, folder):
        make_site(folder)

    @classmethod
    def setUpClass(cls):
        cls.site = tempfile.mkdtemp(prefix=cls.site_prefix)
        cls.addClassCleanup(shutil.rmtree, cls.site, ignore_errors=True)
        cls.make_site(cls.site)
        cls.server = serve(cls.site)
        cls.addClassCleanup(cls.server.shutdown)
        cls.url = 'http://127.0.0.1:%d/index.html' % cls.server.server_address[1]
        cls.browser = start_browser(cls.browser_name, cls.script_seconds, cls.languages)
        cls.addClassCleanup(cls.browser.quit)

    def js(self, script, *args):
        return self.browser.execute_script(script, *args)

    def wait_for(self, condition, what, seconds=None):
        """condition's first true value, asked until it comes or the time is up (a failure)."""
        deadline = time.monotonic() + (seconds or self.wait_seconds)
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(self.poll_seconds)
        self.fail('timed out waiting until ' + what)

    def axe_violations(self):
        """axe-core's violations on the page as it is now, each as [id, impact, nodes, the first
        three nodes]; the test is skipped where axe-core is not installed (scripts/install-deps
        puts it into build/npm from the npm registry)."""
        axe = os.path.join(SOURCE, '..', 'build', 'npm', 'node_modules', 'axe-core', 'axe.min.js')
        if not os.path.isfile(axe):
            self.skipTest('axe-core is not installed (scripts/install-deps installs it with npm)')
        with open(axe, encoding='utf-8') as f:
            self.js(f.read())
        return self.browser.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'axe.run(document).then((r) => done(r.violations.map((v) => [v.id, v.impact, v.nodes.length,'
            ' v.nodes.map((n) => n.target.join(" ")).slice(0, 3)])), (e) => done([["error", String(e)]]));')

    def wait_until_ready(self, what='the page is ready'):
        self.wait_for(lambda: self.js('return document.documentElement.dataset.ready === "true"'), what)

    def load(self, query=''):
        """The page afresh (a fresh instrument), with query, once it is ready for a click."""
        self.browser.get(self.url + query)
        self.wait_until_ready()

    def step(self, text):
        """tq4.step's answer to text."""
        return self.browser.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'tq4.step(arguments[0]).then(done, (error) => done("page error: " + error));', text)


def main(browsers=False):
    """Reads the command line into ARGS and runs the calling script's tests; with browsers, it
    names the browser (--browser)."""
    global ARGS
    parser = argparse.ArgumentParser()
    if browsers:
        parser.add_argument('--browser', choices=['chromium', 'firefox'], required=True)
    parser.add_argument('--site', required=True)
    parser.add_argument('--runner', required=True)
    parser.add_argument('--artifacts', required=True)
    ARGS, rest = parser.parse_known_args()
    if not os.path.isfile(os.path.join(ARGS.site, 'tq4.wasm')):
        sys.exit('%s: no web page in %s: build it with make web' % (os.path.basename(sys.argv[0]), ARGS.site))
    unittest.main(module='__main__', argv=[sys.argv[0]] + rest, verbosity=2)
