/*
 * Binds the enlargement options of the window's image component to the window's controls. SetUp
 * copies each option into its control once. After that, each control's handler writes its value
 * straight back to the options. The percentage and fixed-size handlers then re-show the method,
 * since setting those values can switch the method. Only the grid table is opened as this window's
 * dataset.
 */
#include "Imgdmfrm.h"

#include "CheckBox.h"
#include "ComboBox.h"
#include "DBTables.h"
#include "Edit.h"
#include "ImgEnlg.h"
#include "Label.h"
#include "Pictora.h"
#include "ScrollBar.h"

using namespace ImgEnlg;

TForm_PictoraMain::TForm_PictoraMain(TComponent* AOwner) : TDemoWindow(AOwner) {
    Load("Imgdmfrm");
}

std::vector<TDataSet*> TForm_PictoraMain::Datasets() const {
    // The single table this window opens and closes.
    return {Required<TTable>("Table_Grid")};
}

// Every handler goes through this, so each relies on SetUp having set FPictora first.
TEnlargeOptions* TForm_PictoraMain::Options() const {
    return FPictora->EnlargeOptions();
}

// The settings show the options; showing the percentage and the fixed sizes
// runs their handlers, which switch the method, so the method is put back
// to the original size afterwards.
void TForm_PictoraMain::SetUp() {
    // Kept in a field, so Options reaches the component without a lookup by name.
    FPictora = Required<TPictora>("Pictora_Options");
    TEnlargeOptions* o = Options();
    // The enum value is used as the item index, so each list's items must follow its enum's order.
    Required<TComboBox>("ComboBox_AlignHorizontally")->SetItemIndex(int(o->AlignHorizontally()));
    Required<TComboBox>("ComboBox_AlignVertically")->SetItemIndex(int(o->AlignVertically()));
    Required<TComboBox>("ComboBox_EnlargeMethod")->SetItemIndex(int(o->EnlargeMethod()));
    Required<TScrollBar>("ScrollBar_EnlargePercentage")->SetPosition(o->EnlargePercentage());
    Required<TEdit>("Edit_FixedHeight")->SetText(QString::number(o->FixedHeight()));
    Required<TEdit>("Edit_FixedWidth")->SetText(QString::number(o->FixedWidth()));
    // Each of the four check boxes shows whether its event is in the set.
    const TEnlargeWhens when = o->EnlargeWhen();
    Required<TCheckBox>("CheckBox_Click")->SetChecked(when.Contains(ewClick));
    Required<TCheckBox>("CheckBox_DoubleClick")->SetChecked(when.Contains(ewDblClick));
    Required<TCheckBox>("CheckBox_FlyOver")->SetChecked(when.Contains(ewFlyOver));
    Required<TCheckBox>("CheckBox_Focus")->SetChecked(when.Contains(ewFocus));
    // Index 0 of the method list must stand for emOriginalSize, which the next line sets, so that
    // the list and the options agree.
    Required<TComboBox>("ComboBox_EnlargeMethod")->SetItemIndex(0);
    o->SetEnlargeMethod(emOriginalSize);
}

void TForm_PictoraMain::ShowMethod() {
    Required<TComboBox>("ComboBox_EnlargeMethod")->SetItemIndex(int(Options()->EnlargeMethod()));
}

void TForm_PictoraMain::ComboBox_AlignHorizontallyChange(TObject*) {
    const int i = Required<TComboBox>("ComboBox_AlignHorizontally")->ItemIndex();
    // ItemIndex is -1 while nothing is selected; no option changes then.
    if (i >= 0) Options()->SetAlignHorizontally(TEnlargeAlignHorizontally(i));
}

void TForm_PictoraMain::ComboBox_AlignVerticallyChange(TObject*) {
    const int i = Required<TComboBox>("ComboBox_AlignVertically")->ItemIndex();
    if (i >= 0) Options()->SetAlignVertically(TEnlargeAlignVertically(i));
}

void TForm_PictoraMain::ComboBox_EnlargeMethodChange(TObject*) {
    const int i = Required<TComboBox>("ComboBox_EnlargeMethod")->ItemIndex();
    if (i >= 0) Options()->SetEnlargeMethod(TEnlargeMethod(i));
}

void TForm_PictoraMain::ScrollBar_EnlargePercentageChange(TObject*) {
    // For example, position 150 sets a percentage of 150, and the label shows "150%".
    const int position = Required<TScrollBar>("ScrollBar_EnlargePercentage")->Position();
    Options()->SetEnlargePercentage(position);
    Required<TLabel>("Label_Percentage")->SetCaption(QString::number(position) + QLatin1Char('%'));
    // The method is read back from the options rather than assumed.
    ShowMethod();
}

// A text that is not a whole number raises the conversion error; the size
// and the method stay as they were.
void TForm_PictoraMain::Edit_FixedWidthChange(TObject*) {
    Options()->SetFixedWidth(StrToInt(Required<TEdit>("Edit_FixedWidth")->Text()));
    ShowMethod();
}

void TForm_PictoraMain::Edit_FixedHeightChange(TObject*) {
    Options()->SetFixedHeight(StrToInt(Required<TEdit>("Edit_FixedHeight")->Text()));
    ShowMethod();
}

void TForm_PictoraMain::ApplyWhen(const char* checkBox, int when) {
    // The whole set is read, changed and written back, so the other three events keep their state.
    TEnlargeWhens set = Options()->EnlargeWhen();
    if (Required<TCheckBox>(checkBox)->Checked())
        set.Include(TEnlargeWhen(when));
    else
        set.Exclude(TEnlargeWhen(when));
    Options()->SetEnlargeWhen(set);
}

void TForm_PictoraMain::CheckBox_ClickClick(TObject*) {
    // Each check box handler passes its own name and event, so ApplyWhen reads the box that was
    // clicked.
    ApplyWhen("CheckBox_Click", ewClick);
}
void TForm_PictoraMain::CheckBox_DoubleClickClick(TObject*) {
    ApplyWhen("CheckBox_DoubleClick", ewDblClick);
}
void TForm_PictoraMain::CheckBox_FlyOverClick(TObject*) {
    ApplyWhen("CheckBox_FlyOver", ewFlyOver);
}
void TForm_PictoraMain::CheckBox_FocusClick(TObject*) {
    ApplyWhen("CheckBox_Focus", ewFocus);
}
