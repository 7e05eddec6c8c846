// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility/DetailTextAccessible.h"

#include <QLabel>

namespace knihy::ui {
namespace {

// The dynamic property that marks a detail text.
constexpr char DetailProperty[] = "knihyDetailText";

// Accepts only labels that Attach() has marked; null for the others leaves them to Qt's own
// interface.
QAccessibleInterface* Create(const QString& className, QObject* object)
{
    if (className != QLatin1String("QLabel") || !object->property(DetailProperty).toBool())
        return nullptr;
    return new DetailTextAccessible(static_cast<QLabel*>(object));
}

} // namespace

DetailTextAccessible::DetailTextAccessible(QLabel* text)
    : QAccessibleWidget(text, QAccessible::StaticText)
{}

void DetailTextAccessible::Attach(QLabel* caption, QLabel* text)
{
    static bool installed = false;
    // One factory serves every text, however often Attach() is called.
    if (!installed) {
        installed = true;
        QAccessible::installFactory(&Create);
    }
    // The mark has to be set before the label's interface is first asked for, because Qt keeps the
    // interface it made then.
    text->setProperty(DetailProperty, true);
    caption->setBuddy(text);
}

QString DetailTextAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return static_cast<const QLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
}

} // namespace knihy::ui
