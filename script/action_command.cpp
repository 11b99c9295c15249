/*
 * Carries out one "action" line of a script: the key is looked up in a table and the handler found
 * there writes the value to a control of the action panel or of the second working point's panel,
 * often followed by the callback that belongs to that control. ProcessActionCommand first reads
 * the value as a number where the key calls for one, then tries the table from top to bottom,
 * checks the range and runs the first entry that matches. The handlers share the panel handles and
 * the working points wp and secondwp, so the panels must be loaded before a line is run. A result
 * of 0 means done; refusals show a message and give -1. The same table also supplies the list of
 * known key words, so a key added there is both executed and listed.
 */
#include "script/action_command.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "app/action_panel.h"
#include "datafiles/paths.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/panels.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "optics/illumination_panel.h"
#include "script/script_state.h"
#include "script/script_text.h"
#include "script/script_values.h"
#include "script/script_files.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

constexpr const char* ERROR_TITLE = "Error whilst processing action command in script";
constexpr const char* WARNING_TITLE = "Warning whilst processing action command in script";
// The event passed to the panel callbacks called from here, so that they act as if the control had
// just been committed on the panel.
constexpr int COMMIT = ui::EVENT_COMMIT;
// Second event datum of the callbacks the action command calls: the quiet file check.
constexpr int FROM_SCRIPT = -2;
// First event datum of DimCutoffWavelength: leave the cut-off wavelengths unordered.
constexpr int UNORDERED = 2;

// Keys whose value is read as a number.
const std::vector<const char*> NUMBER_KEYS = {"workingpoint.tempera",
                                              "workingpoint.kT",
                                              "workingpoint.volta",
                                              "workingpoint.fre",
                                              "spectrumcutoff.short",
                                              "spectrumcutoff.long",
                                              "intensity.ND",
                                              "intensity.T",
                                              "generationatten",
                                              "generation.atten",
                                              "generationfromfile.atten",
                                              "generationfrommodel.atten",
                                              "initialwp.tempera",
                                              "initialwp.kT",
                                              "initialwp.volta",
                                              "initialwp.fre",
                                              "initialwp.spectrumcutoff.short",
                                              "initialwp.spectrumcutoff.long",
                                              "initialwp.intensity.ND",
                                              "initialwp.intensity.T",
                                              "initialwp.generationatten",
                                              "initialwp.generation.atten",
                                              "initialwp.generationfromfile.atten",
                                              "initialwp.generationfrommodel.atten",
                                              "iv.start",
                                              "iv.stop",
                                              "iv.incr",
                                              "cv.start",
                                              "cv.stop",
                                              "cv.incr",
                                              "cf.start",
                                              "cf.stop",
                                              "qe.start",
                                              "qe.stop",
                                              "qe.incr"};

// Keys whose value must not be negative.
const std::vector<const char*> POSITIVE_KEYS = {"workingpoint.temp",
                                                "workingpoint.kT",
                                                "workingpoint.fre",
                                                "spectrumcutoff.short",
                                                "spectrumcutoff.long",
                                                "intensity.T",
                                                "generationatten",
                                                "generation.atten",
                                                "generationfromfile.atten",
                                                "generationfrommodel.atten",
                                                "initialwp.temp",
                                                "initialwp.kT",
                                                "initialwp.fre",
                                                "initialwp.spectrumcutoff.short",
                                                "initialwp.spectrumcutoff.long",
                                                "initialwp.intensity.T",
                                                "initialwp.generationatten",
                                                "initialwp.generation.atten",
                                                "initialwp.generationfromfile.atten",
                                                "initialwp.generationfrommodel.atten",
                                                "cf.start",
                                                "cf.stop",
                                                "qe.start",
                                                "qe.stop",
                                                "generationmodel.nx",
                                                "generationmodel.constantG.",
                                                "generationmodel.exponentialfromL.",
                                                "generationmodel.exponentialfromR.",
                                                "generationmodel.rectangular.",
                                                "generationmodel.gaussian.",
                                                "generationmodel.rect_exponentialtails.",
                                                "generationmodel.rect_gaussiantails.",
                                                "initialwp.generationmodel.nx",
                                                "initialwp.generationmodel.constantG.",
                                                "initialwp.generationmodel.exponentialfromL.",
                                                "initialwp.generationmodel.exponentialfromR.",
                                                "initialwp.generationmodel.rectangular.",
                                                "initialwp.generationmodel.gaussian.",
                                                "initialwp.generationmodel.rect_exponentialtails.",
                                                "initialwp.generationmodel.rect_gaussiantails.",
                                                "spectrummodel.nwavelengths",
                                                "spectrummodel.white_constant_flux.",
                                                "spectrummodel.white_constant_power.",
                                                "spectrummodel.blackbody.",
                                                "spectrummodel.monochromatic_constant_flux.",
                                                "spectrummodel.monochromatic_constant_power.",
                                                "initialwp.spectrummodel.nwavelengths",
                                                "initialwp.spectrummodel.white_constant_flux.",
                                                "initialwp.spectrummodel.white_constant_power.",
                                                "initialwp.spectrummodel.blackbody.",
                                                "initialwp.spectrummodel.monochromatic_constant_flux.",
                                                "initialwp.spectrummodel.monochromatic_constant_power."};

// What a number key may set: a value outside [low, high] is refused at its line. The bounds are
// wide (no cell is measured at 10 kK or 100 V) but keep every later product and power finite.
struct NumberRange {
    // Compared as a prefix, so "volta" covers "voltage".
    const char* pattern;  // after "workingpoint." or "initialwp." is taken off the key
    double low;
    double high;
    const char* unit;
};
constexpr double MAX_TEMPERATURE = 1e4;  // K
constexpr double MAX_VOLTAGE = 100.0;    // V
constexpr double MAX_FREQUENCY = 1e15;   // Hz
constexpr double MAX_WAVELENGTH = 1e6;   // nm
// Taken from kT = 0.0259 eV at 300 K, which gives about 11583 K per eV. The same factor sets the
// upper limit of kT and converts it, so the limit of about 0.863 eV matches 10000 K.
constexpr double KELVIN_PER_EV = 300.0 / 0.0259;
// The first row whose pattern begins the key wins, so a narrow pattern must stand before a wider
// one: "qe.incr" comes before "qe.", otherwise a negative wavelength increment would meet the
// lower bound 0. The row "generation" covers the spellings of the attenuation key. A density of
// -300 stands for a factor of 1e300, which a double can still hold, as its limit is about 1.8e308.
constexpr NumberRange NUMBER_RANGES[] = {
    {"tempera", 0.0, MAX_TEMPERATURE, "K"},
    {"kT", 0.0, MAX_TEMPERATURE / KELVIN_PER_EV, "eV"},
    {"volta", -MAX_VOLTAGE, MAX_VOLTAGE, "V"},
    {"fre", 0.0, MAX_FREQUENCY, "Hz"},
    {"spectrumcutoff.", 0.0, MAX_WAVELENGTH, "nm"},
    {"intensity.ND", -300.0, 300.0, ""},
    {"intensity.T", 0.0, 1e300, "%"},
    {"generation", 0.0, 1e300, "%"},
    {"iv.", -MAX_VOLTAGE, MAX_VOLTAGE, "V"},
    {"cv.", -MAX_VOLTAGE, MAX_VOLTAGE, "V"},
    {"cf.", 0.0, MAX_FREQUENCY, "Hz"},
    {"qe.incr", -MAX_WAVELENGTH, MAX_WAVELENGTH, "nm"},
    {"qe.", 0.0, MAX_WAVELENGTH, "nm"},
};

// The range of a number key; nullptr for keys without one (the model keys check their own).
const NumberRange* RangeOf(const std::string& key) {
    // Works on a copy with the panel prefix taken off, so one row serves both panels:
    // "workingpoint.voltage" and "initialwp.voltage" both become "voltage". Keys such as
    // "iv.startV" have no such prefix and stay whole.
    std::string base = key;
    for (const char* prefix : {"initialwp.", "workingpoint."})
        if (BeginsWithKeyword(base, prefix)) base = base.substr(std::char_traits<char>::length(prefix));
    // Must come before the loop, as the wide pattern "generation" would otherwise give
    // "generationmodel.nx" the percentage range.
    if (BeginsWithKeyword(base, "generationmodel.") || BeginsWithKeyword(base, "spectrummodel.")) return nullptr;
    for (const NumberRange& r : NUMBER_RANGES)
        if (BeginsWithKeyword(base, r.pattern)) return &r;
    // The caller takes nullptr as "no range to check", not as a refusal.
    return nullptr;
}

// "key = value lies outside low to high unit", the refusal of a number beyond its key's range.
std::string OutsideRange(const std::string& key, const std::string& value, const NumberRange& r) {
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // double, so 100.0 becomes "100" and 1e15 becomes "1e+15". That takes at most 24 characters,
    // so the buffer is large enough. No terminating zero is written, hence the string is built
    // from the two pointers.
    const auto shortest = [](double v) {
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
        return std::string(buffer, end);
    };
    // For example, "iv.startV" with 250 gives "iv.startV = 250 lies outside -100 to 100 V; nothing
    // is changed". The space before the unit is left out when the unit is empty, as for
    // intensity.ND. The value is quoted as it stood in the script, not as it was converted.
    return ui::Format("%s = %s lies outside %s to %s%s%s; nothing is changed", key, value, shortest(r.low),
                      shortest(r.high), *r.unit ? " " : "", r.unit);
}

// The fewest points of a sweep.
constexpr int MIN_POINTS = 2;

// A prefix test against each pattern in turn, so "iv.start" in a list covers the key "iv.startV".
// This is why the lists can hold shortened keys, and also why a short pattern can catch more keys
// than the one it was meant for.
bool BeginsWithAny(const std::string& key, const std::vector<const char*>& patterns) {
    for (const char* p : patterns)
        if (BeginsWithKeyword(key, p)) return true;
    return false;
}

// What one action line works with.
struct ActionLine {
    // References to the arguments of ProcessActionCommand: an ActionLine is valid during that
    // call, and a handler must not keep it or pass it to something that outlives the call.
    const std::string& key;
    const std::string& value;
    // Handed on to the model and illumination commands; the other handlers leave it alone.
    ScriptState* script;
    const std::string& line;
    // Stays at -1.0 when the key is in neither NUMBER_KEYS nor POSITIVE_KEYS, so a handler may
    // rely on it when its entry is marked NUMBER and the key is covered by NUMBER_KEYS.
    double number;  // the value read as a number (keys that take one)

    // Shows the message and returns -1, so that a handler can refuse and leave in one statement:
    // return a.Fail(...).
    int Fail(const std::string& firstLine, const std::string& reason) const {
        VELDOErrorMessage(ERROR_TITLE, firstLine + "\n" + reason);
        return -1;
    }
    std::string KeyAndValue() const { return "Script command: action " + key + " " + value; }
};

// A whole number at the start of the value, and nothing after it but white space.
bool WholeNumber(const std::string& value, int& number) {
    // The casts to unsigned char in this function are needed because isspace and isdigit are
    // undefined for negative char values, which accented characters can have.
    std::size_t i = 0;
    while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i]))) ++i;
    std::size_t end = i;
    // One sign is accepted here, so "-5" is read as a whole number; a limit on the value is left
    // to the caller.
    if (end < value.size() && (value[end] == '-' || value[end] == '+')) ++end;
    const std::size_t digits = end;
    while (end < value.size() && std::isdigit(static_cast<unsigned char>(value[end]))) ++end;
    // A bare sign or an empty value has no digits and is refused. Nine digits at most keeps the
    // result within a 32-bit int (999999999 against 2147483647); leading zeros count too, so
    // "0000000012" is refused.
    if (end == digits || end - digits > 9) return false;
    // Anything but white space after the digits refuses the value, so "12.5" and "12 V" fail
    // instead of being cut to 12.
    for (std::size_t k = end; k < value.size(); ++k)
        if (!std::isspace(static_cast<unsigned char>(value[k]))) return false;
    // Scans just the sign and digits found above. The refusals before this point leave number as
    // the caller set it.
    return ui::Scan(value.substr(i, end - i), "%s>%i", &number) == 1;
}

using Handler = std::function<int(const ActionLine&)>;

// One row of the command table: the keys it answers to, how they are compared, and what to run.
struct Entry {
    // Alternative spellings that share the handler; one match is enough.
    std::vector<const char*> patterns;
    // When true the key must have the pattern's full length, which keeps a short key from taking
    // longer keys that begin with it.
    bool wholeKey;
    // Makes ProcessActionCommand refuse an unreadable or out-of-range number before the handler
    // runs. The key must also begin with a pattern of NUMBER_KEYS: without that no conversion is
    // done here and the handler would be given -1.0.
    bool takesNumber;  // the handler uses the number read from the value
    Handler handler;
};

// With wholeKey set, equal length plus the prefix test amounts to a comparison of the whole key,
// made by the same rules as BeginsWithKeyword uses for the other entries.
bool Matches(const Entry& e, const std::string& key) {
    for (const char* p : e.patterns) {
        if (e.wholeKey ? key.size() == std::char_traits<char>::length(p) && BeginsWithKeyword(key, p)
                       : BeginsWithKeyword(key, p))
            return true;
    }
    return false;
}

// ---- what the keys do -------------------------------------------------------------------

int SetNumber(int panel, int control, double number) {
    // Writes the control and calls no callback. Handlers that need dependent controls brought up
    // to date make that call themselves afterwards. The constant 0 lets this serve directly as a
    // handler's result.
    ui::SetCtrlVal(panel, control, number);
    return 0;
}

// The counterpart of SetNumber for switches: an int is written, not a double, and again no
// callback follows.
int SetSwitch(int panel, int control, int on) {
    ui::SetCtrlVal(panel, control, on);
    return 0;
}

// A switch followed by DimCutoffWavelength on it (dark switch, cut-off switch, cut-off values).
int SetAndDimCutoff(int panel, int control, const ui::Value& v) {
    // The control must hold its new value before the callback runs. UNORDERED matters because a
    // script gives the two cut-off wavelengths on separate lines: going from 300 and 800 nm to 900
    // and 1200 nm, the short one is briefly above the long one, and ordering the pair at that
    // moment would mix them up.
    ui::SetCtrlVal(panel, control, v);
    DimCutoffWavelength(panel, control, COMMIT, nullptr, UNORDERED, FROM_SCRIPT);
    return 0;
}

int WholeKey(const ActionLine& a, int panel, int control, bool updatePoints) {
    // Reads the value itself with WholeNumber instead of using a.number, so a fraction is refused
    // and not rounded. Both checks come before the control is written, which leaves the old number
    // of points in place after a refusal.
    int n = 0;
    if (!WholeNumber(a.value, n)) return a.Fail("Script command: " + a.line, "Value not recognised as a whole number");
    // A sweep needs two points at least; above the most a sweep holds, the panel's rule cuts it
    // with its own warning.
    if (n < MIN_POINTS)
        return a.Fail("Script command: " + a.line,
                      ui::Format("%s = %s is below %i points; nothing is changed", a.key, a.value, MIN_POINTS));
    ui::SetCtrlVal(panel, control, n);
    // The sweeps pass true, so that the panel's rule for the number of points runs on the new
    // value. The two working point keys pass false and just store the number.
    if (updatePoints) UpdateNumberOfPoints(panel, control, COMMIT, nullptr, 0, 0);
    return 0;
}

// Measurement switches: a missing or unreadable value switches the measurement on.
int MeasurementSwitch(const ActionLine& a, int control) {
    // Preset to 1, the value that remains when the scan finds no number: "iv.checkaction" alone
    // switches the measurement on, "iv.checkaction 0" switches it off.
    int on = 1;
    ui::Scan(a.value, "%s>%i", &on);
    ui::SetCtrlVal(actiepanelhandle, control, on);
    return 0;
}

// Illumination or generation, and then the source switch's own callback when one is named.
int IlluminationOrGeneration(int panel, int modeSwitch, int mode, int sourceSwitch, int source) {
    // Mode 1 stands for generation and 0 for illumination. Both switches are written before the
    // callback, so it finds the panel in its final state.
    ui::SetCtrlVal(panel, modeSwitch, mode);
    // A sourceSwitch of 0 means that no source is named; the switch then keeps its position and
    // the source argument is ignored.
    if (sourceSwitch > 0) ui::SetCtrlVal(panel, sourceSwitch, source);
    SpecifyIlluminationOrGeneration(panel, modeSwitch, COMMIT, nullptr, 0, 0);
    return 0;
}

int GenerationSource(int panel, int modeSwitch, int sourceSwitch, int source) {
    // Mode 1 selects generation; source 1 is a file and 0 a model. The mode callback has run by
    // the time SetGxMode is called for the source switch.
    IlluminationOrGeneration(panel, modeSwitch, 1, sourceSwitch, source);
    SetGxMode(panel, sourceSwitch, COMMIT, nullptr, 0, 0);
    return 0;
}

int SpectrumSource(int panel, int modeSwitch, int sourceSwitch, int source) {
    // The same two steps as GenerationSource with mode 0, illumination, and with the callback of
    // the spectrum source in place of SetGxMode.
    IlluminationOrGeneration(panel, modeSwitch, 0, sourceSwitch, source);
    SetSpectrumMode(panel, sourceSwitch, COMMIT, nullptr, 0, 0);
    return 0;
}

void ShowPath(int panel, int control, const std::string& path) {
    // The two kinds of control are filled by different calls, so the kind is asked first. Callers
    // can then use one function whichever way a panel shows its file.
    if (ui::GetControlKind(panel, control) == ui::ControlKind::TextBox)
        ui::ResetTextBox(panel, control, path);
    else
        ui::SetCtrlVal(panel, control, path);
}

std::string PanelText(int panel, int control) {
    // Gives the first line of a control's text, since a text box may hold line ends that must not
    // become part of a path. A failed read gives an empty string, which the callers pass on to the
    // path check like any other text.
    std::string text;
    if (ui::GetCtrlVal(panel, control, text) < 0) return {};
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.erase(end);
    return text;
}

// Entries 11 and 66: a missing spectrum file is reported and the old one kept.
int SpectrumFile(const ActionLine& a, int panel, WorkPoint& point, int box, int darkSwitch) {
    // Serves both panels: the caller names the working point, the box and the dark switch that
    // belong together, and these must be of the same panel.
    std::string path;
    std::string name;
    CheckVELDOPaths(&path, &name, a.value, FILEKIND_SPECTRUM);
    // Checked before anything is stored, so after a refusal the working point and the panel still
    // agree on the old file.
    if (name.empty() || !ui::FileExists(path))
        return a.Fail("Action commant: action " + a.key + " " + a.value,
                      "Spectrumfile not found: " + path + "\nThe spectrum in use is kept.");
    // The full path and the bare name are kept side by side and must be changed together.
    point.spectrumfile = path;
    point.spectrumfilename = name;
    ShowPath(panel, box, path);
    // Runs last, when the new file is already in the working point and on the panel.
    DimCutoffWavelength(panel, darkSwitch, COMMIT, nullptr, UNORDERED, FROM_SCRIPT);
    return 0;
}

int GenerationFileMissing(const ActionLine& a, const std::string& path) {
    return a.Fail(a.KeyAndValue(), "Generation file not found: " + path + "\nThe generation in use is kept.");
}

// Entry 29: the named generation file of the action panel.
int GenerationFileNamed(const ActionLine& a) {
    // The path and name are worked out from the script's value, and the file must exist before the
    // first switch or field is changed.
    std::string path;
    std::string name;
    CheckVELDOPaths(&path, &name, a.value, FILEKIND_GENERATION);
    if (name.empty() || !ui::FileExists(path)) return GenerationFileMissing(a, path);
    // Naming a file also selects it: the panel switches and the matching flags in wp are set
    // together, so that the panel and the working point tell the same story.
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, 1);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_SOURCE, 1);
    wp.generationspecified = 1;
    wp.generationfromfile = 1;
    std::string drive, directory;
    // Takes the name anew from the final path, so generationfilename is the last part of
    // generationfile. The drive and directory are needed for the call but not used afterwards.
    ui::SplitPath(path, drive, directory, name);
    wp.generationfile = path;
    wp.generationfilename = name;
    ShowPath(actiepanelhandle, ACTIEPANEL_GENERATION_FILE, path);
    // Called after the path is in wp and on the panel, with FROM_SCRIPT for the quiet file check.
    SpecifyIlluminationOrGeneration(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, COMMIT, nullptr, 0, FROM_SCRIPT);
    return 0;
}

// Entry 28: the generation file shown on the action panel, or the first one of the generation
// directory in its place (with a warning).
int GenerationFileOfPanel(const ActionLine& a) {
    std::string path;
    std::string name;
    // This key has no file name of its own, so the text now shown on the panel is put through the
    // same path check as a name from a script.
    CheckVELDOPaths(&path, &name, PanelText(actiepanelhandle, ACTIEPANEL_GENERATION_FILE), FILEKIND_GENERATION);
    if (name.empty() || !ui::FileExists(path)) {
        std::string found;
        // Takes the first usable candidate in the order in which ListDirectory returns them; no
        // sorting is done here.
        for (const std::string& candidate : ui::ListDirectory(VELDO_GENERATION_DIRECTORY, "*.gen")) {
            const std::string full = ui::MakePathname(VELDO_GENERATION_DIRECTORY, candidate);
            // A directory whose name happens to end in .gen also fits the search pattern and is
            // passed over.
            if (ui::FileExists(full) && !ui::DirectoryExists(full)) {
                found = candidate;
                break;
            }
        }
        // With no replacement either, the line fails before a switch or field has been changed,
        // and the message names the file first looked for.
        if (found.empty()) return GenerationFileMissing(a, path);
        // A warning and not a refusal: the script goes on with the replacement and the function
        // still returns 0.
        VELDOErrorMessage(WARNING_TITLE, a.KeyAndValue() + "\nGeneration file not found: " + name +
                                             "\nThe first generation file found in the VELDO gereration directory "
                                             "is inserted:\n" +
                                             found);
        // From here on the replacement is treated exactly like a file that was found at once, so
        // path and name must both be exchanged.
        path = ui::MakePathname(VELDO_GENERATION_DIRECTORY, found);
        name = found;
    }
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, 1);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_SOURCE, 1);
    wp.generationspecified = 1;
    wp.generationfile = path;
    wp.generationfilename = name;
    ShowPath(actiepanelhandle, ACTIEPANEL_GENERATION_FILE, path);
    // The mode callback comes first and the source callback second, the same order as in
    // GenerationSource.
    SpecifyIlluminationOrGeneration(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, COMMIT, nullptr, 0, 0);
    SetGxMode(actiepanelhandle, ACTIEPANEL_GENERATION_SOURCE, COMMIT, nullptr, 0, 0);
    return 0;
}

// Entry 73: the generation file shown on the second panel.
int SecondGenerationFileOfPanel(const ActionLine& a) {
    std::string path;
    std::string name;
    CheckVELDOPaths(&path, &name, PanelText(secondwppanelhandle, SECONDWPPANEL_GENERATION_FILE), FILEKIND_GENERATION);
    // There is no search for a replacement here, unlike the action panel's key: a missing file
    // ends the line with panel and working point unchanged.
    if (name.empty() || !ui::FileExists(path)) return GenerationFileMissing(a, path);
    ui::SetCtrlVal(secondwppanelhandle, SECONDWPPANEL_GENERATION_MODE, 1);
    SpecifyIlluminationOrGeneration(secondwppanelhandle, SECONDWPPANEL_GENERATION_MODE, COMMIT, nullptr, 0,
                                    FROM_SCRIPT);
    secondwp.generationfile = path;
    secondwp.generationfilename = name;
    ShowPath(secondwppanelhandle, SECONDWPPANEL_GENERATION_FILE, path);
    secondwp.generationspecified = 1;
    return 0;
}

// Entry 74: the named generation file of the second panel; nothing while that panel is on
// illumination.
int SecondGenerationFileNamed(const ActionLine& a) {
    std::string path;
    std::string name;
    CheckVELDOPaths(&path, &name, a.value, FILEKIND_GENERATION);
    // Starts as 0, illumination, so the file is taken over when the panel really reports 1.
    int mode = 0;
    ui::GetCtrlVal(secondwppanelhandle, SECONDWPPANEL_GENERATION_MODE, mode);
    // Stands before the file test on purpose of order: while the panel is on illumination the line
    // succeeds with 0 even if the file it names is missing.
    if (mode != 1) return 0;
    if (name.empty() || !ui::FileExists(path)) return GenerationFileMissing(a, path);
    // The mode switch is already at 1 on this path, so the file and its display are all that has
    // to be changed before the callback.
    secondwp.generationfile = path;
    secondwp.generationfilename = name;
    ShowPath(secondwppanelhandle, SECONDWPPANEL_GENERATION_FILE, path);
    SpecifyIlluminationOrGeneration(secondwppanelhandle, SECONDWPPANEL_GENERATION_MODE, COMMIT, nullptr, 0,
                                    FROM_SCRIPT);
    return 0;
}

constexpr double KT_TO_KELVIN = KELVIN_PER_EV;

// The entries in the order in which they are tried.
const std::vector<Entry>& Entries() {
    // Built once, at the first call, and shared from then on. The inner lambdas capture by value
    // because the helpers they use are locals of this builder and are gone when it returns;
    // capturing them by reference would leave the stored handlers with dangling references.
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> e;
        // The panel handles are read when a key runs.
        int (*actie)() = [] { return actiepanelhandle; };
        // Like actie, a plain function pointer that can be copied into the handlers. A handle
        // copied into the table instead would stay at the value it had when the table was built.
        int (*second)() = [] { return secondwppanelhandle; };
        // WHOLE_KEY and NUMBER exclude each other: an entry has one form, and PLAIN means a prefix
        // match with no number checked beforehand.
        enum Form { PLAIN, NUMBER, WHOLE_KEY };
        // Appends a row, so the order of the calls below is the order in which the keys are tried.
        // A key that begins another one must come after it or be marked WHOLE_KEY.
        const auto add = [&e](std::initializer_list<const char*> p, Handler h, Form form = PLAIN) {
            e.push_back({std::vector<const char*>(p), form == WHOLE_KEY, form == NUMBER, std::move(h)});
        };
        // The neutral-density filter and its transmission.
        const auto intensity = [](int (*panel)(), int control) {
            // Returns a handler that carries its own copies of the panel getter and the control,
            // so the one recipe serves density and transmission on both panels. UpdateIllumination
            // is told which of them was changed.
            return [=](const ActionLine& a) {
                SetNumber(panel(), control, a.number);
                UpdateIllumination(panel(), control, COMMIT, nullptr, 0, 0);
                return 0;
            };
        };
        // The working point of the action panel.
        add(
            {"workingpoint.temperature"},
            [=](const ActionLine& a) { return SetNumber(actie(), ACTIEPANEL_TEMPERATURE, a.number); }, NUMBER);
        // The panel has a temperature control and no separate one for kT, so the value is
        // converted: 0.0259 eV becomes 300 K. The range check has already been done on the value
        // in eV.
        add(
            {"workingpoint.kT"},
            [=](const ActionLine& a) { return SetNumber(actie(), ACTIEPANEL_TEMPERATURE, a.number * KT_TO_KELVIN); },
            NUMBER);
        add(
            {"workingpoint.voltage"},
            [=](const ActionLine& a) { return SetNumber(actie(), ACTIEPANEL_VOLTAGE, a.number); }, NUMBER);
        add(
            {"workingpoint.frequency"},
            [=](const ActionLine& a) {
                // The frequency must be on the panel before LogarithmicIncrement is called for
                // that control.
                SetNumber(actie(), ACTIEPANEL_FREQUENCY, a.number);
                LogarithmicIncrement(actie(), ACTIEPANEL_FREQUENCY, COMMIT, nullptr, 0, 0);
                return 0;
            },
            NUMBER);
        // Not marked NUMBER, since WholeKey reads the value itself and accepts whole numbers
        // alone.
        add({"workingpoint.numberofpoints"},
            [=](const ActionLine& a) { return WholeKey(a, actie(), ACTIEPANEL_LIGHT_RAMP_STEPS, false); });
        // Dark and light are the two positions of one switch, 1 and 0.
        add({"dark"}, [=](const ActionLine&) { return SetAndDimCutoff(actie(), ACTIEPANEL_DARK, 1); });
        add({"light"}, [=](const ActionLine&) { return SetAndDimCutoff(actie(), ACTIEPANEL_DARK, 0); });
        // The word passed on is fixed here, so the command's test for an unknown word cannot fail
        // on this route. That command also stores the side in wp and runs the panel callback.
        add({"illumination.fromleft"}, [=](const ActionLine& a) {
            SetSwitch(actie(), ACTIEPANEL_ILLUMINATION_SIDE, 0);
            return ProcessSetIlluminationCommand("fromleft", a.value, a.script, a.line);
        });
        add({"illumination.fromright"}, [=](const ActionLine& a) {
            SetSwitch(actie(), ACTIEPANEL_ILLUMINATION_SIDE, 1);
            return ProcessSetIlluminationCommand("fromright", a.value, a.script, a.line);
        });
        // Both keys put the panel back on illumination, mode 0. The source switches are not
        // touched.
        add({"generationfrominternalmodel", "illumination_specified"}, [=](const ActionLine&) {
            SetSwitch(actie(), ACTIEPANEL_GENERATION_MODE, 0);
            SpecifyIlluminationOrGeneration(actie(), ACTIEPANEL_GENERATION_MODE, COMMIT, nullptr, 0, FROM_SCRIPT);
            return 0;
        });
        add({"spectrumfile", "spectrum_defined.file"}, [=](const ActionLine& a) {
            return SpectrumFile(a, actie(), wp, ACTIEPANEL_SPECTRUM_FILE, ACTIEPANEL_DARK);
        });
        add({"spectrumcutoff.on"}, [=](const ActionLine&) { return SetAndDimCutoff(actie(), ACTIEPANEL_CUTOFF, 1); });
        add({"spectrumcutoff.off"}, [=](const ActionLine&) { return SetAndDimCutoff(actie(), ACTIEPANEL_CUTOFF, 0); });
        add(
            {"spectrumcutoff.shortlambda"},
            [=](const ActionLine& a) { return SetAndDimCutoff(actie(), ACTIEPANEL_CUTOFF_SHORT, a.number); }, NUMBER);
        add(
            {"spectrumcutoff.longlambda"},
            [=](const ActionLine& a) { return SetAndDimCutoff(actie(), ACTIEPANEL_CUTOFF_LONG, a.number); }, NUMBER);
        add({"intensity.ND"}, intensity(actie, ACTIEPANEL_ND), NUMBER);
        add({"intensity.T"}, intensity(actie, ACTIEPANEL_TRANSMISSION), NUMBER);
        // Switches to generation and names no source switch, so the source chosen earlier stays.
        add({"generation_specified"},
            [=](const ActionLine&) { return IlluminationOrGeneration(actie(), ACTIEPANEL_GENERATION_MODE, 1, 0, 0); });
        add({"generation_defined.fromfile"}, [=](const ActionLine&) {
            return GenerationSource(actie(), ACTIEPANEL_GENERATION_MODE, ACTIEPANEL_GENERATION_SOURCE, 1);
        });
        add({"generation_defined.frommodel"}, [=](const ActionLine&) {
            return GenerationSource(actie(), ACTIEPANEL_GENERATION_MODE, ACTIEPANEL_GENERATION_SOURCE, 0);
        });
        add({"spectrum_defined.fromfile"}, [=](const ActionLine&) {
            return SpectrumSource(actie(), ACTIEPANEL_GENERATION_MODE, ACTIEPANEL_SPECTRUM_SOURCE, 1);
        });
        add({"spectrum_defined.frommodel"}, [=](const ActionLine&) {
            return SpectrumSource(actie(), ACTIEPANEL_GENERATION_MODE, ACTIEPANEL_SPECTRUM_SOURCE, 0);
        });
        add({"initialwp.generation_specified"}, [=](const ActionLine&) {
            return IlluminationOrGeneration(second(), SECONDWPPANEL_GENERATION_MODE, 1, 0, 0);
        });
        add({"initialwp.generation_defined.fromfile"}, [=](const ActionLine&) {
            return GenerationSource(second(), SECONDWPPANEL_GENERATION_MODE, SECONDWPPANEL_GENERATION_SOURCE, 1);
        });
        add({"initialwp.generation_defined.frommodel"}, [=](const ActionLine&) {
            return GenerationSource(second(), SECONDWPPANEL_GENERATION_MODE, SECONDWPPANEL_GENERATION_SOURCE, 0);
        });
        add({"initialwp.spectrum_defined.fromfile"}, [=](const ActionLine&) {
            return SpectrumSource(second(), SECONDWPPANEL_GENERATION_MODE, SECONDWPPANEL_SPECTRUM_SOURCE, 1);
        });
        add({"initialwp.spectrum_defined.frommodel"}, [=](const ActionLine&) {
            return SpectrumSource(second(), SECONDWPPANEL_GENERATION_MODE, SECONDWPPANEL_SPECTRUM_SOURCE, 0);
        });
        // Must match as a whole key: as a prefix it would also take
        // "generationfromfile.attenuation", which is tried later, and load a file where an
        // attenuation was meant.
        add({"generationfromfile"}, GenerationFileOfPanel, WHOLE_KEY);
        add({"generationfile", "generation_defined.file"}, GenerationFileNamed);
        add(
            {"generationfromfile.attenuation", "generationfrommodel.attenuation", "generationattenuation",
             "generation.attenuation"},
            [=](const ActionLine& a) {
                SetNumber(actie(), ACTIEPANEL_ATTENUATION, a.number);
                UpdateAttenuation(actie(), ACTIEPANEL_ATTENUATION, COMMIT, nullptr, 0, 0);
                return 0;
            },
            NUMBER);
        // The generation and spectrum models (entries 31 to 58).
        const Handler model = [](const ActionLine& a) {
            // Passes the key and the value as text, since the model code does its own reading. The
            // number found in ProcessActionCommand serves for these keys just as a test against
            // negative values.
            return ProcessActionModelKey(a.key, a.value, a.script, a.line);
        };
        add({"generationmodel.nx"}, model);
        add({"spectrummodel.nwavelengths"}, model);
        // Written without a closing dot, so an entry matches both the bare model name and a
        // parameter behind it. POSITIVE_KEYS has the dot, so there the test applies to the
        // parameters and not to the bare name.
        add({"generationmodel.constantG", "generationmodel.exponentialfromL", "generationmodel.exponentialfromR",
             "generationmodel.rectangular", "generationmodel.gaussian", "generationmodel.rect_exponentialtails",
             "generationmodel.rect_gaussiantails"},
            model);
        add({"spectrummodel.monochromatic_constant_flux", "spectrummodel.monochromatic_constant_power",
             "spectrummodel.white_constant_flux", "spectrummodel.white_constant_power", "spectrummodel.blackbody"},
            model);
        add({"initialwp.generationmodel.nx"}, model);
        add({"initialwp.spectrummodel.nwavelengths"}, model);
        add({"initialwp.generationmodel.constantG", "initialwp.generationmodel.exponentialfromL",
             "initialwp.generationmodel.exponentialfromR", "initialwp.generationmodel.rectangular",
             "initialwp.generationmodel.gaussian", "initialwp.generationmodel.rect_exponentialtails",
             "initialwp.generationmodel.rect_gaussiantails"},
            model);
        add({"initialwp.spectrummodel.monochromatic_constant_flux",
             "initialwp.spectrummodel.monochromatic_constant_power", "initialwp.spectrummodel.white_constant_flux",
             "initialwp.spectrummodel.white_constant_power", "initialwp.spectrummodel.blackbody"},
            model);
        // The second working point.
        add(
            {"initialwp.temperature"},
            [=](const ActionLine& a) { return SetNumber(second(), SECONDWPPANEL_TEMPERATURE, a.number); }, NUMBER);
        // Uses the same conversion as workingpoint.kT, written to the second panel.
        add(
            {"initialwp.kT"},
            [=](const ActionLine& a) {
                return SetNumber(second(), SECONDWPPANEL_TEMPERATURE, a.number * KT_TO_KELVIN);
            },
            NUMBER);
        add(
            {"initialwp.voltage"},
            [=](const ActionLine& a) { return SetNumber(second(), SECONDWPPANEL_VOLTAGE, a.number); }, NUMBER);
        add({"initialwp.numberofpoints"},
            [=](const ActionLine& a) { return WholeKey(a, second(), SECONDWPPANEL_NUMBER_OF_POINTS, false); });
        add({"initialwp.dark"}, [=](const ActionLine&) { return SetAndDimCutoff(second(), SECONDWPPANEL_DARK, 1); });
        add({"initialwp.light"}, [=](const ActionLine&) { return SetAndDimCutoff(second(), SECONDWPPANEL_DARK, 0); });
        add({"initialwp.generationfrominternalmodel", "initialwp.illumination_specified"}, [=](const ActionLine&) {
            SetSwitch(second(), SECONDWPPANEL_GENERATION_MODE, 0);
            SpecifyIlluminationOrGeneration(second(), SECONDWPPANEL_GENERATION_MODE, COMMIT, nullptr, UNORDERED,
                                            FROM_SCRIPT);
            return 0;
        });
        add({"initialwp.spectrumfile"}, [=](const ActionLine& a) {
            return SpectrumFile(a, second(), secondwp, SECONDWPPANEL_SPECTRUM_FILE, SECONDWPPANEL_DARK);
        });
        add({"initialwp.spectrumcutoff.on"},
            [=](const ActionLine&) { return SetAndDimCutoff(second(), SECONDWPPANEL_CUTOFF, 1); });
        add({"initialwp.spectrumcutoff.off"},
            [=](const ActionLine&) { return SetAndDimCutoff(second(), SECONDWPPANEL_CUTOFF, 0); });
        add(
            {"initialwp.spectrumcutoff.shortlambda"},
            [=](const ActionLine& a) { return SetAndDimCutoff(second(), SECONDWPPANEL_CUTOFF_SHORT, a.number); },
            NUMBER);
        add(
            {"initialwp.spectrumcutoff.longlambda"},
            [=](const ActionLine& a) { return SetAndDimCutoff(second(), SECONDWPPANEL_CUTOFF_LONG, a.number); },
            NUMBER);
        add({"initialwp.intensity.ND"}, intensity(second, SECONDWPPANEL_ND), NUMBER);
        add({"initialwp.intensity.T"}, intensity(second, SECONDWPPANEL_TRANSMISSION), NUMBER);
        // A whole key for the same reason as on the action panel: the attenuation key that begins
        // with it comes two entries later.
        add({"initialwp.generationfromfile"}, SecondGenerationFileOfPanel, WHOLE_KEY);
        add({"initialwp.generationfile"}, SecondGenerationFileNamed);
        add(
            {"initialwp.generationfromfile.attenuation", "initialwp.generationfrommodel.attenuation",
             "initialwp.generationattenuation", "initialwp.generation.attenuation"},
            [=](const ActionLine& a) {
                SetNumber(second(), SECONDWPPANEL_ATTENUATION, a.number);
                UpdateAttenuation(second(), SECONDWPPANEL_ATTENUATION, COMMIT, nullptr, 0, 0);
                return 0;
            },
            NUMBER);
        // The measurement sweeps.
        const auto number = [=](int control) {
            // For sweep limits: the control is written and the number of points is not worked out
            // again.
            return [=](const ActionLine& a) { return SetNumber(actie(), control, a.number); };
        };
        // For increments: the control is written first, then UpdateNumberOfPoints is told that the
        // increment is what changed.
        const auto numberAndPoints = [=](int control) {
            return [=](const ActionLine& a) {
                SetNumber(actie(), control, a.number);
                UpdateNumberOfPoints(actie(), control, COMMIT, nullptr, 0, 0);
                return 0;
            };
        };
        // For the number of points; passing true makes WholeKey call UpdateNumberOfPoints as well.
        const auto points = [=](int control) {
            return [=](const ActionLine& a) { return WholeKey(a, actie(), control, true); };
        };
        const auto measurement = [](int control) {
            return [=](const ActionLine& a) { return MeasurementSwitch(a, control); };
        };
        add({"iv.startV"}, number(ACTIEPANEL_IV_START), NUMBER);
        add({"iv.stopV"}, number(ACTIEPANEL_IV_STOP), NUMBER);
        add({"iv.points"}, points(ACTIEPANEL_IV_POINTS));
        add({"iv.increment"}, numberAndPoints(ACTIEPANEL_IV_INCREMENT), NUMBER);
        // Three spellings of one switch. The value decides between on and off, and without a value
        // the measurement is switched on.
        add({"iv.checkaction", "iv.doiv", "iv.iv"}, measurement(ACTIEPANEL_IV_ON));
        // This key begins with "iv.stop" and is therefore caught by NUMBER_KEYS, though it needs
        // no value. It works because the entry is not marked NUMBER, so a failed conversion is
        // ignored.
        add({"iv.stopafterVoc"},
            [=](const ActionLine&) { return SetSwitch(actie(), ACTIEPANEL_IV_STOP_AFTER_VOC, 1); });
        add({"iv.continueafterVoc"},
            [=](const ActionLine&) { return SetSwitch(actie(), ACTIEPANEL_IV_STOP_AFTER_VOC, 0); });
        add({"cv.startV"}, number(ACTIEPANEL_CV_START), NUMBER);
        add({"cv.stopV"}, number(ACTIEPANEL_CV_STOP), NUMBER);
        add({"cv.points"}, points(ACTIEPANEL_CV_POINTS));
        add({"cv.increment"}, numberAndPoints(ACTIEPANEL_CV_INCREMENT), NUMBER);
        add({"cv.checkaction", "cv.docv", "cv.cv"}, measurement(ACTIEPANEL_CV_ON));
        add({"cf.startf"}, number(ACTIEPANEL_CF_START), NUMBER);
        add({"cf.stopf"}, number(ACTIEPANEL_CF_STOP), NUMBER);
        add({"cf.totalpoints", "cf.total_points", "cf.total.points"}, points(ACTIEPANEL_CF_POINTS));
        add({"cf.pointsperdecade", "cf.points_per_decade", "cf.points.per.decade"}, [=](const ActionLine& a) {
            // Read here because these keys are not in NUMBER_KEYS; marked NUMBER, the handler
            // would be given -1.0. A fraction is accepted, unlike for the total number of points.
            double perDecade = 0.0;
            // The scan may yield an infinity or a NaN, and these are refused before they reach the
            // panel.
            if (ui::Scan(a.value, "%s>%f", &perDecade) != 1 || !std::isfinite(perDecade))
                return a.Fail("Script command: " + a.line, "Value not recognised as a number");
            SetNumber(actie(), ACTIEPANEL_CF_PER_DECADE, perDecade);
            UpdateNumberOfPoints(actie(), ACTIEPANEL_CF_PER_DECADE, COMMIT, nullptr, 0, 0);
            return 0;
        });
        add({"cf.checkaction", "cf.docf", "cf.cf"}, measurement(ACTIEPANEL_CF_ON));
        add({"qe.startlambda"}, number(ACTIEPANEL_QE_START), NUMBER);
        add({"qe.stoplambda"}, number(ACTIEPANEL_QE_STOP), NUMBER);
        add({"qe.points"}, points(ACTIEPANEL_QE_POINTS));
        add({"qe.increment"}, numberAndPoints(ACTIEPANEL_QE_INCREMENT), NUMBER);
        add({"qe.checkaction", "qe.doqe", "qe.qe"}, measurement(ACTIEPANEL_QE_ON));
        return e;
    }();
    return entries;
}

}  // namespace

std::vector<ActionKeyWord> ActionKeyWords() {
    // Flattens the table: each spelling becomes a word of its own and takes over the number mark
    // of its entry. The key words of the models follow behind; duplicates are not removed.
    std::vector<ActionKeyWord> words;
    for (const Entry& e : Entries())
        for (const char* p : e.patterns) words.push_back({p, e.takesNumber});
    for (ActionKeyWord& w : ActionModelKeyWords()) words.push_back(std::move(w));
    return words;
}

int ProcessActionCommand(const std::string& key, const std::string& value, ScriptState* script,
                         const std::string& line) {
    // The number starts at -1.0 and is replaced below for keys that are read as a number.
    ActionLine a{key, value, script, line, -1.0};
    // Decided from the key lists before the table is searched, so the conversion is also tried for
    // a key that no entry will match.
    const bool numberKey = BeginsWithAny(key, NUMBER_KEYS);
    bool ok = true;
    // A failure is just noted in ok here. Whether it matters depends on the entry:
    // "iv.stopafterVoc" is caught by the prefix "iv.stop" and must still work without a number.
    if (numberKey) a.number = ScriptValueToNumerical(value, script, line, &ok);
    if (BeginsWithAny(key, POSITIVE_KEYS)) {
        // Starts as false, so a conversion that does not report success counts as a refusal.
        // Unlike the test on ok, this one refuses at once, before the table is searched.
        bool positiveOk = false;
        a.number = ScriptValueToNumerical(value, script, line, &positiveOk);
        // Zero passes. Written as a negated comparison so that a NaN, for which each comparison is
        // false, is refused too.
        if (!positiveOk || !(a.number >= 0.0))
            return a.Fail("Script command: " + line, "Value not recognised as a positive number");
    }
    // The first match ends the search and its result is returned, so later entries that would also
    // match are not tried.
    for (const Entry& e : Entries()) {
        if (!Matches(e, key)) continue;
        if (e.takesNumber && !ok) return a.Fail("Script command: " + line, "Value not recognised as a number");
        if (e.takesNumber) {
            const NumberRange* range = RangeOf(key);
            // Both ends of the range are allowed, and the negated form refuses a NaN as well. For
            // example, "workingpoint.kT 0.0259" lies within 0 to about 0.863 and goes on to its
            // handler, while "workingpoint.kT 1" is refused before the panel is touched.
            if (range != nullptr && !(a.number >= range->low && a.number <= range->high))
                return a.Fail("Script command: " + line, OutsideRange(key, value, *range));
        }
        return e.handler(a);
    }
    // Reached when no entry matches, for instance for a misspelt key.
    return a.Fail(a.KeyAndValue(), "Command not recognised");
}

int ProcessSetIlluminationCommand(const std::string& word, const std::string& value, ScriptState* script,
                                  const std::string& line) {
    (void)value;
    (void)script;
    // The word alone decides: 0 is left and 1 is right, the coding used both in wp and for the
    // panel switch.
    int side = 0;
    if (BeginsWithKeyword(word, "fromleft"))
        side = 0;
    else if (BeginsWithKeyword(word, "fromright"))
        side = 1;
    else {
        // The title speaks of a set command because this function has its own messages and does
        // not use ActionLine::Fail. Nothing has been changed when it returns -1.
        VELDOErrorMessage("Error whilst processing set command in script",
                          "Script command: " + line + "\nillumination variable not recognised");
        return -1;
    }
    // The working point and the switch receive the same side before SideIllumination runs, so the
    // callback finds them in agreement.
    wp.illuminatedfrom = side;
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_ILLUMINATION_SIDE, side);
    SideIllumination(actiepanelhandle, ACTIEPANEL_ILLUMINATION_SIDE, COMMIT, nullptr, 0, 0);
    return 0;
}
