#include "Chkdmfrm.h"

#include "CheckBox.h"
#include "ComboBox.h"
#include "DBTables.h"
#include "Graphics.h"
#include "Tickora.h"

TForm_TickoraMain::TForm_TickoraMain(TComponent* AOwner) : TDemoWindow(AOwner) {
    Load("Chkdmfrm");
}

std::vector<TDataSet*> TForm_TickoraMain::Datasets() const {
    return {Required<TTable>("Table_Grid")};
}

// The colour list holds the colour identifiers without their "cl"; the
// settings show what the check box's cell panel has now.
void TForm_TickoraMain::SetUp() {
    FTickora = Required<TTickora>("Tickora");
    FBevel = Required<TComboBox>("ComboBox_Bevel");
    FColor = Required<TComboBox>("ComboBox_Color");
    FVisible = Required<TCheckBox>("CheckBox_Visible");
    GetColorValues([this](const String& name) { FColor->Items()->Add(name.mid(2)); });
    TGridParent* panel = FTickora->GridParent();
    String ident;
    FColor->SetItemIndex(
        ColorToIdent(panel->Color(), ident) ? FColor->Items()->IndexOf(ident.mid(2)) : -1);
    FBevel->SetItemIndex(int(panel->Bevel()));
    FVisible->SetChecked(panel->Visible());
}

void TForm_TickoraMain::ComboBox_BevelChange(TObject*) {
    if (FBevel->ItemIndex() >= 0)
        FTickora->GridParent()->SetBevel(TPanelBevel(FBevel->ItemIndex()));
}

// A text that names no colour raises the conversion error; the colour
// stays as it was.
void TForm_TickoraMain::ComboBox_ColorChange(TObject*) {
    FTickora->GridParent()->SetColor(StringToColor(QStringLiteral("cl") + FColor->Text()));
}

void TForm_TickoraMain::CheckBox_VisibleClick(TObject*) {
    FTickora->GridParent()->SetVisible(FVisible->Checked());
}
