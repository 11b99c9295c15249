/*
 * Runs the panel on which one graded property of a layer is edited and its curve drawn.
 * PrepareGradingPanel fills the controls from a request and then calls SetInterpolationLaw, which
 * fits the parameter fields to the law and passes on to RecalculateGrading. That step builds a
 * profile from the controls, and CalculateGrading evaluates and plots it. Between callbacks the
 * state lives in the controls and in a few globals, so a request must be prepared before a
 * callback can work on it. A successful calculation leaves its profile in gradingPanelRequest, and
 * WriteGradingInfoToMaterial copies the profile of a request into the layer.
 */
#include "grading/grading_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "datafiles/paths.h"
#include "grading/grading_file.h"
#include "grading/laws.h"
#include "model/directories.h"
#include "model/ids_gradingpanel.h"
#include "model/layer.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

// Must describe the defect level before an Nt request is prepared: its peaktototal converts the
// total densities of a profile into the peak densities shown beside them.
EnergyDistribution CurrentEDistribution;
int gradingcolor = 0;
// The request under edit. Its profile is replaced after each successful calculation and stays as
// it was after a failed one.
GradingInfo gradingPanelRequest;
// The profile as the panel opened with it, after the changes PrepareGradingPanel made; the
// callbacks do not touch it, so an edit can be undone from here.
Profile gradingProfileAtOpen;
// 1 from a failed evaluation until the next one that succeeds.
int gradingEvaluationFailed = 0;

namespace {

// Planck's constant times the speed of light, in eV nm. It turns a band gap into a wavelength and
// back: 1.12 eV gives about 1107 nm.
constexpr double HC_EV_NM = 1239.977;
constexpr int RED = 0xFF0000, BLUE = 0x0000FF, WHITE = 0xFFFFFF, GREY = 0xC0C0C0;

int P() { return gradingpanelhandle; }

int GetInt(int control) {
    int v = 0;
    ui::GetCtrlVal(P(), control, v);
    return v;
}

double GetDouble(int control) {
    double v = 0.0;
    ui::GetCtrlVal(P(), control, v);
    return v;
}

void Show(int control, bool visible) { ui::SetCtrlAttribute(P(), control, ui::ATTR_VISIBLE, visible ? 1 : 0); }
void Dim(int control, bool dimmed) { ui::SetCtrlAttribute(P(), control, ui::ATTR_DIMMED, dimmed ? 1 : 0); }
void Label(int control, const std::string& text) { ui::SetCtrlAttribute(P(), control, ui::ATTR_LABEL_TEXT, text); }

// A text padded with blanks or cut to n characters.
std::string Fit(std::string text, std::size_t n) {
    text.resize(n, ' ');
    return text;
}

// Falls back to 1 um without a layer or with a thickness that is not positive, so a curve can
// still be calculated.
double Thickness(const LayerParameters* layer) {
    return layer != nullptr && layer->material.d > 0.0 ? layer->material.d : 1.0;
}

// Format and precision of a field.
struct FieldFormat {
    int format = ui::FORMAT_DECIMAL;
    int precision = 4;
};

FieldFormat FormatOf(int control) {
    FieldFormat f;
    ui::GetCtrlAttributeInt(P(), control, ui::ATTR_FORMAT, f.format);
    ui::GetCtrlAttributeInt(P(), control, ui::ATTR_PRECISION, f.precision);
    return f;
}

void SetFormat(int control, FieldFormat f) {
    ui::SetCtrlAttribute(P(), control, ui::ATTR_FORMAT, f.format);
    ui::SetCtrlAttribute(P(), control, ui::ATTR_PRECISION, f.precision);
}

const char* ReferenceText(int reference) {
    switch (reference) {
        case 2: return "below EC";
        case 1: return "above Ei";
        default: return "above EV";
    }
}

// Ekar means something different for each type. For a uniform distribution it is the full width:
// Et = 0.6 and 0.2 give 0.5 to 0.7 eV. For a gaussian it is the standard deviation times the
// square root of 2, so 0.1 gives 0.071 eV. For the tails it is the decay energy. An unknown type
// gives an empty text.
std::string DistributionText(const EnergyDistribution& e) {
    const char* r = ReferenceText(e.reference);
    const double Et = e.Et, W = e.Ekar;
    switch (e.type) {
        case 0: return ui::Format("Energy distribution of traps: single level at %f[w6p3] eV %s", Et, r);
        case 1:
            return ui::Format("Energy distribution of traps: uniform from %f[w6p3] eV to %f[w6p3] %s", Et - 0.5 * W,
                              Et + 0.5 * W, r);
        case 2:
            return ui::Format(
                "Energy distribution of traps: gaussian with peak at %f[w6p3] eV %s and with standard "
                "deviation %f[w6p3] eV (E_kar = %f[w6p3] eV)",
                Et, r, W / std::sqrt(2.0), W);
        case 3:
            return ui::Format(
                "Energy distribution of traps: conduction band tail from %f[w6p3] eV %s downwards with "
                "decay energy %f[w6p3] eV",
                Et, r, W);
        case 4:
            return ui::Format(
                "Energy distribution of traps: valence band tail from %f[w6p3] eV %s upwards with decay "
                "energy %f[w6p3] eV",
                Et, r, W);
        default: return "";
    }
}

}  // namespace

// The request is changed on the way: it can lose the file law when there is no usable file name,
// and can take its end values from the layer. The layer may be null; a look replaces the formats,
// labels and edit mode otherwise derived from the quantity.
void PrepareGradingPanel(GradingInfo& request, LayerParameters* layer, const GradingPanelLook* look) {
    const int p = P();
    ClearAllGradingPlots(p, GRADINGPANEL_CLEAR_ALL, ui::EVENT_COMMIT, layer, 0, 0);
    gradingcolorindex = 0;
    GradingPanelLook shown;
    if (look != nullptr) {
        shown = *look;
    } else {
        if (const GradedQuantityRow* row = FindGradedQuantityRow(request.quantity)) {
            shown.format = row->format;
            shown.precision = row->precision;
        }
        // A property graded on composition takes its end values from the pure materials, which are
        // changed in the cell panel, so here the fields only show them.
        shown.editable = request.quantity == QUANTITY_COMPOSITION || request.profile.dependence == DEPENDENCE_POSITION;
        GradingFieldLabels(request.quantity, request.profile.dependence, shown);
        shown.hint = shown.editable ? "Change value here !" : "Change in Cell Panel !";
    }
    const int law = request.profile.law;
    const int dependence = request.profile.dependence;
    const int q = request.quantity;

    // The law ring for the request.
    ui::ClearListCtrl(p, GRADINGPANEL_LAW);
    for (const auto& [text, value] : OfferedGradingLaws(request))
        ui::InsertListItem(p, GRADINGPANEL_LAW, -1, text, value);
    ui::SetCtrlVal(p, GRADINGPANEL_LAW, law);
    const int ringColour = dependence == DEPENDENCE_POSITION ? RED : BLUE;
    ui::SetCtrlAttribute(p, GRADINGPANEL_LAW, ui::ATTR_TEXT_COLOR, ringColour);
    ui::SetCtrlAttribute(p, GRADINGPANEL_LAW, ui::ATTR_LABEL_COLOR, ringColour);

    // Title, labels, formats and edit modes.
    if (!shown.title.empty()) ui::SetGraphTitle(p, GRADINGPANEL_GRAPH, shown.title);
    const int numberFormat = shown.format == 0 ? ui::FORMAT_DECIMAL : ui::FORMAT_SCIENTIFIC;
    ui::SetAxisFormat(p, GRADINGPANEL_GRAPH, ui::YAXIS, numberFormat, shown.precision);
    Label(GRADINGPANEL_A, shown.labelA);
    Label(GRADINGPANEL_B, shown.labelB);
    Label(GRADINGPANEL_LEFT, shown.labelLeft);
    Label(GRADINGPANEL_RIGHT, shown.labelRight);
    for (int c : {GRADINGPANEL_A, GRADINGPANEL_B, GRADINGPANEL_PEAK_LEFT, GRADINGPANEL_PEAK_RIGHT}) {
        ui::SetCtrlAttribute(p, c, ui::ATTR_CTRL_MODE, shown.editable ? ui::CTRL_HOT : ui::CTRL_INDICATOR);
        ui::SetCtrlAttribute(p, c, ui::ATTR_TEXT_BGCOLOR, shown.editable ? WHITE : GREY);
    }
    for (int c : {GRADINGPANEL_A, GRADINGPANEL_B, GRADINGPANEL_LEFT, GRADINGPANEL_RIGHT, GRADINGPANEL_PAR1,
                  GRADINGPANEL_PAR2, GRADINGPANEL_PAR3})
        SetFormat(c, {numberFormat, shown.precision});
    for (int c : {GRADINGPANEL_HINT_A, GRADINGPANEL_HINT_B}) {
        ui::SetCtrlVal(p, c, shown.hint);
        ui::SetCtrlAttribute(p, c, ui::ATTR_TEXT_BGCOLOR, shown.editable ? WHITE : GREY);
        ui::SetCtrlAttribute(p, c, ui::ATTR_TEXT_COLOR, 0);
    }

    // Axes and visibility.
    ui::SetAxisRange(p, GRADINGPANEL_GRAPH, ui::XAXIS, ui::MANUAL, request.xMin, request.xMax);
    ui::SetAxisRange(p, GRADINGPANEL_GRAPH, ui::YAXIS, ui::AUTOSCALE, 0.0, 1.0);
    const bool hints = q != QUANTITY_COMPOSITION && q != QUANTITY_ALPHA && dependence != DEPENDENCE_POSITION &&
                       q != QUANTITY_NT && law != LAW_FROM_FILE;
    Show(GRADINGPANEL_HINT_A, hints);
    Show(GRADINGPANEL_HINT_B, hints);
    Show(GRADINGPANEL_ABSORPTION_NOTE, q == QUANTITY_ALPHA);
    Show(GRADINGPANEL_DATA, q == QUANTITY_ALPHA);

    // From file: the file box holds the request's file; without one the file selection is offered.
    if (law == LAW_FROM_FILE) {
        ui::SetCtrlVal(p, GRADINGPANEL_FILE, request.profile.gradingfile);
        // The -1 tells SetGradingPath not to recalculate: the end values and callbacks of the
        // panel are not set yet.
        if (request.profile.gradingfile.empty())
            SetGradingPath(p, GRADINGPANEL_BROWSE, ui::EVENT_COMMIT, nullptr, -1, 0);
        std::string file;
        // Read back from the box, because the dialog puts its choice there and not in the request.
        ui::GetCtrlVal(p, GRADINGPANEL_FILE, file);
        std::string full = file;
        // The existence test needs the completed path, while the request keeps the name as it
        // stands in the box.
        if (!file.empty()) CheckVELDOPaths(&full, nullptr, file, FILEKIND_GRADING);
        if (file.empty() || !ui::FileExists(full))
            request.profile.law = LAW_LINEAR;
        else
            request.profile.gradingfile = file;
    }

    // End values.
    const Profile& pr = request.profile;
    if (q == QUANTITY_COMPOSITION) {
        ui::SetCtrlVal(p, GRADINGPANEL_A, pr.left);
        ui::SetCtrlVal(p, GRADINGPANEL_B, pr.right);
    } else {
        if (q == QUANTITY_ALPHA && layer != nullptr) {
            // The absorption is graded in wavelengths, so the gap of each pure material is
            // converted into its absorption edge. A gap of 0 is skipped, as it has no finite
            // wavelength. pr refers to the request's profile, so the fields below show the new
            // values.
            if (layer->material.Eg.pureA != 0.0) request.profile.pureA = HC_EV_NM / layer->material.Eg.pureA;
            if (layer->material.Eg.pureB != 0.0) request.profile.pureB = HC_EV_NM / layer->material.Eg.pureB;
        }
        // On position, A and B hold the values at the two sides of the layer; otherwise they hold
        // those of the pure materials. The layer's setting decides, not that of the request.
        const bool onX = layer != nullptr && layer->gradingOverPosition == DEPENDENCE_POSITION;
        ui::SetCtrlVal(p, GRADINGPANEL_A, onX ? pr.left : pr.pureA);
        ui::SetCtrlVal(p, GRADINGPANEL_B, onX ? pr.right : pr.pureB);
    }
    ui::SetCtrlVal(p, GRADINGPANEL_LEFT, pr.left);
    ui::SetCtrlVal(p, GRADINGPANEL_RIGHT, pr.right);
    const bool nt = q == QUANTITY_NT;
    const double r = CurrentEDistribution.peaktototal;
    if (nt) {
        // The profile holds total densities; the peak is the total times the ratio, so 2e15 with a
        // ratio of 5 shows 1e16.
        ui::SetCtrlVal(p, GRADINGPANEL_PEAK_LEFT_SHOWN, pr.left * r);
        ui::SetCtrlVal(p, GRADINGPANEL_PEAK_RIGHT_SHOWN, pr.right * r);
    }
    // The three parameter fields stand for par3, par4 and par5, in that order, under every law.
    ui::SetCtrlVal(p, GRADINGPANEL_PAR1, pr.par3);
    ui::SetCtrlVal(p, GRADINGPANEL_PAR2, pr.par4);
    ui::SetCtrlVal(p, GRADINGPANEL_PAR3, pr.par5);
    // The side is coded in the sign of par4: negative for diffusion from the left, positive for
    // diffusion from the right.
    ui::SetCtrlVal(p, GRADINGPANEL_DIFFUSION,
                   law == LAW_DIFFUSION_GAUSS || law == LAW_DIFFUSION_ERFC
                       ? (pr.par4 <= 0.0 ? "Diffusion from the left side !" : "Diffusion from the right side !")
                       : "No diffusion type grading");
    // The names whole, with their units (a name of more than 29 characters lost its unit).
    ui::SetAxisName(p, GRADINGPANEL_GRAPH, ui::XAXIS, request.xName + " [" + request.xUnit + "]");
    ui::SetAxisName(p, GRADINGPANEL_GRAPH, ui::YAXIS, request.yName + " [" + request.yUnit + "]");
    // One end value above 1000 is enough for a logarithmic axis: a density of 1e16 gets one, a gap
    // of 1.12 does not. This is only the starting choice, which ScaleGrading changes on request.
    const bool logarithmic = pr.left > 1000.0 || pr.right > 1000.0 || pr.pureA > 1000.0 || pr.pureB > 1000.0;
    ui::SetCtrlVal(p, GRADINGPANEL_LOG, logarithmic ? 1 : 0);
    ui::SetAxisMap(p, GRADINGPANEL_GRAPH, ui::YAXIS, logarithmic ? ui::MAP_LOG : ui::MAP_LINEAR);

    // The energy distribution of a graded defect level and its peak densities.
    ui::SetCtrlVal(p, GRADINGPANEL_DISTRIBUTION, nt ? DistributionText(CurrentEDistribution) : std::string());
    Show(GRADINGPANEL_DISTRIBUTION, nt);
    // A single level has no width and hence no peak density, so the peak fields appear only for
    // the other distributions. CalculateGrading later uses their visibility as the sign that peaks
    // must be updated.
    const bool peaks = nt && CurrentEDistribution.type != 0;
    if (peaks) {
        ui::SetCtrlVal(p, GRADINGPANEL_PEAK_LEFT, pr.left * r);
        ui::SetCtrlVal(p, GRADINGPANEL_PEAK_RIGHT, pr.right * r);
    }
    for (int c :
         {GRADINGPANEL_PEAK_LEFT, GRADINGPANEL_PEAK_RIGHT, GRADINGPANEL_PEAK_LEFT_SHOWN, GRADINGPANEL_PEAK_RIGHT_SHOWN})
        Show(c, peaks);

    // A file-graded property takes its end values from the file, as the layer keeps them.
    if (request.profile.law == LAW_FROM_FILE && layer != nullptr) {
        // The stored end values are recalculated before they are copied, or the request would
        // receive outdated ones.
        RecalculateLeftRightValues(*layer, q);
        if (Profile* stored = StoredProfileOfLayer(*layer, q, request.defectIndex, request.metastableIndex)) {
            const int keptLaw = request.profile.law, keptDependence = request.profile.dependence;
            const std::string keptFile = request.profile.gradingfile;
            CopyProfile(request.profile, *stored, 1.0);
            // CopyProfile replaced the whole profile. The law, dependence and file of the request
            // are put back, because the stored profile may still hold the settings from before the
            // request.
            request.profile.law = keptLaw;
            request.profile.dependence = keptDependence;
            request.profile.gradingfile = keptFile;
        }
    }

    ui::SetCtrlVal(p, GRADINGPANEL_LAYER_INDEX, layer != nullptr ? layer->layernumber : request.layerIndex);
    ui::SetCtrlVal(p, GRADINGPANEL_QUANTITY, q == QUANTITY_ALPHA ? QUANTITY_NONE : request.quantity);
    if (nt) {
        ui::SetCtrlVal(p, GRADINGPANEL_DEFECT_INDEX, request.defectIndex);
        ui::SetCtrlVal(p, GRADINGPANEL_METASTABLE_INDEX, request.metastableIndex);
    }
    // The callbacks receive the layer pointer as their data, so the layer must stay at its address
    // while the panel is in use. A null pointer is allowed.
    ui::InstallCtrlCallback(p, GRADINGPANEL_LAW, SetInterpolationLaw, layer);
    for (int c :
         {GRADINGPANEL_A, GRADINGPANEL_B, GRADINGPANEL_LEFT, GRADINGPANEL_RIGHT, GRADINGPANEL_PEAK_LEFT,
          GRADINGPANEL_PEAK_RIGHT, GRADINGPANEL_PAR1, GRADINGPANEL_PAR2, GRADINGPANEL_PAR3, GRADINGPANEL_SYMMETRIC})
        ui::InstallCtrlCallback(p, c, RecalculateGrading, layer);
    ui::InstallCtrlCallback(p, GRADINGPANEL_CLEAR_PREVIOUS, ClearPreviousGradingPlots, layer);
    ui::InstallCtrlCallback(p, GRADINGPANEL_CLEAR_ALL, ClearAllGradingPlots, layer);
    ui::InstallCtrlCallback(p, GRADINGPANEL_BROWSE, SetGradingPath, layer);
    ui::InstallCtrlCallback(p, GRADINGPANEL_LOG, ScaleGrading, layer);

    // These three must be set before the call below: the calculation it starts reads
    // gradingPanelRequest, replaces its profile and sets the failure flag.
    gradingPanelRequest = request;
    gradingProfileAtOpen = request.profile;
    gradingEvaluationFailed = 0;
    // Acts as if the user had just picked the law, which sets up the parameter fields and draws
    // the first curve.
    SetInterpolationLaw(p, GRADINGPANEL_LAW, ui::EVENT_COMMIT, layer, 0, 0);
}

// Adapts the panel to the law in the ring and ends in RecalculateGrading, so a change of law is
// followed by a calculation. Other events and other panels are ignored.
int SetInterpolationLaw(int panel, int, int event, void* callbackData, int, int) {
    if (event != ui::EVENT_COMMIT || panel != P()) return 0;
    auto* layer = static_cast<LayerParameters*>(callbackData);
    const int law = GetInt(GRADINGPANEL_LAW);
    const int type = GetGradingType(layer);
    const bool onX = layer != nullptr && layer->gradingOverPosition == DEPENDENCE_POSITION;
    // The formats are read before anything changes: a parameter in the unit of the property gets
    // that of field A, and one without a format of its own keeps what it has.
    const FieldFormat likeA = FormatOf(GRADINGPANEL_A);
    std::array<FieldFormat, 3> formats = {FormatOf(GRADINGPANEL_PAR1), FormatOf(GRADINGPANEL_PAR2),
                                          FormatOf(GRADINGPANEL_PAR3)};
    const FieldFormat fixed4{ui::FORMAT_DECIMAL, 4};
    Dim(GRADINGPANEL_A, false);
    Dim(GRADINGPANEL_B, false);
    if (type == 0) {
        // For the composition a uniform law fixes y itself: 0 is pure A and 1 is pure B, whatever
        // the fields held before.
        if (law == LAW_UNIFORM_PURE_B || law == LAW_UNIFORM) {
            const double y = law == LAW_UNIFORM ? 0.0 : 1.0;
            ui::SetCtrlVal(P(), GRADINGPANEL_A, y);
            ui::SetCtrlVal(P(), GRADINGPANEL_B, y);
        }
    } else if (law == LAW_UNIFORM) {
        // Another property that becomes uniform takes the mean of its ends: 1.0 and 1.4 become
        // 1.2. The old ends are overwritten, so a return to a graded law does not bring them back.
        const double mean = 0.5 * (GetDouble(GRADINGPANEL_A) + GetDouble(GRADINGPANEL_B));
        ui::SetCtrlVal(P(), GRADINGPANEL_A, mean);
        ui::SetCtrlVal(P(), GRADINGPANEL_B, mean);
    }
    // All are hidden first, so that each case below only has to show what its own law needs.
    for (int c : {GRADINGPANEL_FILE, GRADINGPANEL_BROWSE, GRADINGPANEL_DIFFUSION, GRADINGPANEL_RANGE_WARNING,
                  GRADINGPANEL_SYMMETRIC})
        Show(c, false);
    // Which parameter fields the law shows, with their labels and formats.
    struct Field {
        bool shown = false;
        const char* label = nullptr;
        bool like = false;   // like the A field
        bool fixed = false;  // fixed 4
    };
    // The entries belong to PAR1, PAR2 and PAR3 in that order. An empty entry hides its field and
    // leaves label and format alone.
    std::array<Field, 3> f{};
    switch (law) {
        case LAW_UNIFORM:
        case LAW_UNIFORM_PURE_B:
            // The law has already fixed the end values, so the user cannot edit them.
            Dim(GRADINGPANEL_A, true);
            Dim(GRADINGPANEL_B, true);
            break;
        case LAW_PARABOLIC: f = {{{true, "bowingparameter", true}, {true, "minimal value", true}, {}}}; break;
        case LAW_EXPONENTIAL:
            f = {{{true, "background value", true},
                  {true, onX ? "charact. length left (\xB5m)" : "charact. decay compo. left (-)", false, true},
                  {true, onX ? "charact. length right (\xB5m)" : "charact. decay compo. right (-)", false, true}}};
            Show(GRADINGPANEL_SYMMETRIC, true);
            break;
        case LAW_BETA:
            f = {{{true, "a (parameter Beta function)", false, true},
                  {true, "b (parameter Beta function)", false, true},
                  {}}};
            break;
        case LAW_ALPHA_INTERPOLATION:
            f = {{{true, "short wavelength ancor left  (nm)", true},
                  {true, "short wavelength ancor right (nm)", true},
                  {}}};
            break;
        case LAW_POWER: f = {{{true, "exponent m", false, true}, {}, {}}}; break;
        case LAW_PARABOLIC2: {
            // The first parameter is an abscissa and not a value of the property, so it does not
            // take over the format of field A.
            f = {{{true, "x min (or max)"}, {true, "y min (or max)", true}, {}}};
            int scaling = 0;
            double lo = 0.0, hi = 0.0;
            ui::GetAxisRange(P(), GRADINGPANEL_GRAPH, ui::XAXIS, scaling, lo, hi);
            const double x = GetDouble(GRADINGPANEL_PAR1);
            // Warns when the extremum lies outside the x axis. RecalculateGrading repeats the
            // test, since the user can edit the field without changing the law.
            Show(GRADINGPANEL_RANGE_WARNING, x < lo || x > hi);
            break;
        }
        case LAW_FROM_FILE: {
            Dim(GRADINGPANEL_A, true);
            Dim(GRADINGPANEL_B, true);
            Show(GRADINGPANEL_FILE, true);
            Show(GRADINGPANEL_BROWSE, true);
            std::string file;
            ui::GetCtrlVal(P(), GRADINGPANEL_FILE, file);
            // Without a file name the dialog opens at once. The -1 avoids a second calculation, as
            // the call at the end of this function does one anyway.
            if (file.empty()) SetGradingPath(P(), GRADINGPANEL_BROWSE, ui::EVENT_COMMIT, layer, -1, 0);
            break;
        }
        // Leaves before the parameter fields are touched and without a new curve.
        case LAW_TABLE: return 0;
        case LAW_DIFFUSION_GAUSS:
            // The first field is in the unit of the property integrated over depth, so it takes
            // the format of A; the two lengths always show four decimals.
            f = {{{true, "N_total (\xB5m/cm3)", true},
                  {true, "diffusion depth (\xB5m) (+/- = from right/left)", false, true},
                  {true, "projection range (\xB5m)", false, true}}};
            Show(GRADINGPANEL_DIFFUSION, true);
            break;
        case LAW_DIFFUSION_ERFC:
            f = {{{true, "N_surface (1/cm3)", true},
                  {true, "diffusion depth (\xB5m) (+/- = from right/left)", false, true},
                  {}}};
            Show(GRADINGPANEL_DIFFUSION, true);
            break;
        default: break;
    }
    const int fields[3] = {GRADINGPANEL_PAR1, GRADINGPANEL_PAR2, GRADINGPANEL_PAR3};
    for (std::size_t i = 0; i < 3; ++i) {
        Show(fields[i], f[i].shown);
        if (f[i].label != nullptr) Label(fields[i], f[i].label);
        if (f[i].like) formats[i] = likeA;
        if (f[i].fixed) formats[i] = fixed4;
        SetFormat(fields[i], formats[i]);
    }
    // The law ring is passed as the control, so none of the steps meant for an edited A, B or peak
    // field is taken.
    RecalculateGrading(P(), GRADINGPANEL_LAW, ui::EVENT_COMMIT, layer, 0, 0);
    return 0;
}

// Builds a new profile from the controls at every call and has it evaluated. The stored profile is
// only the starting point: members without a control keep their values, and the store itself is
// not written here.
int RecalculateGrading(int panel, int control, int event, void* callbackData, int, int) {
    if (event != ui::EVENT_COMMIT || panel != P()) return 0;
    auto* layer = static_cast<LayerParameters*>(callbackData);
    const int type = GetGradingType(layer);
    const int quantity = GetInt(GRADINGPANEL_QUANTITY);
    const int defect = GetInt(GRADINGPANEL_DEFECT_INDEX);
    const int metastable = GetInt(GRADINGPANEL_METASTABLE_INDEX);
    Profile profile;
    // May be null, for want of a layer or because the layer keeps no such profile; the profile
    // then starts from its initial state.
    const Profile* stored = layer != nullptr ? StoredProfileOfLayer(*layer, quantity, defect, metastable) : nullptr;
    if (stored != nullptr)
        CopyProfile(profile, *stored, 1.0);
    else
        InitialiseProfile(profile);
    // The request under edit knows its quantity and dependence even where the layer has no store.
    profile.quantity = quantity >= 0 ? quantity : gradingPanelRequest.profile.quantity;
    const int dependence = layer != nullptr && defect >= 0 ? layer->gradingOverPosition
                           : stored != nullptr             ? stored->dependence
                                                           : gradingPanelRequest.profile.dependence;
    // Taken together, these steps put the composition always on position, let any other property
    // follow the layer's gradingOverPosition, and use the dependence of the request only when
    // there is no layer.
    profile.dependence = quantity == QUANTITY_COMPOSITION ? DEPENDENCE_POSITION : dependence;
    if (quantity != QUANTITY_COMPOSITION && layer != nullptr && defect < 0)
        profile.dependence = layer->gradingOverPosition;
    profile.thickness = Thickness(layer);
    profile.law = GetInt(GRADINGPANEL_LAW);
    if (profile.law == LAW_FROM_FILE) {
        std::string file;
        ui::GetCtrlVal(P(), GRADINGPANEL_FILE, file);
        CheckVELDOPaths(&profile.gradingfile, nullptr, file, FILEKIND_GRADING);
        // The profile is new at each call, so the file state is reset to have the keyword lines
        // read for the file now in the box.
        profile.filestate = 0;
    } else {
        profile.gradingfile.clear();
    }

    // The ratio is a divisor below, so a ratio of 0 is replaced by 1.
    const double r = CurrentEDistribution.peaktototal != 0.0 ? CurrentEDistribution.peaktototal : 1.0;
    if (type == 0) {
        profile.left = GetDouble(GRADINGPANEL_A);
        profile.right = GetDouble(GRADINGPANEL_B);
        // This law needs equal ends, so the field just edited is copied to the other: entering 0.3
        // in A also sets B to 0.3.
        if (profile.law == LAW_UNIFORM_Y) {
            if (control == GRADINGPANEL_A) ui::SetCtrlVal(P(), GRADINGPANEL_B, profile.right = profile.left);
            if (control == GRADINGPANEL_B) ui::SetCtrlVal(P(), GRADINGPANEL_A, profile.left = profile.right);
        }
    } else if (profile.dependence == DEPENDENCE_POSITION) {
        // An edited peak is converted back to a total: a peak of 1e16 with a ratio of 5 gives 2e15
        // in A. The peak at the other end is refreshed from its own total.
        if (control == GRADINGPANEL_PEAK_LEFT) {
            profile.left = GetDouble(GRADINGPANEL_PEAK_LEFT) / r;
            ui::SetCtrlVal(P(), GRADINGPANEL_A, profile.left);
            profile.right = GetDouble(GRADINGPANEL_B);
            ui::SetCtrlVal(P(), GRADINGPANEL_PEAK_RIGHT, profile.right * r);
        } else if (control == GRADINGPANEL_PEAK_RIGHT) {
            profile.right = GetDouble(GRADINGPANEL_PEAK_RIGHT) / r;
            ui::SetCtrlVal(P(), GRADINGPANEL_B, profile.right);
            profile.left = GetDouble(GRADINGPANEL_A);
            ui::SetCtrlVal(P(), GRADINGPANEL_PEAK_LEFT, profile.left * r);
        } else {
            // Here the totals in A and B lead, and both peaks are derived from them.
            profile.left = GetDouble(GRADINGPANEL_A);
            profile.right = GetDouble(GRADINGPANEL_B);
            ui::SetCtrlVal(P(), GRADINGPANEL_PEAK_LEFT, profile.left * r);
            ui::SetCtrlVal(P(), GRADINGPANEL_PEAK_RIGHT, profile.right * r);
        }
    } else {
        // On composition the pure values and the values at the sides of the layer differ, so they
        // are read from separate fields.
        profile.pureA = GetDouble(GRADINGPANEL_A);
        profile.pureB = GetDouble(GRADINGPANEL_B);
        profile.left = GetDouble(GRADINGPANEL_LEFT);
        profile.right = GetDouble(GRADINGPANEL_RIGHT);
    }
    profile.par3 = GetDouble(GRADINGPANEL_PAR1);
    profile.par4 = GetDouble(GRADINGPANEL_PAR2);
    // With the symmetric box set, the right decay follows the left one, and its field is dimmed
    // because an entry there would be overwritten. Other laws ignore the box.
    if (GetInt(GRADINGPANEL_SYMMETRIC) != 0 && profile.law == LAW_EXPONENTIAL) {
        profile.par5 = profile.par4;
        ui::SetCtrlVal(P(), GRADINGPANEL_PAR3, profile.par5);
        Dim(GRADINGPANEL_PAR3, true);
    } else {
        profile.par5 = GetDouble(GRADINGPANEL_PAR3);
        Dim(GRADINGPANEL_PAR3, false);
    }
    if (profile.law == LAW_DIFFUSION_GAUSS || profile.law == LAW_DIFFUSION_ERFC) {
        // Under the diffusion laws the end values result from the parameters; CalculateGrading
        // writes them back into these fields.
        Dim(GRADINGPANEL_A, true);
        Dim(GRADINGPANEL_B, true);
        ui::SetCtrlVal(P(), GRADINGPANEL_DIFFUSION,
                       profile.par4 >= 0.0 ? "diffusion from the right side !" : "diffusion from the left side !");
    }
    int scaling = 0;
    double lo = 0.0, hi = 1.0;
    ui::GetAxisRange(P(), GRADINGPANEL_GRAPH, ui::XAXIS, scaling, lo, hi);
    const std::array<double, GRADING_CURVE_POINTS> x = GradingAbscissae(lo, hi);
    // Sets for each law which of par3 and par4 are flagged for scaling. For law 9, par3 is
    // compared with the limits of the x axis, so it is an abscissa and is not flagged, while par4
    // is. A law not listed keeps the flags of the profile it started from.
    switch (profile.law) {
        case 0:
        case 1:
        case 3:
        case 5:
        case 6:
        case 7:
        case 8:
        case 12: profile.scalepar3 = profile.scalepar4 = 0; break;
        case 2: profile.scalepar3 = profile.scalepar4 = 1; break;
        case 4:
        case 14:
        case 15:
            profile.scalepar3 = 1;
            profile.scalepar4 = 0;
            break;
        case 9:
            profile.scalepar3 = 0;
            profile.scalepar4 = 1;
            Show(GRADINGPANEL_RANGE_WARNING, profile.par3 < lo || profile.par3 > hi);
            break;
        default: break;
    }
    CalculateGrading(profile, x.data(), layer);
    // Must follow the calculation, which can itself rewrite A and B; the copies then hold the
    // values now shown.
    if (control == GRADINGPANEL_A) ui::SetCtrlVal(P(), GRADINGPANEL_LEFT, GetDouble(GRADINGPANEL_A));
    if (control == GRADINGPANEL_B) ui::SetCtrlVal(P(), GRADINGPANEL_RIGHT, GetDouble(GRADINGPANEL_B));
    return 0;
}

// While this is null, the absorption law draws no curves, though its settings are still read and
// kept.
void (*absorptionGradingView)(int, int, LayerParameters*, const double[], int) = nullptr;

// Evaluates the profile on the given points, writes the resulting end values into the fields and
// adds the curve to those already drawn. The absorption law takes a path of its own and returns
// early. The profile goes into gradingPanelRequest only on success.
void CalculateGrading(Profile& profile, const double abscissae[], LayerParameters* layer) {
    const int p = P();
    if (profile.law == LAW_ALPHA_INTERPOLATION) {
        // The absorption of the pure materials and of nine compositions between them.
        ReadAbsorptionSettingsFromPanel(layer);
        // The view receives the layer and not the profile, which is why the fields were copied
        // into the layer's absorption profile just before.
        if (absorptionGradingView != nullptr && layer != nullptr)
            absorptionGradingView(p, GRADINGPANEL_GRAPH, layer, abscissae, GRADING_CURVE_POINTS);
        ui::SetCtrlVal(p, GRADINGPANEL_HINT_A,
                       "Composition y = 0 (red dots), y=1 (blue dots) and y = 0.1, 0.2, ... 0.9 (color lines)");
        ui::SetCtrlAttribute(p, GRADINGPANEL_HINT_A, ui::ATTR_TEXT_COLOR, 0x000000);
        gradingEvaluationFailed = 0;
        gradingPanelRequest.profile = profile;
        return;
    }
    const int type = GetGradingType(layer);
    std::array<double, GRADING_CURVE_POINTS> y{};
    GradingLayerEnds ends;
    // The evaluation needs the thickness to place points on position, and the composition at both
    // sides of the layer for a property graded on composition.
    ends.thickness = Thickness(layer);
    if (layer != nullptr) {
        ends.yLeft = layer->composition.left;
        ends.yRight = layer->composition.right;
    }
    const GradingEvaluation e = EvaluateGradingStep(profile, abscissae, y.data(), GRADING_CURVE_POINTS, type, ends);
    if (!e.ok) {
        // Nothing is drawn and the end values stay as they are shown; the hint names the file.
        gradingEvaluationFailed = 1;
        Show(GRADINGPANEL_HINT_A, true);
        ui::SetCtrlVal(p, GRADINGPANEL_HINT_A, "Grading file " + profile.gradingfile + " cannot be used");
        ui::SetCtrlAttribute(p, GRADINGPANEL_HINT_A, ui::ATTR_TEXT_COLOR, RED);
        return;
    }
    gradingEvaluationFailed = 0;
    // For a graded property the ends follow from the evaluation, so the fields are written from
    // the profile after it and not before.
    if (type == 1 && profile.dependence != DEPENDENCE_UNIFORM) {
        ui::SetCtrlVal(p, GRADINGPANEL_LEFT, profile.left);
        ui::SetCtrlVal(p, GRADINGPANEL_RIGHT, profile.right);
        const int law = profile.law;
        // Under these laws the user does not enter the ends, so A and B are results as well and
        // must be refreshed with the others.
        if (law == LAW_FROM_FILE || law == LAW_DIFFUSION_GAUSS || law == LAW_DIFFUSION_ERFC) {
            ui::SetCtrlVal(p, GRADINGPANEL_A, profile.left);
            ui::SetCtrlVal(p, GRADINGPANEL_B, profile.right);
        }
        int visible = 0;
        ui::GetCtrlAttributeInt(p, GRADINGPANEL_PEAK_LEFT, ui::ATTR_VISIBLE, visible);
        // The peak fields are visible only for a defect level that is not a single level, so no
        // other property gets peak values here.
        if (visible != 0) {
            ui::SetCtrlVal(p, GRADINGPANEL_PEAK_LEFT_SHOWN, profile.left * CurrentEDistribution.peaktototal);
            ui::SetCtrlVal(p, GRADINGPANEL_PEAK_RIGHT_SHOWN, profile.right * CurrentEDistribution.peaktototal);
        }
    }
    if (type == 0 && layer != nullptr && layer->composition.law == LAW_FROM_FILE) {
        // For a composition from a file the ends are simply the first and last points of the
        // curve.
        ui::SetCtrlVal(p, GRADINGPANEL_A, y.front());
        ui::SetCtrlVal(p, GRADINGPANEL_LEFT, y.front());
        ui::SetCtrlVal(p, GRADINGPANEL_B, y.back());
        ui::SetCtrlVal(p, GRADINGPANEL_RIGHT, y.back());
    }
    // Successive curves run through 16 colours so that they can be told apart. The index is raised
    // before use: the first curve after clearing takes colour 1, and after 15 comes 0. kleur needs
    // at least 16 entries.
    gradingcolorindex = (gradingcolorindex + 1) % 16;
    gradingcolor = kleur[static_cast<std::size_t>(gradingcolorindex)];
    ui::SetCtrlVal(p, GRADINGPANEL_HINT_A, "Colour of last calculated grading profile");
    ui::SetCtrlAttribute(p, GRADINGPANEL_HINT_A, ui::ATTR_TEXT_COLOR, gradingcolor);
    ui::PlotXY(p, GRADINGPANEL_GRAPH, abscissae, y.data(), GRADING_CURVE_POINTS, ui::THIN_LINE, ui::POINT_EMPTY_SQUARE,
               ui::LINE_SOLID, gradingcolor);
    if (type == 1) {
        // The two marks are vertical lines from the lowest to the highest value of the curve, red
        // for the left side of the layer and blue for the right. A uniform property has no such
        // positions, so both stand at 0.
        const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
        const bool uniform = profile.dependence == DEPENDENCE_UNIFORM;
        ui::PlotLine(p, GRADINGPANEL_GRAPH, uniform ? 0.0 : e.markLeft, *lo, uniform ? 0.0 : e.markLeft, *hi, RED);
        ui::PlotLine(p, GRADINGPANEL_GRAPH, uniform ? 0.0 : e.markRight, *lo, uniform ? 0.0 : e.markRight, *hi, BLUE);
    }
    gradingPanelRequest.profile = profile;
}

// The -1 stands for all plots of the graph. The colour index restarts too, so the next curve has
// the same colour as the first one of a new panel.
int ClearAllGradingPlots(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != P()) return 0;
    ui::DeleteGraphPlot(P(), GRADINGPANEL_GRAPH, -1, true);
    gradingcolorindex = 0;
    return 0;
}

// Removes every curve, the current one included, and then draws the current one again from the
// controls; it therefore comes back in the first colour.
int ClearPreviousGradingPlots(int panel, int control, int event, void* callbackData, int, int) {
    if (event != ui::EVENT_COMMIT || panel != P()) return 0;
    ClearAllGradingPlots(panel, control, event, callbackData, 0, 0);
    RecalculateGrading(P(), GRADINGPANEL_LAW, ui::EVENT_COMMIT, callbackData, 0, 0);
    return 0;
}

int ScaleGrading(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != P()) return 0;
    // Only the mapping of the axis changes; the curves stay and nothing is evaluated again.
    ui::SetAxisMap(P(), GRADINGPANEL_GRAPH, ui::YAXIS, GetInt(GRADINGPANEL_LOG) != 0 ? ui::MAP_LOG : ui::MAP_LINEAR);
    return 0;
}

// Opens the file dialog and puts the choice in the file box. A negative eventData1 comes from code
// that is still filling the panel and suppresses the recalculation.
int SetGradingPath(int panel, int control, int event, void* callbackData, int eventData1, int) {
    if (event != ui::EVENT_COMMIT && event != ui::EVENT_LEFT_CLICK) return 1;
    ui::FileDialog dialog;
    dialog.directory = VELDO_GRADING_DIRECTORY;
    dialog.defaultSpec = "*.grd";
    // Limited to 119 characters. Fit also pads shorter titles with blanks, which are removed again
    // next.
    dialog.title = Fit("Select a grading file for: " + ui::GetGraphTitle(P(), GRADINGPANEL_GRAPH), 119);
    while (!dialog.title.empty() && dialog.title.back() == ' ') dialog.title.pop_back();
    dialog.mode = ui::FILE_SELECT;
    std::string path;
    // When the dialog is cancelled, the box keeps its former name and no curve is drawn.
    if (ui::FileSelectPopup(dialog, path) > 0) {
        ui::SetCtrlVal(P(), GRADINGPANEL_FILE, path);
        if (eventData1 >= 0) RecalculateGrading(P(), control, ui::EVENT_COMMIT, callbackData, 0, 0);
    }
    (void)panel;
    return 1;
}

// Unlike the other laws, this one writes into the layer while the user is still editing. A and B
// are the absorption edges, the two parameters the short wavelength anchors.
void ReadAbsorptionSettingsFromPanel(LayerParameters* layer) {
    if (layer == nullptr) return;
    Profile& a = layer->material.absorption.absorptiongrading;
    a.pureA = GetDouble(GRADINGPANEL_A);
    a.pureB = GetDouble(GRADINGPANEL_B);
    a.par3 = GetDouble(GRADINGPANEL_PAR1);
    a.par4 = GetDouble(GRADINGPANEL_PAR2);
}

// Copies the profile into the store of the layer and updates what depends on it. Without a layer,
// or without a store for the quantity, nothing is written.
void WriteGradingInfoToMaterial(GradingInfo& request, LayerParameters* layer) {
    if (layer == nullptr) return;
    const int q = request.quantity;
    Profile* stored = StoredProfileOfLayer(*layer, q, request.defectIndex, request.metastableIndex);
    if (stored == nullptr) return;
    CopyProfile(*stored, request.profile, 1.0);
    if (q == QUANTITY_COMPOSITION) {
        // The composition mode must agree with the law just stored: each of the three uniform laws
        // has its own number, and any other law counts as graded with 1.
        switch (request.profile.law) {
            case LAW_UNIFORM: layer->compositionMode = 0; break;
            case LAW_UNIFORM_PURE_B: layer->compositionMode = 20; break;
            case LAW_UNIFORM_Y: layer->compositionMode = 21; break;
            default: layer->compositionMode = 1; break;
        }
    } else if (q == QUANTITY_EG) {
        // A changed gap moves the absorption edge, so the edges of the pure materials are
        // recalculated, the reverse of the conversion in PrepareGradingPanel. A gap of 0 leaves
        // the old edge and avoids a division by zero.
        Profile& a = layer->material.absorption.absorptiongrading;
        if (request.profile.pureA != 0.0) a.pureA = HC_EV_NM / request.profile.pureA;
        if (request.profile.pureB != 0.0) a.pureB = HC_EV_NM / request.profile.pureB;
    }
}

// The texts are the names under which the callbacks are registered; renaming a function does not
// change them.
void RegisterGradingPanelCallbacks() {
    ui::RegisterControlCallback("SetInterpolationLaw", SetInterpolationLaw);
    ui::RegisterControlCallback("RecalculateGrading", RecalculateGrading);
    ui::RegisterControlCallback("ClearAllGradingPlots", ClearAllGradingPlots);
    ui::RegisterControlCallback("ClearPreviousGradingPlots", ClearPreviousGradingPlots);
    ui::RegisterControlCallback("ScaleGrading", ScaleGrading);
    ui::RegisterControlCallback("SetGradingPath", SetGradingPath);
}
