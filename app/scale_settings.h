// The scale-settings file (".scl"): the six fields of the graph scaling popup, the x and y axis
// modes (1 manual, 0 automatic) with their minimum and maximum.
#pragma once

#include <string>

struct ScaleSettings {
    int xMode = 0;
    double xMin = 0.0;
    double xMax = 1.0;
    int yMode = 0;
    double yMin = 0.0;
    double yMax = 1.0;
};

// The six setting lines, each ended by a blank and "\n" (no comment header).
std::string ScaleSettingsText(const ScaleSettings& settings);

// Reads a scale-settings file: the whole file first, then the lines that begin with a field's
// keyword (letters compared without regard to case) in file order; a field the file does not
// mention keeps its value, as does a keyword line without a number. A line longer than 4096
// bytes, a NUL byte or a read error refuses the file with one message naming the file and the
// line, and `settings` is left as it was. Returns the number of lines applied, -1 when refused,
// -3 when the file does not exist or cannot be opened (not reported).
int ReadScaleSettingsFile(const std::string& path, ScaleSettings& settings);

// The popup's fields, and the fields set on the popup (the dimming follows the modes).
ScaleSettings ScaleSettingsFromPanel();
void SetScalePanel(const ScaleSettings& settings);

// Writes the comment header and the six lines to `path` through a file that replaces the target
// only when complete. An unwritable target is reported ("Unable to open file <path>") and left
// as it was. Returns 0 or -1.
int SaveScaleSettingsFile(const std::string& path, const ScaleSettings& settings);

// Button callbacks of the scaling popup (left click): choose a file, then save the fields to it
// or load them from it. Return -1 when no file was chosen, else 0.
int SaveScaleSettings(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int LoadScaleSettings(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

void RegisterScaleSettingsCallbacks();
