/*
 * Shows a list box's items in a QListView while the control keeps the item texts, their objects
 * and the selected index itself. TListBoxStrings holds a QStringList and a parallel vector of
 * objects, and TListBoxModel reads them for the view, which exists only after the window handle is
 * created. Outside a BeginUpdate/EndUpdate batch each change is signalled to the model row by row;
 * inside a batch the whole list is signalled as one model reset. After a change the control fixes
 * up FItemIndex and calls PushSelection, which copies the selection into the view only while it is
 * shown, outside a batch, and not already pushing. Selection changes made in the view come back
 * through ViewSelectionChanged, which ignores them while FPushing is set and otherwise updates
 * FItemIndex and fires Click.
 */
#include "ListBox.h"

#include "Forms.h"
#include "WinApi.h"
#include "WindowHost.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <optional>

// ---- The model the view shows ---------------------------------------------------

class TListBoxModel : public QAbstractListModel {
public:
    // The model keeps a pointer to the strings and does not own them; FItems is declared before
    // FModel, so the strings outlive the model.
    explicit TListBoxModel(TListBoxStrings* strings) : FStrings(strings) {}
    int rowCount(const QModelIndex& parent) const override {
        // A flat list: only the invisible root has rows, and an item has no children.
        return parent.isValid() ? 0 : FStrings->Count();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Rows past Count get an empty value rather than an out-of-range read.
        if (!index.isValid() || index.row() >= FStrings->Count()) return {};
        // Only the display text is served, read straight from FStrings by friendship, without the
        // index check of Get.
        if (role == Qt::DisplayRole) return FStrings->FStrings.at(index.row());
        return {};
    }
    // Single-row notifications, which the strings call around each change made outside a batch.
    void BeginInsert(int row) { beginInsertRows(QModelIndex(), row, row); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(int row) { beginRemoveRows(QModelIndex(), row, row); }
    void EndRemove() { endRemoveRows(); }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    // Redraws one row whose text changed in place, as Put and Exchange need.
    void RowChanged(int row) {
        const QModelIndex i = index(row);
        emit dataChanged(i, i);
    }

private:
    TListBoxStrings* FStrings;
};

// Items are ItemHeight high; a list box that is told it has the focus draws
// its selection in the active colours although its window is not active.
class TListBoxDelegate : public QStyledItemDelegate {
public:
    TListBoxDelegate(TCustomListBox* listBox, QObject* parent)
        : QStyledItemDelegate(parent), FListBox(listBox) {}
    // The width comes from the style but the height is always ItemHeight, which the view's uniform
    // item sizes rely on.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), FListBox->ItemHeight());
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        // State_Active makes the style use the active highlight colours, and State_HasFocus on the
        // ItemIndex row draws the focus frame.
        if (FListBox->DrawsFocused()) {
            opt.state |= QStyle::State_Active;
            if (index.row() == FListBox->ItemIndex()) opt.state |= QStyle::State_HasFocus;
        }
        // The emphasis function is optional; without one the span is empty and the item is painted
        // normally.
        const TTextSpan span =
            FListBox->ItemEmphasis() ? FListBox->ItemEmphasis()(index.row()) : TTextSpan{};
        // A span of zero or negative length means nothing is bold.
        if (span.Length <= 0) {
            QStyledItemDelegate::paint(painter, opt, index);
            return;
        }
        PaintEmphasised(painter, opt, index, span);
    }

private:
    // The item drawn by the style without its text, then the text in three
    // runs with the emphasised one in bold.
    void PaintEmphasised(QPainter* painter, QStyleOptionViewItem opt, const QModelIndex& index,
                         const TTextSpan& span) const {
        // opt is a copy, so filling it from the model and clearing its text leaves the caller's
        // option untouched.
        initStyleOption(&opt, index);
        const String text = opt.text;
        // With the text cleared the style draws only the background, the selection and the focus
        // frame.
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        // The text area with a two-pixel margin at either side.
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget)
                               .adjusted(2, 0, -2, 0);
        const bool selected = opt.state & QStyle::State_Selected;
        painter->save();
        // The pen follows the selection state so the runs match the selected or normal text
        // colour.
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        QFont bold = opt.font;
        bold.setBold(true);
        // x moves right across the three runs as each is drawn.
        int x = area.left();
        const auto run = [&](const String& part, const QFont& font) {
            // Empty parts are skipped, and nothing more is drawn once x reaches the right edge;
            // each run is clipped to what remains.
            if (part.isEmpty() || x >= area.right()) return;
            painter->setFont(font);
            const QRect r(x, area.top(), area.right() - x, area.height());
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part);
            // The advance is measured in the run's own font, so the bold run takes its wider
            // width.
            x += QFontMetrics(font).horizontalAdvance(part);
        };
        // For "Hello" with Start 1 and Length 2 the runs are "H", "el" in bold and "lo"; a Start
        // past the end gives empty runs that are skipped.
        run(text.left(span.Start), opt.font);
        run(text.mid(span.Start, span.Length), bold);
        run(text.mid(span.Start + span.Length), opt.font);
        painter->restore();
    }

    TCustomListBox* FListBox;
};

// The view. Mouse input reaches the viewport, so that is where it becomes
// messages; what the control passes on goes back to the viewport.
class TListBoxView : public THostWidget<QListView> {
public:
    explicit TListBoxView(TCustomListBox* listBox) : THostWidget<QListView>(listBox, false) {}

    // Mouse events go back to the viewport handling they came from; all others go to the frame
    // widget's own handling.
    bool DefaultEvent(QEvent* event) override {
        if (IsMouse(event)) return QListView::viewportEvent(event);
        return QListView::event(event);
    }

protected:
    // Mouse events on the frame widget are handled by QListView itself instead of being treated as
    // client-area input.
    bool event(QEvent* event) override {
        // Clicks on the frame itself are not the client area's.
        if (IsMouse(event)) return QListView::event(event);
        return THostWidget<QListView>::event(event);
    }
    bool viewportEvent(QEvent* event) override {
        // Mouse input on the viewport is turned into messages only while the view is attached to a
        // control.
        if (Control() && IsMouse(event)) return Translate(event);
        // The view's own handling runs first, then PushSelection applies a selection that was
        // deferred while the view was hidden.
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize) {
            const bool r = QListView::viewportEvent(event);
            if (auto* box = qobject_cast<TCustomListBox*>(Control())) box->PushSelection();
            return r;
        }
        return QListView::viewportEvent(event);
    }

private:
    // Only presses, releases, double clicks and moves are converted; wheel and other events pass
    // through.
    static bool IsMouse(const QEvent* e) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        default:
            return false;
        }
    }
};

// ---- TListBoxStrings ------------------------------------------------------------

TListBoxStrings::TListBoxStrings(TCustomListBox* listBox) : FListBox(listBox) {
}

namespace {
// While the items change, the view's own selection updates are not the user's.
class QuietSelection {
public:
    // Sets the flag for the object's lifetime and restores the previous value, so nested uses keep
    // an outer true value; applied to FPushing it makes ViewSelectionChanged ignore the view's own
    // selection updates.
    explicit QuietSelection(bool& flag) : FFlag(flag), FOld(flag) { flag = true; }
    ~QuietSelection() { FFlag = FOld; }

private:
    bool& FFlag;
    bool FOld;
};
} // namespace

TListBoxStrings::~TListBoxStrings() = default;

// Put, Insert, Delete, Exchange and a Clear of a non-empty list call this.
void TListBoxStrings::Changed() {
    ++FRevision;
}

String TListBoxStrings::Get(int index) const {
    // The index must lie between 0 and the last item, Count() - 1.
    CheckIndex(index, Count() - 1);
    return FStrings.at(index);
}

void TListBoxStrings::Put(int index, const String& s) {
    CheckIndex(index, Count() - 1);
    FStrings[index] = s;
    Changed();
    // Inside a batch the row is not signalled; the reset at the end of the batch covers it.
    if (UpdateCount() == 0) FListBox->FModel->RowChanged(index);
}

TObject* TListBoxStrings::GetObject(int index) const {
    CheckIndex(index, Count() - 1);
    // FObjects runs parallel to FStrings, so both use the same index.
    return FObjects.at(size_t(index));
}

void TListBoxStrings::PutObject(int index, TObject* object) {
    CheckIndex(index, Count() - 1);
    // Only text is shown, so an object change does not reach the view.
    FObjects[size_t(index)] = object;
}

int TListBoxStrings::Add(const String& s) {
    int index = Count();
    // upper_bound places the new text after any equal ones; with "apple", "Banana", "cherry" an
    // added "banana" lands at index 2. This assumes the list is already in order.
    if (FListBox->Sorted()) {
        const auto it = std::upper_bound(
            FStrings.cbegin(), FStrings.cend(), s,
            [](const String& a, const String& b) { return AnsiCompareText(a, b) < 0; });
        index = int(it - FStrings.cbegin());
    }
    Insert(index, s);
    // The position it landed at, which is not the end when Sorted.
    return index;
}

void TListBoxStrings::Insert(int index, const String& s) {
    // Count itself is accepted here, which appends.
    CheckIndex(index, Count());
    // Held in an optional so it can end before ItemsInserted; PushSelection does nothing while
    // FPushing is set.
    std::optional<QuietSelection> quiet(std::in_place, FListBox->FPushing);
    // Taken once so the begin and end calls always pair up.
    const bool notify = UpdateCount() == 0;
    if (notify) FListBox->FModel->BeginInsert(index);
    // Both containers change between the begin and end calls, so the model's row count is right
    // when the end is signalled.
    FStrings.insert(index, s);
    FObjects.insert(FObjects.begin() + index, nullptr);
    Changed();
    if (notify)
        FListBox->FModel->EndInsert();
    else
        FResetPending = true;
    // ItemsInserted shifts FItemIndex and pushes the selection, which must come after the quiet
    // flag is restored.
    quiet.reset();
    FListBox->ItemsInserted(index);
}

void TListBoxStrings::Delete(int index) {
    CheckIndex(index, Count() - 1);
    std::optional<QuietSelection> quiet(std::in_place, FListBox->FPushing);
    const bool notify = UpdateCount() == 0;
    // Same pairing as Insert: rows are removed inside the begin and end calls, or left to the
    // batch's reset.
    if (notify) FListBox->FModel->BeginRemove(index);
    FStrings.removeAt(index);
    FObjects.erase(FObjects.begin() + index);
    Changed();
    if (notify)
        FListBox->FModel->EndRemove();
    else
        FResetPending = true;
    // ItemsRemoved clears the selection when the deleted item was the selected one.
    quiet.reset();
    FListBox->ItemsRemoved(index);
}

void TListBoxStrings::Clear() {
    // Clearing an empty list does nothing at all: no reset and no change to Revision.
    if (FStrings.isEmpty()) return;
    std::optional<QuietSelection> quiet(std::in_place, FListBox->FPushing);
    const bool notify = UpdateCount() == 0;
    // Everything goes at once, so the view is reset rather than told of each removed row.
    if (notify) FListBox->FModel->BeginReset();
    FStrings.clear();
    FObjects.clear();
    Changed();
    if (notify)
        FListBox->FModel->EndReset();
    else
        FResetPending = true;
    quiet.reset();
    FListBox->ItemsReset();
}

void TListBoxStrings::Exchange(int index1, int index2) {
    CheckIndex(index1, Count() - 1);
    CheckIndex(index2, Count() - 1);
    // Swapping an item with itself changes nothing, and Revision is not bumped.
    if (index1 == index2) return;
    FStrings.swapItemsAt(index1, index2);
    std::swap(FObjects[size_t(index1)], FObjects[size_t(index2)]);
    Changed();
    // FItemIndex is not moved, so the selection stays on the position rather than following the
    // item.
    if (UpdateCount() == 0) {
        FListBox->FModel->RowChanged(index1);
        FListBox->FModel->RowChanged(index2);
    }
}

// A batch is bracketed by one model reset, which is why the single-row calls are skipped while
// UpdateCount is above zero.
void TListBoxStrings::SetUpdateState(bool updating) {
    // A batch becomes one reset of the view when it ends.
    if (updating) {
        // Quiet so that selection changes the view makes during the reset are not taken for the
        // user's.
        QuietSelection quiet(FListBox->FPushing);
        FListBox->FModel->BeginReset();
        FResetPending = false;
    } else {
        {
            QuietSelection quiet(FListBox->FPushing);
            FListBox->FModel->EndReset();
        }
        // The reset has cleared the view's selection, so it is marked dirty and rebuilt from
        // FItemIndex.
        FListBox->FSelectionDirty = true;
        FListBox->PushSelection();
    }
}

// ---- TCustomListBox -------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TListBoxStrings>(this)) {
    // The model is built once the strings exist; the view that shows it is made only with the
    // window handle.
    FModel = std::make_unique<TListBoxModel>(FItems.get());
    // The default size is 121 by 97 pixels at the current position.
    SetBounds(Left(), Top(), 121, 97);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    // Clicks come from selection changes, not from the generic mouse handling.
    ControlStyle = {csSetCaption, csDoubleClicks};
}

// Members are destroyed after this body, so destroying the view here means FModel still exists
// while the view goes.
TCustomListBox::~TCustomListBox() {
    // The view goes first, while the model it shows still exists.
    DestroyHandle();
}

TStrings* TCustomListBox::Items() const {
    return FItems.get();
}

QListView* TCustomListBox::ListView() const {
    // Null before the handle exists, so callers fall back to stored values.
    return qobject_cast<QListView*>(FWidget.data());
}

void TCustomListBox::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    // A vertical scroll bar always; with bsSingle the border is a client edge under Ctl3D and a
    // plain border otherwise.
    params.Style |= WS_VSCROLL;
    if (FBorderStyle == bsSingle) {
        if (Ctl3D())
            params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            params.Style |= WS_BORDER;
    }
}

QWidget* TCustomListBox::CreateWindowHandle(const TCreateParams& params) {
    // The delegate has the view as parent, so Qt deletes it with the view.
    auto* view = new TListBoxView(this);
    view->setModel(FModel.get());
    view->setItemDelegate(new TListBoxDelegate(this, view));
    // Safe because the delegate gives every row the same height.
    view->setUniformItemSizes(true);
    view->setSpacing(0);
    // Per-item scrolling makes the scroll bar's value an item index, which TopIndex and
    // SetTopIndex rely on.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Extended selection gives the usual shift and ctrl multi-selection.
    view->setSelectionMode(FMultiSelect ? QAbstractItemView::ExtendedSelection
                                        : QAbstractItemView::SingleSelection);
    // Tracking on the viewport delivers moves without a pressed button, so they too become
    // messages.
    view->setMouseTracking(true);
    view->viewport()->setMouseTracking(true);
    // The view is the connection's context, so the connection ends when the view is destroyed.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this] { RunGuarded([this] { ViewSelectionChanged(); }); });
    return view;
}

// Runs once the widget exists and applies what was set before: the frame and any pending selection
// and scroll.
void TCustomListBox::CreateHandleDone() {
    QListView* view = ListView();
    // A pop-up list never takes the keyboard focus, not even through its
    // scroll bar.
    if (view->windowFlags() & Qt::WindowDoesNotAcceptFocus) {
        // The scroll bar and viewport would otherwise take the focus on a click.
        view->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
        view->viewport()->setFocusPolicy(Qt::NoFocus);
    }
    ApplyFrame();
    FSelectionDirty = true;
    PushSelection();
}

int TCustomListBox::FrameWidth() const {
    // The real frame width when the view exists; otherwise the width ApplyFrame would give, 0, 2
    // or 1.
    if (QListView* view = ListView()) return view->frameWidth();
    if (FBorderStyle == bsNone) return 0;
    return Ctl3D() ? 2 : 1;
}

void TCustomListBox::ApplyFrame() {
    QListView* view = ListView();
    if (!view) return;
    if (FBorderStyle == bsNone) {
        view->setFrameStyle(QFrame::NoFrame);
    } else if (Ctl3D()) {
        // The sunken 3-D edge: two pixels.
        view->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        view->setLineWidth(2);
    } else {
        view->setFrameStyle(QFrame::Box | QFrame::Plain);
        view->setLineWidth(1);
    }
}

int TCustomListBox::ItemHeight() const {
    // A stored height of 0 means the height follows the font.
    if (FItemHeight > 0) return FItemHeight;
    // A temporary canvas measures the control's font; a tmHeight of 13 gives 15.
    TCanvas canvas;
    canvas.Font()->Assign(Font());
    return std::max(1, canvas.TextMetrics().tmHeight) + 2;
}

void TCustomListBox::SetItemHeight(int value) {
    // Negative heights are rejected; 0 returns to the font-derived height.
    if (value < 0) throw EInvalidOperation(QStringLiteral("ItemHeight cannot be negative"));
    FItemHeight = value;
    // Lays the rows out again at the new height, and with IntegralHeight refits the control's
    // height.
    if (QListView* view = ListView()) view->doItemsLayout();
    if (FIntegralHeight) SetBounds(Left(), Top(), Width(), Height());
}

void TCustomListBox::SetSorted(bool value) {
    if (FSorted == value) return;
    FSorted = value;
    // Turning Sorted off leaves the order as it is, and fewer than two items are already in order.
    if (!value || FItems->Count() < 2) return;
    // Re-insert in order, keeping each item's object.
    std::vector<std::pair<String, TObject*>> items;
    for (int i = 0; i < FItems->Count(); ++i)
        items.emplace_back(FItems->Get(i), FItems->GetObject(i));
    // stable_sort keeps equal texts in their current order. The Clear below resets ItemIndex to
    // -1, so the selection is lost.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return AnsiCompareText(a.first, b.first) < 0;
    });
    // One batch, so the view gets a single reset instead of a change per item.
    FItems->BeginUpdate();
    FItems->Clear();
    for (const auto& [text, object] : items)
        FItems->AddObject(text, object);
    FItems->EndUpdate();
}

void TCustomListBox::SetIntegralHeight(bool value) {
    // Turning it off leaves the current height as it is.
    FIntegralHeight = value;
    if (value) SetBounds(Left(), Top(), Width(), Height());
}

void TCustomListBox::SetMultiSelect(bool value) {
    FMultiSelect = value;
    if (QListView* view = ListView())
        view->setSelectionMode(value ? QAbstractItemView::ExtendedSelection
                                     : QAbstractItemView::SingleSelection);
}

void TCustomListBox::SetBorderStyle(TBorderStyle value) {
    // Any value other than bsNone is stored as bsSingle.
    FBorderStyle = value == bsNone ? bsNone : bsSingle;
    ApplyFrame();
}

void TCustomListBox::SetBounds(int left, int top, int width, int height) {
    // Only the height is snapped; the width and position pass through unchanged.
    if (FIntegralHeight) {
        const int border = 2 * FrameWidth();
        const int h = ItemHeight();
        // With a frame of 2, items 15 high and a height of 100: (100 - 4) / 15 = 6 items, so 4 +
        // 90 = 94; at least one item always fits.
        height = border + h * std::max(1, (height - border) / h);
    }
    TWinControl::SetBounds(left, top, width, height);
}

TRect TCustomListBox::ClientRect() const {
    QListView* view = ListView();
    // Before the view exists the client area is the control less twice the estimated frame.
    if (!view) {
        const int f = FrameWidth();
        return Rect(0, 0, std::max(0, Width() - 2 * f), std::max(0, Height() - 2 * f));
    }
    // The viewport area, less the scroll bar when it is visible; the origin is always 0, 0.
    QRect r = view->contentsRect();
    if (view->verticalScrollBar()->isVisible())
        r.setWidth(r.width() - view->verticalScrollBar()->width());
    return Rect(0, 0, std::max(0, r.width()), std::max(0, r.height()));
}

TPoint TCustomListBox::ClientOrigin() const {
    if (QListView* view = ListView()) {
        // The global position of the contents' top left, so client coordinates match the
        // viewport's.
        const QPoint p = view->mapToGlobal(view->contentsRect().topLeft());
        return TPoint(p.x(), p.y());
    }
    return TWinControl::ClientOrigin();
}

void TCustomListBox::SetItemIndex(int value) {
    // Anything outside the list, such as 5 with three items, becomes -1.
    if (value < -1 || value >= FItems->Count()) value = -1;
    const bool moved = value != FItemIndex;
    // With MultiSelect the new item is added to the selection instead of replacing it, and nothing
    // is pushed.
    if (FMultiSelect && value >= 0) {
        FItemIndex = value;
        SetSelected(value, true);
        if (moved) AccNotify(TAccEvent::CurrentCell, value, 0);
        return;
    }
    FItemIndex = value;
    // A new selection overrides an earlier ScrollIntoView, so the selected item is what gets
    // scrolled to.
    if (value >= 0) FPendingScroll = -1;
    FSelectionDirty = true;
    PushSelection();
    // Accessibility hears only of a real move to an item, not of a move to none.
    if (moved && value >= 0) AccNotify(TAccEvent::CurrentCell, value, 0);
}

// The view follows the control's selection while it is shown; a hidden view
// is brought up to date when it shows.
void TCustomListBox::PushSelection() {
    QListView* view = ListView();
    // A refused push keeps FSelectionDirty set, so a later call applies it: after a batch, after
    // reentry, or once a view exists.
    if (!view || !FSelectionDirty || FPushing || FItems->UpdateCount() > 0) return;
    // A hidden view stays dirty until its viewport shows.
    if (!view->isVisible()) return;
    // Set first so the selectionChanged signals caused below are ignored by ViewSelectionChanged.
    FPushing = true;
    FSelectionDirty = false;
    QItemSelectionModel* sel = view->selectionModel();
    if (FItemIndex >= 0 && FItemIndex < FItems->Count()) {
        const QModelIndex index = FModel->index(FItemIndex);
        // With MultiSelect only the current item moves and the selection is kept; otherwise the
        // one item replaces it.
        sel->setCurrentIndex(index, FMultiSelect ? QItemSelectionModel::Current
                                                 : QItemSelectionModel::ClearAndSelect);
        // Scrolls to the selected item only when no explicit top index or scroll target is
        // waiting.
        if (FPendingTopIndex < 0 && FPendingScroll < 0) view->scrollTo(index);
    } else if (!FMultiSelect) {
        // -1 clears a single selection; a multiple selection is left as it is.
        sel->clear();
    }
    // A pending top index wins over a pending scroll target.
    if (FPendingScroll >= 0 && FPendingScroll < FItems->Count() && FPendingTopIndex < 0)
        view->scrollTo(FModel->index(FPendingScroll));
    FPendingScroll = -1;
    if (FPendingTopIndex >= 0) {
        // With per-item scrolling this value is the index of the top item.
        view->verticalScrollBar()->setValue(FPendingTopIndex);
        FPendingTopIndex = -1;
    }
    FPushing = false;
}

void TCustomListBox::ViewSelectionChanged() {
    // Changes made by the control itself are not the user's.
    if (FPushing) return;
    QListView* view = ListView();
    if (!view) return;
    const QModelIndex current = view->selectionModel()->currentIndex();
    // A current row that is not selected, as after a ctrl-click that deselects it, counts as no
    // selection.
    const bool selected = current.isValid() && view->selectionModel()->isSelected(current);
    const int index = selected ? current.row() : -1;
    // In single mode an unchanged index fires no Click; with MultiSelect every change fires one,
    // since other rows may have changed.
    if (!FMultiSelect && index == FItemIndex) return;
    FItemIndex = index;
    if (index >= 0) AccNotify(TAccEvent::CurrentCell, index, 0);
    // The selection changed by the user: the list box's click.
    Click();
}

void TCustomListBox::ScrollIntoView(int index) {
    // Out-of-range indices are ignored; the scroll is deferred like a selection while the view is
    // hidden.
    if (index < 0 || index >= FItems->Count()) return;
    FPendingScroll = index;
    FSelectionDirty = true;
    PushSelection();
}

int TCustomListBox::TopIndex() const {
    // A value still waiting to be applied is returned, so a set value reads back at once.
    if (FPendingTopIndex >= 0) return FPendingTopIndex;
    QListView* view = ListView();
    if (!view) return 0;
    return view->verticalScrollBar()->value();
}

void TCustomListBox::SetTopIndex(int value) {
    // Clamped into the items: -3 gives 0 and 10 with four items gives 3; an empty list gives 0.
    value = std::clamp(value, 0, std::max(0, FItems->Count() - 1));
    QListView* view = ListView();
    // A shown view scrolls at once; otherwise the value waits for PushSelection.
    if (view && view->isVisible()) {
        view->verticalScrollBar()->setValue(value);
        return;
    }
    FPendingTopIndex = value;
    FSelectionDirty = true;
}

void TCustomListBox::SetItemEmphasis(TItemEmphasis emphasis) {
    FItemEmphasis = std::move(emphasis);
    // Repaints so the new emphasis shows at once.
    if (QListView* view = ListView()) view->viewport()->update();
}

int TCustomListBox::ItemAtPos(const TPoint& pos, bool existing) const {
    const TRect client = ClientRect();
    // With `existing`, points outside the client area hit nothing.
    if (existing && !PtInRect(client, pos)) return -1;
    // Points above the client area give -1, or the first item when `existing` is false.
    if (pos.Y < 0) return existing ? -1 : 0;
    // With items 15 high and TopIndex 2, a point at Y 40 gives 2 + 40 / 15 = 4.
    const int index = TopIndex() + pos.Y / ItemHeight();
    if (index >= FItems->Count()) return existing ? -1 : FItems->Count();
    return index;
}

TRect TCustomListBox::ItemRect(int index) const {
    const int h = ItemHeight();
    // Rows above the top get a negative top: index 1 with TopIndex 3 and height 15 starts at -30.
    const int top = (index - TopIndex()) * h;
    return Rect(0, top, ClientRect().Width(), top + h);
}

bool TCustomListBox::Selected(int index) const {
    if (index < 0 || index >= FItems->Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    QListView* view = ListView();
    // Without MultiSelect, or before the view exists, only ItemIndex counts as selected.
    if (!FMultiSelect || !view) return index == FItemIndex;
    return view->selectionModel()->isSelected(FModel->index(index));
}

void TCustomListBox::SetSelected(int index, bool value) {
    if (index < 0 || index >= FItems->Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // In single mode true selects the item and false clears the selection only when it is the
    // selected item.
    if (!FMultiSelect) {
        if (value)
            SetItemIndex(index);
        else if (index == FItemIndex)
            SetItemIndex(-1);
        return;
    }
    if (QListView* view = ListView()) {
        // FPushing keeps this change from firing Click; without a view the call changes nothing.
        FPushing = true;
        view->selectionModel()->select(FModel->index(index), value ? QItemSelectionModel::Select
                                                                   : QItemSelectionModel::Deselect);
        FPushing = false;
    }
}

int TCustomListBox::SelCount() const {
    // In single mode the count is 1 or 0; with MultiSelect and no view it is 0.
    if (!FMultiSelect) return FItemIndex >= 0 ? 1 : 0;
    QListView* view = ListView();
    return view ? int(view->selectionModel()->selectedIndexes().size()) : 0;
}

void TCustomListBox::ItemsInserted(int index) {
    // An insert at or before the selected item moves it down: item 3 selected and an insert at 1
    // gives 4; -1 stays -1.
    if (FItemIndex >= index && FItemIndex >= 0) ++FItemIndex;
    FSelectionDirty = true;
    PushSelection();
}

void TCustomListBox::ItemsRemoved(int index) {
    // Deleting the selected item clears the selection; deleting an earlier one moves it up by one.
    if (FItemIndex == index)
        FItemIndex = -1;
    else if (FItemIndex > index)
        --FItemIndex;
    FSelectionDirty = true;
    PushSelection();
}

void TCustomListBox::ItemsReset() {
    // After a Clear nothing is selected.
    FItemIndex = -1;
    FSelectionDirty = true;
    PushSelection();
}

void TCustomListBox::WndProc(TMessage& m) {
    switch (m.Msg) {
    // The frame is reapplied after the base handling has updated Ctl3D.
    case CM_CTL3DCHANGED:
        TWinControl::WndProc(m);
        ApplyFrame();
        return;
    // The rows are laid out again, since ItemHeight follows the font when its stored value is 0.
    case CM_FONTCHANGED:
        TWinControl::WndProc(m);
        if (QListView* view = ListView()) view->doItemsLayout();
        return;
    default:
        break;
    }
    TWinControl::WndProc(m);
}

void TCustomListBox::DefaultHandler(TMessage& m) {
    QListView* view = ListView();
    switch (m.Msg) {
    // Handled here without passing the message on; FDrawsFocused stays set until WM_KILLFOCUS.
    case WM_SETFOCUS:
        // Whoever tells the list box it has the focus sees its selection
        // drawn as focused from then on.
        FDrawsFocused = true;
        if (view) view->viewport()->update();
        return;
    case WM_KILLFOCUS:
        // The focused look stays while the view itself still has the Qt focus.
        if (view && !view->hasFocus()) {
            FDrawsFocused = false;
            view->viewport()->update();
        }
        break;
    // The list box asks for the arrow keys and character keys.
    case WM_GETDLGCODE:
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case WM_LBUTTONDOWN:
        // With no current Qt event the press came from code, so the viewport grabs the mouse to
        // receive the release; WM_LBUTTONUP lets it go again.
        TWinControl::DefaultHandler(m);
        // A press handed over by code (a combo passing on a drag) keeps the
        // mouse here until the button goes up, as a real press would.
        if (view && !CurrentEvent() && QWidget::mouseGrabber() != view->viewport())
            view->viewport()->grabMouse();
        return;
    case WM_LBUTTONUP:
        TWinControl::DefaultHandler(m);
        if (view && QWidget::mouseGrabber() == view->viewport()) view->viewport()->releaseMouse();
        return;
    default:
        break;
    }
    TWinControl::DefaultHandler(m);
}

TListBox::TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
}

void RegisterListBoxClasses() {
    // Registration happens only on the first call.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterClasses<TListBox>();
}

// ---- Accessibility -------------------------------------------------------------------

TAccStates TCustomListBox::AccState() const {
    TAccStates s = TWinControl::AccState();
    // Rows can be selected independently only with MultiSelect.
    if (FMultiSelect) s.Include(asSelectable);
    return s;
}

String TCustomListBox::AccValue() const {
    // The selected item's text, or an empty string when nothing is selected.
    return FItemIndex >= 0 && FItemIndex < Count() ? FItems->Get(FItemIndex) : String();
}

String TCustomListBox::AccCellText(int row, int col) const {
    // Column 0 only; other cells are empty.
    if (col != 0 || row < 0 || row >= Count()) return {};
    return FItems->Get(row);
}

TAccStates TCustomListBox::AccCellState(int row, int col) const {
    TAccStates s;
    if (col != 0 || row < 0 || row >= Count()) return s;
    s.Include(asSelectable);
    // The selected row counts, as do the rows selected in the view with MultiSelect.
    if (row == FItemIndex || (FMultiSelect && Selected(row))) s.Include(asSelected);
    return s;
}

bool TCustomListBox::AccCurrentCell(int& row, int& col) const {
    if (FItemIndex < 0 || FItemIndex >= Count()) return false;
    row = FItemIndex;
    col = 0;
    return true;
}

void TCustomListBox::AccSelectCell(int row, int col) {
    if (col != 0 || row < 0 || row >= Count()) return;
    // A selection made through accessibility fires Click as the user's would.
    SetItemIndex(row);
    Click();
}

bool TCustomListBox::AccCellBounds(int row, int col, int& x, int& y, int& width,
                                   int& height) const {
    if (col != 0 || row < 0 || row >= Count()) return false;
    const TRect r = ItemRect(row);
    const TRect client = ClientRect();
    // Rows entirely outside the client area have no bounds; partly visible rows are reported.
    if (r.Bottom <= client.Top || r.Top >= client.Bottom) return false;
    x = r.Left;
    y = r.Top;
    width = r.Width();
    height = r.Height();
    return true;
}
