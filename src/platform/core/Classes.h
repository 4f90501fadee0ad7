#pragma once
/// @file
/// The object model: TObject, TPersistent, TComponent with ownership,
/// notifications and loading state, and the string lists.

#include "Events.h"
#include "Sets.h"
#include "SysUtils.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace Classes {
Q_NAMESPACE
enum TComponentStateItem {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups
};
Q_ENUM_NS(TComponentStateItem)
enum TOperation { opInsert, opRemove };
Q_ENUM_NS(TOperation)
enum TDuplicates { dupIgnore, dupAccept, dupError };
Q_ENUM_NS(TDuplicates)
/// Horizontal alignment of text, shared by controls and fields.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)
} // namespace Classes
using namespace Classes;

using TComponentState = TSet<TComponentStateItem>;

class TObject : public QObject {
    Q_OBJECT
public:
    TObject() = default;
    /// The run-time class name, compared as text by the controls.
    String ClassName() const { return QString::fromLatin1(metaObject()->className()); }
    bool InheritsFrom(const char* className) const { return inherits(className); }
};

class TPersistent;
using TNotifyEvent = TEvent<TObject*>;

class TPersistent : public TObject {
    Q_OBJECT
public:
    TPersistent() = default;
    /// Copies `source` into this object; raises EConvertError when the classes
    /// do not know each other.
    virtual void Assign(TPersistent* source);

    /// Published events of this object, in declaration order.
    struct PublishedEvent {
        const char* Name;
        TEventBase* Event;
    };
    const std::vector<PublishedEvent>& PublishedEvents() const { return FEvents; }
    TEventBase* FindEvent(const String& name) const;

    /// Properties that are not Qt properties (a string list's "Strings"):
    /// the form reader hands them here; return false when the name is unknown.
    virtual bool ReadSpecialProperty(const String& name, const QVariant& value, String& error);
    /// The writer asks for them: name and value pairs in stream form.
    virtual void WriteSpecialProperties(std::vector<std::pair<String, QVariant>>& out) const;

protected:
    virtual void AssignTo(TPersistent* dest);
    void PublishEvent(const char* name, TEventBase& event) { FEvents.push_back({name, &event}); }

private:
    std::vector<PublishedEvent> FEvents;
};

class TComponent : public TPersistent {
    Q_OBJECT
    /// Name that identifies the component in its owner and in form files.
    Q_PROPERTY(QString Name READ Name WRITE SetName STORED false)
    /// Integer free for the application's own use.
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_CLASSINFO("default:Tag", "0")
public:
    Q_INVOKABLE explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int index) const;
    int ComponentIndex() const;
    const std::vector<TComponent*>& ComponentList() const { return FComponents; }

    const String& Name() const { return FName; }
    void SetName(const String& value);
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }

    const TComponentState& ComponentState() const { return FComponentState; }
    void SetComponentStateItem(TComponentStateItem item, bool on);

    TComponent* FindComponent(const String& name) const;
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    void DestroyComponents();
    void Destroying();
    /// Runs while the object is still whole, before its destructors: Free and
    /// the owner's DestroyComponents call it (a form's OnDestroy runs here).
    virtual void BeforeDestruction() {}

    /// `component` asks to be told (Notification with opRemove) when this one
    /// is destroyed, although it is not this one's owner.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    /// Called when a component is inserted into or removed from the owner,
    /// and on free notification.
    virtual void Notification(TComponent* component, TOperation operation);
    /// Called by the form reader after all components have been read.
    virtual void Loaded();

    /// The component that a form resource nests this one under (a control's
    /// parent). The reader calls SetParentComponent with the enclosing object.
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* parent) {}
    /// The components the writer nests under this one, for a form `root`.
    virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const;

    /// Raised by SetName for a name that is not an identifier or that another
    /// component of the same owner has.
    void ValidateRename(TComponent* component, const String& currentName, const String& newName);

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void NotifyAll(TComponent* component, TOperation operation);

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    String FName;
    int FTag = 0;
    TComponentState FComponentState;
};

/// Destroys a component the classic way: BeforeDestruction, then delete.
void Free(TComponent* component);

// ---- String lists -------------------------------------------------------------

class TStrings : public TPersistent {
    Q_OBJECT
public:
    TStrings() = default;

    virtual int Count() const = 0;
    virtual String Get(int index) const = 0;
    virtual void Put(int index, const String& s);
    virtual TObject* GetObject(int index) const { return nullptr; }
    virtual void PutObject(int index, TObject* object) {}
    virtual void Insert(int index, const String& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int Add(const String& s);
    int AddObject(const String& s, TObject* object);
    void AddStrings(const TStrings& strings);
    virtual int IndexOf(const String& s) const; // ignores case
    int IndexOfName(const String& name) const;
    int IndexOfObject(TObject* object) const;
    virtual void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);

    String operator[](int index) const { return Get(index); }
    String Strings(int index) const { return Get(index); }
    TObject* Objects(int index) const { return GetObject(index); }

    String Names(int index) const;
    String Values(const String& name) const;
    void SetValue(const String& name, const String& value);

    /// Lines joined with line breaks (each line ends with one).
    String Text() const;
    void SetText(const String& text);
    String CommaText() const;
    QStringList ToStringList() const;
    void SetStrings(const QStringList& lines);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    void Assign(TPersistent* source) override;
    bool Equals(const TStrings& other) const;

    bool ReadSpecialProperty(const String& name, const QVariant& value, String& error) override;
    void WriteSpecialProperties(std::vector<std::pair<String, QVariant>>& out) const override;

protected:
    /// Tells subclasses when a batch of changes begins or ends.
    virtual void SetUpdateState(bool updating) {}
    void CheckIndex(int index, int limit) const;

private:
    int FUpdateCount = 0;
};

class TStringList : public TStrings {
    Q_OBJECT
public:
    TStringList() = default;
    ~TStringList() override;

    int Count() const override { return int(FItems.size()); }
    String Get(int index) const override;
    void Put(int index, const String& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    int Add(const String& s) override;
    void Insert(int index, const String& s) override;
    void Delete(int index) override;
    void Clear() override;
    int IndexOf(const String& s) const override;
    void Exchange(int index1, int index2) override;

    /// Binary search of a sorted list: true when found; `index` is where the
    /// string is or would be inserted.
    bool Find(const String& s, int& index) const;
    void Sort();
    void CustomSort(const std::function<int(TStringList*, int, int)>& compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void Changed();
    void Changing();
    void SetUpdateState(bool updating) override;

private:
    struct Item {
        String Text;
        TObject* Object = nullptr;
    };
    void InsertItem(int index, const String& s);
    std::vector<Item> FItems;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
};
