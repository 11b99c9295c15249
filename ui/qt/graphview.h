// A graph control drawn with QCustomPlot: its plots, primitives, axes and cursor 1 come from the
// model; a click puts cursor 1 on the nearest point and commits.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <qcustomplot.h>

namespace ui::qt {

// The label format of an axis's ticks: the program's format (ui::FORMAT_...) and precision
// (-1: as many digits as the ticks need), or, when not set, labels that follow the range.
struct TickFormat {
    bool set = false;
    int format = 0;
    int precision = 0;
};

class GraphView : public QCustomPlot {
    Q_OBJECT
public:
    GraphView(int panel, int control, QWidget* parent = nullptr);

    // The smallest a graph becomes: room for its axis names, tick labels and curves.
    static constexpr int kMinimumWidth = 360;
    static constexpr int kMinimumHeight = 240;

    // Draws the model's graph: the curves that the model still holds as they were built stay, the
    // ones after the first that changed are built anew; primitives, axes and cursor from the model.
    void rebuild();
    // Curves built since the view was made (a measure of the work the redraws did).
    long long curvesBuilt() const { return curvesBuilt_; }
    // The plot handle and point index nearest to a widget position (false when the graph has no
    // visible point).
    bool nearestPoint(const QPointF& pos, int& plot, int& index) const;
    // The widget position of a point of a plot (false when unknown or hidden).
    bool pointPosition(int plot, int index, QPointF& pos) const;
    QCPAbstractPlottable* plottableOf(int plot) const;
    int plotCount() const { return static_cast<int>(plottables_.size()); }
    int primitiveCount() const { return itemCount() - (cursor_ != nullptr ? 1 : 0); }
    // Whether curve lines are thinned to the vertices the picture needs before they are stroked
    // (on by default; off draws every vertex, the reference picture). Takes effect at the next
    // replot.
    void setCurveThinning(bool on) { curveThinning_ = on; }
    bool curveThinning() const { return curveThinning_; }
    // Vertices of curve lines handed to the painter since the view was made (a measure of the
    // stroking work of the redraws); the curves count theirs as they draw.
    long long verticesStroked() const { return verticesStroked_; }
    void countStroked(qsizetype vertices) const { verticesStroked_ += vertices; }

signals:
    // The user put cursor 1 on a point.
    void cursorMoved(int plot, int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A curve as built from the model's plot: what it was built from, to tell whether it changed.
    struct BuiltCurve {
        int handle = 0;
        const double* x = nullptr;
        const double* y = nullptr;
        size_t n = 0;
        int color = 0, plotStyle = 0, pointStyle = 0, lineStyle = 0;
        bool visible = true;
        std::string label;
        QCPCurve* curve = nullptr;
        QCPCurve* outline = nullptr;  // the darker line under a light colour, or nullptr
    };
    void buildCurve(int handle);
    void applyAxes();
    void placeCursor();

    int panel_;
    int control_;
    std::map<int, QCPAbstractPlottable*> plottables_;
    std::vector<BuiltCurve> curves_;  // in the model's order of its XY plots
    long long curvesBuilt_ = 0;
    bool curveThinning_ = true;
    mutable long long verticesStroked_ = 0;
    QCPItemTracer* cursor_ = nullptr;
    QCPTextElement* title_ = nullptr;
    QString titleText_;  // the title as the model gives it, wrapped to the graph's width when shown
    void wrapTitle();
};

}  // namespace ui::qt
