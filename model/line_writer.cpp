#include "model/line_writer.h"

#include <string>

#include "ui/files.h"
#include "ui/ui.h"

namespace {

// The platform's line write: the first `count` bytes of `text` (all of it for a count of -1 or
// one beyond the text) and the line end.
void PlatformWriteLine(int fileHandle, std::string_view text, int count) {
    if (count >= 0 && static_cast<size_t>(count) < text.size()) text = text.substr(0, static_cast<size_t>(count));
    if (fileHandle == STANDARD_OUTPUT_HANDLE)
        ui::WriteTextWindow(std::string(text));
    else
        ui::WriteLine(fileHandle, std::string(text), true);
}

}  // namespace

int WriteLine_RTE_dependent(int fileHandle, std::string_view text, int numberOfBytes) {
    if (RTE_VERSION <= 859 || fileHandle != STANDARD_OUTPUT_HANDLE || numberOfBytes == 0) {
        PlatformWriteLine(fileHandle, text, numberOfBytes);
        return 0;
    }
    // The carriage return and line feed follow the bytes asked for, also when fewer than the
    // whole text are asked for.
    std::string line(numberOfBytes >= 0 && static_cast<size_t>(numberOfBytes) < text.size()
                         ? text.substr(0, static_cast<size_t>(numberOfBytes))
                         : text);
    line += "\r\n";
    PlatformWriteLine(fileHandle, line, -1);
    return 0;
}
