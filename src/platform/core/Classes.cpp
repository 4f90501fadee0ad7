/*
 * Implements the component ownership tree, the string list base and a vector-backed string list.
 * An owner keeps its children in insertion order and destroys them from the end. Free-notification
 * links and Notification calls let components drop pointers to ones that are leaving; Notification
 * passes down through every owned child. TStrings builds most operations (Move, Exchange,
 * name=value pairs, text and comma text) on the primitives a subclass supplies: Get, Insert,
 * Delete, GetObject, PutObject, Count and Clear. BeginUpdate and EndUpdate nest around batches.
 * TStringList keeps items in a vector, searches them with a binary search when sorted, and raises
 * OnChanging and OnChange only while no update is open.
 */
#include "Classes.h"

#include <algorithm>

// ---- TPersistent --------------------------------------------------------------

void TPersistent::Assign(TPersistent* source) {
    // Copying is delegated to the source's AssignTo, so a source class that can copy itself into
    // others works without the destination knowing it; assigning nullptr throws.
    if (source) {
        source->AssignTo(this);
        return;
    }
    throw EConvertError(QStringLiteral("Cannot assign a nil to a %1").arg(ClassName()));
}

// Reached when neither side overrides the copy, so it always throws, naming both classes or "nil"
// for a null destination.
void TPersistent::AssignTo(TPersistent* dest) {
    const String source = ClassName();
    const String target = dest ? dest->ClassName() : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(source, target));
}

// Matches published event names case-insensitively and returns the first match, or nullptr when no
// name matches.
TEventBase* TPersistent::FindEvent(const String& name) const {
    for (const PublishedEvent& e : FEvents)
        if (SameText(QString::fromLatin1(e.Name), name)) return e.Event;
    return nullptr;
}

// Returning false tells the reader the property is not special; TStrings overrides both hooks for
// its "Strings" property.
bool TPersistent::ReadSpecialProperty(const String&, const QVariant&, String&) {
    return false;
}
void TPersistent::WriteSpecialProperties(std::vector<std::pair<String, QVariant>>&) const {
}

// ---- TComponent ---------------------------------------------------------------

TComponent::TComponent(TComponent* AOwner) {
    // The owner's insertion checks the name and sends opInsert while the derived parts of this
    // component are not yet constructed.
    if (AOwner) AOwner->InsertComponent(this);
}

// Destroying marks the whole subtree first, so children already see csDestroying while their
// siblings are deleted. Subscribers are told after the children go, and the owner is told last;
// its RemoveComponent broadcasts opRemove to the remaining siblings.
TComponent::~TComponent() {
    Destroying();
    DestroyComponents();
    // Subscribers learn that this component is going; each may unsubscribe
    // while being told, so work on a copy.
    const std::vector<TComponent*> subscribers = FFreeNotifies;
    FFreeNotifies.clear();
    for (TComponent* c : subscribers) {
        c->RemoveFreeNotification(this);
        c->Notification(this, opRemove);
    }
    if (FOwner) FOwner->RemoveComponent(this);
}

// Throws EListError for any index outside 0..ComponentCount()-1.
TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FComponents[size_t(index)];
}

// Returns -1 when unowned; otherwise the position in the owner's list, which follows insertion
// order.
int TComponent::ComponentIndex() const {
    if (!FOwner) return -1;
    const auto& list = FOwner->FComponents;
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

namespace {
// ASCII letters and '_' are allowed anywhere and digits only after the first character: "Button1"
// passes, while "1Button", "Ok!" and any non-ASCII name fail.
bool IsValidIdent(const String& name) {
    if (name.isEmpty()) return false;
    for (int i = 0; i < name.size(); ++i) {
        const ushort c = name[i].unicode();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}
} // namespace

// An empty name never clashes, so any number of children may be unnamed. A change of case only
// ("button1" to "Button1") skips the lookup. Otherwise another child with the same name, compared
// case-insensitively, throws.
void TComponent::ValidateRename(TComponent* component, const String& currentName,
                                const String& newName) {
    if (!newName.isEmpty() && !SameText(currentName, newName)) {
        TComponent* existing = FindComponent(newName);
        if (existing && existing != component)
            throw EComponentError(
                QStringLiteral("A component named %1 already exists").arg(newName));
    }
}

// Both checks run before anything changes, so a throw leaves the old name in place. The name is
// also mirrored into the object name.
void TComponent::SetName(const String& value) {
    if (FName == value) return;
    if (!value.isEmpty() && !IsValidIdent(value))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(value));
    if (FOwner) FOwner->ValidateRename(this, FName, value);
    FName = value;
    setObjectName(value);
}

void TComponent::SetComponentStateItem(TComponentStateItem item, bool on) {
    if (on)
        FComponentState.Include(item);
    else
        FComponentState.Exclude(item);
}

// The search is linear and case-insensitive; an empty name returns nullptr at once, so unnamed
// children cannot be found.
TComponent* TComponent::FindComponent(const String& name) const {
    if (name.isEmpty()) return nullptr;
    for (TComponent* c : FComponents)
        if (SameText(c->FName, name)) return c;
    return nullptr;
}

// Only the new name is checked (against an empty current name); the component is then moved in and
// every child, including the newcomer, gets opInsert.
void TComponent::InsertComponent(TComponent* component) {
    ValidateRename(component, String(), component->FName);
    Insert(component);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    // Notification comes before removal, so the leaving component is still in the list and
    // receives its own opRemove.
    Notification(component, opRemove);
    Remove(component);
}

// This is the low-level move: it takes the component from a previous owner without any
// notification or name check.
void TComponent::Insert(TComponent* component) {
    if (component->FOwner) component->FOwner->Remove(component);
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::Remove(TComponent* component) {
    // Removing an absent component leaves the list unchanged but still clears its owner.
    auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it != FComponents.end()) FComponents.erase(it);
    component->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    // Back() is re-read each pass, so children deleted during the notifications are not visited.
    // RemoveComponent clears the child's owner before delete, so the child's destructor does not
    // remove it a second time.
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        last->BeforeDestruction();
        RemoveComponent(last);
        delete last;
    }
}

// Does nothing for nullptr; pairs BeforeDestruction with delete in the same way DestroyComponents
// does.
void Free(TComponent* component) {
    if (!component) return;
    component->BeforeDestruction();
    delete component;
}

void TComponent::Destroying() {
    // Stops at a component already marked, so repeated calls and subtrees that were already marked
    // are not walked again.
    if (FComponentState.Contains(csDestroying)) return;
    FComponentState.Include(csDestroying);
    for (TComponent* c : FComponents)
        c->Destroying();
}

void TComponent::FreeNotification(TComponent* component) {
    // A null component and the component itself are ignored. Each side's list gets the other at
    // most once, however often this is called.
    if (!component || component == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
        FFreeNotifies.push_back(component);
    // Both sides hold a reference: whichever goes first tells the other.
    if (std::find(component->FFreeNotifies.begin(), component->FFreeNotifies.end(), this) ==
        component->FFreeNotifies.end())
        component->FFreeNotifies.push_back(this);
}

// Removes every occurrence from this side only; the other side's list is left as it is.
void TComponent::RemoveFreeNotification(TComponent* component) {
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), component),
                        FFreeNotifies.end());
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // On removal the link to the departing component is dropped first, so it is not told again
    // later. The notice then reaches every owned child.
    if (operation == opRemove && component) RemoveFreeNotification(component);
    NotifyAll(component, operation);
}

void TComponent::NotifyAll(TComponent* component, TOperation operation) {
    // A component may remove others while being told; walk by index from the end.
    for (int i = int(FComponents.size()) - 1; i >= 0; --i) {
        // Skips indexes that a removal made during an earlier call has pushed past the end.
        if (i >= int(FComponents.size())) continue;
        FComponents[size_t(i)]->Notification(component, operation);
    }
}

// Ends the loading state by clearing csLoading.
void TComponent::Loaded() {
    FComponentState.Exclude(csLoading);
}

void TComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const {
    // Answers only when asked for itself as root, and passes over children whose HasParent() is
    // true.
    if (root != this) return;
    for (TComponent* c : FComponents)
        if (!c->HasParent()) proc(c);
}

// ---- TStrings -----------------------------------------------------------------

void TStrings::Put(int index, const String& s) {
    // Keeps the line's object across the delete and insert by reading it first and putting it back
    // at the same index.
    TObject* object = GetObject(index);
    Delete(index);
    Insert(index, s);
    PutObject(index, object);
}

int TStrings::Add(const String& s) {
    // Appends at Count() and returns that index.
    const int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const String& s, TObject* object) {
    // Uses the index Add returns, so in a list that places strings itself the object follows the
    // string.
    const int index = Add(s);
    PutObject(index, object);
    return index;
}

void TStrings::AddStrings(const TStrings& strings) {
    // The loop runs inside one update, so listeners see a single batch; objects are copied along
    // with the strings.
    BeginUpdate();
    for (int i = 0; i < strings.Count(); ++i)
        AddObject(strings.Get(i), strings.GetObject(i));
    EndUpdate();
}

int TStrings::IndexOf(const String& s) const {
    // Comparison is case-insensitive and the first match wins; returns -1 when nothing matches.
    for (int i = 0; i < Count(); ++i)
        if (AnsiCompareText(Get(i), s) == 0) return i;
    return -1;
}

int TStrings::IndexOfName(const String& name) const {
    // A line without '=' has an empty name, so an empty name matches such lines.
    for (int i = 0; i < Count(); ++i)
        if (AnsiCompareText(Names(i), name) == 0) return i;
    return -1;
}

int TStrings::IndexOfObject(TObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == object) return i;
    return -1;
}

void TStrings::Exchange(int index1, int index2) {
    // Both strings and objects are read before either slot is written, so the swap does not read a
    // value it has just overwritten.
    BeginUpdate();
    const String s1 = Get(index1), s2 = Get(index2);
    TObject *o1 = GetObject(index1), *o2 = GetObject(index2);
    Put(index1, s2);
    PutObject(index1, o2);
    Put(index2, s1);
    PutObject(index2, o1);
    EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex) {
    // The new index counts in the list after the delete: Move(0, 2) on a, b, c deletes "a" to
    // leave b, c, then inserts at 2, giving b, c, a.
    if (curIndex == newIndex) return;
    BeginUpdate();
    const String s = Get(curIndex);
    TObject* o = GetObject(curIndex);
    Delete(curIndex);
    Insert(newIndex, s);
    PutObject(newIndex, o);
    EndUpdate();
}

String TStrings::Names(int index) const {
    const String s = Get(index);
    // "Width=10" gives "Width"; a line without '=' gives an empty string.
    const int eq = s.indexOf(QLatin1Char('='));
    return eq < 0 ? String() : s.left(eq);
}

String TStrings::Values(const String& name) const {
    const int i = IndexOfName(name);
    // The name matched case-insensitively and has the same length as the argument, so the value
    // starts just past the '=': Values("width") on "Width=10" gives "10".
    return i < 0 ? String() : Get(i).mid(name.size() + 1);
}

void TStrings::SetValue(const String& name, const String& value) {
    const int i = IndexOfName(name);
    // An empty value deletes the pair; setting one for a missing name does nothing.
    if (value.isEmpty()) {
        if (i >= 0) Delete(i);
        return;
    }
    if (i < 0)
        Add(name + QLatin1Char('=') + value);
    else
        Put(i, name + QLatin1Char('=') + value);
}

String TStrings::Text() const {
    String out;
    // Every line ends in '\n', the last included: a, b gives "a\nb\n" and an empty list gives "".
    for (int i = 0; i < Count(); ++i)
        out += Get(i) + QLatin1Char('\n');
    return out;
}

void TStrings::SetText(const String& text) {
    String t = text;
    // CRLF goes first so it becomes one '\n' rather than two, then a lone CR becomes '\n'.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    // Only one trailing empty piece is dropped, so "a\nb\n" gives two lines, "a\n\n" gives "a" and
    // an empty line, and "" gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    SetStrings(lines);
}

String TStrings::CommaText() const {
    QStringList parts;
    for (int i = 0; i < Count(); ++i) {
        String s = Get(i);
        // Quoting doubles inner quotes: an empty item becomes "", b c becomes "b c", and say "hi"
        // becomes "say ""hi""".
        const bool quote = s.isEmpty() || s.contains(QLatin1Char(',')) ||
                           s.contains(QLatin1Char(' ')) || s.contains(QLatin1Char('"'));
        if (quote)
            s = QLatin1Char('"') + s.replace(QLatin1String("\""), QLatin1String("\"\"")) +
                QLatin1Char('"');
        parts << s;
    }
    return parts.join(QLatin1Char(','));
}

QStringList TStrings::ToStringList() const {
    QStringList out;
    for (int i = 0; i < Count(); ++i)
        out << Get(i);
    return out;
}

void TStrings::SetStrings(const QStringList& lines) {
    // Clearing and refilling happen in one update batch.
    BeginUpdate();
    Clear();
    for (const String& s : lines)
        Add(s);
    EndUpdate();
}

void TStrings::BeginUpdate() {
    // Only the outermost BeginUpdate and EndUpdate call SetUpdateState. An unmatched EndUpdate at
    // count zero is ignored.
    if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::Assign(TPersistent* source) {
    // Any TStrings source replaces the whole content, objects included; any other source goes to
    // the base, which asks the source's AssignTo.
    if (auto* strings = qobject_cast<TStrings*>(source)) {
        BeginUpdate();
        Clear();
        AddStrings(*strings);
        EndUpdate();
        return;
    }
    TPersistent::Assign(source);
}

bool TStrings::Equals(const TStrings& other) const {
    // Unlike IndexOf, the comparison is case-sensitive and objects are ignored.
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other.Get(i)) return false;
    return true;
}

void TStrings::CheckIndex(int index, int limit) const {
    // The limit is inclusive: Count()-1 for access and Count() for an insert position, so
    // appending passes.
    if (index < 0 || index > limit)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

bool TStrings::ReadSpecialProperty(const String& name, const QVariant& value, String& error) {
    if (!SameText(name, QStringLiteral("Strings"))) return false;
    // The value must really hold a QStringList, not just be convertible to one. A rejected value
    // still returns true and reports the problem through error.
    if (!value.canConvert<QStringList>() || value.typeId() != QMetaType::QStringList) {
        error = QStringLiteral("Strings expects a list of strings");
        return true;
    }
    SetStrings(value.toStringList());
    return true;
}

void TStrings::WriteSpecialProperties(std::vector<std::pair<String, QVariant>>& out) const {
    // An empty list writes nothing, so no Strings entry appears.
    if (Count() > 0) out.emplace_back(QStringLiteral("Strings"), QVariant(ToStringList()));
}

// ---- TStringList --------------------------------------------------------------

TStringList::~TStringList() {
    OnChange.Clear();
    OnChanging.Clear();
}

String TStringList::Get(int index) const {
    CheckIndex(index, Count() - 1);
    return FItems[size_t(index)].Text;
}

void TStringList::Put(int index, const String& s) {
    // A sorted list forbids overwriting, since the new text could break the order; PutObject stays
    // allowed because objects do not affect order.
    if (FSorted) throw EListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(index, Count() - 1);
    Changing();
    FItems[size_t(index)].Text = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index, Count() - 1);
    return FItems[size_t(index)].Object;
}

void TStringList::PutObject(int index, TObject* object) {
    CheckIndex(index, Count() - 1);
    Changing();
    FItems[size_t(index)].Object = object;
    Changed();
}

int TStringList::Add(const String& s) {
    // An unsorted list appends. A sorted list inserts where Find places the string: with dupIgnore
    // the existing index comes back without a new item, dupError throws, and dupAccept inserts
    // beside the equal items.
    if (!FSorted) {
        InsertItem(Count(), s);
        return Count() - 1;
    }
    int index = 0;
    if (Find(s, index)) {
        if (FDuplicates == dupIgnore) return index;
        if (FDuplicates == dupError)
            throw EListError(QStringLiteral("String list does not allow duplicates"));
    }
    InsertItem(index, s);
    return index;
}

void TStringList::Insert(int index, const String& s) {
    // Positions are chosen only by an unsorted list; the index may equal Count() to append.
    if (FSorted) throw EListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(index, Count());
    InsertItem(index, s);
}

void TStringList::InsertItem(int index, const String& s) {
    Changing();
    FItems.insert(FItems.begin() + index, Item{s, nullptr});
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index, Count() - 1);
    Changing();
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list raises no events.
    if (FItems.empty()) return;
    Changing();
    FItems.clear();
    Changed();
}

int TStringList::IndexOf(const String& s) const {
    // A sorted list uses the binary search; an unsorted one scans linearly.
    if (!FSorted) return TStrings::IndexOf(s);
    int index = 0;
    return Find(s, index) ? index : -1;
}

void TStringList::Exchange(int index1, int index2) {
    // Swaps whole items, text and object together, under one Changing/Changed pair, even in a
    // sorted list.
    CheckIndex(index1, Count() - 1);
    CheckIndex(index2, Count() - 1);
    Changing();
    std::swap(FItems[size_t(index1)], FItems[size_t(index2)]);
    Changed();
}

bool TStringList::Find(const String& s, int& index) const {
    // Relies on items being in AnsiCompareText order, which only a sorted list guarantees. When
    // there is no match, index is the insertion point: "bb" in a, b, c ends with lo at 2.
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = AnsiCompareText(FItems[size_t(mid)].Text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Except under dupAccept, the search ends at the first match it meets. Under
                // dupAccept it keeps narrowing left to the first equal item: "b" in a, b, b, c
                // gives 1.
                if (FDuplicates != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::Sort() {
    // Compares case-insensitively, so "B" and "b" count as equal and keep their earlier order.
    CustomSort([](TStringList* list, int a, int b) {
        return AnsiCompareText(list->FItems[size_t(a)].Text, list->FItems[size_t(b)].Text);
    });
}

void TStringList::CustomSort(const std::function<int(TStringList*, int, int)>& compare) {
    // A list of fewer than two items is left alone without events.
    if (Count() < 2) return;
    Changing();
    // Sort a permutation, then apply it: the compare callback sees indexes.
    std::vector<int> order(FItems.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // The stable sort keeps equal items in their original order; all items are then put in place
    // by one assignment between a single Changing and Changed.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(FItems.size());
    for (int i : order)
        sorted.push_back(FItems[size_t(i)]);
    FItems = std::move(sorted);
    Changed();
}

void TStringList::SetSorted(bool value) {
    if (FSorted == value) return;
    // Turning sorting on sorts first; turning it off keeps the current order.
    if (value) Sort();
    FSorted = value;
}

void TStringList::Changing() {
    // Both events are held back while the update count is nonzero.
    if (UpdateCount() == 0) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0) OnChange(this);
}

void TStringList::SetUpdateState(bool updating) {
    // The outermost BeginUpdate and EndUpdate route through Changing and Changed, so each event
    // fires only if UpdateCount() is zero at that moment.
    if (updating)
        Changing();
    else
        Changed();
}
