// SPDX-License-Identifier: GPL-3.0-or-later
// The pages and the find dialog under other widget styles than the default,
// and with a larger font, where controls have other heights, margins and
// fonts: every control shows its text whole, inside its parent and clear of
// its neighbours, a caption stays level with what it names, the details have
// room for their widest values and the list's columns for their captions and
// the sort arrow.

#include "support/FormBuilder.h"

#include "BookCategories.h"
#include "UiTestSupport.h"
#include "changes/RemovedBooksWindow.h"
#include "find/TFormFind.h"
#include "main/BookListPage.h"
#include "main/TMainForm.h"
#include "widgets/BookListHeader.h"
#include "widgets/BookListView.h"
#include "widgets/TabSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

using namespace knihy::ui;
using namespace knihy::ui::test;

namespace {

QString Describe(const QWidget* control)
{
    const QRect box = control->geometry();
    return QStringLiteral("%1 at %2,%3 %4x%5 in %6")
        .arg(control->objectName())
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height())
        .arg(control->parentWidget()->objectName());
}

// The size below which the style cuts the control's text or frame off.
QSize Needed(const QWidget* control)
{
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        const QStyle* style = button->style();
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        return {button->fontMetrics().horizontalAdvance(button->text()) + 2 * (margin + frame),
                button->sizeHint().height()};
    }
    if (qobject_cast<const QRadioButton*>(control) != nullptr)
        return {control->sizeHint().width(),
                std::max(control->fontMetrics().height(),
                         control->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr,
                                                       control))};
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->wordWrap() ? QSize() : label->sizeHint();
    if (qobject_cast<const QLineEdit*>(control) != nullptr)
        return {0, control->fontMetrics().height() +
                       2 * control->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr,
                                                         control)};
    if (qobject_cast<const QComboBox*>(control) != nullptr)
        return {0, control->fontMetrics().height() +
                       2 * control->style()->pixelMetric(QStyle::PM_ComboBoxFrameWidth, nullptr,
                                                         control)};
    if (const auto* box = qobject_cast<const QGroupBox*>(control))
        return {box->minimumSizeHint().width(), 0};
    return {};
}

// Checks the controls in `container`, and those in its group boxes, against
// `room`, the part of the container that is on the screen.
void CheckFits(const QWidget* container, const QSize& room)
{
    QList<const QWidget*> controls;
    // A control the window hides takes no room on the screen.
    for (const QObject* child : container->children())
        if (const auto* control = qobject_cast<const QWidget*>(child);
            control != nullptr && !control->isWindow() && !control->isHidden())
            controls.append(control);
    QVERIFY2(!controls.isEmpty(), qPrintable(container->objectName()));
    for (const QWidget* control : controls) {
        const QRect box = control->geometry();
        QVERIFY2(QRect(QPoint(0, 0), room).contains(box), qPrintable(Describe(control)));
        const QSize needed = Needed(control);
        QVERIFY2(
            box.width() >= needed.width() && box.height() >= needed.height(),
            qPrintable(Describe(control) +
                       QStringLiteral(" needs %1x%2").arg(needed.width()).arg(needed.height())));
        for (const QWidget* other : controls)
            if (other != control)
                QVERIFY2(
                    !box.intersects(other->geometry()),
                    qPrintable(Describe(control) + QStringLiteral(" overlaps ") + Describe(other)));
        if (qobject_cast<const QGroupBox*>(control) != nullptr) {
            CheckFits(control, control->size());
            if (QTest::currentTestFailed())
                return;
        }
    }
}

// Whether the header of `list` shows the sorted-column arrow over `column`:
// pixels of the caption colour where the arrow goes. No caption reaches
// there, so a column without the arrow has none.
bool ArrowShown(BookListView* list, int column)
{
    BookListHeader* header = list->header();
    const QImage image = header->viewport()->grab().toImage();
    const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                        header->viewport()->height());
    const QRect arrow = header->ArrowRect(section);
    const QRgb colour = header->palette().color(QPalette::ButtonText).rgb();
    int pixels = 0;
    for (int y = arrow.top(); y <= arrow.bottom(); ++y)
        for (int x = arrow.left(); x <= arrow.right(); ++x)
            pixels += image.pixel(x * image.width() / header->viewport()->width(),
                                  y * image.height() / header->viewport()->height()) == colour;
    return pixels >= arrow.height();
}

} // namespace

class FormBuilderTest final : public QObject
{
    Q_OBJECT

private slots:
    void controlsShowWhole_data();
    void controlsShowWhole();
    void grownControlsMoveTheirNeighbours();
};

void FormBuilderTest::controlsShowWhole_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("fontPixels"); // 0 for the platform's font
    for (const char* style : {"Fusion", "Windows", "Adwaita", "Adwaita-Dark"}) {
        QTest::addRow("%s", style) << QString::fromLatin1(style) << 0;
        // A font larger than the one the window was laid out for, as a
        // desktop set up for reading chooses.
        QTest::addRow("%s, large font", style) << QString::fromLatin1(style) << 16;
    }
}

void FormBuilderTest::controlsShowWhole()
{
    QFETCH(QString, style);
    QFETCH(int, fontPixels);
    if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive))
        QSKIP(qPrintable(QStringLiteral("the %1 style is not installed").arg(style)));
    QVERIFY(QApplication::setStyle(style) != nullptr);
    const QFont platformFont = QApplication::font();
    const auto restoreFont = qScopeGuard([&platformFont] { QApplication::setFont(platformFont); });
    if (fontPixels > 0) {
        QFont font = platformFont;
        font.setPixelSize(fontPixels);
        QApplication::setFont(font);
    }

    CatalogueDirectory directory;
    QVERIFY(directory.Write(SampleBooks()));
    std::unique_ptr<TMainForm> form = OpenMainForm();
    QVERIFY(form != nullptr);
    const QWidget* pages = Named<TabSheet>(*form, "TabSheetZoznam")->parentWidget();
    CheckFits(Named<TabSheet>(*form, "TabSheetZoznam"), pages->size());
    CheckFits(Named<TabSheet>(*form, "TabSheetNova"), pages->size());
    const QWidget* client = form->centralWidget();
    QVERIFY(QRect(QPoint(0, 0), client->size())
                .contains(Named<PageControlWidget>(*form, "PageControl")->geometry()));

    // A caption beside what it names stays level with it.
    QList<std::pair<const QLabel*, const QWidget*>> beside = {
        {Named<QLabel>(*form, "Label9"), Named<QLabel>(*form, "StaticTextStrany")},
        {Named<QLabel>(*form, "Label10"), Named<QLabel>(*form, "StaticTextCena")},
        {Named<QLabel>(*form, "Label11"), Named<QLabel>(*form, "StaticTextOblast")},
        {Named<QLabel>(*form, "Label12"), Named<QLabel>(*form, "StaticTextPodoblast")}};
    for (const QLabel* caption : Named<TabSheet>(*form, "TabSheetNova")->findChildren<QLabel*>())
        if (caption->buddy() != nullptr && caption->buddy()->y() <= caption->y())
            beside.append({caption, caption->buddy()});
    QCOMPARE(beside.size(), 4 + 8);
    for (const auto& [caption, control] : beside)
        QVERIFY2(qAbs(caption->geometry().center().y() - control->geometry().center().y()) <= 1,
                 qPrintable(Describe(caption) + QStringLiteral(" beside ") + Describe(control)));

    // The area details hold every name they may show.
    for (int code = 0; code <= knihy::catalogue::BookCategories::LastSubAreaCode; ++code) {
        const auto value = static_cast<std::int8_t>(code);
        for (const auto& [detail, name] :
             {std::pair(Named<QLabel>(*form, "StaticTextOblast"), BookListPage::AreaName(value)),
              std::pair(Named<QLabel>(*form, "StaticTextPodoblast"),
                        BookListPage::SubAreaName(value))}) {
            detail->setText(name);
            QVERIFY2(detail->width() >= detail->sizeHint().width(), qPrintable(name));
        }
    }

    // Every column shows its caption whole, and the columns fit the list
    // side by side; the arrow over the sorted column takes no room from it.
    BookListView* list = Named<BookListView>(*form, "ListViewZoznam");
    BookListHeader* header = list->header();
    QVERIFY(header->length() + 2 * list->frameWidth() +
                list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                           list->verticalScrollBar()) <=
            list->width());
    for (int column = 0; column < header->count(); ++column)
        QVERIFY2(header->sectionSizeHint(column) <= header->sectionSize(column),
                 qPrintable(QStringLiteral("column %1 is %2 wide, needs %3")
                                .arg(column)
                                .arg(header->sectionSize(column))
                                .arg(header->sectionSizeHint(column))));
    for (int sorted : {0, 2}) {
        if (sorted != 0)
            QTest::keyClick(list, static_cast<Qt::Key>(Qt::Key_1 + sorted), Qt::ControlModifier);
        QCOMPARE(header->SortedSection(), sorted);
        for (int column = 0; column < header->count(); ++column)
            QVERIFY2(ArrowShown(list, column) == (column == sorted),
                     qPrintable(QStringLiteral("sorted by %1, column %2").arg(sorted).arg(column)));
    }
    QVERIFY(client->width() >= 569 && client->height() >= 303);

    TFormFind find;
    QVERIFY(ShowActive(find));
    CheckFits(&find, find.size());
    QVERIFY(find.width() >= 185 && find.height() >= 177);

    // The page opened for a correction, its button saying "Uložiť".
    QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(Named<QPushButton>(*form, "ButtonPridat")->text(), QString("Uložiť"));
    CheckFits(Named<TabSheet>(*form, "TabSheetNova"), pages->size());

    // The window of the removed books, with one book and with none.
    for (bool none : {true, false}) {
        if (!none) {
            knihy::catalogue::Kniha book;
            QVERIFY(form->Books().ReadAt(book, 0));
            QVERIFY(form->Books().DeleteAt(0, book).Ok());
        }
        RemovedBooksWindow removed(form->Books(), {});
        QVERIFY(ShowActive(removed));
        CheckFits(&removed, removed.size());
        QCOMPARE(Named<QLabel>(removed, "LabelZiadne")->isVisible(), none);
    }
}

void FormBuilderTest::grownControlsMoveTheirNeighbours()
{
    // Two buttons far too small for their text side by side and a field
    // under them.
    QWidget container;
    container.setObjectName(QStringLiteral("Container"));
    auto* left = new QPushButton(QStringLiteral("Zrušiť"), &container);
    left->setObjectName(QStringLiteral("Left"));
    left->setGeometry(10, 10, 8, 8);
    auto* right = new QPushButton(QStringLiteral("Pridať"), &container);
    right->setObjectName(QStringLiteral("Right"));
    right->setGeometry(20, 10, 8, 8);
    auto* field = new QLineEdit(&container);
    field->setObjectName(QStringLiteral("Field"));
    field->setGeometry(10, 30, 100, 30);

    const QSize needed = FormBuilder::FitToStyle(&container);
    CheckFits(&container, needed);
    QCOMPARE(left->pos(), QPoint(10, 10));
    QVERIFY(right->x() >= left->geometry().right() + 2);
    QCOMPARE(right->y(), 10);
    // The field keeps its room under the buttons and its own size.
    QCOMPARE(field->y() - left->geometry().bottom(), 30 - 18 + 1);
    QCOMPARE(field->size(), QSize(100, 30));
}

KNIHY_UI_TEST_MAIN(FormBuilderTest)
#include "FormBuilderTest.moc"
