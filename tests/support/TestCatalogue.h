// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"
#include "Kniha.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace knihy::test {

// The fields of one book, for building test catalogues in a line.
struct BookFields
{
    std::string autor;
    std::string nazov;
    std::string vydavatel;
    std::int32_t rok = 0;
    std::int32_t strany = 0;
    float cena = 0.0F;
    std::int8_t oblast = 0;
    std::int8_t podoblast = 0;
    std::string kluce;
    std::string anotacia;
};

void Fill(catalogue::Kniha& book, const BookFields& fields);
// Adds a book holding `fields` to `shelf`, which has Add(const Kniha&), and
// returns what the add returned.
template <class Shelf>
auto AddBook(Shelf& shelf, const BookFields& fields)
{
    catalogue::Kniha book;
    Fill(book, fields);
    return shelf.Add(book);
}

// A fresh temporary directory, removed with the object.
class TemporaryDirectory
{
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& Path() const noexcept { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Whole files as bytes.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// The bytes of one record as the data file holds it, length word included.
std::string EncodeRecord(const BookFields& fields, unsigned char status = 0);

// The bytes of a batch marker, length word included: status 3 pending, 4
// committed; its span and then the span's copy, which is ~span in every
// marker the program writes.
std::string EncodeMarker(unsigned char status, std::uint32_t span);
std::string EncodeMarker(unsigned char status, std::uint32_t span, std::uint32_t copy);

// A data file with the header and the given books, in order; returns their offsets.
std::vector<std::uint32_t> WriteCatalogue(const std::string& path,
                                          const std::vector<BookFields>& books);

// Every record offset the file's scan visits, in order.
std::vector<std::uint32_t> Offsets(const catalogue::CatalogueFile& file);

// Little-endian 32-bit value as four bytes.
std::string LE32(std::uint32_t value);

} // namespace knihy::test
