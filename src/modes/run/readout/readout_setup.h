// The readout page's set-up rules: the kind and axis a head allows, the
// vertical configuration the axis gives, and the picture of the optics for
// a kind and axis. Window-free; the readout page's RefreshReadoutSetup runs
// them and loads the picture. Window thread.
#pragma once

#include <cstdint>
#include <string>

namespace qmx {

struct TReadoutSetupFix {
    uint8_t Kind;
    uint8_t Axis;
    uint8_t VerticalConfiguration;
};

// Wollaston (kind 4) has no Y axis: Y becomes Z. A second-line head has no
// 3D distance: kind 1 becomes 0. The vertical configuration is 1 for the Z
// axis, else 0.
TReadoutSetupFix FixReadoutSetup(uint8_t kind, uint8_t axis, bool znrHead);

// The set-up picture's name in the picture bundle: "liniowe_x/y/z" for
// distance, 3D distance and velocity, "katowe_x/y/z" for angle,
// "wollaston_x/z" for Wollaston; a second-line head shows its configuration,
// "konfig_1" or "konfig_2" (vertical). "" where there is none (Wollaston on
// Y, an unknown kind or axis): the image keeps what it shows. The head mode's
// "GLOWICA" is the caller's.
std::string ReadoutPictureName(uint8_t kind, uint8_t axis, bool znrHead, uint8_t verticalConfiguration);

// The language key of the caption the page writes over a set-up picture
// (the bundle's sketches carry no words): "InfoLin" for distance, "InfoKatowa"
// for angle, the head's own for "konfig_1", "konfig_2" and "GLOWICA"; ""
// for the Wollaston sketches, whose name reads alike in every language.
std::string ReadoutPictureCaptionKey(const std::string& picture);

}  // namespace qmx
