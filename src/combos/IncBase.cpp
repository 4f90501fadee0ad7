/*
 * Implements the drop-down options and the typing behaviour of the incremental-search combo.
 * TDropDownOptions keeps the colour, Ctl3D, cursor, font, width and alignment of a combo's
 * drop-down, passes each value on to the drop-down control when the combo has one, and keeps
 * Parent* flags that copy the combo's own values instead. TCustomIncCombo turns each keystroke
 * into a search text and asks FindItem for a match in FMatchText. In prefix mode SearchCycle
 * completes the text with the match; in contains and word-start mode FilterCycle edits the text
 * and lists matches in the drop-down. FSearchText, FMatchText, FFound, FFiltering and FSyncEnabled
 * are shared by the search, sync and message paths, and the text is rewritten inside WithoutSync.
 */
#include "IncBase.h"

#include "Grids.h"

#include <algorithm>

// ---- TDropDownOptions -------------------------------------------------------------

TDropDownOptions::TDropDownOptions(TCustomIncCombo* combo)
    : FCombo(combo), FFont(std::make_unique<TFont>()) {
    // Edits to the font's own sub-properties arrive here through OnChange, so they end font
    // inheritance and reach the drop-down.
    FFont->OnChange = [this](TObject* sender) { FontChanged(sender); };
}

TDropDownOptions::~TDropDownOptions() {
    // The font is destroyed after this body runs; with the handler cleared, nothing it does then
    // calls back into these options.
    FFont->OnChange.Clear();
}

// With no combo or no drop-down control, the setters below only record their values for
// ApplyToDropDown.
TWinControl* TDropDownOptions::DropDownControl() const {
    return FCombo ? FCombo->GetDropDownControl() : nullptr;
}

// While the combo is read from a form resource, explicit values leave the Parent* flags alone,
// because the resource stores those flags itself.
bool TDropDownOptions::ComboLoading() const {
    return FCombo && FCombo->ComponentState().Contains(csLoading);
}

void TDropDownOptions::SetColor(TColor value) {
    if (!ComboLoading()) FParentColor = false;
    FColor = value;
    if (TWinControl* d = DropDownControl()) d->SetColor(value);
}

void TDropDownOptions::SetCtl3D(bool value) {
    if (!ComboLoading()) FParentCtl3D = false;
    FCtl3D = value;
    if (TWinControl* d = DropDownControl()) d->SetCtl3D(value);
}

void TDropDownOptions::SetCursor(TCursor value) {
    FCursor = value;
    if (TWinControl* d = DropDownControl()) d->SetCursor(value);
}

// A null font keeps the stored font but still pushes it to the drop-down. Assign also fires
// OnChange, which clears ParentFont unless the combo is loading.
void TDropDownOptions::SetFont(TFont* value) {
    if (value) FFont->Assign(value);
    if (TWinControl* d = DropDownControl()) d->SetFont(FFont.get());
}

// A font of its own ends the inheritance of the combo's font. While the
// combo is read from a form resource the stored ParentFont decides, so that
// sub-properties of Font in the resource do not override it.
void TDropDownOptions::FontChanged(TObject*) {
    if (FSettingFont) return;
    if (!ComboLoading()) FParentFont = false;
    if (TWinControl* d = DropDownControl()) d->SetFont(FFont.get());
}

// Turning the flag on copies the combo's current colour into FColor, so a later ApplyToDropDown
// still shows the inherited colour. Turning it off leaves FColor as it is.
void TDropDownOptions::SetParentColor(bool value) {
    if (value && FCombo) FColor = FCombo->Color();
    if (TWinControl* d = DropDownControl()) {
        if (value && FCombo) d->SetColor(FCombo->Color());
        d->SetParentColor(value);
    }
    FParentColor = value;
}

void TDropDownOptions::SetParentCtl3D(bool value) {
    if (value && FCombo) FCtl3D = FCombo->Ctl3D();
    if (TWinControl* d = DropDownControl()) {
        if (value && FCombo) d->SetCtl3D(FCombo->Ctl3D());
        d->SetParentCtl3D(value);
    }
    FParentCtl3D = value;
}

void TDropDownOptions::SetParentFont(bool value) {
    if (value && FCombo) {
        // FSettingFont makes FontChanged ignore this Assign, which would otherwise clear the very
        // flag being set.
        FSettingFont = true;
        FFont->Assign(FCombo->Font());
        FSettingFont = false;
    }
    if (TWinControl* d = DropDownControl()) {
        if (value && FCombo) d->SetFont(FCombo->Font());
        d->SetParentFont(value);
    }
    FParentFont = value;
}

// FWidth 0 gives the default width only to a drop-down that has no width yet, -1 always gives the
// default width, and any other value is a width in pixels.
void TDropDownOptions::SetWidth(int value) {
    FWidth = value;
    UpdateDropDownWidth();
}

// ShowDropDown calls this before each showing, so values set while the drop-down was hidden take
// effect then.
void TDropDownOptions::ApplyToDropDown() {
    TWinControl* d = DropDownControl();
    if (!d) return;
    // The plain values first, then the parent flags, so that a set flag wins.
    d->SetColor(FColor);
    d->SetCtl3D(FCtl3D);
    d->SetCursor(FCursor);
    d->SetFont(FFont.get());
    SetParentColor(FParentColor);
    SetParentCtl3D(FParentCtl3D);
    SetParentFont(FParentFont);
    UpdateDropDownWidth();
}

void TDropDownOptions::UpdateDropDownWidth() {
    TWinControl* d = DropDownControl();
    if (!d || !FCombo) return;
    switch (FWidth) {
    case 0:
        if (d->Width() == 0) d->SetWidth(FCombo->GetDefaultDropDownWidth());
        break;
    case -1:
        d->SetWidth(FCombo->GetDefaultDropDownWidth());
        break;
    default:
        d->SetWidth(FWidth);
        break;
    }
}

// Alignment and row count are copied as they are. The rest goes through the setters so the
// drop-down follows. The flags come after the values, because SetColor clears FParentColor and the
// source's flag must win.
void TDropDownOptions::Assign(TPersistent* source) {
    auto* other = qobject_cast<TDropDownOptions*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    FAlignHorizontally = other->FAlignHorizontally;
    FAlignVertically = other->FAlignVertically;
    FMaxRows = other->FMaxRows;
    SetColor(other->FColor);
    SetCtl3D(other->FCtl3D);
    SetCursor(other->FCursor);
    SetFont(other->FFont.get());
    SetParentColor(other->FParentColor);
    SetParentCtl3D(other->FParentCtl3D);
    SetParentFont(other->FParentFont);
    SetWidth(other->FWidth);
}

// ---- TCustomIncCombo: construction ------------------------------------------------

TCustomIncCombo::TCustomIncCombo(TComponent* AOwner) : TCustomButtonEdit(AOwner) {
    // The registration function guards itself, so constructing many combos registers the classes
    // once.
    RegisterIncBaseClasses();
    PublishEvent("OnDropDown", OnDropDown);
    PublishEvent("OnCloseUp", OnCloseUp);
}

int TCustomIncCombo::GetDefaultDropDownWidth() {
    // For example, a combo 120 wide with a 1-pixel border gets 122 with new-style controls and 116
    // without.
    if (NewStyleControls()) return Width() + 2 * GetSystemMetrics(SM_CXBORDER);
    return Width() - 4;
}

// ---- The button -------------------------------------------------------------------

TCustomButtonEdit::TButtonShow TCustomIncCombo::ButtonShow() const {
    // The cast below relies on the scNever, scAlways and scFocused constants having the same
    // numbers as TButtonShow.
    static_assert(int(TButtonShow::Never) == scNever && int(TButtonShow::Always) == scAlways &&
                  int(TButtonShow::Focused) == scFocused);
    return TButtonShow(int(FShowComboButton));
}

void TCustomIncCombo::DrawButton(HDC dc, const TRect& r) {
    unsigned state = DFCS_SCROLLCOMBOBOX;
    // The button is drawn disabled when there is no drop-down or the combo is disabled, and sunken
    // and flat while pressed.
    if (!HasDropDown() || !Enabled())
        state |= DFCS_INACTIVE;
    else if (Pressed())
        state |= DFCS_PUSHED | DFCS_FLAT;
    DrawFrameControl(dc, r, DFC_SCROLL, state);
}

void TCustomIncCombo::SetShowComboButton(TShowComboButton value) {
    // The edit area is recomputed because the setting decides whether room is kept for the button.
    FShowComboButton = value;
    SetEditRect();
    Invalidate();
}

// ---- Search -----------------------------------------------------------------------

int TCustomIncCombo::PrefixLength(const String& s, const String& candidate) {
    // Only a to z are folded to upper case; every other character must match exactly. For example,
    // "ap" against "Apple" gives 2, and "é" against "É" gives 0.
    const int n = int(std::min(s.size(), candidate.size()));
    const QChar* a = s.constData();
    const QChar* b = candidate.constData();
    int i = 0;
    for (; i < n; ++i) {
        ushort x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'a' && x <= 'z') x = ushort(x - 32);
        if (y >= 'a' && y <= 'z') y = ushort(y - 32);
        if (x != y) break;
    }
    return i;
}

bool TCustomIncCombo::PrefixMatch(const String& s, const String& candidate, bool whole) {
    const int len = PrefixLength(s, candidate);
    // The match must be non-empty and cover all of s; with whole set it must also cover all of
    // candidate. For example, "app" matches "Apple" but not as a whole item, and an empty s never
    // matches.
    return len > 0 && len == s.size() && (!whole || len == candidate.size());
}

void TCustomIncCombo::FindItem(bool) {
}

// ---- Contains and word-start matching ---------------------------------------------

void TCustomIncCombo::SetMatchMode(TMatchMode value) {
    // Changing the rule ends any filtering and closes the drop-down, because its list was built
    // under the old rule.
    if (value == FMatchMode) return;
    EndFiltering();
    FMatchMode = value;
}

void TCustomIncCombo::SetIgnoreAccents(bool value) {
    if (value == FIgnoreAccents) return;
    EndFiltering();
    FIgnoreAccents = value;
}

// Any mode other than contains or word-start searches by prefix.
TTextMatch TCustomIncCombo::MatchRule() const {
    switch (FMatchMode) {
    case mmContains:
        return TTextMatch::Contains;
    case mmWordStart:
        return TTextMatch::WordStart;
    default:
        return TTextMatch::Prefix;
    }
}

TTextSpan TCustomIncCombo::MatchIn(const String& candidate) const {
    return FindTextMatch(candidate, FSearchText, MatchRule(), FIgnoreAccents);
}

void TCustomIncCombo::ChooseMatch() {
    FFiltering = false;
}

void TCustomIncCombo::LeaveSearch() {
    if (!FFiltering) return;
    // Leaving a csIncSearch filter with a match selected takes that match; otherwise the filter
    // ends and the text stays as typed.
    if (FStyle == csIncSearch && HasSelectedMatch())
        ChooseMatch();
    else
        EndFiltering();
}

void TCustomIncCombo::EndFiltering() {
    if (!FFiltering) return;
    // The flag is cleared before CloseUp, so nothing reached from closing sees filtering still
    // running.
    FFiltering = false;
    if (DroppedDown()) CloseUp();
}

bool TCustomIncCombo::ShowMatch() {
    if (!PrefixMatch(FSearchText, FMatchText, false)) return false;
    const int len = PrefixLength(FSearchText, FMatchText);
    // For example, with search "ap" and match "Apple", the text becomes "Apple" with the selection
    // running from 5 to 2, so "ple" is selected. The typed letters take the item's case.
    SetText(FMatchText);
    // The completion selected, the caret after the typed prefix.
    Perform(EM_SETSEL, WPARAM(FMatchText.size()), LPARAM(len));
    Perform(EM_SCROLLCARET);
    return true;
}

// Run on entering the combo. FEntryText is the text that Undo restores.
void TCustomIncCombo::ResetSearch() {
    FModified = false;
    FEntryText = Text();
    FSyncEnabled = true;
    FFound = true;
    FSearchText = Text();
    FMatchText.clear();
}

void TCustomIncCombo::NotifyChange() {
    const String text = Text();
    // OnChange fires only when the text differs from the text last notified, so setting the same
    // text twice fires it once.
    if (text != FLastChangeText) OnChange(this);
    FLastChangeText = Text();
}

void TCustomIncCombo::SyncWithText(bool force) {
    if (!FSyncEnabled) return;
    // Does nothing while sync is disabled, so text written by the search itself is not searched
    // again.
    WithoutSync([&] { SyncWithTextCore(force); });
}

void TCustomIncCombo::SyncWithTextCore(bool force) {
    FSearchText = Text();
    FindItem(force || FStyle == csIncSearch);
    // An empty text is a value of its own when the combo may be blank.
    FFound = PrefixMatch(FSearchText, FMatchText, true) || (FSearchText.isEmpty() && FCanBeBlank);
    // A forced sync, as on entering the combo, keeps a text that is no item and leaves it unfound.
    if (!FFound && FStyle == csIncSearch && !FMatchText.isEmpty() && !force) {
        // Text pasted or set from outside that is no item becomes the best one.
        FFound = true;
        SetText(FMatchText);
        SelectAll();
    }
}

void TCustomIncCombo::NewItem() {
}

void TCustomIncCombo::Change() {
    // Text set while loading or designing is neither searched nor reported.
    if (ComponentState().Contains(csLoading) || Designing()) return;
    if (FSyncEnabled) {
        WithoutSync([&] {
            SyncWithTextCore(false);
            NotifyChange();
        });
    } else {
        // With sync off, the change came from the combo's own rewriting; only its text is
        // recorded.
        FLastInternalText = Text();
    }
}

void TCustomIncCombo::Undo() {
    // Any filter ends first, so its drop-down closes before the entry text comes back.
    EndFiltering();
    SetText(FEntryText);
    FModified = false;
    SelectAll();
}

namespace {
// The grid's published Boolean "ReadOnly"; a grid without one is not
// read-only.
bool GridReadOnly(const TWinControl* grid) {
    // Only a published property that exists and is Boolean counts; a ReadOnly of any other type is
    // ignored.
    const QMetaProperty readOnly = GetPropInfo(grid, QStringLiteral("ReadOnly"));
    return readOnly.isValid() && readOnly.metaType() == QMetaType::fromType<bool>() &&
           readOnly.read(grid).toBool();
}

// The grid's options allow editing. Asked through the grid itself: a data
// grid publishes its own option set (dgEditing) under the same name, and
// keeps the plain grid's goEditing in step with it.
bool GridAllowsEditing(const TWinControl* grid) {
    const auto* g = qobject_cast<const TCustomGrid*>(grid);
    return g && g->TCustomGrid::Options().Contains(goEditing);
}
} // namespace

bool TCustomIncCombo::CanModify() {
    if (ReadOnly()) return false;
    // Inside a grid, the grid's ReadOnly and editing option decide as well as the combo's own
    // ReadOnly.
    if (!ParentIsGrid()) return true;
    const TWinControl* grid = Parent();
    return !GridReadOnly(grid) && GridAllowsEditing(grid);
}

// ---- The drop-down ----------------------------------------------------------------

void TCustomIncCombo::CreateDropDown() {
}

TWinControl* TCustomIncCombo::GetDropDownControl() {
    return nullptr;
}

TDropDownOptions* TCustomIncCombo::GetDropDownOptions() {
    return nullptr;
}

bool TCustomIncCombo::HasDropDown() {
    return GetDropDownControl() != nullptr;
}

void TCustomIncCombo::DropDown(TDropDownState state) {
    // The drop-down is created on first use. OnDropDown fires only when a control exists and is
    // hidden, so not again while it is already open.
    if (!GetDropDownControl()) CreateDropDown();
    TWinControl* d = GetDropDownControl();
    if (d && !d->Visible()) OnDropDown(this, state);
    ShowDropDown(state);
}

void TCustomIncCombo::ShowDropDown(TDropDownState) {
    TWinControl* d = GetDropDownControl();
    TDropDownOptions* o = GetDropDownOptions();
    // An open drop-down is left alone, so its options are not applied again while it shows.
    if (!d || !o || d->Visible()) return;
    o->ApplyToDropDown();
    ShowDropDownWindow(d, o->AlignVertically() == daTop, o->AlignHorizontally() == daRight);
}

void TCustomIncCombo::HideDropDown() {
    TWinControl* d = GetDropDownControl();
    const bool shown = d && d->Visible();
    if (d) d->SetVisible(false);
    // FRowCount is reset even when nothing was shown; the accessibility notice goes out only for a
    // real hiding.
    FRowCount = 0;
    if (shown) AccNotify(TAccEvent::StateChanged);
}

void TCustomIncCombo::CloseUp() {
    TWinControl* d = GetDropDownControl();
    // OnCloseUp fires only when a visible drop-down actually closes.
    if (!d || !d->Visible()) return;
    OnCloseUp(this);
    HideDropDown();
}

void TCustomIncCombo::DropDownByButton() {
    DropDown(dsUser);
}

// ---- Keyboard ---------------------------------------------------------------------

void TCustomIncCombo::KeyDown(WORD& key, TShiftState shift) {
    TCustomButtonEdit::KeyDown(key, shift);
    // A key set to 0 is consumed. In csIncSearch, Backspace and Insert never reach the edit;
    // Backspace comes back as character 8 in KeyPress.
    switch (key) {
    case 0:
    case VK_TAB:
        return;
    case VK_BACK:
    case VK_INSERT:
        if (FStyle == csIncSearch) key = 0;
        break;
    case VK_DELETE:
        // Delete passes in csIncSearch only when the combo may be blank and the whole text is
        // selected, which blanks it.
        if (FStyle == csIncSearch && !(FCanBeBlank && SelLength() == Text().size())) key = 0;
        break;
    default:
        break;
    }
    // When the combo cannot be modified, every key except Tab is cleared, including the arrows.
    if (!CanModify()) key = 0;
}

void TCustomIncCombo::KeyPress(QChar& key) {
    // Enter takes the match selected in the drop-down of a search.
    if (key.unicode() == 13 && FFiltering && DroppedDown() && CanModify()) ChooseMatch();
    TCustomButtonEdit::KeyPress(key);
    const ushort k = key.unicode();
    // Every printable character searches, not only the 8-bit ones.
    if (k == 8 || (k >= 32 && k != 127)) SearchCycle(key);
}

void TCustomIncCombo::SearchCycle(QChar& key) {
    if (!CanModify()) {
        key = QChar();
        return;
    }
    if (!FSyncEnabled) return;
    if (FMatchMode != mmPrefix && CanFilter()) {
        FilterCycle(key);
        return;
    }
    // For example, in csIncSearch with text "Apple" and "ple" selected (SelStart 2), Backspace
    // moves the caret to 1 and the cut below leaves "A", while typing 'r' gives "Apr".
    const bool backspace = key.unicode() == 8;
    if (backspace) {
        // In csIncSearchEdit, Backspace is left to the edit itself.
        if (FStyle == csIncSearchEdit) return;
        const int start = SelStart();
        if (start <= 0) {
            if (FCanBeBlank) {
                NotifyChange();
                return;
            }
            Perform(EM_SETSEL, 0, 0);
        } else {
            Perform(EM_SETSEL, WPARAM(start - 1), LPARAM(start - 1));
        }
    }
    const int selStart = SelStart();
    int cut;
    if (FStyle == csIncSearch) {
        // With the caret at the start, the whole text is selected and cut, so the typed character
        // replaces all of it.
        if (selStart == 0) Perform(EM_SETSEL, WPARAM(Text().size()), 0);
        cut = int(Text().size()) - selStart;
    } else {
        cut = SelLength();
    }
    WithoutSync([&] {
        String search = Text();
        search.remove(selStart, cut);
        if (!backspace) search.insert(selStart, key);
        if (CharCase() != ecNormal) {
            const bool upper = CharCase() == ecUpperCase;
            for (QChar& c : search) {
                const ushort u = c.unicode();
                if (upper && u >= 'a' && u <= 'z') c = QChar(ushort(u - 32));
                if (!upper && u >= 'A' && u <= 'Z') c = QChar(ushort(u + 32));
            }
        }
        // A MaxLength of 0 means no limit; a search past the limit drops the key.
        if (MaxLength() != 0 && search.size() > MaxLength()) {
            key = QChar();
            return;
        }
        FSearchText = search;
        FindItem(true);
        if (FAutoDropDown == adChanged) DropDown(dsChanged);
        FFound = ShowMatch();
        // When the match was shown, or the style is csIncSearch, the key is consumed because the
        // text was already set; in csIncSearchEdit an unmatched key goes on to the edit.
        if (FFound || FStyle == csIncSearch) {
            key = QChar();
            if (FFound) {
                NotifyChange();
            } else {
                // No item starts so: the key is dropped, silently. The text
                // counts as found only when it still is an item; a text that
                // was none stays unfound, so that leaving it takes nothing.
                FSearchText = Text();
                FindItem(true);
                FFound = PrefixMatch(FSearchText, FMatchText, true) ||
                         (FSearchText.isEmpty() && FCanBeBlank);
            }
        } else if (ParentIsGrid()) {
            NotifyChange();
        }
    });
}

// A keystroke in contains or word-start mode edits the text as in a plain
// edit; the new text is searched, and the drop-down lists what matches.
// Nothing completes the text: the user chooses a match with the arrows and
// Enter, or the mouse. In csIncSearch a keystroke that leaves nothing to
// choose is dropped, as in prefix mode.
void TCustomIncCombo::FilterCycle(QChar& key) {
    // For example, with text "pear" and the caret at 4, Backspace gives start 3 and cut 1, so the
    // search becomes "pea".
    const bool backspace = key.unicode() == 8;
    int start = SelStart(), cut = SelLength();
    if (backspace && cut == 0) {
        if (start == 0) {
            key = QChar();
            return;
        }
        --start;
        cut = 1;
    }
    WithoutSync([&] {
        String search = Text();
        search.remove(start, cut);
        if (!backspace) {
            QChar typed = key;
            if (CharCase() == ecUpperCase) typed = typed.toUpper();
            if (CharCase() == ecLowerCase) typed = typed.toLower();
            search.insert(start, typed);
        }
        // Too long, or empty where the combo may not be blank: the key is
        // dropped, as a key that leaves nothing to choose.
        if ((MaxLength() != 0 && search.size() > MaxLength()) ||
            (search.isEmpty() && FStyle == csIncSearch && !FCanBeBlank)) {
            key = QChar();
            return;
        }
        const String previous = FSearchText;
        const bool wasFiltering = FFiltering;
        FSearchText = search;
        FFiltering = !search.isEmpty();
        FindItem(true);
        if (FFiltering && FMatchText.isEmpty() && FStyle == csIncSearch) {
            // Nothing matches: the key is dropped and the last search stays.
            FSearchText = previous;
            FFiltering = wasFiltering;
            FindItem(true);
            key = QChar();
            return;
        }
        key = QChar();
        SetText(search);
        // The caret goes after the inserted character, or stays where the deletion happened.
        const int caret = backspace ? start : start + 1;
        Perform(EM_SETSEL, WPARAM(caret), LPARAM(caret));
        // Only an emptied text counts as found, and only when it may be blank or the style is
        // csIncSearchEdit. A non-empty filter text is no choice until a match is taken.
        FFound = !FFiltering && (FCanBeBlank || FStyle == csIncSearchEdit);
        if (FFiltering && !FMatchText.isEmpty())
            DropDown(dsChanged);
        else if (DroppedDown())
            CloseUp();
        if (FStyle == csIncSearchEdit || FFound) NotifyChange();
    });
}

// ---- Messages ---------------------------------------------------------------------

void TCustomIncCombo::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_PASTE:
        // The user cannot change a combo that cannot be modified, not even
        // through the clipboard.
        if (!CanModify()) return;
        // After a paste, the search text is empty until the next sync or keystroke.
        FSearchText.clear();
        break;
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
        // Cut, clear and undo are refused in the same way as paste, so the clipboard and undo
        // paths follow CanModify.
        if (!CanModify()) return;
        break;
    case CM_ENTER:
        // On entering, the search restarts from the current text, and the forced sync keeps that
        // text even when it is no item.
        ResetSearch();
        SyncWithText(true);
        if (FAutoDropDown == adFocused) DropDown(dsFocused);
        if (AutoSelect()) SelectAll();
        // Setting the button mode to its own value recomputes the edit area and repaints, so the
        // button shows for the focused state.
        SetShowComboButton(FShowComboButton);
        if (!WindowFocused() && CanFocus()) SetFocus();
        break;
    case CM_EXIT:
        // The button is released and hidden before the base class handles the exit; then the combo
        // hides itself in a grid or repaints.
        FModified = false;
        HideFocusedButton();
        ReleaseButton();
        TCustomButtonEdit::WndProc(m);
        HideInGridOrRepaint();
        return;
    case CM_FONTCHANGED:
        TCustomButtonEdit::WndProc(m);
        // Setting ParentFont again copies the combo's new font to a drop-down that follows it; the
        // colour and Ctl3D cases below do the same.
        if (TDropDownOptions* o = GetDropDownOptions(); o && o->ParentFont())
            o->SetParentFont(true);
        return;
    case CM_COLORCHANGED:
        TCustomButtonEdit::WndProc(m);
        if (TDropDownOptions* o = GetDropDownOptions(); o && o->ParentColor())
            o->SetParentColor(true);
        return;
    case CM_CTL3DCHANGED:
        TCustomButtonEdit::WndProc(m);
        if (TDropDownOptions* o = GetDropDownOptions(); o && o->ParentCtl3D())
            o->SetParentCtl3D(true);
        return;
    default:
        break;
    }
    TCustomButtonEdit::WndProc(m);
}

void RegisterIncBaseClasses() {
    // The guard keeps registration to once, however many combos call it.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterEditClasses();
}
