// SPDX-License-Identifier: GPL-3.0-or-later
// The generator that benchmarks and tests build catalogues with: its books
// must be realistic and within the new-book page's limits, the same for the
// same seed, and written byte for byte as AppendRecord writes them.

#include "CatalogueGenerator.h"

#include "BookShelf.h"
#include "CatalogueFile.h"
#include "CatalogueWriter.h"
#include "Cp1250.h"
#include "FieldLimits.h"
#include "Kniha.h"
#include "SortComparers.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace knihy::bench {
namespace {

using catalogue::AppendStatus;
using catalogue::CatalogueFile;
using catalogue::Kniha;
using catalogue::OpenStatus;

std::string Generate(const std::string& path, std::uint64_t seed, int books)
{
    CatalogueGenerator generator(seed);
    CatalogueWriter writer;
    Kniha book;
    // These are EXPECT checks because the fatal ASSERT macros return without a value and cannot be
    // used in a function that returns a string.
    EXPECT_TRUE(writer.Create(path));
    for (int n = 0; n < books; ++n) {
        generator.Next(book);
        EXPECT_TRUE(writer.Add(book)) << "book " << n;
    }
    // The writer holds records back in memory, so the file is complete only after Close and must
    // not be read before it.
    EXPECT_TRUE(writer.Close());
    return test::ReadBytes(path);
}

// Books at the edges of what a record holds, beside the generated ones.
std::vector<test::BookFields> EdgeBooks()
{
    const std::string windows1250 = "\x8A\x9A\xC8\xE8\xBC\xBE\xD4\xF4"; // Šš Čč Ľľ Ôô
    // The values matter less than that both writers treat them alike: numbers at the ends of their
    // types, prices with a fraction, prices beyond the 32-bit integers, and one that is not a
    // number. The third book is large but fits: 485 bytes of text and 20 fixed bytes make 505.
    return {
        {},
        {"A", "B", "C", 2000, 100, 250.0F, 2, 7, "D", "E"},
        {std::string(40, 'a'), std::string(60, 'n'), std::string(40, 'v'), -5, 0, -7.9F, -1, 3,
         std::string(65, 'k'), std::string(280, 't')},
        {windows1250, "x\r\ny", "", std::numeric_limits<std::int32_t>::min(),
         std::numeric_limits<std::int32_t>::max(), 3.0e9F, 3, 12, "", "\r\n"},
        {"", "", "", 0, 0, -3.0e9F, 127, -128, "", ""},
        {"", "", "", 0, 0, std::nanf(""), 0, 0, "", ""},
        // 505 bytes of text and 20 fixed bytes exceed the 508-byte payload: refused by both.
        {std::string(100, 'a'), std::string(100, 'n'), std::string(100, 'v'), 1, 1, 1.0F, 1, 4,
         std::string(100, 'k'), std::string(105, 't')},
    };
}

TEST(CatalogueWriterTest, WritesTheBytesAppendRecordWrites)
{
    test::TemporaryDirectory directory;
    const std::string direct = directory.File("direct.dtb");
    const std::string appended = directory.File("appended.dtb");

    CatalogueWriter writer;
    ASSERT_TRUE(writer.Create(direct));
    CatalogueFile file;
    // The second file goes through the store itself and serves as the reference for the first.
    ASSERT_EQ(file.Open(appended), OpenStatus::Ok);

    Kniha book;
    for (const test::BookFields& fields : EdgeBooks()) {
        test::Fill(book, fields);
        const bool written = writer.Add(book);
        // The two results are compared with each other, not with an expected value, so a book may
        // be refused as long as both refuse it. Either way the files must stay in step for the
        // books that follow.
        EXPECT_EQ(written, file.AppendRecord(book).Ok()) << fields.autor;
    }
    CatalogueGenerator generator(20240601);
    for (int n = 0; n < 200; ++n) {
        generator.Next(book);
        // Generated books, unlike the edge ones, must all be accepted, and the first refusal ends
        // the test.
        ASSERT_TRUE(writer.Add(book));
        ASSERT_EQ(file.AppendRecord(book).status, AppendStatus::Ok);
    }
    // Size counts records still in the buffer, so it can be compared before Close.
    EXPECT_EQ(writer.Size(), file.Size());
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(test::ReadBytes(direct), test::ReadBytes(appended));
}

TEST(CatalogueWriterTest, RefusesWhatAppendRecordRefuses)
{
    test::TemporaryDirectory directory;
    const std::string path = directory.File("refused.dtb");
    CatalogueWriter writer;
    ASSERT_TRUE(writer.Create(path));
    Kniha book;
    // The explicit length keeps the 0 byte and the letter after it; without it the string would
    // end at "a".
    book.SetAutor(std::string("a\0b", 3));
    EXPECT_FALSE(writer.Add(book));
    book.SetAutor("a");
    // The one-byte author still counts, so this annotation makes the payload one byte too long.
    // The next one is a byte shorter and fills the record exactly.
    book.SetAnotacia(std::string(CatalogueFile::MaxPayload - CatalogueFile::FixedPayload, 't'));
    EXPECT_FALSE(writer.Add(book));
    book.SetAnotacia(std::string(CatalogueFile::MaxPayload - CatalogueFile::FixedPayload - 1, 't'));
    EXPECT_TRUE(writer.Add(book));
    ASSERT_TRUE(writer.Close());
    // Room for the header and one full record, with its 4 bytes in front of the payload, and
    // nothing more: the two refused books left no trace.
    EXPECT_EQ(test::ReadBytes(path).size(),
              CatalogueFile::HeaderSize + 4 + CatalogueFile::MaxPayload);
}

TEST(CatalogueGeneratorTest, TheSeedAloneDecidesTheCatalogue)
{
    test::TemporaryDirectory directory;
    const std::string first = Generate(directory.File("first.dtb"), 42, 500);
    const std::string again = Generate(directory.File("again.dtb"), 42, 500);
    const std::string other = Generate(directory.File("other.dtb"), 43, 500);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // A longer catalogue of the same seed starts with the shorter one.
    const std::string longer = Generate(directory.File("longer.dtb"), 42, 600);
    // This holds because a book depends only on the draws before it and because the header does
    // not change with the number of books.
    EXPECT_EQ(longer.compare(0, first.size(), first), 0);
}

// The letters beyond ASCII that Slovak, Czech, Hungarian and Polish names bring.
constexpr std::u16string_view Letters = u"áäčďéěíĺľňóôöőŕřšťúůüýžÁÄČĎÉĚÍĹĽŇÓÔÖŐŔŘŠŤÚŮÜÝŽłŁ";

TEST(CatalogueGeneratorTest, BooksLookLikeACatalogueAndKeepThePageLimits)
{
    CatalogueGenerator generator(1);
    Kniha book;
    constexpr int Books = 5000;
    std::uint64_t recordBytes = 0;
    int withLineBreaks = 0;
    // This counts bytes, while the two counters beside it count books. The check at the end thus
    // asks for more than one such letter a book on average in author and title.
    int withDiacritics = 0;
    int withSubArea = 0;
    for (int n = 0; n < Books; ++n) {
        generator.Next(book);
        SCOPED_TRACE(book.GetAutor() + " / " + book.GetNazov());
        EXPECT_FALSE(book.GetAutor().empty());
        EXPECT_FALSE(book.GetNazov().empty());
        EXPECT_FALSE(book.GetVydavatel().empty());
        EXPECT_FALSE(book.GetKluce().empty());
        EXPECT_FALSE(book.GetAnotacia().empty());
        EXPECT_LE(book.GetAutor().size(), catalogue::FieldLimits::Autor);
        EXPECT_LE(book.GetNazov().size(), catalogue::FieldLimits::Nazov);
        EXPECT_LE(book.GetVydavatel().size(), catalogue::FieldLimits::Vydavatel);
        EXPECT_LE(book.GetKluce().size(), catalogue::FieldLimits::Kluce);
        EXPECT_LE(book.GetAnotacia().size(), catalogue::FieldLimits::Anotacia);
        EXPECT_GE(book.GetRok(), 1900);
        EXPECT_LE(book.GetRok(), 2024);
        EXPECT_GT(book.GetStrany(), 0);
        EXPECT_GT(book.GetCena(), 0.0F);
        EXPECT_EQ(book.GetCena(), std::trunc(book.GetCena()));
        EXPECT_GE(book.GetOblast(), 0);
        EXPECT_LE(book.GetOblast(), 3);
        const int podoblast = book.GetPodoblast();
        EXPECT_TRUE(podoblast == 0 || (podoblast >= 4 && podoblast <= 12)) << podoblast;
        withSubArea += podoblast != 0;

        // A line break is always CR LF, and only the annotation has them.
        const std::string& anotacia = book.GetAnotacia();
        for (std::size_t i = 0; i < anotacia.size(); ++i) {
            if (anotacia[i] == '\r') {
                // At the last position substr gives just the "\r", so a lone one at the end of the
                // text fails here as well.
                EXPECT_EQ(anotacia.substr(i, 2), "\r\n");
            }
            if (anotacia[i] == '\n') {
                EXPECT_TRUE(i > 0 && anotacia[i - 1] == '\r');
            }
        }
        withLineBreaks += anotacia.find("\r\n") != std::string::npos;
        for (const std::string* text :
             {&book.GetAutor(), &book.GetNazov(), &book.GetVydavatel(), &book.GetKluce()}) {
            // The length of 4 puts the 0 byte into the set of characters that must not occur.
            EXPECT_EQ(text->find_first_of(std::string("\r\n\t\0", 4)), std::string::npos);
        }
        for (const char byte : book.GetAutor() + book.GetNazov())
            withDiacritics += static_cast<unsigned char>(byte) >= 0x80;
        // Windows-1250 text of Central European names and words: a UTF-8
        // literal slipping into the word lists would show as other characters.
        for (const std::string* text : {&book.GetAutor(), &book.GetNazov(), &book.GetVydavatel(),
                                        &book.GetKluce(), &book.GetAnotacia()}) {
            for (const char16_t unit : platform::Cp1250::Decode(*text)) {
                EXPECT_TRUE((unit >= u' ' && unit <= u'~') || unit == u'\r' || unit == u'\n' ||
                            Letters.find(unit) != std::u16string_view::npos)
                    << "U+" << std::hex << static_cast<int>(unit);
            }
        }

        // The same sum as the writer makes for a record: 4 bytes in front, the fixed part and the
        // five texts.
        recordBytes += 4 + CatalogueFile::FixedPayload + book.GetAutor().size() +
                       book.GetNazov().size() + book.GetVydavatel().size() +
                       book.GetKluce().size() + book.GetAnotacia().size();
    }
    // About 300 bytes a book, so that 100,000 books make some 30 MB.
    EXPECT_GT(recordBytes / Books, 270U);
    EXPECT_LT(recordBytes / Books, 330U);
    // One annotation in five is drawn with line breaks, about 1000 of the 5000, so the bounds of
    // 500 and 2500 leave wide room.
    EXPECT_GT(withLineBreaks, Books / 10);
    EXPECT_LT(withLineBreaks, Books / 2);
    EXPECT_GT(withDiacritics, Books);
    // The expected share is 0.85 * (0.75 + 0.25 / 2), about 74 in 100: three areas always take a
    // code once past the first draw, and area 0 does half of the time.
    EXPECT_GT(withSubArea, Books / 2);
}

// The catalogue that the knihy-generate command wrote (KNIHY_GENERATED_CATALOGUE,
// 1,000 books, set by the test that runs it) loads as 1,000 books that all
// decode, sorted by author; without it, one written here.
TEST(GeneratedCatalogueTest, LoadsEveryBookDecodableAndSorted)
{
    test::TemporaryDirectory directory;
    std::string path;
    // A variable that is set but empty counts as not set.
    if (const char* given = std::getenv("KNIHY_GENERATED_CATALOGUE"); given != nullptr && *given) {
        path = given;
    } else {
        path = directory.File("generated.dtb");
        Generate(path, 7, 1000);
    }

    platform::LocaleCollator slovak("sk");
    index::BookShelf catalogue(slovak);
    ASSERT_EQ(catalogue.Load(path), OpenStatus::Ok);
    // The count is fatal when wrong, since the loop below would otherwise check a different
    // catalogue than intended.
    ASSERT_EQ(catalogue.Count(), 1000);
    EXPECT_TRUE(catalogue.File().AcceptsAppends());

    Kniha previous;
    Kniha book;
    for (std::int32_t k = 0; k < catalogue.Count(); ++k) {
        const std::uint32_t offset = catalogue.Index().Entry(k)->Offset;
        // ReadRecord gives back the offset it was asked for when the record there was read; any
        // other value fails the test.
        ASSERT_EQ(catalogue.File().ReadRecord(book, offset), offset) << "position " << k;
        if (k > 0) {
            // Equal neighbours are allowed, as the generator can make the same author and title
            // twice.
            EXPECT_LE(index::CompareBooks(index::SortColumn::Autor, slovak, previous, book), 0)
                << "position " << k;
        }
        // Only author and title are carried over. If the comparison for this column came to use
        // another field, that field would have to be copied here too.
        test::Fill(previous, {book.GetAutor(), book.GetNazov(), "", 0, 0, 0.0F, 0, 0, "", ""});
    }
}

} // namespace
} // namespace knihy::bench
