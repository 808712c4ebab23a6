#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""An Xvfb of a test's own, started and stopped in one place for every test on a real X server.

Xvfb picks a free display itself and says which once it accepts connections (-displayfd: no
race with other servers starting). Stopping it ends it with SIGTERM, so that it removes its
lock file (/tmp/.X<n>-lock) and its socket (/tmp/.X11-unix/X<n>); when it has to be killed,
they are removed here. Should the test itself be killed, the server gets SIGTERM from the
kernel (the parent-death signal) and still cleans up after itself. (Debian's Xvfb makes no
lock file when it picks its display; the socket alone is left by a killed server.)

In Python:
    with xvfb.Xvfb() as display:      # ":12"
        ...
From a shell script (the command runs with DISPLAY set; its exit status is returned):
    python3 xvfb.py -- COMMAND [ARGS...]"""
import ctypes
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

SCREEN = "1024x768x24"
START_SECONDS = 30  # generous: the machine may be busy with sanitizer builds
STOP_SECONDS = 10
PR_SET_PDEATHSIG = 1


def _die_with_parent():
    """Runs in the child before Xvfb starts: SIGTERM to it when the test's process ends."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


class Xvfb:
    """A context manager: an Xvfb server for the block, its display name (":<n>") as value."""

    def __init__(self, screen=SCREEN):
        self.screen = screen
        self.proc = None
        self.number = None
        self.files = {}

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        """Starts the server and returns its display name once it accepts connections."""
        read, write = os.pipe()
        self.log = tempfile.TemporaryFile()  # unlinked at once: nothing is left behind
        try:
            self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", self.screen,
                                          "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                         stderr=self.log, preexec_fn=_die_with_parent)
        except BaseException:
            os.close(read)
            self.log.close()
            raise
        finally:
            os.close(write)
        try:
            self.number = self._read_number(read)
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read)
        self.files = identities(server_files(self.number))
        return ":%d" % self.number

    def _read_number(self, read):
        text = b""
        deadline = time.monotonic() + START_SECONDS
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read], [], [], left)[0]:
                break
            chunk = os.read(read, 16)
            if not chunk:
                break
            text += chunk
        if not text.strip().isdigit():
            self.log.seek(0)
            said = self.log.read().decode(errors="replace").strip()
            raise RuntimeError("Xvfb did not start" + (": " + said if said else ""))
        return int(text)

    def stop(self):
        """Ends the server and leaves no lock file or socket of it in /tmp."""
        if self.proc is None:
            return
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(STOP_SECONDS)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        # A server that ended cleanly has removed them; one that was killed has not.
        for path, identity in identities(self.files).items():
            if identity == self.files[path]:
                try:
                    os.unlink(path)
                except FileNotFoundError:
                    pass
        self.proc = None
        self.log.close()


def server_files(number):
    """The lock file and the socket of display <number>."""
    return ["/tmp/.X%d-lock" % number, "/tmp/.X11-unix/X%d" % number]


def identities(paths):
    """Each of paths that exists, with its (device, inode): a file a later server made under
    the same name is another file."""
    found = {}
    for path in paths:
        try:
            info = os.lstat(path)
        except FileNotFoundError:
            continue
        found[path] = (info.st_dev, info.st_ino)
    return found


def run(command):
    """Runs command with DISPLAY on an Xvfb of its own; returns its exit status. SIGTERM, SIGINT
    and SIGHUP are passed on to the command, and the server is stopped after it in every case."""
    with Xvfb() as display:
        child = subprocess.Popen(command, env=dict(os.environ, DISPLAY=display, TQ4_XVFB_DISPLAY=display))

        def pass_on(signum, _frame):
            child.send_signal(signum)

        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(signum, pass_on)
        status = child.wait()
    return status if status >= 0 else 128 - status


def main(argv):
    if len(argv) < 3 or argv[1] != "--":
        print("usage: xvfb.py -- COMMAND [ARGS...]", file=sys.stderr)
        return 2
    try:
        return run(argv[2:])
    except (OSError, RuntimeError) as error:
        print("xvfb.py: %s" % error, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
