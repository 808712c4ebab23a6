#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The simulator as a screen reader sees it, through AT-SPI (run under dbus-run-session):
the accessible tree's roles and names, the Tab order, the LCD's text on the main display,
the main menu, display setup, the code lock and the French main menu, reached by pressing
the window's controls through their AT-SPI actions; one announcement when the screen
changes. Prints how long reading the LCD's text takes while the instrument runs. Then a
French window (--lang fr on a French desktop): the application's locale as AT-SPI asks it,
the LED, the LCD and the main display named and said in French.

Usage: accessibility_atspi.py TQ4SIM"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

from atspi_tree import find_app, walk
from xvfb import Xvfb

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

TITLE = "Corvane Meridel TQ-4"
# Generous: the sanitizer build on a shared machine.
WAIT = 30.0
failures = []
# Replies that did not come within Atspi's timeout, asked again.
lost_replies = [0]


def ask(call):
    """A call to the simulator, asked again (at most three times) when its reply is lost:
    under a heavily loaded sanitizer build libatspi now and then reports a reply that never
    came while the simulator goes on answering the next calls."""
    for attempt in range(4):
        try:
            return call()
        except GLib.Error as error:
            if "Did not receive a reply" not in str(error) or attempt == 3:
                raise
            lost_replies[0] += 1


def fail(message):
    raise SystemExit("accessibility_atspi: " + message)


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message, file=sys.stderr)


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, condition, timeout=WAIT):
    end = time.time() + timeout
    while time.time() < end:
        pump()
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def role(node):
    return node.get_role_name()


class Window:
    def __init__(self, app):
        self.app = app
        self.frame = app.get_child_at_index(0)
        self.nodes = {}
        for node in walk(self.frame):
            self.nodes.setdefault((role(node), node.get_name()), node)
        self.lcd = next(n for n in walk(self.frame) if role(n) == "text")

    def get(self, role_name, name):
        node = self.nodes.get((role_name, name))
        if node is None:
            fail("no %s named %r in the tree" % (role_name, name))
        return node

    def press(self, name, changes=True):
        """Presses a button through its first action (press); waits for the LCD's text to
        change when it should."""
        before = self.text()
        node = self.nodes.get(("push button", name))
        if node is None:
            fail("no button %r" % name)
        ask(lambda: node.do_action(0))
        if changes:
            wait_for("the LCD to change after %s (it shows %r)" % (name, before), lambda: self.text() != before)

    def text(self):
        return ask(lambda: self.lcd.get_text(0, -1))

    def title(self):
        return ask(self.lcd.get_name)

    def focused(self):
        for node in walk(self.frame):
            if node.get_state_set().contains(Atspi.StateType.FOCUSED):
                return node.get_name()
        return None


def application_locale(pid):
    """The locale the application with that process id tells through AT-SPI's Application
    interface (GetLocale; Qt answers with QLocale(), which the window sets)."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    try:
        names = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                              None, None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        for name in names:
            if not name.startswith(":"):
                continue
            try:
                owner = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                      "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), None,
                                      Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
                if owner != pid:
                    continue
                return bus.call_sync(name, "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Application", "GetLocale",
                                     GLib.Variant("(u)", (0,)), None, Gio.DBusCallFlags.NONE, 8000, None).unpack()[0]
            except GLib.Error:
                continue
    finally:
        bus.close_sync(None)
    return None


def run_french(proc):
    """The window in French: its speech's words and its locale, whatever the LCD's language."""
    app = wait_for("the French simulator on the accessibility bus", lambda: find_app(proc.pid))
    window = Window(app)
    locale = application_locale(proc.pid)
    print("French window: the application's locale %r" % locale)
    check(locale is not None and locale.startswith("fr"), "the French window's locale: %r" % locale)
    check(window.title() == "LCD vide", "the French window's LCD before power-on: %r" % window.title())
    led = next(n for n in walk(window.frame) if role(n) == "label" and n.get_name().startswith("LED "))
    check(led.get_name() == "LED rouge", "the French window's LED: %r" % led.get_name())
    window.press("ON", changes=False)
    wait_for("the main display, in French", lambda: window.title() == "Affichage principal")
    text = window.text()
    print("French window, main display: %r" % text)
    check(re.fullmatch(r"[+-]\d+(\.\d)? g, échelle de la barre 6 g, crête [+-]\d+\.\d g, maximum temporaire "
                       r"[+-]\d+\.\d g, minimum temporaire [+-]\d+\.\d g, cycles \d+ et \d+", text) is not None,
          "the French main display %r" % text)
    check(ask(lambda: window.lcd.get_attribute_run(0, False)[0].get("language")) == "fr",
          "the French window's sentence is marked fr")
    # The English LCD's own words stay English; the knob's menu title is the LCD's.
    window.press("Bouton rotatif")
    wait_for("the main menu", lambda: window.title() == "MAIN MENU")
    check(ask(lambda: window.lcd.get_attribute_run(0, False)[0].get("language")) == "en",
          "the English LCD's words are marked en in the French window")
    window.press("OFF", changes=False)


def main():
    if len(sys.argv) != 2:
        fail("usage: accessibility_atspi.py TQ4SIM")
    sim = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder, Xvfb() as display:
        env = dict(os.environ, DISPLAY=display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   XDG_RUNTIME_DIR=folder)
        env.pop("QT_QPA_PLATFORM", None)
        os.environ["DISPLAY"] = display
        # An English desktop for the first window; a French one, and --lang fr, for the second.
        english = dict(env, LANG="C.UTF-8")
        french = dict(env, LANG="fr_FR.UTF-8")
        for variable in ["LANGUAGE", "LC_ALL", "LC_MESSAGES"]:
            english.pop(variable, None)
            french.pop(variable, None)
        proc = subprocess.Popen([sim], env=english)
        try:
            run(proc, display)
            proc.terminate()
            proc.wait(20)
            proc = subprocess.Popen([sim, "--lang", "fr"], env=french)
            run_french(proc)
        except BaseException:
            if os.environ.get("A11Y_DEBUG"):
                subprocess.run(["gdb", "-p", str(proc.pid), "-batch", "-ex", "thread apply all bt 30"])
            raise
        finally:
            proc.terminate()
            try:
                proc.wait(20)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
    if lost_replies[0]:
        print("accessibility_atspi: %d lost replies asked again" % lost_replies[0])
    if failures:
        fail("%d check(s) failed" % len(failures))
    print("accessibility_atspi: passed")


def run(proc, display):
    Atspi.set_timeout(8000, 15000)
    app = wait_for("the simulator on the accessibility bus", lambda: find_app(proc.pid))
    window = Window(app)
    locale = application_locale(proc.pid)
    print("the application's locale: %r" % locale)
    check(locale is not None and not locale.startswith("fr"), "the English window's locale: %r" % locale)

    # The tree: the window, the LCD and the LED spoken, the controls named, the hidden
    # calibration buttons absent.
    check(role(window.frame) == "frame" and window.frame.get_name() == TITLE,
          "top level: %s %r" % (role(window.frame), window.frame.get_name()))
    tree = [(role(n), n.get_name()) for n in walk(window.frame)]
    print("accessible tree:")
    def show(node, depth):
        print("  " * depth + "%s %r" % (role(node), node.get_name()))
        for i in range(node.get_child_count()):
            show(node.get_child_at_index(i), depth + 1)

    show(window.frame, 1)
    for wanted in [("label", "LED red"), ("text", "LCD blank"), ("slider", "GForce Y"), ("slider", "GForce Z"),
                   ("push button", "F1 key"), ("push button", "Knob"), ("push button", "F2 key"),
                   ("push button", "ON"), ("push button", "OFF"), ("push button", "Clockwise"),
                   ("push button", "AntiClockwise"), ("push button", "1G"), ("push button", "Down"),
                   ("check box", "Calibrate"), ("check box", "KeyFast")]:
        check(wanted in tree, "%s %r in the tree" % wanted)
    check(not any(name.startswith("Calibrate ") for _, name in tree), "the hidden calibration buttons are exposed")
    check(not any(r == "slider" and name == "" for r, name in tree), "an unnamed slider")
    slider = window.get("slider", "GForce Y")
    labels = [rel.get_target(0) for rel in slider.get_relation_set()
              if rel.get_relation_type() == Atspi.RelationType.LABELLED_BY]
    check(len(labels) == 1 and labels[0].get_name() == "GForce Y" and role(labels[0]) == "label",
          "GForce Y is labelled by its label")
    check(slider.get_description() == "2048 counts (0 to 4096)", "slider value text: %r" % slider.get_description())
    check(window.get("push button", "ON").get_description() != "", "ON has a description")

    # Tab order, from ON where the window starts.
    wid = subprocess.run(["xdotool", "search", "--sync", "--name", TITLE], capture_output=True, text=True,
                         timeout=WAIT).stdout.split()
    if not wid:
        fail("no X window")
    subprocess.run(["xdotool", "windowfocus", "--sync", wid[0]], check=False, timeout=WAIT)
    wait_for("the focus on ON", lambda: window.focused() == "ON")
    order = ["ON"]
    for _ in range(16):
        subprocess.run(["xdotool", "key", "Tab"], check=True, timeout=WAIT)
        last = order[-1]
        order.append(wait_for("the focus to move from %s" % last,
                              lambda: (lambda f: f if f and f != last else None)(window.focused())))
    expected = ["ON", "OFF", "GForce Y", "GForce Z", "1G", "0G", "Left", "Right", "Down", "Calibrate", "KeyFast",
                "F1 key", "Knob", "F2 key", "Clockwise", "AntiClockwise", "ON"]
    check(order == expected, "Tab order %s" % order)

    # Events: name changes (the LCD's on a new screen) and text changes. The callback calls
    # nothing back: libatspi may run it while it waits for a reply of its own.
    events = []

    def on_event(event):
        events.append((event.type, event.source, event.any_data))

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:property-change:accessible-name")
    listener.register("object:text-changed")
    listener.register("object:state-changed:showing")

    # ON: the splash, then the main display's reading.
    window.press("ON", changes=False)
    wait_for("the main display", lambda: window.title() == "Main display")
    led = next(n for n in walk(window.frame) if role(n) == "label" and n.get_name().startswith("LED "))
    check(led.get_name() == "LED dark red", "LED after power-on: %r" % led.get_name())
    main_text = window.text()
    print("LCD, main display: %r" % main_text)
    check(re.fullmatch(r"[+-]\d+(\.\d)? g, bar scale 6 g, peak [+-]\d+\.\d g, temporary maximum [+-]\d+\.\d g, "
                       r"temporary minimum [+-]\d+\.\d g, cycles \d+ and \d+", main_text) is not None,
          "main display text %r" % main_text)

    # How long one query of the LCD's text takes while the instrument runs: answered in the
    # run loop's event pump. Cached while the frame stays; read again after it changed.
    times = []
    for _ in range(40):
        start = time.perf_counter()
        window.lcd.get_text(0, -1)
        times.append((time.perf_counter() - start) * 1000)
    fresh = []
    value = slider  # its Value interface
    for step in range(8):
        before = window.text()
        ask(lambda: value.set_current_value(2048 + 60 * (step + 1)))
        # A few passes: the reading drawn anew; the first query after it lists the texts.
        time.sleep(0.25)
        start = time.perf_counter()
        after = window.text()
        fresh.append((time.perf_counter() - start) * 1000)
        check(after != before, "the reading follows the slider moved through AT-SPI")
    ask(lambda: value.set_current_value(2048))
    print("query time: LCD text unchanged median %.1f ms, max %.1f ms (40 queries); "
          "first query after the reading changed median %.1f ms, max %.1f ms (8 slider moves)"
          % (statistics.median(times), max(times), statistics.median(fresh), max(fresh)))

    def quiet(seconds=2.5, longest=30.0):
        # Until the notification has told nothing for a while: on a loaded machine the
        # reading the slider's return changed is told seconds later.
        end = time.time() + longest
        while time.time() < end:
            count = len(events)
            time.sleep(seconds)
            pump()
            if len(events) == count:
                return

    # The knob pressed through AT-SPI opens the main menu: its title announced once (the
    # reading the slider's return changed told before).
    quiet()
    events.clear()
    window.press("Knob")
    wait_for("the main menu", lambda: window.title() == "MAIN MENU")
    quiet()
    # Told through the notification under the status bar, once, with the menu's title and
    # item; the LCD's own name follows without an event of its own (Orca would not speak it).
    shown = [source for kind, source, data in events
             if kind.startswith("object:state-changed:showing") and role(source) == "notification"]
    # The words of each as its name changed (asked afterwards, every one would say the last).
    named = [data for kind, source, data in events
             if kind.startswith("object:property-change:accessible-name") and isinstance(data, str)
             and role(source) == "notification"]
    told = named if len(named) == len(shown) else [ask(source.get_name) for source in shown]
    print("announced after the knob: %s" % told)
    check(told == ["MAIN MENU, EXIT MENU"], "one announcement of the main menu: %s" % told)
    notification = shown[0] if shown else None
    if notification is not None:
        check(role(notification.get_parent()) == "status bar", "the notification's parent is the status bar")
    menu_text = window.text()
    print("LCD, main menu: %r" % menu_text)
    check(re.fullmatch(r"MAIN MENU\n[A-Z-]+( [A-Z-]+)?", menu_text) is not None, "main menu text %r" % menu_text)
    # Every character has its place on the LCD (a review of the window reads the lines): the
    # title's above the item's, both inside the LCD.
    lcd_box = window.lcd.get_extents(Atspi.CoordType.SCREEN)
    first = ask(lambda: window.lcd.get_character_extents(0, Atspi.CoordType.SCREEN))
    item = ask(lambda: window.lcd.get_character_extents(len("MAIN MENU\n"), Atspi.CoordType.SCREEN))
    inside = lambda e: (e.width > 0 and e.height > 0 and lcd_box.x <= e.x and e.x + e.width <= lcd_box.x + lcd_box.width
                        and lcd_box.y <= e.y and e.y + e.height <= lcd_box.y + lcd_box.height)
    check(inside(first) and inside(item) and item.y > first.y,
          "character extents: title %s, item %s, LCD %s" % ((first.x, first.y, first.width, first.height),
                                                            (item.x, item.y, item.width, item.height),
                                                            (lcd_box.x, lcd_box.y, lcd_box.width, lcd_box.height)))
    check(ask(lambda: window.lcd.get_attribute_run(0, False)[0].get("language")) == "en", "English screens are marked en")

    # Display setup: the second item.
    window.press("Clockwise")
    check(window.text() == "MAIN MENU\nDISPLAY SETUP", "menu after a clockwise turn: %r" % window.text())
    window.press("Knob")
    wait_for("display setup", lambda: window.title() == "DISP SETUP")
    setup_text = window.text()
    print("LCD, display setup: %r" % setup_text)
    check(re.fullmatch(r"DISP SETUP\n\*\*\* DONE \*\*\*, selected\nADJ CONTRAST\nBACKLIGHT: (ON|OFF)\nLANG: ENGLISH",
                       setup_text) is not None, "display setup text %r" % setup_text)

    # French: the language row, its value turned, then back to the main menu.
    for key in ["Clockwise", "Clockwise", "Clockwise", "Knob", "Clockwise", "Knob",
                "AntiClockwise", "AntiClockwise", "AntiClockwise", "Knob"]:
        window.press(key)
    wait_for("the French main menu", lambda: window.title() == "MENU PRIN")
    french = window.text()
    print("LCD, French main menu: %r" % french)
    check(re.fullmatch(r"MENU PRIN\nCONFIG AFFICH", french) is not None, "French main menu %r" % french)
    check(ask(lambda: window.lcd.get_attribute_run(0, False)[0].get("language")) == "fr", "French screens are marked fr")

    # The code lock, from the G-force setup's code row: the current code asked for first.
    window.press("Clockwise")
    window.press("Knob")
    wait_for("the G-force setup (the LCD shows %r)" % window.text(), lambda: window.title().startswith("CONFIG F"))
    for key in ["F2 key"] * 5 + ["Knob"]:
        window.press(key)
    lock = window.text()
    print("LCD, code lock: %r" % lock)
    check(re.fullmatch(r"ENTRER CODE\nACTUEL\n0 0 0 0, digit 1 of 4: 0", lock) is not None, "code lock %r" % lock)

    window.press("OFF", changes=False)


if __name__ == "__main__":
    main()
