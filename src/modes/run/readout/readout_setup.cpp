/*
 * Corrects a requested kind and axis to a pair the head allows, and names the optics picture and
 * its caption key, from the arguments alone.
 */
#include "modes/run/readout/readout_setup.h"

namespace qmx {

namespace {

constexpr uint8_t kKind3DDistance = 1;
constexpr uint8_t kKindAngle = 3;
constexpr uint8_t kKindWollaston = 4;
constexpr uint8_t kAxisY = 1;
constexpr uint8_t kAxisZ = 2;

}  // namespace

TReadoutSetupFix FixReadoutSetup(uint8_t kind, uint8_t axis, bool znrHead) {
    // The axis is corrected before the vertical configuration is derived from it: kind 4 on axis 1
    // gives axis 2 and so configuration 1, not 0.
    if (kind == kKindWollaston && axis == kAxisY) axis = kAxisZ;
    if (znrHead && kind == kKind3DDistance) kind = 0;
    return {kind, axis, static_cast<uint8_t>(axis == kAxisZ ? 1 : 0)};
}

std::string ReadoutPictureName(uint8_t kind, uint8_t axis, bool znrHead, uint8_t verticalConfiguration) {
    if (znrHead) return verticalConfiguration == 1 ? "konfig_2" : "konfig_1";
    // Keeps the index within the three suffixes below; a second-line head has already returned, so
    // its picture does not depend on the axis.
    if (axis > kAxisZ) return "";
    static constexpr const char* kSuffix[] = {"_x", "_y", "_z"};
    if (kind < kKindAngle) return std::string("liniowe") + kSuffix[axis];
    if (kind == kKindAngle) return std::string("katowe") + kSuffix[axis];
    if (kind == kKindWollaston && axis != kAxisY) return std::string("wollaston") + kSuffix[axis];
    return "";
}

std::string ReadoutPictureCaptionKey(const std::string& picture) {
    if (picture.starts_with("liniowe_")) return "InfoLin";
    if (picture.starts_with("katowe_")) return "InfoKatowa";
    if (picture == "konfig_1") return "InfoUstGlowicaPoz";
    if (picture == "konfig_2") return "InfoUstGlowicaPion";
    if (picture == "GLOWICA") return "InfoUstGlowica";
    return "";
}

}  // namespace qmx
