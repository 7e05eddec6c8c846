// SPDX-License-Identifier: GPL-3.0-or-later
#include "changes/BookChanges.h"

#include "BookShelf.h"
#include "changes/ChangeFailureText.h"
#include "changes/RemovedBooksWindow.h"
#include "main/BookListPage.h"
#include "main/NewBookPage.h"
#include "support/MessageBox.h"
#include "support/NewBookInput.h"
#include "support/StoredText.h"

#include <QApplication>

#include <utility>

namespace knihy::ui {

namespace {

using catalogue::RecordStatus;

QString ErrorTitle()
{
    return QString::fromUtf8(MessageBox::ErrorCaption);
}

} // namespace

BookChanges::BookChanges(index::BookShelf& books, BookListPage& list, NewBookPage& page,
                         QWidget& window, std::function<void()> backToList)
    : books_(books), list_(list), page_(page), window_(window), backToList_(std::move(backToList))
{}

void BookChanges::DeleteSelected()
{
    const int row = list_.SelectedRow();
    if (row < 0 || (deleteCheck_ && !deleteCheck_(row)))
        return;
    catalogue::Kniha chosen;
    books_.ReadAt(chosen, row);
    const QString question =
        QStringLiteral("Naozaj chcete zmazať túto knihu?\n\n") +
        StoredText::Decode(chosen.GetAutor()) + QStringLiteral(": ") +
        StoredText::Decode(chosen.GetNazov()) +
        QStringLiteral("\n\nKniha zostane v súbore a vrátiť ju môžete cez Databáza → Zmazané "
                       "knihy...");
    if (MessageBox::Question(&window_, QStringLiteral("Zmaž záznam"), question) != QMessageBox::Yes)
        return;

    index::ChangeResult result;
    list_.RunOnCatalogue([&] { result = books_.DeleteAt(row, chosen); });
    // The index follows the file even when the write reported a failure.
    if (result.write.Holds(RecordStatus::Deleted))
        list_.RemoveRow(row, result.position);
    if (!result.Ok())
        MessageBox::Error(&window_, ErrorTitle(), ChangeFailureText::Delete(result.write));
}

bool BookChanges::OpenSelected()
{
    const int row = list_.SelectedRow();
    if (row < 0)
        return false;
    position_ = row;
    if (!books_.ReadAt(chosen_, row)) {
        // The file no longer holds the book the list shows (another program
        // cut or changed it): the correction would be refused, so the user
        // is told why at once, as a delete would tell, and stays on the
        // list. Correcting it to itself runs the same check and writes
        // nothing.
        const index::CorrectionResult checked = books_.CorrectAt(row, chosen_, chosen_);
        MessageBox::Error(&window_, ErrorTitle(), ChangeFailureText::Open(checked.replace.status));
        return false;
    }
    page_.Fill(NewBookInput::From(chosen_));
    page_.SetPurpose(NewBookPage::Purpose::Correcting);
    return true;
}

void BookChanges::SaveCorrection()
{
    catalogue::Kniha corrected;
    if (!page_.NewBook().CopyTo(corrected)) {
        MessageBox::Error(&window_, ErrorTitle(),
                          ChangeFailureText::Append(catalogue::AppendStatus::InvalidText));
        return;
    }
    index::CorrectionResult result;
    list_.RunOnCatalogue(
        [&] { result = books_.CorrectAt(position_, chosen_, corrected, correctionHook_); });
    switch (result.status) {
    case index::CorrectionStatus::Unchanged:
        // Nothing was written: the list is as it was.
        backToList_();
        return;
    case index::CorrectionStatus::Ok:
    case index::CorrectionStatus::ReplaceFailed:
        // The corrected book is stored and listed in its sorted place.
        backToList_();
        list_.ShowRebuilt(result.position);
        if (!result.Ok())
            MessageBox::Error(&window_, ErrorTitle(), ChangeFailureText::Correction(result));
        return;
    case index::CorrectionStatus::Refused:
    case index::CorrectionStatus::AppendFailed:
        MessageBox::Error(&window_, ErrorTitle(), ChangeFailureText::Correction(result));
        return;
    }
}

void BookChanges::ShowRemovedBooks()
{
    auto* removed = new RemovedBooksWindow(
        books_,
        [this](const catalogue::RemovedRecord& record, const catalogue::Kniha& chosen) {
            Restore(record, chosen);
        },
        &window_);
    removed->setAttribute(Qt::WA_DeleteOnClose);
    removed->setWindowModality(Qt::ApplicationModal);
    removed->show();
}

void BookChanges::Restore(const catalogue::RemovedRecord& record, const catalogue::Kniha& chosen)
{
    index::ChangeResult result;
    list_.RunOnCatalogue([&] { result = books_.Restore(record, chosen); });
    if (result.write.Holds(RecordStatus::Live))
        list_.ShowRebuilt(result.position);
    if (!result.Ok()) {
        // Over the window of the removed books, which stays open.
        QWidget* over = QApplication::activeModalWidget();
        MessageBox::Error(over != nullptr ? over : &window_, ErrorTitle(),
                          ChangeFailureText::Restore(result.write));
    }
}

} // namespace knihy::ui
