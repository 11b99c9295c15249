/*
 * Saves and loads six groups of settings as framed sections of one text file. The load path reads
 * the file whole, frames it against the table SECTIONS, then copies each section to a temporary
 * file and hands that name to the section's own loader. The save path writes markers and contents
 * in a fixed order into an atomic file that is committed only when nothing failed. Both paths end
 * by storing the file's name in the shared working point `wp`. The panel callbacks and the script
 * hooks are thin callers of these two paths.
 */
#include "app/all_settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/action_list.h"
#include "app/action_panel.h"
#include "app/comment_header_panel.h"
#include "app/general_settings.h"
#include "batch/batch_settings_file.h"
#include "batch/batch_settings_panel.h"
#include "batch/recorder_codes.h"
#include "control/workpoint_panel.h"
#include "datafiles/paths.h"
#include "fitting/settings_file.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/input_set.h"
#include "model/line_writer.h"
#include "model/meta_mode.h"
#include "model/panels.h"
#include "model/remarks.h"
#include "model/workpoint.h"
#include "problemfiles/definition_file.h"
#include "problemfiles/definition_panel.h"
#include "script/settings_loaders.h"
#include "ui/atomic_file.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

constexpr const char* READ_TITLE = "Error whilst reading all VELDO settings";
constexpr const char* SAVE_TITLE = "Error during saving all veldo settings";
// The action panel's display of the all-settings file's name.
constexpr int ACTIEPANEL_ALL_SETTINGS_NAME = 7;
// The longest line a section may hold (bytes), and the largest file taken.
constexpr long FILE_LIMIT = 64L * 1024 * 1024;

// Gives the cell panel's load callback the signature that SECTIONS needs. The callback takes its
// name through a non-const void pointer, so the path is copied into a writable buffer with its own
// NUL. The result is 0 whatever the callback did.
int LoadDefinitionSection(const std::string& path) {
    std::vector<char> data(path.begin(), path.end());
    data.push_back('\0');
    Laad_data_uit_file(cellpanelhandle, CELLPANEL_LOAD, ui::EVENT_COMMIT, data.data(), 0, 0);
    return 0;
}

// One row of the section table. The markers are compared as case-blind prefixes of a line, and
// `temporary` is a bare name that CheckVELDOPaths turns into a path with the help of `fileKind`.
struct Section {
    const char* begin;
    const char* end;
    const char* temporary;
    int fileKind;
    int (*loader)(const std::string& path);
    const char* what;  // the section in messages
};

// The markers must stay in step with the literals written by SaveAllVELDOSettingsInFile. Case may
// differ: "general veldo" here matches the "general VELDO" that is written. The order of the rows
// does not set the order of loading, which follows the file.
const std::array<Section, 6> SECTIONS{{
    {">> begin of problem definition file", ">> end of problem definition file", "temporary definition file.def",
     FILEKIND_DEFINITION, LoadDefinitionSection, "problem definition"},
    {">> begin of action list file", ">> end of action list file", "temporary action list file.act", FILEKIND_ACTION,
     SetActionPanelFromFile, "action list"},
    {">> begin of batch settings file", ">> end of batch settings file", "temporary batch settings file.sbf",
     FILEKIND_BATCH_SETTINGS, SetBatchFromFile, "batch settings"},
    {">> begin of recorder settings file", ">> end of recorder settings file", "temporary recorder settings file.srf",
     FILEKIND_RECORDER_SETTINGS, SetRecordFromFile, "recorder settings"},
    {">> begin of curve fitting settings file", ">> end of curve fitting settings file",
     "temporary curve fitting settings file.scf", FILEKIND_CURVEFIT_SETTINGS, SetCurveFittingFromFile,
     "curve fitting settings"},
    {">> begin of general veldo settings file", ">> end of general veldo settings file",
     "temporary general VELDO settings file.def", FILEKIND_ALL_SETTINGS, SetGeneralVELDOSettingsFromFile,
     "general VELDO settings"},
}};

// Text behind the marker is ignored, but a blank in front of it makes the line ordinary content.
// The casts matter because std::tolower is undefined for negative char values.
bool BeginsWith(const std::string& line, std::string_view marker) {
    if (line.size() < marker.size()) return false;
    for (std::size_t i = 0; i < marker.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(marker[i])))
            return false;
    return true;
}

// The result is an index into SECTIONS, or -1 for a line that begins no section.
int SectionOf(const std::string& line) {
    for (std::size_t s = 0; s < SECTIONS.size(); ++s)
        if (BeginsWith(line, SECTIONS[s].begin)) return static_cast<int>(s);
    return -1;
}

// A framed section: its kind and the lines from the one after the begin marker to its end marker.
struct Framed {
    // -1 marks that no section is open; FrameOf relies on this default when it resets its state.
    int section = -1;
    std::size_t first = 0;
    std::size_t last = 0;  // the end marker's line
};

// Reads the file's lines whole; false with `why` when a line is too long or holds a NUL byte.
bool ReadLines(const std::string& path, std::vector<std::string>& lines, std::string& why) {
    // Binary mode hands the bytes over as stored, so line ends and NUL bytes reach
    // SplitSettingsLines untranslated.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "the file cannot be opened";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return SplitSettingsLines(buffer.str(), lines, why);
}

// The sections of the file in order; false with `why` naming the section whose end marker does
// not come before the next begin marker or the end of the file.
bool FrameOf(const std::vector<std::string>& lines, std::vector<Framed>& framed, std::string& why) {
    // `open` is the whole state of the scan: its section is -1 between sections, where lines that
    // begin no section, stray end markers included, are skipped.
    Framed open;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int begins = SectionOf(lines[n]);
        if (open.section >= 0) {
            // Only the end marker of the open section closes it. The end marker of another kind
            // counts as content.
            if (BeginsWith(lines[n], SECTIONS[static_cast<std::size_t>(open.section)].end)) {
                open.last = n;
                framed.push_back(open);
                open = Framed{};
                continue;
            }
            if (begins < 0) continue;
            // A begin marker inside an open section refuses the file, even one of the same kind.
            // The index is raised by one because the message counts lines from 1.
            why = std::string("The ") + SECTIONS[static_cast<std::size_t>(open.section)].what +
                  " section has no end marker before line " + std::to_string(n + 1);
            return false;
        }
        if (begins >= 0) {
            open.section = begins;
            open.first = n + 1;
        }
    }
    // The lines ran out with a section still open, as in a file that was cut off.
    if (open.section >= 0) {
        why =
            std::string("The ") + SECTIONS[static_cast<std::size_t>(open.section)].what + " section has no end marker";
        return false;
    }
    return true;
}

void Line(int file, const std::string& text) { WriteLine_RTE_dependent(file, text); }

}  // namespace

// A refused section does not stop the writing: the remaining sections and markers still follow,
// and the caller learns of the refusal from the result. SaveAllVELDOSettingsFile then discards the
// whole file.
int SaveAllVELDOSettingsInFile(int file, int header) {
    if (file < 0) return -1;
    int refused = 0;  // a section whose writer refused its numbers (it said why)
    if (header == 1) WriteCommentLinesInFile(file, "All VELDO Settings file");
    // The action list's section takes the working point from the action panel (its reference
    // system from the cell panel): taken first, every section is written from that one working point
    // (else the definition's reference lines followed the state before it, and the next save
    // differed).
    wp = ReadWorkPoint(WORKPOINT_ACTION_PANEL);
    for (const char* l : {"", ">> begin of problem definition file", ""}) Line(file, l);
    // Without a problem (no layers) the section stays empty, and a load leaves the problem alone.
    if (zonnecel.numberoflayers >= 1 && SaveDefinitionFile(file) < 0) refused = -1;
    // The end marker is written even when the section has no contents, because FrameOf refuses a
    // begin marker without its end.
    for (const char* l : {"", "", ">> end of problem definition file"}) Line(file, l);
    for (const char* l : {"", "", ">> begin of action list file", ""}) Line(file, l);
    SaveActionPanelInFile(file, 0);
    for (const char* l : {"", ">> end of action list file"}) Line(file, l);
    for (const char* l : {"", "", ">> begin of batch settings file", ""}) Line(file, l);
    SaveBatchSettingsInFile(file, 0);
    for (const char* l : {"", ">> end of batch settings file"}) Line(file, l);
    for (const char* l : {"", "", ">> begin of recorder settings file", ""}) Line(file, l);
    SaveRecordSettingsInFile(file, 0);
    for (const char* l : {"", ">> end of recorder settings file"}) Line(file, l);
    for (const char* l : {"", "", ">> begin of curve fitting settings file", ""}) Line(file, l);
    SaveCurveFittingSettingsInFile(file, 0);
    for (const char* l : {"", ">> end of curve fitting settings file"}) Line(file, l);
    for (const char* l : {"", "", ">> begin of general VELDO settings file", ""}) Line(file, l);
    if (SaveGeneralVELDOSettings(file, 0) < 0) refused = -1;
    for (const char* l : {"", ">> end of general VELDO settings file"}) Line(file, l);
    return refused;
}

// The steps depend on their order: open, write, collect the errors, commit, and only then change
// `wp`. An error before the commit leaves through the same message as a failed commit.
int SaveAllVELDOSettingsFile(const std::string& path, int header, const std::string& title) {
    ui::AtomicFile file;
    if (file.Open(path) < 0) {
        VELDOErrorMessage(title, "Error whilst opening the selected file.\nError = " + file.error());
        return -1;
    }
    // Set before the first section is written, so that it covers the numbers of all of them.
    file.RefuseNonFiniteNumbers();
    if (SaveAllVELDOSettingsInFile(file.handle(), header) < 0) file.MarkFailed("a section could not be written");
    // The formatted-output error is asked for once, after all sections, and turned into a failure
    // of the file so that a single test below decides.
    if (ui::GetFmtIOError() != ui::FMT_IO_OK) file.MarkFailed(ui::GetFmtIOErrorString(ui::GetFmtIOError()));
    // failed() is tested first, so a file marked as failed never reaches Commit.
    if (file.failed() || file.Commit() < 0) {
        VELDOErrorMessage(title, "Unable to write file " + path + "\n" + file.error());
        return -1;
    }
    // The working point and the remarks take the new name only once the file is in place.
    wp.deffilename = path;
    InitializeRemarks(path);
    return 0;
}

// Works in two stages: the whole file is read and framed before anything changes, then the
// sections are loaded one by one. A problem in the first stage loads nothing; one in the second
// costs only the section concerned.
int SetAllVELDOSettingsFromFile(const std::string& name) {
    std::string path;
    CheckVELDOPaths(&path, nullptr, name, FILEKIND_ALL_SETTINGS);
    long size = 0;
    if (path.empty() || !ui::FileExists(path, &size) || ui::DirectoryExists(path)) return -3;
    const std::string first = "All settings file: " + path + "\n";
    std::vector<std::string> lines;
    std::vector<Framed> framed;
    std::string why;
    if (size > FILE_LIMIT) why = "the file is larger than any all-settings file";
    // The chain stops at the first failure, with `why` filled by the step that failed. The test
    // for no sections is reached only when reading and framing both succeeded, so its message
    // cannot replace theirs.
    if (why.empty() && ReadLines(path, lines, why) && FrameOf(lines, framed, why) && framed.empty())
        why = "The file holds no section of settings (it is empty or no all-settings file)";
    if (!why.empty() || framed.empty()) {
        VELDOErrorMessage(READ_TITLE, first + why + "\nNothing was loaded");
        return -1;
    }
    // A kind that occurs twice in the file is loaded twice, the later one last.
    for (const Framed& f : framed) {
        const Section& section = SECTIONS[static_cast<std::size_t>(f.section)];
        std::string temporary;
        CheckVELDOPaths(&temporary, nullptr, section.temporary, section.fileKind);
        std::string text;
        // Stays true when the lines hold nothing but blanks and tabs, such as the empty lines the
        // writer puts inside the markers.
        bool empty = true;
        // The end marker stays out: a loader that keeps comment lines as remarks would otherwise
        // take it in, and every save and load would add one more.
        for (std::size_t n = f.first; n < f.last && n < lines.size(); ++n) {
            text += lines[n] + "\n";
            if (lines[n].find_first_not_of(" \t") != std::string::npos) empty = false;
        }
        // Nothing to hand over for an empty curve-fitting section, nor for the empty definition
        // section of settings saved without a problem.
        if ((section.fileKind == FILEKIND_CURVEFIT_SETTINGS || section.fileKind == FILEKIND_DEFINITION) && empty)
            continue;
        ui::AtomicFile file;
        // The commit must come before the loader runs, since the loader is given only the name and
        // opens the file itself.
        if (file.Open(temporary) < 0 || file.Write(text) < 0 || file.Commit() < 0) {
            VELDOErrorMessage(READ_TITLE, first + "Unable to write the temporary file " + temporary + "\n" +
                                              file.error() + "\nThe " + section.what + " section was not loaded");
            continue;
        }
        // The loader's result is not used: the next section is loaded in either case and the
        // return value stays the same.
        section.loader(temporary);
    }
    // Done after the loop, so that the name and the remarks end up as those of the all-settings
    // file, whatever the section loaders stored on their way.
    wp.deffilename = path;
    InitializeRemarks(path);
    DimUnDimActionButtons();
    return 0;
}

int LoadAllVELDOSettings(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_LEFT_CLICK) return 0;
    ui::FileDialog dialog;
    dialog.directory = VELDO_DEFINITION_DIRECTORY;
    dialog.defaultSpec = "*.veldo";
    dialog.typeList = "*.veldo; *.vld";
    dialog.title = "Select a file with all VELDO settings";
    dialog.mode = ui::FILE_LOAD;
    dialog.allowMakeDirectory = true;
    std::string path;
    // A cancelled dialog and a failed one both end here with -1 and no message.
    if (ui::FileSelectPopup(dialog, path) <= 0) return -1;
    SetAllVELDOSettingsFromFile(path);
    std::string drive, directory, bare;
    ui::SplitPath(path, drive, directory, bare);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_ALL_SETTINGS_NAME, bare);
    // The mode is worked out again from the cell parameters now in the input set, and the
    // metastable control is shown only when it is not 0.
    META_Mode = CheckMETAMode(&parameterset1.cellParas);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_METASTABLE, ui::ATTR_VISIBLE, META_Mode != 0 ? 1 : 0);
    return 0;
}

int SaveAllVELDOSettings(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    ui::FileDialog dialog;
    dialog.directory = VELDO_DEFINITION_DIRECTORY;
    dialog.defaultSpec = "*.veldo";
    dialog.typeList = "*.veldo; *.vld";
    dialog.title = "Select a file to save all VELDO settings";
    dialog.mode = ui::FILE_SAVE;
    std::string path;
    const int chosen = ui::FileSelectPopup(dialog, path);
    // A negative result is an error and is reported; 0 means the user chose no file, which also
    // returns -1 but stays silent.
    if (chosen < 0) {
        VELDOErrorMessage(SAVE_TITLE, "An error occured during selection of the filename.");
        return -1;
    }
    if (chosen == 0) return -1;
    return SaveAllVELDOSettingsFile(path, 1, SAVE_TITLE) < 0 ? -1 : 0;
}

// The strings are the names under which the panel resource finds its callbacks, so they must match
// it exactly. The two script hooks give scripts the same load and save paths as the buttons.
void RegisterAllSettingsCallbacks() {
    ui::RegisterControlCallback("LoadAllVELDOSettings", LoadAllVELDOSettings);
    ui::RegisterControlCallback("SaveAllVELDOSettings", SaveAllVELDOSettings);
    scriptSettingsLoaders.allSettings = SetAllVELDOSettingsFromFile;
    // The hook has no header argument, so the comment header is fixed at 1 here; the title for
    // messages comes from the script side.
    scriptSettingsLoaders.saveAllSettings = [](const std::string& path, const std::string& title) {
        return SaveAllVELDOSettingsFile(path, 1, title);
    };
}
