// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordSearch.h"

#include "Cp1250.h"

namespace knihy::index {

const std::string* RecordSearch::FieldText(SearchField field) const noexcept
{
    switch (field) {
    case SearchField::Autor:
        return &ProbeBook.GetAutor();
    case SearchField::Nazov:
        return &ProbeBook.GetNazov();
    case SearchField::Vydavatel:
        return &ProbeBook.GetVydavatel();
    case SearchField::Kluce:
        return &ProbeBook.GetKluce();
    case SearchField::Anotacia:
        return &ProbeBook.GetAnotacia();
    }
    return nullptr;
}

std::int32_t RecordSearch::FindFrom(SearchField field, std::string_view text, std::int32_t from)
{
    KnihaNode* head = index_.GetRingHead();
    if (head == nullptr)
        return -1;
    KnihaNode* start = from >= 0 && from < index_.Count() ? index_.RingNodeAt(head, from) : head;

    // The search text is lowered once; each field is lowered into a buffer
    // that keeps its capacity, so the loop allocates nothing once warm.
    needle_.assign(text);
    platform::Cp1250::ToLower(needle_.data(), needle_.size());

    KnihaNode* node = start;
    do {
        // Ask for the next book's record while this one is searched: a hint, not a read.
        reader_.Prefetch(node->Next->Offset);
        reader_.Read(ProbeBook, node->Offset);
        const std::string* fieldText = FieldText(field);
        if (fieldText != nullptr && !needle_.empty()) {
            haystack_.assign(*fieldText);
            platform::Cp1250::ToLower(haystack_.data(), haystack_.size());
            if (std::string_view(haystack_).find(needle_) != std::string_view::npos)
                return index_.RingIndexOf(head, node);
        }
        node = node->Next;
    } while (node != start);
    return -1;
}

} // namespace knihy::index
