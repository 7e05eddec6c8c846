#!/usr/bin/python3
"""Whole-program start-up of knihy: the time from starting the process to the
first paint of its main window, and the peak resident memory once the window
is up, on a given catalogue. Runs under an X server (xvfb-run).

    first-paint.py --binary build/release/src/ui/knihy --catalogue Knihy.dtb [--runs 5]

The first paint is the first damage the X server reports on the main window
after it is mapped; the memory is the process's VmHWM read right after it."""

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


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def one_run(binary, catalogue):
    workdir = tempfile.mkdtemp(prefix="knihy-paint-")
    try:
        if catalogue:
            shutil.copyfile(catalogue, os.path.join(workdir, "Knihy.dtb"))
        d = display.Display()
        d.damage_query_version()
        root = d.screen().root
        root.change_attributes(event_mask=X.SubstructureNotifyMask)
        d.sync()
        env = dict(os.environ, QT_QPA_PLATFORM="xcb")
        start = time.monotonic()
        process = subprocess.Popen([binary], cwd=workdir, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        watched = {}
        first_paint = None
        deadline = start + 120
        while first_paint is None and time.monotonic() < deadline:
            while d.pending_events() == 0 and time.monotonic() < deadline:
                time.sleep(0.001)
            event = d.next_event()
            if event.type == X.MapNotify and event.window.id not in watched:
                window = event.window
                try:
                    name = window.get_wm_name()
                except Exception:
                    name = None
                if name == TITLE or name is None:
                    watched[window.id] = window.damage_create(damage.DamageReportNonEmpty)
                    d.sync()
            elif event.type == d.extension_event.DamageNotify and event.drawable.id in watched:
                if d.create_resource_object("window", event.drawable.id).get_wm_name() == TITLE:
                    first_paint = time.monotonic() - start
        time.sleep(0.2)
        rss = peak_rss_kib(process.pid)
        process.kill()
        process.wait()
        d.close()
        return first_paint, rss
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--catalogue", default="")
    parser.add_argument("--runs", type=int, default=5)
    arguments = parser.parse_args()
    times, peaks = [], []
    for _ in range(arguments.runs):
        paint, rss = one_run(os.path.abspath(arguments.binary), arguments.catalogue)
        times.append(paint)
        peaks.append(rss)
    books = "empty" if not arguments.catalogue else os.path.basename(arguments.catalogue)
    print(f"{books}: first paint median {statistics.median(times) * 1000:.0f} ms "
          f"(min {min(times) * 1000:.0f}, max {max(times) * 1000:.0f}), "
          f"peak RSS {max(peaks) / 1024:.1f} MiB")


if __name__ == "__main__":
    main()
