// The one routine through which the program writes a line of text, into an open text file or,
// with handle 1, into the platform's text window.
#pragma once

#include <string_view>

#include "model/directories.h"  // RTE_VERSION

// Handle that denotes the standard output (the platform's text window).
inline constexpr int STANDARD_OUTPUT_HANDLE = 1;

// Writes `text` and a line end. `numberOfBytes` -1 writes the whole text, a positive count only
// that many bytes of it. On the text window of an engine of version 860 or higher an explicit
// carriage return and line feed are added to the text first. Write errors are ignored; the
// result is always 0.
int WriteLine_RTE_dependent(int fileHandle, std::string_view text, int numberOfBytes = -1);
