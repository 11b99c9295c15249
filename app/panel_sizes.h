// The panel-size file: the geometry of the program's windows as they were on one screen, recorded on
// request and applied at every start, with a panel that does not fit a smaller screen shrunk and
// placed in proportion.
#pragma once

#include <string>
#include <vector>

#include "model/panels.h"

// The reader's line buffer: a longer line of an edited file is skipped.
inline constexpr int PANEL_SIZE_LINE_BUFFER = 123;
// Room that a panel's frame takes beyond its width and height, and the smallest left and top
// positions a recorded panel keeps.
inline constexpr int PANEL_FRAME_WIDTH = 8;
inline constexpr int PANEL_FRAME_HEIGHT = 30;
inline constexpr int PANEL_MIN_LEFT = 4;
inline constexpr int PANEL_MIN_TOP = 26;

// One row of the code table: the file's key of a panel and the panel's handle.
struct PanelSizeCode {
    const char* code;
    int* handle;
};
// The 51 panels of the file, in the order of its data lines.
const std::vector<PanelSizeCode>& PanelSizeCodes();

// One data line of the file: width, height and the four margins (-1: centred in that direction).
struct PanelSizeLine {
    int width = 0, height = 0, left = -1, top = -1, right = -1, bottom = -1;
};

// Where a recorded panel goes on a screen of screenWidth x screenHeight: its size, its left and
// top positions (ui::AUTO_CENTER when centred) and its shrink factor (1.0 when it fits; never above
// 1.0, so a panel that does not fit is never enlarged).
struct PanelPlacement {
    int width = 0, height = 0, left = 0, top = 0;
    double scale = 1.0;
};
PanelPlacement PlaceRecordedPanel(const PanelSizeLine& line, int screenWidth, int screenHeight);

// The panel that a data line belongs to: the first code of the table that the line begins with,
// case counting; -1 when none. Fills `values` with the six integers after the code; false when
// the line does not hold them.
int PanelSizeCodeOfLine(const std::string& line);
bool ParsePanelSizeLine(const std::string& line, PanelSizeLine& values);

// Writes the data line of one panel to an open file; a panel too near the screen's left or top
// edge, or too large for it, is written centred in that direction and centred at once.
void WritePanelsizeToFile(int panelHandle, const std::string& code, int fileHandle);

// Reads the open panel-size file to its end, gives every listed panel its geometry for this screen
// and records its shrink factor in `scales`. Returns the status of the last line read (negative).
int SetPanelDimensions(int fileHandle, PanelScales& scales);

// Writes the whole panel-size file into the program's directory from the windows as they are now;
// acts on a commit only. Returns 0.
int GetPanelDimension(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

void RegisterPanelSizeCallbacks();
