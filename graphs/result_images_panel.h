// Pictures of the result panels and of their graphs, chosen in the shared save popup.
#pragma once

#include <string>

// The file kind of a format value of the save popup: 1 JPEG, 2 BMP, any other value PNG.
struct ImageFileType {
    const char* pattern;  // default file pattern of the file dialog
    const char* title;    // title of the file dialog
    int format;           // ui::ImageFormat
};
ImageFileType ImageFileTypeOf(int formatValue);

// The save button of a panel: lists the panel and its graphs in the save popup, asks for a file
// and writes the picture. Returns 0, or -1 when the file dialog was cancelled (commit only).
int SavePanelControls(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The popup's format ring: the quality field is shown only for JPEG (commit only).
int SwitchJpegVisibility(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Makes the callbacks above known to the panel resource by their names.
void RegisterResultImageCallbacks();
