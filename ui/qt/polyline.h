// Thinning of a curve's polyline in device pixels before it is stroked.
#pragma once

#include <QPointF>
#include <QVector>

namespace ui::qt {

// Writes into `out` the vertices of `in` that a drawing needs: a vertex is dropped only when it
// lies within `tolerance` pixels of the straight chord that replaces it (within 1.12 times
// `tolerance` where the curve turns back on itself), so peaks, steps and corners keep their place
// to within that distance. The first and last vertex of every run stay, and so does every vertex
// that is not finite (a NaN is a gap in the curve). `out` keeps its storage between calls; the vertices kept are a
// subsequence of `in`, in order.
void ThinPolyline(const QVector<QPointF>& in, double tolerance, QVector<QPointF>& out);

}  // namespace ui::qt
