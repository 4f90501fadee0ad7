// A component with a colour, a cursor, a font and a picture through the form
// writer and reader.
#include "FormStream.h"
#include "Graphics.h"

#include <QBuffer>
#include <gtest/gtest.h>

// Four property kinds are exposed through the Qt property system, where the form writer and reader
// find them. The default: class infos name the same values as the field initialisers below.
class TSwatch : public TComponent {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TCursor Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(TPicture* Picture READ Picture WRITE SetPicture)
    Q_CLASSINFO("default:Color", "clBtnFace")
    Q_CLASSINFO("default:Cursor", "crDefault")
public:
    // Q_INVOKABLE lets the meta-object system construct a swatch from an owner.
    Q_INVOKABLE explicit TSwatch(TComponent* owner) : TComponent(owner) {}

    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor v) { FCursor = v; }
    TFont* Font() const { return FFont.get(); }
    // The argument is copied with Assign into the swatch's own font, so the caller keeps its
    // object and the swatch keeps its own.
    void SetFont(TFont* v) { FFont->Assign(v); }
    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(TPicture* v) { FPicture->Assign(v); }

private:
    TColor FColor = clBtnFace;
    TCursor FCursor = crDefault;
    // Each swatch owns its font and picture. The raw pointers handed out by Font() and Picture()
    // are valid only while the swatch lives.
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
    std::unique_ptr<TPicture> FPicture = std::make_unique<TPicture>();
};

namespace {

TEST(GraphicsStreaming, RoundTripThroughTheFormWriterAndReader) {
    // The graphics types are registered before any text is written or read, in each test.
    RegisterGraphicsTypes();
    TSwatch source(nullptr);
    source.SetName(QStringLiteral("Swatch1"));
    source.SetColor(clInfoBk);
    source.SetCursor(crHourGlass);
    source.Font()->SetHeight(-16);
    source.Font()->SetColor(TColor(0x123456));
    source.Font()->SetStyle({fsBold, fsItalic});
    source.Picture()->Bitmap()->LoadFromResourceName(QStringLiteral("DateEditCalendar"));

    // The expected text writes colour and cursor as identifiers and the font colour 0x123456 as
    // the decimal 1193046. The style is written as a bracketed set, and the picture as a braced
    // data block.
    const String text = WriteComponentToText(&source);
    for (const char* line :
         {"Color = clInfoBk", "Cursor = crHourGlass", "Font.Height = -16", "Font.Color = 1193046",
          "Font.Style = [fsBold, fsItalic]", "Picture.Data = {"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
    // Font.Name is not written because it is at its default, and Font.Size is not written because
    // Height already gives the size.
    EXPECT_FALSE(text.contains(QLatin1String("Font.Name"))) << "default omitted";
    EXPECT_FALSE(text.contains(QLatin1String("Font.Size"))) << "Height carries it";

    TSwatch target(nullptr);
    ReadComponentFromText(&target, text, QStringLiteral("Swatch.form"));
    EXPECT_EQ(target.Color(), clInfoBk);
    EXPECT_EQ(target.Cursor(), crHourGlass);
    EXPECT_TRUE(target.Font()->Equals(*source.Font()));
    ASSERT_EQ(target.Picture()->Width(), 20);
    EXPECT_EQ(target.Picture()->Bitmap()->Image(), source.Picture()->Bitmap()->Image());
    // Writing the read copy must give the same text again, so the round trip loses nothing.
    EXPECT_EQ(WriteComponentToText(&target), text);
}

TEST(GraphicsStreaming, NumbersReadAndBadIdentifiersFailNamingTheLine) {
    RegisterGraphicsTypes();
    // Numbers are accepted where identifiers usually stand: Color 255 reads as clRed, and cursor
    // 18 is kept as TCursor(18). Font.Size 12 is turned into Height -16.
    const String good = QStringLiteral("object Swatch1: TSwatch\n"
                                       "  Color = 255\n"
                                       "  Cursor = 18\n"
                                       "  Font.Size = 12\n"
                                       "  Font.Name = 'DejaVu Sans'\n"
                                       "end\n");
    TSwatch s(nullptr);
    ReadComponentFromText(&s, good, QStringLiteral("Good.form"));
    EXPECT_EQ(s.Color(), clRed);
    EXPECT_EQ(s.Cursor(), TCursor(18));
    EXPECT_EQ(s.Font()->Height(), -16);
    EXPECT_EQ(s.Font()->Name(), QStringLiteral("DejaVu Sans"));

    const struct {
        const char* Line;
        const char* Mentions;
    } bad[] = {{"Color = clRedd", "clRedd"},
               {"Cursor = crFoot", "crFoot"},
               {"Font.Style = [fsHeavy]", "fsHeavy"},
               {"Color = 'red'", "Color"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.Line);
        TSwatch t(nullptr);
        const String text =
            QStringLiteral("object Swatch1: TSwatch\n  %1\nend\n").arg(QLatin1String(b.Line));
        try {
            ReadComponentFromText(&t, text, QStringLiteral("Bad.form"));
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("Bad.form"))) << e.what();
            EXPECT_TRUE(e.Message().contains(QLatin1String("2"))) << e.what();
            EXPECT_TRUE(e.Message().contains(QLatin1String(b.Mentions))) << e.what();
        }
        EXPECT_EQ(t.Color(), clBtnFace);
    }
}

} // namespace

#include "StreamTest.moc"
