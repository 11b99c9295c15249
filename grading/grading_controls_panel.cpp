/*
 * Takes a user's grading choice for a layer property through the grading panel into the layer, and
 * keeps the choice rings in step with the laws that apply. GradeLayerProperty builds a request,
 * asks before a composition change that would regrade densities, waits for OK on the panel, reads
 * the controls back and writes the result. It shares the panel handle, the panel's request, the
 * profile at opening and the failure flag with the grading panel code. The ring helpers find items
 * by value, because positions shift as items come and go.
 */
#include "grading/grading_controls_panel.h"

#include "grading/grading_file.h"
#include "grading/grading_panel.h"
#include "model/error_log.h"
#include "model/ids_gradingpanel.h"
#include "model/layer.h"
#include "model/panels.h"
#include "ui/ui.h"

// The two hooks are tested separately, each with its own popup call as fallback. Set both or
// neither, so that what opens the panel also closes it.
GradingPanelHooks gradingPanelHooks;

namespace {

// Gives -1 when the lookup fails, which callers take as "not in the ring". An index holds only
// until the next insertion or deletion.
int IndexOfValue(int panel, int ring, int value) {
    int index = -1;
    if (ui::GetIndexFromValue(panel, ring, index, value) < 0) return -1;
    return index;
}

void Remove(int panel, int ring, int value) {
    const int i = IndexOfValue(panel, ring, value);
    if (i >= 0) ui::DeleteListItem(panel, ring, i);
}

double Field(int control) {
    double v = 0.0;
    ui::GetCtrlVal(gradingpanelhandle, control, v);
    return v;
}

}  // namespace

// Rebuilds the ring from nothing. With a composition fixed at pure A or pure B there is no y to
// follow, so that item is left out, and the caller must then not pass DEPENDENCE_COMPOSITION as
// value.
void FillDensityModeRing(int panel, int ring, const std::string& s, int compositionLaw, int value) {
    ui::ClearListCtrl(panel, ring);
    if (compositionLaw != LAW_UNIFORM && compositionLaw != LAW_UNIFORM_PURE_B)
        ui::InsertListItem(panel, ring, -1, s + " grading dependent: on composition y: " + s + " (y)",
                           DEPENDENCE_COMPOSITION);
    ui::InsertListItem(panel, ring, -1, s + " grading dependent on position x: " + s + " (x)", DEPENDENCE_POSITION);
    ui::InsertListItem(panel, ring, -1, "no " + s + " grading (uniform)", DEPENDENCE_UNIFORM);
    ui::SetCtrlVal(panel, ring, value);
}

// Any nonzero insert adds the items. Each one is looked up first, so repeated calls make no
// duplicates.
void InsertDiffusionGradingOptions(int panel, int lawRing, int insert) {
    if (insert == 0) {
        Remove(panel, lawRing, LAW_DIFFUSION_GAUSS);
        Remove(panel, lawRing, LAW_DIFFUSION_ERFC);
        return;
    }
    if (IndexOfValue(panel, lawRing, LAW_DIFFUSION_GAUSS) < 0)
        ui::InsertListItem(panel, lawRing, -1, "diffusion: gauss", LAW_DIFFUSION_GAUSS);
    if (IndexOfValue(panel, lawRing, LAW_DIFFUSION_ERFC) < 0)
        ui::InsertListItem(panel, lawRing, -1, "diffusion: erfc", LAW_DIFFUSION_ERFC);
}

// Effective medium and the diffusion laws exclude each other: position dependence offers
// diffusion, composition dependence offers effective medium. A uniform mode drops diffusion but
// neither adds nor removes effective medium.
void SetDensityLawItems(int panel, int lawRing, int mode) {
    if (mode == DEPENDENCE_POSITION) {
        Remove(panel, lawRing, LAW_EFFECTIVE_MEDIUM);
        InsertDiffusionGradingOptions(panel, lawRing, 1);
        return;
    }
    if (mode == DEPENDENCE_COMPOSITION && IndexOfValue(panel, lawRing, LAW_EFFECTIVE_MEDIUM) < 0) {
        int count = 0;
        ui::GetNumListItems(panel, lawRing, count);
        // The place is capped by the list length: a ring of 4 items gets it at index 4, one of 9
        // items at index 6.
        ui::InsertListItem(panel, lawRing, std::min(6, count), "effective medium", LAW_EFFECTIVE_MEDIUM);
    }
    InsertDiffusionGradingOptions(panel, lawRing, 0);
}

// Offers "uniform" only while both values are exactly equal and no file is used. This can change
// the caller's profile: with 1.12 and 1.5 a uniform law becomes linear, as the ring could not show
// a law whose item was just deleted.
void AllowUniformOnRing(int panel, int lawRing, Profile& profile, double valueA, double valueB) {
    const bool equal = profile.law != LAW_FROM_FILE && valueA == valueB;
    const int at = IndexOfValue(panel, lawRing, LAW_UNIFORM);
    if (at >= 0 && !equal) {
        ui::DeleteListItem(panel, lawRing, at);
        if (profile.law == LAW_UNIFORM) profile.law = LAW_LINEAR;
    } else if (at < 0 && equal) {
        ui::InsertListItem(panel, lawRing, 0, "uniform", LAW_UNIFORM);
    }
    ui::SetCtrlVal(panel, lawRing, profile.law);
}

// Under the file law the values come from the file, so the two fields are closed to typing; other
// laws open them again.
void SetDimmingABControls(int panel, int fieldA, int fieldB, const Profile& profile) {
    const int dim = profile.law == LAW_FROM_FILE ? 1 : 0;
    ui::SetCtrlAttribute(panel, fieldA, ui::ATTR_DIMMED, dim);
    ui::SetCtrlAttribute(panel, fieldB, ui::ATTR_DIMMED, dim);
}

// Returns 1 only when the user was asked and agreed. 0 means either that nothing needed asking or
// that the user declined, so a caller that must tell them apart has to test
// CompositionChangeRegradesDensities itself, as GradeLayerProperty does.
int WarnForImplicitChanges(GradingInfo& request, const Profile& previousComposition, LayerParameters& layer) {
    if (request.quantity != QUANTITY_COMPOSITION) return 0;
    if (CompositionChangeRegradesDensities(request.profile.law, layer) == 0) return 0;
    const int answer = ui::ConfirmPopup("Caution!",
                                        "This action will lead to implicit changes in the grading setting of "
                                        "defects/doping which cannot be undone.\nAre you sure you want to continue?");
    // Anything but a clear yes counts as no, and the request gets the old composition back.
    if (answer != 1) {
        CopyProfile(request.profile, previousComposition, 1.0);
        return 0;
    }
    return 1;
}

GradingInfo GradeLayerProperty(const GradingRingState& ring, LayerParameters& layer) {
    GradingPanelLook look;
    GradingInfo request = IdentifyGradedRequest(ring, layer, &look);
    const Profile previousComposition = layer.composition;
    const bool composition = request.quantity == QUANTITY_COMPOSITION;
    if (composition && CompositionChangeRegradesDensities(request.profile.law, layer) != 0 &&
        WarnForImplicitChanges(request, previousComposition, layer) == 0)
        return request;  // no: the composition stays as it was and nothing is changed

    const int law = request.profile.law;
    if (composition && (law == LAW_UNIFORM || law == LAW_UNIFORM_PURE_B)) {
        // A uniform composition needs no panel.
        const double y = law == LAW_UNIFORM ? 0.0 : 1.0;
        request.profile.pureA = request.profile.pureB = request.profile.left = request.profile.right = y;
    } else {
        // Lives to the end of this block, so it spans preparing the panel, the event loop and
        // reading the controls.
        GradingFileRequestScope oneRead;
        PrepareGradingPanel(request, &layer, &look);
        if (gradingPanelHooks.open != nullptr)
            gradingPanelHooks.open(request);
        else
            ui::InstallPopup(gradingpanelhandle);
        for (;;) {
            int panel = 0, control = 0;
            if (ui::GetUserEvent(true, panel, control) < 0) break;  // nobody can answer: take what it shows
            if (panel == gradingpanelhandle && control == GRADINGPANEL_OK) break;
        }
        // The controls are read after this point, so a close hook must leave their values
        // readable.
        if (gradingPanelHooks.close != nullptr)
            gradingPanelHooks.close(request);
        else
            ui::RemovePopup(gradingpanelhandle);

        if (gradingEvaluationFailed != 0) {
            // The old profile still passes through the write below, which puts the opening state
            // back into the layer. The message takes the file name from the panel's request, since
            // this one no longer holds it.
            request.profile = gradingProfileAtOpen;
            VELDOErrorMessage("Grading not changed",
                              "The grading file " + gradingPanelRequest.profile.gradingfile +
                                  " could not be used: the grading is kept as it was when the panel opened.");
        } else {
            Profile& p = request.profile;
            ui::GetCtrlVal(gradingpanelhandle, GRADINGPANEL_LAW, p.law);
            p.par3 = Field(GRADINGPANEL_PAR1);
            p.par4 = Field(GRADINGPANEL_PAR2);
            p.par5 = Field(GRADINGPANEL_PAR3);
            if (p.law == LAW_FROM_FILE) ui::GetCtrlVal(gradingpanelhandle, GRADINGPANEL_FILE, p.gradingfile);
            // The A and B controls change meaning with the dependence: the layer's two sides for
            // position, otherwise the pure materials, with the sides in controls of their own.
            if (p.dependence == DEPENDENCE_POSITION) {
                p.left = Field(GRADINGPANEL_A);
                p.right = Field(GRADINGPANEL_B);
            } else {
                p.pureA = Field(GRADINGPANEL_A);
                p.pureB = Field(GRADINGPANEL_B);
                p.left = Field(GRADINGPANEL_LEFT);
                p.right = Field(GRADINGPANEL_RIGHT);
            }
            p.scalepar3 = gradingPanelRequest.profile.scalepar3;
            p.scalepar4 = gradingPanelRequest.profile.scalepar4;
        }
    }
    SetProfileScaleParameters(request.profile);
    WriteGradingInfoToMaterial(request, &layer);
    // Runs last because the densities are adjusted to the composition that has just been written
    // to the layer.
    if (composition) ApplyCompositionChangeToDensities(layer, request.profile.law);
    return request;
}
