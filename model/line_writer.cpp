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
    if (RTE_VERSION <= 859 || fileHandle != STANDARD_OUTPUT_HANDLE) {
        PlatformWriteLine(fileHandle, text, numberOfBytes);
        return 0;
    }
    std::string line(text);
    line += "\r\n";
    PlatformWriteLine(fileHandle, line, numberOfBytes > 0 ? numberOfBytes + 2 : numberOfBytes);
    return 0;
}
