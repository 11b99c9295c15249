// The status line of the action panel and of the two energy-band panels.
#pragma once

#include <string>

// Status codes of StatusMessage.
enum StatusCode : int {
    STATUS_OK = 0,
    STATUS_CALCULATING = 1,
    STATUS_STOPPED = 2,
    STATUS_PAUSE = 3,
    STATUS_SET_PROBLEM = 4,
    STATUS_UNFOUND_FILES = 5,
    STATUS_BATCH = 6,
    STATUS_RECORDER = 7,
    STATUS_CURVEFITTING = 8,
    STATUS_SCRIPT = 9,
};

// The text of a status code ("Status unknown" for a code outside 0 to 9).
const char* StatusText(int code);

// Writes the status text of `code` into the three status fields, in black (red for the unfound
// files and an unknown code), and processes pending drawing. Does nothing while
// SuppressDisplayUpdating is set. For the unfound files the action panel's box becomes operable
// and opens the check of the missing files ("CheckUnfoundFiles") on a double click.
void StatusMessage(int code);

// Marks the energy-band panels busy while a run suppresses the display (`type` 2 script, 6 batch,
// 7 recorder, 8 curve fitting) and frees them when SuppressDisplayUpdating is 0 again. Command
// buttons and the script message stay usable.
void DimScreenUpdatingPanels(int type);

// 1 when the control is a push button, else 0.
int ControlIsCommandButton(int panel, int control);

// Labels the energy-band panel with the illumination of the shown state ("dark", "light->" or
// "<-light", by the working point's side of illumination) and writes the last-curve note, in the
// colour of the simulation under way, beside the graph of the characteristic panel `panel` (I-V,
// C-V with the frequency, C-f and QE with the voltage); any other panel gets no note.
void IlluminationMessage(int panel, int dark);

// Replaces line `line` (from 0) of a text box, first appending empty lines while it has fewer.
void ChangeTextBoxLine(int panel, int control, int line, const std::string& text);

// Writes a note into the message box of the model panel (when the panel is loaded).
void ShowModelPanelMessage(const std::string& text);
