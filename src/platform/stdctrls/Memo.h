#pragma once
/// @file
/// The multi-line edit on QPlainTextEdit. Lines is a string list view of the
/// text: reading it reads the widget, changing it changes the widget.
///
/// TCustomMemo offers the edit API of TCustomEdit (selection, clipboard,
/// ReadOnly, Modified, OnChange, the EM_ selection messages) but derives from
/// TWinControl: TCustomEdit's accessors are bound to a QLineEdit.

#include "Controls.h"
#include "StdTypes.h"

#include <memory>

class QPlainTextEdit;
class TCustomMemo;

class TMemoStrings : public TStrings {
    Q_OBJECT
public:
    explicit TMemoStrings(TCustomMemo* memo) : FMemo(memo) {}

    int Count() const override { return int(Lines().size()); }
    String Get(int index) const override;
    void Put(int index, const String& s) override;
    void Insert(int index, const String& s) override;
    void Delete(int index) override;
    void Clear() override;

protected:
    /// A batch of changes (SetText, Assign) reaches the memo once, at its end.
    void SetUpdateState(bool updating) override;

private:
    QStringList Lines() const;
    void Store(const QStringList& lines);

    TCustomMemo* FMemo;
    bool FUpdating = false;
    QStringList FPending;
};

class TCustomMemo : public TWinControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;

    TStrings* Lines() const { return FLines.get(); }
    void SetLines(TStrings* value) { FLines->Assign(value); }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool value) { FWantReturns = value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool value) { FWantTabs = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    bool Modified() const;
    void SetModified(bool value);

    /// Selection starts are 0-based (characters before the caret).
    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    String SelText() const;
    void SetSelText(const String& value);
    void SelectAll() { Perform(EM_SETSEL, 0, -1); }
    void ClearSelection() { Perform(WM_CLEAR); }
    void Clear() { SetText(String()); }
    void CopyToClipboard() { Perform(WM_COPY); }
    void CutToClipboard() { Perform(WM_CUT); }
    void PasteFromClipboard() { Perform(WM_PASTE); }

    // Accessibility: a text of several lines with a caret and a selection.
    TAccRole AccRole() const override { return TAccRole::Text; }
    TAccStates AccState() const override;
    bool AccHasText() const override { return true; }
    String AccText() const override { return Text(); }
    int AccCaret() const override;
    void AccSelection(int& start, int& length) const override;
    void AccSetSelection(int start, int length) override;

    QPlainTextEdit* TextEdit() const;
    void WndProc(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

    TNotifyEvent OnChange;

protected:
    QWidget* CreateWindowHandle(const TCreateParams& params) override;
    void CreateHandleDone() override;
    String GetText() const override;
    void TextChanged() override;
    virtual void Change();

private:
    void ApplyOptions();

    std::unique_ptr<TMemoStrings> FLines;
    TAlignment FAlignment = taLeftJustify;
    TScrollStyle FScrollBars = ssNone;
    bool FWordWrap = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
    bool FReadOnly = false;
    TBorderStyle FBorderStyle = bsSingle;
    bool FModified = false;
};

class TMemo : public TCustomMemo {
    Q_OBJECT
    /// The text, one string per line.
    Q_PROPERTY(TStrings* Lines READ Lines)
    /// Horizontal alignment of the lines.
    Q_PROPERTY(Classes::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_CLASSINFO("default:Alignment", "taLeftJustify")
    /// Which scroll bars are shown: none, horizontal, vertical or both.
    Q_PROPERTY(StdTypes::TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_CLASSINFO("default:ScrollBars", "ssNone")
    /// Wraps lines that are too long at word boundaries.
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_CLASSINFO("default:WordWrap", "True")
    /// Lets Enter insert a line break instead of pressing the form's default button.
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE SetWantReturns)
    Q_CLASSINFO("default:WantReturns", "True")
    /// Lets Tab insert a tab character instead of moving the focus.
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE SetWantTabs)
    Q_CLASSINFO("default:WantTabs", "False")
    /// Keeps the user from changing the value.
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("default:ReadOnly", "False")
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
    /// Draws the control with a sunken 3D look instead of a flat one.
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    /// Takes the parent control's Ctl3D setting.
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TMemo(TComponent* AOwner);
};
