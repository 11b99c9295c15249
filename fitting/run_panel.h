// The panel side of the curve-fitting run: its status boxes and the action panel's switches that
// choose what each calculation of a trial computes.
#pragma once

#include <string>

enum class FitRunPanelWrite {
    Status,         // both run-status boxes shown with the run's label and `text`
    Hide,           // both run-status boxes hidden
    HideEmpty,      // both run-status boxes hidden and emptied
    Requests,       // the request switches for measurement type `type`, the dark switch from
                    // `illumination`, and no stop of an I-V sweep after the open-circuit voltage
    BestSetUsable,  // the results panel's best-set button undimmed: a new run makes new histories
};

void WriteFitRunPanel(FitRunPanelWrite what, const std::string& text = {}, int type = -1, int illumination = 0);
