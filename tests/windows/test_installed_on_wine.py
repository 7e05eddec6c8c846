#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows program as a user gets it: the setup program installs it into a
fresh Wine prefix on an X display; started through its Start-menu shortcut it
makes Documents\\Databáza kníh, paints the list with Slovak texts, takes a
book typed in from the keyboard and stores it byte for byte; the About box
names the file (screenshots: look at them); a second copy is
refused with the program's message; knihy-export writes the books out; the
uninstaller removes the program and leaves the catalogue.

  test_installed_on_wine.py --setup knihy-x-setup.exe --toolchain PREFIX --work DIR

Runs under xvfb-run. Wine's server for the prefix is stopped at the end."""

import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import catalogue_bytes  # noqa: E402
from xdisplay import screenshot, wait_for_window, wait_until, windows, xdotool  # noqa: E402

TITLE = "Databáza kníh"
# The worked example typed in: A, B, C, 2000, 100 pages, 250 Sk, the third
# area and the fifth sub-area; the record as the Linux build stores it.
WORKED_RECORD = (b"\x19\x00\x00\x00" b"\x00" b"A\x00B\x00C\x00" b"\xd0\x07\x00\x00"
                 b"\x64\x00\x00\x00" b"\xfa\x00\x00\x00" b"\x02\x07" b"D\x00E\x00")
BOOKS = [
    {"autor": "Ľubomír Šťastný", "nazov": "Čítanie o ďatľoch", "vydavatel": "Tatran", "rok": 1987,
     "strany": 320, "cena": 45, "oblast": 1, "podoblast": 1, "kluce": "vtáky", "anotacia": "Ôsma kniha."},
    {"autor": "Žofia Ďurčová", "nazov": "Ľadové kráľovstvo", "vydavatel": "Mladé letá", "rok": 2001,
     "strany": 150, "cena": 120, "oblast": 0, "podoblast": 0, "kluce": "rozprávky", "anotacia": "Zima."},
]
INSTALLED = {"knihy.exe", "knihy-export.exe", "knihy-import.exe", "knihy-loans.exe",
             "uninstall.exe", "LICENSE.txt",
             "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "icuuc72.dll", "icuin72.dll",
             "icudt72.dll", "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
             "platforms/qwindows.dll", "styles/qwindowsvistastyle.dll",
             "translations/qtbase_sk.qm"}


class Wine:
    """A fresh Wine prefix with a home of its own (Wine links Documents to it)."""

    def __init__(self, toolchain, work):
        self.toolchain = toolchain
        self.prefix = os.path.join(work, "wineprefix")
        home = os.path.join(work, "home")
        os.makedirs(home)
        self.env = dict(os.environ, WINEPREFIX=self.prefix, HOME=home, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        for name in [n for n in self.env if n.startswith("QT_")]:
            del self.env[name]

    def init(self):
        subprocess.run([os.path.join(self.toolchain, "bin", "wine-init-prefix")], env=self.env, check=True,
                       stdout=subprocess.DEVNULL)

    def run(self, *command, **kwargs):
        return subprocess.run(["wine", *command], env=self.env, **kwargs)

    def start(self, *command, **kwargs):
        return subprocess.Popen(["wine", *command], env=self.env, **kwargs)

    def user_folder(self, *parts):
        users = os.path.join(self.prefix, "drive_c", "users")
        user = next(u for u in sorted(os.listdir(users)) if u != "Public")
        return os.path.join(users, user, *parts)

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, check=False)
        subprocess.run(["wineserver", "-w"], env=self.env, check=False)


def key(*keys):
    xdotool("key", "--delay", "60", *keys)
    time.sleep(0.2)


def type_text(text):
    xdotool("type", "--delay", "60", text)


def focus_main():
    window = wait_for_window(TITLE, timeout=60)
    xdotool("windowfocus", "--sync", window)
    time.sleep(0.3)
    return window


def close_main():
    focus_main()
    key("alt+F4")
    wait_until(lambda: not windows(TITLE), timeout=20, what="the window to close")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--setup", required=True)
    parser.add_argument("--toolchain", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    shots = os.path.join(args.work, "screenshots")
    os.makedirs(shots)
    if not os.path.exists(args.setup):
        sys.exit(f"{args.setup} is missing: build the target windows-packages first")
    wine = Wine(args.toolchain, args.work)
    try:
        wine.init()
        run_installed(wine, args.setup, shots)
    except Exception:
        screenshot(os.path.join(shots, "failed.png"))
        raise
    finally:
        wine.stop()
    print("ok")


def run_installed(wine, setup, shots):
    # Installed for this user alone, silently, with no elevation.
    assert wine.run(setup, "/S").returncode == 0, "the setup program failed"
    programs = wine.user_folder("AppData", "Local", "Programs", "Databáza kníh")
    wait_until(lambda: os.path.exists(os.path.join(programs, "uninstall.exe")), timeout=30,
               what="the installed files")
    found = {os.path.relpath(os.path.join(root, name), programs).replace(os.sep, "/")
             for root, _, names in os.walk(programs) for name in names}
    assert found == INSTALLED, f"installed files differ: {sorted(found ^ INSTALLED)}"
    shortcut = "C:\\users\\{}\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Databáza kníh.lnk"
    shortcut = shortcut.format(os.path.basename(wine.user_folder()))
    assert os.path.exists(wine.user_folder("AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                           "Programs", "Databáza kníh.lnk")), "no Start-menu shortcut"

    # The first start from the Start menu makes Documents\Databáza kníh and the catalogue in it.
    folder = wine.user_folder("Documents", "Databáza kníh")
    catalogue = os.path.join(folder, "Knihy.dtb")
    assert not os.path.exists(folder)
    wine.run("start", shortcut, check=True)
    focus_main()
    wait_until(lambda: os.path.exists(catalogue), what="the catalogue in Documents")
    screenshot(os.path.join(shots, "first-start.png"), settle=1.0)
    close_main()
    with open(catalogue, "rb") as data:
        assert data.read() == b"KNIHY", "the first start wrote more than the header"

    # A catalogue of Slovak books, shown in the list; a book typed in.
    books = catalogue_bytes.catalogue(BOOKS)
    with open(catalogue, "wb") as data:
        data.write(books)
    wine.run("start", shortcut, check=True)
    focus_main()
    screenshot(os.path.join(shots, "zoznam-knih.png"), settle=1.5)
    key("ctrl+n")
    for text in ("A", "B", "C", "2000", "100", "250"):
        type_text(text)
        key("Tab")
    key("Down", "Down", "Tab", "Down", "Down", "Down", "Down", "Tab")
    for text in ("D", "E"):
        type_text(text)
        key("Tab")
    screenshot(os.path.join(shots, "nova-kniha.png"), settle=0.5)
    key("space")

    def stored():
        with open(catalogue, "rb") as data:
            return data.read() == books + WORKED_RECORD
    wait_until(stored, timeout=20, what="the typed book on the disk, byte for byte")
    screenshot(os.path.join(shots, "pridana-kniha.png"), settle=1.0)

    # The About box names the catalogue in Documents.
    main_window = focus_main()
    # A click on the menu bar's "O programe", the third item, after
    # "Databáza" and "Výpožičky".
    xdotool("mousemove", "--window", main_window, "165", "9", "click", "1")
    about = wait_for_window("O programe...", timeout=20)
    screenshot(os.path.join(shots, "o-programe.png"), settle=1.0)
    xdotool("windowfocus", "--sync", about)
    key("Return")
    wait_until(lambda: not windows("O programe..."), what="the About box to close")

    # A second copy meets the first one's file and says so, then ends.
    second = wine.start(os.path.join(programs, "knihy.exe"), "--user-folder")
    box = wait_for_window("Chyba", timeout=60, process=second)
    screenshot(os.path.join(shots, "druha-kopia.png"), settle=1.0)
    xdotool("windowfocus", "--sync", box)
    key("Return")
    assert second.wait(timeout=30) == 0, "the refused copy did not end with 0"
    assert stored(), "the refused copy changed the catalogue"

    # knihy-export reads the catalogue while the program holds it.
    export = wine.run(os.path.join(programs, "knihy-export.exe"), "--format", "csv",
                      "C:\\users\\{}\\Documents\\Databáza kníh\\Knihy.dtb".format(
                          os.path.basename(wine.user_folder())),
                      capture_output=True, check=True)
    csv = export.stdout.decode("utf-8")
    assert csv.startswith("\ufeffAutor,"), csv[:40]
    assert "Ľubomír Šťastný,Čítanie o ďatľoch" in csv and "\r\nA,B,C,2000," in csv, csv

    close_main()

    # The uninstaller takes the program away and leaves the catalogue.
    assert wine.run(os.path.join(programs, "uninstall.exe"), "/S").returncode == 0
    wait_until(lambda: not os.path.exists(os.path.join(programs, "knihy.exe")), timeout=30,
               what="the program's files to go")
    assert stored(), "the uninstaller touched the catalogue"
    assert not os.path.exists(wine.user_folder("AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                               "Programs", "Databáza kníh.lnk"))


if __name__ == "__main__":
    main()
