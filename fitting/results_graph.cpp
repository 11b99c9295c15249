/*
 * Turns the histories of a fit run into plottable curves and the description of a view, without
 * touching the user interface. The two choice functions produce the numeric codes for the rings,
 * and BuildCurveFitView decodes the chosen pair. It replaces the fitter's plot list, fills one
 * item per curve, and collects titles, ranges, axis maps, colours and legend in the returned view.
 * The list lives in the fitter, so each build discards the curves of the one before. Colours are
 * stored in list order and have to stay in step with it.
 */
#include "fitting/results_graph.h"

#include <algorithm>
#include <cstdio>

#include "datafiles/paths.h"
#include "fitting/curve_fitter.h"
#include "model/run_flags.h"

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

double History(const std::vector<double>& h, int i) { return i >= 0 && At(i) < h.size() ? h[At(i)] : 0.0; }
// Returns a reference, so a bad row needs an object that outlives the call: the static empty
// vector. Reading it through History then gives 0.0.
const std::vector<double>& Row(const std::vector<std::vector<double>>& h, int row) {
    static const std::vector<double> none;
    return row >= 0 && At(row) < h.size() ? h[At(row)] : none;
}

std::string ParameterEntry(const CurveFitter& cf, int p) {
    char head[32];
    std::snprintf(head, sizeof head, "parameter %i: ", p + 1);
    return head + cf.parametername[At(p)];
}

// The ranges start inverted, at 1e99 and -1e99, so the first ordinary value sets both ends.
void Widen(double v, double& lo, double& hi) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

// The limit for axis titles, in characters. ShortBPName applies it from the end of a name, the
// view's own titles from the start.
constexpr std::size_t kAxisTitle = 29;
constexpr std::size_t kNameLength = 259;

}  // namespace

void ClearCurveFitPlotList(std::shared_ptr<CurveFitPlotItem>& item) {
    // Unlinked from the back so that a long list is not freed by deep recursion.
    while (item) {
        // The follower is moved out first, so the node released by the next assignment has an
        // empty `next` and its destructor goes no further.
        std::shared_ptr<CurveFitPlotItem> rest = std::move(item->next);
        item = std::move(rest);
    }
}

int InitialisePlotList(int npoints, int index, CurveFitPlotItem* item) {
    item->next.reset();
    item->index = index;
    // A negative count is stored as 0, because At would turn it into a huge size for the arrays
    // below. The return value is still the count as passed.
    item->npoints = std::max(npoints, 0);
    item->plothandle = -1;
    item->xname.clear();
    item->yname.clear();
    item->title.clear();
    item->xdata.assign(At(item->npoints), 0.0);
    item->ydata.assign(At(item->npoints), 0.0);
    return npoints;
}

// The end of the name is kept, not the beginning: a 35-character head loses its first 6
// characters.
void ShortBPName(std::string& shortname, const std::string& name) {
    const std::string head = name.substr(0, name.find(':'));
    shortname = head.size() > kAxisTitle ? head.substr(head.size() - kAxisTitle) : head;
}

std::string CurveFitMeasurementName(const CurveFitter& cf, int m) {
    std::string bare;
    CheckVELDOPaths(nullptr, &bare, cf.measurement[At(m)].file, FILEKIND_MEASUREMENT);
    return bare;
}

CurveFitChoices CurveFitAbscissaChoices(const CurveFitter& cf) {
    CurveFitChoices choices{{"iteration index", CF_AXIS_ITERATION}};
    const int n = std::min(cf.nparameters, MAX_NUM_FITPARAMETERS);
    const int nm = std::min(cf.nmeasurements, MAX_NUM_FITMEASUREMENTS);
    for (int p = 0; p < n; ++p) choices.emplace_back(ParameterEntry(cf, p), CF_AXIS_PARAMETER + p);
    for (int m = 0; m < nm; ++m) {
        const int type = cf.measurement[At(m)].type;
        bool earlier = false;
        // Lists a type only at its first measurement. Types 3, 5, 3 give two entries, with the
        // values 203 and 205.
        for (int k = 0; k < m; ++k) earlier = earlier || cf.measurement[At(k)].type == type;
        if (earlier) continue;
        std::string label;
        MeasurementTypeToLabel(type, label);
        choices.emplace_back("All " + label + " measurements (first: " + CurveFitMeasurementName(cf, m) + ")",
                             CF_AXIS_MEASUREMENT + type);
    }
    return choices;
}

CurveFitChoices CurveFitOrdinateChoices(const CurveFitter& cf, int abscissa) {
    CurveFitChoices choices;
    if (abscissa >= CF_AXIS_MEASUREMENT) return choices;
    const int n = std::min(cf.nparameters, MAX_NUM_FITPARAMETERS);
    const int nm = std::min(cf.nmeasurements, MAX_NUM_FITMEASUREMENTS);
    for (int p = 0; p < n; ++p)
        if (CF_AXIS_PARAMETER + p != abscissa) choices.emplace_back(ParameterEntry(cf, p), CF_AXIS_PARAMETER + p);
    for (int m = 0; m < nm; ++m) {
        char head[40];
        std::snprintf(head, sizeof head, "ChiSq of measurement %i: ", m + 1);
        std::string entry = head + CurveFitMeasurementName(cf, m);
        if (entry.size() > kNameLength) entry.resize(kNameLength);
        // Here 200 is followed by the measurement's index, while in the abscissa ring it is
        // followed by a type code. The same number therefore means different things in the two
        // rings.
        choices.emplace_back(entry, CF_AXIS_MEASUREMENT + m);
    }
    if (nm >= 2) {
        choices.emplace_back("Total ChiSq of all measurements", CF_AXIS_TOTAL);
        choices.emplace_back("All ChiSq (of individual measurements, and total)", CF_AXIS_ALL_CHISQ);
    }
    return choices;
}

std::string ColourEscape(int colour) {
    char text[16];
    // The escape literal is split because a hexadecimal escape takes in all hex digits after it:
    // written in one piece, the f of "fg" would become part of the character code. The mask keeps
    // the low 24 bits, so the text has exactly six digits; colour 0xFF gives "fg0000FF".
    std::snprintf(text, sizeof text,
                  "\x1b"
                  "fg%06X",
                  static_cast<unsigned>(colour) & 0xFFFFFFu);
    return text;
}

// Works in a fixed order: the ordinate sets the first half of the title and the y data, the
// abscissa adds the second half and the x data, and only then are the extra chi-square curves
// made, since they copy both from the first item.
CurveFitView BuildCurveFitView(CurveFitter& cf, int abscissa, int ordinate) {
    CurveFitView view;
    ClearCurveFitPlotList(cf.plotlist);
    const CurveFitRunState& run = cf.running;
    // Trials run from 0 to `iteration`, so an index of 4 means five points; -1, with no trial,
    // gives empty curves.
    const int n = std::max(run.iteration + 1, 0);
    cf.plotlist = std::make_shared<CurveFitPlotItem>();
    CurveFitPlotItem& first = *cf.plotlist;
    InitialisePlotList(n, 0, &first);
    view.colours.push_back(1);

    if (abscissa >= CF_AXIS_MEASUREMENT) {
        view.measurementGraph = true;
        view.measurementType = abscissa - CF_AXIS_MEASUREMENT;
        // The first measurement of the type decides the y scale for the whole graph. The plot list
        // keeps its single item of zeros, which is not meant to be drawn in this case.
        for (int m = 0; m < std::min(cf.nmeasurements, MAX_NUM_FITMEASUREMENTS); ++m)
            if (cf.measurement[At(m)].type == view.measurementType) {
                view.yMap = cf.measurement[At(m)].linlog;
                break;
            }
        return view;
    }

    // The ordinate.
    const int nm = std::min(cf.nmeasurements, MAX_NUM_FITMEASUREMENTS);
    // The code ranges stay apart only while the maximum numbers of parameters and measurements are
    // at most 100 each; beyond that, parameter codes would run into 200 and measurement codes into
    // 300.
    if (ordinate >= CF_AXIS_PARAMETER && ordinate < CF_AXIS_PARAMETER + MAX_NUM_FITPARAMETERS) {
        const int p = ordinate - CF_AXIS_PARAMETER;
        for (int i = 0; i < n; ++i) first.ydata[At(i)] = History(Row(run.parameter, p), i);
        first.title = "Curvefit parameter vs. ";
        ShortBPName(first.yname, cf.parametername[At(p)]);
        view.yMap = cf.logarithmic[At(p)] != 0 ? 1 : 0;
    } else if (ordinate >= CF_AXIS_MEASUREMENT && ordinate < CF_AXIS_MEASUREMENT + MAX_NUM_FITMEASUREMENTS) {
        const int m = ordinate - CF_AXIS_MEASUREMENT;
        for (int i = 0; i < n; ++i) first.ydata[At(i)] = History(Row(run.ChiSq, m), i);
        first.title = "Chi-Square vs. ";
        first.yname = CurveFitMeasurementName(cf, m);
        view.yMap = 1;
    } else {
        // Total chi-square is also the first curve of the view with all chi-squares, and the
        // fallback for a code outside the ranges above.
        for (int i = 0; i < n; ++i) first.ydata[At(i)] = History(run.ChiSqTotal, i);
        first.title = ordinate == CF_AXIS_ALL_CHISQ ? "Chi-Square vs. " : "Total Chi-Square vs. ";
        first.yname = "weighted <ChiSq.> of all meas.";
        view.yMap = 1;
    }
    for (double y : first.ydata) Widen(y, view.ymin, view.ymax);

    // The abscissa.
    if (abscissa == CF_AXIS_ITERATION) {
        first.title += "iteration index";
        // The plotted index starts at 0, whereas the results table numbers the same trials from 1.
        for (int i = 0; i < n; ++i) first.xdata[At(i)] = i;
        first.xname = "iteration index";
        view.xMap = 0;
        // xmin and xmax keep their inverted start values here, so they must not be used for an
        // iteration axis.
        view.xIsIteration = true;
    } else {
        const int k = abscissa - CF_AXIS_PARAMETER;
        first.title += "curvefit parameter";
        for (int i = 0; i < n; ++i) {
            first.xdata[At(i)] = History(Row(run.parameter, k), i);
            Widen(first.xdata[At(i)], view.xmin, view.xmax);
        }
        // An abscissa between 1 and 99 gives a negative k. The history read above copes with that,
        // but the name and the scale flag are indexed directly and need this check.
        if (k >= 0 && k < MAX_NUM_FITPARAMETERS) {
            ShortBPName(first.xname, cf.parametername[At(k)]);
            view.xMap = cf.logarithmic[At(k)] != 0 ? 1 : 0;
        }
        view.xIsIteration = false;
    }

    // All chi-squares: a curve per measurement behind the total, each in the next colour.
    if (ordinate == CF_AXIS_ALL_CHISQ && nm >= 2) {
        view.legend.push_back({1, ColourEscape(kleur[1]) + first.yname});
        CurveFitPlotItem* last = &first;
        int colour = 1;
        for (int l = 0; l < nm; ++l) {
            auto item = std::make_shared<CurveFitPlotItem>();
            InitialisePlotList(n, l + 1, item.get());
            for (int i = 0; i < n; ++i) {
                item->ydata[At(i)] = History(Row(run.ChiSq, l), i);
                Widen(item->ydata[At(i)], view.ymin, view.ymax);
            }
            item->xdata = first.xdata;
            item->xname = first.xname;
            item->title = first.title;
            item->yname = CurveFitMeasurementName(cf, l);
            // Runs through 2 to 15 and then back to 1, leaving out 0. The first measurement gets
            // colour 2, the fourteenth 15, and the fifteenth shares colour 1 with the total.
            colour = colour >= 15 ? 1 : colour + 1;
            view.colours.push_back(colour);
            view.legend.push_back({colour, ColourEscape(kleur[At(colour)]) + item->yname});
            // The list owns the new item from here on, which keeps the plain pointer `last` valid
            // after the local shared pointer is gone.
            last->next = item;
            last = item.get();
        }
    }

    view.xTitle = first.xname.substr(0, kAxisTitle);
    // Cuts from the end, so the 30-character text for the total loses its final full stop. Names
    // already shortened by ShortBPName pass unchanged.
    view.yTitle = first.yname.substr(0, kAxisTitle);
    const CurveFitPlotItem* tail = &first;
    while (tail->next) tail = tail->next.get();
    view.graphTitle = tail->title;
    return view;
}
