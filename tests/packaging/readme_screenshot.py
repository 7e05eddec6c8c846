#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the installed program through its launcher, as the desktop menu
does, on a catalogue of a dozen books under a virtual X display; checks that
the window is the one the desktop entry names, photographs the list page for
the README, and closes the program with Alt+F4.

Usage (inside an X session such as xvfb-run):
    readme_screenshot.py <installation prefix> <screenshot directory>

The picture is <screenshot directory>/zoznam-knih.png; docs/zoznam-knih.png
in the source tree is a copy of it.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from check_package import APP_ID, DATA_FOLDER, desktop_entry, record

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdisplay import (close_with_alt_f4, focus, kill_if_running, run, screenshot,  # noqa: E402
                      wait_for_window, xdotool)

BOOKS = [
    # autor, nazov, vydavatel, rok, strany, cena, oblast, podoblast, kluce, anotacia
    ("Hviezdoslav, Pavol Országh", "Hájnikova žena", "Tatran", 1886, 190, 120, 1, 9,
     "poézia\r\nepos\r\nhory", "Epická báseň o hájnikovi Michalovi a jeho žene Hanke, "
     "ktorá sa bráni násiliu panského syna."),
    ("Kukučín, Martin", "Dom v stráni", "Slovenský spisovateľ", 1904, 344, 160, 1, 11,
     "román\r\nDalmácia", "Román z ostrova Brač o láske, ktorej stoja v ceste rozdiely "
     "medzi sedliakmi a pánmi."),
    ("Jesenský, Janko", "Malomestské rozprávky", "Tatran", 1913, 212, 110, 1, 11,
     "poviedky\r\nhumor\r\nmalé mesto", "Humorné poviedky o ľuďoch v malom meste, o ich "
     "ambíciách, klebetách a drobných radostiach."),
    ("Timrava, Božena Slančíková", "Ťapákovci", "Tatran", 1914, 120, 90, 1, 11,
     "novela\r\ndedina", "Novela o rozpade veľkej rodiny na dedine."),
    ("Dobšinský, Pavol", "Prostonárodné slovenské povesti", "Mladé letá", 1880, 512, 350, 3,
     11, "rozprávky\r\npovesti", "Zbierka slovenských ľudových rozprávok a povestí."),
    ("Ondrejov, Ľudo", "Zbojnícka mladosť", "Mladé letá", 1953, 272, 120, 3, 5,
     "zbojníci\r\nhory", "Príbeh chlapca Ďurka, ktorý odíde medzi zbojníkov."),
    ("Verne, Jules", "Cesta okolo sveta za 80 dní", "Mladé letá", 1872, 240, 150, 3, 5,
     "dobrodružstvo\r\ncestovanie", "Phileas Fogg sa stavil, že obíde svet za osemdesiat dní."),
    ("Heyerdahl, Thor", "Kon-Tiki", "Mladé letá", 1948, 256, 140, 2, 4,
     "plavba\r\nTichý oceán", "Plavba na plti z balzového dreva z Peru do Polynézie."),
    ("Lem, Stanisław", "Solaris", "Smena", 1961, 224, 130, 1, 12,
     "vesmír\r\noceán", "Psychológ Kelvin skúma planétu, ktorej oceán má vlastnú myseľ."),
    ("Kernighan, Brian W.", "The C Programming Language", "Prentice Hall", 1988, 272, 890, 2,
     10, "C\r\nprogramovanie", "Klasická učebnica jazyka C od jeho autorov."),
    ("Stroustrup, Bjarne", "The C++ Programming Language", "Addison-Wesley", 2013, 1368,
     1590, 2, 10, "C++\r\nprogramovanie", "Jazyk C++ a jeho štandardná knižnica."),
    ("Tanenbaum, Andrew S.", "Structured Computer Organization", "Prentice Hall", 1976, 443,
     990, 2, 7, "počítače\r\narchitektúra", "Stavba počítača od logických obvodov "
                                             "po operačný systém."),
]


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    prefix = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2])
    os.makedirs(shots, exist_ok=True)
    entry = desktop_entry(os.path.join(prefix, "share/applications", f"{APP_ID}.desktop"))

    work = tempfile.mkdtemp(prefix="knihy-desktop-")
    try:
        folder = os.path.join(work, "data", DATA_FOLDER)
        os.makedirs(folder)
        catalogue = os.path.join(folder, "Knihy.dtb")
        data = b"KNIHY" + b"".join(record(*book) for book in BOOKS)
        with open(catalogue, "wb") as out:
            out.write(data)

        environment = {key: value for key, value in os.environ.items()
                       if not key.startswith(("XDG_", "LD_", "QT_"))}
        environment["XDG_DATA_HOME"] = os.path.join(work, "data")
        environment["XDG_RUNTIME_DIR"] = work
        environment["PATH"] = os.path.join(prefix, "bin") + os.pathsep + environment["PATH"]
        # The menu's command line, from the directory a desktop starts it in.
        process = subprocess.Popen(entry["Exec"].split(), cwd=work, env=environment)
        try:
            window = wait_for_window(entry["Name"], 30, process)
            # The desktop matches the window to its entry by the class.
            wm_class = run("xprop", "-id", window, "WM_CLASS")
            print(wm_class)
            if f'"{entry["StartupWMClass"]}"' not in wm_class.split("=", 1)[1].split(",")[-1]:
                raise SystemExit(f"the window's class is not {entry['StartupWMClass']!r}")
            icon = run("xprop", "-id", window, "_NET_WM_ICON")
            if "not found" in icon or "no such atom" in icon:
                raise SystemExit("the window has no icon")

            focus(window)
            # Three books down, to a book with keywords and an annotation.
            xdotool("key", "--delay", "80", "Down", "Down", "Down")
            # A second to finish painting.
            screenshot(os.path.join(shots, "zoznam-knih.png"), window, settle=1.0)

            code = close_with_alt_f4(process)
        finally:
            kill_if_running(process)
        if code != 0:
            raise SystemExit(f"the program ended with exit code {code}")
        with open(catalogue, "rb") as stored:
            if stored.read() != data:
                raise SystemExit("the catalogue changed although no book was added")
        if sorted(os.listdir(folder)) != ["Knihy.dtb"]:
            raise SystemExit(f"the data folder holds {os.listdir(folder)}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
