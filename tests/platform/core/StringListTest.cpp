/*
 * Tests TStringList: sorted insertion and Find with case-insensitive ordering, duplicate handling
 * in a sorted list, IndexOf, Exchange keeping attached objects with their strings, how often
 * OnChange fires inside and outside BeginUpdate/EndUpdate, and text and name=value access.
 */
#include "Classes.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(StringList, SortedOrderIsCaseInsensitiveAndFindLocatesInsertionPoint) {
    TStringList list;
    list.SetSorted(true);
    for (const char* s : {"banana", "Apple", "cherry", "apricot", "Blueberry"})
        list.Add(s);
    EXPECT_EQ(list.ToStringList(),
              QStringList({"Apple", "apricot", "banana", "Blueberry", "cherry"}));
    // Find returns true with the match's index; on a miss it still sets index to where the string
    // would go, so "b" gives 2, just before "banana".
    int index = -1;
    EXPECT_TRUE(list.Find("BANANA", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.Find("b", index));
    EXPECT_EQ(index, 2);
    // A sorted list keeps its own order, so inserting at a chosen position throws.
    EXPECT_THROW(list.Insert(0, "zzz"), EListError);
}

TEST(StringList, DuplicatesRules) {
    TStringList list;
    list.SetSorted(true);
    list.Add("one");
    EXPECT_EQ(list.Add("ONE"), 0); // dupIgnore returns the existing index
    EXPECT_EQ(list.Count(), 1);
    // dupError throws on a duplicate, which in this case-insensitive list includes "One";
    // dupAccept stores it as a second entry.
    list.SetDuplicates(dupError);
    EXPECT_THROW(list.Add("One"), EListError);
    list.SetDuplicates(dupAccept);
    list.Add("One");
    EXPECT_EQ(list.Count(), 2);
}

TEST(StringList, IndexOfIgnoresCaseSortedOrNot) {
    TStringList list;
    list.SetStrings({"AmEx", "Check", "Visa"});
    EXPECT_EQ(list.IndexOf("check"), 1);
    EXPECT_EQ(list.IndexOf("VISA"), 2);
    EXPECT_EQ(list.IndexOf("Cash"), -1);
    list.SetSorted(true);
    EXPECT_EQ(list.IndexOf("amex"), 0);
}

TEST(StringList, ExchangeKeepsObjectsWithTheirStrings) {
    TStringList list;
    TObject a, b;
    list.AddObject("a", &a);
    list.AddObject("b", &b);
    list.Exchange(0, 1);
    EXPECT_EQ(list.Get(0), "b");
    EXPECT_EQ(list.Objects(0), &b);
    EXPECT_EQ(list.Objects(1), &a);
    // With two items, index 2 is out of range.
    EXPECT_THROW(list.Exchange(0, 2), EListError);
}

TEST(StringList, OnChangeFiresOncePerChangeAndOncePerBatch) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    list.Add("x");
    list.Add("y");
    EXPECT_EQ(changes, 2);
    // Changes between BeginUpdate and EndUpdate fire OnChange once at the end, so the add and the
    // delete count as one change.
    list.BeginUpdate();
    list.Add("z");
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(changes, 3);
    list.Clear();
    list.Clear(); // nothing left to change
    EXPECT_EQ(changes, 4);
}

TEST(StringList, TextAndValues) {
    TStringList list;
    // Both "\r\n" and "\n" split lines, and a last line without a break still counts; Text writes
    // every line back followed by "\n".
    list.SetText("a=1\r\nb=2\nc");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Values("B"), "2");
    EXPECT_EQ(list.Text(), "a=1\nb=2\nc\n");
    // Setting an empty value removes the entry for that name rather than keeping "a=".
    list.SetValue("a", "");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_THROW(list.Get(5), EListError);
}

} // namespace
