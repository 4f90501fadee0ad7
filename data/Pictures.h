#pragma once
// Pictures for the sample tables: public-domain clip art (the openclipart
// collection) rendered whole into frames of our own, so every build makes
// the same pictures.

#include <QByteArray>
#include <QString>

// The folder of the clip art; files are named relative to it.
QString ClipArtFolder();

// A poster for an event: the clip art of its kind on a stage-lit background
// above a band with the title. `seed` varies the colours. PNG bytes; an
// Exception when the picture cannot be read.
QByteArray DrawEventPoster(const QString& title, const QString& clipArt, unsigned seed);

// A fish: its clip art in clear water, whole with a margin. PNG bytes.
QByteArray DrawFish(const QString& clipArt);
