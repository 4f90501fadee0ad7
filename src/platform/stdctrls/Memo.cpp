/*
 * Implements a multi-line edit control on a QPlainTextEdit, with TMemoStrings giving a line-list
 * view of the same text. TMemoStrings reads the memo's whole text, splits it into lines, edits the
 * list and writes it back joined. During an update batch its edits collect in FPending instead and
 * are written once, when the batch ends. TCustomMemo keeps its options in fields and copies them
 * to the widget through ApplyOptions, both when the handle is created and from most setters.
 * Widget text changes reach OnChange as a CN_COMMAND/EN_CHANGE message, and DefaultHandler turns
 * key, clipboard, selection and modify messages into calls on the widget.
 */
#include "Memo.h"

#include "EditCommands.h"
#include "Forms.h"
#include "WindowHost.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// ---- TMemoStrings -------------------------------------------------------------

QStringList TMemoStrings::Lines() const {
    // During a batch the pending list holds the current lines, so reads see edits made earlier in
    // the same batch before they reach the memo.
    if (FUpdating) return FPending;
    // Example: the text "a\nb\n" splits to ["a","b",""] and the trailing empty entry is dropped
    // below, giving two lines. An empty text splits to [""] and becomes an empty list, so Count is
    // 0.
    QStringList lines = FMemo->Text().split(QLatin1Char('\n'));
    // A final line break does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void TMemoStrings::Store(const QStringList& lines) {
    if (FUpdating) {
        FPending = lines;
        return;
    }
    // Lines are joined with no final break, so writing back a text that ended in a line break
    // drops that break.
    FMemo->SetText(lines.join(QLatin1Char('\n')));
}

String TMemoStrings::Get(int index) const {
    // Each indexed access rebuilds the whole list from the memo text, so a loop over Get splits
    // the text once per call.
    const QStringList lines = Lines();
    CheckIndex(index, int(lines.size()) - 1);
    return lines[index];
}

void TMemoStrings::Put(int index, const String& s) {
    QStringList lines = Lines();
    CheckIndex(index, int(lines.size()) - 1);
    lines[index] = s;
    Store(lines);
}

void TMemoStrings::Insert(int index, const String& s) {
    QStringList lines = Lines();
    // The bound here is one larger than in Get, Put and Delete: an index equal to Count appends a
    // line at the end.
    CheckIndex(index, int(lines.size()));
    lines.insert(index, s);
    Store(lines);
}

void TMemoStrings::Delete(int index) {
    QStringList lines = Lines();
    CheckIndex(index, int(lines.size()) - 1);
    lines.removeAt(index);
    Store(lines);
}

void TMemoStrings::Clear() {
    // Clearing stores an empty list, which sets the memo's text to an empty string or, inside a
    // batch, empties the pending list.
    Store(QStringList());
}

// The order matters both ways. On entry the lines are snapshotted before the flag is set, because
// Lines reads FPending once FUpdating is true. On exit the flag is cleared first, so Store writes
// to the memo instead of back into FPending.
void TMemoStrings::SetUpdateState(bool updating) {
    if (updating) {
        FPending = Lines();
        FUpdating = true;
    } else {
        FUpdating = false;
        Store(FPending);
        FPending.clear();
    }
}

// ---- TCustomMemo --------------------------------------------------------------

TCustomMemo::TCustomMemo(TComponent* AOwner)
    : TWinControl(AOwner), FLines(std::make_unique<TMemoStrings>(this)) {
    ControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
    // Default size is 185 by 89 pixels; the current position is kept.
    SetBounds(Left(), Top(), 185, 89);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    PublishEvent("OnChange", OnChange);
}

TCustomMemo::~TCustomMemo() = default;

QPlainTextEdit* TCustomMemo::TextEdit() const {
    // Null until the window handle exists. Most callers below check for that and fall back to the
    // stored fields.
    return qobject_cast<QPlainTextEdit*>(FWidget.data());
}

namespace {
// The memo's text area is its viewport: a right click there asks for the
// context menu through the control's messages as well.
class TMemoWidget : public THostWidget<QPlainTextEdit> {
public:
    explicit TMemoWidget(TCustomMemo* memo) : THostWidget<QPlainTextEdit>(memo, false) {}
    // A context menu event goes to QPlainTextEdit's viewport handler, where it is handled; any
    // other event goes to the base event handler.
    bool DefaultEvent(QEvent* event) override {
        if (event->type() == QEvent::ContextMenu) return QPlainTextEdit::viewportEvent(event);
        return QPlainTextEdit::event(event);
    }

protected:
    bool viewportEvent(QEvent* event) override {
        // While attached to a control, a context menu on the text area is handed to Translate
        // instead of going to Qt's own menu.
        if (Control() && event->type() == QEvent::ContextMenu) return Translate(event);
        return QPlainTextEdit::viewportEvent(event);
    }
};
} // namespace

QWidget* TCustomMemo::CreateWindowHandle(const TCreateParams&) {
    auto* edit = new TMemoWidget(this);
    // Each text change, whether typed or from setPlainText, is sent as CN_COMMAND with EN_CHANGE
    // in the high word, and WndProc turns it into Change.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [this] {
        RunGuarded([this] { Perform(CN_COMMAND, MakeWParam(0, EN_CHANGE), 0); });
    });
    return edit;
}

void TCustomMemo::CreateHandleDone() {
    QPlainTextEdit* edit = TextEdit();
    // Signals are blocked so that loading the stored text into the new widget does not report a
    // change.
    const QSignalBlocker block(edit);
    edit->setPlainText(TControl::GetText());
    // The modified flag is set after the text, so loading the text does not decide it.
    edit->document()->setModified(FModified);
    ApplyOptions();
}

void TCustomMemo::ApplyOptions() {
    QPlainTextEdit* edit = TextEdit();
    // Before the handle exists this does nothing; CreateHandleDone applies the fields later.
    if (!edit) return;
    edit->setReadOnly(FReadOnly);
    edit->setFrameShape(FBorderStyle == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
    edit->setLineWrapMode(FWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // Example: ssBoth turns both bars always on and ssNone turns both always off, so the bars
    // never appear or hide with the content.
    const bool vert = FScrollBars == ssVertical || FScrollBars == ssBoth;
    const bool horz = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    edit->setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    QTextOption option = edit->document()->defaultTextOption();
    // taRightJustify gives right and taCenter gives centre; any other value aligns left.
    option.setAlignment(FAlignment == taRightJustify ? Qt::AlignRight
                        : FAlignment == taCenter     ? Qt::AlignHCenter
                                                     : Qt::AlignLeft);
    edit->document()->setDefaultTextOption(option);
}

String TCustomMemo::GetText() const {
    // Once the widget exists it holds the live text, so typed edits are seen. Before that, the
    // text stored by the base control is returned.
    if (QPlainTextEdit* edit = TextEdit()) return edit->toPlainText();
    return TControl::GetText();
}

void TCustomMemo::TextChanged() {
    // The stored text is pushed into the widget only when it differs, which avoids a change signal
    // and an undo-history reset for equal text. Without a widget, Change is called directly unless
    // the component is loading.
    if (QPlainTextEdit* edit = TextEdit()) {
        const String text = TControl::GetText();
        if (edit->toPlainText() != text)
            edit->setPlainText(text); // the change notification follows
    } else if (!ComponentState().Contains(csLoading)) {
        Change();
    }
}

void TCustomMemo::Change() {
    OnChange(this);
}

void TCustomMemo::SetAlignment(TAlignment value) {
    FAlignment = value;
    ApplyOptions();
}

void TCustomMemo::SetScrollBars(TScrollStyle value) {
    FScrollBars = value;
    ApplyOptions();
}

void TCustomMemo::SetWordWrap(bool value) {
    FWordWrap = value;
    ApplyOptions();
}

void TCustomMemo::SetReadOnly(bool value) {
    FReadOnly = value;
    // Only the read-only flag is updated here, not the full option set.
    if (QPlainTextEdit* edit = TextEdit()) edit->setReadOnly(value);
}

void TCustomMemo::SetBorderStyle(TBorderStyle value) {
    // The check comes before the assignment, so a rejected value leaves the old style in place.
    if (value != bsNone && value != bsSingle)
        throw EInvalidOperation(QStringLiteral("A memo's BorderStyle is bsNone or bsSingle"));
    FBorderStyle = value;
    ApplyOptions();
}

bool TCustomMemo::Modified() const {
    // With a widget, the document's flag decides and FModified can be stale, because typing sets
    // the flag without touching the field.
    if (QPlainTextEdit* edit = TextEdit()) return edit->document()->isModified();
    return FModified;
}

void TCustomMemo::SetModified(bool value) {
    FModified = value;
    if (QPlainTextEdit* edit = TextEdit()) edit->document()->setModified(value);
}

int TCustomMemo::SelStart() const {
    QPlainTextEdit* edit = TextEdit();
    return edit ? edit->textCursor().selectionStart() : 0;
}

int TCustomMemo::SelLength() const {
    QPlainTextEdit* edit = TextEdit();
    if (!edit) return 0;
    const QTextCursor c = edit->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TCustomMemo::SetSelStart(int value) {
    // Start and end are equal, which collapses the selection to a caret at value.
    Perform(EM_SETSEL, WPARAM(value), LPARAM(value));
}

void TCustomMemo::SetSelLength(int value) {
    // Example: with SelStart 4 and value 3 the selection is 4 to 7; EM_SETSEL clamps an end past
    // the text to the text length.
    const int start = SelStart();
    Perform(EM_SETSEL, WPARAM(start), LPARAM(start + value));
}

String TCustomMemo::SelText() const {
    QPlainTextEdit* edit = TextEdit();
    if (!edit) return {};
    // Qt marks paragraph ends in a selection with U+2029.
    return edit->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n'));
}

void TCustomMemo::SetSelText(const String& value) {
    // The handle is created first so that EM_REPLACESEL reaches a widget. The string goes by
    // address in LParam, so the copy must outlive the Perform call.
    HandleNeeded();
    String copy = value;
    Perform(EM_REPLACESEL, 0, LPARAM(&copy));
}

void TCustomMemo::WndProc(TMessage& m) {
    // CN_COMMAND is consumed here for any notification code; only EN_CHANGE outside loading fires
    // Change.
    if (m.Msg == CN_COMMAND) {
        if (m.WParamHi() == EN_CHANGE && !ComponentState().Contains(csLoading)) Change();
        return;
    }
    TWinControl::WndProc(m);
}

void TCustomMemo::DefaultHandler(TMessage& m) {
    QPlainTextEdit* edit = TextEdit();
    // Without a widget there is nothing to act on, so every message goes to the base handler.
    if (!edit) {
        TWinControl::DefaultHandler(m);
        return;
    }
    switch (m.Msg) {
    case WM_GETDLGCODE:
        // With WantReturns, WANTALLKEYS lets Enter reach the memo instead of the form; WANTTAB
        // does the same for Tab.
        m.Result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (FWantReturns) m.Result |= DLGC_WANTALLKEYS;
        if (FWantTabs) m.Result |= DLGC_WANTTAB;
        return;
    case WM_KEYDOWN:
        // The clipboard keys are commands, as the menu's items are.
        if (const UINT command = EditCommandOfKey(WORD(m.WParam), KeyboardStateToShiftState())) {
            Perform(command, 0, 0);
            return;
        }
        break;
    case WM_CONTEXTMENU: {
        TEditMenuState state;
        state.CanUndo = edit->document()->isUndoAvailable();
        state.HasSelection = edit->textCursor().hasSelection();
        state.ReadOnly = edit->isReadOnly();
        state.HasText = !edit->document()->isEmpty();
        // characterCount includes the document's closing paragraph separator, so one less is the
        // text length. Example: the text "abc" has a count of 4, and a selection from 0 to 3
        // covers everything.
        state.AllSelected =
            state.HasSelection && edit->textCursor().selectionStart() == 0 &&
            edit->textCursor().selectionEnd() == edit->document()->characterCount() - 1;
        PopupEditContextMenu(this, state, QPoint(GetXLParam(m.LParam), GetYLParam(m.LParam)));
        return;
    }
    case WM_CHAR:
        // The handled character codes map to select all, copy, paste, cut and undo. Code 9 inserts
        // a tab only when WantTabs is set and the memo is writable, and code 13 is swallowed
        // unless WantReturns is set.
        switch (m.WParam) {
        case 1:
            edit->selectAll();
            return;
        case 3:
            Perform(WM_COPY);
            return;
        case 9:
            if (FWantTabs && !edit->isReadOnly()) edit->insertPlainText(QStringLiteral("\t"));
            return;
        case 13:
            if (!FWantReturns) return;
            // When WantReturns is set, the character falls through to the base handler.
            break;
        case 22:
            Perform(WM_PASTE);
            return;
        case 24:
            Perform(WM_CUT);
            return;
        case 26:
            Perform(WM_UNDO);
            return;
        default:
            break;
        }
        break;
    case WM_PASTE:
        edit->paste();
        return;
    case WM_CUT:
        edit->cut();
        return;
    case WM_COPY:
        edit->copy();
        return;
    case WM_CLEAR:
        // removeSelectedText on a copy of the cursor still edits the shared document.
        if (!edit->isReadOnly()) edit->textCursor().removeSelectedText();
        return;
    case WM_UNDO:
    case EM_UNDO:
        edit->undo();
        return;
    case EM_CANUNDO:
        m.Result = edit->document()->isUndoAvailable();
        return;
    case EM_SETSEL: {
        // length is the text length without the closing separator.
        const int length = edit->document()->characterCount() - 1;
        int start = int(intptr_t(m.WParam));
        int end = int(m.LParam);
        QTextCursor c = edit->textCursor();
        if (start < 0) { // -1 removes the selection
            c.clearSelection();
            edit->setTextCursor(c);
            return;
        }
        // Example: for 10 characters, (3,-1) selects 3 to 10, and (12,20) clamps both ends to 10,
        // giving an empty selection at the end.
        if (end < 0 || end > length) end = length;
        start = std::min(start, length);
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        edit->setTextCursor(c);
        return;
    }
    case EM_GETSEL: {
        const int start = SelStart();
        const int end = start + SelLength();
        // A non-zero WParam or LParam is taken as an int pointer that receives start or end.
        // Result packs both values; for example, start 2 and end 5 give MakeLParam(2,5).
        if (m.WParam) *reinterpret_cast<int*>(m.WParam) = start;
        if (m.LParam) *reinterpret_cast<int*>(m.LParam) = end;
        m.Result = MakeLParam(start, end);
        return;
    }
    case EM_REPLACESEL:
        // LParam carries a String address, as SetSelText sends it; zero inserts nothing.
        if (auto* text = reinterpret_cast<const String*>(m.LParam)) edit->insertPlainText(*text);
        return;
    case EM_SCROLLCARET:
        edit->ensureCursorVisible();
        return;
    case EM_GETMODIFY:
        m.Result = edit->document()->isModified();
        return;
    case EM_SETMODIFY:
        edit->document()->setModified(m.WParam != 0);
        return;
    case EM_SETREADONLY:
        // This goes through SetReadOnly so FReadOnly stays in step with the widget.
        SetReadOnly(m.WParam != 0);
        return;
    default:
        break;
    }
    // Unhandled messages and the cases that break out of the switch reach the base handler.
    TWinControl::DefaultHandler(m);
}

TMemo::TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {
}

// ---- Accessibility -------------------------------------------------------------------

TAccStates TCustomMemo::AccState() const {
    TAccStates s = TWinControl::AccState();
    // A memo always reports multi-line; read-only follows the stored field.
    s.Include(asMultiLine);
    if (FReadOnly) s.Include(asReadOnly);
    return s;
}

int TCustomMemo::AccCaret() const {
    QPlainTextEdit* edit = TextEdit();
    // The caret is a character offset into the plain text, and 0 without a widget.
    return edit ? edit->textCursor().position() : 0;
}

void TCustomMemo::AccSelection(int& start, int& length) const {
    start = SelStart();
    length = SelLength();
}

void TCustomMemo::AccSetSelection(int start, int length) {
    // This goes through EM_SETSEL, so out-of-range values are clamped the same way.
    Perform(EM_SETSEL, WPARAM(start), LPARAM(start + length));
}
