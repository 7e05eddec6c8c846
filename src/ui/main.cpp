// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Application.h"
#include "windows/TFormFind.h"
#include "windows/TMainForm.h"

#include <QString>

// The program: the catalogue of books in Knihy.dtb in the current directory,
// in one main window. It reads no command-line argument of its own and always
// ends with exit code 0.
int main(int argc, char* argv[])
{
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
