// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"
#include "CorrectionResult.h"

#include <QString>

namespace knihy::ui {

// What the user reads when storing, deleting, correcting or bringing back a
// book fails: what was to be done, why it failed in plain words, and what the
// file holds now when that is not simply what it held before.
class ChangeFailureText final
{
public:
    ChangeFailureText() = delete;

    // A new book could not be stored; the page keeps what was typed.
    static QString Append(const catalogue::AppendResult& result);
    static QString Append(catalogue::AppendStatus status)
    {
        return Append(catalogue::AppendResult{status});
    }
    // Deleting a book failed.
    static QString Delete(const catalogue::StatusWriteResult& write);
    // Bringing back a deleted or replaced book failed.
    static QString Restore(const catalogue::StatusWriteResult& write);
    // The selected book cannot be opened for correcting: the file no longer
    // holds it as listed.
    static QString Open(catalogue::StatusWriteStatus status);
    // A correction ended otherwise than Ok or Unchanged.
    static QString Correction(const index::CorrectionResult& result);

private:
    // Why an append failed; `tryAgain` when another try may succeed.
    static QString AppendReason(const catalogue::AppendResult& result, bool& tryAgain);
    // Why a status write failed; `tryAgain` when another try may succeed.
    static QString WriteReason(catalogue::StatusWriteStatus status, bool& tryAgain);
    // What the file holds after a failed status write that was to write
    // `wanted`, told as `done` (the book as "zmazaná", ...).
    static QString Outcome(const catalogue::StatusWriteResult& write,
                           catalogue::RecordStatus wanted, const QString& done,
                           const QString& notDone);
};

} // namespace knihy::ui
