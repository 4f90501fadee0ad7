/*
 * Implements a single-line edit on QLineEdit, with the classic edit messages (EM_SETSEL,
 * EM_REPLACESEL, EM_SETRECT, WM_PASTE and others) carried out in DefaultHandler against the
 * widget. Selection, text and clipboard methods go through Perform, so a descendant's WndProc sees
 * them before the widget acts. Settings live in fields and are copied to a new widget in
 * CreateHandleDone; a text change in the widget comes back as CN_COMMAND with EN_CHANGE and fires
 * OnChange unless loading. MaxLength is not given to QLineEdit: RoomForTyping checks it when a
 * character is typed or text is pasted. The formatting rectangle becomes text margins, and the
 * CN_CTLCOLOREDIT colours become the palette.
 */
#include "Edit.h"

#include "EditCommands.h"
#include "Forms.h"
#include "WindowHost.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// The limit given to QLineEdit, and what RoomForTyping returns when no limit applies.
constexpr int kUnlimitedLength = 32767;
// QLineEdit keeps this many pixels between its contents edge and the text.
constexpr int kLineEditTextMargin = 2;
} // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    // Default size is 121 by 25 pixels.
    SetBounds(Left(), Top(), 121, 25);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    ControlStyle = {csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
    PublishEvent("OnChange", OnChange);
}

TCustomEdit::~TCustomEdit() = default;

QLineEdit* TCustomEdit::LineEdit() const {
    return qobject_cast<QLineEdit*>(FWidget.data());
}

QWidget* TCustomEdit::CreateWindowHandle(const TCreateParams& params) {
    auto* edit = new THostWidget<QLineEdit>(this, false);
    // A multi-line edit draws its first line at the top of its formatting
    // rectangle rather than centred in it.
    if (params.Style & ES_MULTILINE) edit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString&) {
        // EN_CHANGE goes through Perform so that WndProc decides whether OnChange fires.
        RunGuarded([this] { Perform(CN_COMMAND, MakeWParam(0, EN_CHANGE), 0); });
    });
    return edit;
}

void TCustomEdit::CreateHandleDone() {
    QLineEdit* edit = LineEdit();
    // Setting up the widget must not fire OnChange.
    const QSignalBlocker block(edit);
    // MaxLength limits what the user types and pastes, as on the classic
    // platform; text set by code is taken whole.
    edit->setMaxLength(kUnlimitedLength);
    edit->setFrame(FBorderStyle != bsNone);
    edit->setReadOnly(FReadOnly);
    edit->setEchoMode(FPasswordChar.isNull() ? QLineEdit::Normal : QLineEdit::Password);
    // CharCase is applied to the caption held before the widget existed.
    edit->setText(ApplyCase(TControl::GetText()));
    // A Modified flag set before the widget existed carries over.
    edit->setModified(FModified);
    ApplyFormatRect();
    // The height is fitted only after the frame is set, since the frame counts in it.
    if (FAutoSize) AdjustHeight();
}

String TCustomEdit::GetText() const {
    if (QLineEdit* edit = LineEdit()) return edit->text();
    return TControl::GetText();
}

void TCustomEdit::TextChanged() {
    if (QLineEdit* edit = LineEdit()) {
        const String text = ApplyCase(TControl::GetText());
        if (edit->text() != text) edit->setText(text); // the edit's change notification follows
    } else if (!ComponentState().Contains(csLoading)) {
        // Without a widget nothing else reports the change, so Change runs here, except while
        // loading.
        Change();
    }
}

String TCustomEdit::ApplyCase(const String& s) const {
    switch (FCharCase) {
    case ecUpperCase:
        return s.toUpper();
    case ecLowerCase:
        return s.toLower();
    default:
        return s;
    }
}

void TCustomEdit::Change() {
    OnChange(this);
}

void TCustomEdit::DoEnter() {
    // Focus gained by a mouse click keeps the caret where the click put it instead of selecting
    // everything.
    if (FAutoSelect && !ControlState.Contains(csLButtonDown)) SelectAll();
    TWinControl::DoEnter();
}

void TCustomEdit::SetAutoSize(bool value) {
    FAutoSize = value;
    if (value) AdjustHeight();
}

void TCustomEdit::AdjustHeight() {
    // It needs a widget for its minimum size hint, and waits while loading.
    if (!FWidget || ComponentState().Contains(csLoading)) return;
    const TTextMetric tm = [&] {
        TCanvas canvas;
        canvas.Font()->Assign(Font());
        return canvas.TextMetrics();
    }();
    int border = 0;
    // A text height of 16 with a single Ctl3D border asks for 24, or the widget's minimum hint if
    // taller; bsNone asks for 16.
    if (FBorderStyle == bsSingle) border = Ctl3D() ? 8 : 6;
    SetHeight(std::max(tm.tmHeight + border,
                       FBorderStyle == bsSingle ? LineEdit()->minimumSizeHint().height() : 0));
}

void TCustomEdit::SetBorderStyle(TBorderStyle value) {
    if (FBorderStyle == value) return;
    FBorderStyle = value;
    if (QLineEdit* edit = LineEdit()) edit->setFrame(value != bsNone);
    if (FAutoSize) AdjustHeight();
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
    FCharCase = value;
    // Existing text is converted at once; ecNormal leaves it as it is.
    if (value != ecNormal) SetText(ApplyCase(Text()));
}

void TCustomEdit::SetMaxLength(int value) {
    // Only stored: typing and pasting check it through RoomForTyping, and text set by code is not
    // cut.
    FMaxLength = std::max(0, value);
}

int TCustomEdit::RoomForTyping() const {
    QLineEdit* edit = LineEdit();
    if (!edit || FMaxLength <= 0) return kUnlimitedLength;
    // The selection will be replaced, so it counts as free: MaxLength 10 with 8 characters, 3 of
    // them selected, gives 5.
    return std::max(0, FMaxLength - int(edit->text().size() - edit->selectedText().size()));
}

void TCustomEdit::SetReadOnly(bool value) {
    FReadOnly = value;
    if (QLineEdit* edit = LineEdit()) edit->setReadOnly(value);
}

void TCustomEdit::SetPasswordChar(QChar value) {
    FPasswordChar = value;
    if (QLineEdit* edit = LineEdit())
        edit->setEchoMode(value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

bool TCustomEdit::Modified() const {
    if (QLineEdit* edit = LineEdit()) return edit->isModified();
    return FModified;
}

void TCustomEdit::SetModified(bool value) {
    FModified = value;
    if (QLineEdit* edit = LineEdit()) edit->setModified(value);
}

int TCustomEdit::SelStart() const {
    QLineEdit* edit = LineEdit();
    if (!edit) return 0;
    // With no selection the caret position is the start.
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

int TCustomEdit::SelLength() const {
    QLineEdit* edit = LineEdit();
    return edit && edit->hasSelectedText() ? int(edit->selectedText().size()) : 0;
}

void TCustomEdit::SetSelStart(int value) {
    // Start and end are equal, so the selection collapses to a caret at value.
    Perform(EM_SETSEL, WPARAM(value), LPARAM(value));
}

void TCustomEdit::SetSelLength(int value) {
    const int start = SelStart();
    // The start stays; a negative value selects backwards from it.
    Perform(EM_SETSEL, WPARAM(start), LPARAM(start + value));
}

String TCustomEdit::SelText() const {
    QLineEdit* edit = LineEdit();
    return edit ? edit->selectedText() : String();
}

void TCustomEdit::SetSelText(const String& value) {
    // Forces a widget so EM_REPLACESEL has one to insert into.
    HandleNeeded();
    String copy = value;
    // The message carries a pointer to the copy, which lives until Perform returns.
    Perform(EM_REPLACESEL, 0, LPARAM(&copy));
}

void TCustomEdit::SelectAll() {
    // An end of -1 is read by EM_SETSEL as the end of the text.
    Perform(EM_SETSEL, 0, -1);
}
void TCustomEdit::ClearSelection() {
    Perform(WM_CLEAR);
}
void TCustomEdit::Clear() {
    SetText(String());
}
void TCustomEdit::Undo() {
    Perform(WM_UNDO);
}

namespace {
// The area QLineEdit lays its text out in before text margins: the widget
// inside its frame, in widget (client) coordinates.
QRect LineEditInnerRect(QLineEdit* edit) {
    // The option is built so that the style returns the contents rectangle of a sunken line-edit
    // frame.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    // A frameless edit has no frame width to take off.
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
}
} // namespace

void TCustomEdit::ApplyFormatRect() {
    QLineEdit* edit = LineEdit();
    if (!edit || !FHasFormatRect) return;
    // The formatting rectangle (client coordinates) becomes the text margins
    // inside the frame; the text cannot go over the frame itself.
    const QRect inner = LineEditInnerRect(edit);
    // Each margin is the gap between the inner area and the formatting rectangle, never negative:
    // inner left 3 and rectangle left 10 give 7; inner right 117 (QRect's right is inclusive, so
    // the edge is 118) and rectangle right 110 give 8.
    const int left = std::max(0, FFormatRect.Left - inner.left());
    const int top = std::max(0, FFormatRect.Top - inner.top());
    const int right = std::max(0, inner.right() + 1 - FFormatRect.Right);
    const int bottom = std::max(0, inner.bottom() + 1 - FFormatRect.Bottom);
    const QMargins margins(left, top, right, bottom);
    // Unchanged margins are not set again.
    if (edit->textMargins() != margins) edit->setTextMargins(margins);
}

// The colours the edit draws its text in: the control's own, unless a
// handler of CN_CTLCOLOREDIT chooses others on the canvas it is given.
void TCustomEdit::ApplyEditColors() {
    QLineEdit* edit = LineEdit();
    // FApplyingColors keeps a call that arrives while colours are being applied from running
    // again.
    if (!edit || FApplyingColors) return;
    FApplyingColors = true;
    TCanvas dc;
    dc.Font()->SetColor(Font()->Color());
    dc.Brush()->SetColor(Color());
    // Handlers may change the font and brush colours on dc; whatever they leave is applied.
    Perform(CN_CTLCOLOREDIT, WPARAM(&dc), LPARAM(edit));
    QPalette pal = edit->palette();
    const QColor text = ColorToQColor(dc.Font()->Color());
    const QColor back = ColorToQColor(dc.Brush()->Color());
    // The palette is set only when a colour differs, so an unchanged paint leaves it alone.
    if (pal.color(QPalette::Active, QPalette::Text) != text ||
        pal.color(QPalette::Inactive, QPalette::Text) != text ||
        pal.color(QPalette::Base) != back) {
        // A disabled edit keeps the style's grey text.
        pal.setColor(QPalette::Active, QPalette::Text, text);
        pal.setColor(QPalette::Inactive, QPalette::Text, text);
        pal.setColor(QPalette::Base, back);
        edit->setPalette(pal);
    }
    FApplyingColors = false;
}

void TCustomEdit::WndProc(TMessage& m) {
    switch (m.Msg) {
    case CN_COMMAND:
        // Every CN_COMMAND stops here; only EN_CHANGE outside loading fires OnChange.
        if (m.WParamHi() == EN_CHANGE && !ComponentState().Contains(csLoading)) Change();
        return;
    case WM_PAINT:
        // Colours are refreshed before a paint whose WParam is 0.
        if (!m.WParam) ApplyEditColors();
        break;
    case WM_SIZE:
        TWinControl::WndProc(m);
        // Resizing moves the inner area, so the margins are worked out again.
        ApplyFormatRect();
        return;
    case CM_FONTCHANGED:
    case CM_CTL3DCHANGED:
        TWinControl::WndProc(m);
        // A new font or 3D look changes the height that AutoSize wants.
        if (FAutoSize) AdjustHeight();
        return;
    default:
        break;
    }
    TWinControl::WndProc(m);
}

void TCustomEdit::DefaultHandler(TMessage& m) {
    QLineEdit* edit = LineEdit();
    // Without a widget every message goes to the base handler.
    if (!edit) {
        TWinControl::DefaultHandler(m);
        return;
    }
    switch (m.Msg) {
    case WM_GETDLGCODE:
        m.Result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        return;
    case WM_KEYDOWN:
        // The clipboard keys are commands, as the menu's items are.
        if (const UINT command = EditCommandOfKey(WORD(m.WParam), KeyboardStateToShiftState())) {
            // The key's command is sent as a message, such as WM_COPY, and takes the same path as
            // the menu item.
            Perform(command, 0, 0);
            return;
        }
        break;
    case WM_CONTEXTMENU: {
        TEditMenuState state;
        // The control decides what undoing means for it.
        state.CanUndo = Perform(EM_CANUNDO, 0, 0) != 0;
        state.HasSelection = edit->hasSelectedText();
        state.ReadOnly = edit->isReadOnly();
        state.HasText = !edit->text().isEmpty();
        state.AllSelected = edit->selectedText() == edit->text();
        PopupEditContextMenu(this, state, QPoint(GetXLParam(m.LParam), GetYLParam(m.LParam)));
        return;
    }
    case WM_CHAR:
        switch (m.WParam) {
        case 1:
            edit->selectAll();
            return; // Ctrl+A
        case 3:
            Perform(WM_COPY);
            return; // Ctrl+C
        case 22:
            Perform(WM_PASTE);
            return; // Ctrl+V
        case 24:
            Perform(WM_CUT);
            return; // Ctrl+X
        case 26:
            Perform(WM_UNDO);
            return; // Ctrl+Z
        default:
            break;
        }
        // Codes below 32 are control characters and are not counted against MaxLength; a printable
        // one with no room is dropped.
        if (m.WParam >= 32 && RoomForTyping() == 0) return; // beyond MaxLength
        if (m.WParam >= 32 && FCharCase != ecNormal) {
            const String c = ApplyCase(QString(QChar(ushort(m.WParam))));
            // The character is rewritten before the base handler takes it: 'a' becomes 'A' under
            // ecUpperCase.
            m.WParam = c[0].unicode();
        }
        break;
    case WM_PASTE:
        if (FMaxLength > 0) {
            const String clip = QGuiApplication::clipboard()->text();
            const int room = RoomForTyping();
            // Clipboard text is cut to the room left: room 3 and "abcdef" insert "abc"; no room
            // inserts nothing.
            if (!clip.isEmpty() && room > 0) edit->insert(clip.left(room));
            return;
        }
        edit->paste();
        return;
    case WM_CUT:
        edit->cut();
        return;
    case WM_COPY:
        edit->copy();
        return;
    case WM_CLEAR:
        // A read-only edit keeps its text.
        if (!edit->isReadOnly()) edit->del();
        return;
    case WM_UNDO:
    case EM_UNDO:
        edit->undo();
        return;
    case EM_CANUNDO:
        m.Result = edit->isUndoAvailable();
        return;
    case EM_SETSEL: {
        const int length = int(edit->text().size());
        int start = int(intptr_t(m.WParam));
        int end = int(m.LParam);
        if (start < 0) { // -1 removes the selection
            edit->deselect();
            return;
        }
        // An end below 0 or past the text means the end of the text, and the start is clamped:
        // length 5 with (2, 99) selects 2 to 5.
        if (end < 0 || end > length) end = length;
        start = std::min(start, length);
        // The caret goes to `end`, so an end before the start anchors the
        // selection at its end.
        edit->setSelection(start, end - start);
        return;
    }
    case EM_GETSEL: {
        const int start = SelStart();
        const int end = start + SelLength();
        // Either pointer may be null; each non-null one gets its value.
        if (m.WParam) *reinterpret_cast<int*>(m.WParam) = start;
        if (m.LParam) *reinterpret_cast<int*>(m.LParam) = end;
        // The result holds the start in its low word and the end in its high word.
        m.Result = MakeLParam(start, end);
        return;
    }
    case EM_REPLACESEL:
        // LParam points at a String, as SetSelText passes it.
        if (auto* text = reinterpret_cast<const String*>(m.LParam)) edit->insert(*text);
        return;
    case EM_GETRECT: {
        auto* r = reinterpret_cast<TRect*>(m.LParam);
        if (!r) return;
        if (FHasFormatRect) {
            *r = FFormatRect;
        } else {
            // Without a set rectangle, the one reported is the inner area less the current text
            // margins.
            const QMargins margins = edit->textMargins();
            *r = TRect::FromQRect(LineEditInnerRect(edit).marginsRemoved(margins));
        }
        return;
    }
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (auto* r = reinterpret_cast<const TRect*>(m.LParam)) {
            FFormatRect = *r;
            FHasFormatRect = true;
            ApplyFormatRect();
            // Only EM_SETRECT asks for a repaint; EM_SETRECTNP leaves the edit as drawn.
            if (m.Msg == EM_SETRECT) edit->update();
        }
        return;
    case EM_GETMARGINS:
        // The space between the formatting rectangle and the text.
        m.Result = MakeLParam(kLineEditTextMargin, kLineEditTextMargin);
        return;
    case EM_SCROLLCARET:
        edit->update();
        return;
    case EM_GETMODIFY:
        m.Result = edit->isModified();
        return;
    case EM_SETMODIFY:
        edit->setModified(m.WParam != 0);
        return;
    case EM_LIMITTEXT:
        // Goes through SetMaxLength, so negative counts become 0.
        SetMaxLength(int(m.WParam));
        return;
    case EM_SETREADONLY:
        SetReadOnly(m.WParam != 0);
        return;
    default:
        break;
    }
    TWinControl::DefaultHandler(m);
}

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
}

void RegisterEditClasses() {
    // Registration happens on the first call only.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterClasses<TEdit>();
}

// ---- Accessibility -------------------------------------------------------------------

TAccStates TCustomEdit::AccState() const {
    TAccStates s = TWinControl::AccState();
    // ReadOnly adds the read-only state to the base states.
    if (FReadOnly) s.Include(asReadOnly);
    return s;
}

int TCustomEdit::AccCaret() const {
    QLineEdit* edit = LineEdit();
    return edit ? edit->cursorPosition() : 0;
}

void TCustomEdit::AccSelection(int& start, int& length) const {
    start = SelStart();
    length = SelLength();
}

void TCustomEdit::AccSetSelection(int start, int length) {
    // Same message as SetSelStart and SetSelLength use, so a negative length selects backwards
    // from start.
    Perform(EM_SETSEL, WPARAM(start), LPARAM(start + length));
}
