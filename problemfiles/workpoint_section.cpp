// The working point section of a definition file: side of illumination, front optics, series
// resistance, shunt conductance and the voltage and current references.
#include <string>

#include "control/workpoint_panel.h"
#include "model/ids_actiepanel.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "problemfiles/definition_internal.h"
#include "ui/ui.h"

namespace deffile {

namespace {

template <typename T>
void PanelValue(int panel, int control, T& value) {
    if (ui::PanelExists(panel) && ui::ControlExists(panel, control)) ui::GetCtrlVal(panel, control, value);
}

}  // namespace

bool ReadWorkPointLine(Reader& r, bool& recognised) {
    Scratch& s = r.s;
    CellDefinition& cell = s.input.cellParas;
    if (r.Begins("illuminated")) {
        recognised = true;
        s.illuminatedfrom = r.HoldsAnywhere("left") ? 0 : 1;
    }
    auto fraction = [&](double& value) {
        double v = value;
        if (!r.Real(v)) return false;
        if (!(v >= 0.0 && v <= 1.0)) return r.Refuse("an internal Rfront or Tfront outside 0 to 1");
        value = v;
        return true;
    };
    if (r.Begins("internal Rfront")) {
        recognised = true;
        if (!fraction(s.Rfront)) return false;
        s.Tfront = 1.0 - s.Rfront;
    }
    if (r.Begins("internal Tfront")) {
        recognised = true;
        if (!fraction(s.Tfront)) return false;
        s.Rfront = 1.0 - s.Tfront;
    }
    auto nonNegative = [&](double& value) {
        double v = value;
        if (!r.RealAfterColon(v)) return false;
        if (v < 0.0) return r.Refuse("a negative series resistance or shunt conductance");
        value = v;
        return true;
    };
    if (r.Begins("Series resistance :")) {
        recognised = true;
        if (!r.Integer(s.pendingRsSwitch)) return false;
    }
    if (r.Begins("Rs [Ohm.m2]")) {
        recognised = true;
        if (!nonNegative(s.pendingRs)) return false;
    }
    if (r.Begins("Shunt conductance :")) {
        recognised = true;
        if (!r.Integer(s.pendingGshSwitch)) return false;
    }
    if (r.Begins("Gsh [S/m2]")) {
        recognised = true;
        if (!nonNegative(s.pendingGsh)) return false;
    }
    if (r.Begins("voltage V applied to")) {
        recognised = true;
        int v = s.Vappliedto;
        if (!r.IntegerAfterColon(v)) return false;
        if (v != -1 && v != 1) return r.Refuse("a \"voltage V applied to\" other than -1 or +1");
        s.Vappliedto = cell.voltageAppliedTo = v;
        r.referenceRead = true;
        s.allowreferencechange = 1;
        // A reference line allows changes unless the file says otherwise in its own line.
        if (!r.referenceChangeRead) s.input.convParas.changeofreferences = 1;
    }
    if (r.Begins("cell reference system")) {
        recognised = true;
        int v = s.referencesystem;
        if (!r.IntegerAfterColon(v)) return false;
        if (v != 0 && v != 1) return r.Refuse("a cell reference system other than 0 or 1");
        s.referencesystem = cell.cellReferenceSystem = v;
        r.referenceRead = true;
        s.allowreferencechange = 1;
        // A reference line allows changes unless the file says otherwise in its own line.
        if (!r.referenceChangeRead) s.input.convParas.changeofreferences = 1;
    }
    return true;
}

void WriteWorkPointSection(std::string& out) {
    // The series resistance and the shunt conductance as the action panel shows them now, by the
    // rules of a calculation's working point (Ohm cm2 and S/cm2 to SI); wp itself is not changed.
    int rsOn = wp.seriesresistance;
    double rs = wp.Rs * 1e4;
    int gshOn = wp.shuntconductance;
    double gsh = wp.Gsh * 1e-4;
    PanelValue(actiepanelhandle, ACTIEPANEL_RS_ON, rsOn);
    PanelValue(actiepanelhandle, ACTIEPANEL_RS, rs);
    PanelValue(actiepanelhandle, ACTIEPANEL_GSH_ON, gshOn);
    PanelValue(actiepanelhandle, ACTIEPANEL_GSH, gsh);

    Put(out, "\nworking point\n\n");
    Put(out, wp.illuminatedfrom == 1 ? "illuminated from : right" : "illuminated from : left");
    Put(out, "\ninternal Rfront : %f[w12p8]", Rfront);
    // Tfront with the same eight decimals: it is read after Rfront and sets it again.
    Put(out, "\ninternal Tfront : %f[w12p8]", Tfront);
    if (rsOn == 1) {
        Put(out, "\nSeries resistance : %i[w2] (1: Rs enabled; 0: Rs disabled)", rsOn);
        Put(out, "\nRs [Ohm.m2] : %f[w14p6e2]", rs * 1e-4);
    }
    if (gshOn == 1) {
        Put(out, "\nShunt conductance : %i[w2] (1: Gsh enabled; 0: Gsh disabled)", gshOn);
        Put(out, "\nGsh [S/m2] : %f[w14p6e2]", gsh * 1e4);
    }
    if (wp.allowreferencechange != 0) {
        // The side the calculation takes: where no side was ever set (a file that gives the reference
        // system alone) the cell keeps its own, the left contact; the line's reader takes only -1 and +1.
        const int appliedTo = wp.Vappliedto == 1 ? 1 : -1;
        Put(out, "\nvoltage V applied to : %i[w2] (+1: right contact; -1: left contact)", appliedTo);
        Put(out,
            "\ncell reference system : %i[w2] (1: as a consumer (consumed power = +VJ; 0: as a generator "
            "(generated power = +VJ) )",
            wp.referencesystem);
    }
}

}  // namespace deffile
