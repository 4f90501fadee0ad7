#pragma once
// The incremental combo demonstration window: a property playground for the
// lookup combo, a combo that moves the fish query as the user types, the
// lookup and list combos floating over the orders grid, and lookups over
// SQL queries.

#include "DemoWindow.h"

class TCheckBox;
class TDBIncLookupCombo;
class TFont;
class TFontDialog;
class TIncCombo;

class TForm_IncMain : public TDemoWindow {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TForm_IncMain(TComponent* AOwner);
    Q_INVOKABLE void Table_OrdersCalcFields(TDataSet* DataSet);

    // ---- "ComboOptions": each applies its value to the subject at once.
    Q_INVOKABLE void IncCombo_AutoDropDownClick(TObject* Sender);
    Q_INVOKABLE void IncCombo_BorderStyleClick(TObject* Sender);
    Q_INVOKABLE void IncCombo_ShowComboButtonClick(TObject* Sender);
    Q_INVOKABLE void IncCombo_StyleClick(TObject* Sender);
    Q_INVOKABLE void IncCombo_MatchModeClick(TObject* Sender);
    Q_INVOKABLE void CheckBox_IgnoreAccentsClick(TObject* Sender);
    Q_INVOKABLE void IncCombo_ButtonCursorChange(TObject* Sender);
    Q_INVOKABLE void CheckBox_CanBeBlankClick(TObject* Sender);
    Q_INVOKABLE void CheckBox_Ctl3DClick(TObject* Sender);

    // ---- "DropDownOptions": each applies its value to the subject's drop-down.
    Q_INVOKABLE void IncCombo_AlignHorizontallyChange(TObject* Sender);
    Q_INVOKABLE void IncCombo_AlignVerticallyChange(TObject* Sender);
    Q_INVOKABLE void IncCombo_ColorChange(TObject* Sender);
    Q_INVOKABLE void IncCombo_TitleColorChange(TObject* Sender);
    Q_INVOKABLE void CheckBox_TitlesClick(TObject* Sender);
    Q_INVOKABLE void CheckBox_RowLinesClick(TObject* Sender);
    Q_INVOKABLE void CheckBox_ColLinesClick(TObject* Sender);
    Q_INVOKABLE void BitBtn1Click(TObject* Sender);
    Q_INVOKABLE void BitBtn2Click(TObject* Sender);

    // The subject's OnNewRecord: says what a real program would do here and
    // adds nothing.
    Q_INVOKABLE void DBIncLookupCombo_GeneralNewRecord(TObject* Sender, TDataSet* DataSet,
                                                       QString NewValue);

    TDBIncLookupCombo* Subject() const { return FSubject; }

protected:
    std::vector<TDataSet*> Datasets() const override;
    void SetUp() override;
    void AfterOpen() override;

private:
    // Shows the subject's current settings in the playground.
    void ShowSettings();
    void ShowChoice(const char* combo, int index);
    // The item index of a setting list; -1 while the window shows values,
    // so that showing a value does not apply it again.
    int Choice(const char* combo) const;
    String ChoiceText(const char* combo) const;
    bool IsChecked(const char* checkBox) const;
    // The font dialog over `font`; the font changes only when confirmed.
    void EditFont(TFont* font);

    TDBIncLookupCombo* FSubject = nullptr;
    TFontDialog* FFontDialog = nullptr;
    bool FShowing = false;
};
