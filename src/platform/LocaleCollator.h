// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace knihy::platform {

// Three-way, case-sensitive comparison of Windows-1250 texts by the rules of a
// language (ICU collation at tertiary strength: letter case and diacritics
// count, and "ch" follows "h" in Slovak). The order is consistent: antisymmetric
// and transitive, as a sort needs. One object reuses its buffers, so a
// comparison allocates nothing once they have grown to the longest text.
class LocaleCollator final
{
public:
    // `locale` is an ICU or POSIX locale name ("sk", "sk_SK.UTF-8", "en_US").
    // A name ICU does not know falls back to ICU's root order.
    explicit LocaleCollator(const std::string& locale);
    ~LocaleCollator();
    LocaleCollator(const LocaleCollator&) = delete;
    LocaleCollator& operator=(const LocaleCollator&) = delete;

    // A collator of the same locale with buffers of its own. One object must
    // not compare on two threads at once; each thread of a sort takes a clone.
    std::unique_ptr<LocaleCollator> Clone() const;

    // -1 when a sorts before b, 0 when equal, +1 when a sorts after b.
    int Compare(std::string_view a, std::string_view b);

    // A text made ready once for many comparisons with it (a sort's pivot):
    // it is widened for ICU once instead of at every comparison. It keeps a
    // view of the bytes it was made from, which must outlive it.
    class Prepared
    {
    public:
        Prepared() = default;
        void Set(std::string_view bytes);

    private:
        friend class LocaleCollator;
        std::string_view bytes_;
        std::vector<char16_t> units_;
    };

    // The same answer as Compare(a, b.bytes).
    int Compare(std::string_view a, const Prepared& b);

    // Appends the sort key of `bytes` to `out`: a run of bytes, ending in a
    // single 0 byte and holding no other, such that the keys of two texts
    // compare bytewise (unsigned, as memcmp) exactly as Compare compares the
    // texts, ties included: the keys are equal exactly when Compare gives 0.
    // As the key ends in its only 0 byte, keys put one after another compare
    // as the texts do one after another.
    void AppendSortKey(std::string_view bytes, std::vector<unsigned char>& out);

    // What the order depends on besides the locale's name: ICU's version of
    // the collation rules (the root order and the locale's tailoring). Keys
    // and orders made under one version are not to be trusted under another.
    std::string Version() const;

    // The name the collator was opened with, after the locale name was cleaned.
    const std::string& Locale() const noexcept { return locale_; }

    // The user's collation locale from the environment (LC_ALL, then
    // LC_COLLATE, then LANG), without codeset or modifier. Where none is set,
    // or it is C or POSIX, Slovak, the language of the program.
    static std::string UserLocale();

    // The collator of the user's locale, made on first use. It serves one
    // thread; a sort on several threads clones it.
    static LocaleCollator& User();

private:
    LocaleCollator(std::string locale, UCollator* collator);

    std::string locale_;
    UCollator* collator_ = nullptr;
    std::vector<char16_t> left_;
    std::vector<char16_t> right_;
};

} // namespace knihy::platform
