// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/LendDialog.h"

#include "LendingLimits.h"
#include "LoanDesk.h"
#include "NameOrder.h"
#include "lending/BorrowerInput.h"
#include "lending/LendingDate.h"
#include "lending/LoanLine.h"
#include "support/MessageBox.h"

#include <QCompleter>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace knihy::ui {
namespace {

// The form that collects who borrows a book and until when; it stores no loan itself. The
// constructor fills a completer from the desk's borrowers, each item carrying its id under this
// role, and a chosen completion comes back by that id to split into the name and class fields.
// Accepting reads those two texts, not the id, so typed and completed input take the same path:
// checked, then looked up in the register. The outcome is in choice_, to be read only after the
// dialog was accepted, since a declined question leaves it with the dates alone.
constexpr int BorrowerRole = Qt::UserRole + 1;

const char* const Caption = "Požičať knihu";

// Wide enough for a book's author and title on one line, mostly.
constexpr int MinimumWidth = 380;

// The register's borrowers who can borrow, in Slovak order, with their ids.
std::vector<std::pair<QString, std::uint32_t>> Choosable(const lending::LoanDesk& desk)
{
    // Sorted on the keys of the program's own Slovak collation, as the book
    // list and the "Čitatelia" window are: Qt's collator is the system's,
    // which on Windows (and under Wine) may order "Č" with "C".
    struct Row
    {
        // Compared byte by byte as unsigned values; a key that is the beginning of another sorts
        // before it.
        std::vector<unsigned char> key;
        QString text;
        std::uint32_t id;
    };
    std::vector<Row> keyed;
    for (const lending::Borrower& borrower : desk.Borrowers()) {
        // One of the three is enough to leave a borrower out of the completion.
        if (borrower.forgotten || borrower.left || borrower.personal.name.empty())
            continue;
        // The key is made from the whole shown text, not from the name alone, so namesakes are
        // ordered by what follows the name.
        Row row{{}, LoanLine::Borrower(desk, borrower.id), borrower.id};
        lending::NameOrder::AppendKey(row.text.toStdString(), row.key);
        keyed.push_back(std::move(row));
    }
    // Stable, so borrowers with equal keys keep the desk's order and the list comes out the same
    // each time.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Row& a, const Row& b) { return a.key < b.key; });
    std::vector<std::pair<QString, std::uint32_t>> rows;
    rows.reserve(keyed.size());
    for (Row& row : keyed)
        rows.emplace_back(std::move(row.text), row.id);
    return rows;
}

} // namespace

QStringList LendDialog::Completions(const lending::LoanDesk& desk)
{
    QStringList texts;
    for (const auto& row : Choosable(desk))
        texts << row.first;
    return texts;
}

// The desk is kept by reference and asked again on each choice and on accepting, so it must
// outlive the dialog.
LendDialog::LendDialog(QWidget* parent, const QString& book, const lending::LoanDesk& desk,
                       std::int32_t today)
    : QDialog(parent), desk_(desk)
{
    setObjectName(QStringLiteral("LendDialog"));
    setWindowTitle(QString::fromUtf8(Caption));
    setMinimumWidth(MinimumWidth);

    LabelKniha = new QLabel(book, this);
    LabelKniha->setObjectName(QStringLiteral("LabelKniha"));
    LabelKniha->setWordWrap(true);

    EditCitatel = new QLineEdit(this);
    EditCitatel->setObjectName(QStringLiteral("EditCitatel"));
    EditCitatel->setMaxLength(static_cast<int>(lending::LendingLimits::Name));
    EditTrieda = new QLineEdit(this);
    EditTrieda->setObjectName(QStringLiteral("EditTrieda"));
    EditTrieda->setMaxLength(static_cast<int>(lending::LendingLimits::SchoolClass));

    // Completes by any part of "name (class)", ignoring letter case.
    auto* register_ = new QStandardItemModel(this);
    // The completer is not told that its model is sorted, so it offers matches in the order the
    // rows are added here.
    for (const auto& [text, id] : Choosable(desk)) {
        auto* item = new QStandardItem(text);
        // The id travels beside the text, so two borrowers with the same text still lead to their
        // own records.
        item->setData(id, BorrowerRole);
        register_->appendRow(item);
    }
    auto* completer = new QCompleter(register_, this);
    completer->setObjectName(QStringLiteral("CompleterCitatel"));
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    EditCitatel->setCompleter(completer);
    // The field puts the whole completion in once it is chosen; queued,
    // this then splits it into the name and the class.
    connect(
        completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
        [this](const QModelIndex& index) { BorrowerChosen(index.data(BorrowerRole).toUInt()); },
        Qt::QueuedConnection);

    DateEditPozicana = LendingDate::NewEdit(this, "DateEditPozicana", today);
    // With today at 20000 and a period of 30 this starts at 20030. Changing the loan date later
    // does not move it; the two are compared only on accepting.
    DateEditVratit = LendingDate::NewEdit(this, "DateEditVratit", today + desk.DefaultPeriod());

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Kniha:"), LabelKniha);
    form->addRow(QStringLiteral("Čita&teľ:"), EditCitatel);
    form->addRow(QStringLiteral("T&rieda:"), EditTrieda);
    form->addRow(QStringLiteral("&Dátum požičania:"), DateEditPozicana);
    form->addRow(QStringLiteral("&Vrátiť do:"), DateEditVratit);

    auto* buttons = new QDialogButtonBox(this);
    ButtonPozicat = buttons->addButton(QStringLiteral("&Požičať"), QDialogButtonBox::AcceptRole);
    ButtonPozicat->setObjectName(QStringLiteral("ButtonPozicat"));
    ButtonPozicat->setDefault(true);
    ButtonZrusit = buttons->addButton(QStringLiteral("Zrušiť"), QDialogButtonBox::RejectRole);
    ButtonZrusit->setObjectName(QStringLiteral("ButtonZrusit"));
    // Connected to the checks and not to accept(), because a failed check must leave the dialog
    // open.
    connect(ButtonPozicat, &QPushButton::clicked, this, &LendDialog::ButtonPozicatClick);
    connect(ButtonZrusit, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    EditCitatel->setFocus(Qt::OtherFocusReason);
}

void LendDialog::BorrowerChosen(std::uint32_t borrower)
{
    // Looked up by id when the queued call arrives; an unknown id leaves the fields as they are.
    const lending::Borrower* found = desk_.FindBorrower(borrower);
    if (found == nullptr)
        return;
    // Replaces the completed text: "Name (5.A)" becomes "Name" here and "5.A" in the class field.
    EditCitatel->setText(QString::fromStdString(found->personal.name));
    EditTrieda->setText(QString::fromStdString(found->personal.schoolClass));
}

void LendDialog::ButtonPozicatClick()
{
    const QString caption = QString::fromUtf8(Caption);
    const std::optional<lending::PersonalTexts> input =
        BorrowerInput::Of(EditCitatel->text(), EditTrieda->text());
    if (!input) {
        MessageBox::Error(this, caption, QStringLiteral("Napíšte, komu knihu požičiavate."));
        EditCitatel->setFocus(Qt::OtherFocusReason);
        return;
    }
    const lending::PersonalTexts& personal = *input;
    const std::int32_t lent = LendingDate::FromDate(DateEditPozicana->date());
    const std::int32_t due = LendingDate::FromDate(DateEditVratit->date());
    // The same day is allowed: lent 20000 and due 20000 pass, due 19999 is refused.
    if (due < lent) {
        MessageBox::Error(this, caption,
                          QStringLiteral("Dátum vrátenia nesmie byť skôr ako dátum požičania."));
        DateEditVratit->setFocus(Qt::OtherFocusReason);
        return;
    }

    // Starts from an empty choice, so borrower stays unset unless the register holds the person.
    // The caller can tell by it whether newBorrower has to be registered first.
    choice_ = Choice{};
    choice_.lent = lent;
    choice_.due = due;
    const std::vector<std::uint32_t> same = desk_.Duplicates(personal);
    if (!same.empty()) {
        // When several records match, the first one the desk returns is taken without asking.
        choice_.borrower = same.front();
    } else {
        const QString who =
            QString::fromStdString(personal.name) +
            (personal.schoolClass.empty()
                 ? QString()
                 : QStringLiteral(" (") + QString::fromStdString(personal.schoolClass) +
                       QStringLiteral(")"));
        const QString question =
            QStringLiteral("Čitateľ ") + who +
            QStringLiteral(" nie je v zozname čitateľov.\n\nZapísať ho do zoznamu a požičať mu "
                           "knihu?");
        // Any answer but Yes goes back to the open dialog with the typed input kept.
        if (MessageBox::Question(this, caption, question) != QMessageBox::Yes)
            return;
        choice_.newBorrower = personal;
    }
    accept();
}

} // namespace knihy::ui
