/*
 * Tests reading and writing the text form format, in which nested object ... end blocks create
 * components by class name and set plain properties, sub-properties, string lists, component
 * references and event handlers. A fixture registers the test classes and clears LoadedLog before
 * each test. Most tests read kSample into a TFormX and then inspect the components, what Loaded
 * saw, what the writer produces, or what the property lookup helpers return. The malformed cases
 * check that each bad resource raises EReadError naming the file and line and leaves the form as
 * it was.
 */
#include "FormStream.h"
#include "TestComponents.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

class FormStream : public ::testing::Test {
protected:
    // Registration lets the reader create TFormX and TWidgetX from their class names; LoadedLog is
    // shared, so it is emptied for each test.
    void SetUp() override {
        RegisterStreamTestClasses();
        LoadedLog().clear();
    }
};

// Between quoted parts, #13#10 inserts two characters by code, and '' is a quote inside a string.
// Panel's Buddy names Button before Button is read, while Button's Buddy names the already read
// Panel, so references in both directions are covered.
const char* kSample = R"(object Form1: TFormX
  Caption = 'Cellaris'#13#10'demo with a '' quote'
  object Panel: TWidgetX
    Color = shRed
    Version = '3.0'
    Align = alClient
    Options = [opTabs, opTitles]
    Width = 567
    Ratio = 2.25
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Items.Strings = (
      'AmEx'
      'Check'
      '')
    Buddy = Button
    OnClick = ButtonClick
    object Button: TWidgetX
      Width = 75
      Small = -3
      Options = []
      Buddy = Panel
      OnValidate = CheckValue
    end
  end
end
)";

TEST_F(FormStream, ReadsPropertiesSubObjectsReferencesAndEvents) {
    TFormX form(nullptr);
    ReadComponentFromText(&form, kSample, "Sample.form");
    EXPECT_EQ(form.Name(), "Form1");
    // The #13#10 pair becomes "\r\n" and the doubled quote a single one.
    EXPECT_EQ(form.Caption(), "Cellaris\r\ndemo with a ' quote");
    auto* panel = qobject_cast<TWidgetX*>(form.FindComponent("Panel"));
    auto* button = qobject_cast<TWidgetX*>(form.FindComponent("Button"));
    ASSERT_TRUE(panel && button);
    EXPECT_EQ(panel->Owner(), &form);
    EXPECT_EQ(button->Owner(), &form);
    // Button is owned by the form, not by the panel it is nested in; nesting only sets
    // ParentComponent.
    EXPECT_EQ(button->ParentComponent, panel);
    EXPECT_EQ(panel->Color(), shRed);
    // The panel reports "4.1" although the resource stores '3.0', and the writer leaves Version
    // out.
    EXPECT_EQ(panel->Version(), "4.1");
    EXPECT_EQ(panel->Align(), alClient);
    // Set members may be listed in any order; the comparison is of set contents.
    EXPECT_EQ(panel->Options(), (TOptions{opTitles, opTabs}));
    EXPECT_DOUBLE_EQ(panel->Ratio(), 2.25);
    EXPECT_EQ(panel->Font()->Height(), -13);
    EXPECT_EQ(panel->Items()->ToStringList(), QStringList({"AmEx", "Check", ""}));
    EXPECT_EQ(panel->Buddy(), button);
    EXPECT_EQ(button->Buddy(), panel); // a reference to a component read earlier
    EXPECT_EQ(button->Small(), -3);
    EXPECT_TRUE(button->Options().Empty());

    // OnClick and OnValidate were bound by name to the form's handlers: calling ButtonClick
    // records the sender's name in Clicks, and CheckValue sets accept to false.
    panel->OnClick(panel);
    EXPECT_EQ(form.Clicks, QStringList({"Panel"}));
    bool accept = true;
    button->OnValidate(button, accept);
    EXPECT_FALSE(accept);
}

TEST_F(FormStream, LoadedRunsInCreationOrderAfterReferencesAreResolved) {
    TFormX form(nullptr);
    ReadComponentFromText(&form, kSample, "Sample.form");
    // Loaded sees csLoading still set, csReading already cleared, and the
    // references of later components resolved.
    EXPECT_EQ(LoadedLog(), QStringList({"Panel loading=1 reading=0 buddy=Button",
                                        "Button loading=1 reading=0 buddy=Panel"}));
    // Once reading finishes, csLoading is cleared on every owned component and on the root.
    for (TComponent* c : form.ComponentList())
        EXPECT_FALSE(c->ComponentState().Contains(csLoading));
    EXPECT_FALSE(form.ComponentState().Contains(csLoading));
}

TEST_F(FormStream, SetterSeesTheLoadingState) {
    TFormX form(nullptr);
    ReadComponentFromText(&form, kSample, "Sample.form");
    auto* panel = qobject_cast<TWidgetX*>(form.FindComponent("Panel"));
    // The colour read from the resource keeps ParentColor as stored...
    EXPECT_TRUE(panel->ParentColor());
    // ...while the same assignment at run time clears it.
    panel->SetColor(shBlue);
    EXPECT_FALSE(panel->ParentColor());
}

TEST_F(FormStream, WriterOmitsDefaultsAndRoundTrips) {
    TFormX form(nullptr);
    ReadComponentFromText(&form, kSample, "Sample.form");
    // The writer emits only non-default properties, in its own order rather than the source's:
    // Version is dropped, set members come as opTitles, opTabs, and Width moves after Ratio on the
    // panel and after Options on the button.
    const String written = WriteComponentToText(&form);
    const String expected = R"(object Form1: TFormX
  Caption = 'Cellaris'#13#10'demo with a '' quote'
  object Panel: TWidgetX
    Color = shRed
    Align = alClient
    Options = [opTitles, opTabs]
    Ratio = 2.25
    Width = 567
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Items.Strings = (
      'AmEx'
      'Check'
      '')
    Buddy = Button
    OnClick = ButtonClick
    object Button: TWidgetX
      Options = []
      Width = 75
      Small = -3
      Buddy = Panel
      OnValidate = CheckValue
    end
  end
end
)";
    EXPECT_EQ(written, expected);

    // Reading the written text and writing again must give identical text, so read followed by
    // write leaves the writer's output unchanged.
    TFormX again(nullptr);
    ReadComponentFromText(&again, written, "Written.form");
    EXPECT_EQ(WriteComponentToText(&again), written);
}

TEST_F(FormStream, ReferencesFollowTheTargetsLifetime) {
    TFormX form(nullptr);
    ReadComponentFromText(&form, kSample, "Sample.form");
    auto* panel = qobject_cast<TWidgetX*>(form.FindComponent("Panel"));
    // Deleting Button frees it and clears the panel's Buddy by notification, so the writer has no
    // reference left to emit.
    delete form.FindComponent("Button");
    EXPECT_EQ(panel->Buddy(), nullptr);
    EXPECT_EQ(WriteComponentToText(&form).contains("Buddy"), false);
}

TEST_F(FormStream, CreatesTheRootByClassName) {
    TComponent owner(nullptr);
    // The root's class comes from the text's first line; owner frees the root at scope end, and
    // Panel and Button are both owned by the root.
    TComponent* root = CreateComponentFromText(kSample, "Sample.form", &owner);
    EXPECT_EQ(root->ClassName(), "TFormX");
    EXPECT_EQ(root->Owner(), &owner);
    EXPECT_EQ(root->ComponentCount(), 2);
}

TEST_F(FormStream, PropertyLookupByName) {
    TFormX form(nullptr);
    ReadComponentFromText(&form, kSample, "Sample.form");
    TComponent* panel = form.FindComponent("Panel");
    // Property names match without regard to case; ReadOnly is not a published property of the
    // panel.
    EXPECT_TRUE(IsPublishedProp(panel, "options"));
    EXPECT_FALSE(IsPublishedProp(panel, "ReadOnly"));
    // For a set, GetEnumProp returns the bracketed list in the same order the writer uses.
    EXPECT_EQ(GetEnumProp(panel, "Options"), "[opTitles, opTabs]");
    EXPECT_EQ(GetEnumProp(panel, "Align"), "alClient");
    EXPECT_EQ(GetObjectProp(panel, "Buddy"), form.FindComponent("Button"));
    // A misspelt property name raises EPropertyError rather than returning an empty value.
    EXPECT_THROW(GetPropValue(panel, "Colour"), EPropertyError);
}

TEST_F(FormStream, DeclaredDefaultsMatchAFreshInstance) {
    // Every declared default must be what the constructor gives, or the
    // writer would drop values that differ from what a reader starts with.
    for (const QMetaObject* meta : {&TWidgetX::staticMetaObject, &TFormX::staticMetaObject}) {
        // A fresh instance is created by class name with no owner and deleted at the end of each
        // pass.
        TComponent* fresh = CreateComponent(QString::fromLatin1(meta->className()), nullptr);
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty prop = meta->property(i);
            const auto declared = DeclaredDefault(meta, prop.name());
            // Properties with no declared default are skipped.
            if (!declared) continue;
            String error;
            const QVariant def = FormValueToVariant(prop, ParseFormValue(*declared), error);
            ASSERT_TRUE(error.isEmpty()) << prop.name() << ": " << error.toStdString();
            // Both values pass through the same conversion and are compared as printed text, so
            // they are judged in the notation the resource uses.
            EXPECT_EQ(PrintFormValue(*VariantToFormValue(prop, def), 0),
                      PrintFormValue(*VariantToFormValue(prop, prop.read(fresh)), 0))
                << meta->className() << "." << prop.name();
        }
        delete fresh;
    }
}

struct MalformedCase {
    const char* what;
    const char* text;
    // The line the error message must name, counting from 1.
    int line;
    const char* mentions; // a part of the message naming the property or the fault
};

TEST_F(FormStream, MalformedResourcesFailClearlyAndLeaveNothingBehind) {
    const MalformedCase cases[] = {
        {"unknown class", "object F: TFormX\n  object B: TNoSuchThing\n  end\nend\n", 2,
         "TNoSuchThing"},
        {"unknown property",
         "object F: TFormX\n  object B: TWidgetX\n    Colour = shRed\n  end\nend\n", 3, "B.Colour"},
        {"unknown sub-property",
         "object F: TFormX\n  object B: TWidgetX\n    Font.Colour = 1\n  end\nend\n", 3,
         "B.Font.Colour"},
        {"string for an integer",
         "object F: TFormX\n  object B: TWidgetX\n    Width = 'wide'\n  end\nend\n", 3, "B.Width"},
        {"integer out of range",
         "object F: TFormX\n  object B: TWidgetX\n    Small = 70000\n  end\nend\n", 3, "B.Small"},
        {"bad enumeration",
         "object F: TFormX\n  object B: TWidgetX\n    Align = alSideways\n  end\nend\n", 3,
         "alSideways"},
        {"bad set member",
         "object F: TFormX\n  object B: TWidgetX\n    Options = [opTabs, opZ]\n  end\nend\n", 3,
         "opZ"},
        {"bad identifier value",
         "object F: TFormX\n  object B: TWidgetX\n    Color = shPink\n  end\nend\n", 3, "shPink"},
        {"missing end", "object F: TFormX\n  object B: TWidgetX\n    Width = 1\nend\n", 5,
         "'end' expected"},
        {"extra end", "object F: TFormX\nend\nend\n", 3, "after the final"},
        {"unterminated string", "object F: TFormX\n  Caption = 'abc\nend\n", 2,
         "unterminated string"},
        {"missing equals", "object F: TFormX\n  Caption 'abc'\nend\n", 2, "'=' expected"},
        {"unresolved reference",
         "object F: TFormX\n  object B: TWidgetX\n    Buddy = Nobody\n  end\nend\n", 3, "Nobody"},
        {"reference of the wrong class",
         "object F: TFormX\n  object B: TWidgetX\n    Buddy = F\n  end\nend\n", 3, "B.Buddy"},
        {"unknown handler",
         "object F: TFormX\n  object B: TWidgetX\n    OnClick = NoSuchClick\n  end\nend\n", 3,
         "NoSuchClick"},
        {"handler of the wrong type",
         "object F: TFormX\n  object B: TWidgetX\n    OnClick = CheckValue\n  end\nend\n", 3,
         "B.OnClick"},
        {"duplicate name",
         "object F: TFormX\n  object B: TWidgetX\n  end\n  object B: TWidgetX\n  end\nend\n", 4,
         "B"},
        {"wrong root class", "object F: TWidgetX\nend\n", 1, "TWidgetX"},
        {"object property assigned",
         "object F: TFormX\n  object B: TWidgetX\n    Font = 3\n  end\nend\n", 3, "B.Font"},
        {"bad binary", "object F: TFormX\n  Caption = {0A1}\nend\n", 2, "odd number"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.what);
        TFormX form(nullptr);
        const int liveBefore = LiveWidgets();
        // A read that does not throw is recorded as a failure; an exception other than EReadError
        // is not caught here and fails the test.
        try {
            ReadComponentFromText(&form, c.text, "Broken.form");
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            const String message = e.Message();
            // Each message must start with the file name and line, then name the offending
            // property, value or fault.
            EXPECT_TRUE(message.startsWith(
                QStringLiteral("Error reading Broken.form line %1:").arg(c.line)))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.mentions))) << message.toStdString();
        }
        // After a failed read the form must own no components, the LiveWidgets count must be back
        // where it started, and csLoading must be cleared, so a failure leaves no half-built
        // objects or lingering state.
        EXPECT_EQ(form.ComponentCount(), 0);
        EXPECT_EQ(LiveWidgets(), liveBefore);
        EXPECT_FALSE(form.ComponentState().Contains(csLoading));
    }
}

} // namespace
