// The preview window's tool-bar pictures, 16 x 16, drawn at start: fit,
// 100 %, width, first, previous, next, last, printer set-up, print, load,
// save, find, go to page, cancel, copy (image indexes 0..14).
#pragma once

namespace qmx {

class TImageList;

void AddPreviewGlyphs(TImageList& images);

}  // namespace qmx
