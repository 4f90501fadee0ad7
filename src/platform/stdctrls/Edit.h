#pragma once
/// @file
/// The single-line edit on QLineEdit, with the classic edit messages.

#include "Controls.h"

class QLineEdit;

namespace StdCtrls {
Q_NAMESPACE
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
Q_ENUM_NS(TEditCharCase)
} // namespace StdCtrls
using namespace StdCtrls;

class TCustomEdit : public TWinControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomEdit(TComponent* AOwner);
    ~TCustomEdit() override;

    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool value) { FHideSelection = value; }
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    QChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(QChar value);
    bool Modified() const;
    void SetModified(bool value);

    /// Selection starts are 0-based (characters before the caret).
    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    String SelText() const;
    void SetSelText(const String& value);
    void SelectAll();
    void ClearSelection();
    void Clear();
    void Undo();
    void CopyToClipboard() { Perform(WM_COPY); }
    void CutToClipboard() { Perform(WM_CUT); }
    void PasteFromClipboard() { Perform(WM_PASTE); }

    void WndProc(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

    // Accessibility: an editable text with a caret and a selection.
    TAccRole AccRole() const override { return TAccRole::Text; }
    TAccStates AccState() const override;
    String AccValue() const override { return Text(); }
    bool AccHasText() const override { return true; }
    String AccText() const override { return Text(); }
    int AccCaret() const override;
    void AccSelection(int& start, int& length) const override;
    void AccSetSelection(int start, int length) override;

    TNotifyEvent OnChange;

    QLineEdit* LineEdit() const;

protected:
    QWidget* CreateWindowHandle(const TCreateParams& params) override;
    void CreateHandleDone() override;
    String GetText() const override;
    void TextChanged() override;
    /// Called on every change of the text (the edit's change notification).
    virtual void Change();
    void DoEnter() override;
    void AdjustHeight();

private:
    void ApplyFormatRect();
    /// Characters the user may still type or paste under MaxLength.
    int RoomForTyping() const;
    void ApplyEditColors();
    String ApplyCase(const String& s) const;

    bool FAutoSelect = true;
    bool FAutoSize = true;
    TBorderStyle FBorderStyle = bsSingle;
    TEditCharCase FCharCase = ecNormal;
    bool FHideSelection = true;
    int FMaxLength = 0;
    bool FReadOnly = false;
    QChar FPasswordChar;
    bool FModified = false;
    bool FHasFormatRect = false;
    TRect FFormatRect;
    bool FApplyingColors = false;
};

class TEdit : public TCustomEdit {
    Q_OBJECT
    /// Text in the edit field.
    Q_PROPERTY(QString Text READ Text WRITE SetText)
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
    /// Draws the control with a sunken 3D look instead of a flat one.
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    /// Takes the parent control's Ctl3D setting.
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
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
    /// Keeps the user from changing the value.
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("default:ReadOnly", "False")
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TEdit(TComponent* AOwner);
};

void RegisterEditClasses();
