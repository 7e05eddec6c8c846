// SPDX-License-Identifier: GPL-3.0-or-later
// The window's export is the command's, with a progress report.

#include "Exporter.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using knihy::test::ReadBytes;
using knihy::test::TemporaryDirectory;

namespace {

// The two books differ in author, so the output can show that the second one was written too.
const knihy::test::BookFields First = {"Prva", "Kniha", "V", 1990, 100, 10.0F, 1, 4, "k", "a"};
const knihy::test::BookFields Added = {"Nova", "Kniha", "P", 2024, 3, 12.0F, 2, 12, "kl", "an"};

TEST(ExporterProgressTest, HearsEveryBookWritten)
{
    TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    knihy::test::WriteCatalogue(path, {First, Added});
    knihy::exchange::ExportOptions options;
    options.catalogue = path;
    options.output = dir.File("knihy.csv");
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    // The date as people read it goes first and its ISO form second; both are plain texts, so a
    // swap would still compile.
    const auto outcome = knihy::exchange::Exporter::Run(options, "1. 1. 2026", "2026-01-01",
                                                        [&](std::uint64_t d, std::uint64_t t) {
                                                            // Each report overwrites the one before, so the
                                                            // checks below see the last. Both counts start at
                                                            // zero and would stay there if no report came.
                                                            done = d;
                                                            total = t;
                                                        });
    EXPECT_EQ(outcome.status, 0) << outcome.message;
    EXPECT_EQ(done, 2U);
    EXPECT_EQ(total, 2U);
    // Author and title are the first two columns, so this text stands at the start of the second
    // book's row.
    EXPECT_NE(ReadBytes(*options.output).find("Nova,Kniha"), std::string::npos);
}

} // namespace
