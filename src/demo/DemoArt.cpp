/*
 * Paints small pictures on the canvas in code and gives them to the form's images. The table pairs
 * an image-name prefix with a bitmap size and a drawing function. PaintDemoArt checks each image
 * of the form against the table in order. The first prefix that matches gets a bitmap of its size,
 * drawn by its function and set as the image's picture.
 */
#include "DemoArt.h"

#include "Graphics.h"
#include "Image.h"

namespace {

void DrawBullet(TCanvas* c) {
    c->Brush()->SetColor(clWhite);
    // The white fill is the background that shows outside the ellipse.
    c->FillRect(Rect(0, 0, 10, 10));
    c->Pen()->SetColor(clNavy);
    c->Brush()->SetColor(TColor(0x00D07020)); // a bright blue
    c->Ellipse(1, 1, 9, 9);
    c->Pen()->SetColor(clWhite);
    c->MoveTo(3, 3);
    c->LineTo(5, 3);
}

void DrawCards(TCanvas* c) {
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 150, 44));
    const TColor colours[] = {TColor(0x00A05010), TColor(0x000080E0), TColor(0x00307030)};
    const char* names[] = {"VISA", "MC", "AMEX"};
    for (int i = 0; i < 3; ++i) {
        // The cards start at x = 4, 52 and 100. Each is 44 wide, so the last one ends at 144,
        // inside the 150-pixel bitmap.
        const int x = 4 + i * 48;
        c->Pen()->SetColor(clGray);
        c->Brush()->SetColor(colours[i]);
        c->Rectangle(x, 6, x + 44, 36);
        c->Brush()->SetColor(TColor(0x0060D0F0));
        c->FillRect(Rect(x + 5, 14, x + 13, 20));
        // The text is drawn over the card without a background box; the solid brush is restored
        // for the next fill.
        c->Brush()->SetStyle(bsClear);
        c->Font()->SetColor(clWhite);
        c->Font()->SetStyle(TFontStyles{fsBold});
        c->TextOut(x + 6, 21, QString::fromLatin1(names[i]));
        c->Brush()->SetStyle(bsSolid);
    }
}

void DrawCheque(TCanvas* c) {
    c->Brush()->SetColor(TColor(0x00E8F4E0));
    c->Pen()->SetColor(clGreen);
    c->Rectangle(2, 2, 148, 50);
    c->Pen()->SetColor(clGray);
    // The payee line under the heading, the amount's line under the amount
    // and the signature line; no line runs through a text.
    for (int y : {20, 40, 46}) {
        c->MoveTo(10, y);
        // The signature line at y = 46 is shorter and ends at x = 80; the other two lines end at
        // 140.
        c->LineTo(y == 46 ? 80 : 140, y);
    }
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(clGreen);
    c->TextOut(10, 5, QStringLiteral("Pay to the order of"));
    // The amount sits right-aligned inside the cheque's frame.
    const String amount = QStringLiteral("$ 149.00");
    // The text ends at x = 142, inside the frame's right edge at 148. A text 50 pixels wide starts
    // at x = 92.
    c->TextOut(142 - c->TextWidth(amount), 24, amount);
    c->Brush()->SetStyle(bsSolid);
}

void DrawOrderForm(TCanvas* c) {
    c->Brush()->SetColor(clWhite);
    c->Pen()->SetColor(clBlack);
    c->Rectangle(30, 2, 120, 60);
    c->Brush()->SetColor(clSilver);
    c->FillRect(Rect(30, 2, 120, 14));
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(clBlack);
    c->Font()->SetStyle(TFontStyles{fsBold});
    c->TextOut(48, 2, QStringLiteral("ORDER"));
    c->Brush()->SetStyle(bsSolid);
    c->Pen()->SetColor(clGray);
    // This draws five ruled lines, at y = 22, 30, 38, 46 and 54, inside the box that ends at y =
    // 60.
    for (int y = 22; y < 58; y += 8) {
        c->MoveTo(36, y);
        c->LineTo(114, y);
    }
}

struct Art {
    const char* prefix;
    int width, height;
    void (*draw)(TCanvas*);
};

// Each size must hold its drawing; for example, the cheque's frame reaches y = 50 in a bitmap 52
// high.
const Art kArt[] = {
    {"Image_Bullet", 10, 10, DrawBullet},
    {"Image_PayCards", 150, 44, DrawCards},
    {"Image_PayCheck", 150, 52, DrawCheque},
    {"Image_PayOrder", 150, 62, DrawOrderForm},
};

} // namespace

void PaintDemoArt(TComponent* form) {
    for (TComponent* component : form->ComponentList()) {
        auto* image = qobject_cast<TImage*>(component);
        if (!image) continue;
        for (const Art& art : kArt) {
            // Matching is by prefix, so several images such as "Image_Bullet1" and "Image_Bullet2"
            // all get the bullet; the break keeps the first match.
            if (!image->Name().startsWith(QString::fromLatin1(art.prefix))) continue;
            TBitmap bitmap(art.width, art.height);
            art.draw(bitmap.Canvas());
            image->Picture()->SetGraphic(&bitmap);
            break;
        }
    }
}
