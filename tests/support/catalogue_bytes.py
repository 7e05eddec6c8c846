# SPDX-License-Identifier: GPL-3.0-or-later
"""Data files as the program stores them, byte by byte, for the test scripts:
the header "KNIHY", then each book as a 32-bit little-endian length and its
payload, with texts in Windows-1250 ending in a 0 byte; books added at once
(an import) after a batch marker."""

import struct

HEADER = b"KNIHY"


def record(autor="", nazov="", vydavatel="", rok=0, strany=0, cena=0, oblast=0, podoblast=0, kluce="",
           anotacia=""):
    """One book's record, length word included."""
    def text(value):
        return value.encode("cp1250") + b"\0"

    payload = (b"\0" + text(autor) + text(nazov) + text(vydavatel)
               + struct.pack("<iii", rok, strany, cena) + bytes([oblast & 0xFF, podoblast & 0xFF])
               + text(kluce) + text(anotacia))
    return struct.pack("<I", len(payload)) + payload


def marker(status, span):
    """A batch marker's record: status 3 pending or 4 committed, the span from
    the marker to the end of the batch, the span with its bits flipped, "DAVKA"."""
    payload = bytes([status]) + struct.pack("<II", span, span ^ 0xFFFFFFFF) + b"DAVKA"
    return struct.pack("<I", len(payload)) + payload


def batch(records):
    """Records added at once, as an import writes them: a committed marker, then the records."""
    books = b"".join(records)
    return marker(4, 18 + len(books)) + books


def catalogue(books):
    """A whole data file: the header, then a record for each book, given as a
    tuple in field order or as a dict of field names."""
    return HEADER + b"".join(record(**book) if isinstance(book, dict) else record(*book) for book in books)
