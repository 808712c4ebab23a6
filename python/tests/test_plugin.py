# SPDX-License-Identifier: MIT
# The pytest plugin as a user meets it: loaded by its entry point (no conftest, no -p), its
# fixtures listed, and a failed test's report with the screen, the texts on the LCD and the
# path of a PNG of it, in the terminal and in the JUnit report.
import importlib.metadata
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import pytest

FAILING_SUITE = '''
import pytest

def test_menu_title(tq4_on):
    tq4_on.keys("select")
    tq4_on.wait(1)
    tq4_on.expect('text "MAIN MENUE"')

def test_plain_assert(tq4_on):
    tq4_on.keys("f1")
    assert tq4_on.screen == "ScreenMain"

def test_malformed(tq4):
    tq4.step("expect GNow high")

def test_passes(tq4):
    assert tq4.screen == "none"
'''


def pytest_run(folder, *arguments):
    return subprocess.run([sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "--basetemp",
                           str(folder / "temporary"), *arguments], cwd=folder, capture_output=True, text=True,
                          check=False)


def test_the_plugin_is_an_entry_point_of_the_package():
    points = importlib.metadata.entry_points(group="pytest11")
    assert [(point.name, point.value) for point in points if point.name == "tq4"] == [("tq4", "tq4.plugin")]
    assert importlib.metadata.version("tq4")


def test_the_fixtures_are_listed(tmp_path):
    (tmp_path / "test_none.py").write_text("def test_nothing():\n    pass\n")
    done = pytest_run(tmp_path, "--fixtures")
    assert done.returncode == 0, done.stdout + done.stderr
    # Loaded by its entry point: pytest names the distribution among its plugins.
    assert "plugins: " in done.stdout and "tq4-" in done.stdout.split("plugins: ")[1].splitlines()[0]
    assert "\ntq4\n" in done.stdout or "\ntq4 -- " in done.stdout
    assert "tq4_on" in done.stdout and "tq4_window" in done.stdout
    helped = pytest_run(tmp_path, "--help").stdout
    assert all(option in helped for option in ("--tq4-artifacts", "--tq4-sim", "--tq4-display"))


def test_a_failed_test_reports_the_lcd(tmp_path):
    (tmp_path / "test_suite.py").write_text(FAILING_SUITE)
    artifacts = tmp_path / "artifacts"
    done = pytest_run(tmp_path, "-rA", "--tq4-artifacts", str(artifacts), "--junitxml", str(tmp_path / "junit.xml"))
    out = done.stdout
    assert done.returncode == 1, out + done.stderr
    assert "3 failed, 1 passed" in out
    # The expectation's own message, then the texts, then the section the plugin adds.
    assert 'expect text "MAIN MENUE": "MAIN MENUE" is not on the LCD' in out
    assert "tq4.ExpectationFailed" in out and "tq4.StepError" in out
    assert "screen: ScreenResetCycles" in out
    assert '"MAIN MENU" normal plain at 21,0' in out
    pictures = sorted(os.listdir(artifacts))
    assert pictures == ["test_suite.py_test_malformed.png", "test_suite.py_test_menu_title.png",
                        "test_suite.py_test_plain_assert.png"]
    for picture in pictures:
        assert (artifacts / picture).read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
        assert f"LCD picture: {artifacts / picture}" in out
    cases = {case.get("name"): case for case in ElementTree.parse(tmp_path / "junit.xml").iter("testcase")}
    properties = {name: {p.get("name"): p.get("value") for p in case.iter("property")} for name, case in cases.items()}
    assert properties["test_menu_title"]["tq4.png"] == str(artifacts / "test_suite.py_test_menu_title.png")
    assert properties["test_menu_title"]["tq4.screen"] == "ScreenMainMenu"
    assert '"MAIN MENU" normal plain at 21,0' in properties["test_menu_title"]["tq4.texts"]
    assert properties["test_passes"] == {}


def test_pictures_go_to_pytests_temporary_folder_by_default(tmp_path):
    (tmp_path / "test_suite.py").write_text(FAILING_SUITE)
    done = pytest_run(tmp_path, "-k", "plain_assert")
    assert done.returncode == 1
    picture = tmp_path / "temporary" / "tq4-artifacts" / "test_suite.py_test_plain_assert.png"
    assert f"LCD picture: {picture}" in done.stdout and picture.is_file()


@pytest.mark.parametrize("workers", ["2"])
def test_two_processes(tmp_path, workers):
    (tmp_path / "test_suite.py").write_text(FAILING_SUITE)
    done = pytest_run(tmp_path, "-n", workers, "--tq4-artifacts", str(tmp_path / "artifacts"))
    assert "3 failed, 1 passed" in done.stdout, done.stdout + done.stderr
    assert "gw0 [4] / gw1 [4]" in done.stdout
    assert len(os.listdir(tmp_path / "artifacts")) == 3
