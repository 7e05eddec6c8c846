#pragma once

#include "catalogue/Kniha.h"

#include <array>
#include <cstdint>

namespace knihy::index {

// The comparators of the five list columns. Each returns a negative number
// when a sorts before b, 0 when the two are equal on every key of its chain,
// and a positive number when a sorts after b. Texts compare by the user's
// collation, case-sensitively; codes and years as numbers.
using Comparer = std::int32_t (*)(const catalogue::Kniha& a, const catalogue::Kniha& b);

// Author, then title.
std::int32_t CompareByAutor(const catalogue::Kniha& a, const catalogue::Kniha& b);
// Title alone: equal titles compare equal.
std::int32_t CompareByNazov(const catalogue::Kniha& a, const catalogue::Kniha& b);
// Publisher, then author and title.
std::int32_t CompareByVydavatel(const catalogue::Kniha& a, const catalogue::Kniha& b);
// Sub-area code, then author and title.
std::int32_t CompareByPodoblast(const catalogue::Kniha& a, const catalogue::Kniha& b);
// Year, then author and title.
std::int32_t CompareByRok(const catalogue::Kniha& a, const catalogue::Kniha& b);

// Indexed by the list column: "Autor", "Názov", "Vydavateľstvo", "Oblasť"
// (which shows and sorts by the sub-area), "Rok vydania".
inline constexpr std::array<Comparer, 5> SortComparers = {
    CompareByAutor, CompareByNazov, CompareByVydavatel, CompareByPodoblast, CompareByRok};

} // namespace knihy::index
