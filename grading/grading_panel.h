// The grading panel: one graded property of a layer (or one defect density) under edit, its law,
// its parameters and the curves of its trial gradings.
#pragma once

#include "grading/grading_request.h"
#include "model/energy_distribution.h"

struct LayerParameters;

// The energy distribution of the defect level whose density is graded (peak-to-total ratio).
extern EnergyDistribution CurrentEDistribution;
// The colour of the last grading curve (kleur[gradingcolorindex]).
extern int gradingcolor;

// The request the panel edits and what it was when the panel was filled; set by
// PrepareGradingPanel.
extern GradingInfo gradingPanelRequest;
extern Profile gradingProfileAtOpen;
// 1 after an evaluation that failed (a grading file that cannot be used), 0 after one that worked.
extern int gradingEvaluationFailed;

// Fills the grading panel from the request (law ring, labels, formats, values, axes, visibility)
// and ends with SetInterpolationLaw. May turn law 12 into 1 when no grading file is named or
// found. `look` gives title, labels and edit mode (IdentifyGradedRequest); null: derived here.
void PrepareGradingPanel(GradingInfo& request, LayerParameters* layer, const GradingPanelLook* look = nullptr);

// Panel callbacks (callback data: the layer).
int SetInterpolationLaw(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int RecalculateGrading(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ClearAllGradingPlots(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ClearPreviousGradingPlots(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleGrading(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The file button: a grading file for the request; with eventData1 >= 0 the grading is recalculated.
int SetGradingPath(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Evaluates the profile at the abscissae, draws its curve in the next colour with the marks of the
// layer's ends, and shows the end values. A failed evaluation draws nothing, keeps the shown end
// values and names the file in the hint text.
void CalculateGrading(Profile& profile, const double abscissae[], LayerParameters* layer);

// Draws the absorption grading of a layer (law "alpha interpolation") on the grading graph at the
// wavelengths given: installed by the optics panels, which compute the absorption. Without it
// nothing is drawn for that law.
extern void (*absorptionGradingView)(int panel, int graph, LayerParameters* layer, const double lambda[], int n);

// The absorption settings of the grading panel into the layer's absorption grading.
void ReadAbsorptionSettingsFromPanel(LayerParameters* layer);

// Stores the request's profile into the layer (a band gap also sets the cut-off wavelengths of the
// absorption grading; the composition its composition mode).
void WriteGradingInfoToMaterial(GradingInfo& request, LayerParameters* layer);

void RegisterGradingPanelCallbacks();
