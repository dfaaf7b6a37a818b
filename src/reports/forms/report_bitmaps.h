// The turning of a landscape chart page into a portrait picture: a rotation
// of 24-bit bitmaps about their centres, pixel by pixel.
//
// Window-free (the platform's bitmaps, no window needed).
#pragma once

namespace qmx {

class TBitmap;

// Turns source about its centre by angle degrees (90: counter-clockwise, the
// source's top edge becomes the target's left edge) into target, whose size
// the caller sets. Both become 24 bits per pixel. Each source pixel (x, y),
// x and y taken from the last down to 0, lands on
//   tx = round(dx cos a - dy sin a) + cxt,  ty = round(dx sin a + dy cos a) + cyt
// (dx = cxs - x, dy = cys - y, centres the integer halves of the sizes,
// halves rounded to even); pixels falling outside are dropped, target pixels
// no source pixel reaches keep their content.
void RotateBitmap(TBitmap& source, TBitmap& target, double angle);
// RotateBitmap onto a target made white beforehand, without the whole
// target written twice: the pixels no source pixel reaches become white.
void RotateBitmapOntoWhite(TBitmap& source, TBitmap& target, double angle);

}  // namespace qmx
