// SVG form of a metafile, for the clipboard and for picture export.
#pragma once

#include <string>

namespace qmx {

class TMetafile;

// Plays the metafile onto an SVG drawing of its own size (96 pixels per
// inch); empty when the metafile holds no picture.
std::string MetafileToSvg(const TMetafile& metafile);

}  // namespace qmx
