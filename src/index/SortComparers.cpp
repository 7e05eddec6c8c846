#include "SortComparers.h"

#include "platform/LocaleCollator.h"

namespace knihy::index {
namespace {

using catalogue::Kniha;

std::int32_t CompareText(const std::string& a, const std::string& b)
{
    return platform::LocaleCollator::User().Compare(a, b);
}

template <typename T>
std::int32_t CompareNumber(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

std::int32_t CompareByAutor(const Kniha& a, const Kniha& b)
{
    const std::int32_t result = CompareText(a.GetAutor(), b.GetAutor());
    return result != 0 ? result : CompareByNazov(a, b);
}

std::int32_t CompareByNazov(const Kniha& a, const Kniha& b)
{
    return CompareText(a.GetNazov(), b.GetNazov());
}

std::int32_t CompareByVydavatel(const Kniha& a, const Kniha& b)
{
    const std::int32_t result = CompareText(a.GetVydavatel(), b.GetVydavatel());
    return result != 0 ? result : CompareByAutor(a, b);
}

std::int32_t CompareByPodoblast(const Kniha& a, const Kniha& b)
{
    const std::int32_t result = CompareNumber(a.GetPodoblast(), b.GetPodoblast());
    return result != 0 ? result : CompareByAutor(a, b);
}

std::int32_t CompareByRok(const Kniha& a, const Kniha& b)
{
    const std::int32_t result = CompareNumber(a.GetRok(), b.GetRok());
    return result != 0 ? result : CompareByAutor(a, b);
}

} // namespace knihy::index
