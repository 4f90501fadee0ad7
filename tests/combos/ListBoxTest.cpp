// The list box: items kept in step with the view, the selection both ways,
// sorting, geometry of items and clicks through the platform's messages.
#include "ListBox.h"

#include "Forms.h"
#include "QtPrinters.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixture with a 300 by 200 form holding one list box, whose `OnClick` increments `clicks`.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterListBoxClasses();
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 300, 200);
        list = new TListBox(form);
        list->SetParent(form);
        list->SetBounds(10, 10, 150, 120);
        list->OnClick = [this](TObject*) { ++clicks; };
    }
    void TearDown() override { delete form; }
    void Show() {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    }
    // Reads the rows from the view's model, so tests compare what the view shows with `Items`.
    QStringList ViewRows() const {
        QStringList rows;
        QAbstractItemModel* model = list->ListView()->model();
        for (int i = 0; i < model->rowCount(); ++i)
            rows << model->index(i, 0).data().toString();
        return rows;
    }
    TForm* form = nullptr;
    TListBox* list = nullptr;
    int clicks = 0;
};

TEST_F(ListBoxTest, ItemsAndSelectionStayInStepWithTheView) {
    list->Items()->SetStrings({"b", "d"});
    Show();
    TStrings* items = list->Items();
    items->Insert(1, "c");
    items->Add("e");
    items->Delete(0);
    EXPECT_EQ(ViewRows(), QStringList({"c", "d", "e"}));
    list->SetItemIndex(1);
    EXPECT_EQ(list->ListView()->currentIndex().row(), 1);
    // Inserting at 0 moves the selected "d" from index 1 to 2, and the view's selection follows
    // it.
    items->Insert(0, "a"); // the selected item keeps its selection
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(list->ListView()->selectionModel()->selectedIndexes().value(0).row(), 2);
    // Deleting the selected item leaves no selection.
    items->Delete(2);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetItemIndex(7); // out of range: no selection
    EXPECT_EQ(list->ItemIndex(), -1);
    TStringList other;
    other.SetStrings({"x", "y"});
    list->SetItems(&other);
    EXPECT_EQ(ViewRows(), QStringList({"x", "y"}));
    items->Clear();
    EXPECT_TRUE(ViewRows().isEmpty());
    EXPECT_EQ(clicks, 0); // changes by code are no clicks
}

TEST_F(ListBoxTest, SortedKeepsCaseInsensitiveOrder) {
    list->Items()->SetStrings({"pear", "Apple", "fig"});
    list->SetSorted(true);
    EXPECT_EQ(list->Items()->ToStringList(), QStringList({"Apple", "fig", "pear"}));
    // With sorting on, `Add` returns the item's sorted place: "banana" goes between "Apple" and
    // "fig", at 1.
    EXPECT_EQ(list->Items()->Add("banana"), 1);
    list->SetSorted(false);
    // Once sorting is off, "aardvark" is appended after the four items, at 4.
    EXPECT_EQ(list->Items()->Add("aardvark"), 4);
}

TEST_F(ListBoxTest, ClicksSelectThroughMessagesAndGeometryAgrees) {
    QStringList items;
    for (int i = 0; i < 30; ++i)
        items << QStringLiteral("Row %1").arg(i);
    list->Items()->SetStrings(items);
    QStringList downs;
    TWndMethod previous = list->WindowProc;
    // Records the position of each `WM_LBUTTONDOWN` before passing the message on; the previous
    // handler is put back at the end.
    list->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_LBUTTONDOWN)
            downs << QStringLiteral("%1,%2").arg(GetXLParam(m.LParam)).arg(GetYLParam(m.LParam));
        previous(m);
    };
    Show();
    // Scrolled so that item 7 is the third visible row; `QTRY_COMPARE` waits for the view to
    // follow.
    list->SetTopIndex(5);
    QTRY_COMPARE(list->TopIndex(), 5);
    const TRect r = list->ItemRect(7);
    EXPECT_EQ(r.ToQRect(), list->ListView()->visualRect(list->ListView()->model()->index(7, 0)));
    const QPoint p((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    EXPECT_EQ(list->ItemAtPos(TPoint(p.x(), p.y()), true), 7);
    QTest::mouseClick(list->ListView()->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(list->ItemIndex(), 7);
    EXPECT_EQ(clicks, 1);
    // The message carries client (viewport) coordinates.
    EXPECT_EQ(downs, QStringList({QStringLiteral("%1,%2").arg(p.x()).arg(p.y())}));
    // Below the last item, `true` gives -1 and `false` gives the count, 30.
    EXPECT_EQ(list->ItemAtPos(TPoint(5, 10000), true), -1);
    EXPECT_EQ(list->ItemAtPos(TPoint(5, 10000), false), 30);
    list->WindowProc = previous;
}

TEST_F(ListBoxTest, IntegralHeightAndMultiSelect) {
    list->SetItemHeight(20);
    list->SetIntegralHeight(true);
    // With integral height, 95 less the 4 border pixels leaves 91, which holds 4 whole rows of 20;
    // the height becomes 84.
    list->SetHeight(95);
    EXPECT_EQ(list->Height(), 4 + 20 * 4);
    list->Items()->SetStrings({"a", "b", "c"});
    list->SetMultiSelect(true);
    Show();
    list->SetSelected(0, true);
    list->SetSelected(2, true);
    EXPECT_EQ(list->SelCount(), 2);
    EXPECT_TRUE(list->Selected(2));
    EXPECT_FALSE(list->Selected(1));
    // Index 3 is past the three items and throws, as does a negative item height.
    EXPECT_THROW(list->Selected(3), EListError);
    EXPECT_THROW(list->SetItemHeight(-1), EInvalidOperation);
}

} // namespace
