/*
 * Reads and writes batch settings as text lines made of a keyword and a value. Reading loads the
 * whole file, splits it into lines, takes the display mode and definition files from the lines
 * before the first row header, and then parses the block after each header into one row. The
 * result is built in a local object and handed over only when all blocks were accepted, so a
 * refused file leaves the caller's contents as they were. Writing emits the keywords in the order
 * the parser depends on: labels and list switches first, then the count, then the list entries.
 */
#include "batch/batch_settings_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/comment_header_panel.h"
#include "batch/batch_codes.h"
#include "batch/batch_lists.h"
#include "datafiles/paths.h"
#include "model/whole_number.h"
#include "model/line_writer.h"
#include "ui/files.h"

namespace {

// A file larger than this cannot be a batch settings file of nine rows with their lists.
constexpr long MAX_BATCH_FILE_SIZE = 64L * 1024 * 1024;

// The cast matters: std::tolower is undefined for negative values, which a plain char can have for
// accented letters.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Finds the keyword anywhere in the line, ignoring case. Blanks count, so "simultaneous :" is not
// found in "simultaneous:".
bool Contains(const std::string& line, std::string_view keyword) {
    return std::search(line.begin(), line.end(), keyword.begin(), keyword.end(),
                       [](char a, char b) { return Lower(a) == Lower(b); }) != line.end();
}

// The length test comes first because the loop reads as many characters of the line as the keyword
// has.
bool BeginsWith(const std::string& line, std::string_view keyword) {
    if (line.size() < keyword.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (Lower(line[i]) != Lower(keyword[i])) return false;
    return true;
}

// The text after the first colon, leading blanks skipped.
std::string TextOf(const std::string& line) {
    // Only the first colon separates, so "filename : C:\data" gives "C:\data". A line without a
    // colon gives an empty text, and trailing blanks are kept.
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return {};
    std::size_t start = colon + 1;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    return line.substr(start);
}

// The first number in `text`: true when one was found (it may be infinite or not-a-number).
bool FirstNumber(const std::string& text, double& value) {
    // Walks along the text until a number can start, so words before it do no harm: "Batch
    // parameter 2 :" gives 2. A sign counts only when a digit or a point follows it directly.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool sign = (c == '-' || c == '+') && i + 1 < text.size() &&
                          (std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0 || text[i + 1] == '.');
        if (std::isdigit(static_cast<unsigned char>(c)) == 0 && !sign && c != '.') {
            if (Lower(c) == 'i' || Lower(c) == 'n') {
                // "inf" and "nan" are numbers too, so that they can be refused.
                const std::string rest = text.substr(i, 3);
                if (BeginsWith(rest, "inf") || BeginsWith(rest, "nan")) {
                    // The scan has already passed over a minus before "inf", because no digit
                    // follows it, so the conversion steps back one character to keep the sign.
                    value = std::strtod(text.c_str() + (i > 0 && (text[i - 1] == '-') ? i - 1 : i), nullptr);
                    return true;
                }
            }
            continue;
        }
        char* end = nullptr;
        value = std::strtod(text.c_str() + i, &end);
        // A lone point converts nothing and leaves `end` where it began; the scan then goes on to
        // the next character.
        if (end != text.c_str() + i) return true;
    }
    return false;
}

// Rounds to the nearest whole number, so 2.6 gives 3. Without a finite number it answers false and
// leaves `value` alone.
bool FirstInteger(const std::string& text, long long& value) {
    double v = 0.0;
    if (!FirstNumber(text, v) || !std::isfinite(v)) return false;
    // The limits lie inside the range of long long, because std::llround has no defined result
    // beyond it: 1e30 becomes 9000000000000000000.
    value = v > 9e18 ? static_cast<long long>(9e18) : v < -9e18 ? static_cast<long long>(-9e18) : std::llround(v);
    return true;
}

// The width is a minimum: 7 with width 3 gives two blanks and the digit, while a longer number is
// written in full.
std::string Int(int value, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%*d", width, value);
    return buffer;
}

// Nine significant digits are kept, so a value read back can differ from the original beyond them.
// 0.5 becomes 5.00000000e-01 with two blanks before it.
std::string Real(double value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%16.8e", value);
    return buffer;
}


// The blank test has to come first: it is true for an empty line, so `line[0]` is read only when
// there is a character. A '>' marks a comment only in the first column.
bool Skipped(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos || line[0] == '>'; }

// The row block that begins at `first` (the line after its header) and ends before `last`.
bool ReadRowBlock(const std::vector<std::string>& lines, std::size_t first, std::size_t last, BatchFileRow& out,
                  std::string& why) {
    BatchParameter& r = out.row;
    // A keyword that is absent from the block leaves its field at the initial value set here.
    InitialiseBatchParameters(&r);
    int j = 0;
    int listCount = -1;  // entries the list of the row expects; -1 no list made
    bool namesList = false;
    for (std::size_t n = first; n < last; ++n) {
        const std::string& line = lines[n];
        if (Skipped(line)) continue;
        const std::string where = "line " + std::to_string(n + 1) + ": ";
        double number = 0.0;
        const bool hasNumber = FirstNumber(line, number);
        long long count = 0;
        // The limit is checked before a count is used to size a list, so a damaged number cannot
        // ask for a huge allocation.
        const auto countOf = [&](long long& c) {
            if (!FirstInteger(line, c) || c < 0 || c > MAX_BATCH_LIST_ENTRIES) {
                why = where + "the count lies outside 0 to " + std::to_string(MAX_BATCH_LIST_ENTRIES);
                return false;
            }
            return true;
        };
        static constexpr const char* LABELS[] = {"Label 1 :", "Label 2 :", "Label 3 :", "Label 4 :"};
        int label = -1;
        // Labels are tested before the other keywords, so a label text that happens to contain one
        // of those is still taken as a label.
        for (int l = 0; l < 4 && label < 0; ++l)
            if (Contains(line, LABELS[l])) label = l;
        if (label >= 0) {
            const std::string text = TextOf(line);
            out.labels[static_cast<std::size_t>(label)] = text;
            // The index runs from 0 to 3 but the levels from 1 to 4, hence the added one. The text
            // is kept in `out.labels` besides the code.
            const int code = BatchKeyWordToBP_constant(text, label + 1);
            (label == 0 ? r.BP1 : label == 1 ? r.BP2 : label == 2 ? r.BP3 : r.BP4) = code;
        } else if (Contains(line, "simultaneous :")) {
            r.simultaneous = hasNumber ? SaturatedInt(number) : 0;
        } else if (Contains(line, "values from a list :")) {
            r.fromlist = hasNumber ? SaturatedInt(number) : 0;
        } else if (Contains(line, "values are file names :")) {
            r.filenamevalues = hasNumber ? SaturatedInt(number) : 0;
            // The kind is worked out from the codes read so far, so the label lines have to stand
            // above this one in the block.
            if (r.filenamevalues == 1) r.filekind = FileKindOfBatchCodes(r.BP1, r.BP2, r.BP3, r.BP4);
        } else if (Contains(line, "number of parameters :")) {
            if (!countOf(count)) return false;
            r.numberofsteps = r.nvalues = r.nparameters = static_cast<int>(count);
            // The list is made only when both switches were already read with these values.
            // Otherwise `listCount` stays -1 and a following entry line is refused. A second count
            // line starts the list afresh.
            if (r.fromlist == 1 && r.filenamevalues == 0) {
                r.valuelist.assign(static_cast<std::size_t>(count), 0.0);
                listCount = static_cast<int>(count);
                namesList = false;
                j = 0;
            }
        } else if (Contains(line, "logarithmic variation :")) {
            r.logarithmic = hasNumber ? SaturatedInt(number) : 0;
        } else if (Contains(line, "startvalue :") || Contains(line, "stopvalue :")) {
            // Infinite and not-a-number values are recognised by FirstNumber and refused here, as
            // is a line without a number.
            if (!hasNumber || !std::isfinite(number)) {
                why = where + "the value is not a finite number";
                return false;
            }
            (Contains(line, "startvalue :") ? r.startvalue : r.stopvalue) = number;
        } else if (Contains(line, "number of steps :")) {
            if (!countOf(count)) return false;
            r.numberofsteps = static_cast<int>(count);
        } else if (Contains(line, "number of file names :")) {
            if (!countOf(count)) return false;
            r.numberofsteps = r.nvalues = r.nfilenames = static_cast<int>(count);
            // The counterpart for file names; `namesList` records which of the two entry keywords
            // may follow.
            if (r.fromlist == 1 && r.filenamevalues == 1) {
                r.valuelistChartype.assign(static_cast<std::size_t>(count), std::string());
                listCount = static_cast<int>(count);
                namesList = true;
                j = 0;
            }
        } else if (Contains(line, "filename :")) {
            out.listFile = TextOf(line);
        } else if (BeginsWith(line, "parameter ") || BeginsWith(line, "file ")) {
            const bool name = BeginsWith(line, "file ");
            // Refuses an entry without a list, an entry of the other kind, and one beyond the
            // count. This keeps `j` inside the vector in both branches below. Entries are placed
            // in the order they occur; the index written on the line is not used.
            if (listCount < 0 || name != namesList || j >= listCount) {
                why = where + "a list entry beyond the count of its list";
                return false;
            }
            if (name) {
                std::string text = TextOf(line);
                if (text.size() > BATCH_TEXT_LENGTH) {
                    why = where + "a file name longer than " + std::to_string(BATCH_TEXT_LENGTH) + " characters";
                    return false;
                }
                r.valuelistChartype[static_cast<std::size_t>(j)] = std::move(text);
            } else {
                double v = 0.0;
                // Only the text after the colon is searched, otherwise the index would be taken as
                // the value: "parameter 3: 5.0e-01" must give 0.5, not 3.
                if (!FirstNumber(TextOf(line), v) || !std::isfinite(v)) {
                    why = where + "the list value is not a finite number";
                    return false;
                }
                r.valuelist[static_cast<std::size_t>(j)] = v;
            }
            ++j;
        }
    }
    // Too many entries were refused above, so this catches a list that ends early. A count of 0
    // without entries passes.
    if (listCount >= 0 && j != listCount) {
        why = "Batch parameter " + std::to_string(out.header) + ": " + std::to_string(j) +
              " list entries for a count of " + std::to_string(listCount);
        return false;
    }
    return true;
}

}  // namespace

// Appends to `lines` and takes the line numbers of its messages from their size, so the caller
// passes an empty vector. On failure the lines before the refused one remain in it.
bool SplitSettingsLines(const std::string& bytes, std::vector<std::string>& lines, std::string& why) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // The last line may lack its line feed. A line feed at the very end adds no empty line:
        // "a\nb\n" gives two lines.
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        // Drops the carriage return of CR LF line ends, so it does not stay at the end of names
        // and labels.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = "line " + std::to_string(lines.size() + 1) + ": ";
        if (line.size() > BATCH_FILE_LINE_LENGTH) {
            why = where + "longer than " + std::to_string(BATCH_FILE_LINE_LENGTH) + " characters";
            return false;
        }
        if (line.find('\0') != std::string::npos) {
            why = where + "holds a NUL byte";
            return false;
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

// The tests run in order and a later match replaces an earlier one, so the order is part of the
// result. The codes 24, 108, 29, 8 pass through 30, 3 and 5 and end at 26. Without a match the
// answer is -1.
int FileKindOfBatchCodes(int bp1, int bp2, int bp3, int bp4) {
    int kind = -1;
    if (bp1 == 24) kind = 30;
    if (bp2 == 108) kind = 3;
    if (bp2 == 27 || bp2 == 28) kind = 2;
    if (bp2 == 29) kind = 26;
    if (bp2 == 40) kind = 31;
    if (bp2 == 307) kind = 1;
    if (bp2 == 308) kind = 4;
    if (bp3 == 29 || bp3 == 30) kind = 5;
    if (bp4 == 8) kind = 26;
    return kind;
}

// Answers 0 on success, -3 when the path is empty or names no file, -2 when the file cannot be
// opened or read, and -1 when its contents are refused. Only -1 comes with a reason in `why`.
int ReadBatchSettingsFile(const std::string& path, BatchFileContents& contents, std::string& why) {
    long size = 0;
    if (path.empty() || !ui::FileExists(path, &size) || ui::DirectoryExists(path)) return -3;
    // The size is checked before reading, since the whole file is held in memory.
    if (size > MAX_BATCH_FILE_SIZE) {
        why = "the file is larger than any batch settings file";
        return -1;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return -2;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return -2;
    std::vector<std::string> lines;
    if (!SplitSettingsLines(buffer.str(), lines, why)) return -1;

    // Filled step by step and moved to the caller only at the end, so that an error in a late row
    // does not leave half a file in `contents`.
    BatchFileContents read;
    bool sawDisplayMode = false;
    std::vector<std::size_t> headers;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (Skipped(line)) continue;
        // Only the positions of the headers are noted here. The blocks are parsed after this pass,
        // when the end of each one is known.
        if (Contains(line, "Batch parameter")) headers.push_back(n);
        if (!headers.empty()) continue;  // the first pass's keywords do not occur in row blocks
        double number = 0.0;
        if (Contains(line, "batch display mode = not suppressed")) {
            read.displayMode = 0;
            sawDisplayMode = true;
        } else if (Contains(line, "batch display mode = suppressed")) {
            read.displayMode = 1;
            sawDisplayMode = true;
        } else if (Contains(line, "variation of definition files :")) {
            // Only the number 1 switches the variation on; another number, or none, means off.
            read.vary = FirstNumber(line, number) && number == 1.0 ? 1 : 0;
        } else if (Contains(line, "number of definition files :")) {
        } else if (Contains(line, "definition filename")) {
            // The files are counted as they are collected; the number stated in the file plays no
            // part in this limit.
            if (read.deffiles.size() >= static_cast<std::size_t>(MAX_BATCH_LIST_ENTRIES)) {
                why = "line " + std::to_string(n + 1) + ": more definition files than a batch list holds";
                return -1;
            }
            read.deffiles.push_back(TextOf(line));
        }
    }
    // Either a display mode or one row header is enough to accept the file as batch settings. A
    // text with neither is refused instead of being read as an empty batch.
    if (!sawDisplayMode && headers.empty()) {
        why = "The file holds no batch settings; nothing was changed";
        return -1;
    }
    if (headers.size() > static_cast<std::size_t>(MAX_NUM_BATCHPARAMETERS)) {
        why = "more than " + std::to_string(MAX_NUM_BATCHPARAMETERS) + " batch parameters";
        return -1;
    }
    for (std::size_t h = 0; h < headers.size(); ++h) {
        BatchFileRow row;
        long long header = 0;
        // A header without a number leaves 0. The rows keep their order in the file whatever their
        // headers say, and the clamp makes the value fit an int.
        FirstInteger(lines[headers[h]], header);
        row.header = static_cast<int>(std::clamp<long long>(header, -1000000, 1000000));
        // A block ends at the next header, the last one at the end of the file.
        const std::size_t last = h + 1 < headers.size() ? headers[h + 1] : lines.size();
        if (!ReadRowBlock(lines, headers[h] + 1, last, row, why)) return -1;
        read.rows.push_back(std::move(row));
    }
    contents = std::move(read);
    return 0;
}

// A negative file handle writes nothing. The comment heading is written only when `comments` is 1,
// and the definition files only when `vary` is 1.
void WriteBatchSettings(int file, int comments, const BatchSetup& batch, int displayMode, int vary,
                        const std::vector<std::string>& deffiles) {
    if (file < 0) return;
    if (comments == 1) WriteCommentLinesInFile(file, "Batch Settings file");
    const auto line = [file](const std::string& text) { WriteLine_RTE_dependent(file, text); };
    line(displayMode == 1 ? "batch display mode = suppressed" : "batch display mode = not suppressed");
    if (vary == 1) {
        line("");
        line("variation of definition files : " + Int(1, 2));
        line("number of definition files : " + Int(static_cast<int>(deffiles.size()), 3));
        for (std::size_t i = 0; i < deffiles.size(); ++i) {
            std::string bare;
            // The name written is the one CheckVELDOPaths puts in `bare`, not the entry itself.
            CheckVELDOPaths(nullptr, &bare, deffiles[i], FILEKIND_DEFINITION);
            line("definition filename " + Int(static_cast<int>(i), 3) + ":" + bare);
        }
    }
    // The second bound keeps to the number of rows the reader accepts, even if `nbp` were larger.
    for (int k = 0; k < batch.nbp && k < MAX_NUM_BATCHPARAMETERS; ++k) {
        const BatchParameter& r = batch.bp[static_cast<std::size_t>(k)];
        line("");
        line("Batch parameter " + Int(k, 1) + " :");
        line("");
        line("Label 1 : " + BP_constantToBatchKeyWord(r.BP1, 1));
        line("Label 2 : " + BP_constantToBatchKeyWord(r.BP2, 2));
        line("Label 3 : " + BP_constantToBatchKeyWord(r.BP3, 3));
        line("Label 4 : " + BP_constantToBatchKeyWord(r.BP4, 4));
        line("simultaneous : " + Int(r.simultaneous, 2));
        // This switch has to precede the count below, because the reader makes a list only when it
        // already knows that the values come from one.
        line("values from a list : " + Int(r.fromlist, 2));
        line("logarithmic variation : " + Int(r.logarithmic, 2));
        if (r.fromlist != 0) {
            line("values are file names : " + Int(r.filenamevalues, 2));
            if (r.filenamevalues == 1) {
                line("number of file names : " + Int(r.nfilenames, 4));
                line("list of filenames saved : " + Int(r.listsaved, 2));
                if (r.listsaved != 0) {
                    line("filepath : " + r.filepath);
                    line("filename : " + r.filename);
                }
                for (int j = 0; j < r.nfilenames; ++j) {
                    const std::size_t i = static_cast<std::size_t>(j);
                    // A name missing from the vector is written as empty, so the number of entry
                    // lines equals the count above, which the reader insists on.
                    line("file " + Int(j, 3) + ":" + (i < r.valuelistChartype.size() ? r.valuelistChartype[i] : ""));
                }
            } else {
                line("number of parameters : " + Int(r.nparameters, 4));
                line("list of parameters saved : " + Int(r.listsaved, 2));
                if (r.listsaved != 0) {
                    line("filepath : " + r.filepath);
                    line("filename : " + r.filename);
                }
                for (int j = 0; j < r.nparameters; ++j) {
                    const std::size_t i = static_cast<std::size_t>(j);
                    // Missing values are written as 0 for the same reason. The colon after the
                    // index is what lets the reader tell the index from the value.
                    line("parameter " + Int(j, 3) + ": " + Real(i < r.valuelist.size() ? r.valuelist[i] : 0.0));
                }
            }
        } else {
            // A row without a list is described by its range alone, and its steps take the place
            // of the entry count.
            line("startvalue : " + Real(r.startvalue));
            line("stopvalue : " + Real(r.stopvalue));
            line("number of steps : " + Int(r.numberofsteps, 4));
        }
    }
}
