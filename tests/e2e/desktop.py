# SPDX-License-Identifier: GPL-3.0-or-later
"""A person at a desktop, for the end-to-end tests: starts the real program
under the X server the suite runs in, types and clicks through xdotool, pastes
through the clipboard, and reads what the windows show through the
accessibility tree (what a screen reader would read aloud), the X server and
the files on disk."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib
from Xlib import X, display as xlib_display, protocol

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import catalogue_bytes  # noqa: E402
from xdisplay import Timeout, focus, screenshot, wait_until, window, xdotool  # noqa: E402,F401


class AccessibilityBus:
    """The session's accessibility bus, started once for the suite."""

    def __init__(self):
        self.process = None

    def start(self):
        launcher = "/usr/libexec/at-spi-bus-launcher"
        self.process = subprocess.Popen([launcher, "--launch-immediately"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Asking for the desktop starts the registry that programs announce
        # themselves to; have it answering before the first program starts.
        wait_until(lambda: pyatspi.Registry.getDesktop(0).childCount >= 0, timeout=30,
                   what="the accessibility registry")

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(5)


class Program:
    """One run of the program in its own working directory."""

    def __init__(self, binary, workdir, artifacts):
        self.binary = binary
        self.workdir = workdir
        self.artifacts = artifacts
        self.process = None
        self.output = ""

    def start(self):
        env = dict(os.environ)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_QPA_PLATFORM"] = "xcb"
        env.pop("QT_QPA_PLATFORMTHEME", None)
        self.process = subprocess.Popen([self.binary], cwd=self.workdir, env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return self

    def wait_exit(self, timeout=10.0):
        try:
            self.output, _ = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise Timeout("the program did not end")
        return self.process.returncode

    def running(self):
        return self.process is not None and self.process.poll() is None

    def kill(self):
        if self.running():
            self.process.send_signal(signal.SIGKILL)
            self.process.communicate()

    # --- accessibility ---------------------------------------------------

    def application(self, timeout=30.0):
        name = os.path.basename(self.binary)

        def find():
            # Applications announce themselves on the bus; let those messages in
            # and ask afresh rather than trust a cached list.
            context = GLib.MainContext.default()
            while context.pending():
                context.iteration(False)
            desktop = pyatspi.Registry.getDesktop(0)
            desktop.clearCache()
            for app in desktop:
                if app is not None and app.name == name and app.get_process_id() == self.process.pid:
                    return app
            return None

        return wait_until(find, timeout, what=f"the application {name} on the accessibility bus")

    def window(self, title, timeout=15.0):
        def find():
            for child in self.application(timeout):
                if child is not None and child.name == title and child.getState().contains(pyatspi.STATE_SHOWING):
                    return child
            return None

        return wait_until(find, timeout, what=f"the window '{title}'")

    def windows(self):
        return [w.name for w in self.application() if w is not None and w.getState().contains(pyatspi.STATE_SHOWING)]


def find_all(root, predicate, limit=100000):
    """Every accessible below root that satisfies predicate, in tree order."""
    found = []
    stack = [root]
    while stack and len(found) < limit:
        node = stack.pop()
        if node is None:
            continue
        try:
            if predicate(node):
                found.append(node)
            role = node.getRole()
            if role in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST) and node is not root:
                # Lists are read through their own helpers; their cells are many.
                continue
            stack.extend(reversed([node.getChildAtIndex(i) for i in range(node.childCount)]))
        except Exception:
            continue
    return found


def find(root, role=None, name=None, showing=True):
    def matches(node):
        if role is not None and node.getRole() != role:
            return False
        if name is not None and node.name != name:
            return False
        if showing and not node.getState().contains(pyatspi.STATE_SHOWING):
            return False
        return True

    nodes = find_all(root, matches, limit=1)
    if not nodes:
        raise LookupError(f"nothing with role {role} and name {name!r}")
    return nodes[0]


def state(node, which):
    return node.getState().contains(which)


class Keyboard:
    """Keys and text through the X server, as from a real keyboard."""

    @staticmethod
    def key(*keys, delay_ms=30):
        xdotool("key", "--delay", str(delay_ms), *keys)

    @staticmethod
    def type(text, delay_ms=20):
        xdotool("type", "--delay", str(delay_ms), "--", text)

    @staticmethod
    def paste(text):
        """Puts text on the clipboard and pastes it with Ctrl+V, as people enter
        text they copied; xdotool cannot type every capital with a diacritic."""
        clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-loops", "1", "-quiet"],
                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        clip.stdin.write(text.encode("utf-8"))
        clip.stdin.close()
        time.sleep(0.2)
        Keyboard.key("ctrl+v")
        try:
            clip.wait(5)
        except subprocess.TimeoutExpired:
            clip.kill()


class Mouse:
    @staticmethod
    def click_at(x, y, button=1):
        # No --sync: it waits for the pointer to move, forever when it is already there.
        xdotool("mousemove", str(int(x)), str(int(y)), "click", str(button))

    @staticmethod
    def click(node, dx=None, dy=None):
        """Clicks the middle of an accessible's extents on the screen, or a point
        dx, dy inside it."""
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        x = extents.x + (extents.width // 2 if dx is None else dx)
        y = extents.y + (extents.height // 2 if dy is None else dy)
        Mouse.click_at(x, y)


class Screen:
    @staticmethod
    def shot(path, window_title=None):
        """A PNG of the whole screen, or of the window with this title."""
        target = "root"
        if window_title:
            try:
                target = window(window_title)
            except LookupError:
                pass
        return screenshot(path, target)


def focus_window(title):
    """Gives the window with this title the keyboard focus, as a click on it would."""
    focus(window(title))


class WindowManagerRequests:
    """What a window manager sends when the user clicks a window's close box."""

    def __init__(self):
        self.display = xlib_display.Display()

    def close(self, window_title):
        target = self.display.create_resource_object("window", int(window(window_title)))
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=target, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        target.send_event(event, event_mask=X.NoEventMask)
        self.display.flush()


class Workspace:
    """A fresh temporary directory for one test's data file."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="knihy-e2e-")

    def file(self, name="Knihy.dtb"):
        return os.path.join(self.path, name)

    def read(self, name="Knihy.dtb"):
        with open(self.file(name), "rb") as f:
            return f.read()

    def write(self, data, name="Knihy.dtb"):
        with open(self.file(name), "wb") as f:
            f.write(data)

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


class BellRecorder:
    """Counts the X bell requests one program sends, through the RECORD
    extension: the beep a person would hear from it. The program is known by
    one of its windows."""

    # The bits of a resource id that a client chooses; the rest name the client.
    CLIENT_BITS = 0x1FFFFF

    def __init__(self, window_title):
        import threading
        from Xlib.ext import record

        self._count = 0
        self._lock = threading.Lock()
        self._client = int(window(window_title)) & ~self.CLIENT_BITS
        self._display = xlib_display.Display()
        self._context = self._display.record_create_context(0, [record.AllClients], [{
            "core_requests": (104, 104),  # Bell
            "core_replies": (0, 0), "ext_requests": (0, 0, 0, 0), "ext_replies": (0, 0, 0, 0),
            "delivered_events": (0, 0), "device_events": (0, 0), "errors": (0, 0),
            "client_started": False, "client_died": False}])

        def received(reply):
            if (reply.category == record.FromClient and reply.data and reply.data[0] == 104
                    and reply.id_base & ~BellRecorder.CLIENT_BITS == self._client):
                with self._lock:
                    self._count += 1

        thread = threading.Thread(target=lambda: self._display.record_enable_context(self._context, received),
                                  daemon=True)
        thread.start()
        time.sleep(0.3)

    def count(self):
        with self._lock:
            return self._count


class Catalogue:
    """Data files written byte by byte, as the program stores them."""

    record = staticmethod(catalogue_bytes.record)
    batch = staticmethod(catalogue_bytes.batch)

    @staticmethod
    def file(books):
        return catalogue_bytes.catalogue(books)
