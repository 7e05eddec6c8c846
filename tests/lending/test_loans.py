#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""knihy-loans as a user runs it on loans files written byte by byte: the
report of an intact file, and of one damaged in places the report of what
could be read, a warning on standard error and the exit status of a damaged
file; neither file changed by a run.

Usage: test_loans.py --binary knihy-loans
"""
import argparse
import csv
import io
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from catalogue_bytes import HEADER, record  # noqa: E402

OPTIONS = None
TODAY = "2027-01-15"
# Days since 1 January 1970.
LENT_DAY = 20_800
DUE_DAY = 20_810


def loans_header():
    head = b"VYPOZICK" + struct.pack("<I", 1)
    return head + struct.pack("<I", zlib.crc32(head))


def event(kind, sequence, numbers, personal=None):
    """One event of the loans file: length, check, kind, personal block size,
    sequence, the kind's numbers, then the personal block with its check."""
    block = b""
    if personal is not None:
        texts = [text.encode("utf-8") for text in personal]
        block = bytes([len(texts[0]), len(texts[1]), len(texts[2]), 0]) + b"".join(texts)
        block += struct.pack("<I", zlib.crc32(block))
    body = bytes([kind, 0]) + struct.pack("<HI", len(block), sequence)
    body += b"".join(struct.pack("<I", number & 0xFFFFFFFF) for number in numbers)
    length = struct.pack("<I", 4 + len(body) + len(block))
    return length + struct.pack("<I", zlib.crc32(length + body)) + body + block


def registered(sequence, borrower, name, school_class):
    return event(1, sequence, [borrower], (name, school_class, ""))


def lent(sequence, borrower, book):
    return event(3, sequence, [borrower, book, 0, LENT_DAY, DUE_DAY])


class DamagedLoansFile(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.catalogue = HEADER + record("Jégé", "Adam Šangala", "SPN", 1970, 200, 8, 2, 5)
        with open(os.path.join(self.folder.name, "Knihy.dtb"), "wb") as out:
            out.write(self.catalogue)

    def run_loans(self, loans):
        path = os.path.join(self.folder.name, "Vypozicky.dtb")
        with open(path, "wb") as out:
            out.write(loans)
        done = subprocess.run([OPTIONS.binary, "--open", "--today=" + TODAY, self.folder.name],
                              capture_output=True, check=False)
        with open(path, "rb") as back:
            self.assertEqual(back.read(), loans, "the loans file was changed")
        with open(os.path.join(self.folder.name, "Knihy.dtb"), "rb") as back:
            self.assertEqual(back.read(), self.catalogue, "the catalogue was changed")
        return done

    def test_a_damaged_file_is_reported_as_far_as_it_reads_and_said_to_be_damaged(self):
        eva = registered(1, 1, "Eva Čierna", "5.B")
        loan = lent(2, 1, len(HEADER))
        cases = [
            # name, loans file, exit status, what standard error names
            ("intact", loans_header() + eva + loan, 0, None),
            ("bytes between the events", loans_header() + eva + b"\x07" * 5 + loan, 1,
             "1 damaged place"),
            ("a header of zeros", bytes(16) + eva + loan, 1, "a damaged header"),
        ]
        for name, loans, status, damage in cases:
            with self.subTest(name):
                done = self.run_loans(loans)
                self.assertEqual(done.returncode, status, done.stderr)
                rows = list(csv.reader(io.StringIO(done.stdout.decode("utf-8-sig"))))
                self.assertEqual(rows[0][:3], ["Autor", "Názov", "Čitateľ"])
                # The loan's borrower; its book, without a fingerprint, the
                # catalogue does not list.
                self.assertEqual([row[2:4] for row in rows[1:]], [["Eva Čierna", "5.B"]])
                stderr = done.stderr.decode("utf-8")
                if damage is None:
                    self.assertEqual(stderr, "")
                else:
                    self.assertTrue(stderr.startswith("knihy-loans: "), stderr)
                    self.assertIn("damaged in places (" + damage + ")", stderr)
                    self.assertEqual(stderr.count("\n"), 1, stderr)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
