// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookShelf.h"
#include "LocaleCollator.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace knihy::test {

// The tests' texts sort the Slovak way, whatever the environment says.
inline platform::LocaleCollator& Slovak()
{
    static platform::LocaleCollator collator("sk");
    return collator;
}

// A catalogue loaded from a data file written with the given books.
class IndexFixture : public testing::Test
{
protected:
    void Load(const std::vector<BookFields>& books)
    {
        offsets = WriteCatalogue(path, books);
        ASSERT_EQ(catalogue.Load(path), knihy::catalogue::OpenStatus::Ok);
    }

    // A catalogue whose index holds a node for every record start in
    // `starts`, as if the load had listed them all. Records the load would
    // not list can still turn undecodable under the index: another program
    // may overwrite them in place, or cut the file so that they read as zeros.
    void LoadEveryRecord(const std::string& bytes, const std::vector<std::uint32_t>& starts)
    {
        WriteBytes(path, bytes);
        ASSERT_EQ(catalogue.File().Open(path), knihy::catalogue::OpenStatus::Ok);
        for (const std::uint32_t start : starts)
            catalogue.Index().AddLoadedOffset(start);
        catalogue.Index().FinishLoad();
    }

    // The offsets in ring order, walked from the head.
    std::vector<std::uint32_t> RingOffsets() const
    {
        std::vector<std::uint32_t> result;
        const index::KnihaNode* head = catalogue.Index().GetRingHead();
        if (head == nullptr)
            return result;
        const index::KnihaNode* node = head;
        do {
            result.push_back(node->Offset);
            node = node->Next;
        } while (node != head);
        return result;
    }

    // The offsets in order-list order; always the same as the ring's.
    std::vector<std::uint32_t> ListOffsets() const
    {
        std::vector<std::uint32_t> result;
        for (std::int32_t k = 0; k < catalogue.Count(); ++k)
            result.push_back(catalogue.Index().Entry(k)->Offset);
        return result;
    }

    // The authors in list order.
    std::vector<std::string> Authors() { return AuthorsOf(catalogue); }

    // The authors a new start on the file lists.
    std::vector<std::string> AuthorsAfterRestart() const
    {
        index::BookShelf restarted(Slovak());
        std::error_code error;
        if (restarted.LoadReadOnly(path, error) != catalogue::OpenStatus::Ok)
            return {"cannot be loaded"};
        return AuthorsOf(restarted);
    }

    // The book at `position` as the list shows it, kept in `chosen`.
    const catalogue::Kniha& Chosen(std::int32_t position)
    {
        catalogue.ReadAt(chosen, position);
        return chosen;
    }

    std::uint64_t Reads() const { return catalogue.File().ReadCount(); }

    TemporaryDirectory dir;
    std::string path = dir.File("Knihy.dtb");
    index::BookShelf catalogue{Slovak()};
    std::vector<std::uint32_t> offsets;
    catalogue::Kniha chosen;

private:
    static std::vector<std::string> AuthorsOf(index::BookShelf& books)
    {
        std::vector<std::string> result;
        catalogue::Kniha book;
        for (std::int32_t k = 0; k < books.Count(); ++k) {
            books.ReadAt(book, k);
            result.push_back(book.GetAutor());
        }
        return result;
    }
};

inline BookFields Book(std::string autor, std::string nazov = "T", std::int32_t rok = 0,
                       std::int8_t podoblast = 0, std::string vydavatel = "V")
{
    BookFields fields;
    fields.autor = std::move(autor);
    fields.nazov = std::move(nazov);
    fields.rok = rok;
    fields.podoblast = podoblast;
    fields.vydavatel = std::move(vydavatel);
    return fields;
}

} // namespace knihy::test
