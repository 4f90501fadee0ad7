/*
 * Declares two published components and the enums they use. TWidgetX has a property of each kind
 * the streamer handles: enum, set, named integer, float, string, short, nested persistent, string
 * list, component reference and events. Where a default: class info is given, it equals the field
 * initializer. TFormX is the owning root and offers handlers that can be reached by name. Parent
 * links are plain pointers, and the two GetChildren overrides decide which owned components are
 * written under which parent. LoadedLog and LiveWidgets are process-wide, and nothing in this
 * header resets them.
 */
#pragma once
// Small published components for the form streaming tests.

#include "Classes.h"
#include "TypInfo.h"

#include <QStringList>

namespace StreamTestTypes {
// Q_NAMESPACE gives the namespace a meta-object, so Q_ENUM_NS can publish the TAlign and TOption
// names and these enums can be read and written by identifier.
Q_NAMESPACE
enum TAlign { alNone, alTop, alBottom, alClient };
Q_ENUM_NS(TAlign)
enum TOption { opTitles, opLines, opTabs, opEditing };
Q_ENUM_NS(TOption)
} // namespace StreamTestTypes
using namespace StreamTestTypes;
using TOptions = TSet<TOption>;

// A colour-like value type that streams by identifier or number.
enum TShade : int { shWindow = int(0x80000005), shRed = 0x0000FF, shBlue = 0xFF0000 };

// A nested persistent object. Its class-info defaults, the quoted string included, equal the
// member initializers, so a new font matches every default.
class TShadeFont : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_CLASSINFO("default:Height", "-11")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_CLASSINFO("default:Name", "'Sans'")
public:
    int Height() const { return FHeight; }
    void SetHeight(int v) { FHeight = v; }
    QString Name() const { return FName; }
    void SetName(const QString& v) { FName = v; }

private:
    int FHeight = -11;
    QString FName = QStringLiteral("Sans");
};

// Records every Loaded call, in order, with the state the component had then.
inline QStringList& LoadedLog() {
    static QStringList log;
    return log;
}
// The constructor increments this and the destructor decrements it, so it counts the TWidgetX
// objects that are alive.
inline int& LiveWidgets() {
    static int live = 0;
    return live;
}

class TWidgetX : public TComponent {
    Q_OBJECT
    Q_PROPERTY(TShade Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "shWindow")
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "True")
    Q_PROPERTY(QString Version READ Version WRITE SetVersion)
    Q_CLASSINFO("default:Version", "'4.1'")
    Q_PROPERTY(StreamTestTypes::TAlign Align READ Align WRITE SetAlign)
    Q_CLASSINFO("default:Align", "alNone")
    Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
    Q_CLASSINFO("default:Options", "[opTitles, opLines]")
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_CLASSINFO("default:Ratio", "1.5")
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(short Small READ Small WRITE SetSmall)
    Q_CLASSINFO("default:Small", "0")
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TShadeFont* Font READ Font)
    Q_PROPERTY(TStrings* Items READ Items)
    Q_PROPERTY(TWidgetX* Buddy READ Buddy WRITE SetBuddy)
public:
    // Q_INVOKABLE puts the constructor in the meta-object, so an instance can be made from its
    // class name. PublishEvent exposes the two event fields under their names.
    Q_INVOKABLE explicit TWidgetX(TComponent* AOwner) : TComponent(AOwner) {
        ++LiveWidgets();
        PublishEvent("OnClick", OnClick);
        PublishEvent("OnValidate", OnValidate);
    }
    ~TWidgetX() override { --LiveWidgets(); }

    TShade Color() const { return FColor; }
    // At run time a colour of its own ends the inheritance of the parent's
    // colour; while loading, the stored ParentColor decides.
    void SetColor(TShade v) {
        // Example: SetColor(shRed) on a loaded widget also sets ParentColor to false. While
        // csLoading is set, both stored values stand, whichever of the two is read first.
        FColor = v;
        if (!ComponentState().Contains(csLoading)) FParentColor = false;
    }
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool v) { FParentColor = v; }
    // Version always reads 4.1 and its setter discards the input, so it always equals its default.
    QString Version() const { return QStringLiteral("4.1"); }
    void SetVersion(const QString&) {}
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign v) { FAlign = v; }
    TOptions Options() const { return FOptions; }
    void SetOptions(TOptions v) { FOptions = v; }
    double Ratio() const { return FRatio; }
    void SetRatio(double v) { FRatio = v; }
    int Width() const { return FWidth; }
    void SetWidth(int v) { FWidth = v; }
    short Small() const { return FSmall; }
    void SetSmall(short v) { FSmall = v; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    TShadeFont* Font() { return &FFont; }
    TStrings* Items() { return &FItems; }
    TWidgetX* Buddy() const { return FBuddy; }
    void SetBuddy(TWidgetX* v) {
        FBuddy = v;
        // FreeNotification makes the buddy send opRemove to this widget when it goes away;
        // Notification uses that to clear FBuddy.
        if (v) v->FreeNotification(this);
    }

    TComponent* ParentComponent = nullptr;
    bool HasParent() const override { return ParentComponent != nullptr; }
    TComponent* GetParentComponent() const override { return ParentComponent; }
    void SetParentComponent(TComponent* p) override { ParentComponent = p; }
    // Visits the components owned by root whose parent is this widget, in the order of root's
    // list.
    void GetChildren(const std::function<void(TComponent*)>& proc,
                     TComponent* root) const override {
        for (TComponent* c : root->ComponentList())
            if (c->GetParentComponent() == this) proc(c);
    }

    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (op == opRemove && c == FBuddy) FBuddy = nullptr;
    }
    void Loaded() override {
        // Logged before the base Loaded runs, so the flags and buddy recorded are those in effect
        // when Loaded begins.
        LoadedLog() << QStringLiteral("%1 loading=%2 reading=%3 buddy=%4")
                           .arg(Name())
                           .arg(ComponentState().Contains(csLoading))
                           .arg(ComponentState().Contains(csReading))
                           .arg(FBuddy ? FBuddy->Name() : QStringLiteral("-"));
        TComponent::Loaded();
    }

    TNotifyEvent OnClick;
    // The bool& lets a handler veto, as TFormX::CheckValue does by setting it to false.
    TEvent<TObject*, bool&> OnValidate;

private:
    TShade FColor = shWindow;
    bool FParentColor = true;
    TAlign FAlign = alNone;
    TOptions FOptions{opTitles, opLines};
    double FRatio = 1.5;
    int FWidth = 0;
    short FSmall = 0;
    QString FCaption;
    TShadeFont FFont;
    TStringList FItems;
    TWidgetX* FBuddy = nullptr;
};

class TFormX : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    Q_INVOKABLE explicit TFormX(TComponent* AOwner) : TComponent(AOwner) {}
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }

    void GetChildren(const std::function<void(TComponent*)>& proc,
                     TComponent* root) const override {
        // Takes its own components that either name it as parent or have no parent at all. Widgets
        // parented to another widget are left to that widget's GetChildren.
        for (TComponent* c : ComponentList())
            if (c->GetParentComponent() == this || !c->HasParent()) proc(c);
    }

    // Appends the sender's component name, so Clicks lists the clicks in order.
    Q_INVOKABLE void ButtonClick(TObject* Sender) {
        Clicks << qobject_cast<TComponent*>(Sender)->Name();
    }
    Q_INVOKABLE void CheckValue(TObject* Sender, bool& Accept) { Accept = false; }

    QStringList Clicks;

private:
    QString FCaption;
};

void RegisterStreamTestClasses();
