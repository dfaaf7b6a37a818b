#include "modes/service/service_tables.h"

#include <cmath>

#include "platform/rtl/sysutils.h"

namespace qmx {

bool Drawable(double v) { return std::isfinite(v); }

void PlaceAlignmentArrow(TAlignmentSpot& spot, const TAxisRange& x, const TAxisRange& y, double share) {
    spot.ArrowVisible = false;
    spot.TipX = spot.TipY = 0;
    const bool outside = spot.X < x.Min || spot.X > x.Max || spot.Y < y.Min || spot.Y > y.Max;
    if (!outside) return;
    const double xRange = x.Max - x.Min, yRange = y.Max - y.Min;
    // A zero-width axis leaves no side to point to.
    if (!(xRange > 0) || !(yRange > 0) || !Drawable(spot.X) || !Drawable(spot.Y)) return;
    double tipX, tipY;
    if (std::fabs(spot.X / xRange) > std::fabs(spot.Y / yRange)) {
        tipX = share * (spot.X >= x.Min ? x.Max : x.Min);
        tipY = tipX * spot.Y / spot.X;
    } else {
        tipY = share * (spot.Y >= y.Min ? y.Max : y.Min);
        tipX = tipY * spot.X / spot.Y;
    }
    // A spot at the origin outside the ranges has no direction: no arrow
    // rather than one to nowhere.
    if (!Drawable(tipX) || !Drawable(tipY)) return;
    spot.ArrowVisible = true;
    spot.TipX = tipX;
    spot.TipY = tipY;
}

TAlignmentView ComputeAlignment(const TAlignmentInput& in, const TAxisRange& x, const TAxisRange& y) {
    TAlignmentView v;
    if (in.ScaleX != 0 && in.ScaleY != 0) {
        v.Blue.X = in.AverageX / in.ScaleX;
        v.Blue.Y = in.AverageY / in.ScaleY;
        v.Red.X = v.Blue.X + in.ReadingX / in.ScaleX;
        v.Red.Y = v.Blue.Y + in.ReadingY / in.ScaleY;
    }
    // Scales too small for the readings overflow to infinity: such a spot
    // is drawn at the origin.
    for (TAlignmentSpot* s : {&v.Blue, &v.Red})
        if (!Drawable(s->X) || !Drawable(s->Y)) s->X = s->Y = 0;
    PlaceAlignmentArrow(v.Blue, x, y, 0.75);
    PlaceAlignmentArrow(v.Red, x, y, 0.5);
    v.Blue.PowerOk = in.PowerX > 10;
    v.Red.PowerOk = in.PowerY > 10;
    return v;
}

std::string HeadTiltLabel(double value) { return FloatToStrF(value, TFloatFormat::ffFixed, 4, 1) + " \u00B0"; }

}  // namespace qmx
