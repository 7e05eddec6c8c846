// SPDX-License-Identifier: GPL-3.0-or-later
#include "OrderCache.h"

#include "ByteChecksum.h"
#include "CatalogueFile.h"
#include "File.h"
#include "FileIdentity.h"
#include "OutputFile.h"
#include "Processors.h"
#include "ProgramVersion.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace knihy::index {
namespace {

// The file: Magic, FormatVersion, the stamp (texts as a 32-bit length and
// their bytes; the program's version first), the count of offsets and the
// offsets, the count of tie marks (none or one per offset) and the marks,
// eight to a byte from its lowest bit, the count of the path's other offsets
// and those offsets, then the checksum of every byte before it. Numbers are
// little-endian.
constexpr std::string_view Magic = "KNIHYORD";
constexpr std::uint32_t FormatVersion = 4;
// Longer names than these are no locale's or collation's.
constexpr std::uint32_t LongestText = 256;
// The catalogue is checksummed in pieces of this size, each seeding the next.
constexpr std::size_t ChecksumPiece = std::size_t{1} << 20;
// The head of a file, up to its count of offsets, is no longer than this.
constexpr std::size_t LongestHead = Magic.size() + 4 + 3 * (4 + LongestText) + 4 + 6 * 8 + 4;
// The shortest record: its length word and the payload of a book.
constexpr std::uint32_t ShortestRecord = 4 + catalogue::CatalogueFile::FixedPayload;

std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A path given as UTF-8, as the platform's files take it.
std::filesystem::path PathOf(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void Put32(std::string& out, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<char>(value >> (8 * k)));
}

void Put64(std::string& out, std::uint64_t value)
{
    for (int k = 0; k < 8; ++k)
        out.push_back(static_cast<char>(value >> (8 * k)));
}

void PutText(std::string& out, const std::string& text)
{
    Put32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

std::size_t MarkBytes(std::size_t marks)
{
    return (marks + 7) / 8;
}

std::uint64_t ChecksumOf(std::string_view bytes)
{
    return ByteChecksum::Of(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The start of the names of every order file of the catalogue at a path.
std::string PlacePrefix(const OrderCache::Stamp& stamp)
{
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "order-%016llx-",
                  static_cast<unsigned long long>(stamp.place));
    return prefix;
}

// Takes numbers and texts from the front of a file's bytes, none past their
// end: once a take fails, every later one fails too.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool Take(std::uint64_t& value, int size)
    {
        if (!ok_ || bytes_.size() < static_cast<std::size_t>(size))
            return ok_ = false;
        value = 0;
        for (int k = size - 1; k >= 0; --k)
            value = value << 8 | static_cast<unsigned char>(bytes_[static_cast<std::size_t>(k)]);
        bytes_.remove_prefix(static_cast<std::size_t>(size));
        return true;
    }
    std::uint64_t Get64()
    {
        std::uint64_t value = 0;
        Take(value, 8);
        return value;
    }
    std::uint32_t Get32()
    {
        std::uint64_t value = 0;
        Take(value, 4);
        return static_cast<std::uint32_t>(value);
    }
    std::string GetText()
    {
        const std::uint32_t size = Get32();
        if (!ok_ || size > LongestText || bytes_.size() < size) {
            ok_ = false;
            return {};
        }
        std::string text(bytes_.substr(0, size));
        bytes_.remove_prefix(size);
        return text;
    }
    std::string_view Rest() const noexcept { return bytes_; }
    bool Ok() const noexcept { return ok_; }

private:
    std::string_view bytes_;
    bool ok_ = true;
};

// The stamp at the head of a file, after its magic and format version, up to
// the count of offsets. `place` is not in the file (its name holds it).
OrderCache::Stamp TakeStamp(Reader& reader)
{
    OrderCache::Stamp kept;
    kept.program = reader.GetText();
    kept.locale = reader.GetText();
    kept.collation = reader.GetText();
    kept.column = static_cast<std::int32_t>(reader.Get32());
    kept.device = reader.Get64();
    kept.file = reader.Get64();
    kept.size = reader.Get64();
    kept.written = static_cast<std::int64_t>(reader.Get64());
    kept.checksum = reader.Get64();
    return kept;
}

// Whether `sorted`, offsets in increasing order, could all be records of a
// catalogue of `size` bytes: each after the header, whole inside the file,
// and none closer to the next than the shortest record.
bool FitACatalogue(const OrderCache::Kept::Offsets& sorted, std::uint64_t size)
{
    std::uint64_t earliest = catalogue::CatalogueFile::HeaderSize;
    for (const std::uint32_t offset : sorted) {
        if (offset < earliest)
            return false;
        earliest = std::uint64_t{offset} + ShortestRecord;
    }
    return earliest <= size;
}

// `offsets` in increasing order, in `sorted`: a radix sort, eleven bits a
// pass, with room for its passes from `arena`.
void SortCopy(const OrderCache::Kept::Offsets& offsets, OrderCache::Kept::Offsets& sorted,
              KeyArena& arena)
{
    sorted.assign(offsets.begin(), offsets.end());
    OrderCache::Kept::Offsets other(offsets.size(), KeyArena::Allocator<std::uint32_t>(&arena));
    for (const int shift : {0, 11, 22}) {
        std::array<std::size_t, 2048> starts{};
        for (const std::uint32_t offset : sorted)
            ++starts[(offset >> shift) & 2047U];
        std::size_t sum = 0;
        for (std::size_t& start : starts)
            sum += std::exchange(start, sum);
        for (const std::uint32_t offset : sorted)
            other[starts[(offset >> shift) & 2047U]++] = offset;
        sorted.swap(other);
    }
}

} // namespace

std::optional<OrderCache::Stamp> OrderCache::StampOf(const std::string& path,
                                                     const platform::LocaleCollator& collator,
                                                     SortColumn column, unsigned threads)
{
    std::optional<Stamp> stamp = Identify(path, collator, column);
    if (!stamp || !TakeChecksum(path, *stamp, threads))
        return std::nullopt;
    return stamp;
}

std::optional<OrderCache::Stamp> OrderCache::Identify(const std::string& path,
                                                      const platform::LocaleCollator& collator,
                                                      SortColumn column)
{
    const auto identity = platform::FileIdentity::OfPath(path);
    if (!identity)
        return std::nullopt;
    platform::File file;
    if (file.OpenReadOnly(path))
        return std::nullopt;
    const std::int64_t size = file.Size();
    if (size < 0)
        return std::nullopt;
    Stamp stamp;
    stamp.program = catalogue::ProgramVersion::Text();
    stamp.locale = collator.Locale();
    stamp.collation = collator.Version();
    stamp.column = static_cast<std::int32_t>(column);
    stamp.device = identity->Device();
    stamp.file = identity->Number();
    stamp.size = static_cast<std::uint64_t>(size);
    std::error_code unknown;
    const auto written = std::filesystem::last_write_time(PathOf(path), unknown);
    if (!unknown)
        stamp.written = static_cast<std::int64_t>(written.time_since_epoch().count());
    std::error_code unused;
    stamp.place = ChecksumOf(Utf8(std::filesystem::absolute(path, unused)));
    return stamp;
}

bool OrderCache::TakeChecksum(const std::string& path, Stamp& stamp, unsigned threads,
                              const PieceCheck& check, bool* passed)
{
    if (passed != nullptr)
        *passed = true;
    platform::File file;
    if (file.OpenReadOnly(path))
        return false;
    // The bytes are read a piece at a time into a buffer of each thread's
    // (reading a large file through a mapping costs a fault and address
    // translations per page, which a read does not), each piece checksummed
    // alone, on a few threads at once; the file's checksum is that of the
    // pieces' checksums in order. A file cut short under the reads makes the
    // stamp void.
    const std::size_t pieces =
        static_cast<std::size_t>((stamp.size + ChecksumPiece - 1) / ChecksumPiece);
    const unsigned helpers =
        pieces > 1 ? std::min<unsigned>(platform::UsableProcessors(), std::max(threads, 1U)) - 1
                   : 0;
    // Made here, where running out of memory can be answered. A check sees
    // past its piece as far as a record reaches.
    const std::size_t spill = check ? catalogue::CatalogueFile::BufferSize : 0;
    const auto piece =
        static_cast<std::size_t>(std::min<std::uint64_t>(ChecksumPiece + spill, stamp.size));
    std::vector<std::vector<unsigned char>> buffers(helpers + 1, std::vector<unsigned char>(piece));
    std::vector<std::uint64_t> sums(pieces);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> checked{true};
    const auto work = [&](std::vector<unsigned char>& buffer) noexcept {
        for (std::size_t k = next++; k < pieces && !failed; k = next++) {
            const std::uint64_t from = k * std::uint64_t{ChecksumPiece};
            const auto size =
                static_cast<std::size_t>(std::min<std::uint64_t>(ChecksumPiece, stamp.size - from));
            const auto wanted = static_cast<std::size_t>(
                std::min<std::uint64_t>(ChecksumPiece + spill, stamp.size - from));
            if (file.ReadAt(buffer.data(), wanted, from) != static_cast<std::int64_t>(wanted)) {
                failed = true;
                return;
            }
            sums[k] = ByteChecksum::Of(buffer.data(), size, k);
            if (check && checked && !check(from, buffer.data(), size, wanted))
                checked = false;
        }
    };
    std::vector<std::thread> helping;
    for (unsigned k = 0; k < helpers; ++k) {
        try {
            helping.emplace_back(work, std::ref(buffers[k + 1]));
        } catch (const std::system_error&) {
            break;
        }
    }
    work(buffers[0]);
    for (std::thread& thread : helping)
        thread.join();
    if (failed)
        return false;
    if (passed != nullptr)
        *passed = checked;
    std::string sumBytes;
    for (const std::uint64_t sum : sums)
        Put64(sumBytes, sum);
    stamp.checksum = ChecksumOf(sumBytes);
    return true;
}

std::filesystem::path OrderCache::FileFor(const Stamp& stamp) const
{
    char name[80];
    std::snprintf(name, sizeof name, "%s%016llx-%016llx", PlacePrefix(stamp).c_str(),
                  static_cast<unsigned long long>(stamp.device),
                  static_cast<unsigned long long>(stamp.file));
    return folder_ / name;
}

std::optional<OrderCache::Kept> OrderCache::ReadKept(const Stamp& stamp) const
{
    if (folder_.empty())
        return std::nullopt;
    // Only a plain file: anything else at the name (a link to the catalogue,
    // a pipe that would never answer) is not an order this program kept.
    const std::filesystem::path path = FileFor(stamp);
    std::error_code unknown;
    if (std::filesystem::symlink_status(path, unknown).type() !=
        std::filesystem::file_type::regular)
        return std::nullopt;
    platform::File file;
    if (file.OpenReadOnly(Utf8(path)))
        return std::nullopt;
    // No file of the right stamp is longer than one with as many records as
    // the catalogue could hold.
    const std::uint64_t most = stamp.size / ShortestRecord;
    // and as many passed: the path stops at least every four bytes of a run
    // of zeros, but at most once in it.
    const std::uint64_t longest = LongestHead + 4 + 4 * most + MarkBytes(most) + 4 + 4 * most + 8;
    const std::int64_t size = file.Size();
    if (size < 8 || static_cast<std::uint64_t>(size) > longest)
        return std::nullopt;
    Kept kept;
    const auto length = static_cast<std::size_t>(size);
    char* const bytes = static_cast<char*>(kept.arena->Take(length, 8));
    if (file.ReadAt(bytes, length, 0) != size)
        return std::nullopt;

    const std::string_view body(bytes, length - 8);
    Reader tail(std::string_view(bytes, length).substr(body.size()));
    if (tail.Get64() != ChecksumOf(body))
        return std::nullopt;
    if (body.substr(0, Magic.size()) != Magic)
        return std::nullopt;
    Reader reader(body.substr(Magic.size()));
    if (reader.Get32() != FormatVersion)
        return std::nullopt;
    kept.stamp = TakeStamp(reader);
    kept.stamp.place = stamp.place; // the file's name holds it
    Stamp wanted = stamp;
    wanted.checksum = kept.stamp.checksum;
    const std::uint32_t count = reader.Get32();
    if (!reader.Ok() || !(kept.stamp == wanted) || count > most ||
        reader.Rest().size() < 4 * static_cast<std::size_t>(count) + 4)
        return std::nullopt;

    kept.order.resize(count);
    for (std::uint32_t& offset : kept.order)
        offset = reader.Get32();
    const std::uint32_t marks = reader.Get32();
    if ((marks != 0 && marks != count) || reader.Rest().size() < MarkBytes(marks))
        return std::nullopt;
    const std::string_view bits = reader.Rest().substr(0, MarkBytes(marks));
    Reader rest(reader.Rest().substr(bits.size()));
    const std::uint32_t passed = rest.Get32();
    if (!rest.Ok() || passed > most || rest.Rest().size() != 4 * std::size_t{passed})
        return std::nullopt;
    kept.passed.resize(passed);
    std::uint64_t after = 0;
    for (std::uint32_t& offset : kept.passed) {
        offset = rest.Get32();
        if (offset < after || offset >= stamp.size)
            return std::nullopt;
        after = std::uint64_t{offset} + 1;
    }
    SortCopy(kept.order, kept.sorted, *kept.arena);
    if (!FitACatalogue(kept.sorted, stamp.size))
        return std::nullopt;
    if (marks != 0) {
        kept.ties.resize(marks);
        for (std::size_t k = 0; k < marks; ++k)
            kept.ties[k] = (static_cast<unsigned char>(bits[k / 8]) >> (k % 8) & 1U) != 0;
    }
    return kept;
}

bool OrderCache::Write(const Stamp& stamp, const std::vector<std::uint32_t>& order,
                       const std::vector<bool>& ties,
                       const std::vector<std::uint32_t>& passed) const
{
    if (folder_.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error)
        return false;
    std::string bytes(Magic);
    const bool marks = ties.size() == order.size();
    bytes.reserve(Magic.size() + 128 + 4 * order.size() + MarkBytes(order.size()) + 4 +
                  4 * passed.size() + 8);
    Put32(bytes, FormatVersion);
    PutText(bytes, stamp.program);
    PutText(bytes, stamp.locale);
    PutText(bytes, stamp.collation);
    Put32(bytes, static_cast<std::uint32_t>(stamp.column));
    Put64(bytes, stamp.device);
    Put64(bytes, stamp.file);
    Put64(bytes, stamp.size);
    Put64(bytes, static_cast<std::uint64_t>(stamp.written));
    Put64(bytes, stamp.checksum);
    Put32(bytes, static_cast<std::uint32_t>(order.size()));
    for (const std::uint32_t offset : order)
        Put32(bytes, offset);
    Put32(bytes, marks ? static_cast<std::uint32_t>(order.size()) : 0);
    if (marks) {
        const std::size_t start = bytes.size();
        bytes.resize(start + MarkBytes(order.size()), '\0');
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (ties[k])
                bytes[start + k / 8] = static_cast<char>(bytes[start + k / 8] | (1 << (k % 8)));
        }
    }
    Put32(bytes, static_cast<std::uint32_t>(passed.size()));
    for (const std::uint32_t offset : passed)
        Put32(bytes, offset);
    Put64(bytes, ChecksumOf(bytes));

    // Anyone who can write the cache folder can put a link there: the order
    // file replaces whatever has its name, and nothing is written or deleted
    // through a link, outside the folder.
    const std::filesystem::path target = FileFor(stamp);
    constexpr auto noFollow = platform::OutputFile::Links::Replace;
    platform::OutputFile::RemoveLeftovers(Utf8(target), noFollow);
    platform::OutputFile out;
    if (out.Open(Utf8(target), noFollow) || out.Write(bytes) || out.Commit())
        return false;
    RemoveOthers(stamp);
    return true;
}

void OrderCache::RemoveOthers(const Stamp& stamp) const
{
    // The order files of the same path but another file, and what their
    // writes left: the name up to OutputFile's temporary suffix.
    const std::string prefix = PlacePrefix(stamp);
    const std::string kept = Utf8(FileFor(stamp).filename());
    std::vector<std::string> others;
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator(folder_, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::string name = Utf8(entry->path().filename());
        if (name.rfind(prefix, 0) != 0)
            continue;
        name = name.substr(0, name.find(platform::OutputFile::PartialSuffix));
        if (name != kept && std::find(others.begin(), others.end(), name) == others.end())
            others.push_back(name);
    }
    for (const std::string& name : others) {
        std::error_code unused;
        // A link is removed itself, never what it points at.
        std::filesystem::remove(folder_ / name, unused);
        platform::OutputFile::RemoveLeftovers(Utf8(folder_ / name),
                                              platform::OutputFile::Links::Replace);
    }
}

} // namespace knihy::index
