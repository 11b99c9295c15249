// Formatted output to a file: the text is formatted as for a text target and written in one piece.
#include "ui/files.h"
#include "ui/format.h"

namespace ui {

int FmtFileV(int fileHandle, std::string_view format, const std::vector<FmtArg>& args) {
    std::string text;
    int done = FmtV(text, format, args);
    if (done < 0) return -1;  // a faulty format writes nothing rather than a broken line
    if (!text.empty() && WriteFile(fileHandle, text) < 0) return -1;
    return done;
}

}  // namespace ui
