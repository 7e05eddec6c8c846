#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Whole-program start-up of knihy: the time from starting the process to the
first paint of its main window, and the peak resident memory once the window
is up, on a given catalogue. Runs under an X server (xvfb-run).

    first-paint.py --binary build/release/src/ui/knihy --catalogue Knihy.dtb [--runs 5] [--unchanged]
                   [--loans Vypozicky.dtb] [--accessible]

The first paint is the first damage the X server reports on the main window
after it is mapped; the memory is the process's VmHWM read right after it. A
slow start-up shows a small loading window with the same title first: it is
told apart by its width, and the time of its first paint is reported too.

Every run starts on a fresh copy of the catalogue with an empty cache folder
(XDG_CACHE_HOME) of its own: a first start, which sorts. With --unchanged, the
runs share one copy and one cache folder, after one start that is not
counted: each is a start of the same unchanged catalogue, which takes the
order the start before kept. With --loans, each run has that loans file
beside the catalogue (as Vypozicky.dtb). The CPU time the process took up to
the first paint is reported beside the wall time: under a loaded machine it
is the honest figure.

With --accessible, the program runs with its accessibility on, as under a
screen reader: the session's accessibility bus is started first (run the
script on a session bus of its own, tests/support/own-session.sh) and the
program is told to register on it."""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

from Xlib import X, display
from Xlib.ext import damage

TITLE = "Databáza kníh"
ATSPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# The main window is 569 pixels wide inside its border; the loading window is narrower.
MAIN_WINDOW_MIN_WIDTH = 500


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime, fields 14 and 15 of the whole line.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def fresh_folder(catalogue, loans=""):
    workdir = tempfile.mkdtemp(prefix="knihy-paint-")
    if catalogue:
        shutil.copyfile(catalogue, os.path.join(workdir, "Knihy.dtb"))
    if loans:
        shutil.copyfile(loans, os.path.join(workdir, "Vypozicky.dtb"))
    os.mkdir(os.path.join(workdir, "cache"))
    return workdir


def connect():
    # The X server resets when its last client leaves; a run that follows
    # the one before at once may find it still resetting.
    for _ in range(50):
        try:
            return display.Display()
        except Exception:
            time.sleep(0.1)
    return display.Display()


def window_name(d, window):
    """The window's title as UTF-8 (_NET_WM_NAME), whatever the locale the
    script runs in; WM_NAME is in the program's locale's encoding. None for
    a window gone or not named yet."""
    try:
        name = window.get_full_property(d.intern_atom("_NET_WM_NAME"),
                                        d.intern_atom("UTF8_STRING"))
    except Exception:
        return None
    if name is None:
        return None
    value = name.value
    return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)


def one_run(binary, workdir, accessible=False):
    d = connect()
    # A window gone before its watch is made is no error of the measurement.
    d.set_error_handler(lambda *error: None)
    d.damage_query_version()
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    env = dict(os.environ, QT_QPA_PLATFORM="xcb",
               XDG_CACHE_HOME=os.path.join(workdir, "cache"))
    if accessible:
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    start = time.monotonic()
    process = subprocess.Popen([binary], cwd=workdir, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    watched = {}
    first_paint = None
    first_feedback = None
    cpu = None
    deadline = start + 120
    while first_paint is None and time.monotonic() < deadline:
        if d.pending_events() == 0:
            time.sleep(0.001)
            continue
        event = d.next_event()
        if event.type == X.CreateNotify and event.window.id not in watched:
            # Watched from its creation, before it can be drawn: a window
            # watched only once mapped may be painted before the watch
            # begins, and is never reported then. Its name is not set yet;
            # the damage report checks it.
            watched[event.window.id] = event.window.damage_create(damage.DamageReportNonEmpty)
            d.sync()
        elif event.type == X.MapNotify and event.window.id not in watched:
            window = event.window
            name = window_name(d, window)
            if name == TITLE or name is None:
                watched[window.id] = window.damage_create(damage.DamageReportNonEmpty)
                d.sync()
        elif event.type == d.extension_event.DamageNotify and event.drawable.id in watched:
            window = d.create_resource_object("window", event.drawable.id)
            if window_name(d, window) == TITLE:
                now = time.monotonic() - start
                if first_feedback is None:
                    first_feedback = now
                if window.get_geometry().width >= MAIN_WINDOW_MIN_WIDTH:
                    first_paint = now
                    cpu = cpu_seconds(process.pid)
    time.sleep(0.2)
    rss = peak_rss_kib(process.pid)
    process.kill()
    process.wait()
    d.close()
    return first_paint, first_feedback, rss, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--catalogue", default="")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--unchanged", action="store_true")
    parser.add_argument("--loans", default="")
    parser.add_argument("--accessible", action="store_true")
    arguments = parser.parse_args()
    bus = None
    if arguments.accessible:
        bus = subprocess.Popen([ATSPI_BUS_LAUNCHER, "--launch-immediately"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The registry the program announces itself to, answering first.
        time.sleep(1.0)
    binary = os.path.abspath(arguments.binary)
    times, feedbacks, peaks, cpus = [], [], [], []
    shared = None
    if arguments.unchanged:
        shared = fresh_folder(arguments.catalogue, arguments.loans)
        one_run(binary, shared, arguments.accessible)
    try:
        for _ in range(arguments.runs):
            workdir = shared or fresh_folder(arguments.catalogue, arguments.loans)
            try:
                paint, feedback, rss, cpu = one_run(binary, workdir, arguments.accessible)
            finally:
                if shared is None:
                    shutil.rmtree(workdir, ignore_errors=True)
            times.append(paint)
            feedbacks.append(feedback)
            peaks.append(rss)
            cpus.append(cpu)
    finally:
        if shared is not None:
            shutil.rmtree(shared, ignore_errors=True)
        if bus is not None:
            bus.terminate()
            bus.wait()
    books = "empty" if not arguments.catalogue else os.path.basename(arguments.catalogue)
    if arguments.unchanged:
        books += " (unchanged)"
    if arguments.loans:
        books += " with loans " + os.path.basename(arguments.loans)
    if arguments.accessible:
        books += ", accessibility on"
    print(f"{books}: first paint median {statistics.median(times) * 1000:.0f} ms "
          f"(min {min(times) * 1000:.0f}, max {max(times) * 1000:.0f}), "
          f"CPU median {statistics.median(cpus) * 1000:.0f} ms, "
          f"peak RSS {max(peaks) / 1024:.1f} MiB; "
          f"first window painted: median {statistics.median(feedbacks) * 1000:.0f} ms")


if __name__ == "__main__":
    main()
