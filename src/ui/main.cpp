// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserCatalogueFolder.h"
#include "find/TFormFind.h"
#include "main/TMainForm.h"
#include "support/Application.h"

#include <QString>

// The program: the catalogue of books in Knihy.dtb in the current directory,
// in one main window. It always ends with exit code 0. Its one argument of its
// own comes from the Windows Start menu's shortcut: the catalogue then lives
// in the user's folder (platform::UserCatalogueFolder).
int main(int argc, char* argv[])
{
    if (argc > 1 && argv[1] == knihy::platform::UserCatalogueFolder::Argument)
        (void)knihy::platform::UserCatalogueFolder::Enter();
    knihy::ui::Application application(argc, argv);
    try {
        application.SetTitle(QStringLiteral("Databáza kníh"));
        knihy::ui::TMainForm mainForm;
        // The find dialog comes second, hidden until "Vyhľadať..." opens it.
        knihy::ui::TFormFind formFind;
        mainForm.AttachFindDialog(formFind);
        return application.Run(mainForm);
    } catch (...) {
        application.ShowException(knihy::ui::Application::DescribeCurrentException());
    }
    return 0;
}
