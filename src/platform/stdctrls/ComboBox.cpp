/*
 * Keeps a combo box's item list and selection in two places, the TComboBoxStrings vector and
 * FItemIndex, and mirrors both into a QComboBox while the widget exists. Every write to the widget
 * runs under a QSignalBlocker, so only user actions come back: a choice in the list, typing in the
 * edit and opening the list each arrive as a CN_COMMAND that WndProc turns into Click, Change or
 * DropDown. Without a widget, ItemIndex and GetText answer from the stored fields.
 * CreateHandleDone fills a new widget from the list, then ApplyStyle sets its style, limits and
 * selection.
 */
#include "ComboBox.h"

#include "Forms.h"
#include "WindowHost.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <functional>

namespace {
// Notification codes carried in the high word of CN_COMMAND's WParam; WndProc switches on them.
constexpr UINT CBN_SELCHANGE = 1, CBN_EDITCHANGE = 5, CBN_DROPDOWN = 7;

// Tells the control before its list drops down, however it was opened.
class TComboWidget : public QComboBox {
public:
    // Set by CreateWindowHandle; runs before the list opens, whether by mouse, keyboard or
    // SetDroppedDown.
    std::function<void()> BeforePopup;
    void showPopup() override {
        if (BeforePopup) BeforePopup();
        QComboBox::showPopup();
    }
};
} // namespace

// ---- TComboBoxStrings ---------------------------------------------------------

String TComboBoxStrings::Get(int index) const {
    CheckIndex(index, Count() - 1);
    return FItems[size_t(index)].Text;
}

TObject* TComboBoxStrings::GetObject(int index) const {
    CheckIndex(index, Count() - 1);
    return FItems[size_t(index)].Object;
}

void TComboBoxStrings::PutObject(int index, TObject* object) {
    CheckIndex(index, Count() - 1);
    FItems[size_t(index)].Object = object;
}

void TComboBoxStrings::Put(int index, const String& s) {
    CheckIndex(index, Count() - 1);
    if (FCombo->FSorted) {
        // A renamed item moves to its sorted place.
        TObject* object = GetObject(index);
        Delete(index);
        // Add finds the sorted place, and the object taken from the deleted item is put back on
        // it.
        PutObject(Add(s), object);
        return;
    }
    FItems[size_t(index)].Text = s;
    if (QComboBox* combo = FCombo->Combo()) {
        // Blocking signals keeps a change made by code from coming back to the control as a user
        // choice.
        const QSignalBlocker block(combo);
        combo->setItemText(index, s);
    }
}

int TComboBoxStrings::Add(const String& s) {
    int index = Count();
    if (FCombo->FSorted) {
        index = 0;
        // Stops at the first item that sorts after s, so s goes after any equal items: items "a",
        // "b", "d" and s "c" give index 2.
        while (index < Count() && AnsiCompareText(FItems[size_t(index)].Text, s) <= 0)
            ++index;
    }
    Insert(index, s);
    return index;
}

void TComboBoxStrings::Insert(int index, const String& s) {
    CheckIndex(index, Count());
    // The stored list changes first, so FItems and the widget hold the same order.
    FItems.insert(FItems.begin() + index, Item{s, nullptr});
    if (QComboBox* combo = FCombo->Combo()) {
        const QSignalBlocker block(combo);
        // The current text is saved so that an insert cannot change what an editable box shows.
        const String text = combo->currentText();
        combo->insertItem(index, s);
        // Inserting into an empty list must not select the new item.
        if (FCombo->Editable()) {
            if (combo->currentText() != text) combo->setEditText(text);
        } else if (combo->count() == 1) {
            // A count of 1 means the list was empty before this insert.
            combo->setCurrentIndex(-1);
        }
    }
}

void TComboBoxStrings::Delete(int index) {
    CheckIndex(index, Count() - 1);
    FItems.erase(FItems.begin() + index);
    if (QComboBox* combo = FCombo->Combo()) {
        const QSignalBlocker block(combo);
        combo->removeItem(index);
    }
}

void TComboBoxStrings::Clear() {
    FItems.clear();
    // The stored selection goes too, so a control without a widget also has no item selected.
    FCombo->FItemIndex = -1;
    if (QComboBox* combo = FCombo->Combo()) {
        const QSignalBlocker block(combo);
        const String text = combo->currentText();
        combo->clear();
        // An editable box keeps what the user typed; only the list is emptied.
        if (FCombo->Editable()) combo->setEditText(text);
    }
}

void TComboBoxStrings::Sort() {
    // stable_sort keeps items with equal texts in their present order.
    std::stable_sort(FItems.begin(), FItems.end(), [](const Item& a, const Item& b) {
        return AnsiCompareText(a.Text, b.Text) < 0;
    });
    if (QComboBox* combo = FCombo->Combo()) {
        const QSignalBlocker block(combo);
        const String text = combo->currentText();
        // The widget's items are rebuilt in the new order.
        combo->clear();
        for (const Item& item : FItems)
            combo->addItem(item.Text);
        if (FCombo->Editable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
    }
}

// ---- TCustomComboBox ----------------------------------------------------------

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TComboBoxStrings>(this)) {
    // OnClick comes from a choice in the list, not from the mouse.
    ControlStyle = {csSetCaption, csDoubleClicks, csFixedHeight};
    // Default size is 145 by 25 pixels.
    SetBounds(Left(), Top(), 145, 25);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    PublishEvent("OnChange", OnChange);
    PublishEvent("OnDropDown", OnDropDown);
}

TCustomComboBox::~TCustomComboBox() = default;

QComboBox* TCustomComboBox::Combo() const {
    return qobject_cast<QComboBox*>(FWidget.data());
}

QWidget* TCustomComboBox::CreateWindowHandle(const TCreateParams&) {
    auto* combo = new THostWidget<TComboWidget>(this, false);
    combo->BeforePopup = [this] {
        RunGuarded([this] { Perform(CN_COMMAND, MakeWParam(0, CBN_DROPDOWN), 0); });
    };
    // activated is sent for a choice by the user, not for setCurrentIndex called by code.
    QObject::connect(combo, &QComboBox::activated, combo, [this](int) {
        RunGuarded([this] { Perform(CN_COMMAND, MakeWParam(0, CBN_SELCHANGE), 0); });
    });
    return combo;
}

void TCustomComboBox::ApplyStyle() {
    QComboBox* combo = Combo();
    if (!combo) return;
    const QSignalBlocker block(combo);
    // The caption is read before the widget is changed below.
    const String text = TControl::GetText();
    combo->setEditable(Editable());
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(FDropDownCount);
    QLineEdit* edit = combo->lineEdit();
    // MaxLength 0 means no limit, which is given to the edit as 32767 characters.
    if (edit) edit->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
    // The edit part is Qt's own widget: it is read under the combo's name.
    if (edit) edit->setAccessibleName(AccName());
    // ApplyStyle runs on every style change; the property marks a line edit as already connected,
    // so textEdited is hooked once per edit.
    if (edit && !edit->property("cellarisEditHooked").toBool()) {
        edit->setProperty("cellarisEditHooked", true);
        QObject::connect(edit, &QLineEdit::textEdited, combo, [this](const QString&) {
            RunGuarded([this] { Perform(CN_COMMAND, MakeWParam(0, CBN_EDITCHANGE), 0); });
        });
    }
    // The widget is brought back to the stored selection.
    combo->setCurrentIndex(FItemIndex);
    // FItemIndex 2 shows item 2's text; -1 shows the caption saved above.
    if (Editable()) combo->setEditText(FItemIndex >= 0 ? FItems->Get(FItemIndex) : text);
}

void TCustomComboBox::CreateHandleDone() {
    QComboBox* combo = Combo();
    const QSignalBlocker block(combo);
    combo->clear();
    for (int i = 0; i < FItems->Count(); ++i)
        combo->addItem(FItems->Get(i));
    ApplyStyle();
}

int TCustomComboBox::ItemIndex() const {
    QComboBox* combo = Combo();
    // Without a widget the stored index stands.
    if (!combo) return FItemIndex;
    const int index = combo->currentIndex();
    // Typing into the edit leaves no item selected until the text is an item's.
    if (Editable() && index >= 0 && combo->itemText(index) != combo->currentText()) return -1;
    return index;
}

void TCustomComboBox::SetItemIndex(int value) {
    // The allowed range is -1 to Count()-1; -1 clears the selection.
    if (value < -1 || value >= FItems->Count())
        throw EInvalidOperation(QStringLiteral("ItemIndex %1 is out of range (%2 items)")
                                    .arg(value)
                                    .arg(FItems->Count()));
    FItemIndex = value;
    if (QComboBox* combo = Combo()) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(value);
        // Clearing the selection of an editable box also empties its edit.
        if (Editable() && value < 0) combo->setEditText(String());
    }
}

String TCustomComboBox::GetText() const {
    // The widget's text includes typed text that names no item.
    if (QComboBox* combo = Combo()) return combo->currentText();
    // Without a widget, the selected item's text comes before the control's own caption.
    if (FItemIndex >= 0 && FItemIndex < FItems->Count()) return FItems->Get(FItemIndex);
    return TControl::GetText();
}

void TCustomComboBox::TextChanged() {
    const String text = TControl::GetText();
    QComboBox* combo = Combo();
    if (Editable()) {
        FItemIndex = FItems->IndexOf(text);
        // A match from IndexOf is kept only when the item's text equals text exactly; otherwise no
        // item is selected.
        if (FItemIndex >= 0 && FItems->Get(FItemIndex) != text) FItemIndex = -1;
        if (combo) {
            const QSignalBlocker block(combo);
            // The edit text is set after the index because setCurrentIndex writes the item's text
            // into the edit.
            if (FItemIndex >= 0) combo->setCurrentIndex(FItemIndex);
            combo->setEditText(text);
        }
    } else {
        // A list shows only its items: the text selects the item it names.
        FItemIndex = FItems->IndexOf(text);
        if (combo) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(FItemIndex);
        }
    }
    // Text set while loading does not fire OnChange.
    if (!ComponentState().Contains(csLoading)) Change();
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
    if (FStyle == value) return;
    FStyle = value;
    ApplyStyle();
}

void TCustomComboBox::SetSorted(bool value) {
    if (FSorted == value) return;
    FSorted = value;
    // Turning Sorted on sorts at once and later Adds insert in place; turning it off leaves the
    // order as it is.
    if (value) FItems->Sort();
}

void TCustomComboBox::SetDropDownCount(int value) {
    // Values below 1 raise EInvalidOperation and keep the old count.
    if (value < 1)
        throw EInvalidOperation(
            QStringLiteral("DropDownCount must be at least 1 (got %1)").arg(value));
    FDropDownCount = value;
    if (QComboBox* combo = Combo()) combo->setMaxVisibleItems(value);
}

void TCustomComboBox::SetMaxLength(int value) {
    // Negative values become 0, meaning no limit.
    FMaxLength = std::max(0, value);
    if (QComboBox* combo = Combo())
        if (QLineEdit* edit = combo->lineEdit())
            edit->setMaxLength(FMaxLength ? FMaxLength : 32767);
}

bool TCustomComboBox::DroppedDown() const {
    QComboBox* combo = Combo();
    // The list counts as open while its view is visible.
    return combo && combo->view() && combo->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool value) {
    QComboBox* combo = Combo();
    if (!combo) return;
    if (value) {
        combo->showPopup();
    } else {
        combo->hidePopup();
    }
}

void TCustomComboBox::Clear() {
    FItems->Clear();
    // Items are cleared first, so the empty text set after names no item.
    SetText(String());
}

void TCustomComboBox::SelectAll() {
    if (QComboBox* combo = Combo())
        if (QLineEdit* edit = combo->lineEdit()) edit->selectAll();
}

void TCustomComboBox::Change() {
    OnChange(this);
}

void TCustomComboBox::DropDown() {
    OnDropDown(this);
}

void TCustomComboBox::WndProc(TMessage& m) {
    // Ctrl+A selects the whole text of the edit, as in an edit.
    if (m.Msg == WM_CHAR && m.WParam == 1 && Editable()) {
        SelectAll();
        return;
    }
    if (m.Msg == CN_COMMAND) {
        // Notifications during loading are dropped, so no event fires before loading ends.
        if (ComponentState().Contains(csLoading)) return;
        switch (m.WParamHi()) {
        case CBN_SELCHANGE:
            // The widget's current index becomes the stored selection; Click fires before Change.
            FItemIndex = Combo() ? Combo()->currentIndex() : FItemIndex;
            Click();
            Change();
            break;
        case CBN_EDITCHANGE:
            // ItemIndex() gives -1 while the typed text names no item.
            FItemIndex = ItemIndex();
            Change();
            break;
        case CBN_DROPDOWN:
            DropDown();
            break;
        default:
            break;
        }
        return;
    }
    TWinControl::WndProc(m);
}

void TCustomComboBox::DefaultHandler(TMessage& m) {
    if (m.Msg == WM_GETDLGCODE) {
        // Arrow keys and characters stay with the combo instead of moving focus.
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    }
    TWinControl::DefaultHandler(m);
}

TComboBox::TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
}

// ---- Accessibility -------------------------------------------------------------------

TAccStates TCustomComboBox::AccState() const {
    TAccStates s = TWinControl::AccState();
    // The box is always expandable, and expanded only while its list shows.
    s.Include(asExpandable);
    if (DroppedDown()) s.Include(asExpanded);
    return s;
}

void TCustomComboBox::AccDoAction(int index) {
    // Action 0 opens or closes the list; a disabled box ignores it.
    if (index == 0 && Enabled()) SetDroppedDown(!DroppedDown());
}
