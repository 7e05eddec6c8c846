#include "SortComparers.h"

namespace knihy::index {
namespace {

using catalogue::RecordView;
using platform::LocaleCollator;

template <typename T>
std::int32_t CompareNumber(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

std::int32_t CompareByAutor(LocaleCollator& collator, const RecordView& a, const RecordView& b)
{
    const std::int32_t result = collator.Compare(a.autor, b.autor);
    return result != 0 ? result : CompareByNazov(collator, a, b);
}

std::int32_t CompareByNazov(LocaleCollator& collator, const RecordView& a, const RecordView& b)
{
    return collator.Compare(a.nazov, b.nazov);
}

std::int32_t CompareByVydavatel(LocaleCollator& collator, const RecordView& a, const RecordView& b)
{
    const std::int32_t result = collator.Compare(a.vydavatel, b.vydavatel);
    return result != 0 ? result : CompareByAutor(collator, a, b);
}

std::int32_t CompareByPodoblast(LocaleCollator& collator, const RecordView& a, const RecordView& b)
{
    const std::int32_t result = CompareNumber(a.podoblast, b.podoblast);
    return result != 0 ? result : CompareByAutor(collator, a, b);
}

std::int32_t CompareByRok(LocaleCollator& collator, const RecordView& a, const RecordView& b)
{
    const std::int32_t result = CompareNumber(a.rok, b.rok);
    return result != 0 ? result : CompareByAutor(collator, a, b);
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

std::int32_t CompareBooks(std::int32_t column, LocaleCollator& collator, const catalogue::Kniha& a,
                          const catalogue::Kniha& b)
{
    return SortComparers[static_cast<std::size_t>(column)](collator, SortKeysOf(a), SortKeysOf(b));
}

} // namespace knihy::index
