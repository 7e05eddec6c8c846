#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""knihy-import as a user runs it: what knihy-export writes comes back as the
same catalogue; a spreadsheet's file is read; the catalogue's bytes are
unchanged by a dry run, by a refused file and while the window holds it;
the exit statuses and messages follow knihy-export's.

Usage: test_import.py --binary knihy-import --export knihy-export --holder knihy-hold-catalogue
                      --version V
"""
import argparse
import csv
import io
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from catalogue_bytes import HEADER, batch, catalogue, record  # noqa: E402

OPTIONS = None
ENVIRONMENT = {**os.environ, "LC_ALL": "sk_SK.UTF-8"}
SLOVAK_LETTERS = "áäčďéíĺľňóôŕšťúýžÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ"


def book(autor="", nazov="", vydavatel="", rok=0, strany=0, cena=0, oblast=0, podoblast=0, kluce="",
         anotacia=""):
    return dict(autor=autor, nazov=nazov, vydavatel=vydavatel, rok=rok, strany=strany, cena=cena,
                oblast=oblast, podoblast=podoblast, kluce=kluce, anotacia=anotacia)


# Books the new-book page could have added, with every awkward text it takes.
BOOKS = [
    book("1 \"Quoted\", author", "A, B; C", "Vyd. \"X\"", 2000, 100, 250, 2, 7, "one,two",
         "He said \"no\"."),
    book("2 <b>bold</b> & co", "</td></tr><script>alert('x')</script>", "&amp; &lt;", 1999, 1, 1,
         1, 4, "'apostrophes' and `backticks`", "a > b < c\ttab"),
    book("3 Riadky", "Názov", "Vyd", 2010, 10, 10, 1, 5, "prvé\r\ndruhé\r\ntretie",
         "Odsek jeden.\r\n\r\nOdsek dva,\r\n\"citát\"."),
    book("4 " + SLOVAK_LETTERS[:30], SLOVAK_LETTERS.lower(), SLOVAK_LETTERS.upper()[:40], 1930, 200,
         99, 3, 8, "„úvodzovky“ – pomlčka € §", "Ďaleko, ďaleko za horami…"),
    book("5 Ľudovít Štúr", "Nárečja slovenskuo", "Tatrín", -1846, 97, -15, 0, 12, "", ""),
    book("6 Prázdna", "x"),
    # Texts a spreadsheet would compute, which the CSV guards with an
    # apostrophe, and texts that start with apostrophes of their own.
    book('=HYPERLINK("http://x","7")', "-ism", "+421", 1, 2, 3, 1, 4, "\t@tab",
         "\r\n=1+1"),
    book("'=8 apostrof", "''-dva", "'Tis", 0, 0, 0, 0, 0, "@", "'"),
]


class ImportProgram(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.addCleanup(self.tmp.cleanup)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as out:
            out.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as source:
            return source.read()

    def run_import(self, *args):
        return subprocess.run([OPTIONS.binary, *args], capture_output=True, cwd=self.dir,
                              env=ENVIRONMENT, timeout=120)

    def export(self, catalogue_path, output_format):
        result = subprocess.run([OPTIONS.export, "--format", output_format, catalogue_path],
                                capture_output=True, env=ENVIRONMENT, timeout=120, check=True)
        return result.stdout

    def html(self, catalogue_path):
        page = self.export(catalogue_path, "html").decode()
        page = page.replace(catalogue_path, "CATALOGUE")
        page = re.sub(r"\d{4}-\d{2}-\d{2}", "DATE", page)
        return re.sub(r"\d{1,2}\. \d{1,2}\. \d{4}", "DATE", page)

    def test_what_the_export_writes_comes_back_the_same(self):
        source = self.write("Zdroj.dtb", catalogue(BOOKS))
        for output_format in ("csv", "json"):
            with self.subTest(format=output_format):
                exported = self.export(source, output_format)
                self.write("export." + output_format, exported)
                if output_format == "csv":
                    # No text cell starts as a spreadsheet's formula does.
                    table = csv.reader(io.StringIO(exported.decode("utf-8-sig"), newline=""))
                    for row in table:
                        for cell in row[:3] + row[6:]:
                            self.assertFalse(cell.startswith(("=", "+", "-", "@", "\t", "\r")),
                                             cell)
                target = self.path(f"Ciel-{output_format}.dtb")
                result = self.run_import("export." + output_format, target)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.decode().splitlines()[-1],
                                 f"{len(BOOKS)} books added to '{target}'")
                self.assertEqual(self.export(target, output_format), exported)
                # The HTML page of the imported books is the same but for its date
                # and the catalogue it names.
                self.assertEqual(self.html(target), self.html(source))
                # Importing the same file again adds nothing.
                before = self.read(os.path.basename(target))
                again = self.run_import("export." + output_format, target)
                self.assertEqual(again.returncode, 0, again.stderr)
                self.assertIn(f"0 books to add, 0 rows left out, {len(BOOKS)} duplicates skipped",
                              again.stdout.decode())
                self.assertEqual(self.read(os.path.basename(target)), before)

    def test_a_spreadsheets_csv_is_read_and_bad_rows_reported(self):
        data = ("Názov;Autor;ISBN;Rok vydania;Oblasť\r\n"
                "Krakatit;Čapek, Karel;80-1;1924;Beletria\r\n"
                "Bez autora;;80-2;1925;Beletria\r\n"
                "Rok;Niekto;80-3;tisíc;\r\n"
                "Oblasť;Niekto;80-4;1;Fantasy\r\n").encode("cp1250")
        self.write("tabulka.csv", data)
        result = self.run_import("tabulka.csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.decode().splitlines(), [
            "'tabulka.csv': 1 book to add, 3 rows left out, 0 duplicates skipped",
            "encoding: Windows-1250",
            "line 3: Autor is empty",
            "line 4: Rok vydania is not a whole number: 'tisíc'",
            "line 5: Oblasť 'Fantasy' is not one the program knows",
            "columns ignored: 'ISBN'",
            "1 book added to 'Knihy.dtb'",
        ])
        # A new catalogue: its header, then the book as an import adds it, after a batch marker.
        self.assertEqual(self.read("Knihy.dtb"), HEADER + batch(
            [record(**book("Čapek, Karel", "Krakatit", rok=1924, oblast=1))]))

    def test_a_stray_byte_leaves_out_its_row_and_garbles_nothing(self):
        data = ("Autor;Názov\r\n"
                "Čačík Ľuboš;Kniha\r\n").encode() + b"Zl\xe1;Kniha\r\n"
        self.write("zmes.csv", data)
        result = self.run_import("zmes.csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.decode().splitlines(), [
            "'zmes.csv': 1 book to add, 1 row left out, 0 duplicates skipped",
            "encoding: UTF-8",
            "line 3: Autor holds the byte 0xE1, which is not UTF-8",
            "1 book added to 'Knihy.dtb'",
        ])
        self.assertEqual(self.read("Knihy.dtb"), HEADER + batch([record(**book("Čačík Ľuboš", "Kniha"))]))

    def test_a_dry_run_writes_nothing(self):
        self.write("knihy.csv", "Autor,Názov\r\nA,T\r\n".encode())
        stored = self.write("Knihy.dtb", catalogue([book("B", "U")]))
        result = self.run_import("--dry-run", "knihy.csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.decode().splitlines(), [
            "'knihy.csv': 1 book to add, 0 rows left out, 0 duplicates skipped",
            "encoding: UTF-8",
            "dry run: nothing was written to 'Knihy.dtb'"])
        self.assertEqual(self.read("Knihy.dtb"), catalogue([book("B", "U")]))
        os.remove(stored)
        result = self.run_import("--dry", "knihy.csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse(os.path.exists(stored))

    def test_refuses_while_the_window_holds_the_catalogue(self):
        path = self.write("Knihy.dtb", catalogue(BOOKS))
        self.write("knihy.csv", "Autor,Názov\r\nA,T\r\n".encode())
        holder = subprocess.Popen([OPTIONS.holder, path], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(holder.stdout.readline().strip(), "held")
            result = self.run_import("knihy.csv")
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stdout, b"")
            self.assertRegex(result.stderr.decode(),
                             r"^knihy-import: 'Knihy.dtb' is in use: .*nothing was added\n$")
            self.assertEqual(self.read("Knihy.dtb"), catalogue(BOOKS))
            # A dry run only reads, so it works beside the window.
            self.assertEqual(self.run_import("--dry-run", "knihy.csv").returncode, 0)
        finally:
            holder.stdin.close()
            self.assertEqual(holder.wait(30), 0)
            holder.stdout.close()

    def test_errors_give_a_message_and_the_exit_status_of_gnu_programs(self):
        self.write("Knihy.dtb", catalogue(BOOKS))
        self.write("bad.dtb", b"knihy and more")
        self.write("knihy.csv", "Autor,Názov\r\nA,T\r\n".encode())
        self.write("noheader.csv", "A,T\r\n".encode())
        self.write("twice.csv", "Autor,Názov,Author\r\nA,T,B\r\n".encode())
        self.write("broken.json", b'[{"autor": "A", "nazov": "T"},\n{"autor": }]')
        cases = [
            (("--format", "xml", "knihy.csv"), 2, r"invalid argument 'xml' for '--format'"),
            ((), 2, r"missing file operand"),
            (("a", "b", "c"), 2, r"extra operand 'c'"),
            (("--bogus", "knihy.csv"), 2, r"unrecognized option '--bogus'"),
            (("missing.csv",), 1, r"cannot open 'missing.csv': No such file or directory"),
            (("knihy.csv", "bad.dtb"), 1, r"'bad.dtb' is not a catalogue of books"),
            (("noheader.csv",), 1, r"not a header row naming the columns Autor and Názov"),
            (("twice.csv",), 1, r"names the field Autor twice: 'Autor' and 'Author'"),
            (("broken.json",), 1, r"not an array of books in JSON: line 2: a value was expected"),
            (("Knihy.dtb",), 1, r"is the catalogue itself"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                result = self.run_import(*args)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertEqual(result.stdout, b"")
                self.assertRegex(result.stderr.decode(), "^knihy-import: .*" + message)
                if status == 1:
                    self.assertTrue(result.stderr.decode().endswith("nothing was added\n"))
                else:
                    self.assertIn("Try 'knihy-import --help'", result.stderr.decode())
        self.assertEqual(self.read("Knihy.dtb"), catalogue(BOOKS))
        self.assertEqual(self.read("bad.dtb"), b"knihy and more")

    def test_help_and_version(self):
        result = self.run_import("--help")
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.decode().startswith("Usage: knihy-import [OPTION]..."))
        result = self.run_import("--vers")
        self.assertEqual(result.stdout.decode().splitlines()[0],
                         f"knihy-import (Databáza kníh) {OPTIONS.version}")


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--export", required=True)
    parser.add_argument("--holder", required=True)
    parser.add_argument("--version", required=True)
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
