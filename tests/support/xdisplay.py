# SPDX-License-Identifier: GPL-3.0-or-later
"""The X display a test script runs under (xvfb-run): windows found by their
title, keys and the pointer through xdotool, pictures through ImageMagick's
import. Shared by the scripts that start the program on a display."""

import subprocess
import time


class Timeout(AssertionError):
    pass


def run(*command, **kwargs):
    """What a command prints, without the line break at the end; a command
    that fails raises CalledProcessError."""
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout.strip()


def xdotool(*arguments):
    return run("xdotool", *arguments)


def close_with_alt_f4(process, timeout=15):
    """Closes the focused window with Alt+F4, as a user does, and gives the
    program's exit code."""
    xdotool("key", "alt+F4")
    return process.wait(timeout=timeout)


def kill_if_running(process):
    """Ends a program that a failed step left running."""
    if process.poll() is None:
        process.kill()
        process.wait()


def wait_until(predicate, timeout=10.0, interval=0.05, what="condition"):
    """The first true value of predicate(), asked again until the timeout;
    an exception from it counts as not yet (what is on the screen changes
    under the script)."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = predicate()
            if value:
                return value
        except Exception as error:
            last_error = error
        time.sleep(interval)
    raise Timeout(f"timed out waiting for {what}" + (f" ({last_error})" if last_error else ""))


def windows(title):
    """The ids of the visible windows with exactly this title, bottom to top."""
    # xdotool ends with 1 when it finds none.
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           capture_output=True, text=True)
    return found.stdout.split()


def window(title):
    """The topmost visible window with this title."""
    ids = windows(title)
    if not ids:
        raise LookupError(f"no window {title!r}")
    return ids[-1]


def wait_for_window(title, timeout=20.0, process=None):
    """The window with this title once it shows; `process`, the program that
    is to show it, must not end before."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process is not None and process.poll() is not None:
            raise AssertionError(f"the program ended with {process.returncode} "
                                 f"before its window {title!r} showed")
        ids = windows(title)
        if ids:
            return ids[-1]
        time.sleep(0.1)
    raise Timeout(f"no window titled {title!r} within {timeout} s")


def focus(window_id):
    """Gives the window the keyboard focus, as a click on it would."""
    xdotool("windowfocus", "--sync", window_id)


def geometry(window_id):
    """The window's x, y, width and height on the screen."""
    shell = xdotool("getwindowgeometry", "--shell", window_id)
    values = dict(line.split("=", 1) for line in shell.splitlines() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def screenshot(path, window_id="root", area=None, settle=0.0):
    """A PNG of the window (by default the whole screen), or of `area` (x, y,
    width, height) of the whole screen, which takes in menus and message
    boxes too. `settle` seconds first let the program finish painting."""
    time.sleep(settle)
    if area is None:
        run("import", "-window", window_id, path)
    else:
        x, y, width, height = area
        run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", path)
    print("screenshot:", path)
    return path
