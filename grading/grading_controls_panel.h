// The grading controls of the editor panels: the mode rings of the densities, the laws a law ring
// offers, and the grading request of a law ring that opens the grading panel and writes the edited
// profile back into the layer.
#pragma once

#include <string>

#include "grading/grading_request.h"

struct LayerParameters;

// Refills a density mode ring (symbol "ND", "NA" or "Nt"): on composition (left out for a
// composition law of 0 or 10), on position, uniform; the ring then shows `value`.
void FillDensityModeRing(int panel, int ring, const std::string& symbol, int compositionLaw, int value);
// Adds (insert non-zero) or removes (insert 0) the two diffusion laws of a law ring.
void InsertDiffusionGradingOptions(int panel, int lawRing, int insert);
// A density's law ring for its mode: on position the diffusion laws and no "effective medium"; on
// composition "effective medium" (at index 6) and no diffusion laws; uniform no diffusion laws.
void SetDensityLawItems(int panel, int lawRing, int mode);
// Offers "uniform" (value 0, at the top) exactly while the two end values agree and the profile is
// not graded from a file; a profile of law 0 that loses "uniform" becomes linear. The ring then
// shows the profile's law.
void AllowUniformOnRing(int panel, int lawRing, Profile& profile, double valueA, double valueB);

// Dims the two value fields of a property whose values come from a grading file, undims them
// otherwise.
void SetDimmingABControls(int panel, int fieldA, int fieldB, const Profile& profile);

// Asks "Caution!" when a composition request of law 0 or 10 would regrade densities graded on y.
// Returns the answer (1 yes, 0 no) or 0 when nothing was asked; on no the request's profile
// becomes the previous composition profile again.
int WarnForImplicitChanges(GradingInfo& request, const Profile& previousComposition, LayerParameters& layer);

// Actions of the panels that a request waits for: the editor shows and releases the grading panel
// as its active input panel; without them the panel is shown as a popup.
struct GradingPanelHooks {
    void (*open)(const GradingInfo& request) = nullptr;
    void (*close)(const GradingInfo& request) = nullptr;
};
extern GradingPanelHooks gradingPanelHooks;

// One grading request of a law ring: the caution question, then either the uniform composition
// without a panel or the grading panel until its OK, and the edited profile written into the
// layer. After a failed evaluation the profile stays as it was when the request opened, with one
// message. Returns the request as written.
GradingInfo GradeLayerProperty(const GradingRingState& ring, LayerParameters& layer);
