// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace knihy::lending {
class LoanDesk;
struct PersonalTexts;
} // namespace knihy::lending

namespace knihy::ui {

// The window "Čitatelia": the register of borrowers (name, class, note, the
// books they have now and have borrowed in all) in Slovak order. The fields
// below the list add a borrower or change the chosen one; "Zabudnúť
// čitateľa..." erases a borrower with no open loan from the loans file
// (asking first, "Nie" the default); a class list is read from a CSV file
// after a preview; and the whole school moves up a year after a question.
// It is not modal.
class ReadersWindow final : public QDialog
{
    Q_OBJECT

public:
    ReadersWindow(lending::LoanDesk& desk, QWidget* parent = nullptr);

    // Lists the register again from the desk, keeping the chosen borrower.
    void Refill();
    // How many borrowers the list shows.
    int Count() const;
    // Whether borrowers may be added, changed, forgotten, read from a class
    // list and moved up a year here: not while the loans file or the
    // catalogue is open for reading only. The list and the fields showing
    // the chosen borrower stay.
    void SetChangeable(bool changeable);

signals:
    // A borrower was added, changed or forgotten, a class list read, or the
    // year moved on: windows showing borrowers show them again.
    void RegisterChanged();

private:
    void Fill(std::uint32_t chosen);
    std::uint32_t ChosenId() const;
    void ChosenChanged();
    bool Input(lending::PersonalTexts& personal);
    void Changed(std::uint32_t chosen);

    void ButtonPridatClick();
    void ButtonZmenitClick();
    void ButtonZabudnutClick();
    void ButtonImportClick();
    void ButtonPostupClick();

    lending::LoanDesk& desk_;
    bool changeable_ = true;

    QTreeWidget* ListCitatelia = nullptr;
    QLabel* LabelMeno = nullptr;
    QLineEdit* EditMeno = nullptr;
    QLabel* LabelTrieda = nullptr;
    QLineEdit* EditTrieda = nullptr;
    QLabel* LabelPoznamka = nullptr;
    QLineEdit* EditPoznamka = nullptr;
    QPushButton* ButtonPridat = nullptr;
    QPushButton* ButtonZmenit = nullptr;
    QPushButton* ButtonZabudnut = nullptr;
    QPushButton* ButtonImport = nullptr;
    QPushButton* ButtonPostup = nullptr;
    QLabel* LabelPocet = nullptr;
    QPushButton* ButtonZavriet = nullptr;
};

} // namespace knihy::ui
