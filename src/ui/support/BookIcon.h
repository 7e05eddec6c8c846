// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

namespace knihy::ui {

// The program's icon, a closed book seen from the front, painted at the
// usual icon sizes so it needs no image file.
class BookIcon final
{
public:
    BookIcon() = delete;

    static QIcon Create();
    static QPixmap Paint(int size);
};

} // namespace knihy::ui
