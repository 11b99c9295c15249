// Batch list files: one-pass reader, writers that check before they write, default lists, and the
// number forms and descriptions of list rows.
#include "batch/batch_lists.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <system_error>

#include "app/comment_header_panel.h"
#include "datafiles/paths.h"
#include "model/batch_setup.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "ui/atomic_file.h"
#include "ui/files.h"

namespace {

// A list line longer than this cannot hold a name of BATCH_TEXT_LENGTH characters after "file:".
constexpr int kNameLineLength = 1024;

// FindBatchFileKind scans this table from the top, so the first row with a kind wins. The row of
// kind 0 has to stay, because SetDefaultFileList falls back to it and uses the result without a
// null check. Its null words make KindWordsOf answer "files of unknown type". Kinds 5 and 21 hold
// the same texts and so share one default list file.
const BatchFileKind kKinds[] = {
    {0, "default definition file list.bdf", "*.def", "Select def-files with a VELDO problem", nullptr},
    {1, "default spectrum file list.bdf", "*.spe", "Select a spectrum file as a batch parameter", "spectrum files"},
    {2, "default absorption file list.bdf", "*.abs", "Select an absorption file as a batch parameter",
     "absorption files"},
    {3, "default filter file list.bdf", "*.ftr", "Select a filter file as a batch parameter", "filter files"},
    {4, "default generation file list.bdf", "*.gen", "Select a generation file as a batch parameter",
     "generation files"},
    {5, "default optcapt_n file list.bdf", "*.opt", "Select an optical capture file as a batch parameter",
     "optical capture files"},
    {21, "default optcapt_n file list.bdf", "*.opt", "Select an optical capture file as a batch parameter",
     "optical capture files"},
    {22, "default optcapt_p file list.bdf", "*.opt", "Select an optical capture file as a batch parameter",
     "optical capture files"},
    {26, "default composition file list.bdf", "*.grd", "Select a composition grading file as a batch parameter",
     "composition files"},
    {30, "default initial workingpoint file list.bdf", "*.wp2",
     "Select an initial work point file as a batch parameter", "initial workpoint files"},
    {31, "default material file list.bdf", "*.material", "Select a material file as a batch parameter",
     "material files"},
};

// A carriage return is not a blank here, so NameOfListLine tests for it separately at the line's
// end.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string LineText(int line) { return " (line " + std::to_string(line) + ")"; }

}  // namespace

// The pointer goes into the constant table, so it stays valid for the whole run and the caller
// frees nothing.
const BatchFileKind* FindBatchFileKind(int kind) {
    for (const BatchFileKind& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Two cases end in the fallback text: a kind outside the table, and a row whose words are null,
// such as kind 0.
std::string KindWordsOf(int kind) {
    const BatchFileKind* k = FindBatchFileKind(kind);
    return k != nullptr && k->words != nullptr ? k->words : "files of unknown type";
}

// The word is compared letter by letter in lower case, so "FILE:" and "File:" match, while a blank
// before it gives 0. "File:  a b.spe \r" gives "a b.spe": blanks inside a name stay. Nothing after
// the colon still gives 1, with an empty name. On 0 `name` is left untouched.
int NameOfListLine(std::string_view line, std::string& name) {
    if (line.size() < 5) return 0;
    static constexpr char kWord[] = "file:";
    for (std::size_t i = 0; i < 5; ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kWord[i]) return 0;
    }
    std::size_t begin = 5;
    while (begin < line.size() && IsBlank(line[begin])) ++begin;
    // The carriage return of a CR LF line end must go as well, or it would become part of the file
    // name. The test against `begin` stops the loop when only blanks follow the colon.
    std::size_t end = line.size();
    while (end > begin && (IsBlank(line[end - 1]) || line[end - 1] == '\r')) --end;
    name.assign(line.substr(begin, end - begin));
    return 1;
}

// std::from_chars does the conversion, but it skips no blanks and accepts no leading plus, so both
// are handled first. Text after the number is ignored: "+1.5e3 nm" gives 1500. `value` is set only
// when the result is 1.
int ValueOfListLine(std::string_view line, double& value) {
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    const bool plus = i < line.size() && line[i] == '+';
    if (plus) ++i;
    const char* first = line.data() + i;
    const char* last = line.data() + line.size();
    // With the plus already skipped, from_chars would still take a minus, so "+-5" is refused
    // here. The test for an empty rest has to come first because the second half reads *first.
    if (first == last || (plus && (*first == '+' || *first == '-'))) return 0;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    // Ordinary text, such as a header line, ends here as "no number" and lets the reader skip it.
    // A number a double cannot hold, such as 1e400, is an error instead, so it does not vanish
    // from the list unnoticed.
    if (ec == std::errc::invalid_argument) return 0;
    if (ec == std::errc::result_out_of_range) return -1;
    // from_chars also accepts "inf" and "nan". For "information" it stops at the "o", a letter, so
    // the line counts as text; a bare "inf" gives -1.
    if (!std::isfinite(v)) {
        // "inf" or "nan" at the start of a word ("information") is text, not a number.
        if (ptr != last && IsLetter(*ptr)) return 0;
        return -1;
    }
    value = v;
    return 1;
}

// Entries collect in local vectors and move to the outputs only after the loop ended without an
// error. Success replaces both outputs, so the vector of the kind not asked for comes back empty.
// `why` is written only on failure.
int ReadBatchListFile(const std::string& path, bool names, std::vector<std::string>& nameList,
                      std::vector<double>& values, std::string& why) {
    const int file = ui::OpenFile(path, ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_ASCII);
    if (file < 0) {
        why = "Unable to open file " + path;
        return -1;
    }
    std::vector<std::string> readNames;
    std::vector<double> readValues;
    std::string line;
    // Counts each line read, header and skipped lines included, so that the number in a message
    // matches the line in a text editor.
    int number = 0;
    int status = 0;
    for (;;) {
        // -2 is the normal end of the file; any other negative result is a read error and discards
        // what was read so far.
        const int n = ui::ReadLine(file, line, names ? kNameLineLength : BATCH_VALUE_LINE_LENGTH);
        if (n == -2) break;
        if (n < 0) {
            why = "Error whilst reading file " + path;
            status = -1;
            break;
        }
        ++number;
        if (names) {
            std::string name;
            if (NameOfListLine(line, name) == 0) continue;
            // A count that reaches the limit given to ReadLine may mean a cut line, so the name is
            // refused rather than stored short.
            if (n >= kNameLineLength || static_cast<int>(name.size()) > BATCH_TEXT_LENGTH) {
                why = "A file name in the list is longer than " + std::to_string(BATCH_TEXT_LENGTH) + " characters" +
                      LineText(number);
                status = -1;
                break;
            }
            // A std::string can carry a NUL byte, but any use as a C string would end at it and
            // name a different file.
            if (name.find('\0') != std::string::npos) {
                why = "A file name in the list holds a NUL byte" + LineText(number);
                status = -1;
                break;
            }
            // Tested before the entry is added: a file with exactly 2500 names is accepted, and
            // the 2501st name makes the whole read fail.
            if (static_cast<int>(readNames.size()) == MAX_BATCH_LIST_ENTRIES) {
                why = "The file holds more than " + std::to_string(MAX_BATCH_LIST_ENTRIES) + " entries";
                status = -1;
                break;
            }
            readNames.push_back(std::move(name));
        } else {
            double v = 0.0;
            // Any line whose first item is a number counts as an entry, whatever follows it. Empty
            // lines and text lines give 0 and are passed over.
            const int got = ValueOfListLine(line, v);
            if (got == 0) continue;
            if (got < 0) {
                why = "The list holds a value that is not a finite number" + LineText(number);
                status = -1;
                break;
            }
            if (static_cast<int>(readValues.size()) == MAX_BATCH_LIST_ENTRIES) {
                why = "The file holds more than " + std::to_string(MAX_BATCH_LIST_ENTRIES) + " entries";
                status = -1;
                break;
            }
            readValues.push_back(v);
        }
    }
    // Errors inside the loop break instead of returning, so this one call closes the file on each
    // path.
    ui::CloseFile(file);
    if (status < 0) return -1;
    nameList = std::move(readNames);
    values = std::move(readValues);
    return static_cast<int>(names ? nameList.size() : values.size());
}

// Only the size of the row array limits `row` here; the number of rows in use is not checked. The
// other failures show a message, but a row beyond the array returns -1 silently.
int ReadBDF(BatchSetup* batch, int row) {
    const bool definitions = row < 0;
    if (!definitions && row >= MAX_NUM_BATCHPARAMETERS) return -1;
    // Null for the definition list, so each later use of `bp` has to stay behind a test of
    // `definitions`.
    BatchParameter* bp = definitions ? nullptr : &batch->bp[static_cast<std::size_t>(row)];
    const bool names = definitions || bp->filenamevalues == 1;
    const std::string& path = definitions ? batch->deflistpath : bp->filepath;
    const std::string title = definitions ? "Definition file list not read"
                                          : "Parameter file name list not read";
    if (path.empty()) {
        VELDOErrorMessage(title, "Filename empty");
        return -1;
    }
    if (!ui::FileExists(path)) {
        VELDOErrorMessage(title, "File not found: " + path);
        return -1;
    }
    std::vector<std::string> nameList;
    std::vector<double> values;
    std::string why;
    const int n = ReadBatchListFile(path, names, nameList, values, why);
    if (n < 0) {
        VELDOErrorMessage(title, why);
        return -1;
    }
    // The reader counts an empty list as success, but here it is a failure, so an existing list is
    // not replaced by nothing.
    if (n == 0) {
        VELDOErrorMessage("File not read", "End of file occured during reading file: " + path +
                                                                      "\n(" + std::to_string(names ? 7 : 6) + ")");
        if (names)
            VELDOErrorMessage(title, "The file contains no filenames");
        else
            VELDOErrorMessage("Parameter value list not read",
                              "The file contains no parameter values");
        return -1;
    }
    if (definitions) {
        batch->deffilenamelist = std::move(nameList);
        batch->ndeffiles = n;
    } else if (names) {
        bp->valuelistChartype = std::move(nameList);
        // The counts move together with the list. A name list sets nfilenames and a value list
        // sets nparameters, and ListDescriptionOf reads the one that fits filenamevalues; the
        // other count keeps its old number.
        bp->numberofsteps = bp->nvalues = bp->nfilenames = n;
    } else {
        bp->valuelist = std::move(values);
        bp->numberofsteps = bp->nvalues = bp->nparameters = n;
    }
    return n;
}

namespace {

// Writes the header, an empty line and `body` through a file that replaces the target whole.
int WriteListFile(const std::string& path, const std::string& title, const std::string& body) {
    ui::AtomicFile file;
    if (file.Open(path) != 0) return -1;
    // The header is written through the raw handle, past the AtomicFile object, so its failure has
    // to be reported to that object by hand.
    if (WriteCommentLinesInFile(file.handle(), title) != 0) file.MarkFailed("comment header");
    if (!file.failed()) file.Write("\n" + body);
    // Commit is tried only if no write failed, thanks to the short circuit. Either failure leads
    // to Abandon, which leaves the target as it was.
    if (file.failed() || file.Commit() != 0) {
        file.Abandon();
        return -1;
    }
    return 0;
}

}  // namespace

int SaveFileNameListInFile(const std::string& path, int type, const std::vector<std::string>& names) {
    // The title doubles as the check of the type: null means that the type is unknown. Both known
    // types write the same line form and differ only in this header text.
    const char* title = type == BATCH_LIST_DEFINITION_FILES ? "VELDO file with a list of definition file names for "
                                                              "batch operation"
                        : type == BATCH_LIST_FILENAMES      ? "VELDO file with filenames for a batch parameter"
                                                            : nullptr;
    if (title == nullptr) {
        VELDOErrorMessage("File list not saved: its kind is not known",
                          "No list of type " + std::to_string(type) + " can be written");
        return -1;
    }
    if (names.size() < 2) {
        VELDOErrorMessage("File name list not saved",
                          "The number of files should be at least 2");
        return -1;
    }
    std::string body;
    // The form that NameOfListLine reads back: the word in the first column, and one blank that is
    // skipped again.
    for (const std::string& name : names) body += "file: " + name + "\n";
    if (WriteListFile(path, title, body) != 0) return -1;
    return static_cast<int>(names.size());
}

// Values are stored with nine significant digits, so 1/3 is written as 3.33333333e-01 and does not
// read back as exactly the same double. The padding blanks in front are skipped by
// ValueOfListLine.
int SaveFileParameterListInFile(const std::string& path, const std::vector<double>& values) {
    if (values.size() < 2) {
        VELDOErrorMessage("Parameter value list not saved",
                          "The number of parameters should be at least 2");
        return -1;
    }
    std::string body;
    for (double v : values) body += ExponentFormOfValue(v) + "\n";
    if (WriteListFile(path, "VELDO file with a parameter value list of a batch parameter", body) != 0) return -1;
    return static_cast<int>(values.size());
}

// `fullpath` and `name` are filled in both outcomes, so after -1 the caller knows where the
// missing list belongs. `found` is empty when the list exists.
int SetDefaultFileList(std::string& fullpath, std::string& name, int kind, std::vector<std::string>& found) {
    found.clear();
    const BatchFileKind* k = FindBatchFileKind(kind);
    // A kind outside the table gets the list name and file pattern of definition files. This
    // relies on kind 0 being in the table.
    if (k == nullptr) k = FindBatchFileKind(0);
    name = k->defaultList;
    fullpath = ui::MakePathname(VELDO_BDF_DIRECTORY, name);
    if (ui::FileExists(fullpath)) return 0;
    const std::string& directory = DirectoryOfFileKind(kind == FILEKIND_UNKNOWN ? FILEKIND_DEFINITION : kind);
    for (const std::string& file : ui::ListDirectory(directory, k->filter)) {
        // Two names are enough, since two is the least SaveFileNameListInFile accepts.
        if (found.size() == 2) break;
        const std::string path = ui::MakePathname(directory, file);
        if (ui::FileExists(path)) found.push_back(path);
    }
    return -1;
}

// The longest finite result, such as "-1.79769313e+308", takes exactly the 16 characters, so
// columns stay aligned. snprintf takes the decimal sign from the C locale while from_chars reads
// only a point, so reading back depends on a locale with a point.
std::string ExponentFormOfValue(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%16.8e", value);
    return text;
}

std::string DisplayFormOfValues(const std::vector<double>& values) {
    // Also protects values.front() below, which needs at least one element.
    if (values.empty()) return "";
    double largest = 0.0;
    double smallest = std::fabs(values.front());
    for (double v : values) {
        largest = std::fmax(largest, std::fabs(v));
        smallest = std::fmin(smallest, std::fabs(v));
    }
    // One value decides the form for the whole column. {0.01, 1000000} stays fixed, because
    // neither limit is passed; {0, 5} turns to the exponent form, because its smallest magnitude
    // is 0. The upper limit also keeps fixed texts short enough for the buffer.
    const bool exponent = largest > 1e6 || smallest < 0.01;
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += "\n";
        if (exponent) {
            text += ExponentFormOfValue(values[i]);
        } else {
            char line[64];
            std::snprintf(line, sizeof line, "%16.8f", values[i]);
            text += line;
        }
    }
    return text;
}

// Lines with text and lines with a number that is not finite are both dropped without a message,
// whereas ReadBatchListFile rejects the whole file for the latter. The result can therefore be
// shorter than `lines`.
std::vector<double> ValuesOfLines(const std::vector<std::string>& lines) {
    std::vector<double> values;
    for (const std::string& line : lines) {
        double v = 0.0;
        if (ValueOfListLine(line, v) == 1) values.push_back(v);
    }
    return values;
}

void SortBatchValues(std::vector<double>& values, int order) {
    if (order == 0) return;
    const std::size_t n = values.size();
    // An exchange sort in place: after each outer step position i holds its final value. {3, 1, 2}
    // with order 1 becomes {1, 3, 2}, then {1, 2, 3}. Writing i + 1 < n keeps an empty vector out
    // of the loop, where n - 1 would wrap. A full list of 2500 values takes 3123750 comparisons.
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (order > 0 ? values[j] < values[i] : values[j] > values[i]) std::swap(values[i], values[j]);
}

std::string ListDescriptionOf(const BatchParameter& row) {
    if (row.filenamevalues == 1) {
        if (row.listsaved == 1)
            return std::to_string(row.nfilenames) + " " + KindWordsOf(row.filekind) + " saved in " + row.filename;
        return "unsaved list of " + std::to_string(row.nfilenames) + " " + KindWordsOf(row.filekind);
    }
    if (row.listsaved == 1) return std::to_string(row.nparameters) + " values saved in " + row.filename;
    return "unsaved list of " + std::to_string(row.nparameters) + " parameter values";
}

// The tests are not exclusive: a later match overwrites an earlier one, so a deeper ring wins.
// Ring 3 at 29 together with ring 4 at 8 ends as kind 26, not 21. The same number means different
// things per ring: 29 is a composition file in ring 2 and an optical capture file in ring 3.
int FileKindOfRings(int ring1, int ring2, int ring3, int ring4, std::string* title) {
    int kind = -1;
    const char* name = "";
    if (ring1 == 24 && ring2 == -1) kind = 30, name = "List of initial workpoint files";
    if (ring2 == 108) kind = 3, name = "List of filter files";
    if (ring2 == 27 || ring2 == 28) kind = 2, name = "List of absorption files";
    if (ring2 == 29) kind = 26, name = "List of composition grading files";
    if (ring2 == 40) kind = 31, name = "List of material files";
    if (ring2 == 307) kind = 1, name = "List of spectrum files";
    if (ring2 == 308) kind = 4, name = "List of generation files";
    if (ring3 == 29) kind = 21, name = "List of optcapt files";
    if (ring3 == 30) kind = 22, name = "List of optcapt files";
    // Shares kind 26 with the composition files but has its own title, so the title cannot be
    // derived from the kind alone.
    if (ring4 == 8) kind = 26, name = "List of parameter grading files";
    if (title != nullptr) *title = name;
    return kind;
}
