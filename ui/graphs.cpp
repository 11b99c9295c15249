// Graphs: plots with never-reused handles, axes, cursors and drawing primitives.
#include <algorithm>
#include <cmath>

#include "ui/model_internal.h"

namespace ui {
using namespace detail;

namespace {

// Resolves a panel and control pair to its graph for the public functions below. A failed lookup
// passes its own negative code through, a control of another kind gives UI_ERR_BAD_CONTROL, and g
// is set only on UI_OK, so callers must test the status before using it.
int graphControl(int panel, int control, Graph*& g) {
    Control* c = nullptr;
    if (int st = lookupControl(panel, control, c); st < 0) return st;
    if (c->kind != ControlKind::Graph) return UI_ERR_BAD_CONTROL;
    g = &c->graph.get();
    return UI_OK;
}

// TRANSPARENT_COLOR is the top of the accepted range, so it passes like an ordinary colour, while
// negative values and anything above it fail.
bool validColor(int color) { return color >= 0 && color <= TRANSPARENT_COLOR; }

// Every plotting function ends here. The graph and both colours are checked before a handle is
// drawn, so a rejected plot uses up no handle and leaves the graph unchanged. The result is either
// the new handle or a negative error code.
int addPlot(int panel, int control, PlotInfo plot) {
    Graph* g = nullptr;
    if (int st = graphControl(panel, control, g); st < 0) return st;
    if (!validColor(plot.color) || !validColor(plot.fillColor)) return UI_ERR_BAD_VALUE;
    plot.handle = nextPlotHandle();
    // The handle is kept aside because plot is moved from on the next line.
    int h = plot.handle;
    g->plots.push_back(std::move(plot));
    backend().graphChanged(panel, control);
    return h;
}

// Linear search by handle; nullptr means this graph has no such plot, even if the handle belongs
// to another graph. The result points into the graph's own list, so it must not be used after that
// plot is deleted.
PlotInfo* findPlot(Graph& g, int plot) {
    for (auto& p : g.plots)
        if (p.handle == plot) return &p;
    return nullptr;
}

// Combines the graph and plot lookups for the functions that work on one existing plot. On
// UI_ERR_BAD_PLOT info has been set to nullptr; on a graph error it is left as it was.
int plotOf(int panel, int control, int plot, PlotInfo*& info) {
    Graph* g = nullptr;
    if (int st = graphControl(panel, control, g); st < 0) return st;
    info = findPlot(*g, plot);
    return info ? UI_OK : UI_ERR_BAD_PLOT;
}

// Shapes share the x and y arrays of curves: (x1, y1) is point 0 and (x2, y2) is point 1. The
// corners are kept in the order given, so x1 may be greater than x2.
PlotInfo twoPoints(PlotInfo::Kind kind, double x1, double y1, double x2, double y2, int color, int fill) {
    PlotInfo p;
    p.kind = kind;
    p.x = {x1, x2};
    p.y = {y1, y2};
    p.color = color;
    p.fillColor = fill;
    return p;
}

}  // namespace

int PlotXY(int panel, int graph, const double* x, const double* y, int count, int plotStyle, int pointStyle,
           int lineStyle, int color) {
    // Null arrays are accepted only with a count of 0, which adds a plot without points that still
    // gets a handle.
    if (count < 0 || (count > 0 && (!x || !y))) return UI_ERR_BAD_VALUE;
    PlotInfo p;
    // The points are copied, so the caller may reuse or free its arrays after the call.
    p.x.assign(x, x + count);
    p.y.assign(y, y + count);
    p.plotStyle = plotStyle;
    p.pointStyle = pointStyle;
    p.lineStyle = lineStyle;
    p.color = color;
    return addPlot(panel, graph, std::move(p));
}

int PlotRectangle(int panel, int graph, double x1, double y1, double x2, double y2, int color, int fillColor) {
    return addPlot(panel, graph, twoPoints(PlotInfo::Kind::Rect, x1, y1, x2, y2, color, fillColor));
}

int PlotOval(int panel, int graph, double x1, double y1, double x2, double y2, int color, int fillColor) {
    return addPlot(panel, graph, twoPoints(PlotInfo::Kind::Oval, x1, y1, x2, y2, color, fillColor));
}

int PlotLine(int panel, int graph, double x1, double y1, double x2, double y2, int color) {
    // A line has no interior, so its fill is fixed as transparent, which addPlot accepts as a
    // valid colour.
    return addPlot(panel, graph, twoPoints(PlotInfo::Kind::Line, x1, y1, x2, y2, color, TRANSPARENT_COLOR));
}

// The text is anchored at a single point, and bgColor is stored in the fill colour field, so it
// goes through the same colour check as a shape's fill.
int PlotText(int panel, int graph, double x, double y, const std::string& text, int color, int bgColor) {
    PlotInfo p;
    p.kind = PlotInfo::Kind::Text;
    p.x = {x};
    p.y = {y};
    p.text = text;
    p.color = color;
    p.fillColor = bgColor;
    return addPlot(panel, graph, std::move(p));
}

// Deletes one plot, or all of them when plot is -1. With refresh false the back end is not told,
// so a caller can delete several plots and then call RefreshGraph once.
int DeleteGraphPlot(int panel, int graph, int plot, bool refresh) {
    Graph* g = nullptr;
    if (int st = graphControl(panel, graph, g); st < 0) return st;
    if (plot == -1) {
        g->plots.clear();
        // With no plots left no cursor can have a target, so the entries go too;
        // GetGraphCursorIndex then reports NO_PLOT and -1 for them.
        g->cursors.clear();
    } else {
        auto it =
            std::find_if(g->plots.begin(), g->plots.end(), [plot](const PlotInfo& p) { return p.handle == plot; });
        if (it == g->plots.end()) return UI_ERR_BAD_PLOT;
        g->plots.erase(it);
        // Cursors that sat on the deleted plot are detached, otherwise they would keep naming a
        // handle that no longer exists. Cursors on other plots keep their place.
        for (auto& [n, cur] : g->cursors)
            if (cur.first == plot) cur = {NO_PLOT, -1};
    }
    if (refresh) backend().graphChanged(panel, graph);
    return UI_OK;
}

int RefreshGraph(int panel, int graph) {
    Graph* g = nullptr;
    if (int st = graphControl(panel, graph, g); st < 0) return st;
    backend().graphChanged(panel, graph);
    return UI_OK;
}

int SetPlotVisible(int panel, int graph, int plot, bool visible) {
    PlotInfo* p = nullptr;
    if (int st = plotOf(panel, graph, plot, p); st < 0) return st;
    p->visible = visible;
    backend().graphChanged(panel, graph);
    return UI_OK;
}

// Changes the main colour only; the fill colour stays as it was when the plot was added.
int SetPlotColor(int panel, int graph, int plot, int color) {
    PlotInfo* p = nullptr;
    if (int st = plotOf(panel, graph, plot, p); st < 0) return st;
    if (!validColor(color)) return UI_ERR_BAD_VALUE;
    p->color = color;
    backend().graphChanged(panel, graph);
    return UI_OK;
}

int SetPlotLabel(int panel, int graph, int plot, const std::string& label) {
    PlotInfo* p = nullptr;
    if (int st = plotOf(panel, graph, plot, p); st < 0) return st;
    p->label = label;
    backend().graphChanged(panel, graph);
    return UI_OK;
}

int SetPlotStyle(int panel, int graph, int plot, int plotStyle, int pointStyle, int lineStyle) {
    PlotInfo* p = nullptr;
    if (int st = plotOf(panel, graph, plot, p); st < 0) return st;
    p->plotStyle = plotStyle;
    p->pointStyle = pointStyle;
    p->lineStyle = lineStyle;
    backend().graphChanged(panel, graph);
    return UI_OK;
}

// Lists the handles in the order the plots were added. An empty result can mean either a graph
// without plots or a failed lookup.
std::vector<int> GetGraphPlots(int panel, int graph) {
    std::vector<int> v;
    Graph* g = nullptr;
    if (graphControl(panel, graph, g) < 0) return v;
    for (auto& p : g->plots) v.push_back(p.handle);
    return v;
}

// Gives read access to the stored plot, not a copy. Fetch it again after plots have been added or
// deleted instead of keeping the pointer.
const PlotInfo* GetPlotInfo(int panel, int graph, int plot) {
    PlotInfo* p = nullptr;
    return plotOf(panel, graph, plot, p) < 0 ? nullptr : p;
}

static int axisOf(int panel, int graph, int axis, AxisInfo*& a) {
    Graph* g = nullptr;
    if (int st = graphControl(panel, graph, g); st < 0) return st;
    // This check must come before the indexing below, since axis is used directly as the position
    // in the axes array.
    if (axis < XAXIS || axis > Y2AXIS) return UI_ERR_BAD_VALUE;
    a = &g->axes[static_cast<std::size_t>(axis)];
    return UI_OK;
}

// A log axis with limits that are not positive is accepted: the model keeps what the program
// asked for, and the back end draws what it can.
int SetAxisMap(int panel, int graph, int axis, int map) {
    AxisInfo* a = nullptr;
    if (int st = axisOf(panel, graph, axis, a); st < 0) return st;
    if (map != MAP_LINEAR && map != MAP_LOG) return UI_ERR_BAD_VALUE;
    a->map = map;
    backend().graphChanged(panel, graph);
    return UI_OK;
}

// Any finite range is accepted, however narrow (-1e-15..1e-15) or empty; reversed limits are
// put in order.
int SetAxisRange(int panel, int graph, int axis, int scaling, double min, double max) {
    AxisInfo* a = nullptr;
    if (int st = axisOf(panel, graph, axis, a); st < 0) return st;
    if (scaling != MANUAL && scaling != AUTOSCALE && scaling != LOCK) return UI_ERR_BAD_VALUE;
    // The limits are read only for MANUAL. In the other modes min and max are ignored, even if
    // they are not finite, and the stored limits remain.
    if (scaling == MANUAL) {
        // This test has to precede the ordering step: a comparison with NaN is false, so a NaN
        // limit would pass through the swap unnoticed.
        if (!std::isfinite(min) || !std::isfinite(max)) return UI_ERR_BAD_VALUE;
        // For example, 10 and 2 are stored as min 2 and max 10.
        if (min > max) std::swap(min, max);
        a->min = min;
        a->max = max;
    }
    a->scaling = scaling;
    backend().graphChanged(panel, graph);
    return UI_OK;
}

// Returns the stored limits whatever the scaling mode is. On an error the three outputs are left
// untouched.
int GetAxisRange(int panel, int graph, int axis, int& scaling, double& min, double& max) {
    AxisInfo* a = nullptr;
    if (int st = axisOf(panel, graph, axis, a); st < 0) return st;
    scaling = a->scaling;
    min = a->min;
    max = a->max;
    return UI_OK;
}

int SetAxisName(int panel, int graph, int axis, const std::string& name) {
    AxisInfo* a = nullptr;
    if (int st = axisOf(panel, graph, axis, a); st < 0) return st;
    a->name = name;
    backend().graphChanged(panel, graph);
    return UI_OK;
}

int SetAxisFormat(int panel, int graph, int axis, int format, int precision) {
    AxisInfo* a = nullptr;
    if (int st = axisOf(panel, graph, axis, a); st < 0) return st;
    if (format < FORMAT_DECIMAL || format > FORMAT_HEX || precision < -1 || precision > 32) return UI_ERR_BAD_VALUE;
    a->format = format;
    a->precision = precision;
    // Records that a format was set explicitly, which the format and precision values alone could
    // not show.
    a->formatSet = true;
    backend().graphChanged(panel, graph);
    return UI_OK;
}

int GetAxisInfo(int panel, int graph, int axis, AxisInfo& info) {
    AxisInfo* a = nullptr;
    if (int st = axisOf(panel, graph, axis, a); st < 0) return st;
    // The caller gets a copy, so changing it does not affect the axis.
    info = *a;
    return UI_OK;
}

int SetGraphTitle(int panel, int graph, const std::string& title) {
    Graph* g = nullptr;
    if (int st = graphControl(panel, graph, g); st < 0) return st;
    g->title = title;
    backend().graphChanged(panel, graph);
    return UI_OK;
}

// An empty text stands both for a graph without a title and for a failed lookup.
std::string GetGraphTitle(int panel, int graph) {
    Graph* g = nullptr;
    return graphControl(panel, graph, g) < 0 ? std::string() : g->title;
}

int GetGraphCursorIndex(int panel, int graph, int cursor, int& plot, int& pointIndex) {
    Graph* g = nullptr;
    // The outputs are set before any check, so even on an error the caller sees NO_PLOT and -1. A
    // valid cursor number that was never placed gives the same values with UI_OK.
    plot = NO_PLOT;
    pointIndex = -1;
    if (int st = graphControl(panel, graph, g); st < 0) return st;
    if (cursor < 1) return UI_ERR_BAD_INDEX;
    if (auto it = g->cursors.find(cursor); it != g->cursors.end()) {
        plot = it->second.first;
        pointIndex = it->second.second;
    }
    return UI_OK;
}

// Places a cursor on a point of a plot, or detaches it when plot is NO_PLOT, in which case
// pointIndex is ignored. Cursor numbers start at 1, and an entry is created on first use.
// Everything is checked before the write, so a failed call leaves the cursor where it was.
int SetGraphCursorIndex(int panel, int graph, int cursor, int plot, int pointIndex) {
    Graph* g = nullptr;
    if (int st = graphControl(panel, graph, g); st < 0) return st;
    if (cursor < 1) return UI_ERR_BAD_INDEX;
    if (plot == NO_PLOT) {
        g->cursors[cursor] = {NO_PLOT, -1};
    } else {
        PlotInfo* p = findPlot(*g, plot);
        if (!p) return UI_ERR_BAD_PLOT;
        // The index must name an existing point: a rectangle has two, so 0 and 1 are accepted and
        // 2 is not. A plot without points can hold no cursor.
        if (pointIndex < 0 || pointIndex >= static_cast<int>(p->x.size())) return UI_ERR_BAD_INDEX;
        g->cursors[cursor] = {plot, pointIndex};
    }
    backend().graphChanged(panel, graph);
    return UI_OK;
}

}  // namespace ui
