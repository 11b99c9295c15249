// The fixed parameter of each measurement row on the fitting set-up panel.
#include "fitting/fixed_parameter_panel.h"

#include <array>
#include <cstddef>
#include <string>

#include "datafiles/paths.h"
#include "fitting/curve_fitter_panel.h"
#include "fitting/fixed_parameter.h"
#include "model/batch_object_codes.h"
#include "model/cell.h"
#include "model/curve_fitter.h"
#include "model/error_log.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

// Keeps the fixed-parameter controls of each measurement row in step with its record in
// `theCurveFitter`. The switch and the rings are handled by ChangeFixedParameter, which settles
// the codes, refills the rings from level 1 to 4, shows the value control that suits the type and
// renews the display name. The value, the integer switch and the browse button are handled by
// ChangeFixedParameterValue. The order counts: the entries of a ring depend on the choices above
// it, and setting the arrows writes the switch position back into the record.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Columns of the fixed parameter in a measurement row.
constexpr int kSwitch = CFMEAS_FIXED;
constexpr int kValue = CFMEAS_FIXED_VALUE;
constexpr int kRing1 = 8;  // rings 1 to 4 in columns 8 to 11
constexpr int kInteger = CFMEAS_FIXED_SWITCH;
constexpr int kFile = 13;
constexpr int kBrowse = 14;

constexpr int kRingWide = 127;
// Rings 3 and 4 can share one strip, each half of it less a gap of 2. For a strip from 100 to 228
// the middle is 164 and the narrow width 164 - 100 - 2 = 62.
constexpr int kRingMiddle = (FIXED_RING_STRIP_LEFT + FIXED_RING_STRIP_RIGHT) / 2;
constexpr int kRingNarrow = kRingMiddle - FIXED_RING_STRIP_LEFT - 2;

int Control(int row, int column) { return CurveFitMeasurementControls[At(row)][At(column)]; }
int Ring(int row, int level) { return Control(row, kRing1 + level - 1); }
void Visible(int control, int visible) {
    ui::SetCtrlAttribute(curvefittingpanelhandle, control, ui::ATTR_VISIBLE, visible);
}
CurveFitMeasurement& Record(int row) { return theCurveFitter.measurement[At(row)]; }

// Each entry carries its code as the item's value, so that GetAndCheckParameter can find a stored
// code by value whatever its position.
int Fill(int row, int level, const FixedRingEntries& entries) {
    const int panel = curvefittingpanelhandle;
    const int ring = Ring(row, level);
    ui::ClearListCtrl(panel, ring);
    for (const FixedRingEntry& e : entries) ui::InsertListItem(panel, ring, -1, e.label, e.value);
    return entries.empty() ? 0 : 1;
}

int Entries(int row, int level) {
    int n = 0;
    ui::GetNumListItems(curvefittingpanelhandle, Ring(row, level), n);
    return n;
}

int RingValue(int row, int level) {
    int v = -1;
    ui::GetCtrlVal(curvefittingpanelhandle, Ring(row, level), v);
    return v;
}

}  // namespace

int PopulateCurvefitFixedParameterRing1(int row) {
    Fill(row, 1, FixedParameterRing1(zonnecel));
    return 1;
}

int PopulateCurvefitFixedParameterRing2(int row, int c1) {
    const int has = Fill(row, 2, FixedParameterRing2(zonnecel, c1, Generation_Mode));
    // A contact keeps its ring 2 even without entries: the ring is shown empty and the stored code
    // stays.
    const bool contact = c1 == batchobject::kLeftContact || c1 == batchobject::kRightContact;
    Visible(Ring(row, 2), has != 0 || contact ? 1 : 0);
    return has != 0 || contact ? 1 : 0;
}

int PopulateCurvefitFixedParameterRing3(int row, int, int c2) {
    const int has = Fill(row, 3, FixedParameterRing3(c2));
    Visible(Ring(row, 3), has);
    return has;
}

int PopulateCurvefitFixedParameterRing4(int row, int c1, int c2, int c3) {
    const int panel = curvefittingpanelhandle;
    const int has = Fill(row, 4, FixedParameterRing4(zonnecel, c1, c2, c3));
    const int ring3 = Ring(row, 3), ring4 = Ring(row, 4);
    if (has != 0) {
        Visible(ring4, 1);
        // With `c3` at -1 there is no ring 3, so ring 4 takes the strip from its left edge.
        // Otherwise ring 3 has the left half and ring 4 the right.
        if (c3 == -1) {
            ui::SetCtrlAttribute(panel, ring4, ui::ATTR_LEFT, FIXED_RING_STRIP_LEFT);
            ui::SetCtrlAttribute(panel, ring4, ui::ATTR_WIDTH, kRingWide);
        } else {
            ui::SetCtrlAttribute(panel, ring4, ui::ATTR_LEFT, kRingMiddle);
            ui::SetCtrlAttribute(panel, ring4, ui::ATTR_WIDTH, kRingNarrow);
            ui::SetCtrlAttribute(panel, ring3, ui::ATTR_LEFT, FIXED_RING_STRIP_LEFT);
            ui::SetCtrlAttribute(panel, ring3, ui::ATTR_WIDTH, kRingNarrow);
        }
    } else {
        Visible(ring4, 0);
        ui::SetCtrlAttribute(panel, ring3, ui::ATTR_LEFT, FIXED_RING_STRIP_LEFT);
        ui::SetCtrlAttribute(panel, ring3, ui::ATTR_WIDTH, kRingWide);
    }
    return has;
}

// Selects the stored code in a ring that has just been filled. If the ring lacks it, the first
// entry that is no separator replaces it in `code` and in the record, and the lower levels are
// settled again because they belonged to the old code. Say a layer has 11 stored at level 2: ring
// 2 does not hold 11, so the report appears, 53 is stored and levels 3 and 4 are settled for 53.
int GetAndCheckParameter(int panel, int ring, int row, int level, int& code, int stored) {
    int index = -1;
    CurveFitMeasurement& m = Record(row);
    if (ui::GetIndexFromValue(panel, ring, index, stored) >= 0 && index >= 0) {
        ui::SetCtrlIndex(panel, ring, index);
        code = stored;
    } else {
        bool any = false;
        for (int l = 0; l < level; ++l) any = any || m.fixedBP_constant[At(l)] != -1;
        // The report is made before the codes are replaced, so it names what was asked for. If all
        // codes up to this level are -1 there was no earlier choice, and the entry is filled in
        // without a report.
        if (any)
            VELDOErrorMessage(FIXED_PARAMETER_ERROR_TITLE, FixedParameterIncompatibilityText(row, m.fixedBP_constant));
        // This stays in force when the ring has no entry to offer.
        code = stored;
        int count = 0;
        ui::GetNumListItems(panel, ring, count);
        if (count > 0) {
            // The ring shows its first real entry, and that is what is stored and applied.
            int shown = 0;
            int value = -1;
            for (int i = 0; i < count; ++i) {
                ui::Value v;
                ui::GetValueFromIndex(panel, ring, i, v);
                if (const int* p = std::get_if<int>(&v); p != nullptr && *p != FIXED_RING_SEPARATOR) {
                    shown = i;
                    value = *p;
                    break;
                }
            }
            ui::SetCtrlIndex(panel, ring, shown);
            if (value != -1) {
                code = value;
                m.fixedBP_constant[At(level - 1)] = value;
                if (level < 4) SettleFixedParameterCodes(m.fixedBP_constant, level + 1);
            }
        }
    }
    Visible(ring, 1);
    return 1;
}

int PopulateCurvefitFixedParameterRings(int row) {
    CurveFitMeasurement& m = Record(row);
    if (m.fixed == 0) return 0;
    const int panel = curvefittingpanelhandle;
    int c1 = -1, c2 = -1, c3 = -1;
    PopulateCurvefitFixedParameterRing1(row);
    GetAndCheckParameter(panel, Ring(row, 1), row, 1, c1, m.fixedBP_constant[0]);
    // Each check reads its stored code from the record only when its turn comes, because the check
    // before it may have settled the lower levels again.
    if (PopulateCurvefitFixedParameterRing2(row, c1) != 0) {
        GetAndCheckParameter(panel, Ring(row, 2), row, 2, c2, m.fixedBP_constant[1]);
        if (PopulateCurvefitFixedParameterRing3(row, c1, c2) != 0)
            GetAndCheckParameter(panel, Ring(row, 3), row, 3, c3, m.fixedBP_constant[2]);
        else
            c3 = -1;
    } else {
        // An object without a second level, such as the temperature, can still have a ring 4 with
        // the working points; the -1 in `c3` gives that ring the full strip.
        c2 = c3 = -1;
        Visible(Ring(row, 3), 0);
    }
    if (PopulateCurvefitFixedParameterRing4(row, c1, c2, c3) != 0) {
        int c4 = -1;
        GetAndCheckParameter(panel, Ring(row, 4), row, 4, c4, m.fixedBP_constant[3]);
    }
    const auto& c = m.fixedBP_constant;
    DetermineFixedParameterType(row, m.fixedtype, c[0], c[1], c[2], c[3]);
    return 1;
}

// In the calls here `type` is the row's own `fixedtype`, so the record changes along with the
// panel. Everything is hidden first, so that no control of an earlier type stays behind.
void DetermineFixedParameterType(int row, int& type, int c1, int c2, int c3, int) {
    type = FixedParameterTypeOfCodes(c1, c2, c3);
    for (const int column : {kInteger, kValue, kBrowse, kFile}) Visible(Control(row, column), 0);
    Visible(LeftArrows[At(row)], 0);
    Visible(RightArrows[At(row)], 0);
    switch (type) {
        case 1:
            Visible(Control(row, kInteger), 1);
            SetLeftRightArrows(row);
            break;
        case 2: Visible(Control(row, kValue), 1); break;
        case 3:
            Visible(Control(row, kBrowse), 1);
            Visible(Control(row, kFile), 1);
            break;
        default: break;
    }
}

// Acts on the side of the illumination, code 301: position 0 shows the left arrow and stores -1,
// position 1 shows the right arrow and stores 1. For another integer parameter, such as the off/on
// of the cut-off, it hides both arrows and leaves `fixedint` alone. The position is read from the
// panel, so the switch must be up to date before the call.
void SetLeftRightArrows(int row) {
    if (row < 0 || row >= MAX_NUM_FITMEASUREMENTS) return;
    const int panel = curvefittingpanelhandle;
    CurveFitMeasurement& m = Record(row);
    const int left = LeftArrows[At(row)], right = RightArrows[At(row)];
    if (m.fixedBP_constant[0] != batchobject::kIllumination || m.fixedBP_constant[1] != 301) {
        Visible(left, 0);
        Visible(right, 0);
        return;
    }
    int top = 0, position = 0;
    ui::GetCtrlAttributeInt(panel, Control(row, kInteger), ui::ATTR_TOP, top);
    ui::GetCtrlVal(panel, Control(row, kInteger), position);
    const int shown = position == 0 ? left : right;
    ui::SetCtrlAttribute(panel, shown, ui::ATTR_TOP, top);
    Visible(shown, 1);
    Visible(position == 0 ? right : left, 0);
    m.fixedint = position == 0 ? -1 : 1;
}

void HideFixedParameterArrows() {
    for (int r = 0; r < MAX_NUM_FITMEASUREMENTS; ++r) {
        Visible(LeftArrows[At(r)], 0);
        Visible(RightArrows[At(r)], 0);
    }
}

void SetMeasurementFixedParameterValue(int row) {
    const int panel = curvefittingpanelhandle;
    CurveFitMeasurement& m = Record(row);
    for (const int column : {kValue, kInteger, kFile, kBrowse}) Visible(Control(row, column), 0);
    // Must come before the type is determined, as that call can reach SetLeftRightArrows, which
    // sets `fixedint` from the switch. With the switch still at 0, a stored 1 would turn into -1.
    ui::SetCtrlVal(panel, Control(row, kInteger), m.fixedint == 1 ? 1 : 0);
    const auto& c = m.fixedBP_constant;
    DetermineFixedParameterType(row, m.fixedtype, c[0], c[1], c[2], c[3]);
    switch (m.fixedtype) {
        case 1:
            ui::SetCtrlVal(panel, Control(row, kInteger), m.fixedint == 1 ? 1 : 0);
            Visible(Control(row, kInteger), 1);
            break;
        case 2:
            ui::SetCtrlVal(panel, Control(row, kValue), m.fixeddouble);
            Visible(Control(row, kValue), 1);
            break;
        case 3:
            ui::SetCtrlVal(panel, Control(row, kFile), m.fixedfile);
            Visible(Control(row, kFile), 1);
            Visible(Control(row, kBrowse), 1);
            break;
        default: break;
    }
}

int ChangeFixedParameter(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    int row = -1, column = -1;
    // Looks the control up by its id, column by column; the row test in the outer loop ends the
    // search after the first hit.
    for (int col = kSwitch; col < CF_MEASUREMENT_COLUMNS && row < 0; ++col)
        for (int r = 0; r < MAX_NUM_FITMEASUREMENTS; ++r)
            if (Control(r, col) == control) {
                row = r;
                column = col;
                break;
            }
    if (row < 0) return -5;
    CurveFitMeasurement& m = Record(row);
    ui::GetCtrlVal(panel, Control(row, kSwitch), m.fixed);
    if (m.fixed != 0) {
        // Loads the value controls from the record, because the name further down is made from
        // what they hold.
        SetMeasurementFixedParameterValue(row);
        const bool ring = column >= kRing1 && column < kRing1 + 4;
        // A pick in ring 3 gives 3, so levels 1 and 2 stay as they are. The switch gives 1, and
        // all four stored codes are tested against the present problem.
        const int start = ring ? column - kRing1 + 1 : 1;
        std::array<int, 4> codes = m.fixedBP_constant;
        // A pick in a ring takes its entry; the switch restores the rings from the stored codes.
        if (ring && Entries(row, start) > 0) codes[At(start - 1)] = RingValue(row, start);
        // Lower codes that are not available after the new pick get their defaults here, before
        // the rings are checked. A separator picked in ring 1 arrives as 2000 and becomes the
        // temperature.
        SettleFixedParameterCodes(codes, start);
        for (int l = start; l <= 4; ++l) m.fixedBP_constant[At(l - 1)] = codes[At(l - 1)];
        PopulateCurvefitFixedParameterRings(row);
        int position = 0;
        double value = 0.0;
        std::string file;
        ui::GetCtrlVal(panel, Control(row, kInteger), position);
        ui::GetCtrlVal(panel, Control(row, kValue), value);
        ui::GetCtrlVal(panel, Control(row, kFile), file);
        if (file.size() > 255) file.resize(255);
        // Made after the rings are filled, since filling can still change codes and type. An
        // integer enters the name as the switch position, 0 or 1, not as the -1 or 1 that
        // `fixedint` holds for the illuminated side.
        m.fixedname = FixedParameterName(m, position, value, file);
    } else {
        ui::SetCtrlVal(panel, Control(row, kSwitch), 0);
        m.fixed = 0;
        Visible(LeftArrows[At(row)], 0);
        Visible(RightArrows[At(row)], 0);
        for (const int col : {kValue, kRing1, kRing1 + 1, kRing1 + 2, kRing1 + 3, kInteger, kFile, kBrowse})
            Visible(Control(row, col), 0);
    }
    return 0;
}

int ChangeFixedParameterValue(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    for (int r = 0; r < MAX_NUM_FITMEASUREMENTS; ++r)
        if (Control(r, kValue) == control) {
            ui::GetCtrlVal(panel, control, Record(r).fixeddouble);
            return 0;
        }
    for (int r = 0; r < MAX_NUM_FITMEASUREMENTS; ++r)
        if (Control(r, kInteger) == control) {
            ui::GetCtrlVal(panel, control, Record(r).fixedint);
            // `fixedint` has just taken position 0 or 1; for the illuminated side this call turns
            // a 0 into -1 and changes the arrow.
            SetLeftRightArrows(r);
            return 0;
        }
    for (int r = 0; r < MAX_NUM_FITMEASUREMENTS; ++r)
        if (Control(r, kBrowse) == control) {
            SetFixedParameterPathName(r);
            return 0;
        }
    return -1;
}

int SetFixedParameterPathName(int row) {
    CurveFitMeasurement& m = Record(row);
    int kind = -1;
    DetermineFixedParameterFileType(kind, m.fixedBP_constant[0], m.fixedBP_constant[1]);
    ui::FileDialog dialog;
    dialog.directory = DirectoryOfFileKind(kind);
    dialog.defaultSpec = FixedParameterFilePattern(kind);
    dialog.title = "Select a " + dialog.directory + " as a fixed parameter to simulate a measurement";
    dialog.mode = ui::FILE_LOAD;
    dialog.restrictExtension = true;
    dialog.allowMakeDirectory = false;
    std::string path;
    // Any other answer from the dialog leaves the record and the panel as they were.
    if (ui::FileSelectPopup(dialog, path) != ui::FILE_EXISTING) return 0;
    std::string bare;
    CheckVELDOPaths(nullptr, &bare, path, kind);
    ui::SetCtrlVal(curvefittingpanelhandle, Control(row, kFile), bare);
    // The record keeps the path as chosen, while the control shows the name that CheckVELDOPaths
    // hands back.
    m.fixedfile = path;
    return 1;
}

int SetWeightsToUnity(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // Changes the weights on the panel for every row, in use or not; it is SetCurvefitWeight that
    // reads them into the records.
    for (int r = 0; r < MAX_NUM_FITMEASUREMENTS; ++r) ui::SetCtrlVal(panel, Control(r, CFMEAS_WEIGHT), 1.0);
    return 0;
}

int SetCurvefitWeight(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // Reads the weights of all rows in use, whichever of them was committed. The second bound
    // keeps the index inside the tables if the count is larger.
    for (int r = 0; r < theCurveFitter.nmeasurements && r < MAX_NUM_FITMEASUREMENTS; ++r)
        ui::GetCtrlVal(panel, Control(r, CFMEAS_WEIGHT), Record(r).weight);
    return 0;
}

void RegisterFixedParameterCallbacks() {
    // One function serves several controls and all rows, which is why the two ChangeFixed
    // functions search for the row by control id.
    ui::RegisterControlCallback("ChangeFixedParameter", ChangeFixedParameter);
    ui::RegisterControlCallback("ChangeFixedParameterValue", ChangeFixedParameterValue);
    ui::RegisterControlCallback("SetWeightsToUnity", SetWeightsToUnity);
    ui::RegisterControlCallback("SetCurvefitWeight", SetCurvefitWeight);
}
