// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up order kept from one start for the next: taken only for the very
// bytes, identity and collation it was made for, and otherwise ignored, the
// catalogue then sorted as without it.

#include "OrderCache.h"

#include "ByteChecksum.h"
#include "IndexFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

using knihy::index::BookShelf;
using knihy::index::ByteChecksum;
using knihy::index::OrderCache;
using knihy::index::SortColumn;
using knihy::test::Book;
using knihy::test::ReadBytes;
using knihy::test::TemporaryDirectory;
using knihy::test::WriteBytes;

namespace {

std::uint64_t ChecksumOf(const std::string& bytes)
{
    return ByteChecksum::Of(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(ByteChecksum, IsXxh64)
{
    // The published values of XXH64 with seed 0; the last text is longer than
    // one 32-byte stripe, so it passes the four lanes.
    const struct
    {
        std::string text;
        std::uint64_t checksum;
    } cases[] = {
        {"", 0xEF46DB3751D8E999ULL},
        {"a", 0xD24EC4F1A98C6E5BULL},
        {"abc", 0x44BC2CF5AD770999ULL},
        {"Nobody inspects the spammish repetition", 0xFBCEA83C8A378BF1ULL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChecksumOf(c.text), c.checksum) << c.text;
}

TEST(ByteChecksum, ChangesWithAnyByteAnywhere)
{
    std::string bytes;
    for (int k = 0; k < 203; ++k)
        bytes.push_back(static_cast<char>(k * 7));
    const std::uint64_t whole = ChecksumOf(bytes);
    // Each byte in turn changed in one bit: in the stripes, in the 8-byte,
    // 4-byte and single-byte tail.
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        std::string changed = bytes;
        changed[k] = static_cast<char>(changed[k] ^ 0x10);
        EXPECT_NE(ChecksumOf(changed), whole) << "byte " << k;
    }
    // Two words exchanged keep every byte but not its place.
    std::string swapped = bytes;
    std::swap_ranges(swapped.begin(), swapped.begin() + 8, swapped.begin() + 8);
    EXPECT_NE(ChecksumOf(swapped), whole);
    EXPECT_NE(ChecksumOf(bytes + std::string(1, '\0')), whole);
}

// A catalogue, a cache folder, and starts of the program on them.
class OrderCacheTest : public testing::Test
{
public:
    struct Start
    {
        std::vector<std::uint32_t> order;
        std::uint64_t reads = 0; // 0 when nothing was sorted
    };

    void SetUp() override
    {
        // Few authors, titles and years: ties all along the chain, so that
        // the order shows the quicksort's way with ties.
        const char* authors[] = {"Nov\xE1k", "nov\xE1k",
                                 "\xC8"
                                 "apek",
                                 "Chrob\xE1k", "Hrob"};
        for (int k = 0; k < 40; ++k)
            books.push_back(Book(authors[(k * 3) % 5], k % 3 == 0 ? "A" : "B", k));
        knihy::test::WriteCatalogue(path, books);
    }

    Start StartOn(const std::string& file, const std::filesystem::path& cache,
                  knihy::platform::LocaleCollator& collator = knihy::test::Slovak())
    {
        BookShelf shelf(collator);
        shelf.KeepStartOrderIn(cache);
        EXPECT_EQ(shelf.Load(file), knihy::catalogue::OpenStatus::Ok);
        return {shelf.Index().Offsets(), shelf.File().ReadCount()};
    }
    Start StartOn(const std::string& file) { return StartOn(file, folder); }

    // The order of a start that keeps nothing.
    std::vector<std::uint32_t> SortedOrder(const std::string& file)
    {
        return StartOn(file, {}).order;
    }

    std::filesystem::path CacheFile() const
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path());
        EXPECT_EQ(files.size(), 1U);
        return files.empty() ? std::filesystem::path() : files.front();
    }

    // Points the test at a new catalogue of `books` in `fresh`, followed by
    // `tail`, with a cache folder there.
    void StartOver(const TemporaryDirectory& fresh, const std::string& tail = {})
    {
        path = fresh.File("Knihy.dtb");
        folder = fresh.Path() / "cache";
        knihy::test::WriteCatalogue(path, books);
        if (!tail.empty())
            WriteBytes(path, ReadBytes(path) + tail);
    }

    // The offsets the load of `file` lists, in file order.
    static std::vector<std::uint32_t> Offsets(const std::string& file)
    {
        knihy::catalogue::CatalogueFile catalogue;
        std::error_code error;
        EXPECT_EQ(catalogue.OpenReadOnly(file, error), knihy::catalogue::OpenStatus::Ok);
        return knihy::test::Offsets(catalogue);
    }

    TemporaryDirectory dir;
    std::string path = dir.File("Knihy.dtb");
    std::filesystem::path folder = dir.Path() / "cache";
    std::vector<knihy::test::BookFields> books;
};

TEST_F(OrderCacheTest, TheNextStartOfTheUnchangedCatalogueSortsNothing)
{
    const Start first = StartOn(path);
    EXPECT_EQ(first.reads, books.size()) << "the first start sorts";
    EXPECT_EQ(first.order, SortedOrder(path));
    ASSERT_TRUE(std::filesystem::exists(CacheFile()));

    const Start again = StartOn(path);
    EXPECT_EQ(again.reads, 0U) << "nothing read, nothing sorted";
    EXPECT_EQ(again.order, first.order);
    // Sorting afterwards goes on from the same order as it would have.
    BookShelf cached(knihy::test::Slovak());
    cached.KeepStartOrderIn(folder);
    ASSERT_EQ(cached.Load(path), knihy::catalogue::OpenStatus::Ok);
    cached.SortBy(SortColumn::Rok);
    cached.SortBy(SortColumn::Autor);
    const std::vector<std::uint32_t> afterCached = cached.Index().Offsets();
    BookShelf sorted(knihy::test::Slovak());
    std::error_code error;
    ASSERT_EQ(sorted.LoadReadOnly(path, error), knihy::catalogue::OpenStatus::Ok);
    sorted.SortBy(SortColumn::Rok);
    sorted.SortBy(SortColumn::Autor);
    EXPECT_EQ(afterCached, sorted.Index().Offsets());
}

// A file put in the catalogue's place (a restored backup) gets an order file
// of its own in place of the old one, beside which another catalogue's stays;
// the temporary files of writes cut short are deleted by the next write.
TEST_F(OrderCacheTest, KeepsOneOrderFilePerCatalogueAndNoLeftovers)
{
    const std::string other = dir.File("Ine.dtb");
    knihy::test::WriteCatalogue(other, {Book("Ina"), Book("Druha")});
    StartOn(other);
    StartOn(path);
    // The order files, without the temporary ones.
    const auto names = [this] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".partial-") == std::string::npos)
                found.push_back(name);
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> before = names();
    ASSERT_EQ(before.size(), 2U);

    // The same bytes under a new identity, and writes of both order files
    // cut short long ago.
    knihy::test::WriteBytes(path + ".new", knihy::test::ReadBytes(path));
    std::filesystem::rename(path + ".new", path);
    for (const std::string& name : before) {
        const std::filesystem::path leftover = folder / (name + ".partial-a1B2c3");
        knihy::test::WriteBytes(leftover.string(), "KNIHYORD");
        std::filesystem::last_write_time(leftover, std::filesystem::file_time_type::clock::now() -
                                                       std::chrono::hours(1));
    }
    EXPECT_GT(StartOn(path).reads, 0U) << "a new identity sorts";

    // The other catalogue's order file stays, with its leftover; this one's
    // old file and its leftover are gone, its new file is there.
    const std::vector<std::string> after = names();
    ASSERT_EQ(after.size(), 2U);
    std::vector<std::string> kept;
    std::set_intersection(before.begin(), before.end(), after.begin(), after.end(),
                          std::back_inserter(kept));
    ASSERT_EQ(kept.size(), 1U);
    for (const std::string& name : before) {
        EXPECT_EQ(std::filesystem::exists(folder / (name + ".partial-a1B2c3")), name == kept[0])
            << name;
    }
    EXPECT_EQ(StartOn(path).reads, 0U);
    EXPECT_EQ(StartOn(other).reads, 0U);
}

// Whatever does not match is ignored: the start sorts as without a cache,
// and keeps its own order for the next one.
TEST_F(OrderCacheTest, AnythingThatDoesNotMatchIsIgnored)
{
    const struct
    {
        const char* name;
        void (*change)(OrderCacheTest& test);
    } cases[] = {
        {"a byte changed in place, the same size",
         [](OrderCacheTest& test) {
             // The first book's author "Novák" becomes "Zovák": another order.
             std::string bytes = ReadBytes(test.path);
             const auto at = bytes.find("Nov\xE1k");
             ASSERT_NE(at, std::string::npos);
             bytes[at] = 'Z';
             WriteBytes(test.path, bytes);
         }},
        {"a byte changed in place, the same size and time of writing",
         [](OrderCacheTest& test) {
             // Tools can keep a file's time; the checksum still tells.
             const auto written = std::filesystem::last_write_time(test.path);
             std::string bytes = ReadBytes(test.path);
             const auto at = bytes.find("Nov\xE1k");
             ASSERT_NE(at, std::string::npos);
             bytes[at] = 'Z';
             WriteBytes(test.path, bytes);
             std::filesystem::last_write_time(test.path, written);
         }},
        {"only the time of writing changed",
         [](OrderCacheTest& test) {
             std::filesystem::last_write_time(
                 test.path, std::filesystem::last_write_time(test.path) + std::chrono::seconds(5));
         }},
        {"a book added",
         [](OrderCacheTest& test) {
             WriteBytes(test.path,
                        ReadBytes(test.path) + knihy::test::EncodeRecord(Book("Adam", "A", 99)));
         }},
        {"another file in the catalogue's place, the same bytes",
         [](OrderCacheTest& test) {
             // The old file stays under another name, so that the new one
             // cannot be given its inode number.
             const std::string bytes = ReadBytes(test.path);
             std::filesystem::rename(test.path,
                                     std::filesystem::path(test.path).parent_path() / "other");
             WriteBytes(test.path, bytes);
         }},
        {"the cache emptied",
         [](OrderCacheTest& test) { WriteBytes(test.CacheFile().string(), ""); }},
        {"the cache deleted",
         [](OrderCacheTest& test) { std::filesystem::remove(test.CacheFile()); }},
        {"the cache's folder deleted",
         [](OrderCacheTest& test) { std::filesystem::remove_all(test.folder); }},
        {"the cache of another program",
         [](OrderCacheTest& test) {
             WriteBytes(test.CacheFile().string(), std::string(4096, 'x'));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory fresh;
        StartOver(fresh);
        StartOn(path);
        c.change(*this);
        const std::size_t count = Offsets(path).size();
        const Start start = StartOn(path);
        EXPECT_EQ(start.reads, count) << "sorted again";
        EXPECT_EQ(start.order, SortedOrder(path));
        // And the start after it has the new order to take.
        EXPECT_EQ(StartOn(path).reads, 0U);
    }
}

// A cache whose own bytes are whole but whose order is not one the
// catalogue could have: refused though its checksum holds. A start that
// finds its stamp walks nothing, so it checks the kept offsets against the
// bytes themselves: each must hold a live book, once. (An order that leaves a
// book out is refused too: see AForgedOrderIsRefused.)
TEST_F(OrderCacheTest, AnOrderThatIsNotTheListedOffsetsIsRefused)
{
    // A deleted book at the end, which the load walks over.
    const auto deleted = static_cast<std::uint32_t>(ReadBytes(path).size());
    WriteBytes(path, ReadBytes(path) + knihy::test::EncodeRecord(Book("Zmazan\xE1"), 1));
    const Start first = StartOn(path);
    const std::vector<std::uint32_t> listed = Offsets(path);
    auto stamp = OrderCache::StampOf(path, knihy::test::Slovak(), SortColumn::Autor);
    ASSERT_TRUE(stamp);
    const OrderCache cache(folder);
    ASSERT_TRUE(cache.ReadKept(*stamp));

    const auto changed = [&first](std::size_t at, std::uint32_t offset) {
        std::vector<std::uint32_t> order = first.order;
        order[at] = offset;
        return order;
    };
    std::vector<std::uint32_t> more = first.order;
    more.push_back(first.order[0]);
    const struct
    {
        const char* name;
        std::vector<std::uint32_t> order;
    } cases[] = {
        {"a book twice", changed(5, first.order[6])},
        {"inside a record", changed(5, first.order[5] + 1)},
        {"a deleted book", changed(5, deleted)},
        {"in the header", changed(0, 1)},
        {"at the end of the file", changed(5, static_cast<std::uint32_t>(ReadBytes(path).size()))},
        {"one more, twice", more},
        {"one book", {first.order[0]}},
        {"none", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(cache.Write(*stamp, c.order));
        const Start start = StartOn(path);
        EXPECT_EQ(start.reads, listed.size());
        EXPECT_EQ(start.order, first.order);
    }
    // Kept under another stamp: each part counts.
    const auto other = [&](auto change) {
        OrderCache::Stamp changed = *stamp;
        change(changed);
        ASSERT_TRUE(cache.Write(changed, first.order));
        const auto kept = cache.ReadKept(*stamp);
        EXPECT_TRUE(!kept || !(kept->stamp == *stamp));
        EXPECT_EQ(StartOn(path).reads, listed.size());
    };
    other([](OrderCache::Stamp& s) { s.collation += ".1"; });
    other([](OrderCache::Stamp& s) { s.locale = "en"; });
    other([](OrderCache::Stamp& s) { s.column = static_cast<std::int32_t>(SortColumn::Rok); });
    other([](OrderCache::Stamp& s) { s.size += 1; });
    other([](OrderCache::Stamp& s) { s.written += 1; });
    other([](OrderCache::Stamp& s) { s.program = "0.9"; });
    other([](OrderCache::Stamp& s) { s.checksum ^= 1; });
}

// A kept order stands for the walk's whole path: the books it lists and the
// offsets it passes. One that the order file's own writer made for the right
// stamp, and so holds the right checksums, but that lists other books than
// the walk would is refused; the start then sorts as a first start does.
TEST_F(OrderCacheTest, AForgedOrderIsRefused)
{
    // A deleted book in the middle, which the walk passes.
    knihy::test::WriteCatalogue(path, books);
    const auto deleted = static_cast<std::uint32_t>(ReadBytes(path).size());
    WriteBytes(path, ReadBytes(path) + knihy::test::EncodeRecord(Book("Zmazan\xE1"), 1) +
                         knihy::test::EncodeRecord(Book("Posledn\xE1")));
    const Start first = StartOn(path);
    const std::vector<std::uint32_t> listed = Offsets(path);
    const auto stamp = OrderCache::StampOf(path, knihy::test::Slovak(), SortColumn::Autor);
    ASSERT_TRUE(stamp);
    const std::vector<std::uint32_t> passed = {deleted};
    const OrderCache cache(folder);
    // Written whole and true, it is taken.
    ASSERT_TRUE(cache.Write(*stamp, first.order, {}, passed));
    EXPECT_EQ(StartOn(path).reads, 0U);

    const auto without = [](std::vector<std::uint32_t> offsets, std::uint32_t offset) {
        offsets.erase(std::find(offsets.begin(), offsets.end(), offset));
        return offsets;
    };
    const auto with = [](std::vector<std::uint32_t> offsets, std::uint32_t offset) {
        offsets.insert(std::upper_bound(offsets.begin(), offsets.end(), offset), offset);
        return offsets;
    };
    std::vector<std::uint32_t> twice = first.order;
    twice[5] = twice[6];
    const std::uint32_t book = first.order[7];
    const struct
    {
        const char* name;
        std::vector<std::uint32_t> order;
        std::vector<std::uint32_t> passed;
    } cases[] = {
        {"a book left out", without(first.order, book), passed},
        {"a book passed over", without(first.order, book), with(passed, book)},
        {"the last book left out", without(first.order, listed.back()), passed},
        {"the first book left out", without(first.order, listed.front()), passed},
        {"a book twice", twice, passed},
        {"one book more, twice", with(first.order, first.order[0]), passed},
        {"the deleted book listed", with(first.order, deleted), {}},
        {"the deleted book listed and passed", with(first.order, deleted), passed},
        {"the passed book left out", first.order, {}},
        {"a step more inside a record", first.order, with(passed, deleted + 4)},
        {"a step past the end", first.order,
         with(passed, static_cast<std::uint32_t>(ReadBytes(path).size()) - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(cache.Write(*stamp, c.order, {}, c.passed));
        const Start start = StartOn(path);
        EXPECT_EQ(start.reads, listed.size());
        EXPECT_EQ(start.order, first.order);
    }
}

// A start that took a kept order has not walked the file, so the first book
// added afterwards finds the end of the records on its own: it must land
// where it would after a walk, whatever the last write left at the end.
TEST_F(OrderCacheTest, ABookAddedAfterAKeptStartLandsWhereTheWalkPutsIt)
{
    const std::string record = knihy::test::EncodeRecord(Book("Posledn\xE1"));
    const struct
    {
        const char* name;
        std::string tail;
    } cases[] = {
        {"nothing", ""},
        {"a record cut short", record.substr(0, record.size() - 7)},
        {"zero bytes", std::string(64, '\0')},
        {"a pending batch of two books",
         knihy::test::EncodeMarker(3, 0) + record + knihy::test::EncodeRecord(Book("Druh\xE1"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory fresh;
        StartOver(fresh, c.tail);
        const std::string walked = fresh.File("walked.dtb");
        WriteBytes(walked, ReadBytes(path));
        StartOn(path);

        // The same book added after a start that took the kept order, and
        // after one that walked and sorted.
        std::uint32_t added = 0;
        {
            BookShelf shelf(knihy::test::Slovak());
            shelf.KeepStartOrderIn(folder);
            ASSERT_EQ(shelf.Load(path), knihy::catalogue::OpenStatus::Ok);
            ASSERT_EQ(shelf.File().ReadCount(), 0U) << "the kept order was taken";
            const auto result = knihy::test::AddBook(shelf, Book("Adam", "Nov\xE1"));
            ASSERT_TRUE(result.Ok());
            added = result.offset;
        }
        BookShelf other(knihy::test::Slovak());
        ASSERT_EQ(other.Load(walked), knihy::catalogue::OpenStatus::Ok);
        const auto result = knihy::test::AddBook(other, Book("Adam", "Nov\xE1"));
        ASSERT_TRUE(result.Ok());
        EXPECT_EQ(added, result.offset);
        EXPECT_EQ(ReadBytes(path), ReadBytes(walked)) << "the same bytes written";
        const std::vector<std::uint32_t> listed = Offsets(path);
        EXPECT_NE(std::find(listed.begin(), listed.end(), added), listed.end());
    }
}

// Another collation orders "Ch" elsewhere: the order of the Slovak one is
// not taken under it.
TEST_F(OrderCacheTest, AnotherCollationSortsAgain)
{
    StartOn(path);
    knihy::platform::LocaleCollator english("en_US");
    const Start start = StartOn(path, folder, english);
    EXPECT_EQ(start.reads, books.size());
}

// A crash while the cache is written, or a damaged disk, leaves a cache cut
// short or changed anywhere: none of them is taken.
TEST_F(OrderCacheTest, ACacheCutShortOrChangedAnywhereIsRefused)
{
    const Start first = StartOn(path);
    const auto stamp = OrderCache::StampOf(path, knihy::test::Slovak(), SortColumn::Autor);
    ASSERT_TRUE(stamp);
    const OrderCache cache(folder);
    const std::string file = CacheFile().string();
    const std::string whole = ReadBytes(file);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        WriteBytes(file, whole.substr(0, size));
        ASSERT_FALSE(cache.ReadKept(*stamp)) << "cut to " << size;
    }
    for (std::size_t k = 0; k < whole.size(); ++k) {
        std::string changed = whole;
        changed[k] = static_cast<char>(changed[k] ^ 0x01);
        WriteBytes(file, changed);
        ASSERT_FALSE(cache.ReadKept(*stamp)) << "byte " << k;
    }
    WriteBytes(file, whole + "x");
    EXPECT_FALSE(cache.ReadKept(*stamp));
    WriteBytes(file, whole);
    const auto kept = cache.ReadKept(*stamp);
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::vector<std::uint32_t>(kept->order.begin(), kept->order.end()), first.order);
    EXPECT_EQ(kept->stamp, *stamp);
}

// Anyone who can write the cache folder can put links there: at the order
// file's name and at a leftover's. A start reads and writes nothing through
// them, deletes nothing outside the folder, and replaces the link with its
// own order file.
TEST_F(OrderCacheTest, ALinkInTheCacheFolderIsNeverFollowed)
{
    const std::string loans = dir.File("Vypozicky.dtb");
    const std::string folderOutside = dir.File("priecinok");
    // Beside the loans file, what a backup cut short long ago would leave.
    const std::string bystander = loans + ".partial-a1B2c3";
    const auto stamp = OrderCache::StampOf(path, knihy::test::Slovak(), SortColumn::Autor);
    ASSERT_TRUE(stamp);
    const std::filesystem::path order = OrderCache(folder).FileFor(*stamp);
    const std::filesystem::path leftover = order.string() + ".partial-a1B2c3";
    const std::string catalogue = ReadBytes(path);

    for (const std::string& target : {path, loans, folderOutside, dir.File("chyba")}) {
        SCOPED_TRACE(target);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteBytes(loans, "VYPOZICKY and the loans");
        WriteBytes(bystander, "half a backup");
        std::filesystem::last_write_time(bystander, std::filesystem::file_time_type::clock::now() -
                                                        std::chrono::hours(1));
        std::filesystem::create_directories(folderOutside);
        std::error_code error;
        std::filesystem::create_symlink(target, order, error);
        if (error)
            GTEST_SKIP() << "no symbolic links here: " << error.message();
        std::filesystem::create_symlink(target, leftover);

        const Start first = StartOn(path);
        EXPECT_EQ(first.reads, books.size());
        EXPECT_EQ(first.order, SortedOrder(path));
        EXPECT_EQ(ReadBytes(path), catalogue);
        EXPECT_EQ(ReadBytes(loans), "VYPOZICKY and the loans");
        EXPECT_EQ(ReadBytes(bystander), "half a backup");
        EXPECT_TRUE(std::filesystem::is_empty(folderOutside));
        // The link gave way to an order file, which the next start takes.
        EXPECT_EQ(std::filesystem::symlink_status(order).type(),
                  std::filesystem::file_type::regular);
        const Start again = StartOn(path);
        EXPECT_EQ(again.reads, 0U);
        EXPECT_EQ(again.order, first.order);
        EXPECT_EQ(ReadBytes(path), catalogue);
    }
}

TEST_F(OrderCacheTest, ACacheThatCannotBeWrittenChangesNothing)
{
    // The folder's place is taken by a file: nothing can be made there.
    WriteBytes(folder.string(), "not a folder");
    const Start first = StartOn(path);
    EXPECT_EQ(first.order, SortedOrder(path));
    const Start again = StartOn(path);
    EXPECT_EQ(again.reads, books.size());
    EXPECT_EQ(ReadBytes(folder.string()), "not a folder");
}

TEST_F(OrderCacheTest, NoFolderKeepsNothing)
{
    const Start start = StartOn(path, {});
    EXPECT_EQ(start.reads, books.size());
    EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace
