// The data-aware edit, memo, image, check box and navigator on one table:
// reading, editing, posting, cancelling, read-only, text a field cannot
// take, paint copies for grid rows, and a screenshot of them all together.
#include "DBTestData.h"
#include "FormStream.h"
#include "QtPrinters.h"
#include "WinApi.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// All the data controls sit on one form, bound to the fixture's Source, with a plain edit to move
// the focus to.
class DBCtrlsTest : public DBFormTest {
protected:
    void SetUp() override {
        DBFormTest::SetUp();
        Form->SetCaption(QStringLiteral("Items"));
        Grid = Make<TDBGrid>("Grid", 8, 8, 700, 190);
        NameEdit = Make<TDBEdit>("NameEdit", 8, 210, 150, 25);
        NameEdit->SetDataField(QStringLiteral("Name"));
        QtyEdit = Make<TDBEdit>("QtyEdit", 170, 210, 80, 25);
        QtyEdit->SetDataField(QStringLiteral("Qty"));
        Memo = Make<TDBMemo>("NotesMemo", 8, 245, 240, 90);
        Memo->SetDataField(QStringLiteral("Notes"));
        Image = Make<TDBImage>("PhotoImage", 260, 210, 140, 125);
        Image->SetDataField(QStringLiteral("Photo"));
        Check = Make<TDBCheckBox>("ActiveCheck", 420, 210, 120, 20);
        Check->SetDataField(QStringLiteral("Active"));
        Check->SetCaption(QStringLiteral("Active"));
        CodeCheck = Make<TDBCheckBox>("CodeCheck", 420, 240, 120, 20);
        CodeCheck->SetDataField(QStringLiteral("Code"));
        CodeCheck->SetCaption(QStringLiteral("Coded"));
        // Two text values count as checked. When the box is set, the first of them, "Y", is
        // written to the field.
        CodeCheck->SetValueChecked(QStringLiteral("Y;Yes"));
        CodeCheck->SetValueUnchecked(QStringLiteral("N"));
        Nav = Make<TDBNavigator>("Navigator", 8, 350, 240, 25);
        // Other is bound to no data. Tests focus it to leave a data control, which is when a
        // pending value is written or refused.
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Other->SetBounds(560, 210, 100, 25);
        // Shown only after every control exists, so the focus, click and paint tests meet real
        // windows.
        ShowForm();
    }

    // Creates, names, parents, places and binds a control. The name is what the streamed form text
    // shows, as in "object Navigator: TDBNavigator".
    template <class C> C* Make(const char* name, int x, int y, int w, int h) {
        auto* c = new C(Form);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(Form);
        c->SetBounds(x, y, w, h);
        c->SetDataSource(Source);
        return c;
    }

    // Waits, processing events, until the focus arrives, and fails the test if it never does.
    void Focus(TWinControl* c) {
        c->SetFocus();
        QTRY_VERIFY(c->Focused());
    }
    // The default point (6, 6) lies just inside the control's top-left corner.
    void Click(TControl* c, QPoint at = QPoint(6, 6)) {
        QTest::mouseClick(c->Widget(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Encodes an image as PNG bytes, the form that later tests decode back from the stored Photo
    // value.
    static QByteArray Png(const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    TDBGrid* Grid = nullptr;
    TDBEdit* NameEdit = nullptr;
    TDBEdit* QtyEdit = nullptr;
    TDBMemo* Memo = nullptr;
    TDBImage* Image = nullptr;
    TDBCheckBox* Check = nullptr;
    TDBCheckBox* CodeCheck = nullptr;
    TDBNavigator* Nav = nullptr;
    TEdit* Other = nullptr;
};

TEST_F(DBCtrlsTest, EditReadsEditsPostsCancelsAndHonoursReadOnly) {
    EXPECT_EQ(NameEdit->Text(), "Item 01");
    EXPECT_EQ(QtyEdit->Text(), "3");
    // Record 2 becomes current, so the edits below are checked against StoredValue(2, ...).
    Table->Next();
    EXPECT_EQ(NameEdit->Text(), "Item 02");
    Focus(NameEdit);
    // Typing into a browsing record puts the dataset into edit state.
    Type("Renamed");
    EXPECT_EQ(NameEdit->Text(), "Renamed");
    EXPECT_EQ(Table->State(), dsEdit);
    Table->Post();
    EXPECT_EQ(Data->StoredValue(2, "Name").toString(), "Renamed");
    // Esc gives the field's value back; a cancelled record shows its old value.
    Type("Temporary");
    // Esc puts back the field's posted value but does not leave edit state. Cancel below does
    // that.
    Key(Qt::Key_Escape);
    EXPECT_EQ(NameEdit->Text(), "Renamed");
    Type("Dropped");
    Table->Cancel();
    EXPECT_EQ(NameEdit->Text(), "Renamed");
    EXPECT_EQ(Data->StoredValue(2, "Name").toString(), "Renamed");
    // Read-only: keys change neither the text nor the dataset's state.
    NameEdit->SetReadOnly(true);
    Type("No");
    EXPECT_EQ(NameEdit->Text(), "Renamed");
    EXPECT_EQ(Table->State(), dsBrowse);
    // Messages collects the error texts shown, so an empty list means no error appeared.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(' ').toStdString();
}

TEST_F(DBCtrlsTest, EditWithTextTheFieldCannotTakeShowsTheErrorAndPostsNothing) {
    // The navigator's button is pressed by its mouse messages: a Qt click on a
    // window without focus of its own would move the focus to the form.
    auto post = [&] {
        // Inside the post lambda: the message pair is sent inside RunGuarded, and the error it
        // raises is later expected in Messages.
        TControl* b = Nav->Buttons(nbPost);
        RunGuarded([&] {
            b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 10));
            b->Perform(WM_LBUTTONUP, 0, MakeLParam(10, 10));
        });
    };
    // The first record is current, so the refused value would belong to record 1, whose Qty is 3.
    Focus(QtyEdit);
    Type("12x");
    post();
    EXPECT_EQ(Messages, QStringList({"'12x' is not a valid integer value."}));
    EXPECT_EQ(QtyEdit->Text(), "12x");
    EXPECT_EQ(Table->State(), dsEdit);
    // Leaving the edit is refused too: the focus comes back for correction.
    Other->SetFocus();
    QTRY_VERIFY(QtyEdit->Focused());
    EXPECT_EQ(Messages.size(), 2);
    EXPECT_EQ(QtyEdit->Text(), "12x");
    EXPECT_EQ(Data->StoredValue(1, "Qty").toInt(), 3);
    // Selecting everything first makes "12" replace "12x" instead of being added to it.
    QtyEdit->SelectAll();
    Type("12");
    post();
    EXPECT_EQ(Data->StoredValue(1, "Qty").toInt(), 12);
    // Still 2: the valid post raises no new message.
    EXPECT_EQ(Messages.size(), 2);
}

TEST_F(DBCtrlsTest, MemoReadsEditsPostsAndLoadsOnDemand) {
    EXPECT_EQ(Memo->Text(), "Notes of item 1");
    Focus(Memo);
    // Moves the caret to the end, so Return starts a new line after the existing text.
    Memo->Memo()->moveCursor(QTextCursor::End);
    Key(Qt::Key_Return);
    Type("second line");
    EXPECT_EQ(Table->State(), dsEdit);
    Table->Post();
    // The new line is stored as a single "\n".
    EXPECT_EQ(Data->StoredValue(1, "Notes").toString(), "Notes of item 1\nsecond line");
    Type(" more");
    // Esc drops only the unposted " more". Cancel then returns the dataset to browse for the next
    // part.
    Key(Qt::Key_Escape);
    EXPECT_EQ(Memo->Text(), "Notes of item 1\nsecond line");
    Table->Cancel();

    // With AutoDisplay off, moving to another record leaves the memo unloaded and empty.
    Memo->SetAutoDisplay(false);
    Table->Next();
    EXPECT_FALSE(Memo->MemoLoaded());
    EXPECT_EQ(Memo->Text(), "");
    Type("x"); // nothing is edited before the memo is shown
    EXPECT_EQ(Table->State(), dsBrowse);
    // Return loads the current record's memo, item 2.
    Key(Qt::Key_Return);
    EXPECT_TRUE(Memo->MemoLoaded());
    EXPECT_EQ(Memo->Text(), "Notes of item 2");

    Memo->SetAutoDisplay(true);
    // Read-only with AutoDisplay back on: typing changes neither the text nor the dataset state.
    Memo->SetReadOnly(true);
    Type("y");
    EXPECT_EQ(Memo->Text(), "Notes of item 2");
    EXPECT_EQ(Table->State(), dsBrowse);
}

TEST_F(DBCtrlsTest, ImageLoadsWithTheRecordWritesChangesBackAndHonoursReadOnly) {
    EXPECT_EQ(Image->Picture()->Width(), TItemsData::PhotoOf(1).width());
    // Moves from record 1 to record 5.
    Table->MoveBy(4);
    EXPECT_EQ(Image->Picture()->Width(), TItemsData::PhotoOf(5).width());

    Image->SetAutoDisplay(false);
    Table->Next();
    EXPECT_FALSE(Image->PictureLoaded());
    EXPECT_EQ(Image->Picture()->Graphic(), nullptr);
    // With AutoDisplay off, a double-click is what loads record 6's picture.
    QTest::mouseDClick(Image->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_TRUE(Image->PictureLoaded());
    EXPECT_EQ(Image->Picture()->Width(), TItemsData::PhotoOf(6).width());
    Image->SetAutoDisplay(true);

    // A picture given by code is the field's new value once posted.
    Image->Picture()->LoadFromBytes(Png(QImage(33, 21, QImage::Format_RGB32)));
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Image->Picture()->Width(), 33);
    Table->Post();
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(Data->StoredValue(6, "Photo").toByteArray()));
    EXPECT_EQ(stored.size(), QSize(33, 21));

    // The clipboard keys: paste puts the record into edit state, Esc resets.
    Focus(Image);
    QImage clip(17, 9, QImage::Format_RGB32);
    clip.fill(Qt::red);
    QApplication::clipboard()->setImage(clip);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Image->Picture()->Width(), 17);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Image->Picture()->Width(), 33);
    Table->Cancel();

    // While read-only, neither loading by code nor pasting changes the picture or leaves browse
    // state.
    Image->SetReadOnly(true);
    Image->Picture()->LoadFromBytes(Png(QImage(50, 50, QImage::Format_RGB32)));
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Image->Picture()->Width(), 33) << "a read-only image keeps the field's picture";
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Table->State(), dsBrowse);
}

TEST_F(DBCtrlsTest, CheckBoxReadsTogglesResetsAndWritesWhenLeft) {
    // This point lies on the box itself, so each click toggles it.
    const QPoint box(7, 10);
    EXPECT_EQ(Check->State(), cbChecked); // item 1 is active
    EXPECT_EQ(CodeCheck->State(), cbUnchecked);
    Click(Check, box);
    EXPECT_EQ(Check->State(), cbUnchecked);
    EXPECT_EQ(Table->State(), dsEdit);
    // The field still holds true after the click, because the value is written only when the focus
    // leaves the box.
    EXPECT_TRUE(F("Active")->AsBoolean()) << "written when the box is left";
    Key(Qt::Key_Escape);
    EXPECT_EQ(Check->State(), cbChecked);
    Click(Check, box);
    // The second click unchecks the box again. Leaving it writes false to the field.
    Other->SetFocus();
    QTRY_VERIFY(Other->Focused());
    EXPECT_FALSE(F("Active")->AsBoolean());
    // A click delivered as the button's notification toggles the same way.
    CodeCheck->Perform(CN_COMMAND, MakeWParam(0, BN_CLICKED));
    EXPECT_EQ(CodeCheck->State(), cbChecked);
    // The box gets the focus and then loses it, which writes "Y".
    Focus(CodeCheck);
    Other->SetFocus();
    QTRY_VERIFY(Other->Focused());
    EXPECT_EQ(F("Code")->AsString(), "Y"); // the first of the checked values
    // Posts both changes to record 1 together.
    Table->Post();
    EXPECT_FALSE(Data->StoredValue(1, "Active").toBool());
    EXPECT_EQ(Data->StoredValue(1, "Code").toString(), "Y");

    // Click order without AllowGrayed: unchecked, checked, unchecked, checked. With it: unchecked,
    // grayed, checked, unchecked.
    struct Cycle {
        bool allowGrayed;
        TCheckBoxState expected[3];
    } cycles[] = {{false, {cbChecked, cbUnchecked, cbChecked}},
                  {true, {cbGrayed, cbChecked, cbUnchecked}}};
    Table->Next(); // item 2: not active
    for (const Cycle& c : cycles) {
        Check->SetAllowGrayed(c.allowGrayed);
        ASSERT_EQ(Check->State(), cbUnchecked);
        for (TCheckBoxState s : c.expected) {
            Click(Check, box);
            EXPECT_EQ(Check->State(), s) << "AllowGrayed " << c.allowGrayed;
        }
        // Cancel brings back the field's unchecked value, which the ASSERT at the start of the
        // next cycle needs.
        Table->Cancel();
    }
    Check->SetReadOnly(true);
    Click(Check, box);
    // A read-only box ignores the click and leaves the dataset browsing.
    EXPECT_EQ(Check->State(), cbUnchecked);
    EXPECT_EQ(Table->State(), dsBrowse);
}

TEST_F(DBCtrlsTest, PaintCopiesShowTheRecordTheLinkIsOn) {
    // As grid hosting paints a row: the link's active record is set by hand.
    auto paint = [&](TWinControl* c, TDataLink* link, int record) {
        QImage img(c->Width(), c->Height(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        TCanvas canvas(&painter);
        const int saved = link->ActiveRecord();
        link->SetActiveRecord(record);
        c->PaintTo(&canvas, 0, 0);
        link->SetActiveRecord(saved);
        return img;
    };
    // The grid's window of at least 4 holds records 1 to 4. With 4 buffers on these two links,
    // buffer indexes 0 to 3 are records 1 to 4.
    ASSERT_GE(Grid->DataLink()->BufferCount(), 4);
    Check->DataLink()->SetBufferCount(4);
    Image->DataLink()->SetBufferCount(4);
    // Records 1 and 3 are active and record 2 is not. So the drawings of buffers 0 and 2 match,
    // and buffer 1 differs.
    const QImage active1 = paint(Check, Check->DataLink(), 0);
    const QImage inactive2 = paint(Check, Check->DataLink(), 1);
    const QImage active3 = paint(Check, Check->DataLink(), 2);
    EXPECT_NE(active1, inactive2);
    EXPECT_EQ(active1, active3);
    EXPECT_EQ(Check->State(), cbChecked) << "the live box keeps the current record's value";
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->AsInteger(), 1);
    // With no stretch and no centring, the picture is drawn at its own size from the top left,
    // inside a 2-pixel border.
    Image->SetStretch(false);
    Image->SetCenter(false);
    const QImage photo2 = paint(Image, Image->DataLink(), 1);
    const QImage photo4 = paint(Image, Image->DataLink(), 3);
    // The pictures differ in width: row 4's reaches two pixels further right.
    const QColor c2 = TItemsData::PhotoOf(2).pixelColor(0, 0);
    // The last picture column falls at x = 2 + width - 1. The test reads it at picture row 5,
    // which is y = 7.
    const int border = 2, y = border + 5;
    // At photo 4's last column, photo 2's drawing must not show photo 4's colour, because that
    // column lies past photo 2's edge. Photo 4's drawing must show it.
    EXPECT_EQ(photo2.pixelColor(border + TItemsData::PhotoOf(2).width() - 1, y), c2);
    EXPECT_NE(photo2.pixelColor(border + TItemsData::PhotoOf(4).width() - 1, y),
              TItemsData::PhotoOf(4).pixelColor(0, 0));
    EXPECT_EQ(photo4.pixelColor(border + TItemsData::PhotoOf(4).width() - 1, y),
              TItemsData::PhotoOf(4).pixelColor(0, 0));
}

TEST_F(DBCtrlsTest, NavigatorButtonsFollowTheDatasetAndAct) {
    // Builds one '1' or '0' per button from First to Refresh. On the first record this gives
    // "0011111001": First and Prior off, and Post and Cancel off while browsing.
    auto enabled = [&] {
        QString s;
        for (int b = nbFirst; b <= nbRefresh; ++b)
            s += Nav->Buttons(TNavigateBtn(b))->Enabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    struct Step {
        TNavigateBtn button;
        int id;
        TDataSetState state;
        const char* enabled; // First Prior Next Last Insert Delete Edit Post Cancel Refresh
    } steps[] = {
        {nbNext, 2, dsBrowse, "1111111001"},
        {nbLast, 40, dsBrowse, "1100111001"},
        {nbPrior, 39, dsBrowse, "1111111001"},
        {nbFirst, 1, dsBrowse, "0011111001"},
        {nbEdit, 1, dsEdit, "0011110110"},
        {nbCancel, 1, dsBrowse, "0011111001"},
        // A refreshed window no longer knows it starts at the first record.
        {nbRefresh, 1, dsBrowse, "1111111001"},
    };
    // The navigator starts on record 1, as the table does.
    EXPECT_EQ(enabled(), "0011111001");
    for (const Step& s : steps) {
        Click(Nav->Buttons(s.button), QPoint(10, 10));
        EXPECT_EQ(CurrentId(), s.id) << int(s.button);
        EXPECT_EQ(Table->State(), s.state) << int(s.button);
        EXPECT_EQ(enabled(), s.enabled) << int(s.button);
    }
    QStringList questions;
    // The handler records each question and refuses it, so the first delete leaves all 40 records.
    SetConfirmHandler([&](const String& q) {
        questions << q;
        return false;
    });
    Click(Nav->Buttons(nbDelete), QPoint(10, 10));
    EXPECT_EQ(Data->StoredCount(), 40);
    EXPECT_EQ(questions, QStringList({"Delete record?"}));
    // Without confirmation the delete goes straight through. Record 1 is removed and record 2
    // becomes current.
    Nav->SetConfirmDelete(false);
    Click(Nav->Buttons(nbDelete), QPoint(10, 10));
    EXPECT_EQ(Data->StoredCount(), 39);
    EXPECT_EQ(CurrentId(), 2);
    Click(Nav->Buttons(nbInsert), QPoint(10, 10));
    EXPECT_EQ(Table->State(), dsInsert);
    Click(Nav->Buttons(nbCancel), QPoint(10, 10));

    // With only two buttons visible, they share the navigator's whole width, and Next starts where
    // Prior ends.
    Nav->SetVisibleButtons({nbPrior, nbNext});
    EXPECT_FALSE(Nav->Buttons(nbFirst)->Visible());
    EXPECT_TRUE(Nav->Buttons(nbNext)->Visible());
    EXPECT_EQ(Nav->Buttons(nbPrior)->Width() + Nav->Buttons(nbNext)->Width(), Nav->Width());
    EXPECT_EQ(Nav->Buttons(nbNext)->Left(), Nav->Buttons(nbPrior)->Width());
}

TEST_F(DBCtrlsTest, EveryControlAnswersGetDataLinkAndStoresOnlyChangedProperties) {
    struct Link {
        TWinControl* control;
        TDataLink* link;
    } links[] = {{Grid, Grid->DataLink()},   {NameEdit, NameEdit->DataLink()},
                 {Memo, Memo->DataLink()},   {Image, Image->DataLink()},
                 {Check, Check->DataLink()}, {Nav, Nav->DataLink()}};
    // CM_GETDATALINK answers with the link pointer as an LRESULT, checked for each control kind.
    for (const Link& l : links)
        EXPECT_EQ(l.control->Perform(CM_GETDATALINK), LRESULT(l.link))
            << l.control->ClassName().toStdString();
    // Stretch is changed from its default so that it must appear in the text.
    Image->SetStretch(true);
    // The streamed text is expected to hold only properties that differ from their defaults. The
    // absent list stays at its defaults, and the present list was set in SetUp or just above.
    const String text = WriteComponentToText(Form);
    for (const char* absent : {"Options", "AutoDisplay", "QuickDraw", "Center = ", "ReadOnly",
                               "AllowGrayed", "VisibleButtons", "ConfirmDelete"})
        EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent;
    for (const char* present :
         {"Stretch = True", "DataField = 'Notes'", "ValueChecked = 'Y;Yes'", "ValueUnchecked = 'N'",
          "DataSource = ItemsSource", "object Navigator: TDBNavigator"})
        EXPECT_TRUE(text.contains(QLatin1String(present))) << present;
}

TEST_F(DBCtrlsTest, ScreenshotOfTheControlsTogether) {
    Grid->SetFocus();
    QTRY_VERIFY(Grid->Focused());
    // Down and Right make record 2 current, which the checks at the end confirm through the bound
    // controls.
    Key(Qt::Key_Down);
    Key(Qt::Key_Right);
    Image->SetStretch(true);
    // Processes pending repaints so that the grab shows the new state.
    QApplication::processEvents();
    const QImage shot = Form->Widget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral("/tmp/dbctrls_form.png")));
    EXPECT_EQ(NameEdit->Text(), "Item 02");
    EXPECT_EQ(Memo->Text(), "Notes of item 2");
    EXPECT_EQ(Check->State(), cbUnchecked);
}

} // namespace
