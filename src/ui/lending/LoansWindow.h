// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lending/LoanCommands.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeView;
class QTreeWidget;

namespace knihy::catalogue {
class CatalogueFile;
}
namespace knihy::lending {
class LoanDesk;
}

namespace knihy::ui {

class OpenLoansModel;

// The window "Výpožičky": every open loan (author, title, borrower, class,
// loan day, due day, days overdue), overdue first, then by due day. A field
// narrows the list to a class or a borrower, a switch to the overdue loans.
// "Vrátiť" returns the chosen loan's book today (asking first, "Áno" the
// default), "Predĺžiť..." moves its due day. Below, the history of the chosen
// loan's book or borrower, newest first, and the default loan period. The
// overdue loans are saved as a page to print (and opened to print it), the
// shown loans as CSV. It is not modal: the main window stays usable beside it.
class LoansWindow final : public QDialog
{
    Q_OBJECT

public:
    // `today` is the day the overdue days are counted on and returns are
    // dated; the catalogue names the loans' books.
    LoansWindow(lending::LoanDesk& desk, const catalogue::CatalogueFile& catalogue,
                std::int32_t today, QWidget* parent = nullptr);
    ~LoansWindow() override;

    // Lists the loans again from the desk (after a loan or return made
    // elsewhere), keeping the chosen loan, the narrowing and the switch.
    void Refill();
    // The start-up notice's "Zobraziť": only the overdue loans, not narrowed.
    void ShowOverdueOnly();
    void SetToday(std::int32_t today);
    // Whether loans may be returned and extended and the period set here:
    // not while the loans file or the catalogue is open for reading only.
    // Listing, the history, printing and the CSV stay.
    void SetChangeable(bool changeable);

    // How many loans the list shows.
    int ShownCount() const;

    // What opens a saved page to print it; by default the system's browser.
    using PageOpener = std::function<void(const QString& path)>;
    void SetPageOpener(PageOpener open);

signals:
    // A loan was returned or extended here: the book list shows it.
    void LoansChanged();

private:
    // The window's parts, top to bottom, in the order of their tab stops:
    // the narrowing (the field, the switch and the count), the open loans,
    // the buttons under them, the history, the period and "Zavrieť"; then
    // what each control does.
    void CreateNarrowing();
    void CreateLoanList();
    void CreateLoanButtons();
    void CreateHistory();
    void CreatePeriodAndClose();
    void ConnectControls();

    void Narrow();
    void ChosenChanged();
    void FillHistory();
    void UpdateCount();
    // The row of `loan`, or the nearest to `row` when it is gone.
    void Choose(std::uint32_t loan, int row);
    int ChosenRow() const;
    QString About(int row) const;

    void ButtonVratitClick();
    void ButtonPredlzitClick();
    void ButtonVytlacitClick();
    void ButtonCsvClick();
    void ButtonLehotaClick();

    lending::LoanDesk& desk_;
    const catalogue::CatalogueFile& catalogue_;
    LoanCommands commands_;
    std::int32_t today_;
    PageOpener openPage_;
    bool changeable_ = true;
    OpenLoansModel* loans_ = nullptr;

    QLabel* LabelFiltr = nullptr;
    QLineEdit* EditFiltr = nullptr;
    QCheckBox* CheckBoxPoTermine = nullptr;
    QLabel* LabelPocet = nullptr;
    QTreeView* ListVypozicky = nullptr;
    QPushButton* ButtonVratit = nullptr;
    QPushButton* ButtonPredlzit = nullptr;
    QPushButton* ButtonVytlacit = nullptr;
    QPushButton* ButtonCsv = nullptr;
    QLabel* LabelHistoria = nullptr;
    QComboBox* ComboBoxHistoria = nullptr;
    QTreeWidget* ListHistoria = nullptr;
    QLabel* LabelLehota = nullptr;
    QSpinBox* SpinBoxLehota = nullptr;
    QPushButton* ButtonLehota = nullptr;
    QPushButton* ButtonZavriet = nullptr;
};

} // namespace knihy::ui
