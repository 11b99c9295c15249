// What the parts of curve identification (graph titles, texts of the state curves, provenance)
// share: reading a control, a value of an array at a point, and the texts of the state curves.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/plot_arrays.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace curve_identification {

// The integer value of a control.
inline int IntValue(int panel, int control) {
    int v = 0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

// A value of an array at a point; 0 outside it.
inline double At(const std::vector<double>& v, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : 0.0;
}
inline double At(const NodeArray& v, int i) {
    return i >= 0 && i < static_cast<int>(kNodes) ? v[static_cast<std::size_t>(i)] : 0.0;
}
inline bool NodeInRange(int i) { return i >= 0 && i < static_cast<int>(kNodes); }

// Appends "point # index" with both coordinates under their names.
inline void AppendPoint(std::string& text, int index, double x, const std::string& xName, double y,
                        const std::string& yName) {
    ui::Fmt(text, "%s[a]<point # %i", index);
    ui::Fmt(text, "%s[a]<\n%f[w13p4e2] %s", x, xName);
    ui::Fmt(text, "%s[a]<\n%f[w13p4e2] %s", y, yName);
}

// A curve of a state graph found, with the coordinates of the point asked about.
struct Found {
    bool found = false;
    double x = 0.0, y = 0.0;
};

// The text of curve `plotHandle` of the energy-band, small-signal or generation panel's graph
// `control`, and its point `point`; not found for a plot the graph's stores do not hold.
Found EnergyBandCurve(int control, int plotHandle, int point, std::string& text);
Found AcCurve(int control, int plotHandle, int point, std::string& text);
Found GenerationCurve(int control, int plotHandle, int point, std::string& text);

}  // namespace curve_identification
