#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Measures the web page in Debian's headless Chromium (figures for docs/performance.md).

usage: bench/measure_web.py [SITE]   (SITE: build/web, written by make web)

- time to interactive: from the start of navigation to the module's being ready for a click
  (performance.now() when the runtime is initialised), over ten fresh loads;
- CPU of the page on an unchanging main display: user + system time of every Chromium process
  over ten seconds, the instrument on and settled;
- one pass of the run loop in WebAssembly (tq4.measurePasses), the same state as the native
  benchmark BM_RunLoopPassMain.
"""
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

SITE = sys.argv[1] if len(sys.argv) > 1 else 'build/web'
TICKS = os.sysconf('SC_CLK_TCK')


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def process_tree(root):
    """root and every process below it."""
    children = {}
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            with open('/proc/%s/stat' % pid) as stat:
                fields = stat.read().rsplit(')', 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(pid))
        except OSError:
            pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open('/proc/%d/stat' % pid) as stat:
                fields = stat.read().rsplit(')', 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / TICKS


def main():
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), lambda *a, **k: Quiet(*a, directory=SITE, **k))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = 'http://127.0.0.1:%d/index.html' % server.server_address[1]
    profile = tempfile.mkdtemp(prefix='tq4-measure-')
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--user-data-dir=' + profile, '--window-size=1280,1000']:
        options.add_argument(flag)
    service = Service('/usr/bin/chromedriver')
    driver = webdriver.Chrome(service=service, options=options)
    try:
        ready = []
        for _ in range(10):
            driver.get('about:blank')
            driver.get(url)
            while driver.execute_script('return tq4.readyAt()') is None:
                time.sleep(0.01)
            ready.append(driver.execute_script('return tq4.readyAt()'))
        ready.sort()
        print('time to interactive: median %.0f ms, %.0f to %.0f ms over %d loads' %
              (ready[len(ready) // 2], ready[0], ready[-1], len(ready)))

        # The first runs go through the browser's baseline compiler; the optimised code follows.
        passes = [driver.execute_script('return tq4.measurePasses(200000)') for _ in range(10)]
        print('one pass (RunLoopPass, main display) in WebAssembly, 10 runs of 200000 passes (us): ' +
              ' '.join('%.2f' % p for p in passes))

        pids = process_tree(service.process.pid)

        def share_over(seconds):
            before_cpu, before = cpu_seconds(pids), time.monotonic()
            time.sleep(seconds)
            return 100 * (cpu_seconds(pids) - before_cpu) / (time.monotonic() - before)

        print('instrument off (nothing runs): Chromium %.1f %% of one core' % share_over(10))
        driver.execute_script('window.bareLoop = true; (function frame() { if (window.bareLoop) '
                              'requestAnimationFrame(frame); })();')
        print('an empty requestAnimationFrame loop, instrument off: Chromium %.1f %% of one core' % share_over(10))
        driver.execute_script('window.bareLoop = false;')
        driver.find_element('id', 'on').click()
        time.sleep(4)
        for _ in range(3):
            before_cpu, before = cpu_seconds(pids), time.monotonic()
            pumps = driver.execute_script('return tq4.pumps()')
            time.sleep(10)
            rate = (driver.execute_script('return tq4.pumps()') - pumps) / (time.monotonic() - before)
            share = 100 * (cpu_seconds(pids) - before_cpu) / (time.monotonic() - before)
            print('unchanging main display: %.1f passes a second, Chromium %.1f %% of one core' % (rate, share))
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == '__main__':
    main()
