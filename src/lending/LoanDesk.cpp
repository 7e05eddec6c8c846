// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoanDesk.h"

#include "BookFingerprint.h"
#include "EventCodec.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <stdexcept>

namespace knihy::lending {
namespace {

// Rebuilds borrowers and loans in memory from the events of the loans file, answers queries from
// them and records changes. Opening passes the stored events to Replay. A change is checked
// against the current state, appended to the file and only then replayed, so stored and new events
// alter borrowers and loans through the same code. Borrowers and loans stay sorted by id, which
// the lookups by position and binary search depend on. Open loans are keyed by the place their
// book has now, and each stored copy of personal texts is remembered so that forgetting a borrower
// can erase it.
std::string_view Trimmed(std::string_view text) noexcept
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The sizes are compared first, so std::equal never reads past `b`. The casts are needed because
// tolower is undefined for negative chars. It sees one byte at a time, so it does not fold
// accented letters stored as several bytes.
bool SameText(std::string_view a, std::string_view b) noexcept
{
    a = Trimmed(a);
    b = Trimmed(b);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The year of a class "N.x" (digits, then a dot), or 0 for another class.
int YearOf(std::string_view schoolClass) noexcept
{
    int year = 0;
    std::size_t i = 0;
    // At most two digits are read: "9.A" gives 9 and "10.B" gives 10. In "123.A" the character
    // after two digits is not a dot, so the result is 0, as it is for "A.1", which has no digit at
    // all.
    while (i < schoolClass.size() && i < 2 && schoolClass[i] >= '0' && schoolClass[i] <= '9') {
        year = year * 10 + (schoolClass[i] - '0');
        ++i;
    }
    return i > 0 && i < schoolClass.size() && schoolClass[i] == '.' ? year : 0;
}

// A string no roomier than an empty one keeps its text inside the object, which sizeof(Borrower)
// already counts. Beyond that, its buffer is the capacity plus the terminating zero.
std::size_t HeapOf(const std::string& text) noexcept
{
    return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

} // namespace

void LoanDesk::Reset()
{
    // Freed, not only emptied: a file whose loans did not fit in memory
    // leaves nothing held.
    borrowers_ = {};
    loans_ = {};
    loanOf_ = {};
    personal_ = {};
    openByBook_ = {};
    moves_ = {};
    period_ = LendingLimits::DefaultPeriod;
    // Replay accepts only events numbered above this. A value left from an earlier file would make
    // it pass over the events of the next one.
    lastSequence_ = 0;
}

LoanOpenStatus LoanDesk::Open(const std::string& path)
{
    Reset();
    // TooLarge stands unless Open returns a status, so the two empty handlers below report it just
    // by doing nothing. They have to come before the std::exception handler, which would catch
    // both of their types.
    LoanOpenStatus status = LoanOpenStatus::TooLarge;
    try {
        status = file_.Open(path, [this](const LoanEvent& event, std::uint64_t offset,
                                         std::uint32_t) { Replay(event, offset); });
    } catch (const std::bad_alloc&) {
        // The loans do not fit in memory; the file was closed unchanged.
    } catch (const std::length_error&) {
    } catch (const std::exception&) {
        status = LoanOpenStatus::OpenFailed;
    }
    if (status != LoanOpenStatus::Ok) {
        // Events may already have been replayed before the failure; half a file must not look like
        // a whole one.
        Reset();
        return status;
    }
    // An erase that a crash or a fault cut short is finished now.
    for (const Borrower& borrower : borrowers_) {
        // EraseOf changes only personal_, so this loop over borrowers_ stays valid. A failure does
        // not fail the opening: the copy stays unblanked, counts in PendingErasures and is tried
        // again by the next Open.
        if (borrower.forgotten)
            (void)EraseOf(borrower.id);
    }
    return status;
}

LoanOpenStatus LoanDesk::OpenReadOnly(const std::string& path)
{
    Reset();
    LoanOpenStatus status = LoanOpenStatus::TooLarge;
    try {
        status = file_.OpenReadOnly(path, [this](const LoanEvent& event, std::uint64_t offset,
                                                 std::uint32_t) { Replay(event, offset); });
    } catch (const std::bad_alloc&) {
        // As in Open.
    } catch (const std::length_error&) {
    } catch (const std::exception&) {
        status = LoanOpenStatus::OpenFailed;
    }
    // Unlike Open, this does not finish erasures that were cut short, since that would write to
    // the file. PendingErasures still counts them.
    if (status != LoanOpenStatus::Ok)
        Reset();
    return status;
}

Borrower* LoanDesk::BorrowerAt(std::uint32_t id) noexcept
{
    // Ids are handed out one after another: the borrower is where its id says,
    // unless a registration was lost to damage.
    if (id != 0 && id <= borrowers_.size() && borrowers_[id - 1].id == id)
        return &borrowers_[id - 1];
    // With ids 1, 2 and 4, id 4 is past the size of 3 and is found by this search, while id 3
    // meets borrower 4 in its place and ends as null. The pointer returned holds only until the
    // next registration, which may move the vector.
    const auto at = std::lower_bound(borrowers_.begin(), borrowers_.end(), id,
                                     [](const Borrower& b, std::uint32_t v) { return b.id < v; });
    return at != borrowers_.end() && at->id == id ? &*at : nullptr;
}

const Borrower* LoanDesk::FindBorrower(std::uint32_t id) const noexcept
{
    // The const_cast only lets both versions share one lookup: BorrowerAt changes nothing, and the
    // result is const again.
    return const_cast<LoanDesk*>(this)->BorrowerAt(id);
}

Loan* LoanDesk::LoanAt(std::uint32_t id) noexcept
{
    // loanOf_ holds a loan's position plus one, under the number of the event that lent it; 0
    // means that event lent nothing. If event 7 made the third loan, loanOf_[7] is 3 and the loan
    // is loans_[2].
    if (id < loanOf_.size())
        return loanOf_[id] == 0 ? nullptr : &loans_[loanOf_[id] - 1];
    // Numbers beyond the index, such as those from LoanIndexLimit upwards, are searched for in
    // loans_, which is sorted by id.
    const auto at = std::lower_bound(loans_.begin(), loans_.end(), id,
                                     [](const Loan& l, std::uint32_t v) { return l.id < v; });
    return at != loans_.end() && at->id == id ? &*at : nullptr;
}

const Loan* LoanDesk::FindLoan(std::uint32_t id) const noexcept
{
    return const_cast<LoanDesk*>(this)->LoanAt(id);
}

void LoanDesk::Replay(const LoanEvent& event, std::uint64_t offset)
{
    // Events are numbered in the order they were written; one that is not
    // later than the one before it (a file pieced together) is passed over.
    // Every copy of personal texts is known, so that forgetting finds it.
    if (EventCodec::HasPersonal(event.kind))
        personal_.push_back({event.borrower, event.blank, offset});
    // The texts of a skipped event were still noted above, because their bytes are in the file
    // whether or not the event counts. After event 12, events 12 and 9 are passed over and 15 is
    // taken: gaps are allowed.
    if (event.sequence <= lastSequence_)
        return;
    lastSequence_ = event.sequence;
    switch (event.kind) {
    case EventKind::BorrowerRegistered:
        return ReplayRegistered(event);
    case EventKind::BorrowerChanged:
        return ReplayChanged(event);
    case EventKind::BookLent:
        return ReplayLent(event);
    case EventKind::DueExtended:
        return ReplayExtended(event);
    case EventKind::BookReturned:
        return ReplayReturned(event);
    case EventKind::PeriodChanged:
        return ReplayPeriod(event);
    case EventKind::BookMoved:
        return ReplayMoved(event);
    case EventKind::BorrowerForgotten:
        return ReplayForgotten(event);
    case EventKind::YearAdvanced:
        return ReplayYear(event);
    case EventKind::BatchBegun:
        // LoanFile takes a batch's marker itself and never hands it on.
        return;
    }
}

void LoanDesk::ReplayRegistered(const LoanEvent& event)
{
    // Ids have to keep rising, or BorrowerAt's binary search and the choice of the next id would
    // break.
    if (!borrowers_.empty() && event.borrower <= borrowers_.back().id)
        return;
    Borrower borrower;
    borrower.id = event.borrower;
    borrower.personal = event.personal;
    borrowers_.push_back(std::move(borrower));
}

void LoanDesk::ReplayChanged(const LoanEvent& event)
{
    Borrower* borrower = BorrowerAt(event.borrower);
    // Once a borrower is forgotten, no later change can bring texts back.
    if (borrower == nullptr || borrower->forgotten)
        return;
    // A new class puts the borrower back among those ReplayYear moves up. A change of only the
    // name or note keeps `left`.
    if (borrower->personal.schoolClass != event.personal.schoolClass)
        borrower->left = false;
    borrower->personal = event.personal;
}

void LoanDesk::ReplayLent(const LoanEvent& event)
{
    // Keeps loans_ strictly sorted by id, as LoanAt's search requires.
    if (!loans_.empty() && event.sequence <= loans_.back().id)
        return;
    Loan loan;
    loan.id = event.sequence;
    loan.borrower = event.borrower;
    loan.book = event.book;
    loan.fingerprint = event.fingerprint;
    loan.lent = event.day;
    loan.due = event.due;
    loans_.push_back(loan);
    // The index grows by at least half, so a run of loans does not resize it each time: at size
    // 100, event 100 makes it 150 and event 400 makes it 401. The limit keeps a huge event number
    // from claiming memory for every number below it.
    if (loanOf_.size() <= event.sequence && event.sequence < LoanIndexLimit)
        loanOf_.resize(std::max<std::size_t>(event.sequence + 1, loanOf_.size() * 3 / 2), 0);
    if (event.sequence < loanOf_.size())
        loanOf_[event.sequence] = static_cast<std::uint32_t>(loans_.size());
    // No move replayed so far is later than this loan, so the key is the book as lent; ReplayMoved
    // changes the key afterwards. If the file holds two open loans of a book, the later one takes
    // the entry.
    openByBook_[BookOf(loan)] = static_cast<std::uint32_t>(loans_.size() - 1);
    // A loan whose borrower is not known is still kept; only the counts are skipped.
    if (Borrower* borrower = BorrowerAt(event.borrower)) {
        ++borrower->openLoans;
        ++borrower->totalLoans;
    }
}

void LoanDesk::ReplayExtended(const LoanEvent& event)
{
    if (Loan* loan = LoanAt(event.loan); loan != nullptr && loan->Open())
        loan->due = event.due;
}

void LoanDesk::ReplayReturned(const LoanEvent& event)
{
    Loan* loan = LoanAt(event.loan);
    // A second return of the same loan stops here, so the borrower's open loans are lowered only
    // once.
    if (loan == nullptr || !loan->Open())
        return;
    loan->returned = event.day;
    const auto index = static_cast<std::uint32_t>(loan - loans_.data());
    const auto open = openByBook_.find(BookOf(*loan));
    // The entry may by now belong to a later loan of the same book, and that one must stay open.
    if (open != openByBook_.end() && open->second == index)
        openByBook_.erase(open);
    // The test against 0 keeps the count from going below zero.
    if (Borrower* borrower = BorrowerAt(loan->borrower); borrower && borrower->openLoans > 0)
        --borrower->openLoans;
}

void LoanDesk::ReplayPeriod(const LoanEvent& event)
{
    // A value out of range leaves the earlier period in force. Comparing as unsigned comes before
    // the cast, so a huge number cannot turn negative and slip through.
    if (event.count >= 1 && event.count <= static_cast<std::uint32_t>(LendingLimits::MaxPeriod))
        period_ = static_cast<std::int32_t>(event.count);
}

void LoanDesk::ReplayMoved(const LoanEvent& event)
{
    // Records only ever follow one another, so moves never run in a circle.
    if (event.book <= event.from)
        return;
    // The event's number is kept with the move so that BookOf can tell loans made before it from
    // loans made after it.
    moves_.insert({event.from, {event.book, event.fingerprint, event.sequence}});
    const auto open = openByBook_.find(event.from);
    if (open != openByBook_.end()) {
        // The position is copied out first, because erasing the entry invalidates the iterator.
        // The open loan then answers to the new place, where OpenLoanOf will look for it.
        const std::uint32_t index = open->second;
        openByBook_.erase(open);
        openByBook_[event.book] = index;
    }
}

void LoanDesk::ReplayForgotten(const LoanEvent& event)
{
    if (Borrower* borrower = BorrowerAt(event.borrower)) {
        // The borrower stays in the list with its id and counts, so past loans still find it; only
        // the texts go.
        borrower->forgotten = true;
        borrower->personal = {};
    }
}

void LoanDesk::ReplayYear(const LoanEvent& event)
{
    // YearOf never returns more than 99, so a higher top would change nothing, and the bound makes
    // the cast to int exact.
    const auto top = static_cast<int>(std::min<std::uint32_t>(event.count, 99));
    for (Borrower& borrower : borrowers_) {
        if (borrower.forgotten || borrower.left)
            continue;
        const int year = YearOf(borrower.personal.schoolClass);
        if (year == 0 || year > top)
            continue;
        // With a top of 9, "8.B" becomes "9.B" and a class already at "9.B" keeps its text but is
        // marked as left, so later years pass it by. Classes without a year were skipped above.
        if (year == top) {
            borrower.left = true;
            continue;
        }
        const std::string& old = borrower.personal.schoolClass;
        // The new text is complete before it is assigned, so `old` may refer to the string being
        // replaced. Everything from the first dot is kept: "9.A" with a top of 10 becomes "10.A".
        // Only memory changes; the stored texts keep the old class, and each opening works it out
        // again.
        borrower.personal.schoolClass = std::to_string(year + 1) + old.substr(old.find('.'));
    }
}

std::uint32_t LoanDesk::BookOf(const Loan& loan, std::uint32_t* fingerprint) const noexcept
{
    std::uint32_t book = loan.book;
    std::uint32_t print = loan.fingerprint;
    // The loan follows the first move of its book made after it came there.
    std::uint32_t since = loan.id;
    // Say loan 10 took book 100, event 15 moved 100 to 200 and event 20 moved 200 to 300: the loan
    // ends at 300. A loan 17 of book 100 stays at 100, as the move away was made before it. The
    // walk ends because each step takes a later event and a higher place.
    for (bool moved = true; moved && !moves_.empty();) {
        moved = false;
        const auto [first, last] = moves_.equal_range(book);
        for (auto move = first; move != last; ++move) {
            if (move->second.sequence > since) {
                book = move->second.to;
                print = move->second.fingerprint;
                since = move->second.sequence;
                moved = true;
                break;
            }
        }
    }
    // This is the fingerprint that goes with the place returned, not the one from the time of
    // lending.
    if (fingerprint != nullptr)
        *fingerprint = print;
    return book;
}

BookPlace LoanDesk::Locate(const catalogue::CatalogueFile& catalogue, const Loan& loan) const
{
    std::uint32_t fingerprint = 0;
    const std::uint32_t book = BookOf(loan, &fingerprint);
    using catalogue::RecordStatus;
    for (const RecordStatus status :
         {RecordStatus::Live, RecordStatus::Replaced, RecordStatus::Deleted}) {
        // The place alone is not enough: the record there must also have the loan's fingerprint,
        // or another book could be taken for the lent one. The live record is tried first, and a
        // match among replaced or deleted ones means the book was removed.
        catalogue::RecordView record;
        if (catalogue.ViewRecordAs(book, status, record) &&
            BookFingerprint::Of(record) == fingerprint)
            return status == RecordStatus::Live ? BookPlace::Listed : BookPlace::Removed;
    }
    return BookPlace::NotFound;
}

const Loan* LoanDesk::OpenLoanOf(std::uint32_t book) const noexcept
{
    // The key is the book's present place, not the one it was lent under. The pointer returned
    // holds only until the next loan is added, which may move loans_.
    const auto open = openByBook_.find(book);
    return open == openByBook_.end() ? nullptr : &loans_[open->second];
}

std::vector<Loan> LoanDesk::OpenLoans() const
{
    // The loans are copied, in the order they were lent, so the list stays valid when loans_
    // changes later.
    std::vector<Loan> open;
    for (const Loan& loan : loans_) {
        if (loan.Open())
            open.push_back(loan);
    }
    return open;
}

std::vector<Loan> LoanDesk::Overdue(std::int32_t today) const
{
    std::vector<Loan> overdue;
    for (const Loan& loan : loans_) {
        // A loan is not overdue on its due day: due on day 100, it is listed from day 101.
        if (loan.Open() && loan.due < today)
            overdue.push_back(loan);
    }
    return overdue;
}

bool LoanDesk::EverLent(std::uint32_t book) const noexcept
{
    // An open loan answers without a scan. Otherwise each loan is followed through its moves, so
    // this may cost a pass over all of them.
    if (openByBook_.count(book) != 0)
        return true;
    return std::any_of(loans_.begin(), loans_.end(),
                       [&](const Loan& loan) { return BookOf(loan) == book; });
}

std::vector<Loan> LoanDesk::HistoryOfBook(std::uint32_t book) const
{
    std::vector<Loan> history;
    for (const Loan& loan : loans_) {
        // Comparing the present place finds loans made before a correction too, so `book` has to
        // be the present place as well.
        if (BookOf(loan) == book)
            history.push_back(loan);
    }
    return history;
}

std::vector<Loan> LoanDesk::HistoryOfBorrower(std::uint32_t borrower) const
{
    std::vector<Loan> history;
    for (const Loan& loan : loans_) {
        if (loan.borrower == borrower)
            history.push_back(loan);
    }
    return history;
}

std::vector<Loan> LoanDesk::LoansOfClass(std::string_view schoolClass, bool openOnly) const
{
    // The borrowers of the class first, then one pass over the loans.
    std::vector<std::uint32_t> members;
    for (const Borrower& borrower : borrowers_) {
        if (!borrower.forgotten && SameText(borrower.personal.schoolClass, schoolClass))
            members.push_back(borrower.id);
    }
    std::vector<Loan> loans;
    if (members.empty())
        return loans;
    for (const Loan& loan : loans_) {
        // `members` was filled in the order of borrowers_ and is therefore sorted, as
        // binary_search requires. The class is the one the borrower is in now, not the one at the
        // time of the loan.
        if ((!openOnly || loan.Open()) &&
            std::binary_search(members.begin(), members.end(), loan.borrower))
            loans.push_back(loan);
    }
    return loans;
}

std::vector<std::uint32_t> LoanDesk::Duplicates(const PersonalTexts& personal) const
{
    std::vector<std::uint32_t> same;
    for (const Borrower& borrower : borrowers_) {
        // Forgotten borrowers are left out, since their empty texts say nothing about who they
        // were. The note plays no part, so two entries that differ only there are still reported.
        if (!borrower.forgotten && SameText(borrower.personal.name, personal.name) &&
            SameText(borrower.personal.schoolClass, personal.schoolClass))
            same.push_back(borrower.id);
    }
    return same;
}

std::size_t LoanDesk::PendingErasures() const noexcept
{
    return static_cast<std::size_t>(
        std::count_if(personal_.begin(), personal_.end(), [this](const PersonalRecord& record) {
            // This counts stored copies, not people: a forgotten borrower registered once and
            // changed twice can count as three. Copies whose borrower is not known are left out.
            const Borrower* borrower = FindBorrower(record.borrower);
            return !record.blank && borrower != nullptr && borrower->forgotten;
        }));
}

std::size_t LoanDesk::MemoryBytes() const noexcept
{
    // Capacities are counted, not sizes, because reserved room is held as well.
    std::size_t bytes =
        loans_.capacity() * sizeof(Loan) + loanOf_.capacity() * sizeof(std::uint32_t) +
        borrowers_.capacity() * sizeof(Borrower) + personal_.capacity() * sizeof(PersonalRecord);
    for (const Borrower& borrower : borrowers_) {
        bytes += HeapOf(borrower.personal.name) + HeapOf(borrower.personal.schoolClass) +
                 HeapOf(borrower.personal.note);
    }
    // A node of an unordered_map: the pair, the next pointer, the hash kept by libstdc++.
    bytes += openByBook_.bucket_count() * sizeof(void*) +
             openByBook_.size() * (sizeof(std::pair<const std::uint32_t, std::uint32_t>) + 16);
    // A node of a map: the pair and three pointers and a colour.
    bytes += moves_.size() * (sizeof(std::pair<const std::uint32_t, Move>) + 32);
    return bytes;
}

LoanResult LoanDesk::Write(LoanEvent& event)
{
    std::uint64_t offset = 0;
    // The file comes first, so a failed append leaves memory as it was. The event must carry its
    // new number before Replay runs, or Replay would pass it over as old. For a loan, the number
    // returned is also the loan's id.
    const LoanStatus status = file_.Append(event, &offset);
    if (status != LoanStatus::Ok)
        return {status, 0};
    Replay(event, offset);
    return {LoanStatus::Ok, event.sequence};
}

LoanResult LoanDesk::Register(const PersonalTexts& personal)
{
    if (!file_.Writable())
        return {LoanStatus::NotOpen, 0};
    if (!EventCodec::ValidPersonal(personal))
        return {LoanStatus::InvalidText, 0};
    LoanEvent event;
    event.kind = EventKind::BorrowerRegistered;
    // One above the last id, not the count plus one: with ids 1, 2 and 4 left after damage the
    // next is 5, where the count would give 4 again.
    event.borrower = borrowers_.empty() ? 1 : borrowers_.back().id + 1;
    event.personal = personal;
    const LoanResult written = Write(event);
    // Callers need the borrower's id, while Write returns the event's number.
    return written.Ok() ? LoanResult{LoanStatus::Ok, event.borrower} : written;
}

LoanResult LoanDesk::RegisterAll(const std::vector<PersonalTexts>& everyone)
{
    if (!file_.Writable())
        return {LoanStatus::NotOpen, 0};
    // Every entry is checked before anything is written, so one invalid text leaves the whole list
    // unregistered.
    for (const PersonalTexts& personal : everyone) {
        if (!EventCodec::ValidPersonal(personal))
            return {LoanStatus::InvalidText, 0};
    }
    if (everyone.empty())
        return {LoanStatus::Ok, 0};
    const std::uint32_t first = borrowers_.empty() ? 1 : borrowers_.back().id + 1;
    std::vector<LoanEvent> events(everyone.size());
    for (std::size_t i = 0; i < everyone.size(); ++i) {
        events[i].kind = EventKind::BorrowerRegistered;
        // Ids follow the order of the list: after borrower 4, three people get 5, 6 and 7, and 5
        // is returned. The caller can work out the rest from it.
        events[i].borrower = first + static_cast<std::uint32_t>(i);
        events[i].personal = everyone[i];
    }
    std::vector<std::uint64_t> offsets(events.size());
    const LoanStatus status = file_.AppendAll(events.data(), events.size(), offsets.data());
    if (status != LoanStatus::Ok)
        return {status, 0};
    // Nothing is replayed until the whole append has succeeded, and the order is that of the file,
    // so the ids keep rising.
    for (std::size_t i = 0; i < events.size(); ++i)
        Replay(events[i], offsets[i]);
    return {LoanStatus::Ok, first};
}

LoanResult LoanDesk::Change(std::uint32_t id, const PersonalTexts& personal)
{
    if (!file_.Writable())
        return {LoanStatus::NotOpen, 0};
    const Borrower* borrower = FindBorrower(id);
    if (borrower == nullptr)
        return {LoanStatus::UnknownBorrower, 0};
    if (borrower->forgotten)
        return {LoanStatus::ForgottenBorrower, 0};
    if (!EventCodec::ValidPersonal(personal))
        return {LoanStatus::InvalidText, 0};
    LoanEvent event;
    event.kind = EventKind::BorrowerChanged;
    event.borrower = id;
    // The event carries all the texts, so a field the caller leaves empty is emptied. The older
    // copies stay in the file and in personal_, where Forget will find them.
    event.personal = personal;
    const LoanResult written = Write(event);
    return written.Ok() ? LoanResult{LoanStatus::Ok, id} : written;
}

LoanResult LoanDesk::Lend(const catalogue::CatalogueFile& catalogue, std::uint32_t book,
                          std::uint32_t borrower, std::int32_t today,
                          std::optional<std::int32_t> due)
{
    if (!file_.Writable())
        return {LoanStatus::NotOpen, 0};
    const Borrower* who = FindBorrower(borrower);
    if (who == nullptr)
        return {LoanStatus::UnknownBorrower, 0};
    if (who->forgotten)
        return {LoanStatus::ForgottenBorrower, 0};
    catalogue::RecordView record;
    if (!catalogue.ViewRecord(book, record))
        return {LoanStatus::BookNotListed, 0};
    // A book has at most one open loan, so it has to be returned before it is lent again.
    if (OpenLoanOf(book) != nullptr)
        return {LoanStatus::BookLent, 0};
    // Without a given date the period is added: day 100 with a period of 30 is due on day 130. A
    // loan due the same day is allowed, an earlier date is not.
    const std::int32_t until = due.value_or(today + period_);
    if (until < today)
        return {LoanStatus::InvalidDate, 0};
    LoanEvent event;
    event.kind = EventKind::BookLent;
    event.borrower = borrower;
    event.book = book;
    // Stored with the offset so that Locate can later tell whether the record found there is still
    // this book.
    event.fingerprint = BookFingerprint::Of(record);
    event.day = today;
    event.due = until;
    return Write(event);
}

LoanResult LoanDesk::Extend(std::uint32_t id, std::int32_t due)
{
    if (!file_.Writable())
        return {LoanStatus::NotOpen, 0};
    const Loan* loan = FindLoan(id);
    // A returned loan gets the same answer as one that does not exist, matching ReplayExtended,
    // which would ignore the event.
    if (loan == nullptr || !loan->Open())
        return {LoanStatus::UnknownLoan, 0};
    // The date may also be brought forward, even before today, but not before the day of the loan.
    if (due < loan->lent)
        return {LoanStatus::InvalidDate, 0};
    LoanEvent event;
    event.kind = EventKind::DueExtended;
    event.loan = id;
    event.due = due;
    const LoanResult written = Write(event);
    return written.Ok() ? LoanResult{LoanStatus::Ok, id} : written;
}

LoanResult LoanDesk::Return(std::uint32_t id, std::int32_t today)
{
    if (!file_.Writable())
        return {LoanStatus::NotOpen, 0};
    const Loan* loan = FindLoan(id);
    if (loan == nullptr || !loan->Open())
        return {LoanStatus::UnknownLoan, 0};
    LoanEvent event;
    event.kind = EventKind::BookReturned;
    event.loan = id;
    // A clock set back does not date a return before its loan.
    event.day = std::max(today, loan->lent);
    const LoanResult written = Write(event);
    return written.Ok() ? LoanResult{LoanStatus::Ok, id} : written;
}

LoanResult LoanDesk::SetDefaultPeriod(std::int32_t days)
{
    if (!file_.Writable())
        return {LoanStatus::NotOpen, 0};
    // The same range as in ReplayPeriod; anything outside it would be stored and then ignored.
    // Loans already made keep their due days.
    if (days < 1 || days > LendingLimits::MaxPeriod)
        return {LoanStatus::InvalidDate, 0};
    LoanEvent event;
    event.kind = EventKind::PeriodChanged;
    event.count = static_cast<std::uint32_t>(days);
    return Write(event);
}

LoanResult LoanDesk::AdvanceYear(int topYear)
{
    if (!file_.Writable())
        return {LoanStatus::NotOpen, 0};
    // ReplayYear caps the top at 99, so refusing more here keeps the stored number equal to the
    // one applied.
    if (topYear < 1 || topYear > 99)
        return {LoanStatus::InvalidDate, 0};
    LoanEvent event;
    event.kind = EventKind::YearAdvanced;
    event.count = static_cast<std::uint32_t>(topYear);
    return Write(event);
}

LoanResult LoanDesk::BookCorrected(const catalogue::CatalogueFile& catalogue, std::uint32_t from,
                                   std::uint32_t to)
{
    // Asked before the file's state, so correcting a book that was never lent succeeds with
    // nothing written, even when the loans file is not open.
    if (!EverLent(from))
        return {LoanStatus::Ok, 0};
    if (!file_.Writable())
        return {LoanStatus::NotOpen, 0};
    catalogue::RecordView record;
    // The new record has to lie after the old one, because ReplayMoved ignores any other move.
    if (to <= from || !catalogue.ViewRecord(to, record))
        return {LoanStatus::BookNotListed, 0};
    LoanEvent event;
    event.kind = EventKind::BookMoved;
    event.from = from;
    event.book = to;
    event.fingerprint = BookFingerprint::Of(record);
    return Write(event);
}

LoanStatus LoanDesk::EraseOf(std::uint32_t borrower)
{
    LoanStatus status = LoanStatus::Ok;
    for (PersonalRecord& record : personal_) {
        // Copies already blank are skipped, so a repeated call touches only what is left.
        if (record.borrower != borrower || record.blank)
            continue;
        const LoanStatus erased =
            file_.Writable() ? file_.ErasePersonal(record.offset, borrower) : LoanStatus::NotOpen;
        if (erased == LoanStatus::Ok) {
            record.blank = true;
        } else {
            // The loop goes on after a failure so that the other copies are still erased. With
            // several failures, the last one decides the status.
            status = erased == LoanStatus::FileChanged ? erased : LoanStatus::EraseFailed;
        }
    }
    return status;
}

LoanResult LoanDesk::Forget(std::uint32_t id)
{
    if (!file_.Writable())
        return {LoanStatus::NotOpen, 0};
    const Borrower* borrower = FindBorrower(id);
    if (borrower == nullptr)
        return {LoanStatus::UnknownBorrower, 0};
    if (borrower->forgotten)
        return {LoanStatus::ForgottenBorrower, 0};
    // A borrower with books still out keeps the texts until those are returned.
    if (borrower->openLoans != 0)
        return {LoanStatus::HasOpenLoans, 0};
    LoanEvent event;
    event.kind = EventKind::BorrowerForgotten;
    event.borrower = id;
    // The event is written before anything is erased. If the erasing is then cut short, the file
    // already says the borrower is forgotten, and the next Open finishes the work.
    const LoanResult written = Write(event);
    if (!written.Ok())
        return written;
    // The status may report a failed erase although the borrower is already forgotten. Calling
    // Forget again would only give ForgottenBorrower; the remaining copies wait for the next Open.
    return {EraseOf(id), id};
}

} // namespace knihy::lending
