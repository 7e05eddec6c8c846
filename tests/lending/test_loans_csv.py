#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A hostile class list through the program: read and registered as the
"Čitatelia" window does (knihy-register-class), then printed by knihy-loans
--open and read back by Python's csv as a spreadsheet would. No cell a
spreadsheet would compute is left unguarded, every guarded text is the
registered one with an apostrophe in front, and the rows of the other
encoding are left out with their reasons instead of registered garbled.

Usage: test_loans_csv.py --loans knihy-loans --register knihy-register-class
"""
import argparse
import csv
import io
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from catalogue_bytes import catalogue  # noqa: E402

OPTIONS = None
ENVIRONMENT = {**os.environ, "LC_ALL": "sk_SK.UTF-8"}
# What makes a spreadsheet compute a cell.
FORMULA_STARTS = ("=", "+", "-", "@", "\t", "\r")

# Borrowers whose names and classes start like formulas, as a Windows-1250
# class list holds them, one row pasted in from a UTF-8 file.
HOSTILE = [
    ("=cmd|' /C calc'!A0", "1.A"),
    ('=HYPERLINK("http://x.example","klik")', "1.A"),
    ("+421 905 123 456", "1.A"),
    ("-2+3+cmd|' /C calc'!A0", "1.A"),
    ("@SUM(A1:A9)", "1.A"),
    ("'=už s apoštrofom", "=1+1"),
    ("Ďuro Kráľ", "-1.B"),
]


def books(count):
    # Titles and authors that start like formulas too.
    return [dict(autor=f"=Autor{i}", nazov=f"-Názov {i}", rok=2000) for i in range(count)]


def class_list_cell(text):
    quoted = text.replace('"', '""')
    return "'" + quoted if text.startswith("'") else quoted


class LoansCsv(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.addCleanup(self.tmp.cleanup)
        with open(os.path.join(self.dir, "Knihy.dtb"), "wb") as out:
            # One book more than borrowers, so that a garbled extra borrower shows
            # in the rows left out, not in a shortage of books.
            out.write(catalogue(books(len(HOSTILE) + 1)))

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def register(self, data):
        result = subprocess.run([OPTIONS.register, self.dir, self.write("trieda.csv", data)],
                                capture_output=True, env=ENVIRONMENT, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout.decode() + result.stderr.decode())
        return result.stdout.decode().splitlines()

    def open_loans(self):
        result = subprocess.run([OPTIONS.loans, "--open", "--today=2027-01-15", self.dir],
                                capture_output=True, env=ENVIRONMENT, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        text = result.stdout.decode("utf-8")
        self.assertTrue(text.startswith("\ufeff"))
        return list(csv.reader(io.StringIO(text[1:], newline="")))

    def test_formulas_are_registered_as_text_and_printed_guarded(self):
        # The reader takes off one apostrophe before a text that starts like a
        # formula, as the program's own CSV has it: "''=už" is registered "'=už".
        rows = "".join(f'"{class_list_cell(name)}";{school_class}\r\n'
                       for name, school_class in HOSTILE)
        data = ("Meno;Trieda\r\n" + rows).encode("cp1250")
        # The same names, pasted in as UTF-8: left out, not registered as "JĂˇn".
        data += "Ján Novák;1.C\r\n".encode("utf-8")
        self.assertEqual(self.register(data),
                         [f"riadok {len(HOSTILE) + 2}: je v kódovaní UTF-8, ale súbor je vo "
                          "Windows-1250"])

        table = self.open_loans()
        self.assertEqual(table[0], ["Autor", "Názov", "Čitateľ", "Trieda", "Požičaná",
                                    "Vrátiť do", "Dní po termíne"])
        for row in table[1:]:
            for cell in row[:4]:
                self.assertFalse(cell.startswith(FORMULA_STARTS), cell)
            # Numbers and dates stay as they are.
            self.assertRegex(row[4], r"^\d{1,2}\. \d{1,2}\. \d{4}$")
            self.assertRegex(row[6], r"^-?\d+$")

        def unguarded(cell):
            return cell[1:] if cell.startswith("'") and cell[1:].lstrip("'").startswith(
                FORMULA_STARTS) else cell

        borrowers = sorted((unguarded(row[2]), unguarded(row[3])) for row in table[1:])
        self.assertEqual(borrowers, sorted(HOSTILE))
        self.assertEqual(sorted(unguarded(row[1]) for row in table[1:]),
                         sorted(book["nazov"] for book in books(len(HOSTILE))))
        self.assertIn(["'=Autor0", "'-Názov 0"], [row[:2] for row in table[1:]])
        self.assertIn("''=už s apoštrofom", [row[2] for row in table[1:]])

    def test_a_utf8_class_list_with_a_windows_1250_row_registers_no_garbled_name(self):
        data = "Meno,Trieda\r\nŠimon Čáp,2.A\r\nĽubica Ďuríková,2.A\r\n".encode("utf-8")
        data += "Žofia Ťapáková,2.A\r\n".encode("cp1250")
        self.assertEqual(self.register(data),
                         ["riadok 4: Meno obsahuje neplatný znak UTF-8 (bajt 0x8E)"])
        self.assertEqual(sorted(row[2] for row in self.open_loans()[1:]),
                         ["Ľubica Ďuríková", "Šimon Čáp"])


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--loans", required=True)
    parser.add_argument("--register", required=True)
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
