// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

namespace knihy::ui {

// The icon of a lent book in the list: the program's book with a blue
// badge holding an arrow that points away, painted so it needs no file.
class LentIcon final
{
public:
    LentIcon() = delete;

    static QIcon Create();
    static QPixmap Paint(int size);
};

} // namespace knihy::ui
