/*
 * Carries out the set lines of a script. ProcessSetCommand splits the dotted argument and picks a
 * handler from its first part; the handler checks what it was given and then writes panel
 * controls, model globals or both. Where a control has a callback that does further work, the
 * handler calls it directly after setting the control. Numerical settings are gathered in a copy
 * and stored at the end, so a refused line leaves the globals as they were. Fail reports an error
 * and supplies the -1 that handlers return.
 */
#include "script/set_command.h"

#include <array>
#include <cmath>

#include "control/resistance_panel.h"
#include "control/workpoint_panel.h"
#include "editor/flatband_contacts.h"
#include "grading/nw_epsilon.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_batchpanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/status.h"
#include "optics/reflection_panel.h"
#include "script/action_command.h"
#include "script/cell_access.h"
#include "script/cell_structure.h"
#include "script/script_display.h"
#include "script/script_state.h"
#include "script/script_text.h"
#include "script/script_values.h"
#include "script/script_files.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

constexpr const char* SET_TITLE = "Error whilst processing set command in script";
// Passed when a handler calls a control's callback itself, so that the callback acts as it does
// when the user commits the control.
constexpr int COMMIT = ui::EVENT_COMMIT;
// Ohm cm2 and S/cm2: the largest series resistance and shunt conductance a script may set.
constexpr double MAX_EXTERNAL = 1e15;

int Fail(const std::string& firstLine, const std::string& reason) {
    VELDOErrorMessage(SET_TITLE, firstLine + "\n" + reason);
    return -1;
}

// "Script command: " and the line, as the working-point handlers quote it.
std::string Quoted(const std::string& line) { return "Script command: " + line; }
// The QE and numerical handlers quote it with two blanks.
std::string QuotedTwice(const std::string& line) { return "Script command:  " + line; }

// Blind to case and true at any position, unlike BeginsWithKeyword, which looks only at the start.
bool Contains(const std::string& text, const char* keyword) {
    return ui::FindPattern(text, 0, -1, keyword, false, false) >= 0;
}

// ---- errorhandling, quitscript, display modes ----------------------------------------------

int SetErrorHandling(const std::string& firstLine, const std::string& part2, const std::string& part3) {
    if (BeginsWithKeyword(part2, "toscreen"))
        ErrorMessageMode = 0;
    else if (BeginsWithKeyword(part2, "overwritefile"))
        ErrorMessageMode = 2;
    else if (BeginsWithKeyword(part2, "appendtofile"))
        ErrorMessageMode = 1;
    else if (BeginsWithKeyword(part2, "outputlist")) {
        // Only this setting uses the third part: "errorhandling.outputlist.fillzeros" sets
        // ActionListMode to 1 and leaves ErrorMessageMode alone. An unknown word changes neither
        // mode.
        if (BeginsWithKeyword(part3, "truncate"))
            ActionListMode = 0;
        else if (BeginsWithKeyword(part3, "fillzeros"))
            ActionListMode = 1;
        else if (BeginsWithKeyword(part3, "fillwhite"))
            ActionListMode = 2;
        else
            return Fail(firstLine, "Third part not recognised: " + part3);
    } else {
        return Fail(firstLine, "Second part not recognised: " + part2);
    }
    return 0;
}

// Cannot fail: a word that is not recognised, or none at all, turns screen updating back on. The
// two suppressing modes differ here in the mode number and in the message line, not in
// SuppressDisplayUpdating.
void SetScriptDisplayMode(const std::string& part2) {
    if (BeginsWithKeyword(part2, "fully_")) {
        ScriptDisplayMode = 2;
        SuppressDisplayUpdating = 1;
        SetScriptMessageLine(1, "Updating of screen fully suppressed during script execution\n");
    } else if (BeginsWithKeyword(part2, "mostly_")) {
        ScriptDisplayMode = 1;
        SuppressDisplayUpdating = 1;
    } else {
        ScriptDisplayMode = 0;
        SuppressDisplayUpdating = 0;
    }
    DimScreenUpdatingPanels(2);
}

// Writes the same SuppressDisplayUpdating as SetScriptDisplayMode, so the later of the two
// commands decides it, while ScriptDisplayMode and BatchDisplayMode each keep their own number.
// The batch panel's control is set along with the mode so that the panel shows it.
void SetBatchDisplayMode(const std::string& part2) {
    if (BeginsWithKeyword(part2, "suppressed")) {
        BatchDisplayMode = 1;
        SuppressDisplayUpdating = 1;
        ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_DISPLAY_SUPPRESSED, 1);
        SetScriptMessageLine(1, "Updating of screen fully suppressed during batch execution\n");
    } else {
        BatchDisplayMode = 0;
        SuppressDisplayUpdating = 0;
        ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_DISPLAY_SUPPRESSED, 0);
    }
    DimScreenUpdatingPanels(2);
}

// ---- numerical --------------------------------------------------------------------------------

// 1-based number v to a 0-based index below `count`: below 1 gives 0, above the count the last.
int IndexRule(double v, int count) {
    // With a count of 5, the number 0.5 gives 0, 3.7 gives 2 and 9 gives 4. Both limits are
    // handled before the cast, so a huge number never reaches it. The count must be at least 1,
    // which callers check first, because 0 would give an index of -1.
    if (v < 1.0) return 0;
    if (v > count) return count - 1;
    return static_cast<int>(std::trunc(v - 1.0));
}

// Clamped at both ends, so an index below this count stays within MAX_NUM_LAYERS whatever the cell
// record holds.
int LayerCount() { return std::min(std::max(zonnecel.numberoflayers, 0), MAX_NUM_LAYERS); }

// The NW settings a numerical line writes, gathered before anything is stored.
struct NumericalChange {
    // A full copy of the settings, changed in place of the global NW until the line has passed its
    // checks.
    NWAnalysisSettings nw;
    bool epsilon = false;  // the permittivity profile is computed again
};

// ---- the cell definition ----------------------------------------------------------------------

// A structure command or one field of the cell; the work functions of flat-band contacts follow
// every line that was not refused.
int SetCellDefinitionField(const std::array<std::string, 4>& parts, const std::string& value, const std::string& line) {
    const auto& [part1, part2, part3, part4] = parts;
    int status = 0;
    // The structure commands have to be ruled out first, because the last branch takes anything
    // else to be a field of the cell.
    if (IsLayerStructureCommand(part1, part2))
        status = AddDuplicateSplitRemoveLayer(part1, part2, part3, value);
    else if (IsDefectStructureCommand(part1, part2, part3))
        status = AddDuplicateRemoveDefect(part1, part2, part3);
    else if (IsIFDefectStructureCommand(part1, part2, part3))
        status = AddDuplicateRemoveIFDefect(part1, part2, part3);
    else {
        int kind = CELL_KIND_NONE;
        // ArgumentToCellParameterValue fills kind, integerValue and refresh through the pointers
        // and returns the location; SetValueToCellParameter needs all of them. The value travels
        // as text, since its meaning depends on the field that was found.
        int integerValue = -1;
        int refresh = 0;
        const CellFieldLocation location = ArgumentToCellParameterValue(
            &kind, part1, part2, part3, part4, &integerValue, CELL_ACCESS_SET, line, value, &refresh);
        status = SetValueToCellParameter(kind, location, integerValue, value, line, refresh);
    }
    // Any negative status becomes -1 and skips the work functions; any other status becomes 0.
    if (status < 0) return -1;
    Recalculate_Workfunctions();
    return 0;
}

}  // namespace

// First parts match by their beginning and blind to case, and are tried from top to bottom. The
// remaining parts go to the handler unchecked, and may be empty when the argument has fewer full
// stops. firstLine is rebuilt from argument and value for the messages issued here; the handlers
// for the larger groups quote line instead.
int ProcessSetCommand(const std::string& argument, const std::string& value, ScriptState* script,
                      const std::string& line) {
    std::array<std::string, 4> parts;
    DecomposeScriptArgument(argument, parts);
    const std::string& part1 = parts[0];
    const std::string firstLine = "Script command: set " + argument + " " + value;
    if (BeginsWithKeyword(part1, "errorhandling")) return SetErrorHandling(firstLine, parts[1], parts[2]);
    if (BeginsWithKeyword(part1, "quitscript")) {
        // Anything other than "quitveldo", including nothing, sets the mode to 0.
        QuitScriptMode = BeginsWithKeyword(parts[1], "quitveldo") ? 1 : 0;
        return 0;
    }
    if (BeginsWithKeyword(part1, "script_display_mode")) {
        SetScriptDisplayMode(parts[1]);
        return 0;
    }
    if (BeginsWithKeyword(part1, "batch_display_mode")) {
        SetBatchDisplayMode(parts[1]);
        return 0;
    }
    if (BeginsWithKeyword(part1, "external")) return ProcessSetExternalCommand(parts[1], value, script, line);
    if (BeginsWithKeyword(part1, "internal")) return ProcessSetInternalCommand(parts[1], value, script, line);
    if (BeginsWithKeyword(part1, "scriptvariable"))
        return ProcessSetScriptvariableCommand(parts[1], parts[2], value, script, line);
    if (BeginsWithKeyword(part1, "illumination")) return ProcessSetIlluminationCommand(parts[1], value, script, line);
    if (BeginsWithKeyword(part1, "qe")) return ProcessSetQECommand(parts[1], value, script, line);
    if (BeginsWithKeyword(part1, "numerical"))
        return ProcessSetNumericalCommand(parts[1], parts[2], parts[3], value, script, line);
    if (BeginsWithKeyword(part1, "contact") || BeginsWithKeyword(part1, "layer") ||
        BeginsWithKeyword(part1, "interface"))
        return SetCellDefinitionField(parts, value, line);
    return Fail(firstLine, "First part not recognised" + part1);
}

int ProcessSetExternalCommand(const std::string& part2, const std::string& value, ScriptState* script,
                              const std::string& line) {
    const double v = ScriptValueToNumerical(value, script, line);
    // Written as a negated comparison so that NaN is refused as well. An unreadable value comes
    // back as -1 and fails here too, so ok is not needed.
    if (!(v > 0.0)) return Fail(Quoted(line), "Value not recognised as a positive number");
    // The shunt resistance and conductance are each other's reciprocal: both stay finite.
    const bool series = BeginsWithKeyword(part2, "Rs") && !Contains(part2, "Rsh");
    // The ranges are above 0 up to 1e15 for Rs, above 1e-15 up to 1e300 for Rsh, and above 1e-15
    // up to 1e15 for Gsh. An Rsh of 1e-15 is refused because its conductance would reach the limit
    // of 1e15. An unknown name passes through the Gsh range and is refused further down.
    const double low = series ? 0.0 : 1.0 / MAX_EXTERNAL;
    const double high = BeginsWithKeyword(part2, "Rsh") ? 1e300 : MAX_EXTERNAL;
    if (!(v > low && v <= high))
        return Fail(Quoted(line), part2 + " = " + value + " lies outside the range the working point takes; "
                                                          "nothing is changed");
    const int panel = actiepanelhandle;
    // "Rs" is also the beginning of "Rsh", so the shunt has to be excluded explicitly.
    if (BeginsWithKeyword(part2, "Rs") && !Contains(part2, "Rsh")) {
        ui::SetCtrlVal(panel, ACTIEPANEL_RS, v);
        // Giving a resistance also switches it on; the callback is then called for the switch, not
        // for the value.
        ui::SetCtrlVal(panel, ACTIEPANEL_RS_ON, 1);
        DimSeriesresistance(panel, ACTIEPANEL_RS_ON, COMMIT, nullptr, 0, 0);
    } else if (BeginsWithKeyword(part2, "Rsh") || BeginsWithKeyword(part2, "Gsh")) {
        const int control = BeginsWithKeyword(part2, "Rsh") ? ACTIEPANEL_RSH : ACTIEPANEL_GSH;
        ui::SetCtrlVal(panel, control, v);
        ui::SetCtrlVal(panel, ACTIEPANEL_GSH_ON, 1);
        DimSeriesresistance(panel, ACTIEPANEL_GSH_ON, COMMIT, nullptr, 0, 0);
        // Is told which of the two controls was written, since the resistance and the conductance
        // describe the same shunt. It comes after the switch has been turned on and handled.
        Rsh_Gsh(panel, control, COMMIT, nullptr, 0, 0);
    } else {
        return Fail(Quoted(line), "Second part not recognised: " + part2);
    }
    return 0;
}

// Sets the front reflection or transmission in three places that must agree: the global, the
// control on the cell panel and whatever the callback updates. The number is checked before the
// name, so a bad value is reported even when the second part is wrong too.
int ProcessSetInternalCommand(const std::string& part2, const std::string& value, ScriptState* script,
                              const std::string& line) {
    const double v = ScriptValueToNumerical(value, script, line);
    // The value is a fraction, so 30 is refused where 0.3 is meant; 0 is refused as well, and 1 is
    // allowed.
    if (!(v > 0.0 && v <= 1.0)) return Fail(Quoted(line), "Value not recognised as a positive number <= 1.0");
    int control = 0;
    if (BeginsWithKeyword(part2, "reflection")) {
        control = CELLPANEL_RFRONT;
        Rfront = v;
    } else if (BeginsWithKeyword(part2, "transmission")) {
        control = CELLPANEL_TFRONT;
        Tfront = v;
    } else {
        return Fail(Quoted(line), "Second part not recognised: " + part2);
    }
    ui::SetCtrlVal(cellpanelhandle, control, v);
    // Receives the control that was just written, so it can tell a reflection from a transmission.
    ChangeReflectionAtFront(cellpanelhandle, control, COMMIT, nullptr, 0, 0);
    return 0;
}

// Chooses the QE mode, 1 for photon flux and 0 for photon power, and for the two forms without
// "constant_" also the amount. The constant forms switch the mode only: their value is not read,
// and the stored amounts stay as they are.
int ProcessSetQECommand(const std::string& part2, const std::string& value, ScriptState* script,
                        const std::string& line) {
    double v = -1.0;
    if (!BeginsWithKeyword(part2, "constant_")) {
        v = ScriptValueToNumerical(value, script, line);
        // The upper limit leaves room for the scaling below: 1e300 times 1e4 is 1e304, still a
        // finite double.
        if (!(v > 0.0 && v <= 1e300)) return Fail(QuotedTwice(line), "Value not recognised as a positive number");
    }
    int mode = 0;
    // Also decides at the end which model field is written. It stays 0 for the constant forms, so
    // the starting -1 in v is never used.
    int control = 0;  // the value control written, 0 for none
    if (BeginsWithKeyword(part2, "photonflux")) {
        mode = 1;
        control = NUMERICALPANEL_QE_PHOTONS;
    } else if (BeginsWithKeyword(part2, "photonpower")) {
        mode = 0;
        control = NUMERICALPANEL_QE_POWER;
    } else if (BeginsWithKeyword(part2, "constant_photonflux")) {
        mode = 1;
    } else if (BeginsWithKeyword(part2, "constant_photonpower")) {
        mode = 0;
    } else {
        return Fail(QuotedTwice(line), "Second part not recognised: " + part2);
    }
    const int panel = numericalpanelhandle;
    ui::SetCtrlVal(panel, NUMERICALPANEL_QE_MODE, mode);
    if (control != 0) ui::SetCtrlVal(panel, control, v);
    ToggleQECalculationModel(panel, NUMERICALPANEL_QE_MODE, COMMIT, nullptr, 0, 0);
    // The model fields are assigned after the callback has run, so these values stand whatever the
    // callback stored.
    generatieparameters.QEmode = mode;
    // The control keeps the number as the script wrote it, and the model gets it scaled: 2 becomes
    // 20000 photons or, on the next line, a power of 20.
    if (control == NUMERICALPANEL_QE_PHOTONS) generatieparameters.numberofphotons = v * 1e4;
    if (control == NUMERICALPANEL_QE_POWER) generatieparameters.incidentpower = v * 10.0;
    return 0;
}

// Handles two groups, the CV and Cf analysis settings in NW and the mesh settings in
// parameterset1. Each works on a copy that is assigned back after the last check, and then clears
// the flags that say the parameters are at their defaults. The value is read once at the top, and
// each setting decides how strict it is about it.
int ProcessSetNumericalCommand(const std::string& part2, const std::string& part3, const std::string& part4,
                               const std::string& value, ScriptState* script, const std::string& line) {
    const std::string first = QuotedTwice(line);
    double v = 1.0;
    bool read = true;
    // "NW-mode" and "eh" take their choice from the fourth part, so a value is not read for them
    // and its absence not reported. v then keeps its 1.0, which lets "NW-mode" through the test
    // for a positive number below.
    if (!Contains(part3, "NW-mode") && !Contains(part3, "eh")) v = ScriptValueToNumerical(value, script, line, &read);
    // Settings that take any number need one that could be read.
    const auto needNumber = [&]() {
        // Needed wherever -1 is acceptable, because a failed reading also gives -1 and would
        // otherwise be stored as if the script had asked for it. The empty case has its own
        // message, as ScriptValueToNumerical says nothing about it.
        return read ? 0 : Fail(first, value.empty() ? "No value given" : "Value not recognised as a number");
    };
    const int layers = LayerCount();
    // Shared by both kinds of analysis. It requests a new permittivity profile, since that profile
    // belongs to the chosen layer, and it guards IndexRule against a count of 0.
    const auto layerRule = [&](NumericalChange& c) {
        if (layers < 1) return Fail(first, "The cell has no layers");
        c.nw.layer = IndexRule(v, layers);
        c.epsilon = true;
        return 0;
    };

    if (BeginsWithKeyword(part2, "CV-analysis") || BeginsWithKeyword(part2, "Cf-analysis")) {
        const bool cv = BeginsWithKeyword(part2, "CV-analysis");
        // Starts from the current settings, so the fields that this line does not name keep their
        // values.
        NumericalChange c{NW, false};
        int status = 0;
        if (cv) {
            // The side is the one CV setting whose number may be zero or negative; the others must
            // be positive, which also weeds out failed readings.
            if (BeginsWithKeyword(part3, "side")) {
                if ((status = needNumber()) < 0) return status;
            } else if (!(v > 0.0)) {
                return Fail(first, "Value not recognised as a positive number");
            }
            int whole = 0;
            const auto truncated = [&](int& field) {
                // A fraction is cut off, so 12.9 points are stored as 12, and a number beyond an
                // int is refused with the field unchanged. The result goes into status and is
                // acted on after the branches.
                if (!TruncateToInt(v, whole)) return Fail(first, "Value not recognised as a whole number");
                field = whole;
                return 0;
            };
            if (BeginsWithKeyword(part3, "layer"))
                status = layerRule(c);
            else if (BeginsWithKeyword(part3, "side")) {
                // Only the sign counts: -3 gives -1, while 0 and 7 give 1.
                c.nw.side = v < 0.0 ? -1 : 1;
                c.epsilon = true;
            } else if (BeginsWithKeyword(part3, "points"))
                status = truncated(c.nw.points);
            else if (BeginsWithKeyword(part3, "order_middle"))
                status = truncated(c.nw.order_middle);
            else if (BeginsWithKeyword(part3, "order_edge"))
                status = truncated(c.nw.order_edge);
            else if (BeginsWithKeyword(part3, "constant_epsilon")) {
                c.nw.constant_epsilon = v;
                c.epsilon = true;
            } else if (BeginsWithKeyword(part3, "NW-mode")) {
                // Every word other than "actual", even an empty one, selects 0.
                c.nw.epsilonMode = BeginsWithKeyword(part4, "actual") ? 1 : 0;
                c.epsilon = true;
            } else {
                return Fail(first, "Third part not recognised: " + part3);
            }
        } else {
            // Gives 0 for a layer index outside the cell, so the callers refuse the line before
            // indexing the layer array. The stored count is clamped to MAX_NUM_DEFECTS for the
            // same reason.
            const auto defectCount = [&](int layer) {
                return layer >= 0 && layer < layers
                           ? std::min(std::max(zonnecel.layer[static_cast<std::size_t>(layer)].srhteller, 0),
                                      MAX_NUM_DEFECTS)
                           : 0;
            };
            if (BeginsWithKeyword(part3, "layer")) {
                // Without this a failed reading of -1 would pass through IndexRule and silently
                // select the first layer.
                if ((status = needNumber()) < 0) return status;
                status = layerRule(c);
            } else if (BeginsWithKeyword(part3, "defect")) {
                if ((status = needNumber()) < 0) return status;
                // Uses the layer chosen earlier, so a script has to set the layer before the
                // defect, and the defect before the level.
                const int defects = defectCount(c.nw.layer);
                if (defects < 1) return Fail(first, "The chosen layer has no defects");
                c.nw.defect = IndexRule(v, defects);
            } else if (BeginsWithKeyword(part3, "level")) {
                if ((status = needNumber()) < 0) return status;
                const int defects = defectCount(c.nw.layer);
                // Choosing another layer leaves nw.defect as it was, so it may point past the
                // defects of the new layer; it is tested again before it is used as an index.
                if (c.nw.defect < 0 || c.nw.defect >= defects)
                    return Fail(first, "The chosen layer has no such defect");
                const auto& layer = zonnecel.layer[static_cast<std::size_t>(c.nw.layer)];
                const int levels = std::min(
                    std::max(layer.srh[static_cast<std::size_t>(c.nw.defect)][0].numberoflevels, 0), MAX_NUM_LEVELS);
                if (levels < 1) return Fail(first, "The chosen defect has no levels");
                c.nw.level = IndexRule(v, levels);
            } else if (BeginsWithKeyword(part3, "eh")) {
                // Anything that does not begin with "electron" counts as the other type, 1.
                c.nw.ehType = BeginsWithKeyword(part4, "electron") ? -1 : 1;
            } else {
                return Fail(first, "Third part not recognised: " + part3);
            }
        }
        // Catches the failures of layerRule and truncated, which were reported there but did not
        // leave the function.
        if (status < 0) return status;
        // From here on nothing can be refused. NW has to be assigned before the profile is
        // computed, because SetNW_Epsilon_x works from it.
        NW = c.nw;
        if (c.epsilon) SetNW_Epsilon_x(NW, currentCalcVars);
        // Both flags go down together: one for this group, one for the parameters as a whole.
        DefaultParameters.nwAtDefaults = 0;
        DefaultParameters.allAtDefaults = 0;
        return 0;
    }
    if (BeginsWithKeyword(part2, "recalculate_mesh")) {
        // A copy, so that an unknown third part returns with the stored parameters untouched.
        ConvergenceParameters c = parameterset1.convParas;
        if (part3.empty()) {
            // Without a third part the line is a plain switch, on for a positive number and off
            // for 0 or less. A failed reading would look like off, hence the check.
            if (needNumber() < 0) return -1;
            c.recalculate_mesh = v > 0.0 ? 1 : 0;
        } else {
            // With a third part the number is a setting and must be positive, which also covers a
            // value that could not be read.
            if (!(v > 0.0)) return Fail(first, "Value not recognised as a positive number");
            if (BeginsWithKeyword(part3, "points")) {
                int whole = 0;
                if (!TruncateToInt(v, whole)) return Fail(first, "Value not recognised as a whole number");
                c.maxmeshchanges = whole;
            } else if (BeginsWithKeyword(part3, "min_ratio"))
                c.min_ratio = v;
            else if (BeginsWithKeyword(part3, "max_ratio"))
                c.max_ratio = v;
            else if (BeginsWithKeyword(part3, "generation_limit"))
                c.generation_limit = v;
            else if (BeginsWithKeyword(part3, "recombination_limit"))
                c.recombination_limit = v;
            else
                return Fail(first, "Third part not recognised: " + part3);
            // Setting a detail turns the recalculation on: "numerical.recalculate_mesh.points"
            // with 20 stores 20 in maxmeshchanges and 1 here, even if an earlier line had switched
            // it off.
            c.recalculate_mesh = 1;
        }
        parameterset1.convParas = c;
        DefaultParameters.convergenceAtDefaults = 0;
        DefaultParameters.allAtDefaults = 0;
        return 0;
    }
    return Fail(first, "Second part not recognised: " + part2);
}
