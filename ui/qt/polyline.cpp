#include "ui/qt/polyline.h"

#include <cmath>

namespace ui::qt {

namespace {

// A vertex that is not a point of the plane (a gap in the curve) is kept as it is and ends a run.
bool IsGap(const QPointF& p) { return !std::isfinite(p.x()) || !std::isfinite(p.y()); }

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

void ThinPolyline(const QVector<QPointF>& in, double tolerance, QVector<QPointF>& out) {
    out.resize(0);  // keeps the capacity
    const qsizetype n = in.size();
    // Greedy sleeve fit: from an anchor vertex, the chord is extended vertex by vertex as long as
    // the direction from the anchor to the new end lies in every wedge of directions that passes
    // within `tolerance` of a vertex skipped so far, and the curve, once farther than the tolerance from
    // the anchor, does not turn back by more than half the tolerance. The wedges are kept as their intersection, two
    // unit directions.
    const double backTrack = 0.5 * tolerance;
    qsizetype i = 0;
    while (i < n) {
        const QPointF a = in[i];
        out.append(a);
        if (IsGap(a)) {
            ++i;
            continue;
        }
        bool constrained = false;
        double loX = 0, loY = 0, hiX = 0, hiY = 0;  // wedge from lo counter-clockwise to hi
        double farthest = 0.0;
        qsizetype last = i, j = i + 1;
        for (; j < n; ++j) {
            const QPointF q = in[j];
            if (IsGap(q)) break;
            const double dx = q.x() - a.x(), dy = q.y() - a.y();
            const double d = std::hypot(dx, dy);
            if (farthest > tolerance && d + backTrack < farthest) break;
            if (constrained && (Cross(loX, loY, dx, dy) < 0.0 || Cross(dx, dy, hiX, hiY) < 0.0)) break;
            if (d > tolerance) {
                // The directions from the anchor that pass within the tolerance of q; q's own
                // direction lies in the wedge so far, so the intersection is never empty.
                const double s = tolerance / d, c = std::sqrt(1.0 - s * s);
                const double ux = dx / d, uy = dy / d;
                const double lX = ux * c + uy * s, lY = uy * c - ux * s;
                const double hX = ux * c - uy * s, hY = uy * c + ux * s;
                if (!constrained) {
                    loX = lX, loY = lY, hiX = hX, hiY = hY;
                    constrained = true;
                } else {
                    if (Cross(loX, loY, lX, lY) > 0.0) loX = lX, loY = lY;
                    if (Cross(hX, hY, hiX, hiY) > 0.0) hiX = hX, hiY = hY;
                }
            }
            if (d > farthest) farthest = d;
            last = j;
        }
        if (j < n && !IsGap(in[j])) {
            i = last;  // the end of this chord anchors the next
            continue;
        }
        if (last > i) out.append(in[last]);
        i = j;
    }
}

}  // namespace ui::qt
