// The incremental combo window over a copy of the sample tables: its
// playground shows the lookup combo's settings and gives it each new one at
// once, a text that names no colour or cursor is refused and changes
// nothing, a new company name is answered by the OnNewRecord message alone,
// and the window's datasets are open while it is shown and closed when it
// goes.
#include "CheckBox.h"
#include "DBTables.h"
#include "DemoFixture.h"
#include "Dialogs.h"
#include "IncCombo.h"
#include "IncDBCmb.h"
#include "IncDBLup.h"
#include "IncDBSrc.h"
#include "Incdmfrm.h"
#include "ScopedChange.h"
#include "TabbedNotebook.h"

#include <QFontDialog>

namespace {

const char* const kSeekoraDatasets[] = {
    "Table_Orders", "Table_Customer", "Table_CustomerLookups", "Table_CustomerNameGridCalc",
    "Query_Parts",  "Query_Vendor",   "Query_BioLife"};

// Chooses an item of a setting list the way a choice from its drop-down does.
void ChooseItem(TIncCombo* combo, const char* item) {
    const int index = combo->Items()->IndexOf(QString::fromLatin1(item));
    ASSERT_GE(index, 0) << item;
    combo->SetItemIndex(index);
}

TEST_F(DemoTest, SeekoraWindowHasItsCaptionPagesAndSettingsShown) {
    ShownWindow<TForm_IncMain> window(Form);
    ASSERT_TRUE(window.Active());
    EXPECT_EQ(window->Caption(), "Seekora");
    EXPECT_EQ(QSize(window->ClientWidth(), window->ClientHeight()), QSize(574, 484));
    auto* notebook = window.Find<TTabbedNotebook>("TabbedNotebook_Main");
    ASSERT_TRUE(notebook);
    EXPECT_EQ(notebook->Pages()->Text().split('\n', Qt::SkipEmptyParts),
              QStringList({"General", "Lookups", "Navigation", "Grid Support", "SQL Support",
                           "Ordering Info"}));
    EXPECT_EQ(notebook->ActivePage(), "General");
    for (const char* name : kSeekoraDatasets)
        EXPECT_TRUE(window.Find<TDataSet>(name)->Active()) << name;
    EXPECT_TRUE(
        window.Find<TDBIncLookupCombo>("DBIncLookupCombo_CustomerName")->GridParent()->Active());
    EXPECT_TRUE(window.Find<TDBIncCombo>("DBIncCombo1")->GridParent()->Active());

    const auto list = [&](const char* name) { return window.Find<TIncCombo>(name); };
    EXPECT_EQ(list("IncCombo_Color")->Items()->Count(), 42);
    EXPECT_EQ(list("IncCombo_TitleColor")->Items()->Count(), 42);
    EXPECT_EQ(list("IncCombo_ButtonCursor")->Items()->Count(), 19);
    // What the settings show at start: the subject's own values.
    const std::pair<const char*, const char*> shown[] = {
        {"IncCombo_AutoDropDown", "Never"},     {"IncCombo_BorderStyle", "Single"},
        {"IncCombo_ShowComboButton", "Always"}, {"IncCombo_Style", "IncSearch"},
        {"IncCombo_ButtonCursor", "Default"},   {"IncCombo_AlignHorizontally", "Left"},
        {"IncCombo_AlignVertically", "Bottom"}, {"IncCombo_Color", "Window"},
        {"IncCombo_TitleColor", "BtnFace"},     {"IncCombo_MatchMode", "Prefix"}};
    for (const auto& [name, text] : shown)
        EXPECT_EQ(list(name)->Text(), text) << name;
    const std::pair<const char*, bool> checked[] = {
        {"CheckBox_CanBeBlank", false}, {"CheckBox_IgnoreAccents", false},
        {"CheckBox_Ctl3D", true},       {"CheckBox_Titles", true},
        {"CheckBox_RowLines", false},   {"CheckBox_ColLines", true}};
    for (const auto& [name, on] : checked)
        EXPECT_EQ(window.Find<TCheckBox>(name)->Checked(), on) << name;
    EXPECT_EQ(window->Subject()->DropDownOptions()->Font()->Height(), -15);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// Every choice in the playground reaches the subject at once.
TEST_F(DemoTest, SeekoraSettingsApplyToTheSubjectAtOnce) {
    ShownWindow<TForm_IncMain> window(Form);
    ASSERT_TRUE(window.Active());
    TDBIncLookupCombo* subject = window->Subject();
    TDBDropDownOptions* options = subject->DropDownOptions();
    struct Case {
        const char* list;
        const char* item;
        std::function<bool()> applied;
    };
    const Case cases[] = {
        {"IncCombo_AutoDropDown", "Changed", [&] { return subject->AutoDropDown() == adChanged; }},
        {"IncCombo_AutoDropDown", "Focused", [&] { return subject->AutoDropDown() == adFocused; }},
        {"IncCombo_BorderStyle", "None", [&] { return subject->BorderStyle() == bsNone; }},
        {"IncCombo_ShowComboButton", "Focused",
         [&] { return subject->ShowComboButton() == scFocused; }},
        {"IncCombo_Style", "IncSearchEdit", [&] { return subject->Style() == csIncSearchEdit; }},
        {"IncCombo_ButtonCursor", "HourGlass",
         [&] { return subject->ButtonCursor() == crHourGlass; }},
        {"IncCombo_ButtonCursor", "Help", [&] { return subject->ButtonCursor() == crHelp; }},
        {"IncCombo_AlignHorizontally", "Right",
         [&] { return options->AlignHorizontally() == daRight; }},
        {"IncCombo_AlignVertically", "Top", [&] { return options->AlignVertically() == daTop; }},
        {"IncCombo_Color", "Yellow", [&] { return options->Color() == clYellow; }},
        {"IncCombo_Color", "InfoBk", [&] { return options->Color() == clInfoBk; }},
        {"IncCombo_TitleColor", "Teal", [&] { return options->TitleColor() == clTeal; }},
        {"IncCombo_MatchMode", "Contains", [&] { return subject->MatchMode() == mmContains; }},
        {"IncCombo_MatchMode", "WordStart", [&] { return subject->MatchMode() == mmWordStart; }},
    };
    for (const Case& c : cases) {
        ChooseItem(window.Find<TIncCombo>(c.list), c.item);
        EXPECT_TRUE(c.applied()) << c.list << " " << c.item;
    }
    struct Check {
        const char* box;
        std::function<bool()> read;
    };
    const Check checks[] = {
        {"CheckBox_CanBeBlank", [&] { return subject->CanBeBlank(); }},
        {"CheckBox_Ctl3D", [&] { return subject->Ctl3D(); }},
        {"CheckBox_IgnoreAccents", [&] { return subject->IgnoreAccents(); }},
        {"CheckBox_Titles", [&] { return options->Titles(); }},
        {"CheckBox_RowLines", [&] { return options->RowLines(); }},
        {"CheckBox_ColLines", [&] { return options->ColLines(); }},
    };
    for (const Check& c : checks) {
        auto* box = window.Find<TCheckBox>(c.box);
        for (int i = 0; i < 2; ++i) {
            box->SetChecked(!box->Checked()); // fires its OnClick
            EXPECT_EQ(c.read(), box->Checked()) << c.box;
        }
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// A colour or cursor list that was given a text naming no identifier
// reports the conversion error once and the subject keeps its value.
TEST_F(DemoTest, SeekoraRefusesAColourOrCursorThatDoesNotExist) {
    ShownWindow<TForm_IncMain> window(Form);
    ASSERT_TRUE(window.Active());
    window.Find<TTabbedNotebook>("TabbedNotebook_Main")->SetActivePage("Lookups");
    TDBIncLookupCombo* subject = window->Subject();
    TDBDropDownOptions* options = subject->DropDownOptions();
    struct Case {
        const char* list;
        std::function<int()> read;
    };
    const Case cases[] = {
        {"IncCombo_Color", [&] { return int(options->Color()); }},
        {"IncCombo_TitleColor", [&] { return int(options->TitleColor()); }},
        {"IncCombo_ButtonCursor", [&] { return int(subject->ButtonCursor()); }},
    };
    for (const Case& c : cases) {
        auto* list = window.Find<TIncCombo>(c.list);
        const int before = c.read();
        list->SetStyle(csIncSearchEdit); // as if the list took any typing
        list->SetFocus();
        QTest::qWait(20);
        list->SelectAll();
        Messages.clear();
        QTest::keyClick(list->Widget(), Qt::Key_NumberSign, Qt::NoModifier);
        ASSERT_EQ(Messages.size(), 1) << c.list << ": " << Messages.join("; ").toStdString();
        EXPECT_TRUE(Messages[0].contains("#")) << Messages[0].toStdString();
        EXPECT_EQ(c.read(), before) << c.list;
    }
}

// A company that is not in the table: leaving the subject shows the
// OnNewRecord message once, adds no customer and gives the text back.
TEST_F(DemoTest, SeekoraNewCompanyShowsTheMessageAndAddsNothing) {
    ShownWindow<TForm_IncMain> window(Form);
    ASSERT_TRUE(window.Active());
    window.Find<TTabbedNotebook>("TabbedNotebook_Main")->SetActivePage("Lookups");
    TDBIncLookupCombo* subject = window->Subject();
    ChooseItem(window.Find<TIncCombo>("IncCombo_Style"), "IncSearchEdit");
    auto* customers = window.Find<TTable>("Table_CustomerLookups");
    const qint64 count = customers->RecordCount();

    QStringList shown;
    const TMessageDlgHandler previous =
        SetMessageDlgHandler([&](const String& m, TMsgDlgType type, TMsgDlgButtons buttons) {
            EXPECT_EQ(type, mtInformation);
            EXPECT_EQ(buttons, TMsgDlgButtons{mbOK});
            shown << m;
            return mrOk;
        });
    const TFinally restore([&] { SetMessageDlgHandler(previous); });
    subject->SetFocus();
    QTest::qWait(20);
    QTest::keyClicks(subject->Widget(), "Zzyzx Traders");
    EXPECT_EQ(subject->Text(), "Zzyzx Traders");
    window.Find<TIncCombo>("IncCombo_AutoDropDown")->SetFocus(); // leave the subject
    QTest::qWait(50);
    ASSERT_EQ(shown.size(), 1) << shown.join("; ").toStdString();
    EXPECT_EQ(shown[0], "You have entered a new item that would typically be added at this "
                        "point using the OnNewRecord event");
    EXPECT_EQ(customers->RecordCount(), count);
    EXPECT_NE(subject->Text(), "Zzyzx Traders");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// Both font buttons show the one font dialog with the drop-down's font and
// take its choice only when confirmed.
TEST_F(DemoTest, SeekoraFontButtonsUseTheOneFontDialog) {
    ShownWindow<TForm_IncMain> window(Form);
    ASSERT_TRUE(window.Active());
    TDBDropDownOptions* options = window->Subject()->DropDownOptions();
    struct Case {
        const char* button;
        TFont* font;
    };
    for (const Case& c : {Case{"BitBtn1", options->Font()}, {"BitBtn2", options->TitleFont()}}) {
        const int before = c.font->Height();
        for (const bool confirm : {false, true}) {
            QFont shown;
            AnswerModal([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFontDialog*>(modal);
                ASSERT_TRUE(dialog);
                shown = dialog->currentFont();
                QFont bigger = shown;
                bigger.setPointSize(shown.pointSize() + 8);
                dialog->setCurrentFont(bigger);
                confirm ? dialog->accept() : dialog->reject();
            });
            window.Find<TControl>(c.button)->OnClick(window.get());
            TFont shownFont;
            shownFont.AssignQFont(shown);
            EXPECT_EQ(shownFont.Height(), before) << c.button << ": not the drop-down's font";
            if (confirm)
                EXPECT_NE(c.font->Height(), before) << c.button;
            else
                EXPECT_EQ(c.font->Height(), before) << c.button;
        }
    }
}

// The datasets open when the window is activated, not before, and every
// one is closed when the window goes.
TEST_F(DemoTest, SeekoraOpensItsDatasetsOnActivationAndClosesThemWhenItGoes) {
    auto* window = new TForm_IncMain(Form);
    int closed = 0;
    for (const char* name : kSeekoraDatasets) {
        auto* dataset = qobject_cast<TDataSet*>(window->FindComponent(name));
        ASSERT_TRUE(dataset) << name;
        EXPECT_FALSE(dataset->Active()) << name << " opened before the window is activated";
        dataset->AfterClose = [&closed](TDataSet*) { ++closed; };
    }
    window->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget()));
    for (const char* name : kSeekoraDatasets)
        EXPECT_TRUE(qobject_cast<TDataSet*>(window->FindComponent(name))->Active()) << name;
    EXPECT_EQ(closed, 0);
    Free(window);
    EXPECT_EQ(closed, int(std::size(kSeekoraDatasets)));
    EXPECT_TRUE(Find<TTable>("Table_Grid")->Active());
}

} // namespace

// The navigation combo searches the fish while the user types and moves the
// fish query, with its picture and notes, only on a choice; the part-number
// combo searches the live parts query.
TEST_F(DemoTest, SeekoraSearchCombosMoveTheirDatasetsOnAChoice) {
    ShownWindow<TForm_IncMain> window(Form);
    ASSERT_TRUE(window.Active());
    window.Find<TTabbedNotebook>("TabbedNotebook_Main")->SetActivePage("Navigation");
    auto* fish = window.Find<TDataSet>("Query_BioLife");
    auto* navigation = window.Find<TDBIncSearchCombo>("DBIncSearchCombo2");
    ASSERT_TRUE(fish && navigation);
    EXPECT_EQ(navigation->LookupSource(), window.Find<TDataSource>("DataSource_BioLife"));
    const String first = fish->FieldByName("Category")->AsString();
    ASSERT_NE(first, "Seahorse");

    navigation->SetFocus();
    QTest::qWait(20);
    QTest::keyClicks(navigation->Widget(), "Seah");
    EXPECT_EQ(navigation->Text(), "Seahorse");
    EXPECT_EQ(fish->FieldByName("Category")->AsString(), first); // typing moves nothing
    QTest::keyClick(navigation->Widget(), Qt::Key_Return);
    EXPECT_TRUE(
        Eventually([&] { return fish->FieldByName("Category")->AsString() == "Seahorse"; }));

    EXPECT_EQ(window.Find<TDBIncSearchCombo>("DBIncSearchCombo_PartNo")->LookupSource(),
              window.Find<TDataSource>("DataSource_Parts"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}
