// The text appearance of the panels: every control's label and text in the dialog font, at a size
// chosen by its kind, some particular controls at sizes of their own, all scaled down with the
// factor by which the panel-size file shrank the control's panel.
#pragma once

#include "model/panels.h"

// Base sizes of the texts (pixels).
inline constexpr int TEXT_SIZE_LARGE = 17;
inline constexpr int TEXT_SIZE_NORMAL = 15;
inline constexpr int TEXT_SIZE_SMALL = 13;
inline constexpr int TEXT_SIZE_PARTICULAR = 14;

// The size of a base size on a panel shrunk by `scale`: the largest integer not above the product.
int ScaledTextSize(int base, double scale);

// The factor of a panel: the one recorded for it in `scales`, 1.0 when none is (or `scales` is
// null).
double PanelScaleOf(const PanelScales* scales, int panel);

// Sets the fonts and sizes of every control of one panel by its kind, with the factor `scale`.
void SetTextAppearances(int panelHandle, double scale);

// The whole pass: every top-level panel with its factor, then the particular controls.
void SetTextAppearancesAllPanels(const PanelScales* scales);
// The pass again after the panel sizes were read, for the panels with a factor other than 1 only:
// the others would get the very values they have from the first pass.
void SetTextAppearancesScaledPanels(const PanelScales& scales);
