# SPDX-License-Identifier: GPL-3.0-or-later
"""Databáza kníh end to end, as a person uses it: the real program in a fresh
directory under an X server, driven with the keyboard and the mouse; what it
shows is read through the accessibility tree, what it stores from the disk.

Run: test_knihy.py --binary PATH/knihy --artifacts DIR   (inside xvfb-run and
dbus-run-session; the README's test command does this through ctest)."""

import argparse
import csv
import os
import struct
import sys
import time
import unittest

import pyatspi

from desktop import (AccessibilityBus, BellRecorder, Catalogue, Keyboard, Mouse, Program, Screen,
                     WindowManagerRequests, Workspace, find, find_all, focus_window, state, wait_until)

BINARY = None
ARTIFACTS = None
TITLE = "Databáza kníh"

# The book of the data file's worked example, and its 34 bytes.
WORKED_EXAMPLE = (b"KNIHY" b"\x19\x00\x00\x00" b"\x00" b"A\x00B\x00C\x00" b"\xd0\x07\x00\x00"
                  b"\x64\x00\x00\x00" b"\xfa\x00\x00\x00" b"\x02\x07" b"D\x00E\x00")

SLOVAK_BOOK = {
    "autor": "Ľubomír Šťastný-Žďárová",
    "nazov": "ÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ áäčďéíĺľňóôŕšťúýž",
    "vydavatel": "Vydavateľstvo Ďumbier Ôsmy",
    "kluce": "ťava, ĺ, ŕ\r\nďalší riadok: Ňň",
    "anotacia": "Príliš žltučký kôň úpel ďábelské ódy.\r\nÓ, ľúbezná Äňa!",
}

# Authors in the order of each column: (author, title, publisher, year, sub-area code).
SORT_BOOKS = [
    ("Tatarka, Dominik", "Panna zázračnica", "Slovenský spisovateľ", 1944, 11),
    ("Čapek, Karel", "Válka s mloky", "Fragment", 1936, 12),
    ("Andersen, Hans Christian", "Rozprávky", "Mladé letá", 1835, 5),
    ("Kernighan, Brian W.", "The C Programming Language", "Prentice Hall", 1988, 10),
    ("Dobšinský, Pavol", "Prostonárodné slovenské povesti", "Tatran", 1880, 8),
]
BY_COLUMN = {
    "Autor": ["Andersen, Hans Christian", "Čapek, Karel", "Dobšinský, Pavol", "Kernighan, Brian W.",
              "Tatarka, Dominik"],
    "Názov": ["Tatarka, Dominik", "Dobšinský, Pavol", "Andersen, Hans Christian", "Kernighan, Brian W.",
              "Čapek, Karel"],
    "Vydavateľstvo": ["Čapek, Karel", "Andersen, Hans Christian", "Kernighan, Brian W.", "Tatarka, Dominik",
                      "Dobšinský, Pavol"],
    "Oblasť": ["Andersen, Hans Christian", "Dobšinský, Pavol", "Kernighan, Brian W.", "Tatarka, Dominik",
               "Čapek, Karel"],
    "Rok vydania": ["Andersen, Hans Christian", "Dobšinský, Pavol", "Čapek, Karel", "Tatarka, Dominik",
                    "Kernighan, Brian W."],
}

# Ten books in author order; rows 0, 2 and 6 hold "ová".
FIND_AUTHORS = ["Adamová, Eva", "Beňo, Ján", "Cibulová, Anna", "Dušek, Peter", "Eliáš, Marek", "Fedor, Igor",
                "Gregorová, Zuzana", "Horák, Juraj", "Ivanov, Oleg", "Jurko, Milan"]


def labelled_by(node):
    """The names of what a screen reader is told labels node."""
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


class Knihy:
    """The program as a person sees it."""

    def __init__(self, workspace):
        self.workspace = workspace
        self.program = Program(BINARY, workspace.path, ARTIFACTS).start()
        self._main = None

    # --- windows ---------------------------------------------------------

    @property
    def main(self):
        if self._main is None:
            self._main = self.program.window(TITLE)
            time.sleep(0.3)  # let the first paint settle before typing
        return self._main

    def dialog(self, title, timeout=10.0):
        return self.program.window(title, timeout)

    def message(self, caption="Chyba", timeout=10.0):
        """The text of the message box with this caption."""
        box = self.dialog(caption, timeout)
        texts = [n.name for n in find_all(box, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name)]
        return box, texts

    def wait_exit(self, timeout=10.0):
        return self.program.wait_exit(timeout)

    def focus(self, title=TITLE):
        self.main
        focus_window(title)

    # --- menu -------------------------------------------------------------

    def menu_item(self, caption):
        return find(self.main, pyatspi.ROLE_MENU_ITEM, caption, showing=False)

    def menu_enabled(self, caption):
        return state(self.menu_item(caption), pyatspi.STATE_ENABLED)

    def choose(self, *path):
        """Opens the menu bar's items with the mouse, as a person clicks through them."""
        Mouse.click(find(self.main, pyatspi.ROLE_MENU_ITEM, path[0]))
        for caption in path[1:]:
            item = wait_until(lambda: find(self.main, pyatspi.ROLE_MENU_ITEM, caption), what=caption)
            Mouse.click(item)

    def file_dialog(self, title, path):
        """Names a file in Qt's own file dialog: the whole path typed into its
        file name field (any name offered there replaced), then Enter."""
        dialog = self.dialog(title)
        name = wait_until(lambda: find(dialog, pyatspi.ROLE_TEXT), what="the file name field")
        wait_until(lambda: state(name, pyatspi.STATE_FOCUSED), what="the focus in the file name field")
        Keyboard.key("ctrl+a")
        Keyboard.paste(path)
        time.sleep(0.3)
        # A completion list may have popped up: Enter closes it and goes on
        # to the field.
        Keyboard.key("Return")
        # Its message box may bear the same title: the dialog is gone when its
        # field is.

        def gone():
            try:
                return not state(name, pyatspi.STATE_SHOWING)
            except Exception:
                return True
        wait_until(gone, what=f"{title} closed")

    # --- the list page ----------------------------------------------------

    def table(self):
        return find(self.main, pyatspi.ROLE_TABLE)

    def column(self, index=0):
        table = self.table().queryTable()
        return [table.getAccessibleAt(row, index).name for row in range(table.nRows)]

    def row(self, row):
        table = self.table().queryTable()
        return [table.getAccessibleAt(row, column).name for column in range(table.nColumns)]

    def selected_rows(self):
        table = self.table().queryTable()
        return [row for row in range(table.nRows) if table.isRowSelected(row)]

    def click_row(self, row):
        cell = self.table().queryTable().getAccessibleAt(row, 1)
        Mouse.click(cell)

    def click_header(self, caption):
        table = self.table()
        header = find_all(table, lambda n: n.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER and n.name == caption)
        if not header:
            header = [table.getChildAtIndex(i) for i in range(min(table.childCount, 10))
                      if table.getChildAtIndex(i).name == caption]
        Mouse.click(header[0])

    def sorted_columns(self):
        """The captions of the column headers that tell a screen reader the
        list is sorted by them."""
        table = self.table().queryTable()
        headers = [table.getColumnHeader(column) for column in range(table.nColumns)]
        return [header.name for header in headers
                if header.description.startswith("Zoradené vzostupne.")]

    def details(self):
        """The six detail texts under the list, after their captions."""
        captions = ["Počet strán:", "Cena knihy:", "Oblasť:", "Podoblasť:", "Kľúčové slová:", "Anotácia:"]
        labels = find_all(self.main, lambda n: n.getRole() == pyatspi.ROLE_LABEL
                          and state(n, pyatspi.STATE_SHOWING))
        names = [label.name for label in labels]
        result = []
        for caption in captions:
            index = names.index(caption)
            result.append(names[index + 1])
        return result

    def loan_line(self):
        """The line under the details that says to whom the book is lent, as
        a screen reader reads it; empty when it is not lent."""
        labels = find_all(self.main, lambda n: n.getRole() == pyatspi.ROLE_LABEL
                          and state(n, pyatspi.STATE_SHOWING) and n.name.startswith("Požičaná:"))
        return labels[0].name if labels else ""

    def answer(self, button):
        """Clicks `button` of whichever of the program's windows shows it (a
        question may bear its dialog's title)."""
        app = self.program.application()

        def shown():
            return find_all(app, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == button
                            and state(n, pyatspi.STATE_SHOWING))
        wait_until(shown, what=button)
        # A box still being placed by the window manager can miss a click:
        # clicked again until it is gone.
        for _ in range(10):
            time.sleep(0.3)
            found = shown()
            if not found:
                return
            Mouse.click(found[0])
        wait_until(lambda: not shown(), what=f"{button} answered")

    def screenshot(self, name, window=TITLE):
        os.makedirs(ARTIFACTS, exist_ok=True)
        return Screen.shot(os.path.join(ARTIFACTS, name), window)

    # --- the new-book page --------------------------------------------------

    def add_book(self, autor, nazov, vydavatel, rok, strany, cena, oblast_item, podoblast_item, kluce, anotacia,
                 paste=False, screenshot=None):
        """Ctrl+N, then every field in tab order from the keyboard; texts are
        typed, or pasted from the clipboard; the drop-down lists are moved
        with the arrow keys; Space on "Pridať"."""
        self.focus()
        Keyboard.key("ctrl+n")
        wait_until(lambda: find(self.main, pyatspi.ROLE_PAGE_TAB, "Nová kniha"), what="the new-book page")
        time.sleep(0.2)

        def enter(text):
            if paste:
                Keyboard.paste(text)
            else:
                Keyboard.type(text)
            Keyboard.key("Tab")

        enter(autor)
        enter(nazov)
        enter(vydavatel)
        for number in (rok, strany, cena):
            Keyboard.type(str(number))
            Keyboard.key("Tab")
        for item in (oblast_item, podoblast_item):
            if item:
                Keyboard.key(*(["Down"] * item))
            Keyboard.key("Tab")
        enter(kluce)
        enter(anotacia)
        if screenshot:
            self.screenshot(screenshot)
        pridat = find(self.main, pyatspi.ROLE_PUSH_BUTTON, "Pridať")
        wait_until(lambda: state(pridat, pyatspi.STATE_FOCUSED), what="the focus on Pridať")
        Keyboard.key("space")
        wait_until(lambda: find(self.main, pyatspi.ROLE_PAGE_TAB, "Zoznam kníh"), what="the list page again")


class EndToEnd(unittest.TestCase):
    bus = None

    @classmethod
    def setUpClass(cls):
        cls.bus = AccessibilityBus()
        cls.bus.start()

    @classmethod
    def tearDownClass(cls):
        cls.bus.stop()

    def setUp(self):
        self.workspace = Workspace()
        self.programs = []

    def tearDown(self):
        outcome = getattr(self, "_outcome", None)
        failed = outcome is not None and not outcome.success
        if failed and any(p.program.running() for p in self.programs):
            os.makedirs(ARTIFACTS, exist_ok=True)
            Screen.shot(os.path.join(ARTIFACTS, f"failed-{self._testMethodName}.png"))
        for program in self.programs:
            program.program.kill()
        self.workspace.remove()

    def start(self, books=None, raw=None, today=None):
        """The program on a fresh or given catalogue; `today` ("2026-09-01")
        moves its clock."""
        if today is None:
            os.environ.pop("KNIHY_TODAY", None)
        else:
            os.environ["KNIHY_TODAY"] = today
        if books is not None:
            self.workspace.write(Catalogue.file(books))
        if raw is not None:
            self.workspace.write(raw)
        knihy = Knihy(self.workspace)
        self.programs.append(knihy)
        return knihy

    def quit(self, knihy):
        knihy.choose("Databáza", "Koniec")
        self.assertEqual(knihy.wait_exit(), 0)

    # --- the data file ------------------------------------------------------

    def test_first_start_creates_the_data_file_holding_only_its_header(self):
        knihy = self.start()
        self.assertEqual(knihy.main.name, TITLE)
        self.assertEqual(self.workspace.read(), b"KNIHY")
        self.assertEqual(knihy.column(0), [])
        self.assertEqual(knihy.details(), [""] * 6)
        self.quit(knihy)
        self.assertEqual(os.listdir(self.workspace.path), ["Knihy.dtb"])

    def test_the_worked_example_typed_in_is_stored_byte_for_byte(self):
        knihy = self.start()
        knihy.add_book("A", "B", "C", 2000, 100, 250, 2, 4, "D", "E", screenshot="new-book-page.png")
        self.assertEqual(self.workspace.read(), WORKED_EXAMPLE)
        self.assertEqual(knihy.row(0), ["A", "B", "C", "Hardware", "2000"])
        self.assertEqual(knihy.details(), ["100", "250 Sk", "Odborná", "Hardware", "D", "E"])

        # The second book lands right after the first, at offset 34.
        knihy.add_book("F", "G", "H", 1, 2, 3, 0, 0, "I", "J")
        data = self.workspace.read()
        (length,) = struct.unpack_from("<I", data, 34)
        self.assertEqual(len(data), 34 + 4 + length)
        self.assertEqual(data[:34], WORKED_EXAMPLE)
        self.assertEqual(knihy.column(0), ["A", "F"])
        self.assertEqual(knihy.selected_rows(), [0])
        knihy.screenshot("list-page.png")
        self.quit(knihy)

    def test_slovak_letters_are_stored_in_windows_1250_and_shown_back_after_a_restart(self):
        knihy = self.start()
        b = SLOVAK_BOOK
        knihy.add_book(b["autor"], b["nazov"], b["vydavatel"], 1999, 321, 45, 1, 6, b["kluce"], b["anotacia"],
                       paste=True)
        self.assertEqual(self.workspace.read(),
                         b"KNIHY" + Catalogue.record(b["autor"], b["nazov"], b["vydavatel"], 1999, 321, 45, 1, 9,
                                                     b["kluce"], b["anotacia"]))
        self.quit(knihy)

        again = self.start()
        self.assertEqual(again.row(0), [b["autor"], b["nazov"], b["vydavatel"], "Poézia", "1999"])
        self.assertEqual(again.details(), ["321", "45 Sk", "Beletria", "Poézia", b["kluce"].replace("\r\n", "\n"),
                                           b["anotacia"].replace("\r\n", "\n")])
        self.quit(again)

    # --- the pages ------------------------------------------------------------

    def test_only_the_page_in_view_has_a_tab_and_the_tab_keys_do_not_leave_it(self):
        knihy = self.start([dict(autor=a, nazov=n, vydavatel=v, rok=r, podoblast=p) for a, n, v, r, p in SORT_BOOKS])
        before = self.workspace.read()

        def tabs():
            return [n.name for n in find_all(knihy.main, lambda n: n.getRole() == pyatspi.ROLE_PAGE_TAB)]

        self.assertEqual(tabs(), ["Zoznam kníh"])
        # From the list back to the tab bar, then every key that moves between tabs.
        knihy.focus()
        Keyboard.key("shift+Tab")
        wait_until(lambda: state(find(knihy.main, pyatspi.ROLE_PAGE_TAB, "Zoznam kníh"), pyatspi.STATE_FOCUSED),
                   what="the focus on the page tab")
        Keyboard.key("Right", "Left", "End", "Home", "ctrl+Tab")
        Keyboard.key("Return", "space")
        time.sleep(0.3)
        self.assertEqual(tabs(), ["Zoznam kníh"])
        self.assertRaises(LookupError, find, knihy.main, pyatspi.ROLE_PUSH_BUTTON, "Pridať")
        self.assertEqual(self.workspace.read(), before)

        knihy.focus()
        Keyboard.key("ctrl+n")
        wait_until(lambda: tabs() == ["Nová kniha"], what="the new-book page alone")
        self.quit(knihy)
        self.assertEqual(self.workspace.read(), before)

    def test_screen_readers_get_each_field_by_its_caption_and_escape_cancels_the_page(self):
        knihy = self.start([dict(autor=a, nazov=n, vydavatel=v, rok=r, podoblast=p) for a, n, v, r, p in SORT_BOOKS])
        before = self.workspace.read()
        knihy.focus()
        Keyboard.key("ctrl+n")
        wait_until(lambda: find(knihy.main, pyatspi.ROLE_PAGE_TAB, "Nová kniha"), what="the new-book page")

        texts = find_all(knihy.main, lambda n: n.getRole() == pyatspi.ROLE_TEXT
                         and state(n, pyatspi.STATE_SHOWING))
        self.assertEqual({n.name: labelled_by(n) for n in texts},
                         {name: [name + ":"] for name in ("Autor", "Názov knihy", "Vydavateľstvo", "Rok vydania",
                                                          "Počet strán", "Cena knihy", "Kľúčové slová", "Anotácia")})
        lists = find_all(knihy.main, lambda n: n.getRole() == pyatspi.ROLE_COMBO_BOX)
        self.assertEqual(sorted(labelled_by(n)[0] for n in lists), ["Oblasť:", "Podoblasť:"])

        # Escape with text typed in stores nothing and goes back to the list.
        autor = find(knihy.main, pyatspi.ROLE_TEXT, "Autor")
        wait_until(lambda: state(autor, pyatspi.STATE_FOCUSED), what="the focus in Autor")
        Keyboard.type("Nikto")
        Keyboard.key("Escape")
        wait_until(lambda: find(knihy.main, pyatspi.ROLE_PAGE_TAB, "Zoznam kníh"), what="the list page again")
        self.assertTrue(knihy.menu_enabled("Nová kniha"))
        self.assertEqual(self.workspace.read(), before)
        self.assertEqual(knihy.column(0), BY_COLUMN["Autor"])

        # Each detail under the list is labelled by its caption and read as its value.
        details = knihy.details()
        for caption, value in zip(["Počet strán:", "Cena knihy:", "Oblasť:", "Podoblasť:", "Kľúčové slová:",
                                   "Anotácia:"], details):
            labelled = find_all(knihy.main, lambda n: n.getRole() == pyatspi.ROLE_LABEL and labelled_by(n) == [caption])
            self.assertEqual([n.name for n in labelled], [value], caption)
        self.quit(knihy)

    # --- sorting ------------------------------------------------------------

    def test_a_click_on_each_column_header_sorts_by_it(self):
        knihy = self.start([dict(autor=a, nazov=n, vydavatel=v, rok=r, podoblast=p) for a, n, v, r, p in SORT_BOOKS])
        self.assertEqual(knihy.column(0), BY_COLUMN["Autor"])
        self.assertEqual(knihy.sorted_columns(), ["Autor"])
        for caption in ["Rok vydania", "Názov", "Oblasť", "Vydavateľstvo", "Autor"]:
            knihy.click_header(caption)
            wait_until(lambda: knihy.column(0) == BY_COLUMN[caption], what=f"the list sorted by {caption}")
            self.assertEqual(knihy.selected_rows(), [0])
            self.assertEqual(knihy.sorted_columns(), [caption])
        self.quit(knihy)

    def test_a_click_on_the_current_columns_header_changes_nothing(self):
        knihy = self.start([dict(autor=a, nazov=n, vydavatel=v, rok=r, podoblast=p) for a, n, v, r, p in SORT_BOOKS])
        knihy.click_row(3)
        wait_until(lambda: knihy.selected_rows() == [3], what="row 3 selected")
        with open(knihy.screenshot("before-header-click.png"), "rb") as shot:
            before = shot.read()
        knihy.click_header("Autor")
        time.sleep(0.5)
        self.assertEqual(knihy.selected_rows(), [3])
        self.assertEqual(knihy.column(0), BY_COLUMN["Autor"])
        with open(knihy.screenshot("after-header-click.png"), "rb") as shot:
            after = shot.read()
        self.assertEqual(before, after, "the window changed")
        self.quit(knihy)

    # --- finding ------------------------------------------------------------

    def test_the_find_dialog_steps_through_matches_wraps_and_beeps_on_none(self):
        books = [dict(autor=a, nazov=f"Kniha {i}", vydavatel="V", strany=100 + i) for i, a in enumerate(FIND_AUTHORS)]
        knihy = self.start(list(reversed(books)))
        self.assertEqual(knihy.column(0), FIND_AUTHORS)
        bells = BellRecorder(TITLE)

        knihy.focus()
        Keyboard.key("ctrl+f")
        find_window = knihy.dialog("Vyhľadať")
        self.assertFalse(knihy.menu_enabled("Nová kniha"))
        self.assertFalse(knihy.menu_enabled("Vyhľadať..."))
        edit = find(find_window, pyatspi.ROLE_TEXT)
        wait_until(lambda: state(edit, pyatspi.STATE_FOCUSED), what="the focus in the text box")
        self.assertEqual(find_window.getRole(), pyatspi.ROLE_DIALOG)
        self.assertEqual(edit.name, "Čo hľadať")
        self.assertEqual(labelled_by(edit), ["Čo hľadať:"])
        button = find(find_window, pyatspi.ROLE_PUSH_BUTTON, "Nájdi")
        self.assertFalse(state(button, pyatspi.STATE_ENABLED))
        Keyboard.paste("OVÁ")
        wait_until(lambda: state(button, pyatspi.STATE_ENABLED), what="Nájdi enabled")

        knihy.screenshot("find-dialog.png", "Vyhľadať")

        for row in [2, 6, 0, 2]:
            Mouse.click(button)
            wait_until(lambda: knihy.selected_rows() == [row], what=f"row {row} selected")
            self.assertEqual(knihy.details()[0], str(100 + row))
        self.assertEqual(bells.count(), 0)

        # Nothing matches: one beep, and the selection and details stay.
        Mouse.click(edit)
        Keyboard.key("ctrl+a")
        Keyboard.type("nikto")
        Mouse.click(button)
        wait_until(lambda: bells.count() == 1, what="a beep")
        self.assertEqual(knihy.selected_rows(), [2])
        self.assertEqual(knihy.details()[0], "102")

        # The dialog's close box closes only the dialog and gives the menu back.
        WindowManagerRequests().close("Vyhľadať")
        wait_until(lambda: knihy.menu_enabled("Vyhľadať..."), what="Vyhľadať... enabled again")
        self.assertTrue(knihy.menu_enabled("Nová kniha"))
        self.assertTrue(knihy.program.running())

        # Escape closes it the same way, and it opens again as it was left.
        knihy.focus()
        Keyboard.key("ctrl+f")
        find_window = knihy.dialog("Vyhľadať")
        edit = find(find_window, pyatspi.ROLE_TEXT)
        wait_until(lambda: state(edit, pyatspi.STATE_FOCUSED), what="the focus in the text box")
        self.assertEqual(edit.queryText().getText(0, -1), "nikto")
        Keyboard.key("Escape")
        wait_until(lambda: knihy.menu_enabled("Vyhľadať..."), what="Vyhľadať... enabled after Escape")
        self.assertTrue(knihy.menu_enabled("Nová kniha"))
        self.assertNotIn("Vyhľadať", knihy.program.windows())
        self.quit(knihy)

    # --- deleting, correcting, bringing back --------------------------------------

    def test_a_book_is_deleted_corrected_and_brought_back_each_checked_in_the_file(self):
        books = [dict(autor=a, nazov=n, vydavatel=v, rok=r, strany=100, cena=50, oblast=1, podoblast=p,
                      kluce="k", anotacia="a") for a, n, v, r, p in SORT_BOOKS]
        knihy = self.start(books)
        original = self.workspace.read()
        # Each book's record offset, in file order.
        offsets, at = [], 5
        for _ in books:
            offsets.append(at)
            at += 4 + struct.unpack_from("<I", original, at)[0]
        capek, dobsinsky = offsets[1], offsets[4]

        def with_status(data, offset, status):
            return data[:offset + 4] + bytes([status]) + data[offset + 5:]

        # Delete in the list asks, naming the book; Enter takes the safe answer.
        knihy.click_row(1)
        wait_until(lambda: knihy.selected_rows() == [1], what="Čapek selected")
        self.assertTrue(knihy.menu_enabled("Zmaž záznam"))
        self.assertTrue(knihy.menu_enabled("Opraviť knihu..."))
        Keyboard.key("Delete")
        box, texts = knihy.message("Zmaž záznam")
        self.assertTrue(any("Čapek, Karel: Válka s mloky" in text for text in texts), texts)
        knihy.screenshot("delete-question.png", "Zmaž záznam")
        Keyboard.key("Return")
        wait_until(lambda: "Zmaž záznam" not in knihy.program.windows(), what="the question closed")
        self.assertEqual(self.workspace.read(), original)
        self.assertEqual(knihy.column(0), BY_COLUMN["Autor"])

        # "Áno": one byte changes, and the next book is selected.
        knihy.focus()
        Keyboard.key("Delete")
        box, texts = knihy.message("Zmaž záznam")
        Mouse.click(find(box, pyatspi.ROLE_PUSH_BUTTON, "Áno"))
        wait_until(lambda: len(knihy.column(0)) == 4, what="the book gone from the list")
        self.assertEqual(self.workspace.read(), with_status(original, capek, 1))
        self.assertEqual(knihy.column(0), [a for a in BY_COLUMN["Autor"] if a != "Čapek, Karel"])
        self.assertEqual(knihy.selected_rows(), [1])

        # Ctrl+E opens Dobšinský's book as a correction; a new title is saved.
        deleted = self.workspace.read()
        knihy.focus()
        Keyboard.key("ctrl+e")
        wait_until(lambda: find(knihy.main, pyatspi.ROLE_PAGE_TAB, "Oprava knihy"), what="the correction page")
        autor = find(knihy.main, pyatspi.ROLE_TEXT, "Autor")
        wait_until(lambda: state(autor, pyatspi.STATE_FOCUSED), what="the focus in Autor")
        self.assertEqual(autor.queryText().getText(0, -1), "Dobšinský, Pavol")
        Keyboard.key("Tab", "ctrl+a")
        Keyboard.type("Povesti")
        knihy.screenshot("correction-page.png")
        Mouse.click(find(knihy.main, pyatspi.ROLE_PUSH_BUTTON, "Uložiť"))
        wait_until(lambda: find(knihy.main, pyatspi.ROLE_PAGE_TAB, "Zoznam kníh"), what="the list page again")
        corrected = dict(books[4], nazov="Povesti")
        self.assertEqual(self.workspace.read(),
                         with_status(deleted, dobsinsky, 2) + Catalogue.record(**corrected))
        self.assertEqual(knihy.row(1)[:2], ["Dobšinský, Pavol", "Povesti"])
        self.assertEqual(knihy.selected_rows(), [1])

        # "Zmazané knihy..." lists both, sorted by author; Obnoviť brings Čapek back.
        replaced = self.workspace.read()
        knihy.choose("Databáza", "Zmazané knihy...")
        window = knihy.dialog("Zmazané knihy")
        rows = find_all(window, lambda n: n.getRole() in (pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE,
                                                           pyatspi.ROLE_TREE))[0]
        self.assertTrue(rows.name)
        table = rows.queryTable()
        listed = [[table.getAccessibleAt(row, column).name for column in range(table.nColumns)]
                  for row in range(table.nRows)]
        self.assertEqual(listed, [["Čapek, Karel", "Válka s mloky", "Fragment", "1936", "zmazaná"],
                                  ["Dobšinský, Pavol", "Prostonárodné slovenské povesti", "Tatran", "1880",
                                   "nahradená"]])
        knihy.screenshot("removed-books.png", "Zmazané knihy")
        obnovit = find(window, pyatspi.ROLE_PUSH_BUTTON, "Obnoviť")
        Keyboard.key("Tab")
        wait_until(lambda: state(obnovit, pyatspi.STATE_FOCUSED), what="the focus on Obnoviť")
        Keyboard.key("space")
        wait_until(lambda: len(knihy.column(0)) == 5, what="Čapek back in the list")
        self.assertEqual(self.workspace.read(), with_status(replaced, capek, 0))
        self.assertEqual(knihy.column(0), BY_COLUMN["Autor"])
        self.assertEqual(knihy.selected_rows(), [1])
        Keyboard.key("Escape")
        wait_until(lambda: "Zmazané knihy" not in knihy.program.windows(), what="the window closed")
        self.quit(knihy)

        # What the file holds is what the next start lists.
        again = self.start()
        self.assertEqual(again.column(0), BY_COLUMN["Autor"])
        self.assertEqual(again.column(1)[2], "Povesti")
        self.quit(again)
    # --- books in and out ----------------------------------------------------

    def test_a_spreadsheet_imported_then_exported_and_backed_up_through_the_menu(self):
        knihy = self.start([dict(autor=a, nazov=n, vydavatel=v, rok=r, podoblast=p)
                            for a, n, v, r, p in SORT_BOOKS[:2]])
        before = self.workspace.read()
        # As a spreadsheet under Slovak regional settings saves it.
        sheet = ("\ufeffAutor;Názov;Vydavateľstvo;Rok vydania;Počet strán;Cena;Oblasť;Podoblasť;"
                 "Kľúčové slová;Anotácia\r\n"
                 "Hviezdoslav, Pavol Országh;Hájnikova žena;Tatran;1886;120;35;Beletria;Poézia;les;"
                 "\"Epos \"\"lesný\"\"\r\nv dvoch riadkoch\"\r\n"
                 "Kukučín, Martin;Dom v stráni;Tatran;19x0;300;80;Beletria;Próza;;\r\n"
                 "Bednár, Alfonz;Hodiny a minúty;Smena;1956;250;45;;;;\r\n")
        self.workspace.write(sheet.encode("utf-8"), "zoznam.csv")

        self.assertTrue(all(knihy.menu_enabled(c) for c in ("Importovať...", "Exportovať...", "Zálohovať...")))
        knihy.choose("Databáza", "Importovať...")
        knihy.file_dialog("Importovať knihy", self.workspace.file("zoznam.csv"))
        preview = knihy.dialog("Náhľad importu")
        texts = [n.name for n in find_all(preview, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name)]
        self.assertIn("Pridajú sa 2 knihy, vynechá sa 1 riadok.", texts)
        skipped = find(preview, pyatspi.ROLE_TEXT)
        self.assertEqual(skipped.queryText().getText(0, -1),
                         "riadok 4: pole „Rok vydania“ nie je celé číslo: „19x0“")
        knihy.screenshot("import-preview.png", "Náhľad importu")
        Mouse.click(find(preview, pyatspi.ROLE_PUSH_BUTTON, "Importovať"))
        box, texts = knihy.message("Importovať knihy")
        self.assertIn("Do databázy sa pridali 2 knihy.", texts)
        Keyboard.key("Return")
        wait_until(lambda: knihy.column(0) == ["Bednár, Alfonz", "Čapek, Karel", "Hviezdoslav, Pavol Országh",
                                               "Tatarka, Dominik"], what="the list with the imported books")
        self.assertEqual(self.workspace.read(), before + Catalogue.batch([
            Catalogue.record("Hviezdoslav, Pavol Országh", "Hájnikova žena", "Tatran", 1886, 120,
                             35, 1, 9, "les", "Epos \"lesný\"\r\nv dvoch riadkoch"),
            Catalogue.record("Bednár, Alfonz", "Hodiny a minúty", "Smena", 1956, 250, 45)]))

        # The list sorted by year, then exported: the books in that order.
        knihy.click_header("Rok vydania")
        knihy.choose("Databáza", "Exportovať...")
        knihy.file_dialog("Exportovať knihy", self.workspace.file("vypis.csv"))
        box, texts = knihy.message("Exportovať knihy")
        self.assertTrue(any("sa exportovali 4 knihy." in t for t in texts), texts)
        Keyboard.key("Return")
        with open(self.workspace.file("vypis.csv"), newline="", encoding="utf-8-sig") as f:
            rows = list(csv.reader(f))
        self.assertEqual(rows[0][:2], ["Autor", "Názov"])
        self.assertEqual([r[0] for r in rows[1:]], ["Hviezdoslav, Pavol Országh", "Čapek, Karel",
                                                    "Tatarka, Dominik", "Bednár, Alfonz"])
        self.assertEqual(rows[1][9], "Epos \"lesný\"\r\nv dvoch riadkoch")

        # The backup's name offered is today's; Enter takes it.
        knihy.choose("Databáza", "Zálohovať...")
        dialog = knihy.dialog("Zálohovať databázu")
        knihy.screenshot("backup-dialog.png", "Zálohovať databázu")
        wait_until(lambda: state(find(dialog, pyatspi.ROLE_TEXT), pyatspi.STATE_FOCUSED), what="the file name")
        Keyboard.key("Return")
        box, texts = knihy.message("Zálohovať databázu")
        Keyboard.key("Return")
        backup = time.strftime("Knihy-%Y-%m-%d.dtb")
        self.assertTrue(any(backup in t for t in texts), texts)
        self.assertEqual(self.workspace.read(backup), self.workspace.read())
        self.quit(knihy)
        self.assertEqual(sorted(os.listdir(self.workspace.path)),
                         sorted(["Knihy.dtb", "zoznam.csv", "vypis.csv", backup]))

    # --- two copies, bad files ------------------------------------------------

    def test_a_second_copy_is_refused_while_the_first_keeps_working(self):
        first = self.start()
        first.main  # the first copy is up and holds the file
        second = self.start()
        box, texts = second.message("Chyba")
        self.assertIn("Nepodarilo sa otvoriť databázu programu!", texts)
        Keyboard.key("Return")
        self.assertEqual(second.wait_exit(), 0)

        first.add_book("Prvý", "Ešte", "Beží", 2020, 10, 1, 0, 0, "k", "a")
        self.assertEqual(first.column(0), ["Prvý"])
        self.assertGreater(len(self.workspace.read()), 5)
        self.quit(first)

    def test_a_file_with_a_bad_header_is_reported_and_left_alone(self):
        data = b"knihy" + Catalogue.record("A", "B")
        knihy = self.start(raw=data)
        box, texts = knihy.message("Chyba")
        self.assertIn("Chyba pri čítaní z databázy!", texts)
        Keyboard.key("Return")
        self.assertEqual(knihy.wait_exit(), 0)
        self.assertEqual(self.workspace.read(), data)

    # --- ending ---------------------------------------------------------------

    def test_every_way_of_closing_ends_with_exit_code_0_and_nothing_lost(self):
        ways = ["Koniec", "Alt+F4", "Alt+F4 in the find dialog", "close box while finding"]
        for number, way in enumerate(ways):
            with self.subTest(way=way):
                knihy = self.start()
                knihy.add_book(f"Autor {number}", "T", "V", 2000 + number, 1, 1, 0, 0, "k", "a")
                if way == "Koniec":
                    knihy.choose("Databáza", "Koniec")
                elif way == "Alt+F4":
                    knihy.focus()
                    Keyboard.key("alt+F4")
                else:
                    knihy.focus()
                    Keyboard.key("ctrl+f")
                    dialog = knihy.dialog("Vyhľadať")
                    wait_until(lambda: state(find(dialog, pyatspi.ROLE_TEXT), pyatspi.STATE_FOCUSED),
                               what="the find dialog focused")
                    if way == "Alt+F4 in the find dialog":
                        Keyboard.key("alt+F4")
                    else:
                        WindowManagerRequests().close(TITLE)
                self.assertEqual(knihy.wait_exit(), 0)
                again = self.start()
                self.assertEqual(again.column(0), [f"Autor {i}" for i in range(number + 1)])
                self.quit(again)

    # --- lending --------------------------------------------------------------

    def test_a_book_is_lent_by_keyboard_kept_over_a_restart_and_returned(self):
        books = [dict(autor=a, nazov=n, vydavatel=v, rok=r, podoblast=p) for a, n, v, r, p in SORT_BOOKS]
        knihy = self.start(books, today="2026-09-01")
        knihy.focus()
        self.assertFalse(knihy.menu_enabled("Vrátiť knihu"))
        wait_until(lambda: knihy.menu_enabled("Požičať knihu..."), what="lending offered")
        Keyboard.key("Down")  # Čapek, Karel
        wait_until(lambda: knihy.selected_rows() == [1], what="the second book selected")
        Keyboard.key("ctrl+l")
        dialog = knihy.dialog("Požičať knihu")
        name = wait_until(lambda: find(dialog, pyatspi.ROLE_TEXT), what="the borrower field")
        wait_until(lambda: state(name, pyatspi.STATE_FOCUSED), what="the focus in the borrower field")
        self.assertTrue(any(n.name == "Čapek, Karel: Válka s mloky"
                            for n in find_all(dialog, lambda n: n.getRole() == pyatspi.ROLE_LABEL)))
        Keyboard.paste("Ján Novák")  # xdotool may drop a letter with an accent under load
        Keyboard.key("Tab")
        Keyboard.type("3.B")
        knihy.screenshot("lend-dialog.png", "Požičať knihu")
        Keyboard.key("Return")
        # Not in the register yet: the program offers to register him.
        knihy.answer("Áno")
        wait_until(lambda: knihy.loan_line() == "Požičaná: Ján Novák (3.B), vrátiť do 1. 10. 2026",
                   what="the loan line")
        self.assertEqual(knihy.column(0)[1], "Čapek, Karel, požičaná")
        self.assertTrue(knihy.menu_enabled("Vrátiť knihu"))
        self.assertFalse(knihy.menu_enabled("Požičať knihu..."))
        knihy.screenshot("lent-book.png")
        catalogue = self.workspace.read()
        self.quit(knihy)
        loans = self.workspace.read("Vypozicky.dtb")
        self.assertTrue(loans.startswith(b"VYPOZICK"))
        self.assertIn("Ján Novák".encode("utf-8"), loans)
        self.assertEqual(self.workspace.read(), catalogue)

        # After a restart the loan is there; Ctrl+R and Enter return it.
        again = self.start(today="2026-09-03")
        again.focus()
        wait_until(lambda: again.column(0)[1] == "Čapek, Karel, požičaná", what="the lent icon's row")
        Keyboard.key("Down")
        wait_until(lambda: again.loan_line() == "Požičaná: Ján Novák (3.B), vrátiť do 1. 10. 2026",
                   what="the loan line after a restart")
        Keyboard.key("ctrl+r")
        box, texts = again.message("Vrátiť knihu")
        self.assertTrue(any("Ján Novák (3.B)" in t for t in texts), texts)
        Keyboard.key("Return")  # "Áno" is the default
        wait_until(lambda: again.loan_line() == "", what="the loan line gone")
        self.assertEqual(again.column(0)[1], "Čapek, Karel")
        self.assertGreater(len(self.workspace.read("Vypozicky.dtb")), len(loans))
        self.quit(again)

    def test_an_overdue_loan_is_announced_at_start_once_the_clock_moves_on(self):
        books = [dict(autor=a, nazov=n, vydavatel=v, rok=r, podoblast=p) for a, n, v, r, p in SORT_BOOKS]
        knihy = self.start(books, today="2026-09-01")
        knihy.focus()
        wait_until(lambda: knihy.menu_enabled("Požičať knihu..."), what="lending offered")
        Keyboard.key("ctrl+l")
        dialog = knihy.dialog("Požičať knihu")
        wait_until(lambda: state(find(dialog, pyatspi.ROLE_TEXT), pyatspi.STATE_FOCUSED), what="the borrower")
        Keyboard.paste("Eva Malá")  # xdotool may drop a letter with an accent under load
        Keyboard.key("Tab")
        Keyboard.type("4.A")
        Keyboard.key("Return")
        knihy.answer("Áno")
        wait_until(lambda: knihy.loan_line().startswith("Požičaná: Eva Malá (4.A)"), what="the loan")
        self.quit(knihy)

        # Nothing overdue on the due day itself: no notice.
        due = self.start(today="2026-10-01")
        due.focus()
        time.sleep(1.0)
        self.assertNotIn("Výpožičky po termíne", due.program.windows())
        self.quit(due)

        later = self.start(today="2026-10-05")
        notice = later.dialog("Výpožičky po termíne")
        texts = [n.name for n in find_all(notice, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name)]
        self.assertIn("1 výpožička je po termíne vrátenia.", texts)
        later.screenshot("overdue-notice.png", "Výpožičky po termíne")
        # It blocks nothing: the list still takes keys while it is open.
        later.focus()
        wait_until(lambda: later.loan_line() == "Požičaná: Eva Malá (4.A), vrátiť do 1. 10. 2026, "
                   "4 dni po termíne", what="the overdue line")
        later.answer("Zavrieť")
        wait_until(lambda: "Výpožičky po termíne" not in later.program.windows(), what="the notice closed")
        self.quit(later)


def main():
    global BINARY, ARTIFACTS
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--artifacts", required=True)
    arguments, rest = parser.parse_known_args()
    BINARY = os.path.abspath(arguments.binary)
    ARTIFACTS = os.path.abspath(arguments.artifacts)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
