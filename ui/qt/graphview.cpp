#include "ui/qt/graphview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/control_hints.h"
#include "ui/qt/polyline.h"
#include "ui/qt/text.h"
#include "ui/ui.h"

namespace ui::qt {

namespace {

constexpr double kFatLineWidth = 2.5;
const char* const kOutlineProperty = "veldoOutline";
// How far, in pixels, the line of a thinned curve may pass from a vertex it leaves out.
constexpr double kThinningTolerance = 0.25;

QColor ToColor(int rgb) {
    if (rgb == TRANSPARENT_COLOR || rgb < 0) return Qt::transparent;
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

Qt::PenStyle ToPenStyle(int lineStyle) {
    switch (lineStyle) {
        case LINE_DASH: return Qt::DashLine;
        case LINE_DOT: return Qt::DotLine;
        case LINE_DASH_DOT: return Qt::DashDotLine;
        case LINE_DASH_DOT_DOT: return Qt::DashDotDotLine;
        default: return Qt::SolidLine;
    }
}

QCPScatterStyle ToScatter(int pointStyle, const QColor& color) {
    using S = QCPScatterStyle;
    S::ScatterShape shape = S::ssSquare;
    bool solid = false;
    double size = 6;
    Qt::PenStyle penStyle = Qt::SolidLine;
    double width = 1;
    switch (pointStyle) {
        case POINT_EMPTY_SQUARE: shape = S::ssSquare; break;
        case POINT_SOLID_SQUARE:
            shape = S::ssSquare;
            solid = true;
            break;
        case POINT_ASTERISK: shape = S::ssStar; break;
        case POINT_DOTTED_EMPTY_SQUARE:
            shape = S::ssSquare;
            penStyle = Qt::DotLine;
            break;
        case POINT_DOTTED_SOLID_SQUARE:
            shape = S::ssSquare;
            solid = true;
            penStyle = Qt::DotLine;
            break;
        case POINT_SOLID_DIAMOND:
            shape = S::ssDiamond;
            solid = true;
            break;
        case POINT_EMPTY_SQUARE_WITH_X: shape = S::ssCrossSquare; break;
        case POINT_EMPTY_SQUARE_WITH_CROSS: shape = S::ssPlusSquare; break;
        case POINT_BOLD_X:
            shape = S::ssCross;
            width = 2;
            break;
        case POINT_SMALL_SOLID_SQUARE:
            shape = S::ssSquare;
            solid = true;
            size = 4;
            break;
        case POINT_SIMPLE_DOT:
            shape = S::ssDisc;
            size = 3;
            solid = true;
            break;
        case POINT_EMPTY_CIRCLE: shape = S::ssCircle; break;
        case POINT_SOLID_CIRCLE:
            shape = S::ssDisc;
            solid = true;
            break;
        case POINT_DOTTED_SOLID_CIRCLE:
            shape = S::ssDisc;
            solid = true;
            penStyle = Qt::DotLine;
            break;
        case POINT_BOLD_CROSS:
            shape = S::ssPlus;
            width = 2;
            break;
        case POINT_CROSS: shape = S::ssPlus; break;
        case POINT_SMALL_CROSS:
            shape = S::ssPlus;
            size = 4;
            break;
        case POINT_X: shape = S::ssCross; break;
        case POINT_SMALL_X:
            shape = S::ssCross;
            size = 4;
            break;
        case POINT_DOTTED_EMPTY_CIRCLE:
            shape = S::ssCircle;
            penStyle = Qt::DotLine;
            break;
        case POINT_EMPTY_CIRCLE_WITH_DOT: shape = S::ssCircle; break;
        case POINT_EMPTY_CIRCLE_WITH_X: shape = S::ssCrossCircle; break;
        case POINT_EMPTY_CIRCLE_WITH_CROSS: shape = S::ssPlusCircle; break;
        case POINT_SOLID_TRIANGLE:
            shape = S::ssTriangle;
            solid = true;
            break;
        default: break;
    }
    QPen pen(color, width, penStyle);
    return S(shape, pen, solid ? QBrush(color) : QBrush(Qt::NoBrush), size);
}

// Tick labels in the program's format: decimal with p digits after the point, scientific with a
// mantissa of p digits after the point and an exponent ("1.5e-08"); precision -1 takes as many
// digits as the ticks need. An axis without a format of the program's takes 4 significant digits.
// Two ticks never get the same label: the digits grow until the labels differ.
QString TickLabel(double v, char style, int digits) {
    if (v == 0.0) {
        if (style != 'f') return QStringLiteral("0");
        v = 0.0;  // never "-0.00"
    }
    return QString::number(v, style, digits);
}

bool LabelsFit(const QVector<double>& ticks, const QVector<QString>& labels, bool exact) {
    for (qsizetype i = 0; i + 1 < labels.size(); ++i)
        if (labels[i] == labels[i + 1]) return false;
    if (!exact) return true;
    // Each label reads back as its tick within a tenth of the distance to its neighbours.
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        double gap = std::numeric_limits<double>::infinity();
        if (i > 0) gap = std::min(gap, std::fabs(ticks[i] - ticks[i - 1]));
        if (i + 1 < ticks.size()) gap = std::min(gap, std::fabs(ticks[i + 1] - ticks[i]));
        if (!std::isfinite(gap)) gap = std::max(std::fabs(ticks[i]), 1e-300);
        bool ok = false;
        const double back = labels[i].toDouble(&ok);
        if (!ok || std::fabs(back - ticks[i]) > gap / 10.0) return false;
    }
    return true;
}

QVector<QString> TickLabels(const QVector<double>& ticks, const TickFormat& format) {
    char style = 'g';
    int digits = 4;
    if (format.set) {
        style = format.format == FORMAT_SCIENTIFIC || format.format == FORMAT_ENGINEERING ? 'e' : 'f';
        digits = format.precision;
    }
    const bool asNeeded = digits < 0;
    if (asNeeded) digits = style == 'g' ? 1 : 0;
    auto make = [&ticks](char st, int d) {
        QVector<QString> labels;
        labels.reserve(ticks.size());
        for (double t : ticks) labels.append(TickLabel(t, st, d));
        return labels;
    };
    for (int d = digits; d <= 15; ++d) {
        QVector<QString> labels = make(style, d);
        if (LabelsFit(ticks, labels, asNeeded)) return labels;
    }
    // Decimals that cannot tell the ticks apart (a range far below the last digit): significant
    // digits instead.
    for (int d = 1; d <= 17; ++d) {
        QVector<QString> labels = make('g', d);
        if (LabelsFit(ticks, labels, true)) return labels;
    }
    return make('g', 17);
}

// The smallest step of the tick values that labels of the format can show on a range; 0 when
// the format shows any step.
double LabelResolution(const TickFormat& format, const QCPRange& range) {
    if (!format.set || format.precision < 0) return 0.0;
    if (format.format == FORMAT_SCIENTIFIC || format.format == FORMAT_ENGINEERING) {
        const double top = std::max(std::fabs(range.lower), std::fabs(range.upper));
        if (!(top > 0.0) || !std::isfinite(top)) return 0.0;
        return std::pow(10.0, std::floor(std::log10(top)) - format.precision);
    }
    return std::pow(10.0, -format.precision);
}

// Linear ticks: at least three labelled ticks, zero exactly zero, and a step no finer than the
// labels' digits can show when that still leaves three ticks.
class LinearTicker : public QCPAxisTicker {
public:
    TickFormat format;

protected:
    double getTickStep(const QCPRange& range) override {
        double step = QCPAxisTicker::getTickStep(range);
        const double resolution = LabelResolution(format, range);
        if (resolution > step && range.size() / resolution >= 2.0) {
            // Round the resolution up to a multiple the labels show: 1, 2 or 5 times a power of ten.
            const double magnitude = std::pow(10.0, std::floor(std::log10(resolution) + 1e-9));
            for (double m : {1.0, 2.0, 5.0, 10.0})
                if (m * magnitude >= resolution * (1 - 1e-9)) {
                    step = m * magnitude;
                    break;
                }
            if (range.size() / step < 2.0) step = QCPAxisTicker::getTickStep(range);
        }
        return step;
    }
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override {
        QVector<double> ticks;
        for (int attempt = 0; attempt < 4; ++attempt) {
            ticks = QCPAxisTicker::createTickVector(tickStep, range);
            for (double& t : ticks)
                if (std::fabs(t) < tickStep * 1e-6) t = 0.0;
            int inside = 0;
            for (double t : ticks)
                if (range.contains(t)) ++inside;
            if (inside >= 3) break;
            tickStep /= 2.0;
        }
        return ticks;
    }
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale&, QChar, int) override {
        return TickLabels(ticks, format);
    }
};

class LogTicker : public QCPAxisTickerLog {
public:
    TickFormat format;

protected:
    // Over less than about two decades the powers of ten alone are too few: 1, 2 and 5 times
    // them (0.05, 0.1, 0.2, 0.5, 1), or, on a still narrower range, evenly spaced ticks.
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override {
        if (!(range.lower > 0.0) || !(range.upper > range.lower) || std::log10(range.upper / range.lower) >= 1.6)
            return QCPAxisTickerLog::createTickVector(tickStep, range);
        QVector<double> ticks;
        const int first = static_cast<int>(std::floor(std::log10(range.lower))) - 1;
        const int last = static_cast<int>(std::ceil(std::log10(range.upper))) + 1;
        int inside = 0;
        for (int k = first; k <= last; ++k)
            for (double m : {1.0, 2.0, 5.0}) {
                const double t = m * std::pow(10.0, k);
                ticks.append(t);
                if (range.contains(t)) ++inside;
            }
        if (inside >= 3) return ticks;
        return QCPAxisTicker::createTickVector(QCPAxisTicker::getTickStep(range), range);
    }

    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale&, QChar, int) override {
        return TickLabels(ticks, format);
    }
};

// A curve whose line keeps only the vertices its picture needs before it is stroked as one path.
// A dashed curve of more points than the graph has pixel columns otherwise costs the dashing and
// stroking of every tiny segment, for a picture that differs only by the shading of a few edge
// pixels. A solid curve drawn a segment at a time keeps every vertex: there the overlapping
// antialiased ends of its many short segments are part of its look (a dense curve looks bolder).
class ThinnedCurve : public QCPCurve {
public:
    using QCPCurve::QCPCurve;

protected:
    void drawCurveLine(QCPPainter* painter, const QVector<QPointF>& lines) const override {
        const auto* view = qobject_cast<const GraphView*>(mParentPlot);
        if (view == nullptr || !view->curveThinning() || lines.size() < 3 || DrawnSegmentWise(painter)) {
            if (view != nullptr) view->countStroked(lines.size());
            QCPCurve::drawCurveLine(painter, lines);
            return;
        }
        // The tolerance holds in device pixels on a high-resolution screen too.
        double ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        if (!(ratio >= 1.0)) ratio = 1.0;
        ThinPolyline(lines, kThinningTolerance / ratio, thinned_);
        view->countStroked(thinned_.size());
        QCPCurve::drawCurveLine(painter, thinned_);
    }

private:
    // Whether the line is drawn a segment at a time (a solid pen on the screen's buffer).
    bool DrawnSegmentWise(const QCPPainter* painter) const {
        return mParentPlot->plottingHints().testFlag(QCP::phFastPolylines) && painter->pen().style() == Qt::SolidLine &&
               !painter->modes().testFlag(QCPPainter::pmVectorized) &&
               !painter->modes().testFlag(QCPPainter::pmNoCaching);
    }

    mutable QVector<QPointF> thinned_;  // kept between redraws: no allocation once it has grown
};

bool IsLight(const QColor& c) {
    if (c.alpha() == 0) return false;
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF() >= 0.7;
}

// The range of finite (and, for a log axis, positive) values; false when there is none.
bool DataRange(const std::vector<double>& values, bool positiveOnly, double& lo, double& hi) {
    bool any = false;
    for (double v : values) {
        if (!std::isfinite(v) || (positiveOnly && v <= 0.0)) continue;
        if (!any) {
            lo = hi = v;
            any = true;
        } else {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return any;
}

// A range the axis can show: never empty, never reversed, positive on a log axis.
QCPRange SaneRange(double lo, double hi, bool log) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = log ? 0.1 : 0.0;
        hi = log ? 10.0 : 1.0;
    }
    if (lo > hi) std::swap(lo, hi);
    if (log) {
        if (hi <= 0.0) {
            lo = 0.1;
            hi = 10.0;
        } else if (lo <= 0.0) {
            lo = hi * 1e-6;
        }
        if (hi / lo < 1.0 + 1e-9) {
            lo /= 2.0;
            hi *= 2.0;
        }
        lo = std::max(lo, QCPRange::minRange * 1e10);
        return QCPRange(lo, hi);
    }
    if (!(hi - lo > std::max(std::fabs(hi), std::fabs(lo)) * 1e-12) || hi - lo <= QCPRange::minRange * 1e10) {
        const double pad = lo != 0.0 ? std::fabs(lo) * 0.1 : 1.0;
        lo -= pad;
        hi += pad;
    }
    return QCPRange(lo, hi);
}

}  // namespace

GraphView::GraphView(int panel, int control, QWidget* parent) : QCustomPlot(parent), panel_(panel), control_(control) {
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setNoAntialiasingOnDrag(true);
    // A fat solid curve is drawn a segment at a time rather than stroked as one polyline: the same
    // picture at the scale of a pixel, in half the time for curves of many points.
    setPlottingHint(QCP::phFastPolylines, true);
    rebuild();
}

void GraphView::buildCurve(int handle) {
    const PlotInfo* info = GetPlotInfo(panel_, control_, handle);
    BuiltCurve built;
    built.handle = handle;
    built.x = info->x.data();
    built.y = info->y.data();
    built.n = std::min(info->x.size(), info->y.size());
    built.color = info->color;
    built.plotStyle = info->plotStyle;
    built.pointStyle = info->pointStyle;
    built.lineStyle = info->lineStyle;
    built.visible = info->visible;
    built.label = info->label;

    const QColor color = ToColor(info->color);
    auto* curve = new ThinnedCurve(xAxis, yAxis);
    const size_t n = built.n;
    QVector<QCPCurveData> data;
    data.reserve(static_cast<qsizetype>(n));
    for (size_t i = 0; i < n; ++i) data.append(QCPCurveData(double(i), info->x[i], info->y[i]));
    curve->data()->set(data, true);
    const double width = info->plotStyle == FAT_LINE ? kFatLineWidth : 1.0;
    QPen pen(color, width, ToPenStyle(info->lineStyle));
    if (IsLight(color) && info->visible) {
        // A light colour (yellow, cyan, light grey) stays readable on the white plot area
        // through a thin darker outline drawn under it; the curve keeps its own colour.
        auto* outline = new ThinnedCurve(xAxis, yAxis);
        outline->setData(curve->data());
        const QColor dark = color.darker(220);
        if (info->plotStyle == SCATTER) {
            outline->setLineStyle(QCPCurve::lsNone);
            QCPScatterStyle under = ToScatter(info->pointStyle, dark);
            under.setSize(under.size() + 2);
            under.setPen(QPen(dark, 2.0));
            outline->setScatterStyle(under);
        } else {
            outline->setPen(QPen(dark, width + 2.0, ToPenStyle(info->lineStyle)));
        }
        outline->setSelectable(QCP::stNone);
        outline->setProperty(kOutlineProperty, true);
        outline->setLayer(QStringLiteral("grid"));  // under every curve, over the grid lines
        built.outline = outline;
    }
    curve->setPen(pen);
    if (info->plotStyle == SCATTER) {
        curve->setLineStyle(QCPCurve::lsNone);
        curve->setScatterStyle(ToScatter(info->pointStyle, color));
    } else if (info->plotStyle == CONNECTED_POINTS) {
        curve->setScatterStyle(ToScatter(info->pointStyle, color));
    }
    curve->setVisible(info->visible);
    curve->setName(FromCp1252(info->label));
    curve->setSelectable(QCP::stNone);
    built.curve = curve;
    plottables_[handle] = curve;
    curves_.push_back(std::move(built));
    ++curvesBuilt_;
}

void GraphView::rebuild() {
    // The model's XY plots in order. The curves built before that are still the model's, unchanged
    // and in the same places stay; from the first difference on, the curves are built anew, so
    // that the drawing order stays the model's. A plot's data never change under its handle, so
    // handle, data and appearance tell whether a curve is still right.
    const std::vector<int> handles = GetGraphPlots(panel_, control_);
    std::vector<int> xyHandles;
    for (int handle : handles) {
        const PlotInfo* info = GetPlotInfo(panel_, control_, handle);
        if (info != nullptr && info->kind == PlotInfo::Kind::XY) xyHandles.push_back(handle);
    }
    size_t keep = 0;
    while (keep < curves_.size() && keep < xyHandles.size()) {
        const BuiltCurve& b = curves_[keep];
        const PlotInfo* info = GetPlotInfo(panel_, control_, xyHandles[keep]);
        const bool same = b.handle == xyHandles[keep] && b.x == info->x.data() && b.y == info->y.data() &&
                          b.n == std::min(info->x.size(), info->y.size()) && b.color == info->color &&
                          b.plotStyle == info->plotStyle && b.pointStyle == info->pointStyle &&
                          b.lineStyle == info->lineStyle && b.visible == info->visible && b.label == info->label;
        if (!same) break;
        ++keep;
    }
    for (size_t i = keep; i < curves_.size(); ++i) {
        plottables_.erase(curves_[i].handle);
        if (curves_[i].outline != nullptr) removePlottable(curves_[i].outline);
        removePlottable(curves_[i].curve);
    }
    curves_.resize(keep);
    clearItems();
    cursor_ = nullptr;

    size_t xyIndex = 0;
    for (int handle : handles) {
        const PlotInfo* info = GetPlotInfo(panel_, control_, handle);
        if (info == nullptr) continue;
        const QColor color = ToColor(info->color);
        const QColor fill = ToColor(info->fillColor);
        using K = PlotInfo::Kind;
        if (info->kind == K::XY) {
            if (xyIndex++ >= keep) buildCurve(handle);
            continue;
        }
        if (info->x.empty() || info->y.empty()) continue;
        const double x1 = info->x[0], y1 = info->y[0];
        const double x2 = info->x.size() > 1 ? info->x[1] : x1;
        const double y2 = info->y.size() > 1 ? info->y[1] : y1;
        QCPAbstractItem* item = nullptr;
        if (info->kind == K::Rect) {
            auto* r = new QCPItemRect(this);
            r->topLeft->setCoords(x1, y1);
            r->bottomRight->setCoords(x2, y2);
            r->setPen(QPen(color));
            r->setBrush(QBrush(fill));
            item = r;
        } else if (info->kind == K::Oval) {
            auto* e = new QCPItemEllipse(this);
            e->topLeft->setCoords(x1, y1);
            e->bottomRight->setCoords(x2, y2);
            e->setPen(QPen(color));
            e->setBrush(QBrush(fill));
            item = e;
        } else if (info->kind == K::Line) {
            auto* l = new QCPItemLine(this);
            l->start->setCoords(x1, y1);
            l->end->setCoords(x2, y2);
            l->setPen(QPen(color));
            item = l;
        } else {
            auto* t = new QCPItemText(this);
            t->position->setCoords(x1, y1);
            t->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
            t->setText(FromCp1252(info->text));
            t->setColor(color);
            t->setBrush(QBrush(fill));
            t->setPen(Qt::NoPen);
            item = t;
        }
        item->setVisible(info->visible);
        item->setSelectable(false);
        item->setClipToAxisRect(true);
    }
    applyAxes();
    placeCursor();
    replot(QCustomPlot::rpQueuedReplot);
}

void GraphView::applyAxes() {
    const std::string title = GetGraphTitle(panel_, control_);
    if (!title.empty()) {
        if (title_ == nullptr) {
            plotLayout()->insertRow(0);
            title_ = new QCPTextElement(this, QString(), QFont(font().family(), font().pointSize() + 1, QFont::Bold));
            plotLayout()->addElement(0, 0, title_);
        }
        titleText_ = FromCp1252(title);
        wrapTitle();
    } else if (title_ != nullptr) {
        titleText_.clear();
        title_->setText(QString());
    }

    QCPAxis* axes[3] = {xAxis, yAxis, yAxis2};
    for (int a = XAXIS; a <= Y2AXIS; ++a) {
        AxisInfo info;
        if (GetAxisInfo(panel_, control_, a, info) < 0) continue;
        QCPAxis* axis = axes[a];
        const bool log = info.map == MAP_LOG;
        axis->setScaleType(log ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
        // Without a format of the program's, a linear axis's labels take as many digits as the
        // range needs and a log axis's are powers of ten.
        TickFormat format;
        format.set = info.formatSet || log;
        format.format = info.formatSet ? info.format : FORMAT_SCIENTIFIC;
        format.precision = info.formatSet ? std::clamp(info.precision, -1, 15) : 0;
        if (log) {
            auto ticker = axis->ticker().dynamicCast<LogTicker>();
            if (!ticker) {
                ticker = QSharedPointer<LogTicker>::create();
                axis->setTicker(ticker);
            }
            ticker->format = format;
        } else {
            auto ticker = axis->ticker().dynamicCast<LinearTicker>();
            if (!ticker) {
                ticker = QSharedPointer<LinearTicker>::create();
                axis->setTicker(ticker);
            }
            format.set = info.formatSet;
            ticker->format = format;
        }
        axis->setLabel(FromCp1252(info.name));
        if (a == Y2AXIS) axis->setVisible(!info.name.empty());

        double lo = info.min, hi = info.max;
        if (info.scaling == AUTOSCALE && a != Y2AXIS) {
            bool any = false;
            double dlo = 0, dhi = 0;
            for (const auto& [handle, plottable] : plottables_) {
                const PlotInfo* p = GetPlotInfo(panel_, control_, handle);
                if (p == nullptr || !p->visible) continue;
                double plo, phi;
                if (!DataRange(a == XAXIS ? p->x : p->y, log, plo, phi)) continue;
                dlo = any ? std::min(dlo, plo) : plo;
                dhi = any ? std::max(dhi, phi) : phi;
                any = true;
            }
            if (any) {
                lo = dlo;
                hi = dhi;
                if (!log && hi > lo) {
                    const double pad = (hi - lo) * 0.02;
                    lo -= pad;
                    hi += pad;
                }
            } else {
                lo = log ? 0.1 : 0.0;
                hi = log ? 10.0 : 1.0;
            }
        }
        axis->setRange(SaneRange(lo, hi, log));
    }
    // A drawing shows its shapes only: no axis lines, ticks, numbers or grid.
    int shown = 1;
    if (GetCtrlAttributeInt(panel_, control_, ATTR_AXES_SHOWN, shown) != UI_OK) shown = 1;
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setVisible(shown != 0);
        axis->grid()->setVisible(shown != 0);
    }
}

void GraphView::wrapTitle() {
    if (title_ == nullptr) return;
    // Each line of the title broken at blanks where it is wider than the graph.
    const QFontMetrics fm(title_->font());
    const int room = std::max(width() - 16, 80);
    QStringList out;
    for (const QString& line : titleText_.split(QLatin1Char('\n'))) {
        QString current;
        for (const QString& word : line.split(QLatin1Char(' '))) {
            const QString tried = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (!current.isEmpty() && fm.horizontalAdvance(tried) > room) {
                out << current;
                current = word;
            } else {
                current = tried;
            }
        }
        out << current;
    }
    const QString wrapped = out.join(QLatin1Char('\n'));
    if (wrapped != title_->text()) title_->setText(wrapped);
}

void GraphView::resizeEvent(QResizeEvent* event) {
    wrapTitle();
    QCustomPlot::resizeEvent(event);
}

void GraphView::placeCursor() {
    int plot = NO_PLOT, index = -1;
    if (GetGraphCursorIndex(panel_, control_, 1, plot, index) < 0 || plot == NO_PLOT) return;
    const PlotInfo* p = GetPlotInfo(panel_, control_, plot);
    if (p == nullptr || index < 0 || static_cast<size_t>(index) >= std::min(p->x.size(), p->y.size())) return;
    cursor_ = new QCPItemTracer(this);
    cursor_->setStyle(QCPItemTracer::tsCrosshair);
    cursor_->setPen(QPen(Qt::darkGray, 1, Qt::DotLine));
    cursor_->position->setCoords(p->x[static_cast<size_t>(index)], p->y[static_cast<size_t>(index)]);
    cursor_->setSelectable(false);
}

QCPAbstractPlottable* GraphView::plottableOf(int plot) const {
    auto it = plottables_.find(plot);
    return it == plottables_.end() ? nullptr : it->second;
}

bool GraphView::pointPosition(int plot, int index, QPointF& pos) const {
    const PlotInfo* p = GetPlotInfo(panel_, control_, plot);
    if (p == nullptr || index < 0 || static_cast<size_t>(index) >= std::min(p->x.size(), p->y.size())) return false;
    const double x = p->x[static_cast<size_t>(index)], y = p->y[static_cast<size_t>(index)];
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    pos = QPointF(xAxis->coordToPixel(x), yAxis->coordToPixel(y));
    return true;
}

bool GraphView::nearestPoint(const QPointF& pos, int& plot, int& index) const {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& [handle, plottable] : plottables_) {
        if (!plottable->visible()) continue;
        const PlotInfo* p = GetPlotInfo(panel_, control_, handle);
        if (p == nullptr) continue;
        const size_t n = std::min(p->x.size(), p->y.size());
        for (size_t i = 0; i < n; ++i) {
            const double x = xAxis->coordToPixel(p->x[i]), y = yAxis->coordToPixel(p->y[i]);
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            const double d = (x - pos.x()) * (x - pos.x()) + (y - pos.y()) * (y - pos.y());
            if (d < best) {
                best = d;
                plot = handle;
                index = static_cast<int>(i);
            }
        }
    }
    return std::isfinite(best);
}

void GraphView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && axisRect()->rect().contains(event->position().toPoint())) {
        int plot = NO_PLOT, index = -1;
        if (nearestPoint(event->position(), plot, index)) {
            emit cursorMoved(plot, index);
            event->accept();
            return;
        }
    }
    QCustomPlot::mousePressEvent(event);
}

}  // namespace ui::qt
