// The one routine through which a batch step, a fit trial or the fixed parameter of a fitted
// measurement writes a value into the problem: a layer, a contact, a defect, an interface, the
// internal front, the general tunnelling switches, the working points on their panels, the
// illumination and the model table. Nothing is converted or committed here; the next calculation
// takes the value in when it converts the cell and reads its working point from the panels.
#pragma once

#include <string>

struct BatchParameter;
struct LayerParameters;

// What the setter needs from the libraries above the calculation control; the program registers
// them at start-up. A routine left empty makes the codes that need it refuse their value with a
// message and change nothing.
struct BatchSetterServices {
    // Reads a material file into the layer (choice 0 pure A, 20 pure B, 1 both), with the
    // thickness, the doping and the defects when their flags are not 0. 0, or -1 after a message.
    int (*readMaterial)(const std::string& path, int choice, LayerParameters* layer, int withThickness, int withDoping,
                        int withDefects) = nullptr;
    // Loads a second working-point file onto its panel; the result is not used.
    int (*loadSecondWorkpoint)(const std::string& path) = nullptr;
    // The name of a batch parameter as its label shows it, for the messages.
    std::string (*label)(const BatchParameter& row) = nullptr;
};

extern BatchSetterServices batchSetterServices;

// Writes `value` where the four codes of `row` point. Returns 1 when the value went only into the
// voltage, the frequency, the series resistance, the shunt resistance or the shunt conductance of
// the working point on the action panel, so that the next calculation may start from the previous
// working point; 0 otherwise, also for codes that change nothing.
//
// A file-valued parameter takes the entry (truncated value, from 0) of the row's file-name list.
// Refused with a message through VELDOErrorMessage, and nothing changed: a value that is not
// finite, an entry outside the list, a path longer than a file-name field holds, a peak density
// that cannot be turned into a total density, a neutral-filter transmission of 0 or less, and a
// material or second working-point file when no reader is registered.
int ChangeBatchParameterValue(const BatchParameter& row, double value);

// How many values ChangeBatchParameterValue has refused since the program started; a caller
// compares the count before and after a call to learn whether that value was refused.
int RefusedBatchValues();
