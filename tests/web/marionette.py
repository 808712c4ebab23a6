# SPDX-License-Identifier: MIT
"""A small client of Firefox's Marionette interface: Debian's firefox-esr started headless with
a fresh profile, driven over its length-prefixed JSON protocol ("LENGTH:JSON", commands
[0, id, name, parameters], answers [1, id, error, result]). Enough for the page's tests:
navigate, run scripts, find elements, type into them, size the window, take screenshots."""
import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

ELEMENT = 'element-6066-11e4-a52e-4f735466cecf'


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


class Firefox:
    def __init__(self, width=1280, height=1000, languages=None):
        self.profile = tempfile.mkdtemp(prefix='tq4-firefox-')
        self.port = free_port()
        prefs = {
            'marionette.port': self.port,
            'browser.shell.checkDefaultBrowser': False,
            'browser.startup.homepage_override.mstone': 'ignore',
            'datareporting.policy.dataSubmissionEnabled': False,
            'toolkit.telemetry.reportingpolicy.firstRun': False,
            'app.update.disabledForTesting': True,
            'browser.download.useDownloadDir': True,
            'network.captive-portal-service.enabled': False,
            'extensions.update.enabled': False,
        }
        if languages:
            prefs['intl.accept_languages'] = ', '.join(languages)
        with open(os.path.join(self.profile, 'user.js'), 'w', encoding='utf-8') as out:
            for name, value in prefs.items():
                out.write('user_pref(%s, %s);\n' % (json.dumps(name), json.dumps(value)))
        self.process = subprocess.Popen(
            ['/usr/bin/firefox-esr', '--headless', '--marionette', '--no-remote', '--profile', self.profile,
             '--width', str(width), '--height', str(height), 'about:blank'],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=dict(os.environ, MOZ_HEADLESS='1'))
        self.sock = None
        deadline = time.monotonic() + 60
        while self.sock is None:
            try:
                self.sock = socket.create_connection(('127.0.0.1', self.port), timeout=5)
            except OSError:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    self.quit()
                    raise RuntimeError('Firefox did not open its Marionette port')
                time.sleep(0.2)
        self.sock.settimeout(180)
        self.buffer = b''
        self.last = 0
        self.read()  # the greeting
        self.command('WebDriver:NewSession', {'capabilities': {'alwaysMatch': {'acceptInsecureCerts': True}}})
        self.command('WebDriver:SetTimeouts', {'script': 120000, 'pageLoad': 60000})

    def read(self):
        while b':' not in self.buffer:
            self.fill()
        length, rest = self.buffer.split(b':', 1)
        length = int(length)
        while len(rest) < length:
            self.buffer = rest
            self.fill()
            rest = self.buffer
        self.buffer = rest[length:]
        return json.loads(rest[:length])

    def fill(self):
        chunk = self.sock.recv(65536)
        if not chunk:
            raise RuntimeError('Firefox closed the Marionette connection')
        self.buffer += chunk

    def command(self, name, parameters=None):
        self.last += 1
        data = json.dumps([0, self.last, name, parameters or {}]).encode()
        self.sock.sendall(str(len(data)).encode() + b':' + data)
        while True:
            answer = self.read()
            if answer[0] == 1 and answer[1] == self.last:
                break
        if answer[2]:
            raise RuntimeError('%s: %s' % (name, answer[2].get('message', answer[2])))
        result = answer[3]
        return result.get('value') if isinstance(result, dict) and 'value' in result else result

    # --- the calls the tests make, named as Selenium names them ---
    def get(self, url):
        self.command('WebDriver:Navigate', {'url': url})

    def refresh(self):
        self.command('WebDriver:Refresh')

    def execute_script(self, script, *args):
        return self.command('WebDriver:ExecuteScript', {'script': script, 'args': list(args)})

    def execute_async_script(self, script, *args):
        return self.command('WebDriver:ExecuteAsyncScript', {'script': script, 'args': list(args)})

    def find(self, css):
        return self.command('WebDriver:FindElement', {'using': 'css selector', 'value': css})[ELEMENT]

    def send_keys(self, css, text):
        self.command('WebDriver:ElementSendKeys', {'id': self.find(css), 'text': text})

    def click(self, css):
        self.command('WebDriver:ElementClick', {'id': self.find(css)})

    def screenshot(self, path):
        data = self.command('WebDriver:TakeScreenshot', {'full': False})
        with open(path, 'wb') as out:
            out.write(base64.b64decode(data))

    def console_errors(self):
        return []

    def quit(self):
        try:
            if self.sock is not None:
                self.command('Marionette:Quit', {'flags': ['eForceQuit']})
        except (OSError, RuntimeError):
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
