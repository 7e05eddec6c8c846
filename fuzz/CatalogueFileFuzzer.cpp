// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the fuzz input is the whole data file. It is opened,
// scanned and every record read; a book is appended and read back; then the
// catalogue is loaded into the index, sorted by every column and searched.
// Besides the sanitizers' findings, the target checks what must hold for any
// file: the scan ends and moves forward, an append that succeeds is found by
// the next scan after every record found before, and so is a batch appended
// after it, reading a record fills the book exactly or leaves it alone, the
// scan lists exactly the records that hold a book (outside pending batches),
// and every sort leaves the books in order.

#include "BookReader.h"
#include "BookShelf.h"
#include "CatalogueFile.h"
#include "FuzzInputFile.h"
#include "Kniha.h"
#include "SortComparers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using knihy::catalogue::AppendStatus;
using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;

using knihy::fuzz::Require;

// The file every input of this process is written to.
const knihy::fuzz::FuzzInputFile& Input()
{
    static const knihy::fuzz::FuzzInputFile file("knihy-fuzz");
    return file;
}

void FillAppendedBook(Kniha& book, std::string_view input)
{
    // Texts from the input, so that appends vary, but without 0 bytes and
    // within one record.
    std::string text(input.substr(0, 60));
    std::replace(text.begin(), text.end(), '\0', 'x');
    book.SetAutor(text);
    book.SetNazov("N\xE1zov");
    book.SetVydavatel("");
    book.SetRok(2024);
    book.SetStrany(-1);
    book.SetCena(-7.0F);
    book.SetOblast(3);
    book.SetPodoblast(12);
    book.SetKluce("k\r\n");
    book.SetAnotacia(text);
}

bool SameBook(const Kniha& a, const Kniha& b)
{
    return a.GetAutor() == b.GetAutor() && a.GetNazov() == b.GetNazov() &&
           a.GetVydavatel() == b.GetVydavatel() && a.GetRok() == b.GetRok() &&
           a.GetStrany() == b.GetStrany() && a.GetCena() == b.GetCena() &&
           a.GetOblast() == b.GetOblast() && a.GetPodoblast() == b.GetPodoblast() &&
           a.GetKluce() == b.GetKluce() && a.GetAnotacia() == b.GetAnotacia();
}

std::uint32_t Word(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

// The record at `offset` decoded from `input`, the file's bytes, with nothing
// read beyond them: false for a record that holds no book (cut short by the
// end of the file, a length under 20 or over 508 bytes, a text without its 0
// byte, too few bytes for the numbers, fields that do not fill the payload
// exactly) or whose status byte is not 0.
bool DecodeFromInput(std::string_view input, std::uint32_t offset, Kniha& book)
{
    if (offset < CatalogueFile::HeaderSize || std::size_t{offset} + 4 > input.size())
        return false;
    const std::uint32_t length = Word(input, offset);
    if (length < CatalogueFile::FixedPayload || length > CatalogueFile::MaxPayload ||
        std::size_t{offset} + 4 + length > input.size())
        return false;
    const std::string_view payload = input.substr(offset + 4, length);
    if (payload[0] != 0)
        return false;
    std::size_t at = 1;
    std::string_view texts[5];
    for (int t = 0; t < 5; ++t) {
        if (t == 3) {
            if (payload.size() - at < 14)
                return false;
            book.SetRok(static_cast<std::int32_t>(Word(payload, at)));
            book.SetStrany(static_cast<std::int32_t>(Word(payload, at + 4)));
            book.SetCena(static_cast<float>(static_cast<std::int32_t>(Word(payload, at + 8))));
            book.SetOblast(static_cast<std::int8_t>(payload[at + 12]));
            book.SetPodoblast(static_cast<std::int8_t>(payload[at + 13]));
            at += 14;
        }
        const std::size_t zero = payload.find('\0', at);
        if (zero == std::string_view::npos)
            return false;
        texts[t] = payload.substr(at, zero - at);
        at = zero + 1;
    }
    if (at != payload.size())
        return false;
    book.SetAutor(texts[0]);
    book.SetNazov(texts[1]);
    book.SetVydavatel(texts[2]);
    book.SetKluce(texts[3]);
    book.SetAnotacia(texts[4]);
    return true;
}

// What the input's bytes alone say of its records.
struct InputRecords
{
    std::vector<std::uint32_t> books; // the records that hold a book
    // The marker of the pending batch the walk ends in, 0 when none: an
    // append may write its span.
    std::uint64_t openBatch = 0;
};

// From the first record on, each length word leads to the next record; a
// negative one, or one past the end of the file, ends the walk. A pending
// batch marker (14 bytes of payload: status 3, the span, the span's bits
// flipped, "DAVKA") outside a pending batch hides the records up to the end
// of its span, or of the file when the span is 0 or its copies disagree.
InputRecords RecordsOfInput(std::string_view input)
{
    InputRecords records;
    Kniha book;
    std::uint64_t position = CatalogueFile::HeaderSize;
    std::uint64_t hiddenUntil = 0;
    while (position + 4 <= input.size() && position <= 0xFFFFFFFFULL) {
        const std::uint32_t length = Word(input, static_cast<std::size_t>(position));
        if (length & 0x80000000U)
            break;
        const auto at = static_cast<std::size_t>(position);
        if (position >= hiddenUntil && length == 14 && at + 18 <= input.size() &&
            input[at + 4] == 3 && input.substr(at + 13, 5) == "DAVKA") {
            const std::uint32_t span = Word(input, at + 5);
            hiddenUntil =
                span == 0 || ~span != Word(input, at + 9) ? ~std::uint64_t{0} : position + span;
            records.openBatch = position;
        }
        if (position >= hiddenUntil &&
            DecodeFromInput(input, static_cast<std::uint32_t>(position), book))
            records.books.push_back(static_cast<std::uint32_t>(position));
        position += 4 + std::uint64_t{length};
    }
    if (position >= hiddenUntil)
        records.openBatch = 0;
    return records;
}

std::vector<std::uint32_t> ScanOffsets(const CatalogueFile& file)
{
    std::vector<std::uint32_t> offsets;
    file.Scan([&offsets](std::uint32_t offset) { offsets.push_back(offset); });
    return offsets;
}

// Open, scan, read every record and a few offsets no scan gives, append a
// book and read it back. Returns the offsets of the scan after the append.
std::vector<std::uint32_t> ExerciseStore(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool wellHeaded =
        size >= CatalogueFile::HeaderSize &&
        input.substr(0, CatalogueFile::HeaderSize) ==
            std::string_view(CatalogueFile::Header.data(), CatalogueFile::HeaderSize);

    CatalogueFile file;
    const OpenStatus status = file.Open(Input().Path());
    if (size == 0) {
        Require(status == OpenStatus::Ok && file.Size() == CatalogueFile::HeaderSize,
                "an empty file gets its header");
    } else {
        Require((status == OpenStatus::Ok) == wellHeaded, "the header decides the opening");
        Require(status == OpenStatus::Ok || status == OpenStatus::BadHeader,
                "a wrong header is a bad header");
    }
    if (status != OpenStatus::Ok)
        return {};

    const std::vector<std::uint32_t> offsets = ScanOffsets(file);
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        Require(offsets[k] >= CatalogueFile::HeaderSize && offsets[k] < file.Size(),
                "the scan stays inside the file");
        Require(k == 0 || offsets[k] > offsets[k - 1] + 3,
                "the scan moves forward by a length word");
    }
    const InputRecords records = RecordsOfInput(input);
    Require(offsets == records.books, "the scan lists exactly the records holding a book");

    Kniha book;
    Kniha untouched;
    Kniha decoded;
    for (const std::uint32_t offset : offsets) {
        const std::uint32_t result = file.ReadRecord(book, offset);
        Require(result == 0 || result == offset, "ReadRecord returns its offset or 0");
        // The decode agrees with one made here from the input's bytes alone,
        // so a read of bytes past the end of the file cannot go unnoticed.
        const bool decodable = DecodeFromInput(input, offset, decoded);
        Require(decodable, "only records holding a book are listed");
        Require((result != 0) == decodable, "ReadRecord decodes exactly the intact records");
        Require(!decodable || SameBook(book, decoded), "ReadRecord decodes every field");
        // The sort's view of a record declines the same records and sees the
        // same keys.
        knihy::catalogue::RecordView view;
        const bool viewed = file.ViewRecord(offset, view);
        Require(viewed == decodable, "ViewRecord declines exactly what ReadRecord declines");
        Require(!viewed ||
                    (view.autor == book.GetAutor() && view.nazov == book.GetNazov() &&
                     view.vydavatel == book.GetVydavatel() && view.rok == book.GetRok() &&
                     view.podoblast == book.GetPodoblast() && view.anotacia == book.GetAnotacia()),
                "ViewRecord sees the fields ReadRecord decodes");
        // A record that does not decode leaves the target exactly as it was.
        untouched.SetAutor("unchanged");
        if (file.ReadRecord(untouched, offset) == 0)
            Require(untouched.GetAutor() == "unchanged", "a failed read leaves the target alone");
    }
    const std::uint64_t ends[] = {
        0, 1, 4, file.Size() - 1, file.Size(), file.Size() + 1, file.Size() + 4096, 0xFFFFFFFFULL};
    for (const std::uint64_t offset : ends) {
        const std::uint32_t result = file.ReadRecord(book, static_cast<std::uint32_t>(offset));
        Require(result == 0 || result == offset, "ReadRecord returns its offset or 0");
        knihy::catalogue::RecordView view;
        Require(file.ViewRecord(static_cast<std::uint32_t>(offset), view) == (result != 0),
                "ViewRecord declines exactly what ReadRecord declines");
        if (offset < CatalogueFile::HeaderSize || offset >= file.Size())
            Require(result == 0, "no record outside the records' part of the file");
    }

    Kniha added;
    FillAppendedBook(added, input.substr(std::min<std::size_t>(size, CatalogueFile::HeaderSize)));
    const std::uint64_t sizeBefore = file.Size();
    const knihy::catalogue::AppendResult appended = file.AppendRecord(added);
    if (!file.AcceptsAppends()) {
        Require(appended.status == AppendStatus::DamagedTail, "a damaged tail refuses appends");
        Require(file.Size() == sizeBefore, "a refused append leaves the file alone");
        return offsets;
    }
    Require(appended.Ok(), "an append to a file that accepts appends succeeds");
    Require(appended.offset >= sizeBefore, "an append never lands on bytes already in the file");
    Require(file.ReadRecord(book, appended.offset) == appended.offset && SameBook(book, added),
            "the appended book reads back as it was written");

    // Bytes already in the file stay as they were, but for the span of a
    // pending batch the file ends in, which then ends where the new record
    // starts; a torn last record is only completed up to the new one: its
    // length word with zero bytes, then its payload with 0xFF bytes, so that
    // it never holds a book.
    std::string stored = Input().Bytes();
    if (records.openBatch != 0 && stored.compare(0, size, input) != 0) {
        const auto spanAt = static_cast<std::size_t>(records.openBatch + 5);
        const std::uint32_t span = Word(stored, spanAt);
        Require(records.openBatch + span == appended.offset && ~span == Word(stored, spanAt + 4),
                "an append ends the pending batch before it where the new record starts");
        stored.replace(spanAt, 8, input.substr(spanAt, 8));
    }
    Require(stored.compare(0, size, input) == 0, "an append never changes bytes in the file");
    const std::size_t firstNotZero =
        std::min<std::size_t>(stored.find_first_not_of('\0', sizeBefore), appended.offset);
    Require(stored.find_first_not_of('\xFF', firstNotZero) >= appended.offset,
            "a torn record is completed with zero bytes, then 0xFF bytes");

    // The next start finds every record found before and the new one after them.
    std::vector<std::uint32_t> expected = offsets;
    expected.push_back(appended.offset);
    Require(ScanOffsets(file) == expected, "the scan after the append finds the new book");

    // So it does a batch appended after them, whole.
    std::vector<std::uint32_t> batch;
    const auto fill = [&input, size](std::size_t i, Kniha& next) {
        FillAppendedBook(next, input.substr(std::min<std::size_t>(size, i)));
    };
    Require(file.AppendRecords(2, fill, batch).Ok(), "a batch after a book is appended");
    expected.insert(expected.end(), batch.begin(), batch.end());
    Require(ScanOffsets(file) == expected, "the scan after a batch finds all of its books");
    return expected;
}

// Load into the index, sort by every column, check the order and search.
void ExerciseIndex(const std::vector<std::uint32_t>& stored, std::string_view input)
{
    static knihy::platform::LocaleCollator collator("sk");
    knihy::index::BookShelf catalogue(collator);
    Require(catalogue.Load(Input().Path()) == OpenStatus::Ok,
            "a file that opened once opens again");
    Require(catalogue.Count() == static_cast<std::int32_t>(stored.size()),
            "the load indexes every record the scan finds");

    std::vector<std::uint32_t> sortedOffsets(stored);
    std::sort(sortedOffsets.begin(), sortedOffsets.end());
    knihy::index::BookReader reader(catalogue.File());
    Kniha left;
    Kniha right;
    using enum knihy::index::SortColumn;
    for (const knihy::index::SortColumn column : {Nazov, Vydavatel, Podoblast, Rok, Autor}) {
        catalogue.SortBy(column);
        std::vector<std::uint32_t> offsets;
        for (std::int32_t k = 0; k < catalogue.Count(); ++k)
            offsets.push_back(catalogue.Index().Entry(k)->Offset);
        std::sort(offsets.begin(), offsets.end());
        Require(offsets == sortedOffsets, "a sort only exchanges offsets");
        for (std::int32_t k = 1; k < catalogue.Count(); ++k) {
            reader.Read(left, catalogue.Index().Entry(k - 1)->Offset);
            reader.Read(right, catalogue.Index().Entry(k)->Offset);
            Require(knihy::index::CompareBooks(column, collator, left, right) <= 0,
                    "a sort leaves the books in order");
        }
    }

    const std::string needle(input.substr(0, 3));
    for (std::int32_t field = 0; field <= 5; ++field) {
        const auto searchField = static_cast<knihy::index::SearchField>(field);
        for (const std::int32_t from : {-1, 0, catalogue.Count() / 2, catalogue.Count()}) {
            const std::int32_t found = catalogue.FindFrom(searchField, needle, from);
            Require(found >= -1 && found < catalogue.Count(), "a search answers a position or -1");
            Require(catalogue.FindFrom(searchField, "", from) == -1,
                    "an empty text matches nothing");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input().Write(data, size);
    // A file that opens holds at least the appended book afterwards; one that
    // does not open has nothing to index.
    const std::vector<std::uint32_t> offsets = ExerciseStore(data, size);
    if (!offsets.empty())
        ExerciseIndex(offsets, std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
