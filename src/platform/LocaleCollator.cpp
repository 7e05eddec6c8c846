// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocaleCollator.h"

#include "Cp1250.h"

#include <unicode/ucol.h>
#include <unicode/uversion.h>

#include <array>
#include <cstdlib>
#include <utility>

namespace knihy::platform {
namespace {

constexpr const char* ProgramLanguage = "sk";

std::string CleanLocaleName(std::string_view name)
{
    const auto end = name.find_first_of(".@");
    return std::string(name.substr(0, end));
}

// The UTF-16 unit of every byte of the code page: widening a text for ICU is
// then one lookup a byte, with no call per byte. Sorts widen two texts for
// every comparison, so this loop is hot.
using WideningTable = std::array<char16_t, 256>;

const WideningTable& Widening()
{
    static const WideningTable table = [] {
        WideningTable t{};
        for (unsigned b = 0; b < t.size(); ++b)
            t[b] = Cp1250::ToUnicode(static_cast<unsigned char>(b));
        return t;
    }();
    return table;
}

void Widen(std::string_view bytes, std::vector<char16_t>& out, const WideningTable& table)
{
    if (out.size() < bytes.size())
        out.resize(bytes.size());
    char16_t* units = out.data();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        units[i] = table[static_cast<unsigned char>(bytes[i])];
}

} // namespace

LocaleCollator::LocaleCollator(const std::string& locale)
    : locale_(CleanLocaleName(locale)), left_(512), right_(512)
{
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open(locale_.c_str(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator_ = ucol_open("", &status);
    }
    if (collator_ != nullptr)
        ucol_setStrength(collator_, UCOL_TERTIARY);
}

LocaleCollator::LocaleCollator(std::string locale, UCollator* collator)
    : locale_(std::move(locale)), collator_(collator), left_(512), right_(512)
{}

std::unique_ptr<LocaleCollator> LocaleCollator::Clone() const
{
    UCollator* copy = nullptr;
    if (collator_ != nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        copy = ucol_clone(collator_, &status);
        if (U_FAILURE(status))
            return std::make_unique<LocaleCollator>(locale_);
    }
    return std::unique_ptr<LocaleCollator>(new LocaleCollator(locale_, copy));
}

LocaleCollator::~LocaleCollator()
{
    if (collator_ != nullptr)
        ucol_close(collator_);
}

int LocaleCollator::Compare(std::string_view a, std::string_view b)
{
    if (a == b)
        return 0;
    if (collator_ == nullptr) // ICU without its data: byte order still sorts consistently
        return a < b ? -1 : 1;
    const WideningTable& table = Widening();
    Widen(a, left_, table);
    Widen(b, right_, table);
    const UCollationResult result =
        ucol_strcoll(collator_, left_.data(), static_cast<int32_t>(a.size()), right_.data(),
                     static_cast<int32_t>(b.size()));
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

void LocaleCollator::Prepared::Set(std::string_view bytes)
{
    bytes_ = bytes;
    if (units_.empty())
        units_.resize(64); // never a null buffer for ICU, even for an empty text
    Widen(bytes, units_, Widening());
}

int LocaleCollator::Compare(std::string_view a, const Prepared& b)
{
    if (a == b.bytes_)
        return 0;
    if (collator_ == nullptr)
        return a < b.bytes_ ? -1 : 1;
    Widen(a, left_, Widening());
    const UCollationResult result =
        ucol_strcoll(collator_, left_.data(), static_cast<int32_t>(a.size()), b.units_.data(),
                     static_cast<int32_t>(b.bytes_.size()));
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

void LocaleCollator::AppendSortKey(std::string_view bytes, std::vector<unsigned char>& out)
{
    const std::size_t start = out.size();
    if (collator_ == nullptr) {
        // The byte order Compare falls back to: every byte shifted past 0 and
        // 1 (0 and 1 written as 1 1 and 1 2), then the terminating 0.
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b <= 1) {
                out.push_back(1);
                out.push_back(static_cast<unsigned char>(b + 1));
            } else {
                out.push_back(b);
            }
        }
        out.push_back(0);
        return;
    }
    // The same units Compare hands to ICU, so that the key is the key of the
    // very text Compare compares.
    Widen(bytes, left_, Widening());
    const auto length = static_cast<int32_t>(bytes.size());
    // A key is rarely more than twice its text's length and a little.
    std::size_t room = 2 * bytes.size() + 16;
    for (;;) {
        out.resize(start + room);
        const int32_t needed = ucol_getSortKey(collator_, left_.data(), length, out.data() + start,
                                               static_cast<int32_t>(room));
        if (needed > 0 && static_cast<std::size_t>(needed) <= room) {
            out.resize(start + static_cast<std::size_t>(needed));
            return;
        }
        if (needed <= 0) { // cannot happen with ICU's data; an empty key sorts first
            out.resize(start);
            out.push_back(0);
            return;
        }
        room = static_cast<std::size_t>(needed);
    }
}

std::string LocaleCollator::Version() const
{
    if (collator_ == nullptr)
        return "bytes";
    UVersionInfo version = {};
    ucol_getVersion(collator_, version);
    char text[U_MAX_VERSION_STRING_LENGTH] = {};
    u_versionToString(version, text);
    return text;
}

std::string LocaleCollator::UserLocale()
{
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0')
            continue;
        const std::string name = CleanLocaleName(value);
        if (name.empty() || name == "C" || name == "POSIX")
            return ProgramLanguage;
        return name;
    }
    return ProgramLanguage;
}

LocaleCollator& LocaleCollator::User()
{
    static LocaleCollator collator(UserLocale());
    return collator;
}

} // namespace knihy::platform
