// The provenance of a curve of the characteristics, recording, script and curve-fitting graphs:
// the simulation, batch step, measurement, recording or list item that owns the plot, and its text.
#include "graphs/curve_identification_panel.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "graphs/curve_identification_parts_panel.h"
#include "model/curve_math.h"
#include "model/ids_aspanel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_curvefitplotpanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_qepanel.h"
#include "model/ids_recresultpanel.h"
#include "model/ids_scriptplotpanel.h"
#include "model/measurement.h"
#include "model/panels.h"
#include "model/recorder.h"
#include "model/simulation_record.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

using namespace curve_identification;

// Finds who owns a plot handle and describes that owner in words. FindCurveData calls FindOwner,
// which picks the store by panel and control, searches the simulation records before the
// measurements, and returns an Owner with an outcome code and the point as the graph shows it.
// ProvenanceText then chooses its wording by that outcome alone, so the outcome and the matching
// pointer or item must be set together. Display settings such as the current mode or the abscissa
// are read from the panel at the time of the call. The two lookups here stand in for lists held
// elsewhere and may be null.
PlotListLookup scriptPlotLookup = nullptr;
PlotListLookup curveFitPlotLookup = nullptr;

namespace {

// Turns a frequency into an angular frequency for the conductance-over-omega graph.
constexpr double kTwoPi = 6.283185307179586;

// The owner of a plot and its point.
struct Owner {
    // This start value survives when the control is not one of the graphs handled for its panel,
    // which differs from CURVE_NOT_FOUND, where the graph is known but the search failed.
    int outcome = CURVE_NOTHING;
    // Both pointers look into the global lists and own nothing, so an Owner must not outlive the
    // record or measurement it points to.
    const SimulationRecord* record = nullptr;
    const Measurement* measurement = nullptr;
    // Holds the list item of a script or curve-fitting plot; for a recombination curve its xname
    // carries the title instead.
    PlotListPoint item;
    double x = 0.0, y = 0.0;
    // Extra values for graphs whose axes do not show them: the voltage for the doping profile, the
    // frequency for the Nyquist plot. Elsewhere they stay 0.
    double voltage = 0.0, frequency = 0.0;
};

// Walks the linked list from the first record and returns the first one whose handle, as chosen by
// `pick`, equals the plot; null when the list is empty or nothing matches. The list keeps
// ownership.
template <typename Pick>
const SimulationRecord* FindRecord(int plotHandle, Pick pick) {
    for (const SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get())
        if (pick(*r) == plotHandle) return r;
    return nullptr;
}

template <typename Pick>
const Measurement* FindMeasurement(int plotHandle, int type, Pick pick) {
    for (const Measurement* m = &eerstemeting; m != nullptr; m = m->next.get()) {
        // A negative listindex marks the end of the used entries, so the walk stops here even if
        // another node follows.
        if (m->listindex < 0) break;
        // Hidden measurements and those of another type are skipped before `pick` looks at their
        // data.
        if (m->show == 0 || m->type != type) continue;
        const int handle = pick(*m);
        // The first test keeps a measurement without a plot from matching when the caller passes
        // that same marker value as its handle.
        if (handle != MEAS_NOT_PLOTTED && handle == plotHandle) return m;
    }
    return nullptr;
}

// Applies the panel's current mode to a point that is already filled in. For a current of -15 and
// a Jsc of 30, mode 1 gives -0.5 and mode 2 gives 15; other modes leave the point alone. Both
// modes need Jsc, so without a determined one the point becomes 0, 0.
void IvConversion(Owner& o, double Jsc, bool determined) {
    const int mode = IntValue(ivpanelhandle, IVPANEL_CURRENT_MODE);
    if (mode != 1 && mode != 2) return;
    if (!determined) {
        o.x = o.y = 0.0;
        return;
    }
    o.y = mode == 1 ? o.y / Jsc : o.y + Jsc;
}

// The QE value of point i as the ordinate mode shows it; `x` the abscissa in use over the curve.
double QeValue(int mode, const std::vector<double>& qe, const std::vector<double>& hv, const std::vector<double>& x,
               int n, int i) {
    // With y = 80 and e = 2, mode 1 gives 0.64, mode 2 gives 1.6, mode 3 gives 2.56, mode 5 gives
    // 0.8 and mode 9 gives 0.4. Modes not listed return y unscaled.
    const double y = At(qe, i), e = At(hv, i);
    switch (mode) {
        case 1: return 0.0001 * y * y;
        case 2: return 0.01 * e * y;
        case 3: return 0.0001 * e * e * y * y;
        case 5: return 0.01 * y;
        case 6: {
            // Normalising needs the maximum over the first n points, not just point i: a value of
            // 40 on a curve that peaks at 80 gives 0.5. The very low start value lets ordinary
            // data replace it at the first point.
            double qmax = -1e99;
            for (int k = 0; k < n; ++k) qmax = std::max(qmax, At(qe, k));
            return y / qmax;
        }
        case 7:
        case 8: {
            // The graph shows the derivative of the whole curve against the abscissa in use.
            const int m = std::min({n, static_cast<int>(qe.size()), static_cast<int>(x.size())});
            // m is the shortest of the point count and the two arrays, so the differentiation
            // stays inside both; a point outside that range reads as 0, as At does.
            if (m <= 0 || i < 0 || i >= m) return 0.0;
            // A derivative at one point depends on its neighbours, so the whole curve is
            // differentiated into a temporary array and one element is taken from it.
            std::vector<double> d(static_cast<std::size_t>(m));
            MathDifferentiate(d.data(), x.data(), qe.data(), m);
            return 0.01 * d[static_cast<std::size_t>(i)];
        }
        case 9: return 0.01 * y / e;
        default: return y;
    }
}

// Each panel branch follows the same pattern: choose the handle field for the control, try the
// records, then the measurements where the panel has them, and otherwise report CURVE_NOT_FOUND.
// Coordinates are converted here to what the graph displays, so the callers print them as they
// are.
Owner FindOwner(int panel, int control, int plotHandle, int point) {
    Owner o;
    auto fromRecord = [&](const SimulationRecord* r, const std::vector<double>& x, const std::vector<double>& y) {
        // A provisional outcome: the block at the end of FindOwner replaces it with batch, fit or
        // single shot.
        o.outcome = CURVE_IDENTIFIED;
        o.record = r;
        o.x = At(x, point);
        o.y = At(y, point);
    };
    auto fromMeasurement = [&](const Measurement* m, const std::vector<double>& x, const std::vector<double>& y) {
        o.outcome = CURVE_MEASURED;
        o.measurement = m;
        o.x = At(x, point);
        o.y = At(y, point);
    };
    if (panel == ivpanelhandle) {
        if (control == IVPANEL_GRAPH) {
            if (const SimulationRecord* r = FindRecord(plotHandle, [](const auto& r) { return r.ivplothandle; })) {
                fromRecord(r, r->iv_as, r->ivcurrent);
                // Must come after fromRecord, because it rewrites the ordinate that fromRecord has
                // just stored.
                IvConversion(o, r->ivparameters.Jsc, r->ivparameters.Jscvalid != 0);
            } else if (const Measurement* m = FindMeasurement(plotHandle, MEAS_IV, [](const Measurement& m) {
                           return m.ivmeasdata ? m.ivmeasdata->plothandle : MEAS_NOT_PLOTTED;
                       })) {
                fromMeasurement(m, m->ivmeasdata->V, m->ivmeasdata->J);
                IvConversion(o, m->ivmeasdata->ivparameters.Jsc, m->ivmeasdata->ivparameters.Jscvalid != 0);
            } else {
                o.outcome = CURVE_NOT_FOUND;
            }
        } else if (control == IVPANEL_RECOMBINATION_GRAPH) {
            // The recombination curves are looked up in the current record alone, not in the whole
            // list.
            const SimulationRecord* r = pointer_naar_huidige;
            if (r == nullptr) {
                o.outcome = CURVE_NOT_FOUND;
                return o;
            }
            struct Curve {
                int handle;
                const std::vector<double>* y;
                // Scales the stored array to the plotted ordinate: with a factor of 0.1 a stored 5
                // is reported as 0.5.
                double factor;
                const char* title;
            };
            // Each row ties a plot handle to its array, factor and title, so a new curve of this
            // graph needs just one more row and a larger array size. The rows hold pointers into
            // the record's own vectors.
            const std::array<Curve, 9> curves = {
                Curve{r->ivbulkplothandle, &r->ivbulk, 0.1,
                      "total bulk recombination current\n(integrated over all bulk layers)\nJrec,bulk (V)"},
                Curve{r->recSRHplothandle, &r->recSRH, 0.1,
                      "total SRH recombination current\n(integrated over all bulk layers)\nJrec,SRH (V)"},
                Curve{r->recRadiativeplothandle, &r->recRadiative, 0.1,
                      "total radiative recombination current\n(integrated over all bulk layers)\nJrec,Radiative (V)"},
                Curve{r->recAugerplothandle, &r->recAuger, 0.1,
                      "total Auger recombination current\n(integrated over all bulk layers)\nJrec,Auger (V)"},
                Curve{r->ivleftcontactplothandle, &r->ivleftcontact, 1.0,
                      "surface recombination current at n-contact:\nJncont (V)"},
                Curve{r->ivrightcontactplothandle, &r->ivrightcontact, 1.0,
                      "surface recombination current at p-contact:\nJpcont (V)"},
                Curve{r->ivifrplothandle, &r->ivifr, 0.1,
                      "interface recombination current (all interfaces):\nJifr (V)"},
                Curve{r->TotalRecplothandle, &r->TotalRec, 1.0,
                      "total recombination current\n(all layers,contacts and interfaces)\nJtotal_rec (V)"},
                Curve{r->TotalGenplothandle, &r->TotalGen, 1.0,
                      "total generation current\n(but not IPV)\nJtotal_gen (V)"}};
            o.outcome = CURVE_RECOMBINATION;
            o.record = r;
            // The nine curves share one voltage axis, so x can be set before the matching row is
            // known.
            o.x = At(r->rec_v_as, point);
            for (const Curve& c : curves)
                if (c.handle == plotHandle) {
                    o.item.xname = c.title;  // the provenance text of these curves is their title
                    o.y = At(*c.y, point) * c.factor;
                    break;
                }
        }
    } else if (panel == cvpanelhandle) {
        int slot = -1;
        // A pointer to the handle field lets one search serve the four graphs. `slot` has to agree
        // with it, because it selects the data arrays below and also indexes the measurement's
        // plothandle array.
        int SimulationRecord::*handle = nullptr;
        switch (control) {
            case CVPANEL_CAPACITANCE: slot = 0, handle = &SimulationRecord::cvcapplothandle; break;
            case CVPANEL_CONDUCTANCE: slot = 1, handle = &SimulationRecord::cvconplothandle; break;
            case CVPANEL_MOTT_SCHOTTKY: slot = 2, handle = &SimulationRecord::cvMottplothandle; break;
            case CVPANEL_DOPING: slot = 3, handle = &SimulationRecord::cvNplothandle; break;
            default: return o;
        }
        if (const SimulationRecord* r = FindRecord(plotHandle, [&](const auto& r) { return r.*handle; })) {
            switch (slot) {
                case 0: fromRecord(r, r->cv_as, r->cvcap); break;
                case 1: fromRecord(r, r->cv_as, r->cvcon); break;
                case 2: fromRecord(r, r->cv_as, r->cvMott); break;
                default:
                    // The doping profile has two possible abscissas, and the control decides which
                    // array was plotted for a simulation.
                    fromRecord(r, IntValue(panel, CVPANEL_DOPING_ABSCISSA) == 1 ? r->cvW : r->cvx, r->cvN);
                    // Neither axis of this graph is the voltage, so it is kept apart for the point
                    // text.
                    o.voltage = At(r->cv_as, point);
                    break;
            }
        } else if (const Measurement* m = FindMeasurement(plotHandle, MEAS_CV, [&](const Measurement& m) {
                       return m.cvmeasdata ? m.cvmeasdata->plothandle[static_cast<std::size_t>(slot)]
                                           : MEAS_NOT_PLOTTED;
                   })) {
            const CVMeasData& d = *m->cvmeasdata;
            switch (slot) {
                case 0: fromMeasurement(m, d.V, d.C); break;
                case 1: fromMeasurement(m, d.V, d.G); break;
                case 2: fromMeasurement(m, d.V, d.Mott); break;
                default:
                    fromMeasurement(m, d.W, d.Napp);
                    o.voltage = At(d.V, point);
                    break;
            }
        } else {
            o.outcome = CURVE_NOT_FOUND;
        }
    } else if (panel == cfpanelhandle) {
        int slot = -1;
        // Works as in the C-V branch: field pointer and slot must describe the same graph.
        int SimulationRecord::*handle = nullptr;
        switch (control) {
            case CFPANEL_CAPACITANCE: slot = 0, handle = &SimulationRecord::cfcapplothandle; break;
            case CFPANEL_CONDUCTANCE: slot = 1, handle = &SimulationRecord::cfconplothandle; break;
            case CFPANEL_CONDUCTANCE_OVER_OMEGA: slot = 2, handle = &SimulationRecord::cfGomegaplothandle; break;
            case CFPANEL_NYQUIST: slot = 3, handle = &SimulationRecord::cfZplothandle; break;
            default: return o;
        }
        if (const SimulationRecord* r = FindRecord(plotHandle, [&](const auto& r) { return r.*handle; })) {
            switch (slot) {
                case 0: fromRecord(r, r->cf_as, r->cfcap); break;
                case 1: fromRecord(r, r->cf_as, r->cfcon); break;
                case 2:
                    // Called for the outcome, the record and the frequency; the ordinate it stores
                    // is replaced on the next line.
                    fromRecord(r, r->cf_as, r->cfcon);
                    // Simulations store the conductance itself, so the division by omega is done
                    // here. At 1000 Hz omega is about 6283, and a conductance of 0.006283 gives
                    // about 1e-6.
                    o.y = At(r->cfcon, point) / (kTwoPi * At(r->cf_as, point));
                    break;
                default:
                    fromRecord(r, r->cfZre, r->cfZim);
                    // Both axes are impedance parts here, so the frequency of the point is kept
                    // separately.
                    o.frequency = At(r->cf_as, point);
                    break;
            }
        } else if (const Measurement* m = FindMeasurement(plotHandle, MEAS_CF, [&](const Measurement& m) {
                       return m.cfmeasdata ? m.cfmeasdata->plothandle[static_cast<std::size_t>(slot)]
                                           : MEAS_NOT_PLOTTED;
                   })) {
            const CfMeasData& d = *m->cfmeasdata;
            switch (slot) {
                case 0: fromMeasurement(m, d.f, d.C); break;
                case 1: fromMeasurement(m, d.f, d.G); break;
                // Measurements hold this quotient in an array of their own, so no division is
                // needed.
                case 2: fromMeasurement(m, d.f, d.G_w); break;
                default:
                    fromMeasurement(m, d.ReZ, d.ImZ);
                    o.frequency = At(d.f, point);
                    break;
            }
        } else {
            o.outcome = CURVE_NOT_FOUND;
        }
    } else if (panel == qepanelhandle) {
        if (control != QEPANEL_GRAPH) return o;
        const int abscissa = IntValue(panel, QEPANEL_PLOT_ABSCISSA);
        const int mode = IntValue(panel, QEPANEL_QUANTITY);
        if (const SimulationRecord* r = FindRecord(plotHandle, [](const auto& r) { return r.qeplothandle; })) {
            // This choice affects x and the derivative modes; the energy factor in QeValue comes
            // from hv_as whatever the abscissa is.
            const std::vector<double>& x = abscissa == 0 ? r->hv_as : r->qe_as;
            fromRecord(r, x, r->qe);
            // Overwrites the raw value from fromRecord with the one for the chosen quantity. The
            // number of completed points limits the search for the maximum and the derivative.
            o.y = QeValue(mode, r->qe, r->hv_as, x, r->requests[REQUEST_QE].ndone, point);
        } else if (const Measurement* m = FindMeasurement(plotHandle, MEAS_QE, [](const Measurement& m) {
                       return m.qemeasdata ? m.qemeasdata->plothandle : MEAS_NOT_PLOTTED;
                   })) {
            const QEMeasData& d = *m->qemeasdata;
            const std::vector<double>& x = abscissa == 0 ? d.hv : d.lambda;
            fromMeasurement(m, x, d.IQE);
            o.y = QeValue(mode, d.IQE, d.hv, x, m->npoints, point);
        } else {
            o.outcome = CURVE_NOT_FOUND;
        }
    } else if (panel == recresultpanelhandle) {
        if (control != RECRESULTPANEL_GRAPH) return o;
        if (const SimulationRecord* r = FindRecord(plotHandle, [](const auto& r) { return r.recordplothandle; })) {
            fromRecord(r, r->recordas, r->recordplot);
            // Starts below the lowest accepted value, -1. With a lower setting the outcome stays
            // CURVE_IDENTIFIED and the curve is described at the end like an ordinary simulation.
            int abscissa = -2;
            ui::GetCtrlVal(panel, RECRESULTPANEL_ABSCISSA, abscissa);
            if (abscissa >= -1) o.outcome = CURVE_RECORDING;
        } else {
            o.outcome = CURVE_NOT_FOUND;
        }
    } else if (panel == ASpanelhandle) {
        if (control != ASPANEL_GRAPH) return o;
        if (const SimulationRecord* r = FindRecord(plotHandle, [](const auto& r) { return r.ASplothandle; })) {
            fromRecord(r, r->AS_as, r->AS_plot);
        } else if (const Measurement* m = FindMeasurement(plotHandle, MEAS_CF, [](const Measurement& m) {
                       // Entry 4 belongs to this graph; entries 0 to 3 of the same array serve the
                       // four C-f graphs.
                       return m.cfmeasdata ? m.cfmeasdata->plothandle[4] : MEAS_NOT_PLOTTED;
                   })) {
            // The graph draws a measurement from the same pair of arrays as a simulation.
            fromMeasurement(m, m->cfmeasdata->AS_as, m->cfmeasdata->AS_plot);
        } else {
            o.outcome = CURVE_NOT_FOUND;
        }
    } else if (panel == scriptplotpanelhandle) {
        if (control != SCRIPTPLOTPANEL_GRAPH) return o;
        // The null test must come first, since no lookup may be registered. The lookup fills
        // o.item, from which the coordinates are then copied.
        if (scriptPlotLookup != nullptr && scriptPlotLookup(plotHandle, point, o.item)) {
            o.outcome = CURVE_SCRIPT;
            o.x = o.item.x;
            o.y = o.item.y;
        } else {
            o.outcome = CURVE_NOT_FOUND;
        }
    } else if (panel == curvefitplotpanelhandle) {
        if (control != CURVEFITPLOTPANEL_GRAPH) return o;
        if (curveFitPlotLookup != nullptr && curveFitPlotLookup(plotHandle, point, o.item)) {
            o.outcome = CURVE_FIT_DATA;
            o.x = o.item.x;
            o.y = o.item.y;
        } else {
            o.outcome = CURVE_NOT_FOUND;
        }
    }
    // Refines plain simulations and leaves measured, recorded and list curves as they are. The
    // record is set here, because fromRecord assigns it together with this outcome.
    if (o.outcome == CURVE_IDENTIFIED) {
        const SimulationRecord& r = *o.record;
        // Batch is tested before fit, so a record with both kinds of parameters is described as a
        // batch. A batch over definition files counts even with no batch parameters.
        if (r.numberofbatchparameters >= 1 || r.deffilebatch == 1)
            o.outcome = CURVE_BATCH;
        else if (r.numberoffitparameters >= 1)
            o.outcome = CURVE_FIT_SIMULATION;
        else
            o.outcome = CURVE_SINGLE_SHOT;
    }
    return o;
}

// The name of a batch parameter: its text up to the first colon.
std::string ParameterName(const std::string& text) { return text.substr(0, text.find(':')); }

// The flag on parameter i ties it to the one before it. Indexes outside the table give false,
// which ends the backward walk in RecordingText at -1.
bool Simultaneous(int i) {
    return i >= 0 && i < MAX_NUM_BATCHPARAMETERS &&
           resultsofrecording.batchdef.bp[static_cast<std::size_t>(i)].simultaneous != 0;
}

// One recorded curve runs through many batch steps, so parameters that change along it cannot be
// given one value. The text marks those as "several values" and prints the full line for the
// others.
void RecordingText(const SimulationRecord& r, std::string& text) {
    int a = -2;
    ui::GetCtrlVal(recresultpanelhandle, RECRESULTPANEL_ABSCISSA, a);
    ui::Fmt(text, "%s<Batch simulation %i: %i param., %i steps of %i", r.simulationnumber, r.numberofbatchparameters,
            r.recordpoints, r.batchtotalnumberofsteps);
    if (a == -1) {
        text += "\nSeveral Definition files";
        // An abscissa of -1 stands for the definition files. If parameter 0 runs together with
        // them, the loop below continues as if it were the abscissa, so that its group is marked
        // too.
        if (Simultaneous(0)) a = 0;
    } else if (r.deffilebatch != 0) {
        // Steps back while the parameters are tied to their predecessors. With a = 1 and flags 0
        // and 1 set, j ends at -1 and the files vary along the curve; with flag 0 clear it stops
        // at 0 and one file applies.
        int j = a;
        while (j >= 0 && Simultaneous(j)) --j;
        if (j < 0)
            text += "\nSeveral Definition files";
        else
            text += "\nDefinition file: " + r.deffilename;
    }
    const int n = std::clamp(r.numberofbatchparameters, 0, MAX_NUM_BATCHPARAMETERS);
    // Parameter i varies with the abscissa when the flags on all steps between them are set. For a
    // = 1 and flags 0, 1, 1, 0, parameters 0 to 2 get "several values" and parameter 3 keeps its
    // line.
    for (int i = 0; i < n; ++i) {
        bool together = false;
        if (a >= 0) {
            together = true;
            if (i < a) {
                for (int k = i + 1; k <= a; ++k) together = together && Simultaneous(k);
            } else if (i > a) {
                for (int k = a + 1; k <= i; ++k) together = together && Simultaneous(k);
            }
        }
        const std::string& line = r.batchparameterstrings[static_cast<std::size_t>(i)];
        if (together)
            text.append("\n").append(ParameterName(line)).append(": several values");
        else
            text += "\n" + line;
    }
    // With a batch over definition files the file was already mentioned above, so it is added here
    // just for the other case.
    if (r.deffilebatch == 0) text += "\n---\nDefinition file: " + r.deffilename;
}

// Relies on FindOwner for its pointers: the record cases dereference o.record and the measured
// case o.measurement without a test.
void ProvenanceText(const Owner& o, std::string& text) {
    switch (o.outcome) {
        case CURVE_SINGLE_SHOT:
            ui::Fmt(text, "%s<Single shot simulation # %i\n%s", o.record->simulationnumber, o.record->starttime);
            text += "\nDefinition file: " + o.record->deffilename;
            break;
        case CURVE_BATCH: {
            const SimulationRecord& r = *o.record;
            ui::Fmt(text, "%s<Batch simulation %i: %i param., step %i/%i", r.simulationnumber,
                    r.numberofbatchparameters, r.batchstepnumber, r.batchtotalnumberofsteps);
            if (r.deffilebatch != 0) text += "\nDefinition file: " + r.deffilename;
            // The clamp keeps the index between 0 and MAX_NUM_BATCHPARAMETERS - 1, whatever count
            // the record holds.
            for (int i = 0; i < std::clamp(r.numberofbatchparameters, 0, MAX_NUM_BATCHPARAMETERS); ++i)
                text += "\n" + r.batchparameterstrings[static_cast<std::size_t>(i)];
            if (r.deffilebatch == 0) text += "\n---\nDefinition file: " + r.deffilename;
            break;
        }
        case CURVE_MEASURED: {
            const Measurement& m = *o.measurement;
            // The index counts from 0 and the text from 1, so typeindex 0 reads "Measurement 1".
            ui::Fmt(text, "%s<%s %i", "Measurement", m.typeindex + 1);
            std::string drive, directory, file;
            ui::SplitPath(m.filename, drive, directory, file);
            int day = 0, month = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
            // The call takes month before day, while the text below puts the day first; keep the
            // two orders apart.
            ui::GetFileDate(m.filename, month, day, year);
            ui::GetFileTime(m.filename, hours, minutes, seconds);
            text += "\nfile: " + file;
            ui::Fmt(text, "%s[a]<\ndate: %i-%i-%i, %i:%i:%i", day, month, year, hours, minutes, seconds);
            break;
        }
        case CURVE_RECOMBINATION: text = o.item.xname; break;
        case CURVE_RECORDING: RecordingText(*o.record, text); break;
        case CURVE_SCRIPT:
            text = "script data:";
            text += "\nx-data: " + o.item.xname;
            text += "\ny-data: " + o.item.yname;
            break;
        case CURVE_FIT_SIMULATION: {
            const SimulationRecord& r = *o.record;
            ui::Fmt(text, "%s<Curve fitting %i: %i param., step %i/%i", r.simulationnumber, r.numberoffitparameters,
                    r.fitstepnumber + 1, r.fittotalnumberofsteps);
            for (int i = 0; i < std::clamp(r.numberoffitparameters, 0, MAX_NUM_FITPARAMETERS); ++i)
                text += "\n" + r.fitparameterstrings[static_cast<std::size_t>(i)];
            if (r.fixedparameter != 0) text += "\nFixed: " + r.fixedparameterline;
            text += "\nDefinition file: " + r.deffilename;
            break;
        }
        case CURVE_FIT_DATA:
            text = "curvefitting data:";
            text += "\nx-data: " + o.item.xname;
            text += "\ny-data: " + o.item.yname;
            break;
        // Covers both CURVE_NOTHING and CURVE_NOT_FOUND; IdentifyCurve replaces this text with its
        // own.
        default: text = "No data found for the curve clicked"; break;
    }
}

}  // namespace

// For "d[um]" the brackets are at 1 and 4, so two characters are copied and the result is "(um)".
// Empty brackets give "()", which is not the same as the empty result for a name without a pair.
std::string UnitFromParameterName(const std::string& name) {
    const std::size_t open = name.find('[');
    if (open == std::string::npos) return {};
    const std::size_t close = name.find(']', open + 1);
    if (close == std::string::npos) return {};
    std::string unit = "(";
    unit.append(name, open + 1, close - open - 1);
    return unit += ")";
}

int FindCurveData(int panel, int control, int plotHandle, int pointIndex, std::string& curveText,
                  const std::string& xAxisName, const std::string& yAxisName, std::string& pointText) {
    // The curve text starts afresh, while the point text is only appended to, so the caller must
    // pass in what should stand before it.
    curveText.clear();
    const Owner o = FindOwner(panel, control, plotHandle, pointIndex);
    ProvenanceText(o, curveText);
    // The Nyquist plot and the doping profile need their own layout, because they add the
    // frequency or the voltage that their axes lack.
    if (panel == cfpanelhandle && control == CFPANEL_NYQUIST) {
        ui::Fmt(pointText, "%s[a]<point # %i: ", pointIndex);
        ui::Fmt(pointText, "%s[a]<%f[w13p4e2] %s", o.x, xAxisName);
        ui::Fmt(pointText, "%s[a]<\n                 %f[w13p4e2] %s", o.y, yAxisName);
        ui::Fmt(pointText, "%s[a]<\n                 %f[w13p4e2] f (Hz)", o.frequency);
    } else if (panel == cvpanelhandle && control == CVPANEL_DOPING) {
        ui::Fmt(pointText, "%s[a]<point # %i (at V = %f Volt)", pointIndex, o.voltage);
        ui::Fmt(pointText, "%s[a]<\n%f[w13p4e2] %s", o.x, xAxisName);
        ui::Fmt(pointText, "%s[a]<\n%f[w13p4e2] %s", o.y, yAxisName);
    } else if (panel == curvefitplotpanelhandle && control == CURVEFITPLOTPANEL_GRAPH) {
        // On this graph only the units are printed after the coordinates, taken from the bracketed
        // part of the axis names.
        AppendPoint(pointText, pointIndex, o.x, UnitFromParameterName(xAxisName), o.y,
                    UnitFromParameterName(yAxisName));
    } else {
        AppendPoint(pointText, pointIndex, o.x, xAxisName, o.y, yAxisName);
    }
    return o.outcome;
}
