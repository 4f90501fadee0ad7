#include "IncCombo.h"

#include <algorithm>

// ---- TListBoxOptions --------------------------------------------------------------

TListBoxOptions::TListBoxOptions(TCustomIncListBoxCombo* combo)
    : TDropDownOptions(combo), FListCombo(combo) {
}

void TListBoxOptions::SetSorted(bool value) {
    if (value && !FSorted && FListCombo) {
        FSorted = value; // Sort reads it
        FListCombo->Sort();
    }
    if (FListCombo && !FListCombo->UseValues() && FListCombo->DropDownList())
        FListCombo->DropDownList()->SetSorted(value);
    FSorted = value;
}

void TListBoxOptions::Assign(TPersistent* source) {
    TDropDownOptions::Assign(source);
    if (auto* other = qobject_cast<TListBoxOptions*>(source)) SetSorted(other->FSorted);
}

// ---- TDropDownList ----------------------------------------------------------------

TDropDownList::TDropDownList(TComponent* AOwner, TCustomIncListBoxCombo* combo)
    : TCustomListBox(AOwner), FCombo(combo) {
    SetTabStop(false);
    SetVisible(false);
}

void TDropDownList::CreateParams(TCreateParams& params) {
    TCustomListBox::CreateParams(params);
    // A pop-up on the desktop, above other windows, that never takes the focus.
    params.Style = (params.Style & ~WS_CHILD) | WS_POPUP;
    params.WindowClassStyle |= CS_SAVEBITS;
    if (NewStyleControls()) params.ExStyle |= WS_EX_TOOLWINDOW;
}

void TDropDownList::CreateWnd() {
    TCustomListBox::CreateWnd();
    if (ComponentState().Contains(csDesigning)) return;
    // Told that it has the focus, it draws its selection as focused; the
    // keyboard focus itself stays in the combo.
    TMessage m{WM_SETFOCUS, 0, 0, 0};
    DefaultHandler(m);
}

void TDropDownList::ChooseSelected() {
    const int row = ItemIndex();
    if (row < 0) return;
    FCombo->ChooseItem(this == FCombo->MatchList() ? FCombo->MatchItem(row) : row);
}

void TDropDownList::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        if (!FCombo || !FCombo->CanModify() || Items()->Count() == 0) return;
        QPointer<TDropDownList> self(this);
        TCustomListBox::WndProc(m);
        if (!self) return;
        // Pressing shows the item in the combo at once; releasing chooses it.
        ChooseSelected();
        if (m.Msg == WM_LBUTTONUP && self) FCombo->CloseUp();
        return;
    }
    default:
        break;
    }
    TCustomListBox::WndProc(m);
}

// ---- TMatchFinder -----------------------------------------------------------------

void TMatchFinder::Find(const QStringList& items, unsigned revision, const String& pattern,
                        TTextMatch how, bool ignoreAccents) {
    if (!FBuilt || revision != FRevision || ignoreAccents != FIgnoreAccents) {
        FFolded.clear();
        FFolded.reserve(size_t(items.size()));
        for (const String& item : items)
            FFolded.push_back(FoldText(item, ignoreAccents));
        FRevision = revision;
        FIgnoreAccents = ignoreAccents;
        FBuilt = true;
    }
    FMatches.clear();
    FSpans.clear();
    const String folded = FoldedKey(pattern, ignoreAccents);
    for (size_t i = 0; i < FFolded.size(); ++i) {
        const TTextSpan span = FindTextMatch(FFolded[i], folded, how);
        if (!span.Found()) continue;
        FMatches.push_back(int(i));
        FSpans.push_back(span);
    }
}

// ---- TPrefixIndex -----------------------------------------------------------------

namespace {

String Fold(const String& s) {
    String f = s;
    for (QChar& c : f) {
        const ushort u = c.unicode();
        if (u >= 'a' && u <= 'z') c = QChar(ushort(u - 32));
    }
    return f;
}

int CommonLength(const String& a, const String& b) {
    const int n = int(std::min(a.size(), b.size()));
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    int i = 0;
    while (i < n && x[i] == y[i])
        ++i;
    return i;
}

} // namespace

void TPrefixIndex::Update(const QStringList& items, unsigned revision) {
    if (FBuilt && revision == FRevision) return;
    const int n = int(items.size());
    FItems = items;
    FFolded.clear();
    FFolded.reserve(n);
    for (const String& s : items)
        FFolded.append(Fold(s));
    FOrder.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        FOrder[size_t(i)] = i;
    std::sort(FOrder.begin(), FOrder.end(), [this](int a, int b) {
        const int c = FFolded[a].compare(FFolded[b]);
        return c < 0 || (c == 0 && a < b);
    });
    FMinTable.clear();
    FMinTable.push_back(FOrder);
    for (int width = 1; 2 * width <= n; width *= 2) {
        const std::vector<int>& previous = FMinTable.back();
        std::vector<int> level(size_t(n - 2 * width + 1));
        for (size_t i = 0; i < level.size(); ++i)
            level[i] = std::min(previous[i], previous[i + size_t(width)]);
        FMinTable.push_back(std::move(level));
    }
    FRevision = revision;
    FBuilt = true;
}

int TPrefixIndex::MinPosition(int from, int to) const {
    int level = 0;
    while ((2 << level) <= to - from)
        ++level;
    const std::vector<int>& row = FMinTable[size_t(level)];
    return std::min(row[size_t(from)], row[size_t(to - (1 << level))]);
}

int TPrefixIndex::Best(const String& search, int& length, int current) const {
    length = 0;
    const int n = int(FOrder.size());
    if (n == 0) return -1;
    const String key = Fold(search);
    const auto less = [this](int item, const String& k) { return FFolded[item].compare(k) < 0; };
    const int at = int(std::lower_bound(FOrder.begin(), FOrder.end(), key, less) - FOrder.begin());
    // The longest common prefix with any item is found next to the search
    // text's place in the order.
    int best = 0;
    if (at < n) best = std::max(best, CommonLength(key, FFolded[FOrder[size_t(at)]]));
    if (at > 0) best = std::max(best, CommonLength(key, FFolded[FOrder[size_t(at - 1)]]));
    length = best;
    if (best == 0) return 0;
    // The items that share those characters form one run of the order.
    const String prefix = key.left(best);
    const int from =
        int(std::lower_bound(FOrder.begin(), FOrder.end(), prefix, less) - FOrder.begin());
    const int to = int(std::partition_point(FOrder.begin() + from, FOrder.end(),
                                            [&](int item) {
                                                return QStringView(FFolded[item]).left(best) ==
                                                       QStringView(prefix);
                                            }) -
                       FOrder.begin());
    const int first = MinPosition(from, to);
    // The item already selected stays while it is the text itself, so that
    // moving by position reaches every item, equal ones ("Kiwi", "Kiwi")
    // and one that a longer item starts ("Rock & Roll", "Rock") included.
    if (current >= 0 && current < FItems.size() && FItems[current] == search) return current;
    // Otherwise the first item the text starts is the one, unless that item
    // is the text itself ignoring case: then the item equal in letter case
    // too wins, so that items differing only in case ("Apple", "APPLE")
    // each stay reachable.
    if (best != key.size() || FFolded[first] != key) return first;
    for (int i = at; i < n && FFolded[FOrder[size_t(i)]] == key; ++i) {
        const int item = FOrder[size_t(i)]; // in list order within equal texts
        if (FItems[item] == search) return item;
    }
    return first;
}

// ---- TCustomIncListBoxCombo -------------------------------------------------------

TCustomIncListBoxCombo::TCustomIncListBoxCombo(TComponent* AOwner)
    : TCustomIncCombo(AOwner), FValues(std::make_unique<TStringList>()) {
    RegisterIncComboClasses();
    FSyncEnabled = true;
    FBestIndex = 0;
    FUserChange = true;
    FUseValues = false;
    FDropDownList = new TDropDownList(this, this);
    FDropDownList->SetWidth(0);
    FDropDownList->SetParent(this);
    FDropDownOptions = std::make_unique<TListBoxOptions>(this);
    PublishEvent("OnNewItem", OnNewItem);
}

TCustomIncListBoxCombo::~TCustomIncListBoxCombo() {
    FValues.reset();
    FDropDownOptions.reset();
    delete FMatchList;
    FMatchList = nullptr;
    delete FDropDownList;
    FDropDownList = nullptr;
}

TStrings* TCustomIncListBoxCombo::Items() const {
    return FDropDownList ? FDropDownList->Items() : nullptr;
}

void TCustomIncListBoxCombo::SetItems(TStrings* value) {
    if (!FDropDownList) return;
    FDropDownList->Items()->Assign(value);
    if (FDropDownOptions->Sorted()) Sort();
    ItemsChanged();
}

void TCustomIncListBoxCombo::SetValues(TStrings* value) {
    FValues->Assign(value);
    if (FDropDownOptions->Sorted() && FUseValues) Sort();
    ItemsChanged();
}

void TCustomIncListBoxCombo::SetUseValues(bool value) {
    FUseValues = value;
    ApplyListSorting();
    ItemsChanged();
}

void TCustomIncListBoxCombo::ApplyListSorting() {
    if (FDropDownList) FDropDownList->SetSorted(FUseValues ? false : FDropDownOptions->Sorted());
}

void TCustomIncListBoxCombo::Sort() {
    if (TStrings* items = Items()) QuickSort(0, items->Count() - 1);
}

void TCustomIncListBoxCombo::QuickSort(int l, int r) {
    TStrings* items = Items();
    if (!items || l < 0 || r < 0) return;
    if (FUseValues && FValues->Count() != items->Count()) return;
    const bool withValues = FValues->Count() == items->Count();
    int i;
    do {
        i = l;
        int j = r;
        const String pivot = items->Get((l + r) >> 1);
        do {
            while (AnsiCompareText(items->Get(i), pivot) < 0)
                ++i;
            while (AnsiCompareText(items->Get(j), pivot) > 0)
                --j;
            if (i <= j) {
                items->Exchange(i, j);
                if (withValues) FValues->Exchange(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) QuickSort(l, j);
        l = i;
    } while (i < r);
}

void TCustomIncListBoxCombo::ItemsChanged() {
}

int TCustomIncListBoxCombo::ItemIndex() const {
    return FDropDownList ? FDropDownList->ItemIndex() : -1;
}

String TCustomIncListBoxCombo::ItemValue(int index) const {
    if (!FUseValues) return Items()->Get(index);
    return index < FValues->Count() ? FValues->Get(index) : String();
}

void TCustomIncListBoxCombo::SetItemIndex(int index) {
    if (!FDropDownList) return;
    if (index == FDropDownList->ItemIndex() && index != -1 &&
        !ComponentState().Contains(csDesigning))
        return;
    if (index >= Items()->Count()) return;
    WithoutSync([&] {
        if (index < 0) {
            FFound = false;
            SetText(String());
            FValue.clear();
            if (FDropDownList->ItemIndex() >= 0) {
                FDropDownList->SetItemIndex(-1);
                TCustomIncCombo::NotifyChange();
            }
        } else {
            FDropDownList->SetItemIndex(index);
            FFound = true;
            SetText(Items()->Get(index));
            FValue = ItemValue(index);
            NotifyChange();
        }
    });
    SelectAll();
}

void TCustomIncListBoxCombo::SetValue(const String& value) {
    TStrings* list = FUseValues ? static_cast<TStrings*>(FValues.get()) : Items();
    SetItemIndex(EntryIndex(list, value));
    FValue = value;
}

int TCustomIncListBoxCombo::EntryIndex(const TStrings* list, const String& value) {
    if (!list) return -1;
    // An entry equal in letter case too comes before the first one equal
    // ignoring case, so entries that differ only in case stay apart.
    for (int i = 0; i < list->Count(); ++i)
        if (list->Get(i) == value) return i;
    return list->IndexOf(value);
}

int TCustomIncListBoxCombo::MatchItem(int row) const {
    const std::vector<int>& items = FMatches.Items();
    return row >= 0 && size_t(row) < items.size() ? items[size_t(row)] : -1;
}

// The match list is filled with the matching items, the first selected; the
// match text is the first match's text, empty when nothing matches.
void TCustomIncListBoxCombo::FilterItems() {
    if (!FMatchList) {
        FMatchList = new TDropDownList(this, this);
        FMatchList->SetParent(this);
        FMatchList->SetItemEmphasis([this](int row) {
            const auto& spans = FMatches.Spans();
            return row >= 0 && size_t(row) < spans.size() ? spans[size_t(row)] : TTextSpan{};
        });
    }
    TListBoxStrings* all = FDropDownList->ListBoxStrings();
    FMatches.Find(all->Strings(), all->Revision(), FSearchText, MatchRule(), IgnoreAccents());
    TStrings* shown = FMatchList->Items();
    shown->BeginUpdate();
    shown->Clear();
    for (int item : FMatches.Items())
        shown->Add(all->Get(item));
    shown->EndUpdate();
    FMatchText.clear();
    if (FMatches.Items().empty()) return;
    FBestIndex = FMatches.Items().front();
    FMatchText = all->Get(FBestIndex);
    FMatchList->SetItemIndex(0);
    FMatchList->SetTopIndex(0);
    // An open list follows the matches in height too.
    if (FMatchList->Visible()) FitListHeight(FMatchList);
}

// Up to MaxRows items high (one row when MaxRows is 0).
void TCustomIncListBoxCombo::FitListHeight(TDropDownList* list) {
    const int maxRows = FDropDownOptions->MaxRows();
    FRowCount = maxRows == 0 ? 1 : std::min(list->Items()->Count(), maxRows);
    const int itemHeight = list->ItemHeight();
    list->SetHeight(FRowCount > 0 ? itemHeight * FRowCount + 4 : itemHeight + 4);
}

void TCustomIncListBoxCombo::ChooseItem(int index) {
    if (index < 0 || index >= Items()->Count()) return;
    FFiltering = false;
    WithoutSync([&] {
        FFound = true;
        FDropDownList->SetItemIndex(index);
        SetText(Items()->Get(index));
        FValue = ItemValue(index);
        NotifyChange();
    });
    SelectAll();
}

void TCustomIncListBoxCombo::ChooseMatch() {
    if (FMatchList) ChooseItem(MatchItem(FMatchList->ItemIndex()));
    TCustomIncCombo::ChooseMatch();
}

void TCustomIncListBoxCombo::EndFiltering() {
    TCustomIncCombo::EndFiltering();
    if (FMatchList && FMatchList->Visible()) FMatchList->SetVisible(false);
}

bool TCustomIncListBoxCombo::HasSelectedMatch() {
    return FMatchList && FMatchList->ItemIndex() >= 0;
}

void TCustomIncListBoxCombo::FindItem(bool force) {
    if (Filtering()) {
        FilterItems();
        return;
    }
    TStrings* items = Items();
    if (!items || items->Count() == 0) return;
    FIndex.Update(FDropDownList->ListBoxStrings()->Strings(),
                  FDropDownList->ListBoxStrings()->Revision());
    int best = 0;
    FBestIndex = FIndex.Best(FSearchText, best, FDropDownList->ItemIndex());
    FMatchText = items->Get(FBestIndex);
    // An empty search text matches no item: the text shown is then none.
    const bool whole = best == FSearchText.size() && !FSearchText.isEmpty();
    if (force || whole) {
        FDropDownList->SetItemIndex(FBestIndex);
        FValue = ItemValue(FBestIndex);
    }
    if (!whole) {
        FDropDownList->SetItemIndex(-1);
        if (force) FDropDownList->ScrollIntoView(FBestIndex);
        FValue.clear();
    }
    if (FSearchText.isEmpty() && CanBeBlank()) {
        FDropDownList->SetItemIndex(-1);
        FMatchText.clear();
        FValue.clear();
    }
}

void TCustomIncListBoxCombo::ResetSearch() {
    FEntryValue = FValue;
    TCustomIncCombo::ResetSearch();
}

void TCustomIncListBoxCombo::NotifyChange() {
    if (FUserChange) FModified = true;
    TCustomIncCombo::NotifyChange();
    TStrings* items = Items();
    if (Text().isEmpty() && Style() == csIncSearch && items && items->Count() > 0 &&
        !CanBeBlank()) {
        // A list combo that may not be blank never stays empty.
        WithoutSync([&] {
            FFound = true;
            SetText(items->Get(0));
            FValue = ItemValue(0);
            FDropDownList->SetItemIndex(0);
            SelectAll();
            TCustomIncCombo::NotifyChange();
        });
    } else {
        FSearchText = Text();
        FindItem(true);
        // The selection names the item shown, or none: a text that is only
        // the start of an item (free text, a data field's value) selects
        // nothing and has no value.
        const int index = ItemIndex();
        if (index >= 0 && !PrefixMatch(Text(), items->Get(index), true)) {
            FDropDownList->SetItemIndex(-1);
            FValue.clear();
        }
    }
}

void TCustomIncListBoxCombo::SyncWithText(bool force) {
    if (force && FUseValues)
        SetValue(FValue);
    else
        TCustomIncCombo::SyncWithText(force);
}

void TCustomIncListBoxCombo::NewItem() {
    if (OnNewItem.Assigned())
        OnNewItem(this);
    else
        Abort();
}

void TCustomIncListBoxCombo::Undo() {
    TCustomIncCombo::Undo();
    SetValue(FEntryValue);
    FModified = false;
}

TWinControl* TCustomIncListBoxCombo::GetDropDownControl() {
    // The match list while a search lists matches, and until it closes.
    if (FMatchList && (Filtering() || FMatchList->Visible())) return FMatchList;
    return FDropDownList;
}

TDropDownOptions* TCustomIncListBoxCombo::GetDropDownOptions() {
    return FDropDownOptions.get();
}

void TCustomIncListBoxCombo::ShowDropDown(TDropDownState state) {
    auto* list = static_cast<TDropDownList*>(GetDropDownControl());
    if (!list || list->Visible()) return;
    FDropDownOptions->ApplyToDropDown();
    FitListHeight(list);
    // A search's matches stay as they are; the full list shows the item of
    // the text.
    if (!Filtering()) SyncWithText(true);
    TCustomIncCombo::ShowDropDown(state);
}

void TCustomIncListBoxCombo::KeyDown(WORD& key, TShiftState shift) {
    TCustomIncCombo::KeyDown(key, shift);
    if (key != VK_PRIOR && key != VK_NEXT && key != VK_UP && key != VK_DOWN) return;
    if (Filtering()) {
        MoveInMatches(key);
        key = 0;
        return;
    }
    TStrings* items = Items();
    if (!items || items->Count() == 0) return;
    if (!DroppedDown()) {
        DropDown(dsUser);
        key = 0;
        return;
    }
    if (ItemIndex() < 0) {
        SetItemIndex(FBestIndex);
    } else {
        int i = ItemIndex();
        const int last = items->Count() - 1;
        const int page = FRowCount - 1;
        switch (key) {
        case VK_UP:
            if (i > 0) --i;
            break;
        case VK_DOWN:
            if (i < last) ++i;
            break;
        case VK_PRIOR:
            i = i - page > 0 ? i - page : 0;
            break;
        default:
            i = last > i + page ? i + page : last;
            break;
        }
        SetItemIndex(i);
    }
    FFound = true;
    SelectAll();
    key = 0;
}

// The arrows move the selection among the matches; the text stays as typed
// until Enter or a click chooses.
void TCustomIncListBoxCombo::MoveInMatches(WORD key) {
    if (!FMatchList || FMatchList->Items()->Count() == 0) return;
    if (!DroppedDown()) {
        DropDown(dsUser);
        return;
    }
    const int last = FMatchList->Items()->Count() - 1;
    const int page = std::max(1, FRowCount - 1);
    int row = std::max(0, FMatchList->ItemIndex());
    switch (key) {
    case VK_UP:
        row = std::max(0, row - 1);
        break;
    case VK_DOWN:
        row = std::min(last, row + 1);
        break;
    case VK_PRIOR:
        row = std::max(0, row - page);
        break;
    default:
        row = std::min(last, row + page);
        break;
    }
    FMatchList->SetItemIndex(row);
}

void TCustomIncListBoxCombo::WndProc(TMessage& m) {
    if (m.Msg == WM_SIZE) {
        TCustomIncCombo::WndProc(m);
        // With Width 0 the drop-down follows the combo's width.
        if (FDropDownList) {
            FDropDownList->SetWidth(0);
            FDropDownOptions->UpdateDropDownWidth();
        }
        return;
    }
    TCustomIncCombo::WndProc(m);
}

void TCustomIncListBoxCombo::Loaded() {
    TCustomIncCombo::Loaded();
    // Values read after Sorted was set are sorted with the items now.
    ApplyListSorting();
    if (FDropDownOptions->Sorted()) Sort();
    ItemsChanged();
}

// ---- TIncCombo --------------------------------------------------------------------

TIncCombo::TIncCombo(TComponent* AOwner) : TCustomIncListBoxCombo(AOwner) {
}

void TIncCombo::WndProc(TMessage& m) {
    if (m.Msg == CM_EXIT) LeaveSearch();
    if (m.Msg == CM_EXIT && !FFound) {
        // Text that is no item: the handler may accept it; otherwise, or when
        // it fails in any way, the value of focus entry comes back.
        try {
            NewItem();
        } catch (...) {
            Undo();
        }
    }
    TCustomIncListBoxCombo::WndProc(m);
}

void RegisterIncComboClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterIncBaseClasses();
    RegisterListBoxClasses();
    RegisterClasses<TIncCombo>();
}
