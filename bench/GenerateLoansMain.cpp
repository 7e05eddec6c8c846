// SPDX-License-Identifier: GPL-3.0-or-later
// knihy-generate-loans: writes a loans file of made-up borrowers and loans for
// the books of a catalogue, for benchmarks and tests.
//
//   knihy-generate-loans --catalogue PATH --borrowers N --events N [--seed S] --out PATH
//
// The events count everything: registrations, loans, returns, extensions and
// forgotten borrowers.

#include "BookFingerprint.h"
#include "CatalogueFile.h"
#include "LoansGenerator.h"
#include "ParseCount.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using knihy::bench::LoansGenerator;
using knihy::bench::ParseCount;
using knihy::catalogue::CatalogueFile;

// The returned 2 becomes the exit status for a wrong command line; failures to open or write a
// file end with 1 instead.
int Usage()
{
    std::fputs("usage: knihy-generate-loans --catalogue PATH --borrowers N --events N [--seed S] "
               "--out PATH\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string catalogue;
    std::string out;
    std::uint64_t borrowers = 0;
    std::uint64_t events = 0;
    std::uint64_t seed = 1;
    // Arguments are taken in pairs of option and value. An option left over at the end never
    // enters the loop; the parity test below catches it.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        bool ok = true;
        if (option == "--catalogue")
            catalogue = argv[i + 1];
        else if (option == "--out")
            out = argv[i + 1];
        else if (option == "--borrowers")
            ok = ParseCount(argv[i + 1], borrowers);
        else if (option == "--events")
            ok = ParseCount(argv[i + 1], events);
        else if (option == "--seed")
            ok = ParseCount(argv[i + 1], seed);
        else
            ok = false;
        if (!ok)
            return Usage();
    }
    // With the program's name, complete pairs make argc odd: three options give 7, and a fourth
    // without its value gives 8. The upper limits keep both counts within 32 bits, so the casts
    // for Make lose nothing. Borrowers must be given, as 0 is refused, while 0 events pass.
    if (argc % 2 != 1 || catalogue.empty() || out.empty() || borrowers == 0 ||
        borrowers > 0xFFFFFFU || events > 0xFFFFFFFFU)
        return Usage();

    CatalogueFile file;
    std::error_code error;
    if (file.OpenReadOnly(catalogue, error) != knihy::catalogue::OpenStatus::Ok) {
        std::fprintf(stderr, "knihy-generate-loans: cannot open %s\n", catalogue.c_str());
        return 1;
    }
    std::vector<LoansGenerator::Book> books;
    // Each book is its record's offset in this catalogue with a fingerprint of its contents.
    // Records that ViewRecord refuses are left out, so no loan is made from them.
    file.Scan([&](std::uint32_t offset) {
        knihy::catalogue::RecordView record;
        if (file.ViewRecord(offset, record))
            books.push_back({offset, knihy::lending::BookFingerprint::Of(record)});
    });
    LoansGenerator generator(seed);
    const std::vector<unsigned char> bytes = generator.Make(
        books, static_cast<std::uint32_t>(borrowers), static_cast<std::uint32_t>(events));
    std::ofstream output(out, std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    output.close();
    // Closing first flushes the buffer, and a stream keeps its failure state, so this one test
    // covers the open, the write and the flush.
    if (!output) {
        std::fprintf(stderr, "knihy-generate-loans: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
