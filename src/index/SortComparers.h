// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"
#include "Kniha.h"
#include "LocaleCollator.h"
#include "SortColumn.h"
#include "TextKeyCache.h"

#include <array>
#include <cstdint>
#include <vector>

namespace knihy::index {

// The comparators of the five list columns. Each returns a negative number
// when a sorts before b, 0 when the two are equal on every key of its chain,
// and a positive number when a sorts after b. Texts compare by `collator`,
// case-sensitively; codes and years as numbers. They look only at the keys of
// their chain: author, title, publisher, sub-area and year.
using Comparer = std::int32_t (*)(platform::LocaleCollator& collator,
                                  const catalogue::RecordView& a, const catalogue::RecordView& b);

// Author, then title.
std::int32_t CompareByAutor(platform::LocaleCollator& collator, const catalogue::RecordView& a,
                            const catalogue::RecordView& b);
// Title alone: equal titles compare equal.
std::int32_t CompareByNazov(platform::LocaleCollator& collator, const catalogue::RecordView& a,
                            const catalogue::RecordView& b);
// Publisher, then author and title.
std::int32_t CompareByVydavatel(platform::LocaleCollator& collator, const catalogue::RecordView& a,
                                const catalogue::RecordView& b);
// Sub-area code, then author and title.
std::int32_t CompareByPodoblast(platform::LocaleCollator& collator, const catalogue::RecordView& a,
                                const catalogue::RecordView& b);
// Year, then author and title.
std::int32_t CompareByRok(platform::LocaleCollator& collator, const catalogue::RecordView& a,
                          const catalogue::RecordView& b);

// Indexed by the list column: "Autor", "Názov", "Vydavateľstvo", "Oblasť"
// (which shows and sorts by the sub-area), "Rok vydania".
inline constexpr std::array<Comparer, 5> SortComparers = {
    CompareByAutor, CompareByNazov, CompareByVydavatel, CompareByPodoblast, CompareByRok};

// The keys of a sort's pivot, read once per partition and compared with many
// records: its texts are made ready for the collator once.
struct PivotKeys
{
    platform::LocaleCollator::Prepared autor;
    platform::LocaleCollator::Prepared nazov;
    platform::LocaleCollator::Prepared vydavatel;
    std::int32_t rok = 0;
    std::int8_t podoblast = 0;

    // Takes the keys of `record` that the chain of `column` looks at; the
    // texts must outlive this object's use.
    void Set(const catalogue::RecordView& record, SortColumn column);
};

// The same comparators with the pivot as the second book: the same answers.
using PivotComparer = std::int32_t (*)(platform::LocaleCollator& collator,
                                       const catalogue::RecordView& a, const PivotKeys& pivot);
extern const std::array<PivotComparer, 5> PivotComparers;

// Appends to `out` the sort key of `record` for the chain of `column`: bytes
// that compare (as memcmp, the shorter first where one is the start of the
// other) with another record's exactly as the column's comparator compares the
// two records, ties included. Numbers lead as big-endian bytes with the sign
// bit flipped, and each text of the chain follows as its collator key, which
// ends in its only 0 byte.
// The texts' keys come from `keys`, which makes them with its collator.
void AppendSortKey(TextKeyCache& keys, const catalogue::RecordView& record, SortColumn column,
                   std::vector<unsigned char>& out);

// The keys of a book in memory, as views into its texts.
catalogue::RecordView SortKeysOf(const catalogue::Kniha& book) noexcept;

// Two books in memory by the comparator of `column`.
std::int32_t CompareBooks(SortColumn column, platform::LocaleCollator& collator,
                          const catalogue::Kniha& a, const catalogue::Kniha& b);

} // namespace knihy::index
