// A grading request: which property of a layer (or which defect density) the grading panel
// edits, how the panel shows it and the evaluation of its curve. Nothing here touches a panel:
// the grading panel and the law rings of the editor panels call these routines and only draw.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "model/profile.h"

struct LayerParameters;

// One request of the grading panel.
struct GradingInfo {
    Profile profile;
    int layerIndex = -1;       // the layer's layernumber, -1 unset
    int defectIndex = -1;      // bulk defect 0 to 6, 100 + transition for a metastable defect, -1 none
    int metastableIndex = -1;  // metastable transition 0 or 1, -1 none
    int quantity = 0;          // graded quantity (QUANTITY_*)
    std::string xName, xUnit;
    double xMin = 0.0, xMax = 0.0;
    std::string yName, yUnit;
    std::array<int, NUMBER_OF_GRADING_LAWS> lawAllowed{};
};

void InitialiseGradinginfo(GradingInfo& request);

// The editor panel whose law ring asks for a grading.
enum GradingPanelKind : int {
    GRADING_FROM_LAYER = 0,
    GRADING_FROM_BULK_DEFECT = 1,
    GRADING_FROM_MULTILEVEL_DEFECT = 2,
    GRADING_FROM_METASTABLE_DEFECT = 3,
};

// What the law ring that was used and its panel say about the request.
struct GradingRingState {
    GradingPanelKind panel = GRADING_FROM_LAYER;
    int quantity = QUANTITY_EG;         // the quantity of the ring (QUANTITY_*), QUANTITY_ALPHA for the absorption
    int law = 0;                        // the ring's value
    int mode = DEPENDENCE_COMPOSITION;  // ND, NA, Nt: the value of the density's mode ring
    double valueA = 0.0;                // the property's two value fields on the editor panel
    double valueB = 0.0;
    double thickness = 1.0;  // layer thickness shown on the layer panel, um
    double bandGapA = 0.0;   // the layer panel's pure-A and pure-B band-gap fields (absorption)
    double bandGapB = 0.0;
    int defectNumber = 0;  // the first integer of the defect panel's title (Nt), from 1
    std::string layerName;
};

// How the grading panel shows a request: number format of its fields, whether the end values are
// edited there, the labels of the A, B, left and right fields and the graph's title.
struct GradingPanelLook {
    int format = 1;  // ui FORMAT_DECIMAL (0) or FORMAT_SCIENTIFIC (1)
    int precision = 2;
    bool editable = false;
    std::string labelA, labelB, labelLeft, labelRight;
    std::string title;
    std::string hint;  // the two hint texts
};

// The rows of the graded quantities: name, unit, format and precision of the panel. Null for an
// identifier the panel does not grade.
struct GradedQuantityRow {
    int quantity;
    const char* yName;
    const char* yUnit;
    int format;  // 0 fixed, 1 scientific
    int precision;
};
const GradedQuantityRow* FindGradedQuantityRow(int quantity);

// The labels of the A, B, left and right fields of a quantity (for ND, NA and Nt by dependence).
void GradingFieldLabels(int quantity, int dependence, GradingPanelLook& look);

// Builds the request for a law ring from the ring, its panel and the layer (the decision table of
// the graded quantities). Writes the layer's gradingOfProperty and gradingOverPosition.
GradingInfo IdentifyGradedRequest(const GradingRingState& ring, LayerParameters& layer, GradingPanelLook* look);

// The items of the law ring for a request, in order (text, law).
std::vector<std::pair<std::string, int>> OfferedGradingLaws(const GradingInfo& request);

// Copies (factor 1) the stored profile of a quantity out of the layer; nothing for a null layer
// or a quantity without one. 21: the first level of bulk defect `defect` (0 to 99, metastable
// index negative) or the transition `metastable` (defect above 99, metastable 0 or more).
void GetProfileFromLayer(Profile* destination, LayerParameters* layer, int quantity, int defect, int metastable);
// The stored profile itself (null when there is none).
Profile* StoredProfileOfLayer(LayerParameters& layer, int quantity, int defect, int metastable);
int GetGradingType(const LayerParameters* layer);

// The factor that turns a value of a grading file (SI) into the panel's units.
double GradingDisplayFactor(int quantity);
// Multiplies each value by the factor of the profile's quantity.
void Convert_m_To_cm_Units(const Profile& profile, double values[], int count);

// The number of abscissae of a grading curve.
inline constexpr int GRADING_CURVE_POINTS = 501;
// 501 abscissae from xmin to xmax.
std::array<double, GRADING_CURVE_POINTS> GradingAbscissae(double xmin, double xmax);

// Where the editor panel says the layer starts and ends: its composition at both sides and its
// thickness (um).
struct GradingLayerEnds {
    double yLeft = 0.0, yRight = 0.0;
    double thickness = 1.0;
};

// The evaluation step of one recalculation. `property` is 1 for a property of the layer (its end
// values are recomputed and the two marks placed) and 0 for the composition. y receives the curve
// in panel units. Returns false when the evaluation failed (a grading file that cannot be used):
// y and the profile's end values are then left untouched.
struct GradingEvaluation {
    bool ok = false;
    double markLeft = 0.0, markRight = 0.0;  // abscissae of the red and blue lines (property only)
};
GradingEvaluation EvaluateGradingStep(Profile& profile, const double x[], double y[], int n, int property,
                                      const GradingLayerEnds& ends);

// 1 when a composition request of law `law` would regrade densities of the layer graded on y.
int CompositionChangeRegradesDensities(int law, const LayerParameters& layer);
// The rule that a uniform composition (law 0 pure A, 10 pure B) brings to the densities of the
// layer: each y-graded or uniform density (every defect level, NA, ND, the y-graded metastable
// densities) becomes uniform at its pureA (law 0) or pureB (law 10); x-graded ones keep their
// grading and get the other pure value set equal. Any other law changes nothing.
void ApplyCompositionChangeToDensities(LayerParameters& layer, int law);
