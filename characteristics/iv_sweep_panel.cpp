// What the I-V sweep shows on the panels.
#include "characteristics/iv_sweep_panel.h"

#include <cstdio>

#include <cmath>
#include <string>

#include "characteristics/curve_names.h"
#include "characteristics/iv_modes_panel.h"
#include "characteristics/iv_panel.h"
#include "characteristics/iv_parameters_panel.h"
#include "graphs/axes.h"
#include "graphs/iv_display.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_ivpanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "ui/format.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// Status lines of the energy-band panel and the small-signal panel that name the point under way.
constexpr int kEbPointStatus = 9;
// The sweep and the retries write these two lines on both panels, so a later text replaces an
// earlier one.
constexpr int kAcPointStatus = 25;

// Any nonzero control value becomes 1, so the result can be used as a plain flag.
int Switch(int control) {
    int v = 0;
    ui::GetCtrlVal(ivpanelhandle, control, v);
    return v != 0 ? 1 : 0;
}

int Plot(int graph, const double* x, const double* y, int k, int colour) {
    return ui::PlotXY(ivpanelhandle, graph, x, y, k, ui::FAT_LINE, ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, colour);
}

}  // namespace

// Takes voltages in the solver's sign and multiplies each by signV for display: with signV = -1, a
// point at -0.5 V in a sweep from -0.2 to -0.8 V reads "from 0.200 to 0.800 Volt: V = 0.500 Volt".
void ShowIVPointStatus(double start, double stop, double v) {
    if (SuppressDisplayUpdating != 0) return;
    const int s = zonnecel.signV;
    const std::string text =
        ui::Format("%s< iv from %f[p3] to %f[p3] Volt: V = %f[w7p3] Volt", start * s, stop * s, v * s);
    ui::SetCtrlVal(ebpanelhandle, kEbPointStatus, text);
    ui::SetCtrlVal(acpanelhandle, kAcPointStatus, text);
}

void ShowPointRetry(const std::string& text) {
    // This branch comes before the test of SuppressDisplayUpdating, so without windows a retry is
    // reported even while the display is suppressed.
    if (ui::Headless() != nullptr) {
        // Progress is no message to answer: where messages are popups it goes to the terminal only.
        if (ErrorMessageMode == 0)
            std::fprintf(stderr, "veldo: Progress of the calculation: %s\n", text.c_str());
        else
            VELDOErrorMessage("Progress of the calculation", text);
        return;
    }
    if (SuppressDisplayUpdating != 0) return;
    ui::SetCtrlVal(ebpanelhandle, kEbPointStatus, text);
    ui::SetCtrlVal(acpanelhandle, kAcPointStatus, text);
    // Lets the panels repaint now; otherwise the text could stay unseen while the calculation
    // keeps the thread busy.
    ui::ProcessDrawEvents();
}

// The two flags ask about opposite carriers: (1, 1) gives "p" at the left contact and "n" at the
// right one.
void LabelMinorityCurrentSwitches(int leftIsHoles, int rightIsElectrons) {
    ui::SetCtrlAttribute(
        ivpanelhandle, IVPANEL_SHOW_LEFT_CONTACT, ui::ATTR_LABEL_TEXT,
        leftIsHoles ? "At left contact (minority carrier = p)" : "At left contact (minority carrier = n)");
    ui::SetCtrlAttribute(
        ivpanelhandle, IVPANEL_SHOW_RIGHT_CONTACT, ui::ATTR_LABEL_TEXT,
        rightIsElectrons ? "At right contact (minority carrier = n)" : "At right contact (minority carrier = p)");
}

// Needs the current record already filled, since the parameters and the recombination curves come
// from it. The plotted current is built in w.i_as, which is overwritten, while w.dcstroom stays as
// it was. With k = 0 no curve is drawn.
void ShowIVResults(IVWorkArrays& w, int k, int found) {
    SimulationRecord& record = *pointer_naar_huidige;
    const int iv = ivpanelhandle;
    if (k >= 1) ShowSimulatedIVParameters(found);
    if (found != 0) {
        const std::string name = MakeShortcurvename(record);
        ui::InsertListItem(iv, IVPANEL_SIMULATED_CURVES, -1, name, name);
        // The name serves as label and value, so the new entry is found again by its value.
        // Setting the index from code raises no commit event, hence the direct call of the
        // handler.
        int index = -1;
        ui::GetIndexFromValue(iv, IVPANEL_SIMULATED_CURVES, index, name);
        ui::SetCtrlIndex(iv, IVPANEL_SIMULATED_CURVES, index);
        SelectSimulatedIVParameters(iv, IVPANEL_SIMULATED_CURVES, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    ui::SetAxisRange(iv, IVPANEL_GRAPH, ui::XAXIS, ui::AUTOSCALE, 0.0, 1.0);
    ui::SetAxisRange(iv, IVPANEL_GRAPH, ui::YAXIS, ui::AUTOSCALE, 0.0, 1.0);

    const IVParameterSet& p = record.ivparameters;
    if (k >= 1) {
        int mode = 0;
        ui::GetCtrlVal(iv, IVPANEL_CURRENT_MODE, mode);
        const int absoluteJ = Switch(IVPANEL_ABSOLUTE_J);
        bool filled = true;
        for (int i = 0; i < k; ++i) {
            double value = w.dcstroom[i];
            if (mode == 1 || mode == 2) {
                // Tested before Jsc is used. The answer is the same for every point, so an
                // undetermined Jsc ends the loop at the first one and no curve is plotted.
                if (p.Jscvalid == 0) {
                    filled = false;
                    break;
                }
                // With Jsc = 30 and a current of -30, mode 1 gives -1 and mode 2 gives 0; the
                // absolute value is taken only after this conversion.
                value = mode == 1 ? w.dcstroom[i] / p.Jsc : p.Jsc + w.dcstroom[i];
            }
            w.i_as[i] = absoluteJ ? std::fabs(value) : value;
        }
        if (filled) {
            int flag = 0;
            SetAutoYaxisScalingWithPrecaution(iv, IVPANEL_GRAPH, w.i_as.data(), k, 1e-15, &flag);
            record.ivplothandle = Plot(IVPANEL_GRAPH, w.v_as.data(), w.i_as.data(), k, kl);
        }
        // Rebuilt on each call, so a warning from an earlier curve disappears when direct mode is
        // chosen or Jsc was determined without extrapolation.
        J_ModeWarningText.clear();
        if (mode > 0) {
            if (p.Jscvalid == 0)
                J_ModeWarningText +=
                    "Last simulation: Jsc was not determined:"
                    "\n  thus (J/Jsc) or (J+Jsc) plot is not drawn"
                    "\n  choose direct J-mode to show last simulation";
            if (p.Jscextrapolated == 1)
                J_ModeWarningText += "\n\nThe last simulated Jsc-value was obtained by extrapolation !";
        }
        const bool warning = !J_ModeWarningText.empty();
        ui::SetCtrlAttribute(iv, IVPANEL_MODE_WARNING, ui::ATTR_VISIBLE, warning ? 1 : 0);
        ui::SetCtrlAttribute(iv, IVPANEL_MODE_WARNING, ui::ATTR_DIMMED, warning ? 0 : 1);
    }
    IlluminationMessage(iv, wp.dark);
    if (k >= 1) {
        // Index -1 deletes all plots of the graph, so the previous sweep's components do not
        // remain under the new ones.
        ui::DeleteGraphPlot(iv, IVPANEL_RECOMBINATION_GRAPH, -1, false);
        ui::SetAxisRange(iv, IVPANEL_RECOMBINATION_GRAPH, ui::XAXIS, ui::AUTOSCALE, 0.0, 1.0);
        ui::SetAxisRange(iv, IVPANEL_RECOMBINATION_GRAPH, ui::YAXIS, ui::AUTOSCALE, 0.0, 1.0);
        DrawRecombinationCurves(record, k);
    }
}
