// The short summaries of bulk and interface defects that the layer and interface panels show, and
// the capture lifetimes, diffusion lengths and recombination velocities that a defect alone gives.
// The texts are built here without a panel; the *_panel side writes them into the text boxes.
#pragma once

#include <string>
#include <vector>

#include "model/cell.h"
#include "model/interface.h"
#include "model/layer.h"

// Width of every summary line.
inline constexpr int DEFECT_SUMMARY_WIDTH = 119;

// The seven lines of defect d of the layer (each padded to the summary width), with the thermal
// voltage kTq (V) for the diffusion lengths; empty when d is not a defect in use.
std::vector<std::string> BulkDefectSummaryLines(const LayerParameters& layer, int d, double kTq);
// The same with the thermal voltage of the present solver state.
std::vector<std::string> BulkDefectSummaryLines(const LayerParameters& layer, int d);

// The summary of interface-defect slot `slot`: the text the text box is reset to, and the lines
// then inserted from line 2 on (none for a slot without a defect). The recombination velocities
// take the thermal velocities of the layers on both sides of the interface in `cell`.
struct InterfaceDefectSummary {
    std::string resetText;
    std::vector<std::string> lines;
};
InterfaceDefectSummary InterfaceDefectSummaryLines(const InterfaceParameters& interface, int slot,
                                                   const CellDefinition& cell);
