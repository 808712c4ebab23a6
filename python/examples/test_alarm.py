# SPDX-License-Identifier: MIT
# Example suite: the reading for a G, and the alarm beyond the cycle limits (+5.0 g, -5.0 g).
import pytest


@pytest.mark.parametrize("g, reading", [
    (0.0, 0), (1.0, 10), (2.5, 25), (-3.0, -30), (4.9, 49), (5.1, 51), (6.0, 60), (-7.0, -70),
])
def test_the_reading_follows_g(tq4_on, g, reading):
    tq4_on.g(g)
    tq4_on.wait(12)
    assert tq4_on["GNow"] == reading


@pytest.mark.parametrize("g, alarm", [
    (5.1, 1), (5.0, 0), (4.9, 0), (-5.1, 1), (-5.0, 0), (6.5, 1), (0.0, 0),
])
def test_the_alarm_beyond_the_limits(tq4_on, g, alarm):
    tq4_on.g(g)
    tq4_on.wait(12)
    tq4_on.expect(f"AlarmActive {alarm}")


def test_the_first_key_acknowledges_the_alarm(tq4_on):
    tq4_on.g(5.5)
    tq4_on.wait(12)
    tq4_on.expect("AlarmActive 1")
    tq4_on.keys("select")
    assert tq4_on.screen == "ScreenMain"
    assert tq4_on["AlarmAcknowledged"] == 1
