// The split popup of the layer operations.
#include "editor/split_panel.h"

#include <string>

#include "editor/cell_operations.h"
#include "model/ids_splitpanel.h"
#include "model/panels.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// Width of the popup's title text.
constexpr int kTitleWidth = 120;

double Value(int control) {
    double v = 0.0;
    ui::GetCtrlVal(splitpanelhandle, control, v);
    return v;
}

void Range(int control, double lo, double hi) {
    ui::SetCtrlAttribute(splitpanelhandle, control, ui::ATTR_MIN_VALUE, lo);
    ui::SetCtrlAttribute(splitpanelhandle, control, ui::ATTR_MAX_VALUE, hi);
}

// Fills the popup for a layer of thickness d, lets the user choose and reads the choice back.
void AskSplitThickness(int n, const std::string& name, double d, double& dleft, double& dright) {
    const int p = splitpanelhandle;
    // The total must be set first, because SplitThickness reads it back from this control to
    // compute both parts.
    ui::SetCtrlVal(p, SPLITPANEL_TOTAL_UM, d);
    ui::SetCtrlVal(p, SPLITPANEL_TOTAL_NM, 1000.0 * d);
    const double smallest = MIN_SPLIT_THICKNESS;
    // The smallest share of the thickness that a part may have. If the minimum were 0.001 and d
    // 0.5, it would be 0.002 and the fractions would run from 0.002 to 0.998. The limits leave
    // room for a choice only when d is more than twice the minimum.
    const double xmin = smallest / d;
    // The same limits are set in all three units, so that no control admits a split that another
    // one forbids.
    Range(SPLITPANEL_LEFT_UM, smallest, d - smallest);
    Range(SPLITPANEL_RIGHT_UM, smallest, d - smallest);
    Range(SPLITPANEL_LEFT_NM, 1000.0 * smallest, 1000.0 * (d - smallest));
    Range(SPLITPANEL_RIGHT_NM, 1000.0 * smallest, 1000.0 * (d - smallest));
    Range(SPLITPANEL_LEFT_FRACTION, xmin, 1.0 - xmin);
    Range(SPLITPANEL_RIGHT_FRACTION, xmin, 1.0 - xmin);
    // The popup starts from the left fraction of its last use.
    SplitThickness(p, SPLITPANEL_LEFT_FRACTION, ui::EVENT_COMMIT, nullptr, 0, 0);
    std::string title;
    ui::Fmt(title, "%s[w*]<Splitting layer %i in the cell: %s", kTitleWidth, n + 1, name);
    ui::SetCtrlVal(p, SPLITPANEL_TITLE, title);

    ui::InstallPopup(p);
    // Events of other controls do not end the loop; the popup stays until OK is committed or
    // waiting for an event fails.
    for (;;) {
        int panel = 0;
        int control = 0;
        const int got = ui::GetUserEvent(true, panel, control);
        if (got < 0) break;  // no answer can come: the popup has only OK, so take what it shows
        if (panel == p && control == SPLITPANEL_OK) break;
    }
    ui::RemovePopup(p);
    // The micrometre controls hold the result whichever control was edited, since SplitThickness
    // rewrites all six on a commit.
    dleft = Value(SPLITPANEL_LEFT_UM);
    dright = Value(SPLITPANEL_RIGHT_UM);
}

}  // namespace

// Reduces the committed control to the left thickness in um and derives the rest from it. With a
// total of 2 um and a right fraction of 0.25, dleft is 1.5 and dright 0.5, shown as 1500 and 500
// nm and as 0.75 and 0.25.
int SplitThickness(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != splitpanelhandle) return 0;
    const double d = Value(SPLITPANEL_TOTAL_UM);
    const double v = Value(control);
    double dleft = 0.0;
    switch (control) {
        case SPLITPANEL_LEFT_UM: dleft = v; break;
        case SPLITPANEL_RIGHT_UM: dleft = d - v; break;
        case SPLITPANEL_LEFT_NM: dleft = v / 1000.0; break;
        case SPLITPANEL_RIGHT_NM: dleft = d - v / 1000.0; break;
        case SPLITPANEL_LEFT_FRACTION: dleft = v * d; break;
        case SPLITPANEL_RIGHT_FRACTION: dleft = (1.0 - v) * d; break;
        // Another control leaves the six values untouched.
        default: return 0;
    }
    // For a value typed on the right side this difference could be off by rounding, so the switch
    // below replaces it with the typed value.
    double dright = d - dleft;
    switch (control) {  // the value read stays as it was typed
        case SPLITPANEL_RIGHT_UM: dright = v; break;
        case SPLITPANEL_RIGHT_NM: dright = v / 1000.0; break;
        case SPLITPANEL_RIGHT_FRACTION: dright = v * d; break;
        default: break;
    }
    const int p = splitpanelhandle;
    ui::SetCtrlVal(p, SPLITPANEL_LEFT_UM, dleft);
    ui::SetCtrlVal(p, SPLITPANEL_RIGHT_UM, dright);
    ui::SetCtrlVal(p, SPLITPANEL_LEFT_NM, 1000.0 * dleft);
    ui::SetCtrlVal(p, SPLITPANEL_RIGHT_NM, 1000.0 * dright);
    // A total of 0 would divide by zero, so both fractions are then shown as 0.
    ui::SetCtrlVal(p, SPLITPANEL_LEFT_FRACTION, d > 0.0 ? dleft / d : 0.0);
    ui::SetCtrlVal(p, SPLITPANEL_RIGHT_FRACTION, d > 0.0 ? dright / d : 0.0);
    return 0;
}

void RegisterSplitPanelCallbacks() {
    ui::RegisterControlCallback("SplitThickness", SplitThickness);
    SetSplitThicknessAsker(AskSplitThickness);
}
