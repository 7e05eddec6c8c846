// SPDX-License-Identifier: GPL-3.0-or-later
// Another program changes the data file under a running catalogue: replaces
// it (a restored backup, an editor saving through a renamed copy), deletes
// it, appends to it or cuts it short. Reading, sorting and searching go on
// without a crash, vanished records reading as damaged ones, and the next
// book is refused without a byte written anywhere.

#include "BookShelf.h"
#include "IndexFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using knihy::catalogue::AppendStatus;
using knihy::catalogue::Kniha;
using knihy::test::Book;
using knihy::test::BookFields;
using knihy::test::EncodeRecord;
using knihy::test::IndexFixture;
using knihy::test::ReadBytes;

namespace {

struct Change
{
    const char* name;
    // Changes the file at `path` while `catalogue` has it open.
    std::function<void(const std::string& path, knihy::index::BookShelf& catalogue)> apply;
};

void PrintTo(const Change& change, std::ostream* out)
{
    *out << change.name;
}

void Cut(const std::string& path, std::uintmax_t size)
{
    std::filesystem::resize_file(path, size);
}

void ReplaceWith(const std::string& path, const std::string& bytes)
{
    knihy::test::WriteBytes(path + ".new", bytes);
    std::filesystem::rename(path + ".new", path);
}

// Reads every book, so that the vanished ones are read too.
void ReadAll(knihy::index::BookShelf& catalogue)
{
    Kniha book;
    for (std::int32_t k = 0; k < catalogue.Count(); ++k)
        catalogue.ReadAt(book, k);
}

class ChangedFile : public IndexFixture, public testing::WithParamInterface<Change>
{};

TEST_P(ChangedFile, ReadsSortsAndSearchesButRefusesTheNextBook)
{
    std::vector<BookFields> books;
    std::set<std::string> authors = {""};
    for (int k = 0; k < 3000; ++k) {
        char author[16];
        std::snprintf(author, sizeof author, "Autor %04d", (k * 7919) % 3000);
        books.push_back(Book(author, "Nazov", k % 50, static_cast<std::int8_t>(4 + k % 9)));
        authors.insert(author);
    }
    Load(books);
    ASSERT_EQ(catalogue.Count(), 3000);

    GetParam().apply(path, catalogue);
    const bool present = std::filesystem::exists(path);
    const std::string changed = present ? ReadBytes(path) : std::string();

    // Every book reads as one of the catalogue's or, where its bytes are gone,
    // as an empty one; every column sorts; the search answers.
    using enum knihy::index::SortColumn;
    for (const knihy::index::SortColumn column : {Nazov, Vydavatel, Podoblast, Rok, Autor}) {
        catalogue.SortBy(column);
        EXPECT_EQ(catalogue.Count(), 3000);
    }
    for (const std::string& author : Authors())
        EXPECT_EQ(authors.count(author), 1U) << author;
    EXPECT_GE(catalogue.FindFrom(knihy::index::SearchField::Autor, "autor 2999", 0), -1);
    EXPECT_EQ(catalogue.FindFrom(knihy::index::SearchField::Anotacia, "xyz", 0), -1);

    EXPECT_EQ(knihy::test::AddBook(catalogue, Book("Nova kniha")).status,
              AppendStatus::FileChanged);
    EXPECT_EQ(catalogue.Count(), 3000);
    EXPECT_EQ(std::filesystem::exists(path), present);
    if (present) {
        EXPECT_EQ(ReadBytes(path), changed);
    }
    // Asked again, the answer is the same.
    EXPECT_EQ(knihy::test::AddBook(catalogue, Book("Nova kniha")).status,
              AppendStatus::FileChanged);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedFile,
    testing::Values(Change{"ReplacedByAnotherCatalogue",
                           [](const std::string& path, knihy::index::BookShelf&) {
                               ReplaceWith(path, "KNIHY" + EncodeRecord(Book("Zaloha")));
                           }},
                    Change{"ReplacedByAnIdenticalCopy",
                           [](const std::string& path, knihy::index::BookShelf&) {
                               ReplaceWith(path, ReadBytes(path));
                           }},
                    Change{"Deleted",
                           [](const std::string& path, knihy::index::BookShelf&) {
                               std::filesystem::remove(path);
                           }},
                    Change{"RenamedAway",
                           [](const std::string& path, knihy::index::BookShelf&) {
                               std::filesystem::rename(path, path + ".old");
                           }},
                    Change{"GrownByAnotherProgram",
                           [](const std::string& path, knihy::index::BookShelf&) {
                               std::ofstream(path, std::ios::binary | std::ios::app)
                                   << EncodeRecord(Book("Cudzi"));
                           }},
                    Change{"CutToHalf",
                           [](const std::string& path, knihy::index::BookShelf&) {
                               Cut(path, std::filesystem::file_size(path) / 2);
                           }},
                    Change{"CutToTheHeader",
                           [](const std::string& path, knihy::index::BookShelf&) { Cut(path, 5); }},
                    Change{"CutWhileReadAndGrownBackToItsSize",
                           [](const std::string& path, knihy::index::BookShelf& catalogue) {
                               const auto size = std::filesystem::file_size(path);
                               Cut(path, 5);
                               ReadAll(catalogue);
                               Cut(path, size);
                           }}));

// The book that could not be added is not lost from sight: a new start on
// the file the path now names lists what that file holds.
TEST_F(IndexFixture, ANewStartSeesTheFileThatReplacedTheOldOne)
{
    Load({Book("Stara")});
    ReplaceWith(path, "KNIHY" + EncodeRecord(Book("Nova")) + EncodeRecord(Book("Druha")));
    ASSERT_EQ(knihy::test::AddBook(catalogue, Book("Pridana")).status, AppendStatus::FileChanged);

    knihy::index::BookShelf restarted;
    ASSERT_EQ(restarted.Load(path), knihy::catalogue::OpenStatus::Ok);
    EXPECT_EQ(restarted.Count(), 2);
}

} // namespace
