// The recorder's codes and keywords and its settings file.
#include "batch/recorder_codes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "app/comment_header_panel.h"
#include "datafiles/line_reader.h"
#include "datafiles/paths.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/line_writer.h"
#include "model/recorder.h"
#include "ui/atomic_file.h"
#include "ui/files.h"
#include "ui/format.h"

// Translates recorder codes to keyword texts and back through fixed tables, and uses them to write
// theRecorder as labelled text lines and to read such a file again. Saving walks the rows, writes
// only the fields that a row's type and property call for, and ends with one line of type flags.
// Reading fills a scratch record line by line, checks the ranges of its rows and hands it over
// only when everything passed, so a bad file leaves the old settings in place. Loading by name
// then replaces theRecorder and calls recorderListRebuild, which may stay null because it is
// tested first.
void (*recorderListRebuild)() = nullptr;

namespace {

// Ties a code to its text. KeywordOf hands out the text pointer itself, so it must point to a
// string that lives as long as the program, such as a literal.
struct Keyword {
    int code;
    const char* text;
};

// Stands for code -1 in each of the three kinds, both when writing and when reading.
constexpr const char* NOT_APPLICABLE = "not applicable";

// These texts are written to settings files and matched letter by letter when read, so changing
// even the spelling of one makes existing files yield -1 for that type. The codes also index the
// type flags.
constexpr std::array<Keyword, 8> TYPE_KEYWORDS{{
    {0, "cell characterisctics"},
    {1, "energy bands"},
    {2, "generation and recombination"},
    {3, "occupation of defects"},
    {4, "ac functions"},
    {5, "general"},
    {6, "interfaces"},
    {7, "cell definition"},
}};

// As with the types, spelling and double blanks are part of the file format. Lookups scan from the
// top, so codes need not ascend (890 to 893 stand between 88 and 90). Reading compares beginnings
// and the first match wins, so a text that begins another one must come after the longer one.
constexpr std::array<Keyword, 105> PROPERTY_KEYWORDS{{
    {0, "all cell characteristics"},
    {1, "efficiency"},
    {2, "short circuit current"},
    {3, "open circuit voltage"},
    {4, "fill factor"},
    {5, "voltage at maximum power"},
    {6, "current at maximum power"},
    {10, "valence band energy"},
    {11, "conduction band energy"},
    {12, "electron Fermi level"},
    {13, "hole Fermi level"},
    {14, "electron density"},
    {15, "hole density"},
    {16, "charge density in defects"},
    {17, "net doping density"},
    {18, "total charge density"},
    {19, "electric field"},
    {20, "electron current"},
    {21, "hole current"},
    {22, "total current"},
    {23, "generation rate"},
    {24, "recombination rate"},
    {25, "integrated (cumulated) generation rate"},
    {26, "integrated (cumulated) recombination rate L to R"},
    {27, "integrated (cumulated) recombination rate L to R"},
    {28, "integrated (cumulated) recombination rate R to L"},
    {29, "entire energy band diagram"},
    {30, "electron tunnel current"},
    {31, "hole tunnel current"},
    {50, "occupation probability with electrons"},
    {51, "occupation probability with holes"},
    {60, "optical band to band generation"},
    {61, "IPV generation of electrons"},
    {62, "IPV generation of holes"},
    {63, "thermal emission of electrons"},
    {64, "thermal emission of holes"},
    {65, "thermal capture of electrons"},
    {66, "thermal capture of holes"},
    {67, "net generation of  electrons"},
    {68, "net recombination of holes"},
    {69, "total recombination rate"},
    {70, "SRG recombination rate"},
    {71, "radiative recombination rate"},
    {72, "Auger recombination rate"},
    {73, "all generation and recombination"},
    {80, "ac electron current"},
    {81, "ac hole current"},
    {82, "ac displacement current"},
    {83, "total ac current"},
    {84, "ac electrostatic potential"},
    {85, "ac electron Fermi level"},
    {86, "ac hole Fermi level"},
    {87, "all ac currents"},
    {88, "all ac potentials"},
    {890, "ac electron density"},
    {891, "ac hole density"},
    {892, "ac defect charge density"},
    {893, "ac total charge density"},
    {90, "general current"},
    {91, "general capacitance"},
    {92, "general conductance"},
    {93, "general G/w (conductance/omega)"},
    {94, "general recombination total bulk"},
    {95, "general recombination SRH"},
    {96, "general recombination radiative"},
    {97, "general recombination auger"},
    {98, "general recombination all interfaces"},
    {99, "general recombination left contact"},
    {100, "general recombination right contact"},
    {101, "general recombination all mechanims"},
    {102, "general recombination total all mechanims"},
    {110, "interface electron current left"},
    {111, "interface electron current right"},
    {112, "interface hole current left"},
    {113, "interface hole current right"},
    {114, "(including tunneling) interface electron current left"},
    {115, "(including tunneling) interface electron current right"},
    {116, "(including tunneling) interface hole current left"},
    {117, "(including tunneling) interface hole current right"},
    {118, "(including tunneling) interface thermionic emission current"},
    {119, "(including tunneling) interface surface charge density"},
    {120, "interface electron occupation"},
    {121, "interface hole occupation"},
    {122, "all interface currents"},
    {130, "composition"},
    {131, "Eg"},
    {132, "Chi"},
    {133, "epsilon"},
    {134, "NC"},
    {135, "NV"},
    {136, "electron thermal velocity"},
    {137, "hole thermal velocity"},
    {138, "electron mobility"},
    {139, "hole mobility"},
    {140, "electron eff. tunnelmass"},
    {141, "hole  eff. tunnelmass"},
    {142, "shallow donor doping"},
    {143, "shallow acceptor doping"},
    {144, "nett shallow doping"},
    {145, "defect density"},
    {146, "radiative recombination coef."},
    {147, "electron Auger coef."},
    {148, "hole Auger coef."},
    {149, "defect energy"},
    {150, "activation energy"},
}};

// Keywords for the layer field, which holds more than layer numbers: for ac functions the codes 21
// to 23 choose the real part, the imaginary part or both.
constexpr std::array<Keyword, 5> LAYER_KEYWORDS{{
    {20, "last layer"},
    {21, "real part of ac property"},
    {22, "imaginary part of ac property"},
    {23, "real and imaginary part of ac property"},
    {24, "all layers"},
}};

// Indexed by kind - 1, so the order has to stay type, property, layer. Read back, these texts
// match no keyword and give -1.
constexpr const char* INVALID_TEXTS[3] = {"invalid REC_TYPE_constant (should not occur)",
                                          "invalid REC_PROP_constant (should not occur)",
                                          "invalid REC_LAYER_constant (should not occur)"};

// Ignores case, and whatever follows the keyword in the text is ignored too, so trailing blanks in
// a file do no harm. The casts keep characters above 127 from reaching tolower as negative values,
// which is undefined.
bool BeginsWith(std::string_view text, std::string_view keyword) {
    if (text.size() < keyword.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(keyword[i])))
            return false;
    return true;
}

// Tries BeginsWith at every position, so a label is found wherever it stands in a line, indented
// or not, and in any case.
bool Contains(std::string_view text, std::string_view label) {
    if (label.size() > text.size()) return false;
    for (std::size_t i = 0; i + label.size() <= text.size(); ++i)
        if (BeginsWith(text.substr(i), label)) return true;
    return false;
}

// Returns null for a code that is not in the table; the caller has to supply a substitute text.
template <std::size_t N>
const char* KeywordOf(const std::array<Keyword, N>& table, int code) {
    for (const Keyword& k : table)
        if (k.code == code) return k.text;
    return nullptr;
}

// Finds the property whose keyword begins the text, and also accepts two shortened forms that lack
// the ending of the full keyword. Returns -1 when nothing matches.
int PropertyOf(std::string_view text) {
    constexpr std::string_view SHORT_TOTAL = "general recombination total";
    constexpr std::string_view SHORT_CUMULATED = "integrated (cumulated) recombination rate";
    for (const Keyword& k : PROPERTY_KEYWORDS) {
        // Codes 26 and 27 have the same text; passing over 26 makes that text read as 27.
        if (k.code == 26 || k.code == 122) continue;
        // The short form has 27 characters. The limit of 30 keeps longer texts out: "general
        // recombination total all mechanims" has 41 characters, so it goes on to match 102 instead
        // of stopping here at 94.
        if (k.code == 94 && text.size() < 30 && BeginsWith(text, SHORT_TOTAL)) return 94;
        if (BeginsWith(text, k.text)) return k.code;
        // Tested only after the full texts of 27 and 28 have failed. A text ending in "L to R" has
        // already returned 27, so what arrives here has no known direction and counts as 28.
        if (k.code == 28 && BeginsWith(text, SHORT_CUMULATED)) return 28;
    }
    return -1;
}

// The text after the first colon without leading blanks, or an empty string when there is no
// colon. Trailing blanks stay, which the comparison of beginnings tolerates.
std::string Value(const std::string& line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return std::string();
    std::size_t first = colon + 1;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
    return line.substr(first);
}

// The first integer of the line; false when the line holds none.
bool FirstInteger(const std::string& line, int& number) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A sign counts only when a digit follows directly, so a lone dash in the text is passed
        // over.
        const bool sign = (line[i] == '-' || line[i] == '+') && i + 1 < line.size() &&
                          std::isdigit(static_cast<unsigned char>(line[i + 1]));
        if (!sign && !std::isdigit(static_cast<unsigned char>(line[i]))) continue;
        long value = 0;
        std::size_t j = sign ? i + 1 : i;
        // Capping at 1000000 after each digit keeps a long row of digits from overflowing. For
        // example, 12345678 becomes 1000000, while the digits after the cap are still consumed.
        for (; j < line.size() && std::isdigit(static_cast<unsigned char>(line[j])); ++j)
            value = std::min(value * 10 + (line[j] - '0'), 1000000L);
        number = static_cast<int>(line[i] == '-' ? -value : value);
        return true;
    }
    return false;
}

// The words of a text separated by blanks and tabs.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while ((i = text.find_first_not_of(" \t", i)) != std::string::npos) {
        const std::size_t end = text.find_first_of(" \t", i);
        words.push_back(text.substr(i, end == std::string::npos ? std::string::npos : end - i));
        // When the last word reaches the end of the text, end is npos; the next search from npos
        // finds nothing and the loop stops.
        i = end;
    }
    return words;
}

// Accepts shortened forms such as "not appl.", unlike the keyword lookup, which wants the whole
// phrase. Callers use it to leave a field at its default.
bool NotApplicable(const std::string& value) { return BeginsWith(value, "not appl"); }

// A "recorder layer", "defect" or "level" line: a number of 0 or more, or a keyword.
void ReadNumberOrKeyword(const std::string& line, int& target) {
    int number = -1;
    // A negative number is not taken here but goes on to the keyword lookup. A saved "-1" matches
    // no keyword there and so comes back as -1 all the same.
    if (FirstInteger(line, number) && number >= 0) {
        target = number;
        return;
    }
    const std::string value = Value(line);
    if (!NotApplicable(value)) target = RecorderKeyWordToREC_constant(value, REC_KIND_LAYER);
}

bool InRange(int code, int low, int high) { return code >= low && code <= high; }

// Tells for types 2, 3 and 7 whether layer, defect and level have a meaning for the row. Type 7
// with property 145 (defect density) has them, type 7 with 131 (Eg) has not.
// SaveRecordSettingsInFile spells out the same cases to decide which lines to write, so both must
// change together.
bool UsesLayerDefectLevel(const RecorderParameter& r) {
    return (r.type == 2 && InRange(r.property, 61, 68)) || r.type == 3 ||
           (r.type == 7 && (r.property == 145 || r.property == 149 || r.property == 150));
}

// Pads to a width of three; the reader looks for the first digit or sign, so the padding does not
// matter to it.
std::string Integer3(int value) { return ui::Format("%i[w3]", value); }

}  // namespace

// The buffer must hold REC_KEYWORD_BUFFER characters. A longer keyword is cut to leave room for
// the closing null, and with an unknown kind the buffer is left untouched, so the caller cannot
// count on it being set.
void REC_constantToRecorderKeyWord(int code, int kind, char* text) {
    if (kind < REC_KIND_TYPE || kind > REC_KIND_LAYER || text == nullptr) return;
    const std::string keyword = REC_constantToRecorderKeyWord(code, kind);
    const std::size_t n = std::min<std::size_t>(keyword.size(), REC_KEYWORD_BUFFER - 1);
    std::memcpy(text, keyword.data(), n);
    text[n] = '\0';
}

// Gives an empty string for an unknown kind, the not-applicable text for -1, and a text from
// INVALID_TEXTS for a code without a keyword.
std::string REC_constantToRecorderKeyWord(int code, int kind) {
    if (kind < REC_KIND_TYPE || kind > REC_KIND_LAYER) return std::string();
    if (code == -1) return NOT_APPLICABLE;
    const char* keyword = kind == REC_KIND_TYPE       ? KeywordOf(TYPE_KEYWORDS, code)
                          : kind == REC_KIND_PROPERTY ? KeywordOf(PROPERTY_KEYWORDS, code)
                                                      : KeywordOf(LAYER_KEYWORDS, code);
    // Taking kind - 1 as index requires the three kinds to be numbered 1, 2 and 3.
    return keyword != nullptr ? keyword : INVALID_TEXTS[kind - 1];
}

// The result -1 means either "not applicable" or an unknown text, or an unknown kind; the caller
// cannot tell them apart.
int RecorderKeyWordToREC_constant(std::string_view text, int kind) {
    if (BeginsWith(text, NOT_APPLICABLE)) return -1;
    switch (kind) {
        case REC_KIND_TYPE:
            for (const Keyword& k : TYPE_KEYWORDS)
                if (BeginsWith(text, k.text)) return k.code;
            return -1;
        case REC_KIND_PROPERTY: return PropertyOf(text);
        case REC_KIND_LAYER:
            for (const Keyword& k : LAYER_KEYWORDS)
                if (BeginsWith(text, k.text)) return k.code;
            return -1;
        default: return -1;
    }
}

// Checks only the fields that matter for the row's type, since the others may hold anything. It
// guards the indices a file can bring in, before the row reaches theRecorder.
bool RecorderRowInRange(const RecorderParameter& r) {
    const bool meta = r.defect == REC_DEFECT_METADEFECT1 || r.defect == REC_DEFECT_METADEFECT2;
    switch (r.type) {
        case 2:
        case 3:
        case 7: {
            if (!UsesLayerDefectLevel(r)) return true;
            const bool all = r.type == 7 && r.layer == REC_LAYER_ALL;
            // Only type 7 may leave the layer at -1, and such a row passes without a look at its
            // defect and level. For types 2 and 3 a missing layer is refused.
            if (!all && !InRange(r.layer, 0, MAX_NUM_LAYERS - 1)) return r.layer == -1 && r.type == 7;
            // Activation energy exists here only for the two metadefects, and its level is -1 or a
            // code from 20 to 24 rather than a level number.
            if (r.type == 7 && r.property == 150) return meta && (r.level == -1 || InRange(r.level, 20, 24));
            // The metadefect codes are also accepted for the occupation of defects and for the
            // defect density, but not for rates (type 2) or the defect energy (149).
            const bool metaAllowed = r.type == 3 || (r.type == 7 && r.property == 145);
            if (!(r.defect == -1 || InRange(r.defect, 0, MAX_NUM_DEFECTS - 1) || (meta && metaAllowed))) return false;
            return r.level == -1 || InRange(r.level, 0, MAX_NUM_LEVELS - 1);
        }
        case 4: return r.layer == -1 || InRange(r.layer, REC_LAYER_AC_REAL, REC_LAYER_AC_BOTH);
        case 6:
            if (!(r.layer == -1 || InRange(r.layer, 0, MAX_NUM_INTERFACES - 1))) return false;
            // The defect number is tested only for the two interface occupation properties, 120
            // and 121; other interface properties pass with any value.
            return r.defect == -1 || InRange(r.defect, 0, MAX_NUM_IFDEFECTS - 1) ||
                   (r.property != 120 && r.property != 121);
        // The remaining types have no layer, defect or level to check.
        default: return true;
    }
}

// Writes to a file the caller has opened and reports no errors itself, so the caller has to look
// at the write status afterwards. A negative handle is ignored.
void SaveRecordSettingsInFile(int file, int withComments) {
    if (file < 0) return;
    if (withComments == 1) WriteCommentLinesInFile(file, "Record Settings file");
    const Recorder& rec = theRecorder;
    // Clamping keeps a wrong row count from indexing past the array.
    const int count = std::clamp(rec.rpteller, 0, MAX_NUM_RECORDERPARAMETERS);
    std::array<int, NUMBER_OF_RECORD_TYPES> flags{};
    for (int k = 0; k < count; ++k) {
        const RecorderParameter& r = rec.rp[static_cast<std::size_t>(k)];
        // Set before group rows are skipped, so a type recorded only through a group row still
        // gets its flag.
        if (InRange(r.type, 0, NUMBER_OF_RECORD_TYPES - 1)) flags[static_cast<std::size_t>(r.type)] = 1;
        WriteLine_RTE_dependent(file, "");
        // Rows that stand for a whole group (all cell characteristics, the entire band diagram, or
        // both ac parts) are not written as parameters. The numbers in the file can therefore have
        // gaps: with a group at row 1, the headings say 0 and 2, and the reader, which counts
        // headings, puts them in rows 0 and 1.
        const bool group = (r.type == 0 && r.property == 0) || (r.type == 1 && r.property == 29) ||
                           (r.type == 4 && r.layer == REC_LAYER_AC_BOTH);
        if (group) continue;
        WriteLine_RTE_dependent(file, "Recorder parameter " + Integer3(k) + " :");
        WriteLine_RTE_dependent(file, "");
        WriteLine_RTE_dependent(file, "recorder type :" + REC_constantToRecorderKeyWord(r.type, REC_KIND_TYPE));
        WriteLine_RTE_dependent(file,
                                "recorder property :" + REC_constantToRecorderKeyWord(r.property, REC_KIND_PROPERTY));
        // These three conditions pick the lines that follow. The layer field appears under a
        // different label for each type: as layer, as ac property keyword, or as interface number.
        const bool ratesOfLevel = r.type == 2 && InRange(r.property, 61, 68);
        const bool cellDefinition = r.type == 7 && (r.property == 145 || r.property == 149 || r.property == 150);
        if (ratesOfLevel || r.type == 3 || cellDefinition)
            WriteLine_RTE_dependent(file, "recorder layer :" + Integer3(r.layer));
        else if (r.type == 4)
            WriteLine_RTE_dependent(file,
                                    "recorder ac property :" + REC_constantToRecorderKeyWord(r.layer, REC_KIND_LAYER));
        else if (r.type == 6)
            WriteLine_RTE_dependent(file, "recorder interface :" + Integer3(r.layer));
        const bool interfaceDefect = r.type == 6 && (r.property == 120 || r.property == 121);
        if (ratesOfLevel || r.type == 3 || interfaceDefect || cellDefinition)
            WriteLine_RTE_dependent(file, "recorder defect :" + Integer3(r.defect));
        // Leaves out the defect density (145), which has a layer and a defect line but no level
        // line.
        if (ratesOfLevel || r.type == 3 || (r.type == 7 && (r.property == 149 || r.property == 150)))
            WriteLine_RTE_dependent(file, "recorder level :" + Integer3(r.level));
    }
    std::string line = "Recorder type flag : ";
    // One flag per type in code order, separated by tabs; the reader assigns them by position
    // alone.
    for (int flag : flags) line += ui::Format("\t%i[w2]", flag);
    WriteLine_RTE_dependent(file, "");
    WriteLine_RTE_dependent(file, line);
}

// Returns 0 on success and -1 after showing a message under the given title.
int SaveRecordSettingsFile(const std::string& path, int withComments, const std::string& title) {
    ui::AtomicFile file;
    if (file.Open(path) < 0) {
        VELDOErrorMessage(title, "Unable to open file " + path);
        return -1;
    }
    ui::GetFmtIOError();
    file.RefuseNonFiniteNumbers();
    SaveRecordSettingsInFile(file.handle(), withComments);
    // The writer returns no status, so a formatting error is picked up here and marked on the file
    // before the commit is decided.
    if (ui::GetFmtIOError() != ui::FMT_IO_OK) file.MarkFailed(ui::GetFmtIOErrorString(ui::GetFmtIOError()));
    // The order matters: Commit is not called when the file has already failed.
    if (file.failed() || file.Commit() < 0) {
        VELDOErrorMessage(title, "Unable to write file " + path + "\n" + file.error());
        return -1;
    }
    return 0;
}

// Returns 0 on success, -3 when the path is empty, missing or a directory, and -1 with a message
// for other failures. The message must be empty on entry, because a non-empty one is taken as a
// failure after the loop. The recorder is assigned only on success.
int ReadRecorderFile(const std::string& path, Recorder& recorder, std::string& message) {
    long size = 0;
    if (path.empty() || !ui::FileExists(path, &size) || ui::DirectoryExists(path)) return -3;
    const int file = ui::OpenFile(path, ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_ASCII);
    if (file < 0) {
        message = "Record Settings File not found:\n   " + path;
        return -1;
    }
    const std::string where = "Recorder settings file " + path + ": ";
    auto scratch = std::make_unique<Recorder>();
    // Gives every row its defaults, which remain wherever a line is absent or says "not
    // applicable".
    for (RecorderParameter& r : scratch->rp) r = RecorderParameter{};
    int index = -1;
    int lineNumber = 0;
    bool flagsLine = false;
    std::string line;
    for (;;) {
        const int n = ui::ReadLine(file, line, LINE_LENGTH_SETTINGS);
        // -2 marks the end of the file; any other negative result is a read error.
        if (n == -2) break;
        if (n < 0) {
            message = where + "the file could not be read";
            break;
        }
        // Counts blank and comment lines too, so that the number in a message fits the line in the
        // file.
        ++lineNumber;
        if (line.find_first_not_of(" \t") == std::string::npos || IsCommentLine(line)) continue;
        // The number in the heading is not read; each heading simply opens the next row. The limit
        // is tested before the index moves, so index never points past the last row.
        if (Contains(line, "Recorder parameter")) {
            if (index + 1 >= MAX_NUM_RECORDERPARAMETERS) {
                message = where + "more than 150 recorder parameters";
                break;
            }
            ++index;
            scratch->rpteller = std::max(scratch->rpteller, index + 1);
            continue;
        }
        if (Contains(line, "Recorder type flag :")) {
            flagsLine = true;
            // Clearing first means that a line with fewer flags leaves the rest at 0, and a second
            // flag line replaces the first. Surplus words are ignored.
            scratch->typeflag.fill(0);
            int flag = 0;
            std::size_t t = 0;
            for (const std::string& word : Words(Value(line)))
                if (t < scratch->typeflag.size() && FirstInteger(word, flag))
                    scratch->typeflag[t++] = static_cast<std::int16_t>(flag != 0 ? 1 : 0);
            continue;
        }
        // The position in this array is the case number in the switch below, and the loop bound of
        // 7 is its length, so a new label needs all three changed.
        static constexpr const char* LABELS[] = {
            "recorder type :",      "recorder property :", "recorder layer :", "recorder ac property :",
            "recorder interface :", "recorder defect :",   "recorder level :"};
        int label = -1;
        for (int l = 0; l < 7 && label < 0; ++l)
            if (Contains(line, LABELS[l])) label = l;
        // Lines with no known label are skipped without a message.
        if (label < 0) continue;
        // A field line ahead of the first heading has no row to go to and would index the array
        // with -1.
        if (index < 0) {
            message = where + "line " + std::to_string(lineNumber) + " belongs to no recorder parameter";
            break;
        }
        RecorderParameter& r = scratch->rp[static_cast<std::size_t>(index)];
        const std::string value = Value(line);
        int number = -1;
        switch (label) {
            case 0:
                if (!NotApplicable(value)) r.type = RecorderKeyWordToREC_constant(value, REC_KIND_TYPE);
                break;
            case 1:
                if (!NotApplicable(value)) r.property = RecorderKeyWordToREC_constant(value, REC_KIND_PROPERTY);
                break;
            case 2: ReadNumberOrKeyword(line, r.layer); break;
            case 3:
                if (!NotApplicable(value)) r.layer = RecorderKeyWordToREC_constant(value, REC_KIND_LAYER);
                break;
            case 4:
                // Takes negative numbers directly, so a saved -1 is kept; without any number the
                // interface stays at its default.
                if (FirstInteger(line, number)) r.layer = number;
                break;
            case 5: ReadNumberOrKeyword(line, r.defect); break;
            default: ReadNumberOrKeyword(line, r.level); break;
        }
    }
    ui::CloseFile(file);
    if (!message.empty()) return -1;
    // A file with only a flag line is accepted, since a record made up of group rows is saved that
    // way.
    if (index < 0 && !flagsLine) {
        message = where + "no recorder parameters and no recorder type flag line";
        return -1;
    }
    for (int k = 0; k < scratch->rpteller; ++k)
        if (!RecorderRowInRange(scratch->rp[static_cast<std::size_t>(k)])) {
            // Counts from 1 in file order, whereas the saved headings count from 0.
            message = where + "recorder parameter " + std::to_string(k + 1) + " names a layer, interface, " +
                      "defect or level outside the cell's ranges";
            return -1;
        }
    // Without a flag line the flags are derived from the types of the rows; a flag line that was
    // read takes precedence and is not compared with the rows.
    if (!flagsLine)
        for (int k = 0; k < scratch->rpteller; ++k) {
            const int t = scratch->rp[static_cast<std::size_t>(k)].type;
            if (InRange(t, 0, NUMBER_OF_RECORD_TYPES - 1)) scratch->typeflag[static_cast<std::size_t>(t)] = 1;
        }
    recorder = std::move(*scratch);
    return 0;
}

// Returns -3 without any message when the file does not exist, leaving it to the caller to
// respond; other failures show a message and return -1. In both cases theRecorder stays as it was.
int SetRecordFromFile(const std::string& name) {
    std::string path;
    CheckVELDOPaths(&path, nullptr, name, FILEKIND_RECORDER_SETTINGS);
    auto read = std::make_unique<Recorder>();
    std::string message;
    const int result = ReadRecorderFile(path, *read, message);
    if (result == -3) return -3;
    if (result < 0) {
        VELDOErrorMessage(RECORDER_READ_TITLE, message);
        return -1;
    }
    theRecorder = std::move(*read);
    // Called only after the new record is in place, so that a rebuild working from theRecorder
    // sees the loaded rows.
    if (recorderListRebuild != nullptr) recorderListRebuild();
    return 0;
}
