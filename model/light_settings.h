// Illumination settings of the problem that live outside the working point: the optical
// capture switch, the source of the generation profile and the optics of the front contact.
// The definition file reads and writes them; the optics reads them at every calculation.
#pragma once

// 1: defect levels absorb light through their optical capture cross sections (IPV effect).
extern int IPV_Mode;
// 0: generation from the light (spectrum and absorption); 1: G(x) from a file or a model.
extern int Generation_Mode;
// The same switch for the initial-state (second) working point.
extern int secondGeneration_Mode;
// Internal reflection and transmission of the front contact (fractions, Rfront + Tfront = 1).
extern double Rfront;
extern double Tfront;

// Puts the four settings at their start-up values (0, 0, 0.0, 1.0).
void InitialiseLightSettings();
