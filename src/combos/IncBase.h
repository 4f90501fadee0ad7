#pragma once
/// @file
/// The incremental-search combo core: the types every combo shares, the
/// drop-down options, and TCustomIncCombo, the edit with a drawn drop-down
/// button whose text follows the best matching item while the user types.

#include "ButtonEdit.h"
#include "Forms.h"
#include "TextMatch.h"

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
enum TMatchMode { mmPrefix, mmContains, mmWordStart };
Q_ENUM_NS(TMatchMode)
} // namespace IncBase
using namespace IncBase;

/// Fires just before a closed drop-down opens, with the reason.
using TDropDownEvent = TEvent<TObject*, TDropDownState>;

class TCustomIncCombo;

/// How a combo's drop-down is placed, sized and looks. The options hold the
/// values and push them onto the drop-down window whenever it exists.
class TDropDownOptions : public TPersistent {
    Q_OBJECT
    /// Preferred horizontal placement of the drop-down: its left edge on the combo's left edge
    /// (daLeft), or right edge on right edge (daRight). Default: daLeft.
    Q_PROPERTY(IncBase::TDropDownAlignHorizontally AlignHorizontally READ AlignHorizontally WRITE
                   SetAlignHorizontally)
    Q_CLASSINFO("default:AlignHorizontally", "daLeft")
    /// Preferred vertical placement of the drop-down: below the combo (daBottom) or above it
    /// (daTop). Default: daBottom.
    Q_PROPERTY(IncBase::TDropDownAlignVertically AlignVertically READ AlignVertically WRITE
                   SetAlignVertically)
    Q_CLASSINFO("default:AlignVertically", "daBottom")
    /// Background colour of the drop-down; setting it at run time clears ParentColor. Default:
    /// clWindow.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    /// 3D look of the drop-down; setting it at run time clears ParentCtl3D. Default: true.
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    /// Mouse cursor over the drop-down. Default: crDefault.
    Q_PROPERTY(TCursor Cursor READ Cursor WRITE SetCursor)
    Q_CLASSINFO("default:Cursor", "crDefault")
    /// Font of the drop-down; changing it clears ParentFont.
    Q_PROPERTY(TFont* Font READ Font)
    /// Most rows the drop-down shows at once. Default: 7.
    Q_PROPERTY(int MaxRows READ MaxRows WRITE SetMaxRows)
    Q_CLASSINFO("default:MaxRows", "7")
    /// The drop-down takes the combo's colour instead of Color. Default: false.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    /// The drop-down takes the combo's 3D setting instead of Ctl3D. Default: true.
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
    /// The drop-down takes the combo's font instead of Font. Default: true.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    /// Width of the drop-down in pixels; 0 gives it the combo's width when it first opens, -1 every
    /// time it opens. Default: 0.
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

    /// Pushes every setting onto the drop-down; the combo calls it each time
    /// just before it places a closed drop-down.
    virtual void ApplyToDropDown();
    /// Width 0: the combo's default width when the drop-down has none yet;
    /// -1: the combo's default width every time; else that width.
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

/// The base of every incremental-search combo. On the edit with a drop-down
/// button it adds the combo's button face, the keyboard rules, the search
/// cycle and the opening and placing of the drop-down; the subclass supplies
/// the items and the drop-down window through the virtual operations below.
class TCustomIncCombo : public TCustomButtonEdit {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomIncCombo(TComponent* AOwner);

    /// ---- The operations subclasses implement or extend, in contract order
    /// (SetEditRect, GetMargins, GetDisplayText, PaintButton, PaintText,
    /// StopTracking, TrackButton, SetPaintColors, SetNormalColors, CloseUp,
    /// Undo and GetDropDownControl come from TCustomButtonEdit).
    virtual void FindItem(bool force);
    virtual bool ShowMatch();
    virtual void ResetSearch();
    virtual int GetDefaultDropDownWidth();
    virtual void NotifyChange();
    virtual void SyncWithText(bool force);
    virtual void NewItem();
    virtual void CreateDropDown();
    virtual void ShowDropDown(TDropDownState state);
    virtual void HideDropDown();
    virtual void DropDown(TDropDownState state);
    void CloseUp() override;
    void Undo() override;
    TWinControl* GetDropDownControl() override;
    virtual TDropDownOptions* GetDropDownOptions();
    virtual bool HasDropDown();
    virtual bool CanModify();
    /// Takes the match selected in the drop-down as the combo's item and ends
    /// the search (contains and word-start modes).
    virtual void ChooseMatch();
    /// Ends a contains or word-start search without choosing.
    virtual void EndFiltering();
    /// Whether the combo can list the matches of a contains or word-start
    /// search; when it cannot, typing completes by prefix.
    virtual bool CanFilter() { return true; }
    /// Whether a search has a match selected that leaving the combo takes.
    virtual bool HasSelectedMatch() { return false; }

    // ---- Properties (published by the concrete combos).
    TAutoDropDown AutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(TAutoDropDown value) { FAutoDropDown = value; }
    bool CanBeBlank() const { return FCanBeBlank; }
    void SetCanBeBlank(bool value) { FCanBeBlank = value; }
    TShowComboButton ShowComboButton() const { return FShowComboButton; }
    void SetShowComboButton(TShowComboButton value);
    TComboStyle Style() const { return FStyle; }
    void SetStyle(TComboStyle value) { FStyle = value; }
    TMatchMode MatchMode() const { return FMatchMode; }
    void SetMatchMode(TMatchMode value);
    bool IgnoreAccents() const { return FIgnoreAccents; }
    void SetIgnoreAccents(bool value);

    /// The rule typed text is matched by.
    TTextMatch MatchRule() const;
    /// Where typed text matches `candidate` under MatchMode and IgnoreAccents.
    TTextSpan MatchIn(const String& candidate) const;
    /// In contains or word-start mode, the user is typing a search: the edit
    /// keeps the typed text and the drop-down lists the matches.
    bool Filtering() const { return FFiltering; }

    /// Fires before the drop-down opens, with the reason.
    TDropDownEvent OnDropDown;
    /// Fires after the drop-down closed.
    TNotifyEvent OnCloseUp;

    // ---- Search state, read and written by subclasses.
    const String& SearchText() const { return FSearchText; }
    const String& MatchText() const { return FMatchText; }
    bool Found() const { return FFound; }
    bool SyncEnabled() const { return FSyncEnabled; }
    int RowCount() const { return FRowCount; }
    const String& EntryText() const { return FEntryText; }
    const String& LastChangeText() const { return FLastChangeText; }
    const String& LastInternalText() const { return FLastInternalText; }

    /// Length of the common start of `s` and `candidate`, comparing ASCII
    /// letters a to z without regard to case and everything else exactly.
    static int PrefixLength(const String& s, const String& candidate);
    /// `s` is a non-empty prefix of `candidate` (whole: equal to it).
    static bool PrefixMatch(const String& s, const String& candidate, bool whole);

    void WndProc(TMessage& message) override;

protected:
    TButtonShow ButtonShow() const override;
    void DrawButton(HDC dc, const TRect& r) override;
    void DropDownByButton() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    void Change() override;

    /// At the focus's leaving: a search in csIncSearch takes its selected
    /// match; one in csIncSearchEdit leaves the typed text as it is.
    void LeaveSearch();
    /// The core of SyncWithText, run with SyncEnabled already False.
    void SyncWithTextCore(bool force);
    /// Runs `step` with SyncEnabled False, restoring it however `step` ends.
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

    String FSearchText;
    String FMatchText;
    bool FFound = false;
    bool FSyncEnabled = true;
    int FRowCount = 0;
    String FEntryText;
    String FLastChangeText;
    String FLastInternalText;

    bool FFiltering = false;

private:
    void SearchCycle(QChar& key);
    void FilterCycle(QChar& key);

    TAutoDropDown FAutoDropDown = adNever;
    bool FCanBeBlank = false;
    TShowComboButton FShowComboButton = scAlways;
    TComboStyle FStyle = csIncSearch;
    TMatchMode FMatchMode = mmPrefix;
    bool FIgnoreAccents = false;
};

void RegisterIncBaseClasses();
