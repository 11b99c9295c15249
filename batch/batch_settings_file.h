// The batch settings file (".sbf"): its writer and a reader that takes the whole file into a
// scratch description, so that nothing of the batch changes unless the file is sound.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/batch_setup.h"

// One row block of a batch settings file as read.
struct BatchFileRow {
    BatchParameter row;                 // codes, range or list, as the block gives them
    int header = 0;                     // the number in the block's "Batch parameter" line
    std::array<std::string, 4> labels;  // the four label texts as read
    std::string listFile;               // the text of its "filename" line; empty when none
};

// What a batch settings file holds.
struct BatchFileContents {
    int displayMode = -1;               // 1 suppressed, 0 not, -1 no display-mode line
    int vary = 0;                       // the variation-of-definition-files flag
    std::vector<std::string> deffiles;  // the names of the "definition filename" lines
    std::vector<BatchFileRow> rows;     // the row blocks in file order
};

// The title of the reader's messages.
inline constexpr const char* BATCH_READ_TITLE = "Error whilst reading batch settings from sbf file";
// The longest line the reader accepts (bytes).
inline constexpr std::size_t BATCH_FILE_LINE_LENGTH = 4096;

// Splits the bytes of a settings file into lines (LF or CR LF). False, with `why` naming the line,
// when a line is longer than BATCH_FILE_LINE_LENGTH or holds a NUL byte.
bool SplitSettingsLines(const std::string& bytes, std::vector<std::string>& lines, std::string& why);

// Reads the batch settings file `path` whole into `contents`. Returns 0 when it was read; -3 when
// no such file exists; -2 when it cannot be opened; -1 when it is refused, with `why` naming the
// reason (and the line where there is one): a line longer than BATCH_FILE_LINE_LENGTH or holding
// a NUL byte, a count outside 0 to the longest batch list, list entries beyond or short of their
// count or in a row without such a list, a non-finite start, stop or list value, more row blocks
// than the batch has rows, or a file with neither a display-mode line nor a row block.
int ReadBatchSettingsFile(const std::string& path, BatchFileContents& contents, std::string& why);

// The file kind of the names of a file-name row, from its four codes (-1 when none applies).
int FileKindOfBatchCodes(int bp1, int bp2, int bp3, int bp4);

// Writes the batch settings into the open `file`: with `comments` 1 the comment header first, then
// the display mode, with `vary` 1 the definition files (`deffiles`, full paths written by their
// bare names) and the rows of `batch`. A negative handle writes nothing.
void WriteBatchSettings(int file, int comments, const BatchSetup& batch, int displayMode, int vary,
                        const std::vector<std::string>& deffiles);
