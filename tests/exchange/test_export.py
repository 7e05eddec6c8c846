#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""knihy-export as a user runs it: small catalogues written byte by byte,
exported in every format and read back by Python's own csv, html.parser and
json modules; the catalogue's bytes unchanged after every run; the exit
statuses and messages of the errors.

Usage: test_export.py --binary knihy-export --holder knihy-hold-catalogue --version V
"""
import argparse
import csv
import datetime
import html.parser
import io
import json
import os
import re
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from catalogue_bytes import HEADER, catalogue, record  # noqa: E402

OPTIONS = None
FIELDS = ("autor", "nazov", "vydavatel", "rok", "strany", "cena", "oblast", "podoblast", "kluce",
          "anotacia")
CAPTIONS = ("Autor", "Názov", "Vydavateľstvo", "Rok vydania", "Počet strán", "Cena knihy", "Oblasť",
            "Podoblasť", "Kľúčové slová", "Anotácia")
AREAS = {0: "Nešpecifikovaná", 1: "Beletria", 2: "Odborná", 3: "Pre deti a mládež"}
SUB_AREAS = {0: "Nešpecifikovaná", 4: "Cestopisná", 5: "Dobrodružná", 6: "Elektortechnika",
             7: "Hardware", 8: "Náučná", 9: "Poézia", 10: "Programovanie", 11: "Próza",
             12: "Sci-fi"}
SLOVAK_LETTERS = "áäčďéíĺľňóôŕšťúýžÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ"
ENVIRONMENT = {**os.environ, "LC_ALL": "sk_SK.UTF-8"}


def book(autor="", nazov="", vydavatel="", rok=0, strany=0, cena=0, oblast=0, podoblast=0, kluce="",
         anotacia=""):
    return dict(autor=autor, nazov=nazov, vydavatel=vydavatel, rok=rok, strany=strany, cena=cena,
                oblast=oblast, podoblast=podoblast, kluce=kluce, anotacia=anotacia)


def shown(stored):
    """What an export holds for a book: codes as the list page names them,
    after the clamping every read applies."""
    signed_area = stored["oblast"] - 256 if stored["oblast"] > 127 else stored["oblast"]
    area = signed_area if signed_area < 4 else 0
    sub_area = stored["podoblast"] if 4 <= stored["podoblast"] <= 12 else 0
    return {**stored, "oblast": AREAS.get(area, ""), "podoblast": SUB_AREAS[sub_area]}


# Records the window never writes but may find: they are left out.
DAMAGED = {
    "status byte 1": (lambda r: r[:4] + b"\x01" + r[5:]),
    "no terminator in the payload": (lambda r: struct.pack("<I", 3) + b"\0ab"),
}

# Catalogues with awkward texts: (name, books in file order, damaged records
# placed after the book of the same index, and whether the file ends in a
# record cut short). Authors start with a digit so the order is plain.
AWKWARD = [
    ("quotes, commas and markup", [
        book("1 \"Quoted\", author", "A, B; C", "Vyd. \"X\"", 2000, 100, 250, 2, 7,
             "one,two", "He said \"no\"."),
        book("2 <b>bold</b> & co", "</td></tr><script>alert('x')</script>", "&amp; &lt;",
             1999, 1, 1, 1, 4, "'apostrophes' and `backticks`", "a > b < c"),
        book("3 Tab\tand\\backslash", "/slash/", "#hash", 1, 2, 3, 3, 12, "x", "y"),
    ], {}, False),
    ("line breaks", [
        book("1 Riadky", "Názov", "Vyd", 2010, 10, 10, 1, 5,
             "prvé\r\ndruhé\r\ntretie", "Odsek jeden.\r\n\r\nOdsek dva,\r\n\"citát\"."),
        book("2 Lone", "CR\rhere", "LF\nhere", 2011, 11, 11, 2, 6, "\r\n", "\r\n\r\n"),
    ], {}, False),
    ("spreadsheet formulas", [
        book("1 Vzorce", "=HYPERLINK(\"http://x\";\"y\")", "+421", -1, -2, -3, 1, 4, "@SUM(A1)",
             "\tx"),
        book("2 Vzorce", "-ism", "=cmd|' /C calc'!A0", 2, 2, 2, 1, 4, "\r\nriadok", "-"),
        book("3 Apostrofy", "'=1", "''-x", 3, 3, 3, 2, 5, "'Tis", "'"),
    ], {}, False),
    ("every Slovak letter", [
        book("1 " + SLOVAK_LETTERS, SLOVAK_LETTERS.lower(), SLOVAK_LETTERS.upper(), 1930, 200, 99,
             3, 8, "„úvodzovky“ – pomlčka € §", "Ďaleko, ďaleko za horami…"),
        book("2 Ľudovít Štúr", "Nárečja slovenskuo", "Tatrín", 1846, 97, 15, 2, 8,
             "štúrovčina, spisovná slovenčina", "Ôsmy zväzok; čítanie, ťažké ľahké."),
    ], {}, False),
    ("empty fields and odd codes", [
        book(),
        book("1", rok=-5, strany=-1, cena=-7, oblast=0xFF, podoblast=13),
        book("2", oblast=9, podoblast=3),
    ], {}, False),
    ("damaged records", [
        book("1 Dobrá", "a", "b", 1, 2, 3, 1, 4, "k", "a"),
        book("2 Tiež dobrá", "c", "d", 4, 5, 6, 2, 5, "k", "a"),
    ], {0: ["status byte 1"], 1: ["no terminator in the payload"]}, True),
    ("only the header", [], {}, False),
]

# Five books whose order differs for every column, under Slovak collation
# ("Č" after "C", "Ch" after "H"); in byte order authors would sort otherwise.
ORDERED = [
    book("Chalupka, Samo", "Zbojnícka mladosť", "Tatran", 1960, podoblast=9),
    book("Hronský, Jozef Cíger", "Jozef Mak", "Matica", 1933, podoblast=11),
    book("Čapek, Karel", "Ábel", "Odeon", 1922, podoblast=12),
    book("Cyril", "Hora", "Bratislava", 2001, podoblast=0),
    book("Ivan", "Chlieb", "Albatros", -5, podoblast=4),
]
ORDERS = {"autor": "DCBAE", "nazov": "CDEBA", "vydavatel": "EDBCA", "oblast": "DEABC",
          "rok": "ECBAD"}


def file_bytes(books, damaged=None, cut_tail=False):
    data = HEADER
    for index, stored in enumerate(books):
        good = record(**stored)
        data += good
        for kind in (damaged or {}).get(index, []):
            data += DAMAGED[kind](good)
    if cut_tail:
        data += record(**book("9 cut short", "x"))[:-3]
    return data


class Page(html.parser.HTMLParser):
    """The parts of the HTML page a reader sees: the document's language and
    encoding, the title, the heading, the date, the header row, the rows."""

    def __init__(self):
        super().__init__()
        self.lang = self.charset = self.datetime = None
        self.style = self.title = self.h1 = ""
        self.header, self.rows = [], []
        self.cell = None
        self.current = None
        self.open_tags = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.open_tags.append(tag)
        if tag == "html":
            self.lang = attrs.get("lang")
        elif tag == "meta" and "charset" in attrs:
            self.charset = attrs["charset"]
        elif tag == "time":
            self.datetime = attrs.get("datetime")
        elif tag == "tr":
            self.current = []
        elif tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        while self.open_tags and self.open_tags.pop() != tag:
            pass
        if tag in ("td", "th"):
            self.current.append(self.cell)
            self.cell = None
        elif tag == "tr":
            if "thead" in self.open_tags:
                self.header.append(self.current)
            else:
                self.rows.append(self.current)

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        elif self.open_tags and self.open_tags[-1] in ("style", "title", "h1"):
            setattr(self, self.open_tags[-1], getattr(self, self.open_tags[-1]) + data)


def one_line_feed(text):
    return text.replace("\r\n", "\n").replace("\r", "\n")


def guarded(text):
    """A text as a CSV cell holds it: a spreadsheet would compute a cell that
    starts with one of these, so the export puts an apostrophe in front (one
    more when the text starts with apostrophes before it)."""
    return "'" + text if text.lstrip("'").startswith(("=", "+", "-", "@", "\t", "\r")) else text


class ExportTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="knihy-export-")
        self.addCleanup(self.work.cleanup)
        self.dir = self.work.name

    def write_catalogue(self, data, name="Knihy.dtb"):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def run_export(self, *args, stdout=subprocess.PIPE, preexec_fn=None):
        return subprocess.run([OPTIONS.binary, *args], cwd=self.dir, env=ENVIRONMENT, stdout=stdout,
                              stderr=subprocess.PIPE, timeout=60, preexec_fn=preexec_fn)

    def export(self, path, *args):
        """A run that must succeed and leave the catalogue as it was."""
        before = os.stat(path)
        with open(path, "rb") as stored:
            content = stored.read()
        result = self.run_export(*args, path)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        self.assertEqual(result.stderr, b"")
        with open(path, "rb") as stored:
            self.assertEqual(stored.read(), content, "the catalogue changed")
        after = os.stat(path)
        self.assertEqual((after.st_mtime_ns, after.st_size), (before.st_mtime_ns, before.st_size))
        return result.stdout

    # The three readers -------------------------------------------------

    def read_csv(self, data):
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), "no byte order mark")
        text = data.decode("utf-8-sig")
        # Outside quoted fields every line ends in CR LF and nothing else
        # breaks a line.
        unquoted = re.sub(r'"(?:[^"]|"")*"', "", text)
        self.assertTrue(unquoted.endswith("\r\n"))
        self.assertNotIn("\r", unquoted.replace("\r\n", ""))
        self.assertNotIn("\n", unquoted.replace("\r\n", ""))
        rows = list(csv.reader(io.StringIO(text, newline="")))
        self.assertEqual(tuple(rows[0]), CAPTIONS)
        return [dict(zip(FIELDS, row)) for row in rows[1:]]

    def read_html(self, data, name):
        parser = Page()
        parser.feed(data.decode("utf-8"))
        parser.close()
        self.assertEqual(parser.lang, "sk")
        self.assertEqual(parser.charset.lower(), "utf-8")
        self.assertIn(name, parser.title)
        self.assertIn(name, parser.h1)
        today = datetime.date.today()
        self.assertIn(parser.datetime, {str(today), str(today - datetime.timedelta(days=1))})
        for rule in (r"@page\s*\{[^}]*A4", r"thead\s*\{[^}]*table-header-group",
                     r"tr\s*\{[^}]*break-inside:\s*avoid"):
            self.assertRegex(parser.style, rule)
        self.assertEqual(parser.header, [list(CAPTIONS)])
        for row in parser.rows:
            self.assertEqual(len(row), len(FIELDS), row)
        return [dict(zip(FIELDS, row)) for row in parser.rows]

    def read_json(self, data):
        books = json.loads(data.decode("utf-8"))
        self.assertIsInstance(books, list)
        for entry in books:
            self.assertEqual(tuple(entry), FIELDS, "members missing or out of order")
            for number in ("rok", "strany", "cena"):
                self.assertIs(type(entry[number]), int)
        return books

    def exported(self, path, output_format, *args):
        data = self.export(path, "--format", output_format, *args)
        if output_format == "csv":
            return self.read_csv(data)
        if output_format == "html":
            return self.read_html(data, os.path.basename(path))
        return self.read_json(data)

    @staticmethod
    def expected(books, output_format):
        result = []
        for stored in books:
            entry = shown(stored)
            if output_format == "csv":
                entry = {key: str(value) if key in ("rok", "strany", "cena") else guarded(value)
                         for key, value in entry.items()}
            elif output_format == "html":
                entry = {key: one_line_feed(str(value)) for key, value in entry.items()}
                entry["cena"] += " Sk"
            result.append(entry)
        return result

    # The tests ------------------------------------------------------------

    def test_awkward_texts_read_back_intact_in_every_format(self):
        for name, books, damaged, cut_tail in AWKWARD:
            path = self.write_catalogue(file_bytes(books, damaged, cut_tail))
            for output_format in ("csv", "html", "json"):
                with self.subTest(catalogue=name, format=output_format):
                    self.assertEqual(self.exported(path, output_format),
                                     self.expected(books, output_format))

    def test_an_empty_file_is_an_empty_catalogue_and_stays_empty(self):
        path = self.write_catalogue(b"")
        self.assertEqual(self.exported(path, "json"), [])
        self.assertEqual(os.path.getsize(path), 0)

    def test_books_come_in_the_windows_order_for_every_column(self):
        path = self.write_catalogue(file_bytes(ORDERED))
        for column, order in ORDERS.items():
            expected = [ORDERED["ABCDE".index(letter)]["autor"] for letter in order]
            for output_format in ("csv", "html", "json"):
                with self.subTest(sort=column, format=output_format):
                    books = self.exported(path, output_format, "--sort", column)
                    self.assertEqual([entry["autor"] for entry in books], expected)
        self.assertEqual([entry["autor"] for entry in self.exported(path, "json")],
                         [ORDERED["ABCDE".index(letter)]["autor"] for letter in ORDERS["autor"]])

    def test_runs_beside_the_program_holding_the_same_file(self):
        path = self.write_catalogue(file_bytes(ORDERED))
        holder = subprocess.Popen([OPTIONS.holder, path], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(holder.stdout.readline().strip(), "held")
            # The lock is really held: a second opener like the window is refused.
            second = subprocess.run([OPTIONS.holder, path], stdin=subprocess.DEVNULL,
                                    capture_output=True, text=True, timeout=30)
            self.assertEqual((second.returncode, second.stdout.strip()), (1, "refused"))
            for output_format in ("csv", "html", "json"):
                with self.subTest(format=output_format):
                    self.assertEqual(len(self.exported(path, output_format)), len(ORDERED))
        finally:
            holder.stdin.close()
            self.assertEqual(holder.wait(30), 0)
            holder.stdout.close()

    def test_output_file_gets_the_same_bytes_as_standard_output(self):
        path = self.write_catalogue(file_bytes(ORDERED))
        for output_format in ("csv", "json"):
            with self.subTest(format=output_format):
                target = os.path.join(self.dir, "out." + output_format)
                old_umask = os.umask(0o022)
                try:
                    self.assertEqual(self.export(path, "--format", output_format, "--output",
                                                 target), b"")
                finally:
                    os.umask(old_umask)
                with open(target, "rb") as written:
                    self.assertEqual(written.read(), self.export(path, "--format", output_format))
                self.assertEqual(os.stat(target).st_mode & 0o777, 0o644)
        # A file that is there is replaced and keeps its permissions.
        target = os.path.join(self.dir, "kept.csv")
        with open(target, "wb") as old:
            old.write(b"old contents, longer than the new ones " * 100)
        os.chmod(target, 0o600)
        self.export(path, "--output", target)
        with open(target, "rb") as written:
            self.assertEqual(written.read(), self.export(path))
        self.assertEqual(os.stat(target).st_mode & 0o777, 0o600)
        self.assertEqual(sorted(os.listdir(self.dir)), ["Knihy.dtb", "kept.csv", "out.csv",
                                                        "out.json"])

    def test_a_failed_write_is_an_error_and_leaves_the_old_output(self):
        # Books as long as the new-book page lets them be, many of them.
        many = [book(f"{n:05d} autor", "názov " * 10, "vydavateľ", 2000, n, n, 1, 4, "k " * 30,
                     "anotácia " * 30) for n in range(2000)]
        path = self.write_catalogue(file_bytes(many))
        target = os.path.join(self.dir, "export.csv")
        with open(target, "wb") as old:
            old.write(b"the previous export")

        def limit_file_size():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (100_000, 100_000))

        cases = [
            ("a file size limit", ["--output", target], None, limit_file_size,
             "cannot write '" + target + "': File too large"),
            ("a full device", ["--output", "/dev/full"], None, None,
             "cannot write '/dev/full': No space left on device"),
            ("standard output on a full device", [], "/dev/full", None,
             "cannot write standard output: No space left on device"),
            ("a directory that does not exist", ["--output", os.path.join(self.dir, "no", "x")],
             None, None, "No such file or directory"),
        ]
        for name, args, stdout_path, preexec, message in cases:
            with self.subTest(name):
                stdout = open(stdout_path, "wb") if stdout_path else subprocess.PIPE
                try:
                    result = self.run_export(*args, path, stdout=stdout, preexec_fn=preexec)
                finally:
                    if stdout_path:
                        stdout.close()
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr.decode())
                with open(target, "rb") as kept:
                    self.assertEqual(kept.read(), b"the previous export")
                self.assertEqual(sorted(os.listdir(self.dir)), ["Knihy.dtb", "export.csv"])

    def test_never_writes_the_export_over_the_catalogue(self):
        data = file_bytes(ORDERED)
        path = self.write_catalogue(data)
        os.link(path, os.path.join(self.dir, "link.dtb"))
        for args in (["--output", path], ["--output", "link.dtb"], ["--output", "./Knihy.dtb"]):
            with self.subTest(args=args):
                result = self.run_export(*args, "Knihy.dtb")
                self.assertEqual(result.returncode, 1)
                self.assertIn("is the catalogue itself", result.stderr.decode())
        with open(path, "ab") as appended:
            result = self.run_export("Knihy.dtb", stdout=appended)
        self.assertEqual(result.returncode, 1)
        with open(path, "rb") as stored:
            self.assertEqual(stored.read(), data)

    def test_errors_give_a_message_and_the_exit_status_of_gnu_programs(self):
        self.write_catalogue(b"knihy" + record(**book("A")), "lower.dtb")
        self.write_catalogue(b"KNI", "short.dtb")
        self.write_catalogue(b"PK\x03\x04" + b"\0" * 40, "zip.dtb")
        os.mkdir(os.path.join(self.dir, "folder.dtb"))
        usage = "Try 'knihy-export --help' for more information."
        cases = [
            ([], 1, ["cannot open 'Knihy.dtb': No such file or directory"]),
            (["missing.dtb"], 1, ["cannot open 'missing.dtb': No such file or directory"]),
            (["lower.dtb"], 1, ["'lower.dtb' is not a catalogue of books"]),
            (["short.dtb"], 1, ["'short.dtb' is not a catalogue of books"]),
            (["zip.dtb"], 1, ["'zip.dtb' is not a catalogue of books"]),
            (["folder.dtb"], 1, ["cannot read 'folder.dtb': Is a directory"]),
            (["--bogus"], 2, ["unrecognized option '--bogus'", usage]),
            (["--format", "xml"], 2, ["invalid argument 'xml' for '--format'", usage]),
            (["--sort=title"], 2, ["invalid argument 'title' for '--sort'", usage]),
            (["--format"], 2, ["option '--format' requires an argument", usage]),
            (["a.dtb", "b.dtb"], 2, ["extra operand 'b.dtb'", usage]),
        ]
        if os.geteuid() != 0:  # root reads any file
            self.write_catalogue(HEADER, "locked.dtb")
            os.chmod(os.path.join(self.dir, "locked.dtb"), 0)
            cases.append((["locked.dtb"], 1, ["cannot open 'locked.dtb': Permission denied"]))
        for args, status, messages in cases:
            with self.subTest(args=args):
                result = self.run_export(*args)
                self.assertEqual(result.returncode, status)
                self.assertEqual(result.stdout, b"")
                stderr = result.stderr.decode()
                self.assertTrue(stderr.startswith("knihy-export: "), stderr)
                for message in messages:
                    self.assertIn(message, stderr)
        # A missing catalogue is never created.
        self.assertFalse(os.path.exists(os.path.join(self.dir, "Knihy.dtb")))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "missing.dtb")))

    def test_help_and_version(self):
        result = self.run_export("--help")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertIn("Usage: knihy-export [OPTION]... [CATALOGUE]", result.stdout.decode())
        for option in ("--format", "--sort", "--output", "--help", "--version"):
            self.assertIn(option, result.stdout.decode())
        result = self.run_export("--version")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(result.stdout.decode().splitlines()[0],
                         f"knihy-export (Databáza kníh) {OPTIONS.version}")
        with open("/dev/full", "wb") as full:
            result = self.run_export("--help", stdout=full)
        self.assertEqual(result.returncode, 1)
        self.assertIn("write error", result.stderr.decode())


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--holder", required=True)
    parser.add_argument("--version", required=True)
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
