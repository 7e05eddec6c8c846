// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kniha.h"

#include <cstdint>
#include <string>
#include <vector>

namespace knihy::bench {

// Makes up books for benchmarks and tests: Slovak authors, titles, publishers,
// keywords and annotations in Windows-1250, with years, pages, prices and the
// area and sub-area codes. The sequence of books depends only on the seed,
// on every compiler and library: the generator uses its own random numbers.
// Texts stay within the limits of the new-book page (FieldLimits); some
// annotations hold CR LF line breaks.
class CatalogueGenerator final
{
public:
    explicit CatalogueGenerator(std::uint64_t seed);

    // Fills every field of `book` with the next book of the sequence.
    void Next(catalogue::Kniha& book);

private:
    using Words = std::vector<std::string>;

    std::uint64_t Random() noexcept;
    // A number from 0 to `bound` - 1.
    std::uint32_t Below(std::uint32_t bound) noexcept;
    // True with a probability of `percent` in a hundred.
    bool Chance(std::uint32_t percent) noexcept { return Below(100) < percent; }
    const std::string& Pick(const Words& words) noexcept;

    void MakeAutor(std::string& out);
    void MakeNazov(std::string& out);
    void MakeKluce(std::string& out);
    void MakeAnotacia(std::string& out);

    std::uint64_t state_;
    Words maleFirst_, maleSurnames_, femaleFirst_, femaleSurnames_;
    Words titleHeads_, titleTails_, seriesParts_;
    Words publishers_, keywords_;
    Words sentenceStarts_, sentenceMiddles_, sentenceEnds_, notes_;
    std::string collective_;
    std::string field_; // the text being made for the book
    std::string piece_; // a part of it
};

} // namespace knihy::bench
