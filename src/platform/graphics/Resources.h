#pragma once
/// @file
/// The program's bitmap and cursor resources. The built-in ones are our own
/// pixel art, kept in the code:
///   cursor "HAND"               32 x 32, a pointing hand, hot spot at the fingertip
///   bitmap "DateEditPrevMonth"  20 x 10, one triangle pointing left
///          "DateEditNextMonth"  20 x 10, one triangle pointing right
///          "DateEditPrevYear"   40 x 10, two triangles pointing left
///          "DateEditNextYear"   40 x 10, two triangles pointing right
///          "DateEditCalendar"   20 x 11, a small calendar sheet
///          "DateEditComboNew"   20 x  7, a black triangle pointing down
///          "DateEditComboOld"   16 x 11, a black arrow pointing down over a bar
/// Each bitmap is a two-image strip: the normal glyph on the left, the
/// disabled (grey, embossed) one on the right, on a light grey (clSilver)
/// background.
/// Other units add their own with RegisterBitmapResource. Names are matched
/// without regard to case; an unknown name raises EResNotFound.

#include "Graphics.h"

#include <QCursor>
#include <QImage>

/// The bitmap resource `name`; EResNotFound when there is none.
QImage LoadBitmapResource(const String& name);
bool BitmapResourceExists(const String& name);
QStringList BitmapResourceNames();
/// Adds (or replaces) a bitmap resource made on first use by `make`.
void RegisterBitmapResource(const String& name, std::function<QImage()> make);

/// The cursor resource `name` ("HAND"); EResNotFound when there is none.
QCursor LoadCursor(const String& name);
/// Its image (transparent outside the drawing) and hot spot.
QImage CursorResourceImage(const String& name, QPoint* hotSpot = nullptr);

/// The Qt cursor of one of the built-in cursor identifiers (crArrow...);
/// crDefault and unknown values give the arrow.
QCursor StandardCursor(TCursor cursor);

/// A two-image strip made from a normal glyph: the glyph on the left, its
/// disabled look on the right: the dark pixels of the glyph in dark grey over
/// a white shadow one pixel down and right, on `background`, the colour of
/// the pixels that are not part of the glyph.
QImage MakeGlyphStrip(const QImage& normal, QRgb background);
