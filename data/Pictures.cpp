/*
 * Renders sample pictures as PNG bytes: event posters (a gradient backdrop with a soft light, clip
 * art centred above a dark title band) and fish drawn over a water gradient. Clip art is an SVG
 * file from ClipArtFolder(); it is rendered at four times its frame, cropped to its opaque pixels
 * and scaled into the frame, and a missing or unreadable file throws Exception. Poster colours and
 * light position come from Dice, so one seed always gives the same poster.
 */
#include "Pictures.h"

#include "SysUtils.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QSvgRenderer>

#include <algorithm>

#ifndef CELLARIS_CLIPART_DIR
#define CELLARIS_CLIPART_DIR "/usr/share/openclipart/svg"
#endif

namespace {

// A small deterministic generator, so every build makes the same pictures.
class Dice {
public:
    // The seed is mixed once: seed 0 starts from 12345, seed 1 from 2654448106, both wrapping
    // modulo 2^32.
    explicit Dice(unsigned seed) : FState(seed * 2654435761u + 12345u) {}
    unsigned Next() {
        FState = FState * 1103515245u + 12345u;
        // Drops the eight low bits, the shortest-period ones of a linear congruential step, and
        // keeps 24, so results lie in 0..16777215.
        return (FState >> 8) & 0xFFFFFF;
    }
    // Both ends are inclusive and hi must not be below lo: Range(40, 160) takes Next() % 121 and
    // yields 40..160.
    int Range(int lo, int hi) { return lo + int(Next() % unsigned(hi - lo + 1)); }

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

// The part of an image that is not transparent.
QRect OpaqueBounds(const QImage& image) {
    // Starts inverted so the first opaque pixel sets all four edges; right stays -1 when there is
    // none.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Reading scan lines as QRgb needs a 32-bit format, which the caller's
        // ARGB32_Premultiplied image has; alpha below 16 counts as empty.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) < 16) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // A fully transparent image yields its whole rect instead of an empty crop.
    return right < 0 ? image.rect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Draws the clip art whole into `frame`, centred, its aspect kept. Many
// drawings leave empty room around them inside their own page, so the
// drawing is rendered large first and cut to what it covers.
void DrawClipArt(QPainter& p, const QString& name, const QRectF& frame) {
    const QString path = ClipArtFolder() + QLatin1Char('/') + name;
    if (!QFile::exists(path))
        throw Exception(
            QStringLiteral("The clip art %1 is missing (install openclipart-svg)").arg(path));
    QSvgRenderer svg(path);
    if (!svg.isValid()) throw Exception(QStringLiteral("The clip art %1 cannot be read").arg(path));
    QSizeF page = svg.viewBoxF().size();
    if (page.isEmpty()) page = svg.defaultSize();
    // A square page in a 172×98 frame scales to 392×392.
    page.scale(frame.size() * 4, Qt::KeepAspectRatio);
    QImage large(page.toSize(), QImage::Format_ARGB32_Premultiplied);
    // Untouched pixels must stay transparent for OpaqueBounds to crop them away.
    large.fill(Qt::transparent);
    {
        QPainter lp(&large);
        lp.setRenderHint(QPainter::Antialiasing);
        svg.render(&lp);
    }
    const QImage art = large.copy(OpaqueBounds(large));
    QSizeF size = art.size();
    size.scale(frame.size(), Qt::KeepAspectRatio);
    // A 98×98 art in frame (14, 8, 172, 98) centres on (100, 57), so it is drawn from (51, 8).
    const QRectF target(frame.center() - QPointF(size.width() / 2, size.height() / 2), size);
    p.drawImage(target, art);
}

} // namespace

QString ClipArtFolder() {
    return QStringLiteral(CELLARIS_CLIPART_DIR);
}

QByteArray DrawEventPoster(const QString& title, const QString& clipArt, unsigned seed) {
    Dice dice(seed);
    QImage image(200, 150, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A pale backdrop, so that dark clip art stands out, lit from above.
    QLinearGradient sky(0, 0, 0, 150);
    const int hue = dice.Range(0, 359);
    sky.setColorAt(0, QColor::fromHsv(hue, 40, 255));
    // The second stop's hue is 40 degrees on, wrapping at 360: hue 350 pairs with 30.
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 90, 225));
    p.fillRect(image.rect(), sky);
    QRadialGradient light(QPointF(dice.Range(40, 160), 0), 110);
    light.setColorAt(0, QColor(255, 255, 240, 150));
    light.setColorAt(1, QColor(255, 255, 240, 0));
    p.fillRect(image.rect(), light);
    DrawClipArt(p, clipArt, QRectF(14, 8, 172, 98));
    // The title band.
    p.fillRect(QRectF(0, 112, 200, 38), QColor(0, 0, 0, 170));
    QFont font = p.font();
    font.setBold(true);
    // Titles over 16 characters get the smaller 13-pixel font and wrap inside the band.
    font.setPixelSize(title.size() > 16 ? 13 : 16);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(4, 112, 192, 38), Qt::AlignCenter | Qt::TextWordWrap, title);
    p.end();
    return ToPng(image);
}

QByteArray DrawFish(const QString& clipArt) {
    QImage image(200, 130, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QLinearGradient water(0, 0, 0, 130);
    water.setColorAt(0, QColor(225, 244, 252));
    water.setColorAt(1, QColor(150, 205, 235));
    p.fillRect(image.rect(), water);
    DrawClipArt(p, clipArt, QRectF(12, 10, 176, 110));
    p.end();
    return ToPng(image);
}
