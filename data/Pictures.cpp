#include "Pictures.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {

// A small deterministic generator, so every build makes the same pictures.
class Dice {
public:
    explicit Dice(unsigned seed) : FState(seed * 2654435761u + 12345u) {}
    unsigned Next() {
        FState = FState * 1103515245u + 12345u;
        return (FState >> 8) & 0xFFFFFF;
    }
    int Range(int lo, int hi) { return lo + int(Next() % unsigned(hi - lo + 1)); }
    double Unit() { return (Next() % 10000) / 10000.0; }

private:
    unsigned FState;
};

QByteArray ToPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QColor Hue(Dice& dice, int saturation, int value) {
    return QColor::fromHsv(dice.Range(0, 359), saturation, value);
}

void DrawNote(QPainter& p, QPointF at, double size, const QColor& color) {
    p.setPen(QPen(color, size / 6));
    p.setBrush(color);
    p.drawEllipse(at, size / 2, size / 2.8);
    p.drawLine(at + QPointF(size / 2, 0), at + QPointF(size / 2, -size * 1.8));
    p.drawLine(at + QPointF(size / 2, -size * 1.8), at + QPointF(size * 1.1, -size * 1.4));
}

void DrawMusic(QPainter& p, Dice& dice, const QRectF& art) {
    // A guitar-like silhouette with notes around it.
    const QColor body = QColor::fromHsv(dice.Range(15, 40), 200, 220);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(body);
    const QPointF c = art.center() + QPointF(-10, 8);
    p.drawEllipse(c + QPointF(0, 10), 22, 18);
    p.drawEllipse(c + QPointF(0, -12), 16, 14);
    p.setBrush(Qt::black);
    p.drawEllipse(c + QPointF(0, 2), 6, 6);
    p.setBrush(QColor(90, 50, 20));
    p.drawRect(QRectF(c.x() - 3, c.y() - 60, 6, 48));
    for (int i = 0; i < 4; ++i)
        DrawNote(p, QPointF(art.right() - 30 + dice.Range(-10, 10), art.top() + 20 + i * 18), 8,
                 QColor::fromHsv(dice.Range(0, 359), 255, 230));
}

void DrawBallet(QPainter& p, Dice& dice, const QRectF& art) {
    // A dancer: head, arms raised, tutu.
    const QPointF c = art.center();
    p.setPen(QPen(QColor(60, 30, 60), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(250, 220, 200));
    p.drawEllipse(c + QPointF(0, -34), 8, 8);
    p.drawLine(c + QPointF(0, -26), c + QPointF(0, 6));
    p.drawLine(c + QPointF(0, -20), c + QPointF(-22, -44));
    p.drawLine(c + QPointF(0, -20), c + QPointF(22, -44));
    p.drawLine(c + QPointF(0, 6), c + QPointF(-8, 40));
    p.drawLine(c + QPointF(0, 6), c + QPointF(14, 36));
    QPainterPath tutu;
    tutu.moveTo(c + QPointF(-30, 8));
    tutu.quadTo(c + QPointF(0, -10), c + QPointF(30, 8));
    tutu.quadTo(c + QPointF(0, 18), c + QPointF(-30, 8));
    p.setBrush(QColor::fromHsv(dice.Range(280, 340), 120, 255));
    p.drawPath(tutu);
}

void DrawBall(QPainter& p, Dice& dice, const QRectF& art, const QString& kind) {
    const QPointF c = art.center();
    if (kind == QLatin1String("Hockey")) {
        p.setPen(QPen(QColor(120, 70, 20), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-40, -40), c + QPointF(10, 30));
        p.drawLine(c + QPointF(10, 30), c + QPointF(30, 30));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(c + QPointF(34, 36), 10, 5);
        return;
    }
    const bool basket = kind == QLatin1String("Basketball");
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(basket ? QColor(235, 120, 30) : QColor(250, 250, 250));
    p.drawEllipse(c, 32, 32);
    p.setBrush(Qt::NoBrush);
    if (basket) {
        p.drawLine(c + QPointF(-32, 0), c + QPointF(32, 0));
        p.drawLine(c + QPointF(0, -32), c + QPointF(0, 32));
        p.drawArc(QRectF(c.x() - 48, c.y() - 30, 36, 60), -60 * 16, 120 * 16);
        p.drawArc(QRectF(c.x() + 12, c.y() - 30, 36, 60), 120 * 16, 120 * 16);
    } else {
        // Baseball stitches.
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawArc(QRectF(c.x() - 50, c.y() - 28, 40, 56), -50 * 16, 100 * 16);
        p.drawArc(QRectF(c.x() + 10, c.y() - 28, 40, 56), 130 * 16, 100 * 16);
    }
    (void)dice;
}

void DrawMasks(QPainter& p, Dice& dice, const QRectF& art) {
    const QPointF c = art.center();
    for (int side = -1; side <= 1; side += 2) {
        const QPointF m = c + QPointF(side * 20, side * 6);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(side < 0 ? QColor(250, 215, 60) : QColor(90, 160, 240));
        p.drawEllipse(m, 22, 28);
        p.setBrush(Qt::black);
        p.drawEllipse(m + QPointF(-8, -6), 4, 3);
        p.drawEllipse(m + QPointF(8, -6), 4, 3);
        p.setBrush(Qt::NoBrush);
        const QRectF mouth(m.x() - 10, m.y() + 2, 20, 14);
        if (side < 0)
            p.drawArc(mouth, 200 * 16, 140 * 16);
        else
            p.drawArc(mouth.translated(0, 8), 20 * 16, 140 * 16);
    }
    (void)dice;
}

void DrawFireworks(QPainter& p, Dice& dice, const QRectF& art) {
    for (int burst = 0; burst < 3; ++burst) {
        const QPointF c(art.left() + 25 + dice.Range(0, int(art.width()) - 50),
                        art.top() + 20 + dice.Range(0, int(art.height()) - 40));
        const QColor color = QColor::fromHsv(dice.Range(0, 359), 200, 255);
        p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        const int rays = dice.Range(10, 16);
        const double r = dice.Range(14, 26);
        for (int i = 0; i < rays; ++i) {
            const double a = 2 * M_PI * i / rays;
            p.drawLine(c + QPointF(std::cos(a) * r * 0.3, std::sin(a) * r * 0.3),
                       c + QPointF(std::cos(a) * r, std::sin(a) * r));
        }
    }
}

} // namespace

QByteArray DrawEventPoster(const QString& title, const QString& kind, unsigned seed) {
    Dice dice(seed);
    QImage image(200, 150, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 150);
    const QColor top = Hue(dice, 160, 120), bottom = Hue(dice, 120, 230);
    sky.setColorAt(0, top);
    sky.setColorAt(1, bottom);
    p.fillRect(image.rect(), sky);
    // Stage lights sweeping across the poster.
    for (int i = 0; i < 3; ++i) {
        QRadialGradient light(QPointF(dice.Range(0, 200), 0), 90);
        light.setColorAt(0, QColor(255, 255, 220, 90));
        light.setColorAt(1, QColor(255, 255, 220, 0));
        p.fillRect(image.rect(), light);
    }
    const QRectF art(10, 10, 180, 100);
    if (kind == QLatin1String("Concert") || kind == QLatin1String("Jazz") ||
        kind == QLatin1String("Opera"))
        DrawMusic(p, dice, art);
    else if (kind == QLatin1String("Ballet"))
        DrawBallet(p, dice, art);
    else if (kind == QLatin1String("Theatre") || kind == QLatin1String("Comedy"))
        DrawMasks(p, dice, art);
    else if (kind == QLatin1String("Festival"))
        DrawFireworks(p, dice, art);
    else
        DrawBall(p, dice, art, kind);
    // The title band.
    p.fillRect(QRectF(0, 112, 200, 38), QColor(0, 0, 0, 150));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(title.size() > 20 ? 13 : 16);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(4, 112, 192, 38), Qt::AlignCenter | Qt::TextWordWrap, title);
    p.end();
    return ToPng(image);
}

QByteArray DrawFish(const QString& family, unsigned seed) {
    Dice dice(seed);
    QImage image(200, 130, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient water(0, 0, 0, 130);
    water.setColorAt(0, QColor(120, 200, 235));
    water.setColorAt(1, QColor(20, 70, 140));
    p.fillRect(image.rect(), water);
    // Sand and weed.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 200, 140));
    p.drawEllipse(QRectF(-40, 112, 280, 50));
    p.setPen(QPen(QColor(40, 140, 60), 3));
    for (int i = 0; i < 4; ++i) {
        const double x = dice.Range(5, 195);
        QPainterPath weed;
        weed.moveTo(x, 125);
        weed.cubicTo(x - 10, 105, x + 10, 95, x - 4, 75 + dice.Range(0, 20));
        p.setBrush(Qt::NoBrush);
        p.drawPath(weed);
    }
    const QColor body = Hue(dice, 200, 240);
    const QColor fin = body.darker(140);
    const QPointF c(100 + dice.Range(-10, 10), 62 + dice.Range(-6, 6));
    double length = 60, height = 26;
    if (family == QLatin1String("Angelfish") || family == QLatin1String("Butterflyfish"))
        length = 38, height = 34;
    else if (family == QLatin1String("Eel"))
        length = 80, height = 9;
    else if (family == QLatin1String("Shark"))
        length = 75, height = 18;
    else if (family == QLatin1String("Ray"))
        length = 50, height = 40;
    else if (family == QLatin1String("Grouper") || family == QLatin1String("Wrasse"))
        length = 62, height = 24;
    p.setPen(QPen(fin.darker(150), 1.5));
    p.setBrush(fin);
    // Tail.
    QPolygonF tail;
    tail << c + QPointF(length * 0.85, 0) << c + QPointF(length * 1.25, -height * 0.8)
         << c + QPointF(length * 1.25, height * 0.8);
    if (family == QLatin1String("Ray")) {
        p.drawLine(c + QPointF(length * 0.5, 0), c + QPointF(length * 1.6, 6));
    } else {
        p.drawPolygon(tail);
    }
    // Dorsal fin.
    QPolygonF dorsal;
    const double dorsalHeight = family == QLatin1String("Shark") ? height * 1.6 : height * 0.9;
    dorsal << c + QPointF(-length * 0.2, -height * 0.8)
           << c + QPointF(length * 0.1, -height - dorsalHeight)
           << c + QPointF(length * 0.4, -height * 0.7);
    if (family != QLatin1String("Eel") && family != QLatin1String("Ray")) p.drawPolygon(dorsal);
    // Body.
    QLinearGradient shade(c.x(), c.y() - height, c.x(), c.y() + height);
    shade.setColorAt(0, body.lighter(120));
    shade.setColorAt(1, body.darker(130));
    p.setBrush(shade);
    p.drawEllipse(c, length, height);
    // Stripes or spots.
    const int marks = dice.Range(0, 2);
    p.setPen(QPen(body.darker(200), family == QLatin1String("Eel") ? 1.5 : 3));
    p.setBrush(body.darker(170));
    if (marks == 1) {
        for (int i = -1; i <= 1; ++i)
            p.drawLine(c + QPointF(i * length * 0.35, -height * 0.85),
                       c + QPointF(i * length * 0.35, height * 0.85));
    } else if (marks == 2) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 7; ++i)
            p.drawEllipse(c + QPointF(dice.Range(int(-length * 0.6), int(length * 0.6)),
                                      dice.Range(int(-height * 0.5), int(height * 0.5))),
                          3, 3);
    }
    // Eye and gill.
    const QPointF eye = c + QPointF(-length * 0.62, -height * 0.25);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(eye, 5, 5);
    p.setBrush(Qt::black);
    p.drawEllipse(eye + QPointF(-1, 0), 2.5, 2.5);
    p.setPen(QPen(body.darker(180), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - length * 0.55, c.y() - height * 0.6, height * 0.6, height * 1.2),
              60 * 16, -120 * 16);
    // Bubbles.
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(eye.x() - 6 - i * 3, eye.y() - 10 - i * 12), 2 + i, 2 + i);
    p.end();
    return ToPng(image);
}
