// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OpenLoanRow.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <string>
#include <vector>

namespace knihy::ui {

// The rows of the "Výpožičky" window's list: every open loan, and the ones
// the narrowing field and the overdue switch leave shown. Narrowing only
// picks row numbers again; the texts are folded for it once, when the loans
// are set.
class OpenLoansModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Autor,
        Nazov,
        Citatel,
        Trieda,
        Pozicana,
        VratitDo,
        PoTermine,
        ColumnCount
    };

    explicit OpenLoansModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Every open loan, in the order to show them.
    void SetLoans(std::vector<lending::OpenLoanRow> rows);
    // Shows the loans of a class or a borrower (LoanFilter), only the
    // overdue ones when asked.
    void Narrow(const std::string& filter, bool overdueOnly);

    // The loan shown in `row`, or null.
    const lending::OpenLoanRow* At(int row) const noexcept;
    // The row showing `loan`, or -1.
    int RowOf(std::uint32_t loan) const noexcept;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static const char* Caption(int column) noexcept;

private:
    std::vector<lending::OpenLoanRow> rows_;
    std::vector<std::string> foldedNames_;
    std::vector<std::string> foldedClasses_;
    std::vector<std::uint32_t> shown_;
};

} // namespace knihy::ui
