// SPDX-License-Identifier: GPL-3.0-or-later
// A process adding books is killed at random moments, hundreds of times, on
// one data file. After each kill the file is opened again: every book whose
// append was acknowledged is listed, all in the order they were added, and
// no partial record is listed. Some kills are followed by the start of a
// record that never finished, as a power loss during a write leaves it; the
// next process must complete it so that it never lists.

#include "CatalogueFile.h"
#include "KilledChild.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::test::BookFields;
using knihy::test::SendReport;

namespace {

constexpr int Cycles = 300;
// What the adding process reports once the file is open, before any book.
constexpr std::uint32_t Ready = 0xFFFFFFFFU;

// The book numbered `number`: its texts and numbers all follow from it, and
// their lengths vary, so records differ in size.
BookFields NumberedBook(std::uint32_t number)
{
    BookFields book;
    char autor[32];
    std::snprintf(autor, sizeof autor, "Kniha %06u", number);
    book.autor = autor;
    book.nazov = std::string(number % 37, 'n');
    book.vydavatel = "Vydavatel";
    book.rok = static_cast<std::int32_t>(number);
    book.strany = static_cast<std::int32_t>(number * 3);
    book.cena = static_cast<float>(number % 1000);
    book.oblast = static_cast<std::int8_t>(number % 4);
    book.podoblast = static_cast<std::int8_t>(4 + number % 9);
    book.kluce = std::string(number % 11, 'k');
    book.anotacia = std::string(number % 200, 'a');
    return book;
}

// The child: adds books numbered from `first` on until it is killed,
// reporting each acknowledged number through `report`.
[[noreturn]] void AddUntilKilled(const std::string& path, std::uint32_t first, int report)
{
    CatalogueFile file;
    if (file.Open(path) != OpenStatus::Ok)
        ::_exit(1);
    SendReport(report, Ready);
    Kniha book;
    for (std::uint32_t number = first;; ++number) {
        knihy::test::Fill(book, NumberedBook(number));
        const auto appended = file.AppendRecord(book);
        if (!appended.Ok())
            ::_exit(10 + static_cast<int>(appended.status));
        SendReport(report, number);
    }
}

TEST(CrashConsistency, EveryAcknowledgedBookSurvivesAKillAtAnyMoment)
{
    knihy::test::TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    std::mt19937 random(20261217);
    std::uint32_t listed = 0; // books listed after the last kill: numbers 0 to listed - 1
    std::uint64_t acknowledged = 0;
    std::uint64_t lost = 0;
    int torn = 0;
    bool cleanEnd = true;

    for (int cycle = 0; cycle < Cycles; ++cycle) {
        // The kill falls anywhere in the appends, however long the start took.
        const auto run = knihy::test::KillAtRandomMoment<std::uint32_t>(
            [&](int report) { AddUntilKilled(path, listed, report); }, 30000, random);
        ASSERT_TRUE(run.forked);
        ASSERT_TRUE(run.started);
        ASSERT_EQ(run.first, Ready);
        ASSERT_TRUE(run.reaped);
        // A file the adding process refused to add to is kept for reading.
        const std::string kept = "crash-cycle-" + std::to_string(cycle) + ".dtb";
        if (!run.Killed())
            knihy::test::WriteBytes(kept, knihy::test::ReadBytes(path));
        ASSERT_TRUE(run.Killed()) << "the adding process ended by itself with " << run.status
                                  << " in cycle " << cycle
                                  << " (10 and more: an append failed with that status + 10); "
                                  << "the file it found is kept as " << kept;
        const std::vector<std::uint32_t>& reported = run.reports;
        acknowledged += reported.size();

        // Now and then, the start of a record that never finished, as a
        // power loss during its write leaves it: only on a file that ends in
        // a whole record, since the next append first completes a torn one.
        if (cycle % 4 == 3 && cleanEnd) {
            const std::string record = knihy::test::EncodeRecord(NumberedBook(listed + 1000000));
            const auto length =
                std::uniform_int_distribution<std::size_t>(1, record.size() - 1)(random);
            std::ofstream(path, std::ios::binary | std::ios::app) << record.substr(0, length);
            ++torn;
        }

        CatalogueFile file;
        ASSERT_EQ(file.Open(path), OpenStatus::Ok) << "cycle " << cycle;
        const std::vector<std::uint32_t> offsets = knihy::test::Offsets(file);
        Kniha book;
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            ASSERT_EQ(file.ReadRecord(book, offsets[k]), offsets[k])
                << "a listed record holds no book, cycle " << cycle;
            const BookFields expected = NumberedBook(static_cast<std::uint32_t>(k));
            ASSERT_EQ(book.GetAutor(), expected.autor)
                << "out of order or partial, cycle " << cycle;
            ASSERT_EQ(book.GetAnotacia(), expected.anotacia) << "cycle " << cycle;
            ASSERT_EQ(book.GetStrany(), expected.strany) << "cycle " << cycle;
        }
        for (const std::uint32_t number : reported) {
            if (number >= offsets.size())
                ++lost;
        }
        ASSERT_EQ(lost, 0U) << "acknowledged books lost in cycle " << cycle;
        listed = static_cast<std::uint32_t>(offsets.size());
        const std::uint64_t end =
            offsets.empty()
                ? 5
                : offsets.back() + knihy::test::EncodeRecord(NumberedBook(listed - 1)).size();
        cleanEnd = end == file.Size();
    }
    std::printf("%d kills, %llu books acknowledged, %u listed, %d torn records added, %llu lost\n",
                Cycles, static_cast<unsigned long long>(acknowledged), listed, torn,
                static_cast<unsigned long long>(lost));
    testing::Test::RecordProperty("kills", Cycles);
    testing::Test::RecordProperty("acknowledged", static_cast<int>(acknowledged));
    testing::Test::RecordProperty("lost", static_cast<int>(lost));
    EXPECT_GT(acknowledged, 0U) << "no append was acknowledged before its kill";
}

} // namespace
