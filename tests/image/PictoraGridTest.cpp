// The data-aware image hosted in the Photo column of a real data grid over
// the items table: every visible row shows its own picture, resting the
// mouse on a row's cell enlarges that row's picture and follows the rows,
// pictures are decoded once per record, and a stored blob that is not a
// picture leaves its cell empty without disturbing the grid's painting.
#include "ImageTestSupport.h"

#include "DBGrids.h"
#include "WinApi.h"

#include <QApplication>

namespace {

class PictoraGridTest : public ImageFormTest {
protected:
    void SetUp() override {
        ImageFormTest::SetUp();
        Form->SetBounds(60, 40, 940, 420);
        Grid = new TDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(10, 44, 900, 330);
        Grid->SetDataSource(Source);
        Image->SetBounds(700, 10, 80, 30);
        Image->GridParent()->SetField(QStringLiteral("Photo"));
        Image->GridParent()->SetGrid(Grid);
        Image->GridParent()->SetActive(true);
        Image->EnlargeOptions()->SetEnlargeWhen({ewDblClick, ewFlyOver});
    }
    int PhotoCol() const {
        for (int c = 0; c < Grid->ColCount(); ++c)
            if (TField* f = Grid->FieldAt(c); f && f->FieldName() == QLatin1String("Photo"))
                return c;
        return -1;
    }
    QPoint CellMiddle(int row) const {
        const TRect r = Grid->CellRect(PhotoCol(), row);
        return ScreenOf(Grid) + QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // The colour in the middle of a data row's photo cell.
    QColor ShownIn(const QImage& grid, int dataRow) const {
        const TRect r = Grid->CellRect(PhotoCol(), Grid->FixedRows() + dataRow);
        return grid.pixelColor((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    static bool Near(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 &&
               std::abs(a.blue() - b.blue()) < 8;
    }

    TDBGrid* Grid = nullptr;
};

TEST_F(PictoraGridTest, EveryVisibleRowShowsItsOwnPicture) {
    ShowForm();
    Other->SetFocus();
    Settle();
    ASSERT_TRUE(Image->GridParent()->Active());
    const QImage shown = Grid->Widget()->grab().toImage();
    const int rows = Grid->VisibleRowCount();
    ASSERT_GE(rows, 10);
    for (int row = 0; row < rows; ++row) {
        SCOPED_TRACE(row);
        const QColor expected = TItemsData::PhotoOf(row + 1).pixelColor(0, 0);
        EXPECT_TRUE(Near(ShownIn(shown, row), expected))
            << ShownIn(shown, row).name().toStdString() << " " << expected.name().toStdString();
    }
}

TEST_F(PictoraGridTest, TheFocusedGridShowsTheLiveImageInTheCurrentRowAndCopiesElsewhere) {
    ShowForm();
    Grid->SetFocus();
    Table->MoveBy(2);
    Grid->SetSelectedIndex(PhotoCol() - Grid->IndicatorOffset());
    Settle();
    QTRY_VERIFY(Image->Focused());
    EXPECT_EQ(Image->Parent(), Grid);
    const TRect cell = Grid->CellRect(PhotoCol(), Grid->Row());
    EXPECT_EQ(Image->BoundsRect(), cell);
    const QImage shown = Grid->Widget()->grab().toImage();
    for (int row : {0, 1, 2, 3}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(Near(ShownIn(shown, row), TItemsData::PhotoOf(row + 1).pixelColor(0, 0)));
    }
    // Down moves the grid's current record; the image follows, still focused.
    Key(Qt::Key_Down);
    Settle();
    EXPECT_EQ(CurrentId(), 4);
    QTRY_VERIFY(Image->Focused());
    EXPECT_EQ(Image->Top(), Grid->CellRect(PhotoCol(), Grid->Row()).Top);
}

TEST_F(PictoraGridTest, RestingOnARowsCellEnlargesThatRowsPictureAndFollowsTheRows) {
    ShowForm();
    Other->SetFocus();
    Settle();
    const struct {
        const char* what;
        int row;          // grid row; -1: another column of data row 5
        int pictureWidth; // 0: closed
    } steps[] = {
        {"row 5's picture while the current record is the first", 5, 10 + 5},
        {"moving to row 6 enlarges row 6's", 6, 10 + 6},
        {"another column closes it", -1, 0},
        {"back on row 3", 3, 10 + 3},
        {"the title row closes it", 0, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        QPoint at = CellMiddle(s.row < 0 ? 5 : s.row);
        if (s.row < 0) at -= QPoint(Grid->ColWidths(PhotoCol()), 0);
        PointAt(at);
        TEnlargeImage* popup = ShownPopup();
        if (!s.pictureWidth) {
            EXPECT_FALSE(popup);
            continue;
        }
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->Width(), s.pictureWidth);
        // At the cell's corner (the hosted image has no border).
        const TRect cell = Grid->CellRect(PhotoCol(), s.row);
        EXPECT_EQ(popup->Left(), ScreenOf(Grid).x() + cell.Left);
        EXPECT_EQ(popup->Top(), ScreenOf(Grid).y() + cell.Top - 1);
        EXPECT_EQ(CurrentId(), 1);
        EXPECT_EQ(Grid->DataLink()->ActiveRecord(), 0);
    }
}

TEST_F(PictoraGridTest, RepaintingDecodesNothingAndScrollingOnlyTheNewRow) {
    ShowForm();
    Other->SetFocus();
    Settle();
    const int rows = Grid->VisibleRowCount();
    const int afterFirstPaint = Image->PictureCache().DecodeCount();
    EXPECT_GE(afterFirstPaint, rows);
    Grid->Widget()->grab();
    Grid->Widget()->grab();
    EXPECT_EQ(Image->PictureCache().DecodeCount(), afterFirstPaint);
    Table->MoveBy(rows); // one row past the last shown: the grid scrolls by one
    Settle();
    Grid->Widget()->grab();
    EXPECT_EQ(Image->PictureCache().DecodeCount(), afterFirstPaint + 1);
}

TEST_F(PictoraGridTest, EachStoredFormOfABlobPaintsItsOwnCellAndLeavesTheOthersPainted) {
    const QByteArray third = Png(13, 12, TItemsData::PhotoOf(3).pixelColor(0, 0));
    const struct {
        const char* what;
        QByteArray stored;
        bool shown; // the third row shows its picture; otherwise it stays empty
    } cases[] = {
        {"a blob that is not a picture", QByteArray("GIF89a but not really"), false},
        {"a picture behind the graphic header", WithGraphicHeader(third), true},
        {"a BMP declaring 8000 x 4000 pixels", HugeBmp(8000, 4000), false},
        {"a GIF with an 8000 x 4000 screen", HugeGif(8000, 4000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Messages.clear();
        SetPhoto(3, c.stored);
        Table->First();
        ShowForm();
        Other->SetFocus();
        Settle();
        const QImage shown = Grid->Widget()->grab().toImage();
        if (c.shown)
            EXPECT_TRUE(Near(ShownIn(shown, 2), TItemsData::PhotoOf(3).pixelColor(0, 0)));
        else
            EXPECT_EQ(ShownIn(shown, 2), QColor(Qt::white));
        EXPECT_TRUE(Near(ShownIn(shown, 1), TItemsData::PhotoOf(2).pixelColor(0, 0)));
        EXPECT_TRUE(Near(ShownIn(shown, 3), TItemsData::PhotoOf(4).pixelColor(0, 0)));
        PointAt(CellMiddle(Grid->FixedRows() + 2));
        EXPECT_TRUE(Messages.isEmpty());
    }
}

TEST_F(PictoraGridTest, DecodedPicturesAreKeptWithinTheCachesByteBudget) {
    // Twelve 1500 x 1500 pictures take 9 MB each decoded: more than the
    // budget holds, far fewer than the pictures the cache may count.
    std::vector<QByteArray> pictures;
    for (int i = 0; i < 12; ++i)
        pictures.push_back(Png(1500, 1500, QColor::fromHsv(i * 30, 200, 200)));
    TPictureCache cache;
    for (const QByteArray& p : pictures) {
        ASSERT_TRUE(cache.Get(p));
        EXPECT_TRUE(cache.Bytes() <= TPictureCache::kDefaultByteBudget || cache.Count() == 1);
    }
    EXPECT_EQ(cache.DecodeCount(), 12);
    // The most recent ones are still there; the first went.
    ASSERT_TRUE(cache.Get(pictures.back()));
    EXPECT_EQ(cache.DecodeCount(), 12);
    ASSERT_TRUE(cache.Get(pictures.front()));
    EXPECT_EQ(cache.DecodeCount(), 13);
    EXPECT_EQ(cache.Get(pictures.front())->Width(), 1500);
}

TEST_F(PictoraGridTest, InsertingPaintsTheOtherRowsFromTheDatabase) {
    ShowForm();
    Other->SetFocus();
    Table->Insert();
    Settle();
    const QImage shown = Grid->Widget()->grab().toImage();
    // The new record sits in the first row; the rows after it are records 1, 2, ...
    for (int row : {1, 2, 3}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(Near(ShownIn(shown, row), TItemsData::PhotoOf(row).pixelColor(0, 0)));
    }
    Table->Cancel();
}

} // namespace
