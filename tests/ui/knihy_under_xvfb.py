#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the real program on a small catalogue under a virtual X display,
photographs its window on each page and ends it with Alt+F4. Then starts it
once more under each widget style the machine has (Fusion, Windows, and the
Adwaita platform theme light and dark where adwaita-qt6 is installed), and
under Fusion with fonts half as large again, and photographs the list page,
the new-book page and the find dialog, into a directory of the screenshot
directory named after the run.

Usage (inside an X session such as xvfb-run):
    knihy_under_xvfb.py <knihy executable> <screenshot directory>

Fails when the window does not appear with the right title and size, when
the program does not end on Alt+F4 with exit code 0, or when it wrote
anything but its data file. Under another style the window may be larger
than laid out, never smaller.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from catalogue_bytes import catalogue  # noqa: E402
from xdisplay import (close_with_alt_f4, focus, geometry, kill_if_running, screenshot,  # noqa: E402
                      wait_for_window, xdotool)

# Give the program a moment to finish painting before each picture.
SETTLE = 0.7

BOOKS = [
    # autor, nazov, vydavatel, rok, strany, cena, oblast, podoblast, kluce, anotacia
    ("Čapek, Karel", "Válka s mloky", "Fragment", 1936, 280, 199, 1, 12,
     "mloky\r\nsatira", "Antiutopický román o objavení mlokov, ktorí sa naučia pracovať."),
    ("Dobšinský, Pavol", "Prostonárodné slovenské povesti", "Tatran", 1880, 512, 350, 3, 8,
     "rozprávky", "Zbierka slovenských ľudových rozprávok."),
    ("Hviezdoslav, Pavol Országh", "Hájnikova žena", "Tatran", 1886, 190, 120, 1, 9,
     "poézia", "Epická báseň zo slovenských hôr."),
    ("Kernighan, Brian W.", "The C Programming Language", "Prentice Hall", 1988, 272, 890, 2, 10,
     "C\r\nprogramovanie", "Klasická učebnica jazyka C."),
    ("Tatarka, Dominik", "Panna zázračnica", "Slovenský spisovateľ", 1944, 150, 95, 1, 11,
     "nadrealizmus", "Novela o mladej žene v čase vojny."),
    ("Verne, Jules", "Cesta okolo sveta za 80 dní", "Mladé letá", 1872, 240, 150, 3, 5,
     "dobrodružstvo", "Phileas Fogg sa stavil, že obíde svet za osemdesiat dní."),
    ("Anonym", "Zápisky", "", -5, 0, -7, 0, 0, "", ""),
]


# The runs besides the default one: the directory of their pictures, what
# they set in the environment, and the style plugin they need (None: built
# into Qt).
STYLES = [("Fusion", {"QT_STYLE_OVERRIDE": "Fusion"}, None),
          ("Windows", {"QT_STYLE_OVERRIDE": "Windows"}, None),
          ("Adwaita", {"QT_STYLE_OVERRIDE": "Adwaita"}, "adwaita"),
          ("Adwaita-Dark", {"QT_STYLE_OVERRIDE": "Adwaita-Dark"}, "adwaita"),
          ("Fusion-large-font", {"QT_STYLE_OVERRIDE": "Fusion", "QT_FONT_DPI": "144"}, None)]


def style_installed(plugin):
    if plugin is None:
        return True
    return bool(glob.glob(f"/usr/lib/*/qt6/plugins/styles/*{plugin}*.so"))


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    program = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2])
    os.makedirs(shots, exist_ok=True)
    # Held open for the whole run: the X server resets, and turns clients
    # away for a moment, whenever its last client leaves, as it would
    # between two runs of the program.
    keep_server = subprocess.Popen(["xprop", "-root", "-spy"], stdout=subprocess.DEVNULL)
    try:
        run_default(program, shots)
        for style, settings, plugin in STYLES:
            if not style_installed(plugin):
                print(f"the {style} style is not installed: no pictures under it")
                continue
            run_styled(program, os.path.join(shots, style), style, settings)
    finally:
        keep_server.terminate()
        keep_server.wait()
    print("ok")


def run_styled(program, shots, style, settings):
    """The pages and the find dialog under `settings`: Alt+F4 ends the program
    from the find dialog too, so the dialog is photographed in a run of its
    own."""
    os.makedirs(shots, exist_ok=True)

    def pages(process, window):
        xdotool("key", "--delay", "80", "Down", "Down")
        screenshot(os.path.join(shots, "zoznam-knih.png"), window, settle=SETTLE)
        xdotool("key", "ctrl+n")
        xdotool("type", "--delay", "30", "Šikula, Ľudo")
        xdotool("key", "Tab")
        xdotool("type", "--delay", "30", "Ako sa robí kniha")
        screenshot(os.path.join(shots, "nova-kniha.png"), window, settle=SETTLE)

    def find_dialog(process, window):
        xdotool("key", "ctrl+f")
        find = wait_for_window("Vyhľadať", 10, process)
        _, _, width, height = geometry(find)
        print(f"{style}: find dialog {width}x{height}")
        if width < 185 or height < 177:
            raise SystemExit(f"under {style} the find dialog shrank to {width}x{height}")
        xdotool("type", "--delay", "30", "Tatran")
        screenshot(os.path.join(shots, "vyhladat.png"), find, settle=SETTLE)

    for steps in (pages, find_dialog):
        work = tempfile.mkdtemp(prefix="knihy-xvfb-")
        try:
            with open(os.path.join(work, "Knihy.dtb"), "wb") as out:
                out.write(catalogue(BOOKS))
            environment = dict(os.environ, **settings)
            process = subprocess.Popen([program], cwd=work, env=environment)
            try:
                window = wait_for_window("Databáza kníh", 20, process)
                _, _, width, height = geometry(window)
                print(f"{style}: window {width}x{height}")
                if width < 569 or height < 303:
                    raise SystemExit(f"under {style} the window shrank to {width}x{height}")
                focus(window)
                steps(process, window)
                code = close_with_alt_f4(process)
            finally:
                kill_if_running(process)
            if code != 0:
                raise SystemExit(f"under {style} the program ended with exit code {code}")
        finally:
            shutil.rmtree(work, ignore_errors=True)


def run_default(program, shots):
    work = tempfile.mkdtemp(prefix="knihy-xvfb-")
    try:
        data = catalogue(BOOKS)
        data_file = os.path.join(work, "Knihy.dtb")
        with open(data_file, "wb") as out:
            out.write(data)

        process = subprocess.Popen([program], cwd=work)
        try:
            window = wait_for_window("Databáza kníh", 20, process)
            x, y, width, height = geometry(window)
            print(f"window {window}: {width}x{height} at {x},{y}")
            if width != 569:
                raise SystemExit(f"the window is not 569 pixels wide but {width}")
            focus(window)
            screenshot(os.path.join(shots, "zoznam-knih.png"), window, settle=SETTLE)
            around = (max(0, x - 20), max(0, y - 20), width + 240, height + 160)

            # The menu with its shortcuts, then the "O programe" box.
            xdotool("mousemove", "--window", window, "25", "8", "click", "1")
            screenshot(os.path.join(shots, "menu-databaza.png"), area=around, settle=SETTLE)
            # The first Escape closes the menu, the second leaves the menu bar.
            xdotool("key", "--delay", "100", "Escape", "Escape")
            xdotool("mousemove", "--window", window, "100", "8", "click", "1")
            screenshot(os.path.join(shots, "o-programe.png"), area=around, settle=SETTLE)
            xdotool("key", "Return")
            # Back to the main window once the box has gone.
            time.sleep(0.5)
            focus(window)
            time.sleep(0.3)

            # Down twice: the third book's details show under the list.
            xdotool("key", "--delay", "80", "Down", "Down")
            screenshot(os.path.join(shots, "zoznam-knih-tretia.png"), window, settle=SETTLE)
            with open(os.path.join(shots, "zoznam-knih.png"), "rb") as first, \
                    open(os.path.join(shots, "zoznam-knih-tretia.png"), "rb") as third:
                if first.read() == third.read():
                    raise SystemExit("the list did not move to the third book on Down, Down")

            xdotool("key", "ctrl+n")
            xdotool("type", "--delay", "30", "Šikula, Ľudo")
            xdotool("key", "Tab")
            xdotool("type", "--delay", "30", "Ako sa robí kniha")
            screenshot(os.path.join(shots, "nova-kniha.png"), window, settle=SETTLE)

            code = close_with_alt_f4(process)
        finally:
            kill_if_running(process)
        if code != 0:
            raise SystemExit(f"the program ended with exit code {code}")

        left = sorted(os.listdir(work))
        if left != ["Knihy.dtb"]:
            raise SystemExit(f"the program left these files: {left}")
        with open(data_file, "rb") as stored:
            if stored.read() != data:
                raise SystemExit("the data file changed although no book was added")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
