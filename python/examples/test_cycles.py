# SPDX-License-Identifier: MIT
# Example suite: excursions beyond the cycle limits, each counted once however long it lasts.
import pytest


@pytest.mark.parametrize("pulls, positive, negative", [
    ([5.1], 1, 0),
    ([5.1, 5.1], 2, 0),
    ([-5.1], 0, 1),
    ([5.1, -5.1, 5.1], 2, 1),
    ([4.9, -4.9], 0, 0),
    ([6.5], 1, 0),
])
def test_each_excursion_counts_once(tq4_on, pulls, positive, negative):
    for g in pulls:
        tq4_on.g(g)
        tq4_on.wait(30)
        tq4_on.g(0)
        tq4_on.wait(12)
    assert (tq4_on["CyclesPos"], tq4_on["CyclesNeg"]) == (positive, negative)
