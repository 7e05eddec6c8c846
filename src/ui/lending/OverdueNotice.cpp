// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/OverdueNotice.h"

#include "support/SlovakCount.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace knihy::ui {

// Tells the number of overdue loans in a small window that does not block the others. Text hands
// SlovakCount the three forms Slovak uses for 1, for 2 to 4 and for other numbers, and the
// constructor puts the result above two buttons. One emits ShowRequested and closes, the other
// just closes.
QString OverdueNotice::Text(std::size_t overdue)
{
    return SlovakCount::Of(overdue, "%1 výpožička je po termíne vrátenia.",
                           "%1 výpožičky sú po termíne vrátenia.",
                           "%1 výpožičiek je po termíne vrátenia.");
}

OverdueNotice::OverdueNotice(QWidget* parent, std::size_t overdue) : QDialog(parent)
{
    setObjectName(QStringLiteral("OverdueNotice"));
    setWindowTitle(QStringLiteral("Výpožičky po termíne"));
    setModal(false);
    // Closing deletes the dialog, so it has to be created with new and not used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* text = new QLabel(Text(overdue), this);
    text->setObjectName(QStringLiteral("LabelPoTermine"));

    auto* buttons = new QDialogButtonBox(this);
    ButtonZobrazit = buttons->addButton(QStringLiteral("&Zobraziť"), QDialogButtonBox::AcceptRole);
    ButtonZobrazit->setObjectName(QStringLiteral("ButtonZobrazit"));
    ButtonZobrazit->setDefault(true);
    ButtonZavriet = buttons->addButton(QStringLiteral("Zavrieť"), QDialogButtonBox::RejectRole);
    ButtonZavriet->setObjectName(QStringLiteral("ButtonZavriet"));
    // The clicks are connected directly; the button box's own accepted and rejected signals are
    // not used here.
    connect(ButtonZobrazit, &QPushButton::clicked, this, [this] {
        emit ShowRequested();
        close();
    });
    connect(ButtonZavriet, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
}

} // namespace knihy::ui
