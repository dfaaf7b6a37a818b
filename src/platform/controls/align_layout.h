// Child placement inside a parent's client area: aligned controls take the
// edges in a fixed order, non-aligned controls follow their anchors when the
// parent is resized. Window-free, so the widget layer and the tests share it.
//
// Aligned controls are placed kind by kind: alTop, alBottom, alLeft, alRight,
// alClient. Within one kind the controls go by their current position: top
// ones by Top, bottom ones by bottom edge (the lowest first), left ones by
// Left, right ones by right edge (the rightmost first). On equal positions a
// top/left control keeps creation order, while an equal bottom/right one goes
// before the earlier created ones (nearer the edge). The control being moved
// or re-aligned is ordered first and the others are inserted around it by the
// same rules, so dragging it past a neighbour reorders them.
// Each top/bottom control keeps its height, each left/right one its width,
// and the remaining rectangle shrinks; alClient fills what is left. Sizes
// across the remaining rectangle are never negative: when nothing is left a
// control gets zero size (not its old size, which would cover its neighbours).
//
// Anchors: a control with alNone keeps, per axis, its distance to the right
// (bottom) edge with akRight (akBottom) alone, stretches with both sides,
// and keeps its centre in proportion with neither; akLeft/akTop alone is
// the resting state. The reference bounds and parent size are taken when
// bounds or anchors are set (or at the first layout with a non-empty parent)
// and stay until then; anchor moves do not retake them, so repeated resizes
// do not drift and a control squeezed to zero width grows back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace qmx {

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TAnchorKind : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = uint8_t;  // set of TAnchorKind
inline constexpr TAnchors kDefaultAnchors = akLeft | akTop;

struct TControlBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    constexpr int Right() const { return Left + Width; }
    constexpr int Bottom() const { return Top + Height; }
    constexpr bool operator==(const TControlBounds&) const = default;
};

// What the anchors refer to: the control's bounds and the parent's client
// size when they were taken. Not captured until the first layout.
struct TAnchorRules {
    bool Captured = false;
    TControlBounds Bounds;
    int ParentWidth = 0;
    int ParentHeight = 0;
};

struct TLayoutControl {
    TControlBounds Bounds;
    TAlign Align = alNone;
    TAnchors Anchors = kDefaultAnchors;
    bool Visible = true;
    int CreationOrder = 0;
    TAnchorRules AnchorRules;
};

// Takes the anchor reference from the control's current bounds against a
// parent client area of the given size (call it when Anchors are set).
void CaptureAnchorRules(TLayoutControl& control, int parentWidth, int parentHeight);

// Sets the bounds from code (not an anchor move): the anchors are retaken.
void SetControlBounds(TLayoutControl& control, const TControlBounds& bounds, int parentWidth, int parentHeight);

// Places the children inside the parent's client rectangle (normally
// {0, 0, ClientWidth, ClientHeight}). `moving` is the index of the control
// whose bounds or alignment were just changed, if any: it goes first within
// its align kind. Invisible aligned children are skipped and keep their
// bounds; non-aligned ones follow their anchors even while hidden, so they
// are in place when shown.
void AlignChildren(const TControlBounds& client, std::span<TLayoutControl> children,
                   std::optional<std::size_t> moving = std::nullopt);

}  // namespace qmx
