// The second working-point file: its writer, its whole-file reader and the panel it sets.
#include "app/second_workpoint_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <type_traits>

#include "app/action_panel.h"
#include "app/comment_header_panel.h"
#include "app/file_check_panel.h"
#include "app/settings_lines.h"
#include "batch/batch_codes.h"
#include "control/workpoint_panel.h"
#include "datafiles/paths.h"
#include "model/whole_number.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_secondwppanel.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "optics/illumination_panel.h"
#include "script/settings_loaders.h"
#include "ui/atomic_file.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// kReadTitle is handed to the line reader together with the parser; kSaveTitle heads the two
// messages of SaveWP2File.
constexpr const char* kReadTitle = "Error whilst reading a second working-point file";
constexpr const char* kSaveTitle = "Error whilst saving a second working-point file";

// Tells ParseWP2Line what to take from the text after the keyword: nothing, one number, a name, or
// a parameter index with its value.
enum Value { NONE, NUMBER, NAME, PARAMETER };

// `row` is the case that ApplyWP2Line switches on, so a number changed in the table must be
// changed there too. The position in the table only decides the order of matching.
struct Row {
    int row;
    std::string_view keyword;
    Value value;
};

// Tested in this order at the start of a line; the first match decides.
constexpr Row kRows[] = {
    {1, "Secondworkpoint Temperature :", NUMBER},
    {2, "Secondworkpoint Voltage :", NUMBER},
    {3, "Secondworkpoint Number of points :", NUMBER},
    {4, "Secondworkpoint dark :", NUMBER},
    {5, "Secondworkpoint generation from file :", NUMBER},
    {6, "Secondworkpoint spectrum file :", NAME},
    {7, "Secondworkpoint spectrum cut off :", NUMBER},
    {8, "Secondworkpoint short wavelength cut off :", NUMBER},
    {9, "Secondworkpoint long wavelength cut off :", NUMBER},
    {WP2_DENSITY_ROW, "Secondworkpoint neutral density :", NUMBER},
    {WP2_TRANSMISSION_ROW, "Secondworkpoint transmission :", NUMBER},
    {12, "Secondworkpoint generation file :", NAME},
    {13, "Secondworkpoint attenuation :", NUMBER},
    {14, "Secondworkpoint generation G(x) specified", NONE},
    {15, "Secondworkpoint generation G(x) from model", NONE},
    {16, "Secondworkpoint generation model :", NAME},
    {17, "Secondworkpoint generation model, value of parameter", PARAMETER},
    {18, "Secondworkpoint generation G(x) from file :", NAME},
    {19, "Secondworkpoint incident illumination specified", NONE},
    {20, "Secondworkpoint incident spectrum from model", NONE},
    {21, "Secondworkpoint spectrum model :", NAME},
    {22, "Secondworkpoint spectrum model, value of parameter", PARAMETER},
    {23, "Secondworkpoint incident spectrum from file :", NAME},
};

// The text after the first colon, the blanks after the colon skipped.
std::string NameAfterColon(const std::string& line) {
    // Only the first colon separates, so a colon inside the name survives: "Secondworkpoint
    // spectrum file : C:\a.txt" gives "C:\a.txt". Blanks at the end of the line stay part of the
    // name. Without a colon, or with only blanks after it, the name is empty.
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return {};
    const std::size_t first = line.find_first_not_of(" \t", colon + 1);
    return first == std::string::npos ? std::string() : line.substr(first);
}

// A parameter line: the index, then the value after it.
bool ParameterValues(const std::string& line, std::size_t keywordLength, int& index, double& value) {
    // For "Secondworkpoint spectrum model, value of parameter 3 : 1.5" the rest is " 3 : 1.5",
    // which gives index 3 and value 1.5. Both outputs are set only when both numbers are found.
    const std::string rest = line.substr(keywordLength);
    const std::optional<double> i = FirstNumberInLine(rest);
    if (!i) return false;
    // The value is searched behind the colon, since a search from the start of the rest would find
    // the index again.
    const std::size_t colon = rest.find(':');
    if (colon == std::string::npos) return false;
    const std::optional<double> x = FirstNumberInLine(rest.substr(colon + 1));
    if (!x) return false;
    // The index is only made an int here; SetModelParameter checks its range.
    index = SaturatedInt(*i);
    value = *x;
    return true;
}

// The reverse of KeywordOfModel: both go through the BP constant and pass the same second
// argument, and must keep doing so for a written model name to be read back.
int ModelNumberOfKeyword(const std::string& name) {
    return BP_ModelNumberToModelNumber(BatchKeyWordToBP_constant(name, 3));
}

std::string KeywordOfModel(int number) { return BP_constantToBatchKeyWord(ModelNumberToBP_ModelNumber(number), 3); }

// Stores the value twice, in the working point's own model and in the shared ActualModelParameters
// table. The table entry is found through model.modelnumber, so the line naming the model must be
// applied before its parameter lines; AppendModel writes them in that order.
void SetModelParameter(ModelParameters& model, int index, double value) {
    // Parameters count from 1 in the file and from 0 in the arrays: parameter 1 goes to values[0].
    // An index outside 1 to MAX_MODEL_PARAMETERS is ignored without a message.
    if (index < 1 || index > MAX_MODEL_PARAMETERS) return;
    const int k = ModelNumberToActualParametersIndex(model.modelnumber);
    // A model without a table entry drops the value altogether, from the working point's own copy
    // as well.
    if (k < 0 || k >= NUMBER_OF_MODELS) return;
    model.values[static_cast<std::size_t>(index - 1)] = value;
    ActualModelParameters[k].values[static_cast<std::size_t>(index - 1)] = value;
}

// Fills `full` and `bare` from the name and shows the full form in the box, which keeps the
// working point and the panel in step.
void SetFile(int kind, const std::string& name, std::string& full, std::string& bare, int control) {
    FileOfKind(name, kind, full, bare);
    ShowFile(secondwppanelhandle, control, full);
}

int IntOf(int control) {
    int v = 0;
    ui::GetCtrlVal(secondwppanelhandle, control, v);
    return v;
}

// A computed zero may carry a sign (an optical density of full transmission); it is read as 0.
double DoubleOf(int control) {
    double v = 0.0;
    ui::GetCtrlVal(secondwppanelhandle, control, v);
    return v + 0.0;
}

// Reduces the box's text to the bare name, so that the settings file does not carry the directory
// of the shown path.
std::string BareNameOf(int panel, int control, int kind) {
    std::string text;
    ui::GetCtrlVal(panel, control, text);
    std::string bare;
    CheckVELDOPaths(nullptr, &bare, text, kind);
    return bare;
}

// With the prefix "Secondworkpoint spectrum" the lines begin "Secondworkpoint spectrum model :"
// and "Secondworkpoint spectrum model, value of parameter", exactly as in kRows. A change of
// wording here needs the same change there.
void AppendModel(std::string& text, const std::string& prefix, const ModelParameters& model) {
    text += prefix + " model :" + KeywordOfModel(model.modelnumber) + "\n";
    // The count is capped at the length of the values array; a count of 0 writes the model line
    // alone.
    const int count = std::min(model.nparameters, MAX_MODEL_PARAMETERS);
    for (int i = 1; i <= count; ++i) {
        char value[64];
        std::snprintf(value, sizeof value, "%20.12e", model.values[static_cast<std::size_t>(i - 1)]);
        text += prefix + ui::Format(" model, value of parameter %i : %s\n", i, value);
    }
}

}  // namespace

// Returns 1 for a usable line, -1 for a known keyword whose value is missing or unusable, and 0
// for a line with no known keyword, which leaves `w` untouched. ReadWP2File passes this function
// to the line reader.
int ParseWP2Line(const std::string& l, int number, WP2Line& w) {
    for (const Row& r : kRows) {
        if (!BeginsCaseBlind(l, r.keyword)) continue;
        w = WP2Line{};
        w.row = r.row;
        w.line = number;
        bool complete = true;
        if (r.value == NUMBER) {
            // Only the text behind the keyword is searched, and a unit after the number does no
            // harm: "Secondworkpoint Temperature : 300.00 K" gives 300.
            const std::optional<double> n = FirstNumberInLine(l.substr(r.keyword.size()));
            complete = n.has_value();
            w.number = n.value_or(0.0);
            // A density whose transmission overflows cannot be written back as it was read.
            if (complete && r.row == WP2_DENSITY_ROW && !DensityHasTransmission(w.number)) complete = false;
        } else if (r.value == NAME) {
            // The writer writes an empty name for an empty file box; it reads back as one.
            w.name = NameAfterColon(l);
        } else if (r.value == PARAMETER) {
            complete = ParameterValues(l, r.keyword.size(), w.index, w.number);
        }
        // An incomplete line ends the search as well; later rows are not tried.
        return complete ? 1 : -1;
    }
    return 0;
}

int ReadWP2File(const std::string& path, std::vector<WP2Line>& lines) {
    // The count of kept lines is folded to 0 and negative results pass through, so callers need
    // only test for nonzero.
    const int kept = ReadKnownSettingsLines(path, kReadTitle, "a second working-point file", ParseWP2Line, lines);
    return kept < 0 ? kept : 0;
}

// The transmission in percent is 100 * 10^-density: density 2 gives 1 %. Large negative densities
// overflow a double: -306 still gives 1e308, while -307 gives infinity and is refused. A NaN
// density is refused too.
bool DensityHasTransmission(double density) { return std::isfinite(100.0 * std::pow(10.0, -density)); }

double TransmissionOfWrittenDensity(double density) {
    char written[512];
    std::snprintf(written, sizeof written, "%10.4f", density + 0.0);
    return 100.0 * std::pow(10.0, -std::strtod(written, nullptr));
}

bool TransmissionRepeatsDensity(double transmission, double density) {
    // Half a unit of the fourth decimal is the most that "%10.4f" can round away; the factor adds
    // a little room for floating-point error. With a NaN density the comparison is false.
    return std::fabs(transmission - 100.0 * std::pow(10.0, -density)) <= 0.5e-4 * (1.0 + 1e-9);
}

// Two passes: the first finds the last density line wherever it stands, the second applies the
// lines in file order. A transmission that merely repeats that density is skipped, so that its
// rounded value does not drive the illumination after the exact density has been set.
void ApplyWP2Lines(const std::vector<WP2Line>& lines) {
    // NaN stands for "no density line": nothing compares equal to it, so a transmission given
    // alone is applied.
    double density = std::nan("");
    for (const WP2Line& l : lines)
        if (l.row == WP2_DENSITY_ROW) density = l.number;
    for (const WP2Line& l : lines)
        if (!(l.row == WP2_TRANSMISSION_ROW && TransmissionRepeatsDensity(l.number, density))) ApplyWP2Line(l);
}

// Sets the panel, the shared `secondwp`, or both. The order of calls matters, because some rows
// use what earlier ones left: the parameter rows need the model number, and the generation file
// rows read the mode from the panel.
void ApplyWP2Line(const WP2Line& l) {
    const int p = secondwppanelhandle;
    WorkPoint& w = secondwp;
    {
        // Computed for every row but used only by those with an integer control; a number too
        // large for an int is saturated, not cast.
        const int whole = SaturatedInt(l.number);
        switch (l.row) {
            case 1: ui::SetCtrlVal(p, SECONDWPPANEL_TEMPERATURE, l.number); break;
            case 2: ui::SetCtrlVal(p, SECONDWPPANEL_VOLTAGE, l.number); break;
            case 3: ui::SetCtrlVal(p, SECONDWPPANEL_NUMBER_OF_POINTS, whole); break;
            case 4: ui::SetCtrlVal(p, SECONDWPPANEL_DARK, whole); break;
            case 5:
                ui::SetCtrlVal(p, SECONDWPPANEL_GENERATION_MODE, whole);
                // Switching to G(x) takes over the name that the generation box shows at this
                // moment, so `secondwp` has a matching file even if no file line follows.
                if (whole == 1) {
                    std::string shown;
                    ui::GetCtrlVal(p, SECONDWPPANEL_GENERATION_FILE, shown);
                    SetFile(FILEKIND_GENERATION, shown, w.generationfile, w.generationfilename,
                            SECONDWPPANEL_GENERATION_FILE);
                    w.generationspecified = 1;
                }
                break;
            case 6:
                SetFile(FILEKIND_SPECTRUM, l.name, w.spectrumfile, w.spectrumfilename, SECONDWPPANEL_SPECTRUM_FILE);
                break;
            case 7: ui::SetCtrlVal(p, SECONDWPPANEL_CUTOFF, whole); break;
            case 8: ui::SetCtrlVal(p, SECONDWPPANEL_CUTOFF_SHORT, l.number); break;
            case 9: ui::SetCtrlVal(p, SECONDWPPANEL_CUTOFF_LONG, l.number); break;
            case 10:
                ui::SetCtrlVal(p, SECONDWPPANEL_ND, l.number);
                // The callback receives the control's id and not the value, so the box must be set
                // before the call. The transmission and attenuation rows follow the same order.
                UpdateIllumination(p, SECONDWPPANEL_ND, ui::EVENT_COMMIT, nullptr, 0, 0);
                break;
            case 11:
                ui::SetCtrlVal(p, SECONDWPPANEL_TRANSMISSION, l.number);
                UpdateIllumination(p, SECONDWPPANEL_TRANSMISSION, ui::EVENT_COMMIT, nullptr, 0, 0);
                break;
            case 12:
            case 18: {
                // Row 18 also selects the file as the source of G(x); row 12 only names a file and
                // leaves the source as it was.
                if (l.row == 18) {
                    w.generationfromfile = 1;
                    ui::SetCtrlVal(p, SECONDWPPANEL_GENERATION_SOURCE, 1);
                }
                // The name belongs to G(x) only while the panel's light source is G(x).
                std::string full, bare;
                FileOfKind(l.name, FILEKIND_GENERATION, full, bare);
                // The mode is read from the panel, so row 5 or 14 must have been applied earlier;
                // with another mode the name is dropped. LightBlockText writes the "specified"
                // line first for this reason.
                if (IntOf(SECONDWPPANEL_GENERATION_MODE) == 1) {
                    w.generationfile = full;
                    w.generationfilename = bare;
                    ShowFile(p, SECONDWPPANEL_GENERATION_FILE, full);
                }
                break;
            }
            case 13:
                ui::SetCtrlVal(p, SECONDWPPANEL_ATTENUATION, l.number);
                UpdateAttenuation(p, SECONDWPPANEL_ATTENUATION, ui::EVENT_COMMIT, nullptr, 0, 0);
                break;
            case 14:
                // Rows 14 and 19 are the two settings of one switch, as are 15 and 18 for the
                // source of G(x) and 20 and 23 for that of the spectrum. Each sets the flag and
                // the control together.
                w.generationspecified = 1;
                ui::SetCtrlVal(p, SECONDWPPANEL_GENERATION_MODE, 1);
                break;
            case 15:
                w.generationfromfile = 0;
                ui::SetCtrlVal(p, SECONDWPPANEL_GENERATION_SOURCE, 0);
                break;
            case 16:
                // Must be in place before the parameter rows that follow, which look up their
                // table entry by this number.
                w.generationmodel.modelnumber = ModelNumberOfKeyword(l.name);
                ui::SetCtrlVal(p, SECONDWPPANEL_GENERATION_MODEL, w.generationmodel.modelnumber);
                break;
            case 17: SetModelParameter(w.generationmodel, l.index, l.number); break;
            case 19:
                w.generationspecified = 0;
                ui::SetCtrlVal(p, SECONDWPPANEL_GENERATION_MODE, 0);
                break;
            case 20:
                w.spectrumfromfile = 0;
                ui::SetCtrlVal(p, SECONDWPPANEL_SPECTRUM_SOURCE, 0);
                break;
            case 21:
                w.spectrummodel.modelnumber = ModelNumberOfKeyword(l.name);
                ui::SetCtrlVal(p, SECONDWPPANEL_SPECTRUM_MODEL, w.spectrummodel.modelnumber);
                break;
            case 22: SetModelParameter(w.spectrummodel, l.index, l.number); break;
            case 23:
                w.spectrumfromfile = 1;
                ui::SetCtrlVal(p, SECONDWPPANEL_SPECTRUM_SOURCE, 1);
                // Unlike the generation file in row 18, the spectrum file is taken whatever the
                // light source is.
                SetFile(FILEKIND_SPECTRUM, l.name, w.spectrumfile, w.spectrumfilename, SECONDWPPANEL_SPECTRUM_FILE);
                break;
            default: break;
        }
    }
}

// Builds the text from the panel's controls, followed by the light block. It is more than a
// getter: it also replaces the shared `secondwp` with the panel's present state.
std::string WP2Text() {
    std::string text;
    // Room for a %f of the largest double (309 digits): a cut number would read back as another.
    char value[512];
    // A real value that its digits show as zero is written without a sign, as the action list writes
    // it: "-0.00" would be read back as zero and written "0.00".
    auto line = [&](const char* keyword, const char* format, auto v, const char* unit) {
        // Chosen at compile time by the type of `v`: real numbers lose the sign of a shown zero,
        // while integers go straight to snprintf.
        if constexpr (std::is_floating_point_v<decltype(v)>) {
            text += keyword + FixedWithoutSignedZero(format, v);
        } else {
            std::snprintf(value, sizeof value, format, v);
            text += keyword;
            text += value;
        }
        text += unit;
        text += '\n';
    };
    // The keywords must begin as in kRows. The blank after the colon is not part of the table's
    // keyword, and the reader skips it with the value.
    line("Secondworkpoint Temperature : ", "%8.2f", DoubleOf(SECONDWPPANEL_TEMPERATURE), " K");
    line("Secondworkpoint Voltage : ", "%10.4f", DoubleOf(SECONDWPPANEL_VOLTAGE), " V");
    line("Secondworkpoint Number of points : ", "%3d", IntOf(SECONDWPPANEL_NUMBER_OF_POINTS), "");
    line("Secondworkpoint dark : ", "%2d", IntOf(SECONDWPPANEL_DARK), "");
    line("Secondworkpoint spectrum cut off : ", "%2d", IntOf(SECONDWPPANEL_CUTOFF), "");
    line("Secondworkpoint short wavelength cut off : ", "%8.2f", DoubleOf(SECONDWPPANEL_CUTOFF_SHORT), " nm");
    line("Secondworkpoint long wavelength cut off : ", "%8.2f", DoubleOf(SECONDWPPANEL_CUTOFF_LONG), " nm");
    text += "Secondworkpoint neutral density : " + FixedWithoutSignedZero("%10.4f", DoubleOf(SECONDWPPANEL_ND)) + "\n";
    // Derived from the density and not read from the transmission box, so that
    // TransmissionRepeatsDensity recognises the line on loading and ApplyWP2Lines leaves it out.
    text += "Secondworkpoint transmission : " +
            FixedWithoutSignedZero("%10.4f", TransmissionOfWrittenDensity(DoubleOf(SECONDWPPANEL_ND))) + " %\n";
    line("Secondworkpoint attenuation : ", "%10.4f", DoubleOf(SECONDWPPANEL_ATTENUATION), " %");

    // Must precede the light block, which takes the light source, the models and their parameters
    // from `secondwp` and not from the panel.
    secondwp = ReadWorkPoint(WORKPOINT_SECOND_PANEL);
    text += LightBlockText(secondwp, "Secondworkpoint ", secondwppanelhandle, SECONDWPPANEL_SPECTRUM_FILE,
                           SECONDWPPANEL_GENERATION_FILE);
    return text;
}

// Writes one branch of the light settings: G(x) or incident illumination, and within it a model or
// a file. A flag that is neither 0 nor 1 writes nothing for its level. The prefix and the boxes
// are arguments, so the block is not tied to the second working point; ParseWP2Line knows it only
// with "Secondworkpoint ".
std::string LightBlockText(const WorkPoint& w, const std::string& prefix, int panel, int spectrumBox,
                           int generationBox) {
    std::string text;
    if (w.generationspecified == 1) {
        text += prefix + "generation G(x) specified\n";
        if (w.generationfromfile == 0) {
            text += prefix + "generation G(x) from model\n";
            AppendModel(text, prefix + "generation", w.generationmodel);
        } else if (w.generationfromfile == 1) {
            text +=
                prefix + "generation G(x) from file :" + BareNameOf(panel, generationBox, FILEKIND_GENERATION) + "\n";
        }
    } else if (w.generationspecified == 0) {
        // The file of the working point where the panel's box shows none (the second panel's box
        // is filled only when the panel was opened): a reload must find the spectrum.
        std::string spectrum = BareNameOf(panel, spectrumBox, FILEKIND_SPECTRUM);
        if (spectrum.empty()) spectrum = w.spectrumfilename;
        text += prefix + "incident illumination specified\n";
        if (w.spectrumfromfile == 0) {
            text += prefix + "incident spectrum from model\n";
            AppendModel(text, prefix + "spectrum", w.spectrummodel);
        } else if (w.spectrumfromfile == 1) {
            // An empty name leaves a line that ends at the colon, which NameAfterColon reads back
            // as an empty name.
            text += prefix + "incident spectrum from file :" + spectrum + "\n";
        }
    }
    return text;
}

// Writes into a file the caller has opened and must close. A negative handle is ignored, and write
// errors are not passed on; SaveWP2File is the route that reports them.
void SaveWP2InFile(int file, int withHeader) {
    if (file < 0) return;
    if (withHeader != 0) WriteCommentLinesInFile(file, "Second work point settings file");
    ui::WriteFile(file, WP2Text());
}

// Builds the file beside its target: the old content is replaced only by Commit, after header and
// settings were written without failure. The header is written only when withHeader is nonzero.
int SaveWP2File(const std::string& path, int withHeader) {
    ui::AtomicFile file;
    if (file.Open(path) != 0) {
        VELDOErrorMessage(kSaveTitle, "Unable to open file " + path);
        return -1;
    }
    file.RefuseNonFiniteNumbers();
    if (withHeader != 0 && WriteCommentLinesInFile(file.handle(), "Second work point settings file") != 0)
        file.MarkFailed("comment header");
    // WP2Text is not called after a failed header, so `secondwp` is not refreshed in that case.
    if (!file.failed()) file.Write(WP2Text());
    if (file.failed() || file.Commit() != 0) {
        file.Abandon();
        VELDOErrorMessage(kSaveTitle, "Unable to write file " + path + "\n" + file.error());
        return -1;
    }
    return 0;
}

// The file is read and parsed as a whole before the first setting is applied, so a nonzero read
// status returns with panel and working point unchanged. After that the lines are applied, the
// files they name are looked for, and the illumination or generation is brought up to date.
int SetWP2FromFile(const std::string& path) {
    std::string full;
    CheckVELDOPaths(&full, nullptr, path, FILEKIND_SECOND_WORKPOINT);
    std::vector<WP2Line> lines;
    const int status = ReadWP2File(full, lines);
    if (status != 0) return status;
    ApplyWP2Lines(lines);
    // A shared flag, set after the lines because they may have named new files. When a file is
    // missing the settings stay applied, but the update below is skipped and the result is 0.
    AllFilesFound = CanAllFilesBeFound(1);
    if (AllFilesFound == 0) return 0;
    // The cut-off wavelengths belong to incident illumination, so their dimming is renewed only
    // when G(x) is not specified.
    if (secondwp.generationspecified == 0)
        DimCutoffWavelength(secondwppanelhandle, SECONDWPPANEL_CUTOFF, ui::EVENT_COMMIT, nullptr, 1, -3);
    return SpecifyIlluminationOrGeneration(secondwppanelhandle, SECONDWPPANEL_GENERATION_MODE, ui::EVENT_COMMIT,
                                           nullptr, 0, -3);
}

int SaveWP2Settings(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_LEFT_CLICK) return 0;
    ui::FileDialog d;
    d.directory = VELDO_DEFINITION_DIRECTORY;
    d.defaultSpec = "*.wp2";
    d.typeList = "*.wp2";
    d.title = "Select a file to save the VELDO second work point settings";
    d.mode = ui::FILE_SAVE;
    d.allowMakeDirectory = true;
    std::string path;
    // A cancelled dialog does nothing, and the outcome of the save is not returned: the callback
    // gives 0 either way, as LoadWP2Settings does.
    if (ui::FileSelectPopup(d, path) > 0) SaveWP2File(path, 1);
    return 0;
}

int LoadWP2Settings(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_LEFT_CLICK) return 0;
    ui::FileDialog d;
    d.directory = VELDO_DEFINITION_DIRECTORY;
    d.defaultSpec = "*.wp2";
    d.typeList = "*.wp2";
    d.title = "Select a file with a VELDO second workpoint list";
    d.mode = ui::FILE_LOAD;
    d.allowMakeDirectory = true;
    std::string path;
    if (ui::FileSelectPopup(d, path) > 0) SetWP2FromFile(path);
    return 0;
}

void RegisterSecondWorkpointFileCallbacks() {
    ui::RegisterControlCallback("SaveWP2Settings", SaveWP2Settings);
    ui::RegisterControlCallback("LoadWP2Settings", LoadWP2Settings);
    // Scripts reach the loader through this pointer, so a script and the load button run the same
    // function. Until this registration has run, the pointer does not lead here.
    scriptSettingsLoaders.secondWorkpoint = SetWP2FromFile;
}
