/*
 * Exercises component ownership and notification: a component created with an owner is freed by
 * that owner, siblings and free-notification subscribers are told when one goes away, and names
 * are checked and looked up. TLogComponent writes each removal it hears and its own destruction
 * into the shared gLog list, so each test that compares the log clears it first and then checks
 * the recorded order. Its Ref field shows whether a notification arrived in time to drop a pointer
 * before the target was freed.
 */
#include "Classes.h"

#include "QtPrinters.h"
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Shared by every TLogComponent in every test, so a test that compares it must clear it first.
QStringList gLog;

// Logs its notifications and its destruction, and drops its reference to a
// component that goes away.
class TLogComponent : public TComponent {
public:
    explicit TLogComponent(TComponent* owner, const char* name) : TComponent(owner) {
        SetName(name);
    }
    ~TLogComponent() override { gLog << "~" + Name(); }

    TComponent* Ref = nullptr;

    // The base call comes first so TComponent's own handling still runs; removals of the component
    // itself are not logged.
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == opRemove && component != this) {
            gLog << Name() + " hears " + component->Name() + " go" +
                        (component->ComponentState().Contains(csDestroying) ? " (destroying)" : "");
            // Clearing Ref here is what keeps later code from reaching a freed component.
            if (component == Ref) Ref = nullptr;
        }
    }
};

TEST(Component, OwnedComponentsAreDestroyedLastFirstAndSiblingsHearOfIt) {
    gLog.clear();
    auto* form = new TLogComponent(nullptr, "Form");
    auto* source = new TLogComponent(form, "Source");
    auto* grid = new TLogComponent(form, "Grid");
    grid->Ref = source;
    source->Ref = grid;
    // Form's own destructor body runs first, so "~Form" leads, and after that its override no
    // longer runs. Owned components then go last-created first: Grid, heard by Source, then
    // Source, with nobody left to hear it.
    delete form;
    const QStringList expected = {
        "~Form",
        "Source hears Grid go (destroying)",
        "~Grid",
        "~Source",
    };
    EXPECT_EQ(gLog, expected);
}

TEST(Component, FreeNotificationReachesAComponentOfAnotherOwner) {
    gLog.clear();
    auto* formA = new TLogComponent(nullptr, "FormA");
    auto* formB = new TLogComponent(nullptr, "FormB");
    auto* combo = new TLogComponent(formA, "Combo");
    auto* table = new TLogComponent(formB, "Table");
    // Combo and Table have different owners, so only the FreeNotification subscription lets combo
    // hear table go.
    combo->Ref = table;
    table->FreeNotification(combo);
    delete formB;
    EXPECT_EQ(combo->Ref, nullptr);
    EXPECT_TRUE(gLog.contains("Combo hears Table go (destroying)"));
    // The subscription ends with the table: deleting the combo later must not
    // reach the freed table.
    gLog.clear();
    // Only destructor lines are expected here; any "hears" line would mean combo still knew of the
    // freed table.
    delete formA;
    EXPECT_EQ(gLog, QStringList({"~FormA", "~Combo"}));
}

TEST(Component, FreeNotificationIsMutualAndEndsWithEitherSide) {
    auto* formA = new TLogComponent(nullptr, "FormA");
    auto* formB = new TLogComponent(nullptr, "FormB");
    auto* a = new TLogComponent(formA, "A");
    auto* b = new TLogComponent(formB, "B");
    a->Ref = b;
    b->Ref = a;
    // Subscribing a to b is enough for b to hear a go and drop its Ref; the deletes that follow
    // must finish without touching a.
    a->FreeNotification(b);
    delete a; // b is told; b's later destruction must not touch a
    EXPECT_EQ(b->Ref, nullptr);
    delete formB;
    delete formA;
}

TEST(Component, OwnershipNamesAndLookup) {
    TComponent form(nullptr);
    auto* a = new TComponent(&form);
    a->SetName("Button1");
    auto* b = new TComponent(&form);
    EXPECT_EQ(form.ComponentCount(), 2);
    // Lookup ignores case: "BUTTON1" finds the component named "Button1".
    EXPECT_EQ(form.FindComponent("BUTTON1"), a);
    EXPECT_EQ(b->ComponentIndex(), 1);
    // Rejected: a name that differs from a sibling's only in case, one starting with a digit, and
    // one with a space; each failed SetName leaves the name empty.
    EXPECT_THROW(b->SetName("button1"), EComponentError);
    EXPECT_THROW(b->SetName("1abc"), EComponentError);
    EXPECT_THROW(b->SetName("a b"), EComponentError);
    EXPECT_EQ(b->Name(), "");
    b->SetName("Label_1");
    EXPECT_EQ(form.FindComponent("label_1"), b);
    // RemoveComponent detaches a without freeing it, so the test deletes it by hand; b stays owned
    // by the stack form and is freed with it.
    form.RemoveComponent(a);
    EXPECT_EQ(a->Owner(), nullptr);
    EXPECT_EQ(form.FindComponent("Button1"), nullptr);
    delete a;
    EXPECT_EQ(b->ClassName(), "TComponent");
}

TEST(Component, InsertNotifiesEverySibling) {
    gLog.clear();
    TLogComponent form(nullptr, "Form");
    auto* first = new TLogComponent(&form, "First");
    int inserts = 0;
    struct Counter : TComponent {
        int* count;
        Counter(TComponent* o, int* c) : TComponent(o), count(c) {}
        void Notification(TComponent* c, TOperation op) override {
            TComponent::Notification(c, op);
            if (op == opInsert) ++*count;
        }
    };
    // First came before Counter and Counter's own insertion is not counted, so only the plain
    // TComponent added next raises inserts to 1. Both new objects are owned and freed by form.
    new Counter(&form, &inserts);
    new TComponent(&form);
    EXPECT_EQ(inserts, 1);
    (void)first;
}

} // namespace
