// SPDX-License-Identifier: GPL-3.0-or-later
#include "LendingUiSupport.h"

#include "CalendarDay.h"
#include "LoanFile.h"
#include "UiTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

namespace knihy::ui::test {

namespace {

// Texts of the catalogue are Windows-1250.
const std::vector<knihy::test::BookFields> Books = {
    {"Dob\x9Ainsk\xFD", "Rozpr\xE1vky", "Tatran", 1990, 300, 10.0F, 1, 4, "", ""},
    {"J\xE9g\xE9",
     "Adam \x8A"
     "angala",
     "SPN", 1970, 200, 8.0F, 2, 5, "", ""},
    {"Hviezdoslav",
     "H\xE1jnikova \x9E"
     "ena",
     "SPN", 1980, 150, 6.0F, 2, 6, "", ""},
    {"Kuku\xE8\xEDn", "Dom v str\xE1ni", "SPN", 1984, 250, 7.0F, 2, 6, "", ""},
};

} // namespace

// The catalogue is written first, since the shelf loads that file and its offsets are what Lend
// later passes to the desk. A constructor has no status to return, so a file that does not open
// ends the run through qFatal.
LoansFixture::LoansFixture()
{
    offsets = knihy::test::WriteCatalogue(dir.File("Knihy.dtb"), Books);
    if (shelf.Load(dir.File("Knihy.dtb")) != catalogue::OpenStatus::Ok)
        qFatal("the test catalogue does not load");
    if (desk.Open(dir.File(lending::LoanFile::DefaultName)) != lending::LoanOpenStatus::Ok)
        qFatal("the test loans file does not open");
}

std::uint32_t LoansFixture::Register(const std::string& name, const std::string& schoolClass,
                                     const std::string& note)
{
    const auto registered = desk.Register({name, schoolClass, note});
    if (!registered.Ok())
        qFatal("%s is not registered", name.c_str());
    return registered.id;
}

std::uint32_t LoansFixture::Lend(std::size_t book, std::uint32_t borrower, std::int32_t day,
                                 std::int32_t due)
{
    // `book` counts from 0 in the order of Books and is not range-checked, so it must be below 4.
    // A refused loan, for example of a book already lent, aborts the run, so tests of refusals go
    // to the desk or the commands directly.
    const auto lent = desk.Lend(shelf.File(), offsets[book], borrower, day, due);
    if (!lent.Ok())
        qFatal("book %zu is not lent", book);
    return lent.id;
}

std::int32_t TestToday()
{
    // A fixed day keeps the expected texts true whenever the tests run: a loan due on TestToday()
    // - 10 reads "5. 1. 2027".
    return lending::CalendarDay::FromDate(2027, 1, 15);
}

void OnNextModal(std::function<void(QWidget*)> act)
{
    // Must be called before the action that opens the window, because that action does not return
    // until the window closes. The timer polls until a modal is visible, so an armed call stays
    // waiting until one comes.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        // Stopped before `act`, which may run events itself and would otherwise be entered again.
        // deleteLater is needed because the timer owns the lambda now running, along with `act`.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

void Press(const QWidget& window, const char* name)
{
    // A disabled button brings a warning and not a failure, so the caller has to check the effect
    // of the press.
    auto* button = Named<QAbstractButton>(window, name);
    if (!button->isEnabled())
        qWarning("%s is not enabled", name);
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
}

QStringList ColumnOf(const QAbstractItemView& list, int column)
{
    QStringList texts;
    const QAbstractItemModel* model = list.model();
    // Walks the top-level rows in the model's order, so comparing the result checks order and
    // content together. An empty cell gives an empty string and keeps its place.
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

QStringList Unnamed(const QWidget& window)
{
    QStringList unnamed;
    // The search goes through nested children too. Controls without an object name are passed
    // over, so a new control needs one to be covered here.
    for (QWidget* control : window.findChildren<QWidget*>()) {
        const bool input = qobject_cast<QAbstractButton*>(control) != nullptr ||
                           qobject_cast<QLineEdit*>(control) != nullptr ||
                           qobject_cast<QComboBox*>(control) != nullptr ||
                           qobject_cast<QAbstractSpinBox*>(control) != nullptr ||
                           qobject_cast<QAbstractItemView*>(control) != nullptr;
        // Qt's own parts of a control (a spin box's field, a combo box's
        // list) are named through the control.
        if (!input || control->objectName().isEmpty() ||
            control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (control->accessibleName().isEmpty())
            unnamed << control->objectName();
    }
    return unnamed;
}

} // namespace knihy::ui::test
