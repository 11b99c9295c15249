/*
 * Carries out a script's save commands for settings, results, script vectors, graphs and script
 * variables. ProcessSaveCommand splits the argument into words, takes the first as the group,
 * looks the second up in a keyword table and works out the path once the file kind is known. The
 * text files written here pass through WriteWhole, where a callback fills an open ui::AtomicFile
 * that is committed when nothing failed; images and some settings files are left to routines that
 * take the path themselves. Results come from global calculation data, so
 * NoteScriptCalculationRefused has to be told the outcome of a calculation before its results are
 * saved.
 */
#include "script/save_command.h"

#include <array>
#include <functional>
#include <vector>

#include "batch/batch_settings_panel.h"
#include "batch/recresult_panel.h"
#include "batch/recorder_codes.h"
#include "batch/recording_files.h"
#include "datafiles/paths.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_acpanel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/ids_gradingpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_qepanel.h"
#include "model/ids_recresultpanel.h"
#include "model/line_writer.h"
#include "model/panels.h"
#include "problemfiles/definition_file.h"
#include "results/profile_writers.h"
#include "results/writers.h"
#include "script/load_command.h"
#include "script/script_display.h"
#include "script/script_state.h"
#include "script/script_text.h"
#include "script/settings_loaders.h"
#include "script/script_files.h"
#include "ui/atomic_file.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/offscreen.h"
#include "ui/ui.h"

namespace {

constexpr const char* SAVE_TITLE = "Error whilst processing save command in script";
constexpr const char* VECTORS_TITLE = "Script vectors not saved";

// A result writer in the caller's-file mode.
using Writer = std::function<int(int file)>;

// One row per result word. The writer gets the handle of a file that is already open and returns a
// negative number on failure; fileKind goes to CheckVELDOPaths when the path is built, and `what`
// is used in messages alone.
struct ResultKind {
    const char* keyword;
    int fileKind;
    Writer writer;  // empty: not available yet
    const char* what;
};

// The table is a local static, built at the first call and kept until the program ends, so the
// pointers FindKind returns into it stay valid. Rows are tried from the top and the first match
// wins, which makes their order matter as soon as one word could match two keywords.
const std::array<ResultKind, 9>& ResultKinds() {
    static const std::array<ResultKind, 9> kinds{{
        {"eb", FILEKIND_EB_RESULT, [](int f) { return eb_naar_file(WRITER_CALLER_FILE, f, &currentCalcVars, nullptr); },
         "The energy-band result file"},
        {"genrec", FILEKIND_GEN_RESULT,
         [](int f) {
             return WriteGenerationProfiles(WRITER_CALLER_FILE, f, GENERATION_OUTPUT_TABLE,
                                            PROFILE_GENERATION_RECOMBINATION);
         },
         "The generation and recombination result file"},
        {"gr", FILEKIND_GEN_RESULT,
         [](int f) {
             return WriteGenerationProfiles(WRITER_CALLER_FILE, f, GENERATION_OUTPUT_TABLE,
                                            PROFILE_GENERATION_RECOMBINATION);
         },
         "The generation and recombination result file"},
        {"VELDOgenerationfile", FILEKIND_GENERATION,
         [](int f) {
             // The same profiles as for "gr", but in the two-column form and under the generation
             // file kind, so that the path is worked out as for that kind.
             return WriteGenerationProfiles(WRITER_CALLER_FILE, f, GENERATION_OUTPUT_TWO_COLUMN,
                                            PROFILE_GENERATION_RECOMBINATION);
         },
         "The generation file"},
        {"ac", FILEKIND_AC_RESULT, [](int f) { return ac_naar_file(WRITER_CALLER_FILE, f, &currentCalcVars, nullptr); },
         "The AC result file"},
        {"iv", FILEKIND_IV_RESULT, [](int f) { return iv_naar_file(WRITER_CALLER_FILE, f); }, "I-V"},
        {"cv", FILEKIND_CV_RESULT, [](int f) { return cv_naar_file(WRITER_CALLER_FILE, f); }, "C-V"},
        {"cf", FILEKIND_CF_RESULT, [](int f) { return cf_naar_file(WRITER_CALLER_FILE, f); }, "C-f"},
        {"qe", FILEKIND_QE_RESULT, [](int f) { return qe_naar_file(WRITER_CALLER_FILE, f); }, "QE"},
    }};
    return kinds;
}

// A row for each settings word. ProcessSaveCommand branches on fileKind, so two words with the
// same kind, as "allveldo" and "veldo", do exactly the same. `what` names the writer in the
// message given when its function pointer in scriptSettingsLoaders is null.
struct SettingKind {
    const char* keyword;
    int fileKind;
    const char* what;  // nullptr: the definition file, written here
};

constexpr std::array<SettingKind, 6> SETTING_KINDS{{
    {"definition", FILEKIND_DEFINITION, nullptr},
    {"action", FILEKIND_ACTION, "The action list writer"},
    {"batch", FILEKIND_BATCH_SETTINGS, "The batch settings writer"},
    {"record", FILEKIND_RECORDER_SETTINGS, "The recorder settings writer"},
    {"allveldo", FILEKIND_ALL_SETTINGS, "The all-settings writer"},
    {"veldo", FILEKIND_ALL_SETTINGS, "The all-settings writer"},
}};

// The file kind must differ from row to row, because ProcessSaveScriptvectors is handed the kind
// and not the row, and searches the table again with it. The null `columns` of the grading row
// must never be joined to a string; the grading branch there takes its titles from ORIGINS
// instead.
struct VectorKind {
    const char* keyword;
    int fileKind;
    const char* text;     // the "Input filetype" text
    const char* columns;  // the column titles (grading files: by origin)
};

constexpr std::array<VectorKind, 5> VECTOR_KINDS{{
    {"asVELDOgradingfile", FILEKIND_GRADING, "grading file", nullptr},
    {"asVELDOabsorptionfile", FILEKIND_ABSORPTION, "absorption file", "wavelength(nm)\tabsorption constant (1/m)"},
    {"asVELDOfilterfile", FILEKIND_FILTER, "filter file", "wavelength(nm)\tR or T (%%)"},
    {"asVELDOoptcapt_n_file", FILEKIND_OPTCAPT_ELECTRONS, "optical capture (electrons) file",
     "wavelength(nm)\tsigma_n (m2)"},
    {"asVELDOoptcapt_p_file", FILEKIND_OPTCAPT_HOLES, "optical capture (holes) file", "wavelength(nm)\tsigma_p (m2)"},
}};

struct Origin {
    const char* keyword;
    const char* text;     // "Grading as a function of" text
    const char* columns;  // abscissa title
};
// The position of a row is the grading origin number that ScriptGradingOriginOf returns and
// ProcessSaveScriptvectors uses as an index, so reordering the rows changes the meaning of that
// number. In the texts \xB5 is one byte, the micro sign in Latin-1; the escape ends there because
// the m after it is not a hexadecimal digit.
constexpr std::array<Origin, 3> ORIGINS{{
    {"grading(compo", "composition y", "composition y"},
    {"grading(abs_pos", "absolute position x (\xB5m)", "position x (\xB5m)"},
    {"grading(rel_pos", "relative position x/d", "relative position x/d"},
}};

// Returns the address of the matching element itself, not of a copy, so the table must outlive the
// pointer; the tables searched here are static. The return type follows from the element type,
// which lets one function serve all the row types. A word without a match gives nullptr, which the
// caller has to test.
template <typename Kinds>
auto FindKind(const Kinds& kinds, const std::string& word) -> decltype(&kinds[0]) {
    for (const auto& k : kinds)
        if (BeginsWithKeyword(word, k.keyword)) return &k;
    return nullptr;
}

// Writes a file whole through `write`, which fills the open file and returns 0 (or -1 after
// reporting why nothing is to be written). A file that cannot be made or written is reported
// under `title` as "Unable to open file" or "Unable to write file" with the path.
int WriteWhole(const char* title, const std::string& first, const std::string& path,
               const std::function<int(ui::AtomicFile&)>& write) {
    ui::AtomicFile file;
    if (file.Open(path) < 0) {
        VELDOErrorMessage(title, first + "Unable to open file " + path);
        return -1;
    }
    if (write(file) < 0) return -1;  // the destructor removes the temporary file
    // The callbacks note a write error with MarkFailed and may still return 0, so such an error
    // comes to light here. The || then skips Commit, and the incomplete file is not put in place
    // under its final name.
    if (file.failed() || file.Commit() < 0) {
        VELDOErrorMessage(title, first + "Unable to write file " + path + "\n" + file.error());
        return -1;
    }
    return 0;
}

// A line written through the file's handle, its failure recorded.
void Line(ui::AtomicFile& file, const std::string& text) {
    WriteLine_RTE_dependent(file.handle(), text);
    if (ui::GetFmtIOError() != ui::FMT_IO_OK) file.MarkFailed(ui::GetFmtIOErrorString(ui::GetFmtIOError()));
}

// A result file: the output header, then the writer. A writer with nothing to write has reported
// so; one that writes nothing at all is reported here. Either way no file is made.
bool calculationRefused = false;

int SaveResult(const ResultKind& kind, const std::string& first, const std::string& path, const std::string& header) {
    if (!kind.writer) return ScriptFileKindNotAvailable(SAVE_TITLE, first + kind.what);
    // After a refused calculation the global results are still those of an earlier one and would
    // be saved as if they were new. The test comes before WriteWhole, so a file already present
    // under this path stays as it is.
    if (calculationRefused) {
        VELDOErrorMessage(SAVE_TITLE, first + "The last calculation was refused and made no results; those shown "
                                              "are an earlier calculation's: nothing was saved");
        return -1;
    }
    return WriteWhole(SAVE_TITLE, first, path, [&](ui::AtomicFile& file) {
        Line(file, header);
        long before = 0;
        long after = 0;
        // The position is taken after the header, so the header does not count as results. If the
        // header ends at position 120 and the writer adds nothing, both positions are 120 and the
        // save is given up; with a single byte more the file is kept.
        ui::GetFilePosition(file.handle(), before);
        if (kind.writer(file.handle()) < 0) {
            // A negative return has two meanings. With a formatted-output error pending the file
            // is marked failed and WriteWhole reports it; without one the writer has already told
            // the user why there is nothing to save, and -1 ends the save without a second
            // message.
            if (ui::GetFmtIOError() != ui::FMT_IO_OK)
                file.MarkFailed(ui::GetFmtIOErrorString(ui::GetFmtIOError()));
            else
                return -1;
        }
        ui::GetFilePosition(file.handle(), after);
        // A failed write can also leave the position unchanged, so the failure is ruled out first;
        // otherwise a full disk would be reported as a lack of results.
        if (!file.failed() && after == before) {
            VELDOErrorMessage(SAVE_TITLE, first + "No " + std::string(kind.what) + " results: nothing to save");
            return -1;
        }
        return 0;
    });
}

// The recording, one table per record type in the order of the recorded-results panel: the types
// whose switches are on there, or, without that panel, every type the recording holds.
int SaveRecording(const std::string& first, const std::string& path, const std::string& header) {
    RecordingResults& r = resultsofrecording;
    // An empty recording opens no file here: record_naar_file is called with handle -1, and its
    // outcome is reduced to 0 or -1.
    if (r.stepcount <= 0 || r.firstrecord == nullptr)
        return record_naar_file(WRITER_CALLER_FILE, -1, 0, &r) < 0 ? -1 : 0;
    return WriteWhole(SAVE_TITLE, first, path, [&](ui::AtomicFile& file) {
        Line(file, header);
        // A type that fails does not stop the loop, but it marks the whole file as failed, so
        // WriteWhole commits either all the chosen tables or none.
        for (int type : RECORDING_TYPE_ORDER) {
            if (!RecordingWritesType(r, type)) continue;
            if (record_naar_file(WRITER_CALLER_FILE, file.handle(), type, &r) < 0)
                file.MarkFailed(ui::GetFmtIOErrorString(ui::GetFmtIOError()));
        }
        return 0;
    });
}

}  // namespace

int ScriptGradingOriginOf(const std::string& level) {
    for (std::size_t i = 0; i < ORIGINS.size(); ++i)
        if (BeginsWithKeyword(level, ORIGINS[i].keyword)) return static_cast<int>(i);
    return GRADING_ORIGIN_NONE;
}

// Takes an optional prefix of two slot letters and a space off the value. "uv out.txt" sets the
// slots of u and v, leaves "out.txt" and returns 0. "out.txt" has no space in third place, so it
// stays whole, the slots are 0 and 1 and the result is -1, with which the caller can go on. An
// unknown letter gives -2 with the value unchanged; a slot may then be negative and must not be
// used as an index.
int ProcessSaveScriptvectorsValue(std::string& value, int& abscissa, int& ordinate) {
    int result = -1;
    abscissa = 0;
    ordinate = 1;
    if (value.size() >= 3 && value[2] == ' ') {
        abscissa = GetSCRmode(value[0]);
        ordinate = GetSCRmode(value[1]);
        if (abscissa < 0 || ordinate < 0) return -2;
        value.erase(0, 3);
        result = 0;
    }
    // The length test limits the replacement to the bare word "filename"; a name such as
    // "filename2.txt" is kept literally. As the prefix has gone by now, "xy filename" is replaced
    // too.
    if (value.size() == 8 && BeginsWithKeyword(value, "filename")) value = ScriptFileName(theScript);
    return result;
}

// Builds the whole text in memory and opens the file last, so a refused request touches nothing on
// disk. Both slot numbers index arrays without a check and must be valid on entry. A file kind
// that is not in VECTOR_KINDS returns -1 without a message. Vectors of length 0 give a file with
// headings and no rows.
int ProcessSaveScriptvectors(int abscissa, int ordinate, const std::string& path, int fileKind, int gradingOrigin) {
    const ScriptState& s = theScript;
    const auto a = static_cast<std::size_t>(abscissa);
    const auto o = static_cast<std::size_t>(ordinate);
    if (s.dimension[a] != s.dimension[o]) {
        VELDOErrorMessage(VECTORS_TITLE,
                          ui::Format("The length of the abscissa %s is %i; of the ordinate vector %s it is %i; these "
                                     "should have equal length!",
                                     SCRname[a], s.dimension[a], SCRname[o], s.dimension[o]));
        return -1;
    }
    const VectorKind* kind = nullptr;
    for (const VectorKind& k : VECTOR_KINDS)
        if (k.fileKind == fileKind) kind = &k;
    if (kind == nullptr) return -1;
    const bool grading = fileKind == FILEKIND_GRADING;
    // Origins 0 to 2 pass, the rows of ORIGINS. The check must stay ahead of the indexing below,
    // since a word that was not recognised arrives here as GRADING_ORIGIN_NONE. For the other file
    // kinds the origin is ignored.
    if (grading && (gradingOrigin < 0 || gradingOrigin >= static_cast<int>(ORIGINS.size()))) {
        VELDOErrorMessage(VECTORS_TITLE, "Grading origin (y or x or x/d) not recognised\nNo file written: " + path);
        return -1;
    }
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    // The month comes first in this call, while the text below prints the day first; mixing up the
    // two orders would go unnoticed on dates like 5 May.
    ui::GetSystemDate(month, day, year);
    ui::GetSystemTime(hours, minutes, seconds);
    std::string text = VERSION + "\nVELDO input file created by the script\nScript name\t" + s.scriptname + "\n\n" +
                       ui::Format(
                           "This input file was created at\t%i[w2p0]-%i[w2p0]-%i[w4p0] at "
                           "%i[w2p0]:%i[w2p0]:%i[w2p0]\n\n",
                           day, month, year, hours, minutes, seconds) +
                       "Input filetype\t" + kind->text + "\n";
    if (grading) {
        const Origin& origin = ORIGINS[static_cast<std::size_t>(gradingOrigin)];
        // In a grading file the second column is headed by the name the script gave to the
        // ordinate vector; the other kinds have fixed titles.
        text += std::string("Grading as a function of\t") + origin.text + "\n\n" + origin.columns + "\t" + s.name[o] +
                "\n\n";
    } else {
        text += std::string("\n") + kind->columns + "\n\n";
    }
    // The length of the abscissa serves for both vectors, which the comparison at the top of the
    // function allows.
    for (int i = 0; i < s.dimension[a]; ++i) {
        const auto k = static_cast<std::size_t>(i);
        text += ui::Format("%f[w13p6]\t%f[w16p8e2]\n", s.svector[a][k], s.svector[o][k]);
    }
    return WriteWhole(VECTORS_TITLE, "", path, [&](ui::AtomicFile& file) { return file.Write(text); });
}

namespace {

// The graphs a script saves: the panel by its word at level 1, the graph by its word at level 2
// (and, on the ac panel, "amplitude" or "phase" at level 3); "whole" saves the whole panel.
struct GraphWord {
    const char* word;
    // Must not be 0, because SaveGraph uses 0 both for the whole panel and for a graph not found.
    int control;
    int phaseControl = 0;  // the ac panel: the graph of "phase" (`control` is that of "amplitude")
};
struct GraphPanel {
    const char* word;
    // A pointer to the handle variable and not its value: the table is filled once, while the
    // handle is read at the moment of saving and may have changed since. The address also tells
    // SaveGraph which panel it has.
    const int* handle;
    std::vector<GraphWord> graphs;
};

const std::vector<GraphPanel>& GraphPanels() {
    static const std::vector<GraphPanel> panels{
        {"eb",
         &ebpanelhandle,
         {{"energybands", EBPANEL_BANDS},
          {"carrierdensities", EBPANEL_DENSITIES},
          {"currents", EBPANEL_CURRENTS},
          {"ftraps", EBPANEL_OCCUPATIONS}}},
        {"ac", &acpanelhandle, {{"currents", ACPANEL_GRAPH_3, ACPANEL_GRAPH_1}, {"potentials", ACPANEL_GRAPH_4, ACPANEL_GRAPH_2}}},
        {"genrec", &generationpanelhandle, {{"genrec", GENERATIONPANEL_GENERATION}, {"ftraps", GENERATIONPANEL_OCCUPATIONS}}},
        {"iv", &ivpanelhandle, {{"iv", IVPANEL_GRAPH}, {"recombination", IVPANEL_RECOMBINATION_GRAPH}}},
        {"cv",
         &cvpanelhandle,
         {{"cv", CVPANEL_CAPACITANCE},
          {"gv", CVPANEL_CONDUCTANCE},
          {"Mott-Schottky", CVPANEL_MOTT_SCHOTTKY},
          {"dopingprofile", CVPANEL_DOPING}}},
        {"cf",
         &cfpanelhandle,
         {{"cf", CFPANEL_CAPACITANCE},
          {"gf", CFPANEL_CONDUCTANCE},
          {"Nyquist", CFPANEL_NYQUIST},
          {"G(f)/f-f", CFPANEL_CONDUCTANCE_OVER_OMEGA}}},
        {"qe", &qepanelhandle, {{"qe", QEPANEL_GRAPH}}},
        {"grading", &gradingpanelhandle, {{"grading", GRADINGPANEL_GRAPH}}},
        {"record", &recresultpanelhandle, {{"result", RECRESULTPANEL_GRAPH}}},
    };
    return panels;
}

// "save graph <panel> <graph> [amplitude|phase] <file>": a PNG file of the graph with its label, or
// of the whole panel, in the results directory under exactly the name given.
int SaveGraph(const std::array<std::string, 4>& parts, const std::string& value, const std::string& first) {
    const auto fail = [&](const std::string& reason) {
        VELDOErrorMessage(SAVE_TITLE, first + reason);
        return -1;
    };
    const GraphPanel* panel = nullptr;
    for (const GraphPanel& p : GraphPanels())
        if (panel == nullptr && BeginsWithKeyword(parts[1], p.word)) panel = &p;
    if (panel == nullptr) return fail("No graph panel recognised in " + parts[1] + "\nNo image written");
    // The recorded-results panel is prepared before its handle is read for the image below.
    if (panel->handle == &recresultpanelhandle) PrepareRecresultpanel();
    int control = 0;  // the whole panel
    if (!BeginsWithKeyword(parts[2], "whole")) {
        // The first matching word that yields a control wins. On the ac panel a second control is
        // present, so the next word decides: "currents" with "phase" gives ACPANEL_GRAPH_1, with
        // "amplitude" ACPANEL_GRAPH_3. With neither, control stays 0 and the command fails instead
        // of saving the whole panel.
        for (const GraphWord& g : panel->graphs) {
            if (control != 0 || !BeginsWithKeyword(parts[2], g.word)) continue;
            if (g.phaseControl == 0) control = g.control;
            else if (BeginsWithKeyword(parts[3], "amplitude")) control = g.control;
            else if (BeginsWithKeyword(parts[3], "phase")) control = g.phaseControl;
        }
        if (control == 0) return fail("No graph recognised in " + parts[2] + " " + parts[3] + "\nNo image written");
    }
    std::string path;
    CheckVELDOPaths(&path, nullptr, value, FILEKIND_IMAGE);
    if (path.empty()) return fail("No file name given");
    const int status = control == 0 ? ui::SavePanelImage(*panel->handle, path, ui::IMAGE_PNG)
                                    : ui::SaveCtrlImage(*panel->handle, control, path, ui::IMAGE_PNG);
    // Tested ahead of the general failure so that the user learns that a single graph would still
    // work without a display.
    if (status == ui::UI_ERR_NO_PICTURE)
        return fail("Without a display only a single graph can be drawn, not a whole panel\nNo image written: " + path);
    if (status < 0) return fail("Unable to write the image file " + path + "\nNo image written");
    return 0;
}

}  // namespace

// The flag holds until the next call, so it has to be cleared with false after a calculation that
// did succeed. It blocks SaveResult alone; recordings, settings, vectors and graphs are saved
// regardless.
void NoteScriptCalculationRefused(bool refused) { calculationRefused = refused; }

// Returns 0 on success and -1 on failure. `header` goes into result and recording files, and
// `script` serves the variable dump; the vectors and the "filename" word are read from theScript
// instead. The messages quote `value` unchanged, while the working copy `name` may lose its slot
// letters.
int ProcessSaveCommand(const std::string& argument, const std::string& value, const std::string& header,
                       ScriptState* script) {
    std::array<std::string, 4> parts;
    DecomposeScriptArgument(argument, parts);
    const std::string first = "Script command: save " + argument + " " + value + "\n";
    const auto fail = [&](const std::string& reason) {
        VELDOErrorMessage(SAVE_TITLE, first + reason);
        return -1;
    };
    std::string name = value;
    int abscissa = 0;
    int ordinate = 1;
    const bool vectors = BeginsWithKeyword(parts[0], "scriptvector");
    if (vectors) {
        const int pair = ProcessSaveScriptvectorsValue(name, abscissa, ordinate);
        if (pair == -2) return fail("no valid scriptvector (should be like 'xy', or 'uv')");
        // A missing slot pair is only a warning: the defaults 0 and 1 are already set and the save
        // goes on.
        if (pair == -1)
            VELDOErrorMessage(SAVE_TITLE, first + "Warning: no scriptvectors specified; (xvector, yvector) assumed");
    }
    std::string path;
    // The value 1 means that the path must still be built from `name`. After any other
    // non-negative outcome the path from PickFileFromFilenamelistFile is used as it stands. Graphs
    // and script variables skip this step and take their path from `value`.
    int listed = 1;
    if (BeginsWithKeyword(parts[0], "setting") || BeginsWithKeyword(parts[0], "result") || vectors) {
        listed = PickFileFromFilenamelistFile("save", argument, name, parts[2], path);
        if (listed < 0) return -1;
    }
    // Called in each branch after the kind is found, because CheckVELDOPaths needs the file kind.
    // False means that the path is empty, whichever way it was obtained.
    const auto place = [&](int fileKind) {
        if (listed == 1) CheckVELDOPaths(&path, nullptr, name, fileKind);
        return !path.empty();
    };
    const std::string kindWord = "File kind not recognised: " + parts[1];

    if (BeginsWithKeyword(parts[0], "setting")) {
        const SettingKind* kind = FindKind(SETTING_KINDS, parts[1]);
        if (kind == nullptr) return fail(kindWord);
        // With a null function pointer this branch is passed over and the command ends at the "not
        // available" message further down; the all-settings branch works alike.
        if (kind->fileKind == FILEKIND_ACTION && scriptSettingsLoaders.saveActionList != nullptr) {
            // The action list as the script saves it: without the comment header.
            if (!place(kind->fileKind)) return fail("No file name given");
            return WriteWhole(SAVE_TITLE, first, path, [](ui::AtomicFile& file) {
                scriptSettingsLoaders.saveActionList(file.handle(), 0);
                if (ui::GetFmtIOError() != ui::FMT_IO_OK) file.MarkFailed(ui::GetFmtIOErrorString(ui::GetFmtIOError()));
                return 0;
            });
        }
        // SaveBatchSettingsFile receives the path and not a handle, so WriteWhole plays no part
        // here, nor for the all-settings and recorder files.
        if (kind->fileKind == FILEKIND_BATCH_SETTINGS) {
            if (!place(kind->fileKind)) return fail("No file name given");
            return SaveBatchSettingsFile(path, 0, SAVE_TITLE) < 0 ? -1 : 0;
        }
        if (kind->fileKind == FILEKIND_ALL_SETTINGS && scriptSettingsLoaders.saveAllSettings != nullptr) {
            if (!place(kind->fileKind)) return fail("No file name given");
            return scriptSettingsLoaders.saveAllSettings(path, SAVE_TITLE) < 0 ? -1 : 0;
        }
        if (kind->fileKind == FILEKIND_RECORDER_SETTINGS) {
            if (!place(kind->fileKind)) return fail("No file name given");
            return SaveRecordSettingsFile(path, 0, SAVE_TITLE) < 0 ? -1 : 0;
        }
        // The definition kind has a null `what` and goes on to be written below; a kind whose
        // writer is not installed stops here.
        if (kind->what != nullptr) return ScriptFileKindNotAvailable(SAVE_TITLE, first + kind->what);
        if (!place(kind->fileKind)) return fail("No file name given");
        // No problem is loaded (a refused definition file, say): a save would replace a good file
        // by one without layers, which no load takes.
        if (zonnecel.numberoflayers < 1) return fail("The cell has no layers (no problem is loaded): nothing was saved");
        return WriteWhole(SAVE_TITLE, first, path, [](ui::AtomicFile& file) {
            if (SaveDefinitionFile(file.handle()) < 0) file.MarkFailed("a line could not be written");
            return 0;
        });
    }
    if (BeginsWithKeyword(parts[0], "result")) {
        // "record" has no row in ResultKinds, since a recording is written as several tables and
        // not by one writer, so it is tested before the lookup.
        if (BeginsWithKeyword(parts[1], "record")) {
            if (!place(FILEKIND_RECORDER_RESULTS)) return fail("No file name given");
            return SaveRecording(first, path, header);
        }
        const ResultKind* kind = FindKind(ResultKinds(), parts[1]);
        if (kind == nullptr) return fail(kindWord);
        if (!place(kind->fileKind)) return fail("No file name given");
        return SaveResult(*kind, first, path, header);
    }
    if (vectors) {
        const VectorKind* kind = FindKind(VECTOR_KINDS, parts[1]);
        if (kind == nullptr) {
            VELDOErrorMessage("Error in script command: save scriptvector asVELDO...file ...",
                              "No valid filetype recognised in " + parts[1] +
                                  "\n(should be gradingfile, absorptionfile or filterfile)");
            return -1;
        }
        // When the path came from a file name list, the third word has served for that choice and
        // the grading origin is one word further on; otherwise it is the third word itself.
        const int origin = ScriptGradingOriginOf(listed == 0 ? parts[3] : parts[2]);
        if (!place(kind->fileKind)) return fail("No file name given");
        return ProcessSaveScriptvectors(abscissa, ordinate, path, kind->fileKind, origin);
    }
    if (BeginsWithKeyword(parts[0], "graph")) return SaveGraph(parts, value, first);
    if (BeginsWithKeyword(parts[0], "scriptvar")) {
        CheckVELDOPaths(&path, nullptr, value, FILEKIND_SCRIPT_DUMP);
        if (path.empty()) return fail("No file name given");
        return WriteWhole(SAVE_TITLE, first, path, [&](ui::AtomicFile& file) {
            ShowScriptVariables(script, file.handle(), 0);
            if (ui::GetFmtIOError() != ui::FMT_IO_OK) file.MarkFailed(ui::GetFmtIOErrorString(ui::GetFmtIOError()));
            return 0;
        });
    }
    return fail("Command not recognised");
}
