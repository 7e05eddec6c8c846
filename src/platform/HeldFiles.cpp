// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeldFiles.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <utility>

namespace knihy::platform {
namespace {

using Key = std::pair<std::uint64_t, std::uint64_t>;

// Counts openings per file, keyed by device and number, so a file opened twice stays held until
// both are removed. The mutex guards the map.
struct Registry
{
    std::mutex mutex;
    std::map<Key, std::size_t> counts;
};

Registry& TheRegistry() noexcept
{
    static Registry registry;
    return registry;
}

Key KeyOf(const FileIdentity& file) noexcept
{
    return {file.Device(), file.Number()};
}

} // namespace

bool HeldFiles::Add(const FileIdentity& file) noexcept
{
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    try {
        // A new key starts at 0 and becomes 1 here; when the insertion runs out of memory the map
        // is unchanged.
        ++registry.counts[KeyOf(file)];
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void HeldFiles::Remove(const FileIdentity& file) noexcept
{
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    const auto held = registry.counts.find(KeyOf(file));
    // The entry must go when its count drops to 0, because Hold looks only for the key and not at
    // the count. Removing an unknown file does nothing.
    if (held != registry.counts.end() && --held->second == 0)
        registry.counts.erase(held);
}

bool HeldFiles::Hold(const std::optional<FileIdentity>& file) noexcept
{
    if (!file)
        return false;
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    return registry.counts.count(KeyOf(*file)) != 0;
}

} // namespace knihy::platform
