# SPDX-License-Identifier: MIT
# Example suite: the screens the keys open from the main display and the main menu's entries.
import pytest


@pytest.mark.parametrize("key, screen, text", [
    ("select", "ScreenMainMenu", "MAIN MENU"),
    ("f1", "ScreenResetCycles", "CYCLE"),
    ("f2", "ScreenResetTempMax", "TEMP MAX"),
    ("cw", "ScreenMaxValues", "MAX VALUES"),
    ("ccw", "ScreenMaxValues", "MAX VALUES"),
])
def test_a_key_on_the_main_display_opens_its_screen(tq4_on, key, screen, text):
    tq4_on.keys(key)
    tq4_on.expect(f"screen {screen}")
    tq4_on.wait(1)
    assert text in [t.text for t in tq4_on.texts()]


@pytest.mark.parametrize("turns, screen, title", [
    (0, "ScreenMain", None),
    (1, "ScreenDisplaySetup", "DISP SETUP"),
    (2, "ScreenGForceSetup", "GFORCE SETUP"),
])
def test_the_main_menu_entries(tq4_on, turns, screen, title):
    tq4_on.keys("select", *([f"cw*{turns}"] if turns else []), "select")
    assert tq4_on.screen == screen
    if title:
        tq4_on.wait(1)
        tq4_on.expect(f'text "{title}"')
