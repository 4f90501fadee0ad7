#pragma once
/// @file
/// The data-aware standard controls: an edit, a memo, an image and a check box
/// that show and edit one field of the current record, and the navigator that
/// moves through a dataset and edits it. Each answers CM_GETDATALINK with its
/// data link.

#include "DBGrids.h"
#include "Edit.h"
// After the grid and dataset units: the standard controls' enumeration names
// repeat theirs.
#include "CheckBox.h"
#include "Memo.h"
#include "StdTypes.h"

#include <memory>

// ---- TDBEdit -------------------------------------------------------------------------

class TDBEdit : public TCustomEdit {
    Q_OBJECT
    /// Data source that links the control to the dataset holding DataField.
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    /// Name of the field the control shows and edits.
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    /// Keeps the user from changing the value.
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("default:ReadOnly", "False")
    /// Background colour of the control.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    /// Takes the parent control's colour instead of Color.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    /// Font of the control's text.
    Q_PROPERTY(TFont* Font READ Font)
    /// Takes the parent control's font instead of Font.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    /// Selects all the text when the control receives the focus.
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_CLASSINFO("default:AutoSelect", "True")
    /// Adjusts the height to the font whenever the font changes.
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_CLASSINFO("default:AutoSize", "True")
    /// Draws a single-line border around the control (bsSingle) or none (bsNone).
    Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_CLASSINFO("default:BorderStyle", "bsSingle")
    /// Turns typed text to upper case, lower case, or keeps it as typed (ecNormal).
    Q_PROPERTY(StdCtrls::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_CLASSINFO("default:CharCase", "ecNormal")
    /// Most characters the user may type; 0 sets no limit.
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_CLASSINFO("default:MaxLength", "0")
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TDBEdit(TComponent* AOwner);
    ~TDBEdit() override;

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* value);
    const String& DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const String& value) { FDataLink.SetFieldName(value); }
    TField* Field() const { return FDataLink.Field(); }
    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink.SetReadOnly(value); }
    TFieldDataLink* DataLink() { return &FDataLink; }

    void WndProc(TMessage& message) override;

protected:
    void Change() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void DataChange();
    void EditingChange();
    void UpdateData();

    TFieldDataLink FDataLink;
    bool FFocused = false;
    bool FSettingText = false;
};

// ---- TDBMemo -------------------------------------------------------------------------

class TDBMemo : public TCustomMemo {
    Q_OBJECT
    /// Data source that links the control to the dataset holding DataField.
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    /// Name of the memo field whose text is shown and edited.
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    /// Keeps the user from changing the value.
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("default:ReadOnly", "False")
    /// Loads the text on each record change; cleared, double-click or Enter loads it.
    Q_PROPERTY(bool AutoDisplay READ AutoDisplay WRITE SetAutoDisplay)
    Q_CLASSINFO("default:AutoDisplay", "True")
    /// Wraps lines that are too long at word boundaries.
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_CLASSINFO("default:WordWrap", "True")
    /// Which scroll bars are shown: none, horizontal, vertical or both.
    Q_PROPERTY(StdTypes::TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_CLASSINFO("default:ScrollBars", "ssNone")
    /// Background colour of the control.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    /// Takes the parent control's colour instead of Color.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    /// Font of the control's text.
    Q_PROPERTY(TFont* Font READ Font)
    /// Takes the parent control's font instead of Font.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TDBMemo(TComponent* AOwner);
    ~TDBMemo() override;

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* value);
    const String& DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const String& value) { FDataLink.SetFieldName(value); }
    TField* Field() const { return FDataLink.Field(); }
    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink.SetReadOnly(value); }
    bool AutoDisplay() const { return FAutoDisplay; }
    void SetAutoDisplay(bool value);
    TFieldDataLink* DataLink() { return &FDataLink; }
    QPlainTextEdit* Memo() const { return TextEdit(); }

    /// Reads the field's text into the memo (without AutoDisplay the memo
    /// stays empty until this, a double click or Enter).
    void LoadMemo();
    bool MemoLoaded() const { return FMemoLoaded; }

    void WndProc(TMessage& message) override;

protected:
    QWidget* CreateWindowHandle(const TCreateParams& params) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Change() override;

private:
    void DataChange();
    void EditingChange();
    void UpdateData();
    void SetMemoText(const String& text);

    TFieldDataLink FDataLink;
    bool FAutoDisplay = true;
    bool FMemoLoaded = false;
    bool FSettingText = false;
    bool FFocused = false;
};

// ---- TDBImage ------------------------------------------------------------------------

class TDBImage : public TCustomControl {
    Q_OBJECT
    /// Data source that links the control to the dataset holding DataField.
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    /// Name of the graphic field whose picture is shown.
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    /// Keeps the user from changing the value.
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("default:ReadOnly", "False")
    /// Loads the picture on each record change; cleared, double-click or Enter loads it.
    Q_PROPERTY(bool AutoDisplay READ AutoDisplay WRITE SetAutoDisplay)
    Q_CLASSINFO("default:AutoDisplay", "True")
    /// Scales the image to fill the control.
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_CLASSINFO("default:Stretch", "False")
    /// Centres the picture in the control when it is not stretched.
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_CLASSINFO("default:Center", "True")
    /// Scales the picture fast, without smoothing; cleared, scaling is smoothed.
    Q_PROPERTY(bool QuickDraw READ QuickDraw WRITE SetQuickDraw)
    Q_CLASSINFO("default:QuickDraw", "True")
    /// Draws a single-line border around the control (bsSingle) or none (bsNone).
    Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_CLASSINFO("default:BorderStyle", "bsSingle")
    /// Background colour of the control.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    /// Takes the parent control's colour instead of Color.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    /// Font of the control's text.
    Q_PROPERTY(TFont* Font READ Font)
    /// Takes the parent control's font instead of Font.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    Q_CLASSINFO("default:TabStop", "True")
public:
    // Accessibility: a picture; its name is the field unless a label names it.
    TAccRole AccRole() const override { return TAccRole::Graphic; }
    TAccStates AccState() const override;
    /// In a grid row the picture reads as the record it belongs to.
    String AccCopyText() const override;
    /// What names the record shown: the first text field beside the picture's.
    String RecordCaption() const;
    Q_INVOKABLE explicit TDBImage(TComponent* AOwner);
    ~TDBImage() override;

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* value);
    const String& DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const String& value) { FDataLink.SetFieldName(value); }
    TField* Field() const { return FDataLink.Field(); }
    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink.SetReadOnly(value); }
    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(TPicture* value) { FPicture->Assign(value); }
    bool AutoDisplay() const { return FAutoDisplay; }
    void SetAutoDisplay(bool value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    bool QuickDraw() const { return FQuickDraw; }
    void SetQuickDraw(bool value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    TFieldDataLink* DataLink() { return &FDataLink; }

    /// Reads the field's picture (without AutoDisplay the control shows the
    /// field's name until this, a double click or Enter).
    void LoadPicture();
    bool PictureLoaded() const { return FPictureLoaded; }
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    void WndProc(TMessage& message) override;

protected:
    void Paint() override;
    void DblClick() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    void Notification(TComponent* component, TOperation operation) override;
    /// Where a picture of this size is drawn inside `client`.
    TRect PictureRect(const TRect& client, int width, int height) const;

private:
    void DataChange();
    void UpdateData();
    void PictureChanged();
    /// Loads `bytes` into `picture`; an unreadable image leaves it empty.
    static void LoadBytes(TPicture* picture, const QByteArray& bytes);

    TFieldDataLink FDataLink;
    std::unique_ptr<TPicture> FPicture;
    bool FAutoDisplay = true;
    bool FStretch = false;
    bool FCenter = true;
    bool FQuickDraw = true;
    TBorderStyle FBorderStyle = bsSingle;
    bool FPictureLoaded = false;
    bool FPictureLoading = false;
};

// ---- TDBCheckBox ---------------------------------------------------------------------

class TDBCheckBox : public TCustomCheckBox {
    Q_OBJECT
    /// Data source that links the control to the dataset holding DataField.
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    /// Name of the field whose value checks or clears the box.
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    /// Keeps the user from changing the value.
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("default:ReadOnly", "False")
    /// Text shown beside the box; an "&" underlines the next character as its accelerator key.
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    /// Field value, or values separated by ";", that check the box.
    Q_PROPERTY(QString ValueChecked READ ValueChecked WRITE SetValueChecked)
    Q_CLASSINFO("default:ValueChecked", "'True'")
    /// Field value, or values separated by ";", that clear the box.
    Q_PROPERTY(QString ValueUnchecked READ ValueUnchecked WRITE SetValueUnchecked)
    Q_CLASSINFO("default:ValueUnchecked", "'False'")
    /// Lets a click cycle through the grayed state as well as checked and unchecked.
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
    Q_CLASSINFO("default:AllowGrayed", "False")
    /// Background colour of the control.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    /// Takes the parent control's colour instead of Color.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "True")
    /// Font of the control's text.
    Q_PROPERTY(TFont* Font READ Font)
    /// Takes the parent control's font instead of Font.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    Q_CLASSINFO("default:TabStop", "True")
public:
    /// In a grid row the box reads as its field's value there.
    String AccCopyText() const override;
    Q_INVOKABLE explicit TDBCheckBox(TComponent* AOwner);
    ~TDBCheckBox() override;

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* value);
    const String& DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const String& value) { FDataLink.SetFieldName(value); }
    TField* Field() const { return FDataLink.Field(); }
    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink.SetReadOnly(value); }
    /// Several accepted texts may be given, separated by ';'; the first is written.
    const String& ValueChecked() const { return FValueChecked; }
    void SetValueChecked(const String& value);
    const String& ValueUnchecked() const { return FValueUnchecked; }
    void SetValueUnchecked(const String& value);
    /// The state follows the field: AllowGrayed only adds grayed to the
    /// clicks, and grayed from code leaves AllowGrayed as it is.
    void SetAllowGrayed(bool value) { StoreAllowGrayed(value); }
    void SetState(TCheckBoxState value);
    TFieldDataLink* DataLink() { return &FDataLink; }

    void WndProc(TMessage& message) override;

protected:
    /// A click: the next state, with the dataset put into edit state.
    void Toggle() override;
    void KeyPress(QChar& key) override;
    void Notification(TComponent* component, TOperation operation) override;
    /// The state the field's value in the current record stands for.
    TCheckBoxState GetFieldState() const;
    void PaintCopy(HDC dc);

private:
    void DataChange();
    void UpdateData();

    TFieldDataLink FDataLink;
    String FValueChecked = QStringLiteral("True");
    String FValueUnchecked = QStringLiteral("False");
};

// ---- TDBNavigator --------------------------------------------------------------------

namespace DBCtrls {
Q_NAMESPACE
enum TNavigateBtn {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh
};
Q_ENUM_NS(TNavigateBtn)
} // namespace DBCtrls
using namespace DBCtrls;

using TButtonSet = TSet<TNavigateBtn>;
using TNavClickEvent = TEvent<TObject*, TNavigateBtn>;

class TDBNavigator;

/// One button of the navigator, drawn as a push button with its glyph.
class TNavButton : public TGraphicControl {
    Q_OBJECT
public:
    TNavButton(TDBNavigator* navigator, TNavigateBtn index);
    TNavigateBtn Index() const { return FIndex; }
    bool Down() const { return FDown; }

    // Accessibility: a push button named after what it does ("Next record").
    TAccRole AccRole() const override { return TAccRole::PushButton; }
    TAccStates AccState() const override;
    int AccActionCount() const override { return 1; }
    String AccActionName(int index) const override { return index == 0 ? kAccPress : ""; }
    void AccDoAction(int index) override;
    /// The name of what button `index` does.
    static String ActionName(TNavigateBtn index);

protected:
    String AccCaption() const override { return ActionName(FIndex); }
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Click() override;

private:
    TDBNavigator* FNavigator;
    TNavigateBtn FIndex;
    bool FDown = false;
};

class TNavDataLink : public TDataLink {
    Q_OBJECT
public:
    explicit TNavDataLink(TDBNavigator* navigator) : FNavigator(navigator) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void EditingChanged() override;

private:
    TDBNavigator* FNavigator;
};

class TDBNavigator : public TCustomControl {
    Q_OBJECT
    /// Data source of the dataset the buttons move through and edit.
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    /// Which navigator buttons are shown.
    Q_PROPERTY(TButtonSet VisibleButtons READ VisibleButtons WRITE SetVisibleButtons)
    Q_CLASSINFO("default:VisibleButtons", "[nbFirst, nbPrior, nbNext, nbLast, nbInsert, "
                                          "nbDelete, nbEdit, nbPost, nbCancel, nbRefresh]")
    /// Asks the user to confirm before the delete button removes a record.
    Q_PROPERTY(bool ConfirmDelete READ ConfirmDelete WRITE SetConfirmDelete)
    Q_CLASSINFO("default:ConfirmDelete", "True")
    /// Shows a tooltip naming each button's action.
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_CLASSINFO("default:ShowHint", "False")
    /// Draws the buttons with a 3D look instead of a flat one.
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    Q_CLASSINFO("default:TabStop", "False")
public:
    Q_INVOKABLE explicit TDBNavigator(TComponent* AOwner);
    ~TDBNavigator() override;

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* value);
    TButtonSet VisibleButtons() const { return FVisibleButtons; }
    void SetVisibleButtons(TButtonSet value);
    bool ConfirmDelete() const { return FConfirmDelete; }
    void SetConfirmDelete(bool value) { FConfirmDelete = value; }
    TNavButton* Buttons(TNavigateBtn index) const { return FButtons[size_t(index)]; }
    TDataLink* DataLink() { return &FDataLink; }

    /// Does what the button `index` stands for, as a click on it does.
    virtual void BtnClick(TNavigateBtn index);

    void WndProc(TMessage& message) override;

    TAccRole AccRole() const override { return TAccRole::ToolBar; }

    /// Told before the navigator acts and after (for a button that did act).
    TNavClickEvent BeforeAction;
    TNavClickEvent OnNavClick;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void BoundsChanged() override;
    void Paint() override;
    String AccCaption() const override { return "Record navigator"; }
    void CreateHandleDone() override;

private:
    friend class TNavDataLink;
    void LayoutButtons();
    void UpdateButtons();

    TNavDataLink FDataLink;
    TButtonSet FVisibleButtons;
    bool FConfirmDelete = true;
    std::vector<TNavButton*> FButtons;
};

/// Registers the data grid and the data-aware controls for form resources.
void RegisterDBCtrlsClasses();
