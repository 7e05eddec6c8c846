// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestCatalogue.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace knihy::test {

// Supplies the tests with filled books, temporary directories and data files built byte by byte.
// The encoders write the file layout themselves without calling the catalogue's code: LE32 makes
// the integers, EncodeRecord and EncodeMarker put a length word before their payload, and
// WriteCatalogue lines records up after the KNIHY header. ReadBytes and WriteBytes handle whole
// files and throw when the stream reports a failure.
void Fill(catalogue::Kniha& book, const BookFields& fields)
{
    book.SetAutor(fields.autor);
    book.SetNazov(fields.nazov);
    book.SetVydavatel(fields.vydavatel);
    book.SetRok(fields.rok);
    book.SetStrany(fields.strany);
    book.SetCena(fields.cena);
    book.SetOblast(fields.oblast);
    book.SetPodoblast(fields.podoblast);
    book.SetKluce(fields.kluce);
    book.SetAnotacia(fields.anotacia);
}

TemporaryDirectory::TemporaryDirectory()
{
    // The counter separates directories within one process and the process id separates test
    // programs running at once.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("knihy-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A run that was killed may have left a directory under the same name once process ids repeat.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TemporaryDirectory::~TemporaryDirectory()
{
    // The overload with an error code reports a failed removal here instead of throwing, which
    // would end the program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint32_t> Offsets(const catalogue::CatalogueFile& file)
{
    std::vector<std::uint32_t> offsets;
    file.Scan([&](std::uint32_t offset) { offsets.push_back(offset); });
    return offsets;
}

// Shifting makes the byte order independent of the machine: 0x12345678 becomes 78 56 34 12.
std::string LE32(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// With every text empty the payload is 1 status byte, 3 terminators, 12 bytes of numbers, 2 single
// bytes and 2 terminators, 20 in all. The length word holds 20 and does not count itself, so the
// record takes 24 bytes.
std::string EncodeRecord(const BookFields& f, unsigned char status)
{
    std::string payload;
    payload += static_cast<char>(status);
    for (const std::string* text : {&f.autor, &f.nazov, &f.vydavatel}) {
        payload += *text;
        payload += '\0';
    }
    payload += LE32(static_cast<std::uint32_t>(f.rok));
    payload += LE32(static_cast<std::uint32_t>(f.strany));
    // The price is cut to a whole number, 12.9 to 12; going through a signed type first keeps
    // negative values defined.
    payload += LE32(static_cast<std::uint32_t>(static_cast<std::int32_t>(f.cena)));
    payload += static_cast<char>(f.oblast);
    payload += static_cast<char>(f.podoblast);
    for (const std::string* text : {&f.kluce, &f.anotacia}) {
        payload += *text;
        payload += '\0';
    }
    return LE32(static_cast<std::uint32_t>(payload.size())) + payload;
}

// For a span of 24 the copy is 0xFFFFFFE7.
std::string EncodeMarker(unsigned char status, std::uint32_t span)
{
    return EncodeMarker(status, span, ~span);
}

std::string EncodeMarker(unsigned char status, std::uint32_t span, std::uint32_t copy)
{
    // The payload is 1 + 4 + 4 + 5 = 14 bytes, making 18 with the length word. Passing a copy
    // other than ~span produces a marker that does not match itself.
    return LE32(14) + static_cast<char>(status) + LE32(span) + LE32(copy) + "DAVKA";
}

std::vector<std::uint32_t> WriteCatalogue(const std::string& path,
                                          const std::vector<BookFields>& books)
{
    std::string bytes = "KNIHY";
    std::vector<std::uint32_t> offsets;
    for (const BookFields& book : books) {
        // The offset is taken before the record is added, so it points at the length word. The
        // first is 5, right after the header; a first book with all texts empty puts the second at
        // 29.
        offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
        bytes += EncodeRecord(book);
    }
    WriteBytes(path, bytes);
    return offsets;
}

} // namespace knihy::test
