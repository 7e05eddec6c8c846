// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/OpenLoansModel.h"

#include "CalendarDay.h"
#include "LoanFilter.h"

namespace knihy::ui {

// Keeps the open loans as table rows and a separate list of the row numbers on show. SetLoans
// stores the loans with folded copies of each name and class at the same index and shows them all;
// Narrow picks the shown numbers again from those copies. A view's row is therefore a place in
// shown_, which At turns into a loan for data, and RowOf does the reverse for a loan number. Both
// changes run inside a model reset, so views drop their old indexes and selection.
const char* OpenLoansModel::Caption(int column) noexcept
{
    constexpr const char* Captions[] = {"Autor",    "Názov",     "Čitateľ",       "Trieda",
                                        "Požičaná", "Vrátiť do", "Dní po termíne"};
    return column >= 0 && column < ColumnCount ? Captions[column] : "";
}

void OpenLoansModel::SetLoans(std::vector<lending::OpenLoanRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    foldedNames_.clear();
    foldedClasses_.clear();
    foldedNames_.reserve(rows_.size());
    foldedClasses_.reserve(rows_.size());
    for (const lending::OpenLoanRow& row : rows_) {
        foldedNames_.push_back(lending::LoanFilter::Fold(row.name));
        foldedClasses_.push_back(lending::LoanFilter::Fold(row.schoolClass));
    }
    // An earlier narrowing is not kept: every new loan is shown until Narrow is called again.
    shown_.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i)
        shown_.push_back(static_cast<std::uint32_t>(i));
    endResetModel();
}

void OpenLoansModel::Narrow(const std::string& filter, bool overdueOnly)
{
    const lending::LoanFilter narrowing(filter);
    beginResetModel();
    shown_.clear();
    // Goes through all loans, not just those on show, so a wider filter brings hidden ones back.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (overdueOnly && rows_[i].overdue == 0)
            continue;
        if (narrowing.Matches(foldedNames_[i], foldedClasses_[i]))
            shown_.push_back(static_cast<std::uint32_t>(i));
    }
    endResetModel();
}

const lending::OpenLoanRow* OpenLoansModel::At(int row) const noexcept
{
    if (row < 0 || row >= static_cast<int>(shown_.size()))
        return nullptr;
    // With shown_ holding 0, 2 and 5, row 1 gives rows_[2]. The pointer is good until the next
    // SetLoans.
    return &rows_[shown_[static_cast<std::size_t>(row)]];
}

int OpenLoansModel::RowOf(std::uint32_t loan) const noexcept
{
    // Only shown rows are searched, so a loan hidden by narrowing gives -1 too.
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        if (rows_[shown_[i]].loan == loan)
            return static_cast<int>(i);
    }
    return -1;
}

int OpenLoansModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int OpenLoansModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OpenLoansModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, for which At returns null.
    const lending::OpenLoanRow* row = At(index.row());
    if (row == nullptr)
        return {};
    if (role == Qt::TextAlignmentRole && index.column() == PoTermine)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case Autor:
        return QString::fromStdString(row->autor);
    case Nazov:
        return QString::fromStdString(row->nazov);
    case Citatel:
        return QString::fromStdString(row->name);
    case Trieda:
        return QString::fromStdString(row->schoolClass);
    case Pozicana:
        return QString::fromStdString(lending::CalendarDay::ToSlovakText(row->lent));
    case VratitDo:
        return QString::fromStdString(lending::CalendarDay::ToSlovakText(row->due));
    case PoTermine:
        // A loan that is not overdue gets an empty cell instead of a 0.
        return row->overdue > 0 ? QVariant(QString::number(row->overdue)) : QVariant(QString());
    default:
        return {};
    }
}

QVariant OpenLoansModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return QString::fromUtf8(Caption(section));
}

} // namespace knihy::ui
