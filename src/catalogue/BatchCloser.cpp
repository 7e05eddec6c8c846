// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchCloser.h"

#include "RecordCodec.h"

#include <tuple>

namespace knihy::catalogue {

bool BatchCloser::Close()
{
    static_assert(RecordCodec::SpanBytes == std::tuple_size_v<decltype(replaced_)>);
    if (marker_ == 0)
        return true;
    const std::uint64_t at = marker_ + RecordCodec::SpanAt;
    // The old span is saved before anything is written, so a short read fails with the file
    // untouched, and Reopen has the bytes to restore.
    if (file_.ReadAt(replaced_.data(), replaced_.size(), at) !=
        static_cast<std::int64_t>(replaced_.size()))
        return false;
    std::array<unsigned char, RecordCodec::SpanBytes> span = {};
    // The span counts from the marker itself: a marker at 100 with endsAt_ 150 gets 50.
    RecordCodec::EncodeSpan(static_cast<std::uint32_t>(endsAt_ - marker_), span.data());
    // Set before the write, so that Reopen also undoes one that stops partway.
    closed_ = true;
    if (file_.WriteAt(span.data(), span.size(), at) != static_cast<std::int64_t>(span.size())) {
        Reopen();
        return false;
    }
    return true;
}

void BatchCloser::Reopen()
{
    if (!closed_)
        return;
    (void)file_.WriteAt(replaced_.data(), replaced_.size(), marker_ + RecordCodec::SpanAt);
    closed_ = false;
}

} // namespace knihy::catalogue
