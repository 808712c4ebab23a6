#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What a screen reader hears on the web page, in Debian's headless Chromium: the words of
the polite live region (the window's words, from the same speech code compiled into the
page) after each step of a first lesson, the LCD canvas's label, the sliders' value texts,
and Enter on a focused button. Prints the live region's transcript.

usage: test_speech.py --site DIR --runner TQ4-SCENARIO --artifacts DIR [unittest options]
"""
import re
import sys
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import pagekit
import test_page

# A first lesson on the keyboard: the keys, and the words the live region is to say then.
WALK = [
    ('Return', r'MAIN MENU, EXIT MENU', 'the knob: the main menu'),
    ('ctrl+Right', r'DISPLAY SETUP', 'turned: the next item'),
    ('Return', r'DISP SETUP, \*\*\* DONE \*\*\*, selected', 'display setup'),
    ('F2', r'ADJ CONTRAST, selected', 'down a row'),
    ('F2', r'BACKLIGHT: \w+, selected', 'and again'),
    ('F2', r'LANG: ENGLISH, selected', 'the language row'),
    ('Return', r'LANG: ?ENGLISH, editing', 'editing the language'),
    ('ctrl+Right', r'CONFIG AFFICH, LANG: ?FRANCAIS, editing', 'French'),
    ('ctrl+Left', r'DISP SETUP, LANG: ?ENGLISH, editing', 'back to English'),
    ('Return', r'LANG: ENGLISH, selected', 'done editing'),
]


class SpeechTest(test_page.PageTest):
    def heard(self):
        return self.js('return window.heardWords || []')

    def listen(self):
        """Keeps every text the live region takes, in order."""
        self.js('window.heardWords = [];'
                'new MutationObserver(() => window.heardWords.push(Module.speech.lastSaid()))'
                '.observe(document.getElementById("lcdSpeech"), {childList: true, characterData: true, subtree: true});')

    def wait_to_hear(self, pattern, since, what, seconds=20):
        def found():
            for words in self.heard()[since:]:
                if re.fullmatch(pattern, words):
                    return words
            return None
        return self.wait_for(found, 'the live region says %r (%s); it said %r' % (pattern, what, self.heard()[since:]),
                             seconds)

    def wait_for_quiet(self, seconds=1.5):
        """Until the live region has said nothing new for a while."""
        count, since = len(self.heard()), time.monotonic()
        deadline = since + 20
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = len(self.heard())
            if now != count:
                count, since = now, time.monotonic()
            elif time.monotonic() - since >= seconds:
                return
        self.fail('the live region never fell quiet: %r' % self.heard()[-5:])

    def key(self, name):
        if name.startswith('ctrl+'):
            arrow = Keys.ARROW_RIGHT if name.endswith('Right') else Keys.ARROW_LEFT
            ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(arrow).key_up(Keys.CONTROL).perform()
        else:
            self.press({'Return': Keys.RETURN, 'F1': Keys.F1, 'F2': Keys.F2}[name])

    def test_the_live_region_says_the_windows_words_through_a_first_lesson(self):
        self.load()
        region = self.js('const r = document.getElementById("lcdSpeech");'
                         'return r && [r.getAttribute("aria-live"), r.getBoundingClientRect().width]')
        self.assertEqual(region, ['polite', 1], 'a visually hidden polite live region')
        self.listen()
        self.click('on')
        self.wait_to_hear(r'KELVANE AERO TQ-4 1\.06.*', 0, 'the splash, its finished names')
        self.wait_to_hear(r'Main display, [+-]\d+\.\d g, bar scale 6 g, .*', 0, 'the main display')
        label = self.js('return document.getElementById("lcd").getAttribute("aria-label")')
        self.assertRegex(label, r'^LCD: Main display\. [+-]\d+\.\d g, bar scale 6 g')
        # The instrument's keys with no button focused (the knob's Return is the page's).
        self.js('document.activeElement.blur()')
        for key, pattern, what in WALK:
            since = len(self.heard())
            self.key(key)
            self.wait_to_hear(pattern, since, what)
            # The words are marked with the page's language, a French LCD's too: they are said
            # in the English page's words ("editing").
            self.assertEqual(self.js('return document.getElementById("lcdSpeech").lang'), 'en')
        self.assertEqual(self.js('return document.getElementById("lcd").getAttribute("aria-label")'),
                         'LCD: DISP SETUP. *** DONE ***. ADJ CONTRAST. BACKLIGHT: ON. LANG: ENGLISH, selected')
        # The accessibility tree the browser gives a screen reader: the canvas named by the
        # screen, the live region polite.
        tree = self.driver.execute_cdp_cmd('Accessibility.getFullAXTree', {})['nodes']
        names = [node.get('name', {}).get('value', '') for node in tree]
        self.assertIn('LCD: DISP SETUP. *** DONE ***. ADJ CONTRAST. BACKLIGHT: ON. LANG: ENGLISH, selected', names)
        live = [node for node in tree if any(p.get('name') == 'live' and p.get('value', {}).get('value') == 'polite'
                                              for p in node.get('properties', []))]
        self.assertTrue(live, 'a polite live region in the accessibility tree')
        print('\nlive region transcript:', file=sys.stderr)
        for words in self.heard():
            print('  ' + words, file=sys.stderr)

    def test_the_words_follow_the_pages_language_as_it_switches(self):
        self.load()
        self.listen()
        # A French page: the speech's own words in French, the LCD's as it shows them.
        self.js('document.documentElement.lang = "fr"')
        self.click('on')
        self.wait_to_hear(r'Affichage principal, [+-]\d+\.\d g, échelle de la barre 6 g, crête .*, cycles \d+ et \d+', 0,
                          'the main display in French')
        self.assertEqual(self.js('return document.getElementById("lcdSpeech").lang'), 'fr')
        label = self.js('return document.getElementById("lcd").getAttribute("aria-label")')
        self.assertRegex(label, r'^LCD : Affichage principal\. [+-]\d+\.\d g, échelle de la barre 6 g')
        slider = self.driver.find_element(test_page.By.ID, 'sliderY')
        self.assertRegex(slider.get_attribute('aria-valuetext'), r'^2048 points, [+-]?0,00 g$')
        self.js('document.activeElement.blur()')
        for key, pattern, what in [('Return', r'MAIN MENU, EXIT MENU', 'the main menu'),
                                   ('ctrl+Right', r'DISPLAY SETUP', 'turned'),
                                   ('Return', r'DISP SETUP, \*\*\* DONE \*\*\*, sélectionné', 'display setup')]:
            since = len(self.heard())
            self.key(key)
            self.wait_to_hear(pattern, since, what)
            self.assertEqual(self.js('return document.getElementById("lcdSpeech").lang'), 'fr')
        # Switched back to English: the next words are English, and so marked.
        self.js('document.documentElement.lang = "en"')
        since = len(self.heard())
        self.key('F2')
        self.wait_to_hear(r'ADJ CONTRAST, selected', since, 'down a row, in English')
        self.assertEqual(self.js('return document.getElementById("lcdSpeech").lang'), 'en')
        self.wait_for(lambda: slider.get_attribute('aria-valuetext').startswith('2048 counts'), 'the value text in English')

    def test_sliders_say_counts_and_g_once_and_enter_is_the_focused_buttons(self):
        self.load()
        self.listen()
        self.click('on')
        self.wait_to_hear(r'Main display, .*', 0, 'the main display')
        slider = self.driver.find_element(test_page.By.ID, 'sliderY')
        self.assertEqual(self.js('return document.getElementById("valueY").getAttribute("aria-live")'), 'off',
                         'the number beside the slider is not read out as well')
        self.assertRegex(slider.get_attribute('aria-valuetext'), r'^2048 counts, [+-]?0\.00 g$')
        self.wait_for_quiet()
        since = len(self.heard())
        slider.send_keys(Keys.PAGE_UP)
        self.wait_for(lambda: slider.get_attribute('aria-valuetext').startswith('2088 counts'), 'the value text follows')
        # The reading is not said while the hand is on the slider (the slider says its value),
        # and is said once it rests.
        time.sleep(0.5)
        self.assertEqual(self.heard()[since:], [], 'nothing said while the slider moves')
        self.wait_to_hear(r'[+-]\d+\.\d g\b.*', since, 'the reading once the hand rests', 10)
        self.assertRegex(slider.get_attribute('aria-valuetext'), r'^2088 counts, [+-]?\d+\.\d\d g$')
        # A preset moves the slider from code: the value text follows too.
        self.click('p1G')
        self.wait_for(lambda: not slider.get_attribute('aria-valuetext').startswith('2088 '), 'the preset\'s value text')
        # Enter on the focused OFF button is OFF's, not the knob's: the instrument goes off.
        self.driver.find_element(test_page.By.ID, 'off').send_keys(Keys.RETURN)
        self.wait_for(lambda: not self.js('return tq4.running()'), 'the instrument off')

    def test_axe_core_finds_no_violations(self):
        """axe-core (from the npm registry, installed by scripts/install-deps into build/npm)
        over the page as it starts and with the instrument on a menu."""
        self.load()
        first = self.axe_violations()
        self.click('on')
        self.wait_for(lambda: 'Main display' in (self.js('return Module.speech.lastSaid()') or ''), 'the main display')
        self.js('document.activeElement.blur()')
        self.press(Keys.RETURN)
        self.wait_for(lambda: 'MAIN MENU' in (self.js('return Module.speech.lastSaid()') or ''), 'the main menu')
        running = self.axe_violations()
        print('\naxe-core violations: at start %r, running %r' % (first, running), file=sys.stderr)
        self.assertEqual(first, [])
        self.assertEqual(running, [])


if __name__ == '__main__':
    pagekit.main()
