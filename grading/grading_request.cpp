/*
 * Turns the choice made on a ring of grading buttons into a request: a working profile, its axes,
 * the laws it may use and the texts of the panel. The profile is a copy of the one stored in the
 * layer, overlaid with the law and values of the ring, so trial gradings leave the stored profile
 * as it was. EvaluateGradingStep then computes a curve from that copy and writes the resulting end
 * values back into it. Quantity, defect index and metastable index together select the stored
 * profile, so these numbers must mean the same wherever they are built or read. The last functions
 * carry a change to a uniform pure composition over into the densities of the layer.
 */
#include "grading/grading_request.h"

#include <algorithm>
#include <cmath>

#include "grading/grading_file.h"
#include "grading/laws.h"
#include "model/layer.h"

namespace {

// Dividing by a band gap in eV gives the cut-off wavelength in nm: 1239.977 / 1.12 is about 1107
// nm.
constexpr double HC_EV_NM = 1239.977;  // photon energy times wavelength, eV nm

// The last two columns are the number format and precision handed to the panel. The units are the
// cm-based ones shown to the user, so a row whose stored value is in m-based units also needs its
// factor in GradingDisplayFactor.
const GradedQuantityRow kRows[] = {
    {QUANTITY_COMPOSITION, "composition y(x)", " ", 0, 4},
    {QUANTITY_EG, "band gap Eg", "eV", 0, 4},
    {QUANTITY_CHI, "electron affinity", "eV", 0, 4},
    {QUANTITY_EPS, "epsilon", "-", 0, 4},
    {QUANTITY_NC, "eff density of states NC", "1/cm3", 1, 3},
    {QUANTITY_NV, "eff density of states NV", "1/cm3", 1, 3},
    {QUANTITY_VTH_N, "thermal velocity vth_n", "cm/s", 1, 3},
    {QUANTITY_VTH_P, "thermal velocity vth_p", "cm/s", 1, 3},
    {QUANTITY_MU_N, "electron mobility", "cm2/Vs", 0, 4},
    {QUANTITY_MU_P, "hole mobility", "cm2/Vs", 0, 4},
    {QUANTITY_ND, "shallow doping ND", "1/cm3", 1, 3},
    {QUANTITY_NA, "shallow doping NA", "1/cm3", 1, 3},
    {QUANTITY_NT, "defect density Nt", "1/cm3", 1, 3},
    {QUANTITY_KRAD, "radiative recombination coefficient", "cm\xB3/s", 1, 3},
    {QUANTITY_CN_AUGER, "Auger capture coefficient for electrons", "cm^6/s", 1, 3},
    {QUANTITY_CP_AUGER, "Auger capture coefficient for holes", "cm^6/s", 1, 3},
    {QUANTITY_MASSN, "relative electrons mass", "-", 1, 3},
    {QUANTITY_MASSP, "relative holes mass", "-", 1, 3},
    {QUANTITY_ALPHA, "absorption alpha", "1/cm", 1, 1},
};

// Short symbol and bracketed unit of the field labels of a layer property.
struct LabelWords {
    int quantity;
    const char* symbol;
    const char* unit;  // with its leading ", " or empty
};
// Composition, absorption, Nt and the Auger coefficients are absent because GradingFieldLabels
// words them in branches of their own and returns before it searches this table.
const LabelWords kLabelWords[] = {
    {QUANTITY_EG, "Eg", ", [eV]"},          {QUANTITY_CHI, "Chi", ", [eV]"},
    {QUANTITY_EPS, "epsilon", ""},          {QUANTITY_NC, "NC", ", [1/cm3]"},
    {QUANTITY_NV, "NV", ", [1/cm3]"},       {QUANTITY_VTH_N, "v_th_n", ", [cm/s]"},
    {QUANTITY_VTH_P, "v_th_p", ", [cm/s]"}, {QUANTITY_MU_N, "mu_n", ", [cm2/Vs]"},
    {QUANTITY_MU_P, "mu_p", ", [cm2/Vs]"},  {QUANTITY_MASSN, "mass_n", ", [-]"},
    {QUANTITY_MASSP, "mass_p", ", [-]"},    {QUANTITY_KRAD, "K", ", [cm\xB3/s]"},
    {QUANTITY_ND, "ND", ", [1/cm3]"},       {QUANTITY_NA, "NA", ", [1/cm3]"},
};

// Relies on the numeric order of the quantity constants: whatever is numbered from QUANTITY_EG to
// QUANTITY_NA counts as a material property. QUANTITY_NT must stay outside both ranges, or
// StoredProfileOfLayer would look for it in the material and not reach its defect branch.
bool IsLayerPropertyQuantity(int q) { return (q >= QUANTITY_EG && q <= QUANTITY_NA) || (q >= 22 && q <= 26); }

// These are the quantities that take their dependence from the ring and so can be graded over
// position; the other layer properties are graded over composition.
bool IsDensityQuantity(int q) { return q == QUANTITY_ND || q == QUANTITY_NA || q == QUANTITY_NT; }

}  // namespace

void InitialiseGradinginfo(GradingInfo& request) { request = GradingInfo{}; }

// The result points into the constant table, so the caller must not free it. A quantity without a
// row gives null, which callers have to test.
const GradedQuantityRow* FindGradedQuantityRow(int quantity) {
    for (const GradedQuantityRow& row : kRows)
        if (row.quantity == quantity) return &row;
    return nullptr;
}

// Fills the four labels and leaves the rest of `look` alone. The A and B labels name the pure
// materials, left and right the two sides of the layer. A quantity that matches no branch and no
// table row keeps the labels it came with.
void GradingFieldLabels(int quantity, int dependence, GradingPanelLook& look) {
    const bool onX = dependence == DEPENDENCE_POSITION;
    if (quantity == QUANTITY_COMPOSITION) {
        look.labelA = look.labelLeft = "composition left: y(x=0)";
        look.labelB = look.labelRight = "composition right: y(x=d)";
        return;
    }
    // The fields are worded as wavelengths because the request holds the band gaps converted to
    // cut-offs, not the gaps themselves.
    if (quantity == QUANTITY_ALPHA) {
        look.labelA = "Cut-off lambda for pure A material y=0, [nm]";
        look.labelB = "Cut-off lambda for pure B material y=1, [nm]";
        look.labelLeft = "Cut-off lambda at left  side x=0, [nm]";
        look.labelRight = "Cut-off lambda at right side x=d, [nm]";
        return;
    }
    if (quantity == QUANTITY_NT) {
        look.labelLeft = "Nt(total) left  x=0, [1/cm3]";
        look.labelRight = "Nt(total) right x=d, [1/cm3]";
        // Over position the pure materials play no part in the grading, so the A and B fields take
        // the wording of the two layer sides.
        look.labelA = onX ? look.labelLeft : "Nt(total) pure A material y=0, [1/cm3]";
        look.labelB = onX ? look.labelRight : "Nt(total) pure B material y=1, [1/cm3]";
        return;
    }
    if (quantity == QUANTITY_CN_AUGER || quantity == QUANTITY_CP_AUGER) {
        const std::string s = quantity == QUANTITY_CN_AUGER ? "c_n" : "c_p";
        look.labelA = s + "(Auger) of pure A material: " + s + "(y=0), [cm^6/s]";
        look.labelB = s + "(Auger) of pure B material: " + s + "(y=1), [cm^6/s]";
        look.labelLeft = s + "(Auger) left:  " + s + "(x=0), [cm^6/s]";
        look.labelRight = s + "(Auger) right: " + s + "(x=d), [cm^6/s]";
        return;
    }
    for (const LabelWords& w : kLabelWords) {
        if (w.quantity != quantity) continue;
        const std::string s = w.symbol;
        // For the band gap this builds "Eg left:  Eg(x=0), [eV]"; a symbol without a unit, such as
        // epsilon, simply ends after the bracket.
        look.labelLeft = s + " left:  " + s + "(x=0)" + w.unit;
        look.labelRight = s + " right: " + s + "(x=d)" + w.unit;
        if (onX && (quantity == QUANTITY_ND || quantity == QUANTITY_NA)) {
            look.labelA = s + " at left  side of layer: " + s + "(x=0)" + w.unit;
            look.labelB = s + " at right side of layer: " + s + "(x=d)" + w.unit;
        } else {
            look.labelA = s + " of pure A material: " + s + "(y=0)" + w.unit;
            look.labelB = s + " of pure B material: " + s + "(y=1)" + w.unit;
        }
        return;
    }
}

// Besides returning the request this marks the layer: gradingOfProperty becomes 0 for the
// composition and 1 otherwise, and gradingOverPosition takes the dependence. `look` may be null
// when the caller needs no texts.
GradingInfo IdentifyGradedRequest(const GradingRingState& ring, LayerParameters& layer, GradingPanelLook* look) {
    GradingInfo r;
    InitialiseGradinginfo(r);
    GradingPanelLook shown;
    shown.format = 1;
    shown.precision = 2;
    shown.editable = false;
    double xmin = 0.0, xmax = 1.0;
    r.profile.law = ring.law;
    std::string title = "Layer \"" + ring.layerName + "\" : ";
    const int q = ring.quantity;

    if (q == QUANTITY_COMPOSITION) {
        CopyProfile(r.profile, layer.composition, 1.0);
        // Set again after the copy, so that the law chosen on the ring wins over the one stored in
        // the layer.
        r.profile.law = ring.law;
        r.quantity = QUANTITY_COMPOSITION;
        layer.gradingOfProperty = 0;
        r.xName = "position in layer: x";
        r.xUnit = "\xB5m";
        xmax = ring.thickness;
        r.yName = "composition y(x)";
        r.yUnit = " ";
        r.lawAllowed.fill(1);
        // Composition is graded over position and is itself the variable of the effective medium
        // and absorption laws, so those are barred here along with the two diffusion laws.
        // OfferedGradingLaws makes the same choice separately; keep the two in step.
        for (int law : {LAW_EFFECTIVE_MEDIUM, LAW_ALPHA_INTERPOLATION, LAW_DIFFUSION_GAUSS, LAW_DIFFUSION_ERFC})
            r.lawAllowed[static_cast<std::size_t>(law)] = 0;
        // One uniform y needs equal ends, so both take the mean: 0.2 and 0.6 become 0.4 and 0.4.
        if (r.profile.law == LAW_UNIFORM_Y) r.profile.left = r.profile.right = (r.profile.left + r.profile.right) * 0.5;
        r.profile.dependence = DEPENDENCE_POSITION;
        shown.editable = true;
        shown.format = 0;
        shown.precision = 4;
        title += "setting the grading of the composition y(x)";
    } else if (q == QUANTITY_ALPHA) {
        layer.gradingOfProperty = 1;
        r.xName = "lambda";
        r.xUnit = "nm";
        r.yName = "absorption alpha";
        r.yUnit = "1/cm";
        r.lawAllowed[LAW_ALPHA_INTERPOLATION] = 1;
        r.quantity = QUANTITY_ALPHA;
        shown.format = 1;
        shown.precision = 1;
        const Profile& eg = layer.material.Eg;
        // A zero band gap gives a cut-off of 0 instead of a division by zero.
        r.profile.pureA = eg.pureA != 0.0 ? HC_EV_NM / eg.pureA : 0.0;
        r.profile.pureB = eg.pureB != 0.0 ? HC_EV_NM / eg.pureB : 0.0;
        // The axis ends on a multiple of 50 nm beyond the longer cut-off: 1107 / 50 truncates to
        // 22, giving 1100 + 50 = 1150. The added 50 keeps the cut-off inside the graph even when
        // it is itself a multiple of 50.
        xmax = 50.0 * std::trunc(std::max(r.profile.pureA, r.profile.pureB) / 50.0) + 50.0;
        const Profile& abs = layer.material.absorption.absorptiongrading;
        r.profile.par3 = abs.par3;
        r.profile.par4 = abs.par4;
        r.profile.dependence = DEPENDENCE_COMPOSITION;
        // The smaller of the two parameters is rounded down to a multiple of 50, with 150 as the
        // lowest start: 330 and 420 give 300, while 120 and 420 give 150.
        xmin = std::max(150.0, 50.0 * std::trunc(std::min(r.profile.par3, r.profile.par4) / 50.0));
        // Here the stored law replaces the one taken from the ring at the start.
        r.profile.law = abs.law;
        title += "setting the composition dependence of the absorption constant alpha(lambda, y)";
    } else {
        layer.gradingOfProperty = 1;
        r.lawAllowed.fill(1);
        for (int law :
             {LAW_ALPHA_INTERPOLATION, LAW_UNIFORM_PURE_B, LAW_UNIFORM_Y, LAW_DIFFUSION_GAUSS, LAW_DIFFUSION_ERFC})
            r.lawAllowed[static_cast<std::size_t>(law)] = 0;
        const GradedQuantityRow* row = FindGradedQuantityRow(q);
        // Without a table row the axis names keep their defaults and the format stays at the 1 and
        // 2 set above.
        if (row != nullptr) {
            r.yName = row->yName;
            r.yUnit = row->yUnit;
            shown.format = row->format;
            shown.precision = row->precision;
        }
        r.quantity = q;
        if (IsDensityQuantity(q)) {
            if (q == QUANTITY_NT) {
                // Defect numbers on the ring count from 1. Ordinary defect 3 becomes index 2 with
                // metastable -1; metastable defect 3 becomes metastable 2 with defect 102.
                // StoredProfileOfLayer tells the two kinds apart by the limit of 99, and the
                // indices stored in the request further down must follow the same rule.
                const int metastable = ring.panel == GRADING_FROM_METASTABLE_DEFECT ? ring.defectNumber - 1 : -1;
                const int defect =
                    ring.panel == GRADING_FROM_METASTABLE_DEFECT ? ring.defectNumber + 99 : ring.defectNumber - 1;
                GetProfileFromLayer(&r.profile, &layer, q, defect, metastable);
            } else {
                GetProfileFromLayer(&r.profile, &layer, q, -1, -1);
            }
            // Dependence and end values are written after the copy, since the ring holds the
            // current entries and the stored profile may still have older ones.
            r.profile.dependence = ring.mode;
            if (ring.mode == DEPENDENCE_POSITION) {
                r.lawAllowed[LAW_DIFFUSION_GAUSS] = r.lawAllowed[LAW_DIFFUSION_ERFC] = 1;
                r.lawAllowed[LAW_EFFECTIVE_MEDIUM] = 0;
                r.profile.left = ring.valueA;
                r.profile.right = ring.valueB;
            } else {
                r.profile.pureA = ring.valueA;
                r.profile.pureB = ring.valueB;
            }
        } else {
            GetProfileFromLayer(&r.profile, &layer, q, -1, -1);
            r.profile.dependence = DEPENDENCE_COMPOSITION;
            r.profile.pureA = ring.valueA;
            r.profile.pureB = ring.valueB;
        }
        // The quantity must be set in the profile as well as in the request, because
        // Convert_m_To_cm_Units looks up its factor from the profile.
        r.profile.law = ring.law;
        r.profile.quantity = q;
    }
    // Despite its name this field holds the dependence code, not a yes or no.
    layer.gradingOverPosition = r.profile.dependence;

    if (q != QUANTITY_COMPOSITION && q != QUANTITY_ALPHA) {
        if (r.profile.dependence == DEPENDENCE_POSITION) {
            shown.editable = true;
            r.xName = "position in layer: x";
            r.xUnit = "\xB5m";
            xmin = 0.0;
            xmax = ring.thickness;
            title += "setting the property " + r.yName + "(x) as a function of position x";
        } else {
            shown.editable = false;
            r.xName = "composition y";
            r.xUnit = " ";
            xmin = 0.0;
            xmax = 1.0;
            title += "setting the property " + r.yName + "(y) as a function of composition y";
        }
    }

    r.layerIndex = layer.layernumber;
    if (q == QUANTITY_NT && ring.panel == GRADING_FROM_METASTABLE_DEFECT) {
        r.metastableIndex = ring.defectNumber - 1;
        r.defectIndex = ring.defectNumber + 99;
    } else if (q == QUANTITY_NT) {
        r.defectIndex = ring.defectNumber - 1;
        r.metastableIndex = -1;
    }
    r.xMin = xmin;
    r.xMax = xmax;

    shown.title = title;
    // The labels depend on the final dependence, so this has to come after the branches that
    // settle it.
    GradingFieldLabels(q, r.profile.dependence, shown);
    shown.hint = shown.editable        ? "Change value here !"
                 : q == QUANTITY_ALPHA ? "Change in Cell Panel (band gaps)!"
                                       : "Change in Cell Panel !";
    if (look != nullptr) *look = shown;
    return r;
}

// Lists the laws in the order of the ring, each text paired with its law number. The choice
// follows from the quantity, the dependence and the end values of the profile; lawAllowed is not
// consulted. Absorption gets a single entry.
std::vector<std::pair<std::string, int>> OfferedGradingLaws(const GradingInfo& request) {
    std::vector<std::pair<std::string, int>> items;
    const int q = request.quantity;
    const Profile& p = request.profile;
    const bool composition = q == QUANTITY_COMPOSITION;
    const bool absorption = q == QUANTITY_ALPHA;
    const bool other = !composition && !absorption;
    const bool densityOnX = IsDensityQuantity(q) && p.dependence == DEPENDENCE_POSITION;
    if (composition) {
        items.emplace_back("uniform pure A(y=0)", LAW_UNIFORM);
        items.emplace_back("uniform pure B(y=1)", LAW_UNIFORM_PURE_B);
        items.emplace_back("uniform y, 0<y<1", LAW_UNIFORM_Y);
    }
    // "uniform" is offered when the two values that count for the current dependence are exactly
    // equal: pureA and pureB over composition, left and right over position. Entering two
    // different values therefore removes it from the list.
    if (other && ((p.dependence == DEPENDENCE_COMPOSITION && p.pureA == p.pureB) ||
                  (p.dependence == DEPENDENCE_POSITION && p.left == p.right)))
        items.emplace_back("uniform", LAW_UNIFORM);
    if (!absorption) {
        items.emplace_back("linear", LAW_LINEAR);
        items.emplace_back("parabolic", LAW_PARABOLIC);
        items.emplace_back("parabolic 2", LAW_PARABOLIC2);
        items.emplace_back("logarithmic", LAW_LOGARITHMIC);
        items.emplace_back("exponential", LAW_EXPONENTIAL);
        items.emplace_back("Beta function", LAW_BETA);
    }
    if (other && !densityOnX) items.emplace_back("effective medium", LAW_EFFECTIVE_MEDIUM);
    if (absorption) items.emplace_back("alpha interpolation", LAW_ALPHA_INTERPOLATION);
    if (!absorption) items.emplace_back("power law", LAW_POWER);
    if (other && densityOnX) {
        items.emplace_back("diffusion: gauss", LAW_DIFFUSION_GAUSS);
        items.emplace_back("diffusion: erfc", LAW_DIFFUSION_ERFC);
    }
    if (!absorption) items.emplace_back("from file", LAW_FROM_FILE);
    return items;
}

// Returns a pointer into the layer itself, so writing through it changes the layer, and it must
// not outlive the layer's defect lists. Null means that no such profile exists, for instance
// because an index is out of range or the defect and metastable indices do not fit together.
Profile* StoredProfileOfLayer(LayerParameters& layer, int quantity, int defect, int metastable) {
    if (quantity == QUANTITY_COMPOSITION) return &layer.composition;
    if (quantity == QUANTITY_ALPHA) return &layer.material.absorption.absorptiongrading;
    if (IsLayerPropertyQuantity(quantity)) return MaterialProfileOfQuantity(layer.material, quantity);
    if (quantity == QUANTITY_NT) {
        if (defect >= 0 && defect <= 99 && metastable < 0) {
            if (defect >= static_cast<int>(layer.srh.size())) return nullptr;
            // This gives the density of level 0. Code that has to change the other levels of the
            // defect must walk through them itself, as ApplyCompositionChangeToDensities does.
            return &layer.srh[static_cast<std::size_t>(defect)][0].Nt;
        }
        if (defect > 99 && metastable >= 0 && metastable < static_cast<int>(layer.metadefect.size()))
            return &layer.metadefect[static_cast<std::size_t>(metastable)].NtProfile;
    }
    return nullptr;
}

// When there is no stored profile, or a pointer is null, the destination keeps its contents, so
// the caller should have initialised it.
void GetProfileFromLayer(Profile* destination, LayerParameters* layer, int quantity, int defect, int metastable) {
    if (destination == nullptr || layer == nullptr) return;
    if (const Profile* p = StoredProfileOfLayer(*layer, quantity, defect, metastable))
        CopyProfile(*destination, *p, 1.0);
}

int GetGradingType(const LayerParameters* layer) { return layer == nullptr ? 0 : layer->gradingOfProperty; }

// Factor from stored m-based units to the shown cm-based ones. A density of 1e22 per m3 times 1e-6
// is 1e16 per cm3, and a mobility of 0.01 m2/Vs times 1e4 is 100 cm2/Vs. Quantities that need no
// conversion fall to the default of 1.
double GradingDisplayFactor(int quantity) {
    switch (quantity) {
        case QUANTITY_NC:
        case QUANTITY_NV:
        case QUANTITY_ND:
        case QUANTITY_NA:
        case QUANTITY_NT: return 1e-6;
        case QUANTITY_VTH_N:
        case QUANTITY_VTH_P: return 100.0;
        case QUANTITY_MU_N:
        case QUANTITY_MU_P: return 1e4;
        case QUANTITY_KRAD: return 1e6;
        case QUANTITY_CN_AUGER:
        case QUANTITY_CP_AUGER: return 1e12;
        case QUANTITY_ALPHA: return 0.01;
        default: return 1.0;
    }
}

// Scales the array in place, so it must run once per set of values; a second call would apply the
// factor again.
void Convert_m_To_cm_Units(const Profile& profile, double values[], int count) {
    const double f = GradingDisplayFactor(profile.quantity);
    if (f == 1.0) return;
    for (int i = 0; i < count; ++i) values[i] *= f;
}

std::array<double, GRADING_CURVE_POINTS> GradingAbscissae(double xmin, double xmax) {
    std::array<double, GRADING_CURVE_POINTS> x{};
    const int last = GRADING_CURVE_POINTS - 1;
    // Both limits are among the points. The product with the range is a double before the
    // division, so the steps are not cut to whole numbers.
    for (int i = 0; i <= last; ++i) x[static_cast<std::size_t>(i)] = xmin + i * (xmax - xmin) / last;
    return x;
}

// Fills y with the curve and, when `property` is 1, also updates the end values of the profile and
// the positions of their marks. With an unusable grading file it returns before touching y or the
// profile.
GradingEvaluation EvaluateGradingStep(Profile& profile, const double x[], double y[], int n, int property,
                                      const GradingLayerEnds& ends) {
    GradingEvaluation result;
    const bool fromFile = profile.law == LAW_FROM_FILE;
    // A grading file that cannot be used gives no curve and keeps the end values: its reader has
    // already said why.
    if (fromFile && !GradingFileUsable(profile)) return result;
    // Taken before interpolation receives the profile, so that the pure values can be put back
    // afterwards.
    const Profile before = profile;
    interpolation(profile, x, y, property, n);
    // Only results of the file law are converted. The other laws work from the end values in the
    // profile and must stay in the units of those values.
    if (fromFile) Convert_m_To_cm_Units(profile, y, n);
    if (property == 1) {
        if (profile.dependence == DEPENDENCE_COMPOSITION) {
            // The abscissae are passed in rising order whichever side has the larger y. With yLeft
            // 0.8 and yRight 0.3 they are 0, 0.3, 0.8, 1, so the left value is then read from v[2]
            // and the right one from v[1].
            const double at[4] = {0.0, std::min(ends.yLeft, ends.yRight), std::max(ends.yLeft, ends.yRight), 1.0};
            double v[4] = {0.0, 0.0, 0.0, 0.0};
            interpolation(profile, at, v, 1, 4);
            if (fromFile) Convert_m_To_cm_Units(profile, v, 4);
            const double vLeft = ends.yLeft <= ends.yRight ? v[1] : v[2];
            const double vRight = ends.yLeft <= ends.yRight ? v[2] : v[1];
            // A file defines the whole curve, so its values at y=0 and y=1 become the pure values.
            // For the other laws the pure values are input and are kept.
            if (fromFile) {
                profile.pureA = v[0];
                profile.pureB = v[3];
            } else {
                profile.pureA = before.pureA;
                profile.pureB = before.pureB;
            }
            profile.left = vLeft;
            profile.right = vRight;
            result.markLeft = ends.yLeft;
            result.markRight = ends.yRight;
        } else if (profile.dependence == DEPENDENCE_POSITION) {
            // Each end of the layer is entered twice to fill the four points in rising order; the
            // first and last results are the ones used.
            const double at[4] = {0.0, 0.0, ends.thickness, ends.thickness};
            double v[4] = {0.0, 0.0, 0.0, 0.0};
            interpolation(profile, at, v, 1, 4);
            if (fromFile) Convert_m_To_cm_Units(profile, v, 4);
            profile.left = v[0];
            profile.right = v[3];
            // With a file over position the pure values have no source of their own, so they
            // follow the two ends.
            if (fromFile) {
                profile.pureA = profile.left;
                profile.pureB = profile.right;
            }
            result.markLeft = 0.0;
            result.markRight = ends.thickness;
        }
    }
    result.ok = true;
    return result;
}

// Tells whether a change to a uniform pure composition would flatten a density that is graded over
// composition. It changes nothing, so it can be asked before ApplyCompositionChangeToDensities is
// called. Other laws give 0.
int CompositionChangeRegradesDensities(int law, const LayerParameters& layer) {
    if (law != LAW_UNIFORM && law != LAW_UNIFORM_PURE_B) return 0;
    // The defect count is limited to the rows that exist, and a negative count gives an empty
    // loop.
    const int defects = std::clamp(layer.srhteller, 0, static_cast<int>(layer.srh.size()));
    for (int d = 0; d < defects; ++d)
        if (layer.srh[static_cast<std::size_t>(d)][0].Nt.dependence == DEPENDENCE_COMPOSITION) return 1;
    for (const MetaStableDefectParameters& m : layer.metadefect)
        if (m.NtProfile.dependence == DEPENDENCE_COMPOSITION) return 1;
    if (layer.material.Na.dependence == DEPENDENCE_COMPOSITION) return 1;
    if (layer.material.Nd.dependence == DEPENDENCE_COMPOSITION) return 1;
    return 0;
}

namespace {

// A density under a uniform composition: uniform at the pure value of that composition when it
// was graded on y or uniform; graded on x it keeps its grading and the other pure value follows.
void MakeDensityFollowComposition(Profile& p, int law) {
    // With pureA 1e15 and pureB 1e17, a layer of pure A takes 1e15 and a layer of pure B takes
    // 1e17.
    const double v = law == LAW_UNIFORM ? p.pureA : p.pureB;
    if (p.dependence == DEPENDENCE_POSITION) {
        p.pureA = p.pureB = v;
        return;
    }
    // Dependence, law and all four values change together, so the profile reads the same whichever
    // pair of values is used later.
    p.dependence = DEPENDENCE_UNIFORM;
    p.law = LAW_UNIFORM;
    p.pureA = p.pureB = p.left = p.right = v;
}

}  // namespace

// Does nothing unless the new composition is pure A or pure B, because only then does one of the
// pure values hold for the whole layer.
void ApplyCompositionChangeToDensities(LayerParameters& layer, int law) {
    if (law != LAW_UNIFORM && law != LAW_UNIFORM_PURE_B) return;
    const int defects = std::clamp(layer.srhteller, 0, static_cast<int>(layer.srh.size()));
    for (int d = 0; d < defects; ++d)
        for (BulkRecombinationParameters& level : layer.srh[static_cast<std::size_t>(d)]) {
            MakeDensityFollowComposition(level.Nt, law);
            // Must follow the step above, so that the left and right values are worked out from
            // the changed profile.
            RecalculateLeftRightNtValue(level.Nt, layer);
        }
    MakeDensityFollowComposition(layer.material.Na, law);
    MakeDensityFollowComposition(layer.material.Nd, law);
    for (MetaStableDefectParameters& m : layer.metadefect) {
        // Metastable densities that are uniform or graded over position are left entirely alone,
        // whereas the densities above get new pure values in those cases too.
        if (m.NtProfile.dependence != DEPENDENCE_COMPOSITION) continue;
        MakeDensityFollowComposition(m.NtProfile, law);
    }
}
