/*
 * Implements the data-aware edit, memo, image and check box controls, and a record navigator. Each
 * control owns a field link whose callbacks drive it: DataChange copies the field into the
 * control, EditingChange sets read-only from the link's editing state, and UpdateData writes the
 * control back into the field. Keys, paste and cut call the link's Edit before changing anything,
 * and Change reports Modified only for the user's own changes, because an FSettingText scope hides
 * the text the control sets itself. On CM_EXIT the record is updated through UpdateOnExit. The
 * navigator enables its ten buttons from the dataset state and runs one dataset method per click.
 */
#include "DBCtrls.h"
#include "DatabaseLogin.h"

#include "Forms.h"
#include "Gdi.h"
#include "WinApi.h"
#include "WindowHost.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <algorithm>

namespace {

// Whether `text` is one of the ';'-separated `values`, without regard to case.
bool ValueMatch(const String& values, const String& text) {
    // Example: values "Yes;Y;1" and text "y" match through the second entry. Empty parts are kept
    // by split, so "Yes;;1" also matches an empty text.
    for (const String& v : values.split(QLatin1Char(';')))
        if (SameText(v, text)) return true;
    return false;
}

// Sets the flag for the life of the scope, however it ends.
struct FlagScope {
    bool& flag;
    bool saved;
    // Saving the old value lets scopes nest: an inner scope restores true rather than false, so
    // the outer guard stays in force until it ends itself.
    explicit FlagScope(bool& f) : flag(f), saved(f) { flag = true; }
    ~FlagScope() { flag = saved; }
};

// Hooks the usual notifications of a control's field link to its handlers.
template <class C> void HookFieldLink(TFieldDataLink& link, C* control) {
    link.SetControl(control);
    // The request is ignored when CanFocus refuses, so a field asking for focus never forces it
    // onto a control that cannot take it.
    link.OnFocusRequest = [control](TObject*) {
        if (control->CanFocus()) control->SetFocus();
    };
}

// Writes the control's value into the record when the focus leaves it; a
// value the field cannot take keeps the focus in the control and raises.
template <class C> void UpdateOnExit(TFieldDataLink& link, C* control) {
    try {
        link.UpdateRecord();
    } catch (...) {
        if (control->CanFocus()) control->SetFocus();
        throw;
    }
}

} // namespace

// ---- TDBEdit ---------------------------------------------------------------------------

TDBEdit::TDBEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    // Every handler lambda captures this, which is why the destructor must leave the data source
    // before the edit is gone.
    HookFieldLink(FDataLink, this);
    FDataLink.OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink.OnEditingChange = [this](TObject*) { EditingChange(); };
    FDataLink.OnUpdateData = [this](TObject*) { UpdateData(); };
    // Starts read-only; EditingChange lifts this only while the link reports editing, so typing
    // cannot change text the dataset will not accept.
    TCustomEdit::SetReadOnly(true);
}

TDBEdit::~TDBEdit() {
    // Leaving the source first stops the link calling the lambdas above after the edit has been
    // destroyed.
    FDataLink.SetDataSource(nullptr);
}

void TDBEdit::SetDataSource(TDataSource* value) {
    AttachDataSource(this, FDataLink, value);
}

void TDBEdit::Notification(TComponent* component, TOperation operation) {
    TCustomEdit::Notification(component, operation);
    if (DataSourceRemoved(FDataLink, component, operation)) SetDataSource(nullptr);
}

void TDBEdit::DataChange() {
    // SetText below fires Change; with the flag set, Change does not call Modified, so loading a
    // field never marks the record as changed.
    FlagScope setting(FSettingText);
    TField* f = FDataLink.Field();
    if (!f) {
        // Without a field the designer shows the component's name and a running program shows
        // nothing.
        SetText(ComponentState().Contains(csDesigning) ? Name() : String());
    } else {
        // Only a string field with no limit set copies its size: a field of size 30 gives
        // MaxLength 30, while a MaxLength already chosen stays.
        if (f->DataType() == ftString && MaxLength() == 0) SetMaxLength(f->Size());
        // Focused and editable the edit shows the text to edit, else the text to read.
        SetText(FFocused && FDataLink.CanModify() ? f->Text() : f->DisplayText());
    }
    // The freshly loaded text is the baseline, so only later typing counts as a modification of
    // the edit.
    SetModified(false);
}

void TDBEdit::EditingChange() {
    // Called by the link whenever its editing state changes, so the edit becomes writable exactly
    // while the dataset is in an editing state.
    TCustomEdit::SetReadOnly(!FDataLink.Editing());
}

void TDBEdit::UpdateData() {
    // A text the field cannot take raises its conversion error here; the
    // text stays in the edit for correction.
    if (TField* f = FDataLink.Field()) f->SetText(Text());
}

void TDBEdit::Change() {
    // Only changes made outside DataChange reach the link as modifications.
    if (!FSettingText) FDataLink.Modified();
    TCustomEdit::Change();
}

void TDBEdit::KeyDown(WORD& key, TShiftState shift) {
    TCustomEdit::KeyDown(key, shift);
    // These keys change the text without a character reaching KeyPress, so the dataset is put into
    // edit state here instead.
    if (key == VK_DELETE || (key == VK_INSERT && shift.Contains(ssShift))) FDataLink.Edit();
}

void TDBEdit::KeyPress(QChar& key) {
    TCustomEdit::KeyPress(key);
    const ushort c = key.unicode();
    // Codes 8, 22, 24 and every character from 32 up change the text, so they start editing; code
    // 27 undoes the pending change instead.
    if (c == 8 || c == 22 || c == 24 || c >= 32) {
        FDataLink.Edit();
    } else if (c == 27) {
        FDataLink.Reset();
        SelectAll();
        // The text is reset and selected; clearing the key tells the caller it was handled.
        key = QChar();
    }
}

void TDBEdit::WndProc(TMessage& m) {
    switch (m.Msg) {
    case CM_GETDATALINK:
        // Answered here without the base handler, so other code can find the edit's link by
        // message.
        m.Result = LRESULT(&FDataLink);
        return;
    case WM_PASTE:
    case WM_CUT:
        // A paste or cut bypasses KeyPress, so editing is started before the base control applies
        // it.
        FDataLink.Edit();
        break;
    case CM_ENTER:
        FFocused = true;
        // Re-reading switches from the field's display text to its edit text, but not over changes
        // the user has not yet written to the record.
        if (!FDataLink.IsModified()) DataChange();
        break;
    case CM_EXIT:
        // If the update throws, the lines below and the base handler are skipped, so FFocused
        // stays true and the edit keeps its text.
        UpdateOnExit(FDataLink, this);
        FFocused = false;
        // After the flag is cleared, DataChange shows the display text again unless the user still
        // has unsaved changes.
        if (!FDataLink.IsModified()) DataChange();
        break;
    default:
        break;
    }
    TCustomEdit::WndProc(m);
}

// ---- TDBMemo ---------------------------------------------------------------------------

namespace {
// A double click in the memo's text area loads a memo that is not shown yet.
class TMemoViewportFilter : public QObject {
public:
    TMemoViewportFilter(TDBMemo* memo, QObject* parent) : QObject(parent), FMemo(memo) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // Only a double click on a memo not yet loaded is taken; returning true keeps it from the
        // text area, so it loads rather than selecting a word.
        if (event->type() == QEvent::MouseButtonDblClick && !FMemo->MemoLoaded()) {
            RunGuarded([this] { FMemo->LoadMemo(); });
            return true;
        }
        return false;
    }

private:
    // The filter's parent is the text widget, so it is deleted with that widget and never outlives
    // the memo it points to.
    TDBMemo* FMemo;
};
} // namespace

TDBMemo::TDBMemo(TComponent* AOwner) : TCustomMemo(AOwner) {
    HookFieldLink(FDataLink, this);
    FDataLink.OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink.OnEditingChange = [this](TObject*) { EditingChange(); };
    FDataLink.OnUpdateData = [this](TObject*) { UpdateData(); };
    TCustomMemo::SetReadOnly(true);
}

TDBMemo::~TDBMemo() {
    FDataLink.SetDataSource(nullptr);
}

QWidget* TDBMemo::CreateWindowHandle(const TCreateParams& params) {
    auto* memo = static_cast<QPlainTextEdit*>(TCustomMemo::CreateWindowHandle(params));
    // Mouse events of a QPlainTextEdit's text area go to its viewport, so the filter must sit
    // there to see the double click.
    memo->viewport()->installEventFilter(new TMemoViewportFilter(this, memo));
    return memo;
}

void TDBMemo::SetMemoText(const String& text) {
    // Shared by every path that fills the memo, so none of them marks the link modified through
    // Change.
    FlagScope setting(FSettingText);
    SetText(text);
}

void TDBMemo::SetDataSource(TDataSource* value) {
    AttachDataSource(this, FDataLink, value);
}

void TDBMemo::Notification(TComponent* component, TOperation operation) {
    TCustomMemo::Notification(component, operation);
    if (DataSourceRemoved(FDataLink, component, operation)) SetDataSource(nullptr);
}

void TDBMemo::SetAutoDisplay(bool value) {
    if (FAutoDisplay == value) return;
    FAutoDisplay = value;
    // Switching AutoDisplay on loads the current field at once; switching it off leaves the shown
    // text until the next data change.
    if (value) LoadMemo();
}

void TDBMemo::LoadMemo() {
    // Does nothing when the text is already shown or no field is linked, so a double click or a
    // key cannot reload over edits.
    if (FMemoLoaded) return;
    TField* f = FDataLink.Field();
    if (!f) return;
    SetMemoText(f->AsString());
    FMemoLoaded = true;
    // Re-evaluating the read-only state lets a memo loaded while the dataset is already editing
    // become writable.
    EditingChange();
}

void TDBMemo::DataChange() {
    TField* f = FDataLink.Field();
    // Every branch below starts unloaded; only the branches that actually show the field's value
    // set the flag again.
    FMemoLoaded = false;
    // With AutoDisplay off a blob stays blank and unloaded until a double click, code 13 or
    // LoadMemo, which keeps large memos from being read on every scroll.
    if (f && f->IsBlob() && !FAutoDisplay) {
        SetMemoText(String());
    } else if (f) {
        // A blob shows its whole value; other fields show edit or display text by the focus flag,
        // which CM_ENTER sets without re-reading, so it affects the next data change only.
        SetMemoText(f->IsBlob() ? f->AsString() : (FFocused ? f->Text() : f->DisplayText()));
        FMemoLoaded = true;
    } else {
        SetMemoText(ComponentState().Contains(csDesigning) ? Name() : String());
    }
    EditingChange();
}

void TDBMemo::EditingChange() {
    // A blank, unloaded blob stays read-only even while editing, so typing into it cannot replace
    // the field's value with an empty text.
    TCustomMemo::SetReadOnly(!(FDataLink.Editing() && FMemoLoaded));
}

void TDBMemo::UpdateData() {
    // The whole text goes in through SetAsString, not SetText, so no display conversion is
    // applied.
    if (TField* f = FDataLink.Field()) f->SetAsString(Text());
}

void TDBMemo::Change() {
    if (!FSettingText) FDataLink.Modified();
    TCustomMemo::Change();
}

void TDBMemo::KeyDown(WORD& key, TShiftState shift) {
    TCustomMemo::KeyDown(key, shift);
    // An unloaded memo ignores these keys, so editing cannot start on a blank blob.
    if (FMemoLoaded && (key == VK_DELETE || (key == VK_INSERT && shift.Contains(ssShift))))
        FDataLink.Edit();
}

void TDBMemo::KeyPress(QChar& key) {
    TCustomMemo::KeyPress(key);
    const ushort c = key.unicode();
    // Before loading, every key is left alone without starting editing, except code 13, which
    // loads the memo and is swallowed.
    if (!FMemoLoaded) {
        if (c == 13) {
            LoadMemo();
            key = QChar();
        }
        return;
    }
    // Unlike the edit, code 13 also starts editing here.
    if (c == 8 || c == 13 || c == 22 || c == 24 || c >= 32) {
        FDataLink.Edit();
    } else if (c == 27) {
        FDataLink.Reset();
        // Unlike the edit, the text is not selected after the reset.
        key = QChar();
    }
}

void TDBMemo::WndProc(TMessage& m) {
    switch (m.Msg) {
    case CM_GETDATALINK:
        m.Result = LRESULT(&FDataLink);
        return;
    case WM_PASTE:
    case WM_CUT:
        // Same rule as KeyDown: no editing starts on an unloaded memo.
        if (FMemoLoaded) FDataLink.Edit();
        break;
    case CM_ENTER:
        // Only the flag changes; the shown text is not re-read on entry, unlike the edit.
        FFocused = true;
        break;
    case CM_EXIT:
        UpdateOnExit(FDataLink, this);
        FFocused = false;
        break;
    default:
        break;
    }
    TCustomMemo::WndProc(m);
}

// ---- TDBImage --------------------------------------------------------------------------

TDBImage::TDBImage(TComponent* AOwner)
    : TCustomControl(AOwner), FPicture(std::make_unique<TPicture>()) {
    SetBounds(Left(), Top(), 105, 105);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    ControlStyle = {csOpaque, csReplicatable, csClickEvents, csDoubleClicks, csCaptureMouse};
    // Every change of graphic reaches PictureChanged, including loads from the field, which are
    // marked by FPictureLoading so they are not taken as user edits.
    FPicture->OnChange = [this](TObject*) { PictureChanged(); };
    HookFieldLink(FDataLink, this);
    FDataLink.OnDataChange = [this](TObject*) { DataChange(); };
    // No OnEditingChange handler: the image has no read-only state of its own to follow.
    FDataLink.OnUpdateData = [this](TObject*) { UpdateData(); };
}

TDBImage::~TDBImage() {
    FDataLink.SetDataSource(nullptr);
}

void TDBImage::SetDataSource(TDataSource* value) {
    AttachDataSource(this, FDataLink, value);
}

void TDBImage::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (DataSourceRemoved(FDataLink, component, operation)) SetDataSource(nullptr);
}

void TDBImage::SetAutoDisplay(bool value) {
    if (FAutoDisplay == value) return;
    FAutoDisplay = value;
    if (value) LoadPicture();
}

void TDBImage::SetStretch(bool value) {
    // These setters repaint even when the value is unchanged.
    FStretch = value;
    Invalidate();
}

void TDBImage::SetCenter(bool value) {
    FCenter = value;
    Invalidate();
}

void TDBImage::SetQuickDraw(bool value) {
    FQuickDraw = value;
    Invalidate();
}

void TDBImage::SetBorderStyle(TBorderStyle value) {
    FBorderStyle = value;
    Invalidate();
}

void TDBImage::LoadBytes(TPicture* picture, const QByteArray& bytes) {
    // An empty blob gives an empty picture, without calling the loader.
    if (bytes.isEmpty()) {
        picture->SetGraphic(nullptr);
        return;
    }
    try {
        picture->LoadFromBytes(bytes);
    } catch (const EInvalidGraphic&) {
        // Bytes that are no graphic leave an empty picture; any other exception passes on to the
        // caller.
        picture->SetGraphic(nullptr);
    }
}

void TDBImage::LoadPicture() {
    // Like LoadMemo, this is a no-op once loaded or without a blob field, so it never overwrites a
    // changed picture.
    if (FPictureLoaded) return;
    auto* field = qobject_cast<TBlobField*>(FDataLink.Field());
    if (!field) return;
    {
        // The scope ends before the flag is set, so PictureChanged sees the load as a load and not
        // as an edit.
        FlagScope loading(FPictureLoading);
        LoadBytes(FPicture.get(), field->AsBytes());
    }
    FPictureLoaded = true;
    Invalidate();
}

void TDBImage::DataChange() {
    {
        FlagScope loading(FPictureLoading);
        // Clearing under the guard does not mark the record modified.
        FPicture->SetGraphic(nullptr);
    }
    FPictureLoaded = false;
    // With AutoDisplay off the image stays empty and unloaded; Paint then shows the field's label
    // instead.
    if (FAutoDisplay) LoadPicture();
    Invalidate();
}

void TDBImage::UpdateData() {
    auto* field = qobject_cast<TBlobField*>(FDataLink.Field());
    if (!field) return;
    TGraphic* graphic = FPicture->Graphic();
    if (graphic && !graphic->Empty())
        field->SetAsBytes(graphic->SaveToBytes());
    else
        field->Clear();
}

// A picture given by code or the clipboard becomes the field's new value:
// the record goes into edit state (which reads it afresh) and the new
// picture is put back over it. Without a field the picture is the image's
// own and stays as given.
void TDBImage::PictureChanged() {
    if (FPictureLoading || !FDataLink.Field()) {
        Invalidate();
        return;
    }
    if (!FDataLink.Editing()) {
        // Edit re-reads the record through DataChange and would drop the new picture, so it is
        // copied first.
        TPicture kept;
        kept.Assign(FPicture.get());
        FDataLink.Edit();
        if (!FDataLink.Editing()) {
            DataChange(); // read-only: the field's picture stays
            return;
        }
        // The guard keeps the Assign below from re-entering PictureChanged.
        FlagScope loading(FPictureLoading);
        FPicture->Assign(&kept);
    }
    FDataLink.Modified();
    // Marking the picture loaded stops Paint drawing the label and LoadPicture replacing the new
    // picture with the field's bytes.
    FPictureLoaded = true;
    Invalidate();
}

void TDBImage::CopyToClipboard() {
    TGraphic* graphic = FPicture->Graphic();
    if (!graphic || graphic->Empty()) return;
    TBitmap bitmap;
    // Any graphic is turned into a bitmap, since the clipboard takes an image.
    bitmap.Assign(graphic);
    QGuiApplication::clipboard()->setImage(bitmap.Image());
}

void TDBImage::CutToClipboard() {
    // Both an empty picture and a link that cannot enter editing leave the picture and the
    // clipboard as they are.
    if (!FPicture->Graphic() || !FDataLink.Edit()) return;
    CopyToClipboard();
    // Clearing the graphic runs PictureChanged, which marks the record modified.
    FPicture->SetGraphic(nullptr);
}

void TDBImage::PasteFromClipboard() {
    const QImage image = QGuiApplication::clipboard()->image();
    // A clipboard without an image changes nothing, and neither does a read-only link.
    if (image.isNull() || !FDataLink.Edit()) return;
    TBitmap bitmap;
    bitmap.SetImage(image);
    FPicture->SetGraphic(&bitmap);
}

TRect TDBImage::PictureRect(const TRect& client, int width, int height) const {
    // Stretch fills the client area whatever the picture's size; otherwise the picture keeps its
    // own size.
    if (FStretch) return client;
    int left = client.Left, top = client.Top;
    if (FCenter) {
        // Example: client 105 by 105 and a 45 by 25 picture give left 30 and top 40; a 205 wide
        // picture gives left -50 and is clipped on both sides.
        left += (client.Width() - width) / 2;
        top += (client.Height() - height) / 2;
    }
    return Bounds(left, top, width, height);
}

void TDBImage::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    if (FBorderStyle == bsSingle) {
        if (Ctl3D()) {
            Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
            Frame3D(canvas, r, cl3DDkShadow, clBtnFace, 1);
        } else {
            Frame3D(canvas, r, clWindowFrame, clWindowFrame, 1);
        }
    }
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(r);
    // Painted as a copy (a grid row), the image shows the record the field reads now.
    TPicture* picture = FPicture.get();
    TPicture copy;
    const bool paintCopy = ControlState.Contains(csPaintCopy);
    if (paintCopy) {
        // A copy reads the field's bytes into a local picture, leaving the live picture and its
        // loaded flag untouched; a non-blob field leaves the copy empty.
        if (auto* field = qobject_cast<TBlobField*>(FDataLink.Field())) {
            FlagScope loading(FPictureLoading);
            LoadBytes(&copy, field->AsBytes());
        }
        picture = &copy;
    }
    TGraphic* graphic = picture->Graphic();
    QPainter* painter = canvas->Painter();
    if (graphic && !graphic->Empty()) {
        const TRect dest = PictureRect(r, graphic->Width(), graphic->Height());
        if (painter) {
            painter->save();
            // Clipping keeps an oversized or offset picture inside the client rectangle; smooth
            // scaling is turned off by QuickDraw.
            painter->setClipRect(r.ToQRect(), Qt::IntersectClip);
            painter->setRenderHint(QPainter::SmoothPixmapTransform, !FQuickDraw);
        }
        canvas->StretchDraw(dest, graphic);
        if (painter) painter->restore();
    } else if (!paintCopy && !FPictureLoaded && FDataLink.Field()) {
        const String label = QStringLiteral("(%1)").arg(FDataLink.Field()->DisplayLabel());
        canvas->Font()->Assign(Font());
        canvas->Brush()->SetStyle(bsClear);
        canvas->TextOut(r.Left + (r.Width() - canvas->TextWidth(label)) / 2,
                        r.Top + (r.Height() - canvas->TextHeight(label)) / 2, label);
        canvas->Brush()->SetStyle(bsSolid);
    }
    if (!paintCopy && Focused()) {
        TRect focus = r;
        // The focus rectangle is drawn one pixel inside the client area, and never on a painted
        // copy.
        InflateRect(focus, -1, -1);
        canvas->DrawFocusRect(focus);
    }
}

void TDBImage::DblClick() {
    // LoadPicture does nothing once loaded, so the double click still reaches the base class
    // without reloading.
    LoadPicture();
    TCustomControl::DblClick();
}

void TDBImage::KeyDown(WORD& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    switch (key) {
    case VK_INSERT:
        // Shift+Insert pastes, Ctrl+Insert copies and Shift+Delete cuts, alongside the character
        // codes handled in KeyPress.
        if (shift.Contains(ssShift))
            PasteFromClipboard();
        else if (shift.Contains(ssCtrl))
            CopyToClipboard();
        break;
    case VK_DELETE:
        if (shift.Contains(ssShift)) CutToClipboard();
        break;
    default:
        break;
    }
}

void TDBImage::KeyPress(QChar& key) {
    TCustomControl::KeyPress(key);
    // Codes 3, 22 and 24 use the clipboard, 13 loads the picture and 27 undoes the change; handled
    // keys are cleared, and all others return unchanged.
    switch (key.unicode()) {
    case 3:
        CopyToClipboard();
        break;
    case 22:
        PasteFromClipboard();
        break;
    case 24:
        CutToClipboard();
        break;
    case 13:
        LoadPicture();
        break;
    case 27:
        FDataLink.Reset();
        break;
    default:
        return;
    }
    key = QChar();
}

void TDBImage::WndProc(TMessage& m) {
    switch (m.Msg) {
    case CM_GETDATALINK:
        m.Result = LRESULT(&FDataLink);
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A custom control takes no focus by clicking on its own, so it is taken here before the
        // base class sees the click.
        if (CanFocus() && !Focused()) SetFocus();
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Repainting draws or removes the focus rectangle.
        Invalidate();
        break;
    case CM_EXIT:
        UpdateOnExit(FDataLink, this);
        break;
    default:
        break;
    }
    TCustomControl::WndProc(m);
}

// ---- TDBCheckBox -----------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {
    // Replicatable lets a grid paint this box per row, which goes through PaintCopy.
    ControlStyle << csReplicatable;
    HookFieldLink(FDataLink, this);
    FDataLink.OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink.OnUpdateData = [this](TObject*) { UpdateData(); };
}

TDBCheckBox::~TDBCheckBox() {
    FDataLink.SetDataSource(nullptr);
}

void TDBCheckBox::SetDataSource(TDataSource* value) {
    AttachDataSource(this, FDataLink, value);
}

void TDBCheckBox::Notification(TComponent* component, TOperation operation) {
    TCustomCheckBox::Notification(component, operation);
    if (DataSourceRemoved(FDataLink, component, operation)) SetDataSource(nullptr);
}

void TDBCheckBox::SetValueChecked(const String& value) {
    FValueChecked = value;
    // The new value list is applied to the current record at once.
    DataChange();
}

void TDBCheckBox::SetValueUnchecked(const String& value) {
    FValueUnchecked = value;
    DataChange();
}

void TDBCheckBox::SetState(TCheckBoxState value) {
    // An unchanged state returns before Click, so no click fires for it.
    if (State() == value) return;
    ShowState(value);
    Click();
}

TCheckBoxState TDBCheckBox::GetFieldState() const {
    TField* f = FDataLink.Field();
    // Example: checked "Yes;Y", unchecked "No;N": text "n" gives unchecked, "maybe" gives grayed,
    // a null field grayed; a boolean field ignores both lists.
    if (!f || f->IsNull()) return cbGrayed;
    if (f->DataType() == ftBoolean) return f->AsBoolean() ? cbChecked : cbUnchecked;
    const String text = f->Text();
    if (ValueMatch(FValueChecked, text)) return cbChecked;
    if (ValueMatch(FValueUnchecked, text)) return cbUnchecked;
    return cbGrayed;
}

void TDBCheckBox::DataChange() {
    // Without a field the box shows unchecked rather than grayed.
    ShowState(FDataLink.Field() ? GetFieldState() : cbUnchecked);
}

void TDBCheckBox::UpdateData() {
    TField* f = FDataLink.Field();
    if (!f) return;
    // Grayed writes null; otherwise a non-boolean field gets the first entry of the list, so
    // "Yes;Y" stores "Yes".
    if (State() == cbGrayed) {
        f->Clear();
    } else if (f->DataType() == ftBoolean) {
        f->SetAsBoolean(State() == cbChecked);
    } else {
        const String values = State() == cbChecked ? FValueChecked : FValueUnchecked;
        f->SetText(values.section(QLatin1Char(';'), 0, 0));
    }
}

void TDBCheckBox::Toggle() {
    // When the link cannot enter editing, the box keeps its state and the record stays as it was.
    if (!FDataLink.Edit()) return;
    TCustomCheckBox::Toggle();
    FDataLink.Modified();
}

void TDBCheckBox::KeyPress(QChar& key) {
    TCustomCheckBox::KeyPress(key);
    if (key.unicode() == 27) {
        FDataLink.Reset();
        key = QChar();
    }
}

// Painted as a copy (a grid row): the box shows the value of the record the
// field reads now, whatever the live control's state.
void TDBCheckBox::PaintCopy(HDC dc) {
    // Without a field the copy shows the live state instead.
    const TCheckBoxState s = FDataLink.Field() ? GetFieldState() : State();
    constexpr int kBox = 13;
    const TRect box = Bounds(0, (Height() - kBox) / 2, kBox, kBox);
    unsigned state = DFCS_BUTTONCHECK;
    if (s == cbChecked) state |= DFCS_CHECKED;
    // Assignment rather than OR: a grayed box drops the plain check flags, and only the inactive
    // flag below is added back.
    if (s == cbGrayed) state = DFCS_BUTTON3STATE | DFCS_CHECKED;
    if (!Enabled()) state |= DFCS_INACTIVE;
    DrawFrameControl(dc, box, DFC_BUTTON, state);
    if (!Caption().isEmpty()) {
        dc->Font()->Assign(Font());
        dc->Brush()->SetStyle(bsClear);
        // The caption sits 4 pixels right of the box, centred vertically.
        dc->TextOut(box.Right + 4, (Height() - dc->TextHeight(Caption())) / 2, Caption());
        dc->Brush()->SetStyle(bsSolid);
    }
}

void TDBCheckBox::WndProc(TMessage& m) {
    switch (m.Msg) {
    case CM_GETDATALINK:
        m.Result = LRESULT(&FDataLink);
        return;
    case WM_PAINT:
        // Only a copy painted into a given context takes this path; ordinary painting goes to the
        // base class.
        if (ControlState.Contains(csPaintCopy) && m.WParam) {
            PaintCopy(reinterpret_cast<HDC>(m.WParam));
            return;
        }
        break;
    case CM_EXIT:
        UpdateOnExit(FDataLink, this);
        break;
    default:
        break;
    }
    TCustomCheckBox::WndProc(m);
}

// ---- TDBNavigator ----------------------------------------------------------------------

namespace {
// Indexed by TNavigateBtn value, so its order has to follow the enum's order and kButtonCount its
// length.
const char* const kNavHints[] = {"First record",  "Prior record",  "Next record", "Last record",
                                 "Insert record", "Delete record", "Edit record", "Post edit",
                                 "Cancel edit",   "Refresh data"};
constexpr int kButtonCount = 10;
} // namespace

TNavButton::TNavButton(TDBNavigator* navigator, TNavigateBtn index)
    : TGraphicControl(navigator), FNavigator(navigator), FIndex(index) {
    SetHint(QString::fromLatin1(kNavHints[index]));
}

void TNavButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    // Only the left button shows the pressed look; MouseUp clears it for any button.
    FDown = true;
    Invalidate();
}

void TNavButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    FDown = false;
    Invalidate();
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TNavButton::Click() {
    TGraphicControl::Click();
    // The base click runs first, then the navigator acts on this button's index.
    FNavigator->BtnClick(FIndex);
}

// The classic glyphs: arrows to the ends and by one record, plus and minus,
// an arrow up for edit, a tick, a cross and a turning arrow for refresh.
void TNavButton::Paint() {
    TCanvas* canvas = Canvas();
    const TRect r = ClientRect();
    unsigned state = DFCS_BUTTONPUSH;
    if (FDown) state |= DFCS_PUSHED;
    if (!Enabled()) state |= DFCS_INACTIVE;
    DrawFrameControl(canvas, r, DFC_BUTTON, state);
    QPainter* p = canvas->Painter();
    if (!p) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    const QColor ink = Enabled() ? QColor(Qt::black) : QColor(128, 128, 128);
    // The glyph shifts one pixel down and right while the button is held.
    const double cx = (r.Left + r.Right) / 2.0 + (FDown ? 1 : 0);
    const double cy = (r.Top + r.Bottom) / 2.0 + (FDown ? 1 : 0);
    p->setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p->setBrush(ink);
    // A triangle with its base at x and its tip 4 pixels along dir: nbPrior gets a base at cx+2
    // and a tip at cx-2, so the glyph stays centred.
    auto triangle = [&](double x, double dir) {
        QPolygonF t;
        t << QPointF(x, cy - 4) << QPointF(x, cy + 4) << QPointF(x + 4 * dir, cy);
        p->drawPolygon(t);
    };
    switch (FIndex) {
    case nbFirst:
        p->drawLine(QPointF(cx - 4, cy - 4), QPointF(cx - 4, cy + 4));
        triangle(cx + 2, -1);
        break;
    case nbPrior:
        triangle(cx + 2, -1);
        break;
    case nbNext:
        triangle(cx - 2, 1);
        break;
    case nbLast:
        triangle(cx - 2, 1);
        p->drawLine(QPointF(cx + 4, cy - 4), QPointF(cx + 4, cy + 4));
        break;
    case nbInsert:
        p->drawLine(QPointF(cx - 4, cy), QPointF(cx + 4, cy));
        p->drawLine(QPointF(cx, cy - 4), QPointF(cx, cy + 4));
        break;
    case nbDelete:
        p->drawLine(QPointF(cx - 4, cy), QPointF(cx + 4, cy));
        break;
    case nbEdit: {
        QPolygonF t;
        t << QPointF(cx - 4, cy + 3) << QPointF(cx + 4, cy + 3) << QPointF(cx, cy - 3);
        p->drawPolygon(t);
        break;
    }
    case nbPost:
        p->setBrush(Qt::NoBrush);
        p->drawPolyline(QPolygonF() << QPointF(cx - 4, cy) << QPointF(cx - 1, cy + 3)
                                    << QPointF(cx + 4, cy - 3));
        break;
    case nbCancel:
        p->drawLine(QPointF(cx - 3.5, cy - 3.5), QPointF(cx + 3.5, cy + 3.5));
        p->drawLine(QPointF(cx - 3.5, cy + 3.5), QPointF(cx + 3.5, cy - 3.5));
        break;
    case nbRefresh: {
        p->setBrush(Qt::NoBrush);
        const QRectF circle(cx - 4, cy - 4, 8, 8);
        // Qt measures arc angles in sixteenths of a degree: the arc starts at the top and runs 270
        // degrees counterclockwise, leaving a gap for the head.
        p->drawArc(circle, 90 * 16, 270 * 16);
        p->setBrush(ink);
        QPolygonF head;
        head << QPointF(cx, cy - 6.5) << QPointF(cx + 3, cy - 4) << QPointF(cx, cy - 1.5);
        p->drawPolygon(head);
        break;
    }
    }
    p->restore();
}

void TNavDataLink::ActiveChanged() {
    // Activation, record movement and editing all change which buttons can act, so all three
    // recompute the enabled states.
    FNavigator->UpdateButtons();
}
void TNavDataLink::DataSetChanged() {
    FNavigator->UpdateButtons();
}
void TNavDataLink::EditingChanged() {
    FNavigator->UpdateButtons();
}

TDBNavigator::TDBNavigator(TComponent* AOwner) : TCustomControl(AOwner), FDataLink(this) {
    SetColor(clBtnFace);
    SetParentColor(false);
    for (int i = 0; i < kButtonCount; ++i) {
        // Buttons are made in enum order, so FButtons[b] is the button for b, which UpdateButtons
        // relies on.
        auto* button = new TNavButton(this, TNavigateBtn(i));
        button->SetParent(this);
        FButtons.push_back(button);
    }
    FVisibleButtons = {nbFirst,  nbPrior, nbNext, nbLast,   nbInsert,
                       nbDelete, nbEdit,  nbPost, nbCancel, nbRefresh};
    // Sizing comes before layout, and layout before enabling, so each step sees the result of the
    // one before.
    SetBounds(Left(), Top(), 241, 25);
    LayoutButtons();
    UpdateButtons();
}

TDBNavigator::~TDBNavigator() {
    FDataLink.SetDataSource(nullptr);
}

void TDBNavigator::SetDataSource(TDataSource* value) {
    AttachDataSource(this, FDataLink, value);
    // Buttons are refreshed at once, since a new source sends no link event to the navigator by
    // itself.
    UpdateButtons();
}

void TDBNavigator::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (DataSourceRemoved(FDataLink, component, operation)) SetDataSource(nullptr);
}

void TDBNavigator::BoundsChanged() {
    TCustomControl::BoundsChanged();
    LayoutButtons();
}

// A click on a button leaves the focus where it was, unless the navigator
// is a tab stop itself.
void TDBNavigator::CreateHandleDone() {
    TCustomControl::CreateHandleDone();
    // With no focus policy the buttons act on the record while focus stays in the edited control.
    if (!TabStop()) FWidget->setFocusPolicy(Qt::NoFocus);
}

void TDBNavigator::Paint() {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

void TDBNavigator::SetVisibleButtons(TButtonSet value) {
    FVisibleButtons = value;
    // Only visibility and layout change; the enabled states are kept.
    LayoutButtons();
}

// The visible buttons share the width; the first ones take the pixels left over.
void TDBNavigator::LayoutButtons() {
    std::vector<TNavButton*> shown;
    for (TNavButton* b : FButtons) {
        b->SetVisible(FVisibleButtons.Contains(b->Index()));
        if (b->Visible()) shown.push_back(b);
    }
    // With no visible button there is nothing to divide, which also avoids dividing by zero.
    if (shown.empty()) return;
    const int n = int(shown.size());
    // Example: width 241 and ten buttons give 24 each with 1 left over, so the first button is 25
    // wide and the rest 24.
    const int width = Width() / n, extra = Width() % n;
    int x = 0;
    for (int i = 0; i < n; ++i) {
        const int w = width + (i < extra ? 1 : 0);
        shown[size_t(i)]->SetBounds(x, 0, w, Height());
        x += w;
    }
}

void TDBNavigator::UpdateButtons() {
    TDataSet* ds = FDataLink.DataSet();
    // Every flag below depends on active, so ds is only used when it is set.
    const bool active = Enabled() && FDataLink.Active() && ds;
    const bool editing = active && (ds->State() == dsEdit || ds->State() == dsInsert);
    const bool canModify = active && ds->CanModify() && !FDataLink.ReadOnly();
    const bool up = active && !ds->Bof(), down = active && !ds->Eof();
    auto set = [&](TNavigateBtn b, bool on) { FButtons[size_t(b)]->SetEnabled(on); };
    set(nbFirst, up);
    set(nbPrior, up);
    set(nbNext, down);
    set(nbLast, down);
    set(nbInsert, canModify);
    set(nbDelete, canModify && !(ds->Bof() && ds->Eof()) && !ds->IsEmpty());
    set(nbEdit, canModify && !editing);
    set(nbPost, canModify && editing);
    set(nbCancel, canModify && editing);
    set(nbRefresh, active && !editing);
}

void TDBNavigator::BtnClick(TNavigateBtn index) {
    TDataSet* ds = FDataLink.DataSet();
    // Without an active dataset nothing happens, not even BeforeAction.
    if (!ds || !FDataLink.Active()) return;
    BeforeAction(this, index);
    switch (index) {
    case nbFirst:
        ds->First();
        break;
    case nbPrior:
        ds->Prior();
        break;
    case nbNext:
        ds->Next();
        break;
    case nbLast:
        ds->Last();
        break;
    case nbInsert:
        ds->Insert();
        break;
    case nbDelete:
        // A declined confirmation returns before OnNavClick, so the click is not reported.
        if (FConfirmDelete && !ConfirmAction(QStringLiteral("Delete record?"))) return;
        ds->Delete();
        break;
    case nbEdit:
        ds->Edit();
        break;
    case nbPost:
        ds->Post();
        break;
    case nbCancel:
        ds->Cancel();
        break;
    case nbRefresh:
        ds->Refresh();
        break;
    }
    // Reached only when the dataset call returns, so an exception from it skips this event.
    OnNavClick(this, index);
}

void TDBNavigator::WndProc(TMessage& m) {
    switch (m.Msg) {
    case CM_GETDATALINK:
        m.Result = LRESULT(&FDataLink);
        return;
    case WM_SIZE:
        // The base class handles the message first, so the layout and the enabled states read the
        // new size and enabled state.
        TCustomControl::WndProc(m);
        LayoutButtons();
        return;
    case CM_ENABLEDCHANGED:
        TCustomControl::WndProc(m);
        UpdateButtons();
        return;
    default:
        break;
    }
    TCustomControl::WndProc(m);
}

// ---- Registration ----------------------------------------------------------------------

void RegisterDBCtrlsClasses() {
    // The static flag makes every later call a no-op, so registration runs once.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterDBClasses();
    RegisterGridClasses();
    RegisterEditClasses();
    RegisterSetType<TDBGridOption>();
    RegisterSetType<TNavigateBtn>();
    RegisterClasses<TDBGrid, TDBEdit, TDBMemo, TDBImage, TDBCheckBox, TDBNavigator>();
    // A program with data-aware controls asks for a server's password on the screen.
    if (!DBEngine::PasswordPrompt()) DBEngine::SetPasswordPrompt(AskDatabasePassword);
}

// ---- Accessibility -------------------------------------------------------------------

String TDBCheckBox::AccCopyText() const {
    if (!FDataLink.Field()) return {};
    // Reads the field's value, not the box, so the text matches what PaintCopy shows; grayed reads
    // as partially checked.
    switch (GetFieldState()) {
    case cbChecked:
        return QStringLiteral("checked");
    case cbUnchecked:
        return QStringLiteral("not checked");
    default:
        return QStringLiteral("partially checked");
    }
}

TAccStates TDBImage::AccState() const {
    TAccStates s = TCustomControl::AccState();
    // Read-only adds to the base states and removes none.
    if (ReadOnly()) s.Include(asReadOnly);
    return s;
}

String TDBImage::RecordCaption() const {
    TField* own = FDataLink.Field();
    TDataSet* ds = own ? own->DataSet() : nullptr;
    if (!ds || !ds->Active()) return {};
    // Takes the first visible string field other than the image's own, in field list order, as the
    // record's name.
    for (TField* f : ds->FieldList())
        if (f != own && f->Visible() && f->DataType() == ftString) return f->DisplayText();
    return {};
}

String TDBImage::AccCopyText() const {
    if (!FDataLink.Field()) return {};
    const String caption = RecordCaption();
    // Example: a first string field showing "Rose" gives "Picture of Rose"; none gives "Picture".
    return caption.isEmpty() ? QStringLiteral("Picture") : QStringLiteral("Picture of ") + caption;
}

String TNavButton::ActionName(TNavigateBtn index) {
    // Out-of-range values give an empty name instead of reading past the hint table.
    if (int(index) < 0 || int(index) >= kButtonCount) return {};
    return QString::fromLatin1(kNavHints[index]);
}

TAccStates TNavButton::AccState() const {
    TAccStates s = TGraphicControl::AccState();
    if (FDown) s.Include(asPressed);
    return s;
}

void TNavButton::AccDoAction(int index) {
    // Action 0 is the only action and clicks the button, only while it is enabled and visible.
    if (index == 0 && Enabled() && Visible()) Click();
}
