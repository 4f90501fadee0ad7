#pragma once
// Pictures for the sample tables, drawn by code: event posters and fish.

#include <QByteArray>
#include <QString>

// A poster for an event: its kind picks the artwork ("Concert", "Ballet",
// "Hockey"...), `seed` varies colours and layout. PNG bytes.
QByteArray DrawEventPoster(const QString& title, const QString& kind, unsigned seed);

// A fish of the given shape family ("Angelfish", "Shark", "Eel", "Ray",
// "Grouper"...) in its colours. PNG bytes.
QByteArray DrawFish(const QString& family, unsigned seed);
