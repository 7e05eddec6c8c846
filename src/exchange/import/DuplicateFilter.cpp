// SPDX-License-Identifier: GPL-3.0-or-later
#include "DuplicateFilter.h"

#include <string_view>

namespace knihy::exchange {
namespace {

// Finds repeated books by hashing all ten fields and comparing the fields themselves when hashes
// meet. Imported books are put into the same RecordView form as stored records, so one Hash and
// one Same serve both. AddStored must have run for the catalogue's books before Repeats can find
// them. Repeats looks among the stored books, then the accepted ones, and remembers a new book by
// its future index in the caller's vector.
catalogue::RecordView ViewOf(const ImportedBook& book) noexcept
{
    catalogue::RecordView view;
    view.autor = book.autor;
    view.nazov = book.nazov;
    view.vydavatel = book.vydavatel;
    view.kluce = book.kluce;
    view.anotacia = book.anotacia;
    view.rok = book.rok;
    view.strany = book.strany;
    view.cena = book.cena;
    view.oblast = book.oblast;
    view.podoblast = book.podoblast;
    return view;
}

// FNV-1a over every field, each text followed by its 0 terminator.
std::uint64_t Hash(const catalogue::RecordView& view) noexcept
{
    std::uint64_t hash = 14695981039346656037ULL;
    const auto bytes = [&](std::string_view text) {
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        // The terminator keeps field borders apart: "ab", "c" and "a", "bc" would otherwise hash
        // alike.
        hash = (hash ^ 0U) * 1099511628211ULL;
    };
    const auto number = [&](std::int64_t value) {
        // Eight bytes, lowest first, whatever the field's own width, so equal values hash equally.
        for (int i = 0; i < 8; ++i)
            hash = (hash ^ static_cast<unsigned char>(value >> (8 * i))) * 1099511628211ULL;
    };
    bytes(view.autor);
    bytes(view.nazov);
    bytes(view.vydavatel);
    number(view.rok);
    number(view.strany);
    number(view.cena);
    number(view.oblast);
    number(view.podoblast);
    bytes(view.kluce);
    bytes(view.anotacia);
    return hash;
}

// Must cover the fields that Hash does: one hashed but not compared here would let books that are
// Same get different hashes and be missed.
bool Same(const catalogue::RecordView& a, const catalogue::RecordView& b) noexcept
{
    return a.autor == b.autor && a.nazov == b.nazov && a.vydavatel == b.vydavatel &&
           a.rok == b.rok && a.strany == b.strany && a.cena == b.cena && a.oblast == b.oblast &&
           a.podoblast == b.podoblast && a.kluce == b.kluce && a.anotacia == b.anotacia;
}

} // namespace

void DuplicateFilter::AddStored(std::uint32_t offset)
{
    catalogue::RecordView view;
    if (file_.ViewRecord(offset, view))
        stored_.emplace(Hash(view), offset);
}

bool DuplicateFilter::Repeats(const ImportedBook& book, const std::vector<ImportedBook>& accepted)
{
    const catalogue::RecordView view = ViewOf(book);
    const std::uint64_t hash = Hash(view);
    for (auto [at, end] = stored_.equal_range(hash); at != end; ++at) {
        catalogue::RecordView other;
        // A record that cannot be read this time counts as no match.
        if (file_.ViewRecord(at->second, other) && Same(view, other))
            return true;
    }
    for (auto [at, end] = accepted_.equal_range(hash); at != end; ++at) {
        if (Same(view, ViewOf(accepted[at->second])))
            return true;
    }
    // The index is valid only once the caller appends the book; a later book with this hash reads
    // accepted at that place.
    accepted_.emplace(hash, accepted.size());
    return false;
}

} // namespace knihy::exchange
