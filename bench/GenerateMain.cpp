// SPDX-License-Identifier: GPL-3.0-or-later
// knihy-generate: writes a catalogue of made-up books for benchmarks and tests.
//
//   knihy-generate --books N [--seed S] [--out PATH] [--keys PATH] [--through-append]
//
// --keys also writes each book's author and title, tab-separated, one book a
// line, in UTF-8: the input of the reference sort the benchmarks compare with.
// --through-append stores every book with CatalogueFile::AppendRecord (one
// durable append each, slow) instead of the buffered writer.

#include "CatalogueFile.h"
#include "CatalogueGenerator.h"
#include "CatalogueWriter.h"
#include "Cp1250.h"
#include "Kniha.h"
#include "ParseCount.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using knihy::bench::CatalogueGenerator;
using knihy::bench::CatalogueWriter;
using knihy::bench::ParseCount;
using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;

int Usage()
{
    std::fputs("usage: knihy-generate --books N [--seed S] [--out PATH] [--keys PATH] "
               "[--through-append]\n",
               stderr);
    return 2;
}

// Appends to what out already holds, so the caller clears it first. Every Windows-1250 character
// lies below U+10000, so three bytes are enough and no four-byte form is needed.
void AppendUtf8(std::string& out, std::string_view cp1250)
{
    for (const char byte : cp1250) {
        // Where char is signed, a byte from 0x80 up would be negative; the cast keeps it in 128 to
        // 255.
        const char32_t unit = knihy::platform::Cp1250::ToUnicode(static_cast<unsigned char>(byte));
        if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
            // For example, byte 0xE8 is U+010D: 0x10D >> 6 is 4, giving 0xC4, and the low six
            // bits, 0x0D, give 0x8D.
            out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
            out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            // For example, byte 0x80 is the euro sign, U+20AC, which becomes 0xE2 0x82 0xAC.
            out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
            out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::uint64_t books = 0;
    std::uint64_t seed = 1;
    // Records that the option was given, since a count of 0 in books would not tell a missing
    // option from a zero.
    bool haveBooks = false;
    bool throughAppend = false;
    std::string out = CatalogueFile::DefaultName;
    std::string keysPath;
    // An option with a value moves i past it with ++i. If its value is missing, hasValue is false
    // and the option falls through to the usage message.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--books" && hasValue) {
            if (!ParseCount(argv[++i], books))
                return Usage();
            haveBooks = true;
        } else if (arg == "--seed" && hasValue) {
            if (!ParseCount(argv[++i], seed))
                return Usage();
        } else if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else if (arg == "--keys" && hasValue) {
            keysPath = argv[++i];
        } else if (arg == "--through-append") {
            throughAppend = true;
        } else {
            return Usage();
        }
    }
    if (!haveBooks)
        return Usage();

    std::ofstream keys;
    if (!keysPath.empty()) {
        // Opened before the catalogue is touched, so a keys path that cannot be written ends the
        // run with the old catalogue still in place.
        keys.open(keysPath, std::ios::binary | std::ios::trunc);
        if (!keys) {
            std::fprintf(stderr, "knihy-generate: cannot write %s\n", keysPath.c_str());
            return 1;
        }
    }

    CatalogueGenerator generator(seed);
    Kniha book;
    CatalogueWriter writer;
    CatalogueFile file;
    if (throughAppend) {
        // Appending has to start without the books of an earlier run. The result is ignored
        // because there may be no such file; a real obstacle is left for Open to report.
        std::remove(out.c_str());
        if (file.Open(out) != knihy::catalogue::OpenStatus::Ok) {
            std::fprintf(stderr, "knihy-generate: cannot create %s\n", out.c_str());
            return 1;
        }
    } else if (!writer.Create(out)) {
        std::fprintf(stderr, "knihy-generate: cannot create %s\n", out.c_str());
        return 1;
    }

    std::string line;
    for (std::uint64_t n = 0; n < books; ++n) {
        generator.Next(book);
        // Only the chosen one of file and writer was opened above, and only that one is used here.
        // The same book then gives the key line, so the keys follow the order of storing.
        const bool stored = throughAppend ? file.AppendRecord(book).Ok() : writer.Add(book);
        if (!stored) {
            // n counts from 0, so it also tells how many books were stored before the failure.
            // What was already written is left on disk.
            std::fprintf(stderr, "knihy-generate: writing book %llu to %s failed\n",
                         static_cast<unsigned long long>(n), out.c_str());
            return 1;
        }
        if (keys.is_open()) {
            line.clear();
            AppendUtf8(line, book.GetAutor());
            line.push_back('\t');
            AppendUtf8(line, book.GetNazov());
            line.push_back('\n');
            keys.write(line.data(), static_cast<std::streamsize>(line.size()));
        }
    }
    // The writer is buffered, so an error may show only when it closes. Appended books were each
    // checked in the loop.
    if (!throughAppend && !writer.Close()) {
        std::fprintf(stderr, "knihy-generate: writing %s failed\n", out.c_str());
        return 1;
    }
    if (keys.is_open()) {
        keys.close();
        // Writes in the loop are not tested one by one: a failed one leaves the stream in a failed
        // state, which is still seen here after the final flush.
        if (!keys) {
            std::fprintf(stderr, "knihy-generate: writing %s failed\n", keysPath.c_str());
            return 1;
        }
    }
    return 0;
}
