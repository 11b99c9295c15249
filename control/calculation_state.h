// The calculation state that a batch, recording or fitting run keeps while it changes the problem,
// so that the user finds his own problem, panels and settings again afterwards.
#pragma once

#include "model/cell.h"
#include "model/input_set.h"
#include "model/workpoint.h"

struct CalculationState {
    CellDefinition cell;        // zonnecel
    InputParameters inputset;   // parameterset1
    WorkPoint actionworkpoint;  // read from the action panel
    WorkPoint secondworkpoint;  // read from the second-working-point panel
    int pausestatus = 0;
    int QEmode = 1;  // QE probe light of generatieparameters
    double numberofphotons = 0.0;
    double incidentpower = 0.0;
    double Rfront = 0.0;
    double Tfront = 1.0;
    // Optical capture and the generation switches of both working points, which a batch over
    // definition files changes with each file.
    int IPV_Mode = 0;
    int Generation_Mode = 0;
    int secondGeneration_Mode = 0;
};

// Copies the calculation state into `state`; the working points come from their panels (which
// also sets `pausestatus` and repairs the panels' cut-offs).
void SaveCurrentCalculationState(CalculationState* state);

// Puts a saved state back: the cell, the input set, both working-point panels, the pause flag,
// the QE probe light, the front optics, optical capture and the generation switches, and shows the
// restored cell and problem file.
void RestoreCalculationState(const CalculationState* state);
