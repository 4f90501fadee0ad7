#pragma once
// The incremental-search combo core: the types every combo shares, the
// drop-down options, and TCustomIncCombo, the edit with a drawn drop-down
// button whose text follows the best matching item while the user types.

#include "Edit.h"
#include "Forms.h"
#include "Gdi.h"
#include "WinApi.h"

#include <memory>

namespace IncBase {
Q_NAMESPACE
enum TAutoDropDown { adNever, adFocused, adChanged };
Q_ENUM_NS(TAutoDropDown)
enum TShowComboButton { scNever, scAlways, scFocused };
Q_ENUM_NS(TShowComboButton)
enum TComboStyle { csIncSearch, csIncSearchEdit };
Q_ENUM_NS(TComboStyle)
enum TDropDownAlignHorizontally { daLeft, daRight };
Q_ENUM_NS(TDropDownAlignHorizontally)
enum TDropDownAlignVertically { daTop, daBottom };
Q_ENUM_NS(TDropDownAlignVertically)
enum TDropDownState { dsChanged, dsFocused, dsUser };
Q_ENUM_NS(TDropDownState)
} // namespace IncBase
using namespace IncBase;

// Fires just before a closed drop-down opens, with the reason.
using TDropDownEvent = TEvent<TObject*, TDropDownState>;

class TCustomIncCombo;

// How a combo's drop-down is placed, sized and looks. The options hold the
// values and push them onto the drop-down window whenever it exists.
class TDropDownOptions : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(IncBase::TDropDownAlignHorizontally AlignHorizontally READ AlignHorizontally WRITE
                   SetAlignHorizontally)
    Q_CLASSINFO("default:AlignHorizontally", "daLeft")
    Q_PROPERTY(IncBase::TDropDownAlignVertically AlignVertically READ AlignVertically WRITE
                   SetAlignVertically)
    Q_CLASSINFO("default:AlignVertically", "daBottom")
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    Q_PROPERTY(TCursor Cursor READ Cursor WRITE SetCursor)
    Q_CLASSINFO("default:Cursor", "crDefault")
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(int MaxRows READ MaxRows WRITE SetMaxRows)
    Q_CLASSINFO("default:MaxRows", "7")
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_CLASSINFO("default:Width", "0")
public:
    explicit TDropDownOptions(TCustomIncCombo* combo);
    ~TDropDownOptions() override;

    TDropDownAlignHorizontally AlignHorizontally() const { return FAlignHorizontally; }
    void SetAlignHorizontally(TDropDownAlignHorizontally value) { FAlignHorizontally = value; }
    TDropDownAlignVertically AlignVertically() const { return FAlignVertically; }
    void SetAlignVertically(TDropDownAlignVertically value) { FAlignVertically = value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value);
    int MaxRows() const { return FMaxRows; }
    void SetMaxRows(int value) { FMaxRows = value; }
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool value);
    bool ParentFont() const { return FParentFont; }
    // The ParentFont setter.
    virtual void SetParentFont(bool value);
    int Width() const { return FWidth; }
    void SetWidth(int value);

    TCustomIncCombo* Combo() const { return FCombo; }

    // Pushes every setting onto the drop-down; the combo calls it each time
    // just before it places a closed drop-down.
    virtual void ApplyToDropDown();
    // Width 0: the combo's default width when the drop-down has none yet;
    // -1: the combo's default width every time; else that width.
    void UpdateDropDownWidth();

    void Assign(TPersistent* source) override;

protected:
    void FontChanged(TObject* sender);
    TWinControl* DropDownControl() const;
    bool ComboLoading() const;

private:
    TCustomIncCombo* FCombo;
    TDropDownAlignHorizontally FAlignHorizontally = daLeft;
    TDropDownAlignVertically FAlignVertically = daBottom;
    TColor FColor = clWindow;
    bool FCtl3D = true;
    TCursor FCursor = crDefault;
    std::unique_ptr<TFont> FFont;
    int FMaxRows = 7;
    bool FParentColor = false;
    bool FParentCtl3D = true;
    bool FParentFont = true;
    int FWidth = 0;
    bool FSettingFont = false;
};

// The base of every incremental-search combo. It owns the button, the
// painting, the keyboard rules, the search cycle and the opening and placing
// of the drop-down; the subclass supplies the items and the drop-down window
// through the virtual operations below.
class TCustomIncCombo : public TCustomEdit {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomIncCombo(TComponent* AOwner);
    ~TCustomIncCombo() override;

    // ---- The operations subclasses implement or extend, in contract order.
    virtual void SetEditRect();
    virtual void FindItem(bool force);
    virtual bool ShowMatch();
    virtual void ResetSearch();
    virtual void GetMargins(TPoint& margins);
    virtual int GetDefaultDropDownWidth();
    virtual void GetDisplayText(bool paintCopy, String& s);
    virtual void NotifyChange();
    virtual void SyncWithText(bool force);
    virtual void NewItem();
    virtual void PaintButton(HDC dc);
    virtual void PaintText(const TRect& r, const TPoint& margins, const String& s);
    virtual void CreateDropDown();
    virtual void ShowDropDown(TDropDownState state);
    virtual void HideDropDown();
    virtual void StopTracking();
    virtual bool TrackButton(int x, int y);
    virtual void SetPaintColors();
    virtual void SetNormalColors();
    virtual void DropDown(TDropDownState state);
    virtual void CloseUp();
    virtual void Undo();
    virtual TWinControl* GetDropDownControl();
    virtual TDropDownOptions* GetDropDownOptions();
    virtual bool HasDropDown();
    virtual bool CanModify();

    // ---- Properties (published by the concrete combos).
    TAutoDropDown AutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(TAutoDropDown value) { FAutoDropDown = value; }
    TCursor ButtonCursor() const { return FButtonCursor; }
    void SetButtonCursor(TCursor value) { FButtonCursor = value; }
    bool CanBeBlank() const { return FCanBeBlank; }
    void SetCanBeBlank(bool value) { FCanBeBlank = value; }
    // The combo's own read-only flag; the edit underneath stays editable.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    TShowComboButton ShowComboButton() const { return FShowComboButton; }
    void SetShowComboButton(TShowComboButton value);
    TComboStyle Style() const { return FStyle; }
    void SetStyle(TComboStyle value) { FStyle = value; }

    TDropDownEvent OnDropDown;
    TNotifyEvent OnCloseUp;

    // ---- Search state, read and written by subclasses.
    const String& SearchText() const { return FSearchText; }
    const String& MatchText() const { return FMatchText; }
    bool Found() const { return FFound; }
    bool IsModified() const { return FModified; }
    bool SyncEnabled() const { return FSyncEnabled; }
    int RowCount() const { return FRowCount; }
    const String& EntryText() const { return FEntryText; }
    const String& LastChangeText() const { return FLastChangeText; }
    const String& LastInternalText() const { return FLastInternalText; }
    int TextHeight() const { return FTextHeight; }
    int ButtonWidth() const { return FButtonWidth; }
    const TRect& ButtonRect() const { return FButtonRect; }
    bool Pressed() const { return FPressed; }
    bool Tracking() const { return FTracking; }

    // The drop-down exists and is shown.
    bool DroppedDown();
    // The button is drawn now (ShowComboButton, focus, design time, copy).
    bool ButtonVisible() const;
    // The parent is a grid (any TCustomGrid).
    bool ParentIsGrid() const;

    // Length of the common start of `s` and `candidate`, comparing ASCII
    // letters a to z without regard to case and everything else exactly.
    static int PrefixLength(const String& s, const String& candidate);
    // `s` is a non-empty prefix of `candidate` (whole: equal to it).
    static bool PrefixMatch(const String& s, const String& candidate, bool whole);

    void WndProc(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    void Change() override;

    // The core of SyncWithText, run with SyncEnabled already False.
    void SyncWithTextCore(bool force);
    void SetPressed(bool value);
    // Runs `step` with SyncEnabled False, restoring it however `step` ends.
    template <class F> void WithoutSync(F&& step) {
        const bool saved = FSyncEnabled;
        FSyncEnabled = false;
        try {
            step();
        } catch (...) {
            FSyncEnabled = saved;
            throw;
        }
        FSyncEnabled = saved;
    }

    TCanvas* Canvas() const { return FCanvas.get(); }
    // The text area inside the edit's border, where the classic client area
    // is; the combo's geometry is computed there.
    int EdgeWidth() const;
    TRect InnerClientRect() const;
    TPoint InnerClientOrigin() const;

    String FSearchText;
    String FMatchText;
    bool FFound = false;
    bool FModified = false;
    bool FSyncEnabled = true;
    int FRowCount = 0;
    String FEntryText;
    String FLastChangeText;
    String FLastInternalText;
    int FTextHeight = 0;

private:
    void SearchCycle(QChar& key);
    void PaintCombo(HDC dc, bool paintCopy);
    void MouseDownMessage(TMessage& m);
    void MouseMoveMessage(TMessage& m);
    TRect ButtonHitRect() const;
    bool WindowFocused() const;
    bool Designing() const;
    void InstallColorProc();
    void RemoveColorProc();

    TAutoDropDown FAutoDropDown = adNever;
    TCursor FButtonCursor = crDefault;
    bool FCanBeBlank = false;
    bool FReadOnly = false;
    TShowComboButton FShowComboButton = scAlways;
    TComboStyle FStyle = csIncSearch;
    int FButtonWidth = 0;
    TRect FButtonRect;
    bool FPressed = false;
    bool FTracking = false;
    bool FExiting = false;
    std::unique_ptr<TCanvas> FCanvas;
    TWndMethod FPreviousWindowProc;
    bool FColorProcInstalled = false;
};

void RegisterIncBaseClasses();
