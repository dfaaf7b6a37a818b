#include "platform/controls/align_layout.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace qmx {

namespace {

// a * b / c rounded to the nearest, halves away from zero.
int MulDivRound(int a, int b, int c) {
    const int64_t n = static_cast<int64_t>(a) * b;
    const int64_t half = c / 2;
    return static_cast<int>(n >= 0 ? (n + half) / c : (n - half) / c);
}

// Whether `c1` goes before `c2` among controls of the same align kind.
bool InsertBefore(const TControlBounds& c1, const TControlBounds& c2, TAlign align) {
    switch (align) {
        case alTop: return c1.Top < c2.Top;
        case alBottom: return c1.Bottom() >= c2.Bottom();
        case alLeft: return c1.Left < c2.Left;
        case alRight: return c1.Right() >= c2.Right();
        default: return false;
    }
}

struct TRemaining {
    int Left, Top, Right, Bottom;
};

void Position(TLayoutControl& control, TAlign align, TRemaining& r) {
    TControlBounds b = control.Bounds;
    // Across the remaining rectangle a control never gets a negative size,
    // even when earlier ones have used up more than there was.
    b.Width = (align == alLeft || align == alRight) ? control.Bounds.Width : std::max(0, r.Right - r.Left);
    b.Height = (align == alTop || align == alBottom) ? control.Bounds.Height : std::max(0, r.Bottom - r.Top);
    b.Left = r.Left;
    b.Top = r.Top;
    switch (align) {
        case alTop: r.Top += b.Height; break;
        case alBottom:
            r.Bottom -= b.Height;
            b.Top = r.Bottom;
            break;
        case alLeft: r.Left += b.Width; break;
        case alRight:
            r.Right -= b.Width;
            b.Left = r.Right;
            break;
        default: break;
    }
    control.Bounds = b;
}

// One axis of an anchor move: `pos`/`size` of the control, the reference
// position/size and parent extent, and the parent's extent now.
void AnchorAxis(bool nearSide, bool farSide, int refPos, int refSize, int refParent, int parent, int& pos, int& size) {
    if (refParent == 0 || parent == 0 || (nearSide && !farSide)) return;
    if (nearSide && farSide) {
        size = std::max(0, parent - (refParent - refSize));
    } else if (farSide) {
        pos = parent - (refParent - refPos);
    } else {
        pos = MulDivRound(refPos + refSize / 2, parent, refParent) - size / 2;
    }
}

void AnchorMove(TLayoutControl& control, int parentWidth, int parentHeight) {
    if (control.Anchors == kDefaultAnchors) return;
    TAnchorRules& rules = control.AnchorRules;
    // A reference taken against an empty parent says nothing about distances;
    // take it again once the parent has a size.
    if (!rules.Captured || (rules.ParentWidth == 0 && rules.ParentHeight == 0)) {
        CaptureAnchorRules(control, parentWidth, parentHeight);
        return;
    }
    if (rules.ParentWidth == 0) {
        rules.Bounds.Left = control.Bounds.Left;
        rules.Bounds.Width = control.Bounds.Width;
        rules.ParentWidth = parentWidth;
    }
    if (rules.ParentHeight == 0) {
        rules.Bounds.Top = control.Bounds.Top;
        rules.Bounds.Height = control.Bounds.Height;
        rules.ParentHeight = parentHeight;
    }
    TControlBounds& b = control.Bounds;
    const TAnchors a = control.Anchors;
    AnchorAxis((a & akLeft) != 0, (a & akRight) != 0, rules.Bounds.Left, rules.Bounds.Width, rules.ParentWidth,
               parentWidth, b.Left, b.Width);
    AnchorAxis((a & akTop) != 0, (a & akBottom) != 0, rules.Bounds.Top, rules.Bounds.Height, rules.ParentHeight,
               parentHeight, b.Top, b.Height);
}

}  // namespace

void CaptureAnchorRules(TLayoutControl& control, int parentWidth, int parentHeight) {
    control.AnchorRules.Captured = true;
    control.AnchorRules.Bounds = control.Bounds;
    control.AnchorRules.ParentWidth = parentWidth;
    control.AnchorRules.ParentHeight = parentHeight;
}

void SetControlBounds(TLayoutControl& control, const TControlBounds& bounds, int parentWidth, int parentHeight) {
    control.Bounds = bounds;
    CaptureAnchorRules(control, parentWidth, parentHeight);
}

void AlignChildren(const TControlBounds& client, std::span<TLayoutControl> children,
                   std::optional<std::size_t> moving) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    const std::size_t first = moving && *moving < children.size() ? *moving : kNone;
    std::vector<std::size_t> byCreation(children.size());
    std::iota(byCreation.begin(), byCreation.end(), std::size_t{0});
    std::stable_sort(byCreation.begin(), byCreation.end(), [&](std::size_t x, std::size_t y) {
        return children[x].CreationOrder < children[y].CreationOrder;
    });

    TRemaining r{client.Left, client.Top, client.Right(), client.Bottom()};
    std::vector<std::size_t> order;
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        order.clear();
        if (first != kNone && children[first].Align == align && children[first].Visible) order.push_back(first);
        for (std::size_t i : byCreation) {
            const TLayoutControl& c = children[i];
            if (c.Align != align || !c.Visible || i == first) continue;
            std::size_t j = 0;
            while (j < order.size() && !InsertBefore(c.Bounds, children[order[j]].Bounds, align)) ++j;
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(j), i);
        }
        for (std::size_t i : order) {
            Position(children[i], align, r);
            // Placing an aligned control sets its bounds: the anchors refer
            // to the new place should it become non-aligned later.
            CaptureAnchorRules(children[i], client.Width, client.Height);
        }
    }
    for (TLayoutControl& c : children)
        if (c.Align == alNone) AnchorMove(c, client.Width, client.Height);
}

}  // namespace qmx
