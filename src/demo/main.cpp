// Cellaris demo: the main window, from which the demonstration windows open.
#include "Forms.h"
#include "GridForm.h"

int main(int argc, char** argv) {
    Application()->Initialize(argc, argv);
    TForm_GridMain* Form_GridMain = nullptr;
    try {
        Application()->CreateForm(Form_GridMain);
    } catch (const std::exception& e) {
        Application()->HandleException(e);
        return 1;
    }
    Application()->Run();
    Application()->DestroyComponents();
    return 0;
}
