#pragma once

#include <QWidget>

class QShowEvent;

namespace knihy::ui {

// One page of the main window's page control. Announces each time it is
// shown as the page in view (not when the window merely comes back from
// being minimised), and carries an integer tag that its owner uses as a
// request to itself.
class TabSheet final : public QWidget
{
    Q_OBJECT

public:
    explicit TabSheet(QWidget* parent = nullptr) : QWidget(parent) {}

    int Tag() const noexcept { return tag_; }
    void SetTag(int tag) noexcept { tag_ = tag; }

signals:
    void Shown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int tag_ = 0;
};

} // namespace knihy::ui
