// SPDX-License-Identifier: GPL-3.0-or-later
// The focused field's tint stays readable with a light or a dark palette, on
// each kind of field it is given to, and goes when the focus leaves.

#include "support/FocusTint.h"

#include "UiTestSupport.h"
#include "widgets/MemoEdit.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QtTest>

using namespace knihy::ui;

namespace {

// Sets an application palette, tints a line edit, a combo box and a memo in turn, and compares the
// colours each then reports with the palette's tooltip pair. The data method builds three
// palettes; the test runs once for each and puts the former application palette back at its end.
// Luminance weighs the channels of a colour into one figure, from 0 for black to 1 for white, and
// the readability check rests on the distance between two such figures.
double Luminance(const QColor& colour)
{
    return 0.2126 * colour.redF() + 0.7152 * colour.greenF() + 0.0722 * colour.blueF();
}

} // namespace

class FocusTintTest final : public QObject
{
    Q_OBJECT

private slots:
    void focusTintIsReadable_data();
    void focusTintIsReadable();
};

void FocusTintTest::focusTintIsReadable_data()
{
    QTest::addColumn<QPalette>("palette");
    QPalette light(Qt::black, QColor(0xef, 0xef, 0xef), Qt::white, Qt::darkGray, Qt::gray,
                   Qt::black, Qt::white);
    light.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
    light.setColor(QPalette::ToolTipText, Qt::black);
    QTest::newRow("light") << light;
    // A dark theme: light text on dark fields, and a dark tooltip.
    QPalette dark(Qt::white, QColor(0x35, 0x35, 0x35), QColor(0x60, 0x60, 0x60), Qt::black,
                  QColor(0x25, 0x25, 0x25), QColor(0xee, 0xee, 0xee), QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::ToolTipBase, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::ToolTipText, QColor(0xf0, 0xf0, 0xf0));
    QTest::newRow("dark") << dark;
    // A dark theme whose tooltips stay light.
    QPalette darkWithLightTips = dark;
    darkWithLightTips.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
    darkWithLightTips.setColor(QPalette::ToolTipText, Qt::black);
    QTest::newRow("dark, light tooltips") << darkWithLightTips;
}

void FocusTintTest::focusTintIsReadable()
{
    QFETCH(QPalette, palette);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(palette);

    QLineEdit edit;
    QComboBox list;
    list.addItem(QStringLiteral("Beletria"));
    MemoEdit memo;
    for (QWidget* field : {static_cast<QWidget*>(&edit), static_cast<QWidget*>(&list),
                           static_cast<QWidget*>(&memo)}) {
        // The tint of the combo box is looked for in its button roles, that of the two text fields
        // in Base and Text.
        const bool isList = field == &list;
        FocusTint::Apply(field);
        const QPalette tinted = field->palette();
        const QColor base = tinted.color(isList ? QPalette::Button : QPalette::Base);
        const QColor text = tinted.color(isList ? QPalette::ButtonText : QPalette::Text);
        QCOMPARE(base, palette.color(QPalette::ToolTipBase));
        QCOMPARE(text, palette.color(QPalette::ToolTipText));
        // The weights add up to 1, so a grey gives its own channel value: in the dark row 0x1e is
        // 0.12 and 0xf0 is 0.94, a distance of 0.82. The pale yellow tooltip against black gives
        // about 0.99.
        QVERIFY2(qAbs(Luminance(base) - Luminance(text)) > 0.5,
                 qPrintable(field->metaObject()->className()));

        FocusTint::Remove(field);
        QCOMPARE(field->palette().color(QPalette::Base), palette.color(QPalette::Base));
        QCOMPARE(field->palette().color(QPalette::Text), palette.color(QPalette::Text));
    }
    QApplication::setPalette(before);
}

KNIHY_UI_TEST_MAIN(FocusTintTest)
#include "FocusTintTest.moc"
