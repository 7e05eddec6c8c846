// SPDX-License-Identifier: GPL-3.0-or-later
#include "SortComparers.h"

namespace knihy::index {
namespace {

using catalogue::RecordView;
using platform::LocaleCollator;

// Orders two books by one list column in three forms that must agree: record against record,
// record against a prepared pivot, and a byte key compared without the collator. The first two
// share one template per column, where a tie on the leading key falls through to the author and
// from there to the title. AppendSortKey spells out the same chains again, and PivotKeys::Set
// prepares just the texts they read, so a change to a chain has to be made in all three places.
// Books in memory join in through a RecordView of their keys.
template <typename T>
std::int32_t CompareNumber(T a, T b)
{
    // Comparing instead of subtracting cannot overflow, however far apart the two values are.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Each chain once, for a second book that is a record or a pivot: the
// collator takes either form of text.
template <typename Keys>
std::int32_t ByNazov(LocaleCollator& collator, const RecordView& a, const Keys& b)
{
    return collator.Compare(a.nazov, b.nazov);
}

template <typename Keys>
std::int32_t ByAutor(LocaleCollator& collator, const RecordView& a, const Keys& b)
{
    const std::int32_t result = collator.Compare(a.autor, b.autor);
    // The titles are collated just when the authors tie, which spares the second text comparison
    // for most differing books.
    return result != 0 ? result : ByNazov(collator, a, b);
}

template <typename Keys>
std::int32_t ByVydavatel(LocaleCollator& collator, const RecordView& a, const Keys& b)
{
    const std::int32_t result = collator.Compare(a.vydavatel, b.vydavatel);
    return result != 0 ? result : ByAutor(collator, a, b);
}

template <typename Keys>
std::int32_t ByPodoblast(LocaleCollator& collator, const RecordView& a, const Keys& b)
{
    const std::int32_t result = CompareNumber(a.podoblast, b.podoblast);
    return result != 0 ? result : ByAutor(collator, a, b);
}

template <typename Keys>
std::int32_t ByRok(LocaleCollator& collator, const RecordView& a, const Keys& b)
{
    const std::int32_t result = CompareNumber(a.rok, b.rok);
    return result != 0 ? result : ByAutor(collator, a, b);
}

} // namespace

std::int32_t CompareByAutor(LocaleCollator& collator, const RecordView& a, const RecordView& b)
{
    return ByAutor(collator, a, b);
}

std::int32_t CompareByNazov(LocaleCollator& collator, const RecordView& a, const RecordView& b)
{
    return ByNazov(collator, a, b);
}

std::int32_t CompareByVydavatel(LocaleCollator& collator, const RecordView& a, const RecordView& b)
{
    return ByVydavatel(collator, a, b);
}

std::int32_t CompareByPodoblast(LocaleCollator& collator, const RecordView& a, const RecordView& b)
{
    return ByPodoblast(collator, a, b);
}

std::int32_t CompareByRok(LocaleCollator& collator, const RecordView& a, const RecordView& b)
{
    return ByRok(collator, a, b);
}

// The order has to follow the values of SortColumn, as in SortComparers, because the column is the
// index.
const std::array<PivotComparer, 5> PivotComparers = {ByAutor<PivotKeys>, ByNazov<PivotKeys>,
                                                     ByVydavatel<PivotKeys>, ByPodoblast<PivotKeys>,
                                                     ByRok<PivotKeys>};

void PivotKeys::Set(const RecordView& record, SortColumn column)
{
    // Every chain ends in the title; all but the title's own pass the author,
    // and only the publisher's starts with the publisher.
    nazov.Set(record.nazov);
    // For the title column, autor keeps whatever an earlier Set left in it; the title's chain does
    // not read it.
    if (column != SortColumn::Nazov)
        autor.Set(record.autor);
    if (column == SortColumn::Vydavatel)
        vydavatel.Set(record.vydavatel);
    rok = record.rok;
    podoblast = record.podoblast;
}

void AppendSortKey(TextKeyCache& keys, const RecordView& record, SortColumn column,
                   std::vector<unsigned char>& out)
{
    switch (column) {
    case SortColumn::Nazov:
        keys.Append(record.nazov, out);
        return;
    case SortColumn::Vydavatel:
        keys.Append(record.vydavatel, out);
        break;
    case SortColumn::Podoblast:
        // Flipping the sign bit makes unsigned bytes sort like the signed codes: -1 becomes 0x7F,
        // 0 becomes 0x80 and 1 becomes 0x81.
        out.push_back(
            static_cast<unsigned char>(static_cast<std::uint8_t>(record.podoblast) ^ 0x80U));
        break;
    case SortColumn::Rok: {
        // The highest byte goes out first, so that memcmp decides on it first: 1999 gives 80 00 07
        // CF, and -1 gives 7F FF FF FF, which sorts before it.
        const std::uint32_t rok = static_cast<std::uint32_t>(record.rok) ^ 0x80000000U;
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(rok >> shift));
        break;
    }
    case SortColumn::Autor:
        break;
    }
    // Every chain but the title's own ends in the author, then the title.
    keys.Append(record.autor, out);
    // The author's key ends in a 0 byte, so an author that is the start of a longer one is decided
    // there, before the title's bytes could be compared with the rest of the longer name.
    keys.Append(record.nazov, out);
}

RecordView SortKeysOf(const catalogue::Kniha& book) noexcept
{
    RecordView keys;
    keys.autor = book.GetAutor();
    keys.nazov = book.GetNazov();
    keys.vydavatel = book.GetVydavatel();
    keys.rok = book.GetRok();
    keys.podoblast = book.GetPodoblast();
    return keys;
}

std::int32_t CompareBooks(SortColumn column, LocaleCollator& collator, const catalogue::Kniha& a,
                          const catalogue::Kniha& b)
{
    return SortComparers[static_cast<std::size_t>(column)](collator, SortKeysOf(a), SortKeysOf(b));
}

} // namespace knihy::index
