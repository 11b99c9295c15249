// What the C-f sweep shows on the panels: its progress text and the record's four curves.
#pragma once

#include <string>

#include "characteristics/cf_sweep.h"

// The text in the progress lines of the energy-band and small-signal panels.
void ShowCfProgress(const std::string& text);

// The record's curves on the C-f panel: C(f), the Nyquist plot, G(f) from the record and G/omega
// from `w`, each in the record's colour, and the panel's last-curve label.
void ShowCfResults(SimulationRecord& record, CfWorkArrays& w, int k);

// Binds the display of the C-f sweep to these routines.
void RegisterCfDisplay();
