/*
 * Drives a playground that edits a lookup combo's properties live. SetUp fills the colour and
 * cursor lists from the identifier names, then ShowSettings copies the subject's current values
 * into every control. FShowing is set while values are shown, and each handler ignores the change
 * events that showing raises. Afterwards each list or check box handler turns its index or text
 * back into the matching property and writes it to the subject or to its drop-down options. The
 * orders table gets its customer name through a calculated lookup field.
 */
#include "Incdmfrm.h"

#include "CheckBox.h"
#include "DBTables.h"
#include "DemoSupport.h"
#include "Dialogs.h"
#include "Graphics.h"
#include "IncCombo.h"
#include "IncDBLup.h"
#include "ScopedChange.h"

TForm_IncMain::TForm_IncMain(TComponent* AOwner) : TDemoWindow(AOwner) {
    Load("Incdmfrm");
}

std::vector<TDataSet*> TForm_IncMain::Datasets() const {
    return {
        Required<TTable>("Table_Orders"),          Required<TTable>("Table_Customer"),
        Required<TTable>("Table_CustomerLookups"), Required<TTable>("Table_CustomerNameGridCalc"),
        Required<TQuery>("Query_Parts"),           Required<TQuery>("Query_Vendor"),
        Required<TQuery>("Query_BioLife")};
}

void TForm_IncMain::AfterOpen() {
    // Re-read once all tables are open, so its calculated customer names are worked out with the
    // lookup table open too.
    Required<TTable>("Table_Orders")->Refresh();
}

void TForm_IncMain::Table_OrdersCalcFields(TDataSet* DataSet) {
    CalcLookupField(DataSet, Required<TTable>("Table_CustomerNameGridCalc"), "CustNo", "Company",
                    "CustomerName");
}

// The colour lists hold the colour identifiers and the cursor list the
// cursor identifiers, each without its two-letter prefix.
void TForm_IncMain::SetUp() {
    FSubject = Required<TDBIncLookupCombo>("DBIncLookupCombo_General");
    // Found once here; EditFont uses it for both font buttons.
    FFontDialog = Required<TFontDialog>("FontDialog1");
    for (const char* list : {"IncCombo_Color", "IncCombo_TitleColor"}) {
        auto* combo = Required<TIncCombo>(list);
        // Each name carries a two-letter prefix that mid(2) drops; for example, an identifier
        // "clRed" is listed as "Red".
        GetColorValues([combo](const String& name) { combo->Items()->Add(name.mid(2)); });
    }
    auto* cursors = Required<TIncCombo>("IncCombo_ButtonCursor");
    GetCursorValues([cursors](const String& name) { cursors->Items()->Add(name.mid(2)); });
    // The lists must be filled first, since ShowSettings finds colours and cursors by their text
    // in them.
    ShowSettings();
}

// ---- Showing the subject's settings -----------------------------------------------

void TForm_IncMain::ShowChoice(const char* combo, int index) {
    // FShowing is true while the index is set, so the handlers that setting fires change nothing.
    const TScopedChange showing(FShowing, true);
    Required<TIncCombo>(combo)->SetItemIndex(index);
}

// A colour or cursor without an identifier selects nothing.
void TForm_IncMain::ShowSettings() {
    // The enum value is used as the item index, so each list's items must be in the enum's order.
    ShowChoice("IncCombo_AutoDropDown", int(FSubject->AutoDropDown()));
    ShowChoice("IncCombo_BorderStyle", int(FSubject->BorderStyle()));
    ShowChoice("IncCombo_ShowComboButton", int(FSubject->ShowComboButton()));
    ShowChoice("IncCombo_Style", int(FSubject->Style()));
    ShowChoice("IncCombo_MatchMode", int(FSubject->MatchMode()));
    TDBDropDownOptions* options = FSubject->DropDownOptions();
    ShowChoice("IncCombo_AlignHorizontally", int(options->AlignHorizontally()));
    ShowChoice("IncCombo_AlignVertically", int(options->AlignVertically()));
    // ident is passed by reference, so indexOf reads what the ToIdent call among the same
    // arguments wrote, whatever order the arguments are evaluated in.
    String ident;
    const auto indexOf = [this](const char* combo, bool named, const String& name) {
        // The prefix is stripped to match the list items, which were added without it.
        return named ? Required<TIncCombo>(combo)->Items()->IndexOf(name.mid(2)) : -1;
    };
    ShowChoice("IncCombo_Color",
               indexOf("IncCombo_Color", ColorToIdent(options->Color(), ident), ident));
    ShowChoice("IncCombo_TitleColor",
               indexOf("IncCombo_TitleColor", ColorToIdent(options->TitleColor(), ident), ident));
    ShowChoice(
        "IncCombo_ButtonCursor",
        indexOf("IncCombo_ButtonCursor", CursorToIdent(FSubject->ButtonCursor(), ident), ident));
    // One scope covers all six check boxes, whose click handlers test FShowing.
    const TScopedChange showing(FShowing, true);
    Required<TCheckBox>("CheckBox_CanBeBlank")->SetChecked(FSubject->CanBeBlank());
    Required<TCheckBox>("CheckBox_Ctl3D")->SetChecked(FSubject->Ctl3D());
    Required<TCheckBox>("CheckBox_IgnoreAccents")->SetChecked(FSubject->IgnoreAccents());
    Required<TCheckBox>("CheckBox_ColLines")->SetChecked(options->ColLines());
    Required<TCheckBox>("CheckBox_RowLines")->SetChecked(options->RowLines());
    Required<TCheckBox>("CheckBox_Titles")->SetChecked(options->Titles());
}

int TForm_IncMain::Choice(const char* combo) const {
    return FShowing ? -1 : Required<TIncCombo>(combo)->ItemIndex();
}

String TForm_IncMain::ChoiceText(const char* combo) const {
    return Required<TIncCombo>(combo)->Text();
}

bool TForm_IncMain::IsChecked(const char* checkBox) const {
    return Required<TCheckBox>(checkBox)->Checked();
}

// ---- "ComboOptions" ---------------------------------------------------------------

void TForm_IncMain::IncCombo_AutoDropDownClick(TObject*) {
    // A value of -1 means nothing is selected or values are being shown; in either case the
    // subject is left alone.
    if (const int i = Choice("IncCombo_AutoDropDown"); i >= 0)
        FSubject->SetAutoDropDown(TAutoDropDown(i));
}

void TForm_IncMain::IncCombo_BorderStyleClick(TObject*) {
    if (const int i = Choice("IncCombo_BorderStyle"); i >= 0)
        FSubject->SetBorderStyle(TFormBorderStyle(i));
}

void TForm_IncMain::IncCombo_ShowComboButtonClick(TObject*) {
    if (const int i = Choice("IncCombo_ShowComboButton"); i >= 0)
        FSubject->SetShowComboButton(TShowComboButton(i));
}

void TForm_IncMain::IncCombo_StyleClick(TObject*) {
    if (const int i = Choice("IncCombo_Style"); i >= 0) FSubject->SetStyle(TComboStyle(i));
}

// A text that names no cursor raises the conversion error; the cursor stays.
void TForm_IncMain::IncCombo_ButtonCursorChange(TObject*) {
    // Text handlers test FShowing themselves, as they read the text rather than going through
    // Choice.
    if (FShowing) return;
    // The list holds names without their prefix, so "cr" is put back before conversion; for
    // example, the text "Arrow" becomes "crArrow".
    FSubject->SetButtonCursor(
        StringToCursor(QStringLiteral("cr") + ChoiceText("IncCombo_ButtonCursor")));
}

void TForm_IncMain::IncCombo_MatchModeClick(TObject*) {
    if (const int i = Choice("IncCombo_MatchMode"); i >= 0) FSubject->SetMatchMode(TMatchMode(i));
}

void TForm_IncMain::CheckBox_IgnoreAccentsClick(TObject*) {
    // Check boxes are skipped while FShowing is set, as Choice does for lists.
    if (!FShowing) FSubject->SetIgnoreAccents(IsChecked("CheckBox_IgnoreAccents"));
}

void TForm_IncMain::CheckBox_CanBeBlankClick(TObject*) {
    if (!FShowing) FSubject->SetCanBeBlank(IsChecked("CheckBox_CanBeBlank"));
}

void TForm_IncMain::CheckBox_Ctl3DClick(TObject*) {
    if (!FShowing) FSubject->SetCtl3D(IsChecked("CheckBox_Ctl3D"));
}

// ---- "DropDownOptions" ------------------------------------------------------------

void TForm_IncMain::IncCombo_AlignHorizontallyChange(TObject*) {
    // The alignments belong to the drop-down's options, not to the combo itself.
    if (const int i = Choice("IncCombo_AlignHorizontally"); i >= 0)
        FSubject->DropDownOptions()->SetAlignHorizontally(TDropDownAlignHorizontally(i));
}

void TForm_IncMain::IncCombo_AlignVerticallyChange(TObject*) {
    if (const int i = Choice("IncCombo_AlignVertically"); i >= 0)
        FSubject->DropDownOptions()->SetAlignVertically(TDropDownAlignVertically(i));
}

// A text that names no colour raises the conversion error; the colour stays.
void TForm_IncMain::IncCombo_ColorChange(TObject*) {
    if (FShowing) return;
    // As with the cursor, "cl" is put back before conversion; for example, "Red" becomes "clRed".
    FSubject->DropDownOptions()->SetColor(
        StringToColor(QStringLiteral("cl") + ChoiceText("IncCombo_Color")));
}

void TForm_IncMain::IncCombo_TitleColorChange(TObject*) {
    if (FShowing) return;
    FSubject->DropDownOptions()->SetTitleColor(
        StringToColor(QStringLiteral("cl") + ChoiceText("IncCombo_TitleColor")));
}

void TForm_IncMain::CheckBox_TitlesClick(TObject*) {
    if (!FShowing) FSubject->DropDownOptions()->SetTitles(IsChecked("CheckBox_Titles"));
}

void TForm_IncMain::CheckBox_RowLinesClick(TObject*) {
    if (!FShowing) FSubject->DropDownOptions()->SetRowLines(IsChecked("CheckBox_RowLines"));
}

void TForm_IncMain::CheckBox_ColLinesClick(TObject*) {
    if (!FShowing) FSubject->DropDownOptions()->SetColLines(IsChecked("CheckBox_ColLines"));
}

void TForm_IncMain::EditFont(TFont* font) {
    // The dialog starts from the current font and edits its own font object, so cancelling leaves
    // `font` as it was.
    FFontDialog->Font()->Assign(font);
    if (FFontDialog->Execute()) font->Assign(FFontDialog->Font());
}

void TForm_IncMain::BitBtn1Click(TObject*) {
    // This button edits the drop-down's list font; BitBtn2 edits its title font.
    EditFont(FSubject->DropDownOptions()->Font());
}

void TForm_IncMain::BitBtn2Click(TObject*) {
    EditFont(FSubject->DropDownOptions()->TitleFont());
}

// ---- New records ------------------------------------------------------------------

void TForm_IncMain::DBIncLookupCombo_GeneralNewRecord(TObject*, TDataSet*, QString) {
    // A message takes the place of adding the record.
    MessageDlg(QStringLiteral("You have entered a new item that would typically be added at this "
                              "point using the OnNewRecord event"),
               mtInformation, TMsgDlgButtons{mbOK}, 0);
    // Abort leaves the handler by raising, so the caller does not go on with the new value.
    Abort();
}
