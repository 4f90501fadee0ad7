/*
 * Implements the life cycle shared by the demo windows. The constructor registers the demo
 * classes, and Load reads the named form resource. FormCreate finds the notebook and prepares
 * cursor, sizes and art before the subclass's SetUp runs. FormActivate opens the subclass's
 * datasets under the hourglass and then lays out the ordering page. FormDestroy closes the same
 * datasets, and CloseQuery posts pending edits before the window may close.
 */
#include "DemoWindow.h"

#include "DB.h"
#include "DemoArt.h"
#include "DemoSupport.h"
#include "GridInfo.h"
#include "Image.h"
#include "Label.h"
#include "Panel.h"
#include "TabbedNotebook.h"

TDemoWindow::TDemoWindow(TComponent* AOwner) : TForm(AOwner) {
    // Done in the base constructor, so the classes are registered before a subclass constructor
    // calls Load.
    RegisterDemoClasses();
}

void TDemoWindow::Load(const char* formName) {
    LoadFromResource(QStringLiteral(":/forms/%1.form").arg(QString::fromLatin1(formName)));
}

void TDemoWindow::FormCreate(TObject*) {
    FNotebook = Required<TTabbedNotebook>("TabbedNotebook_Main");
    InstallHandCursor();
    RecomputeAutoSizes(this);
    PaintDemoArt(this);
    SetUp();
}

void TDemoWindow::FormActivate(TObject*) {
    FNotebook->SetActivePage(QStringLiteral("General"));
    // Pending messages, the page change among them, are handled before opening the datasets blocks
    // under the hourglass.
    Application()->ProcessMessages();
    WithHourglass([this] {
        OpenDatasets(Datasets());
        AfterOpen();
    });
    Repaint();
    LayoutOrdering();
}

void TDemoWindow::FormDestroy(TObject*) {
    CloseDatasets(Datasets());
}

bool TDemoWindow::CloseQuery() {
    // The base check runs first; edits are posted only when it allows the close.
    if (!TForm::CloseQuery()) return false;
    try {
        PostPendingEdits(Datasets());
    } catch (const std::exception& e) {
        Application()->HandleException(e);
        return false;
    }
    return true;
}

void TDemoWindow::BitBtn_CloseClick(TObject*) {
    Close();
}

void TDemoWindow::Label_CellarisClick(TObject*) {
    ShowModalAndFree(new TForm_CellarisInfo(this));
}

void TDemoWindow::LayoutOrdering() {
    LayoutOrderingPage({{Required<TPanel>("Panel_PayCards"), Required<TImage>("Image_PayCards")},
                        {Required<TPanel>("Panel_PayCheck"), Required<TImage>("Image_PayCheck")},
                        {Required<TPanel>("Panel_PayOrder"), Required<TImage>("Image_PayOrder")}},
                       Required<TLabel>("Label_OrderEnd"), Required<TPanel>("Panel_OrderLast"));
}
