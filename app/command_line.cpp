// The command line.
#include "app/command_line.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "app/action_list.h"
#include "app/all_settings.h"
#include "app/second_workpoint_file.h"
#include "batch/batch_settings_panel.h"
#include "batch/recorder_codes.h"
#include "control/set_problem.h"
#include "datafiles/paths.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "problemfiles/definition_file.h"
#include "problemfiles/definition_panel.h"
#include "script/interpreter.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// The cast keeps bytes above 127 from reaching the character functions as negative values, for
// which they are undefined.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The extension table: extensions of each slot.
struct Kind {
    CommandLineSlot slot;
    const char* extensions[2];
};
constexpr Kind kKinds[] = {
    {SLOT_DEFINITION, {"def", "definition"}},    {SLOT_ACTION_LIST, {"act", "action"}},
    {SLOT_ALL_SETTINGS, {"vld", "veldo"}},       {SLOT_BATCH_SETTINGS, {"sbf", "batch"}},
    {SLOT_GENERATION, {"gen", "generation"}},    {SLOT_SCRIPT, {"scr", "script"}},
    {SLOT_RECORDER_SETTINGS, {"srf", "record"}}, {SLOT_SECOND_WORKPOINT, {"wp2", nullptr}},
};

// A settings file named on the command line that does not exist: its reader keeps quiet, the
// command line says so.
int Loaded(int result, const char* what, const std::string& name) {
    // Only -3 gets a message here; other results pass through unchanged, and ProcessCommandLine
    // counts each negative one as a failure.
    if (result == -3)
        VELDOErrorMessage("Error whilst processing the command line",
                          std::string("The ") + what + " file was not found; not loaded:\n" + name);
    return result;
}

// The definition file through the cell panel's load callback, called as the commit of its load
// command with the name as callback data. The load took when the input set now names the file.
bool LoadDefinition(const std::string& name) {
    std::string path;
    // The resolved path serves only the comparison at the end; the callback receives the name as
    // it was given.
    CheckVELDOPaths(&path, nullptr, name, FILEKIND_DEFINITION);
    std::vector<char> data(name.begin(), name.end());
    data.push_back('\0');
    Laad_data_uit_file(cellpanelhandle, CELLPANEL_LOAD, ui::EVENT_COMMIT, data.data(), 0, 0);
    // Success is judged by the state the callback leaves behind, not by its return value.
    return parameterset1.deffilepath == path && CheckFileOpens(path) == FILE_OPENS;
}

}  // namespace

// Tries the dots from left to right. In "a.b-c.def next" the first dot is passed over because "b"
// is followed by '-'; the second one fits, giving the name "a.b-c" and leaving "def next". White
// space does not end a name, so "my cell.def" yields "my cell".
int ExtractFilename(std::string& line, std::string& name) {
    name.clear();
    for (std::size_t dot = line.find('.'); dot != std::string::npos; dot = line.find('.', dot + 1)) {
        std::size_t after = dot + 1;
        while (after < line.size() && IsAlnum(line[after])) ++after;
        if (after < line.size() && !IsSpace(line[after])) continue;  // the dot belongs to the name
        const std::string front = line.substr(0, dot);
        bool blank = true;
        for (char c : front)
            if (!IsSpace(c)) blank = false;
        if (blank) {
            // One character goes per call, so repeated calls get past the dot: " .def" first
            // becomes ".def" and then "def".
            line.erase(0, 1);
            return 0;
        }
        name = front;
        line.erase(0, dot + 1);
        return 1;
    }
    // No dot qualifies any more, so the rest is handed back and the emptied line ends the caller's
    // loop.
    name = line;
    line.clear();
    return -1;
}

int ExtractExtensionname(std::string& line, std::string& extension) {
    extension.clear();
    if (line.empty()) return -1;
    // This is the case of a dot directly before white space: from "cell. x.def" ExtractFilename
    // leaves " x.def", and here the blank is removed so that the next name starts at "x.def".
    if (IsSpace(line[0])) {
        std::size_t n = 0;
        while (n < line.size() && IsSpace(line[n])) ++n;
        line.erase(0, n);
        return 0;
    }
    if (!IsAlnum(line[0])) {
        line.erase(0, 1);
        return -1;
    }
    std::size_t n = 0;
    while (n < line.size() && IsAlnum(line[n])) ++n;
    extension = line.substr(0, n);
    while (n < line.size() && IsSpace(line[n])) ++n;
    line.erase(0, n);
    return 1;
}

// The extension is stored as typed, although it is compared case-blind. A second file of the same
// kind replaces the first without being reported as dropped.
int AttributeFile(const std::string& name, const std::string& extension, CommandLineSlots& slots) {
    for (const Kind& kind : kKinds)
        for (const char* e : kind.extensions)
            if (e != nullptr && ui::CompareStrings(extension, 0, e, 0, false) == 0) {
                slots[kind.slot] = name + "." + extension;
                return kind.slot;
            }
    return -1;
}

// The arguments are joined first and split again at extension dots, so a name with spaces that
// arrived as several arguments is put together again. It also means that a word without an
// extension becomes the front of the next name.
CommandLineSlots FileCommandLine(int argc, char** argv, std::vector<std::string>& dropped) {
    CommandLineSlots slots;
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) break;
        const std::string argument = argv[i];
        // The 1 is for the blank added behind each argument. With 1290 characters joined, an
        // argument of 8 gives 1299 and still fits, while one of 9 is dropped. Later arguments are
        // still tried and may fit if they are shorter.
        if (line.size() + argument.size() + 1 > COMMAND_LINE_LENGTH) {
            dropped.push_back(argument + " (the command line is too long)");
            continue;
        }
        line += argument;
        line += ' ';
    }
    std::string name;
    std::string extension;
    for (;;) {
        const int found = ExtractFilename(line, name);
        // What is left has no extension. The joining blanks are trimmed first, so that a line of
        // blanks alone is not reported.
        if (found < 0) {
            while (!name.empty() && IsSpace(name.back())) name.pop_back();
            if (!name.empty()) dropped.push_back(name);
            break;
        }
        if (found == 0) continue;
        const int ext = ExtractExtensionname(line, extension);
        if (ext < 0) {
            dropped.push_back(name + ".");
            break;
        }
        if (ext == 0) {
            dropped.push_back(name + ".");
            continue;
        }
        const std::string whole = name + "." + extension;
        // The length is tested before filing, so a name that is too long leaves an earlier entry
        // in its slot untouched.
        if (whole.size() > COMMAND_LINE_NAME_LENGTH)
            dropped.push_back(whole + " (the name is too long)");
        else if (AttributeFile(name, extension, slots) < 0)
            dropped.push_back(whole);
    }
    return slots;
}

// The loads run one after another even when one fails; `status` only remembers that some step did.
int ProcessCommandLine(int argc, char** argv) {
    std::vector<std::string> dropped;
    const CommandLineSlots slots = FileCommandLine(argc, argv, dropped);
    if (ui::Headless() != nullptr)
        for (const std::string& d : dropped) std::fprintf(stderr, "veldo: argument not used: %s\n", d.c_str());

    int status = 0;
    auto filled = [&](int slot) { return !slots[static_cast<std::size_t>(slot)].empty(); };
    auto name = [&](int slot) { return slots[static_cast<std::size_t>(slot)]; };
    if (filled(SLOT_DEFINITION) && !LoadDefinition(name(SLOT_DEFINITION))) status = 1;
    if (filled(SLOT_ACTION_LIST) &&
        Loaded(SetActionPanelFromFile(name(SLOT_ACTION_LIST)), "action list", name(SLOT_ACTION_LIST)) < 0)
        status = 1;
    if (filled(SLOT_SECOND_WORKPOINT) &&
        Loaded(SetWP2FromFile(name(SLOT_SECOND_WORKPOINT)), "second working point", name(SLOT_SECOND_WORKPOINT)) < 0)
        status = 1;
    // Loaded after the definition, action list and second working point, so its sections replace
    // what the first two set. The batch and recorder files named separately come later and in turn
    // replace its sections.
    if (filled(SLOT_ALL_SETTINGS) &&
        Loaded(SetAllVELDOSettingsFromFile(name(SLOT_ALL_SETTINGS)), "all settings", name(SLOT_ALL_SETTINGS)) < 0)
        status = 1;
    // Only the name is put into the panel's control here; the file itself is not read, so this
    // step cannot change the status.
    if (filled(SLOT_GENERATION)) ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_FILE, name(SLOT_GENERATION));
    if (filled(SLOT_BATCH_SETTINGS) &&
        Loaded(SetBatchFromFile(name(SLOT_BATCH_SETTINGS)), "batch settings", name(SLOT_BATCH_SETTINGS)) < 0)
        status = 1;
    if (filled(SLOT_RECORDER_SETTINGS) &&
        Loaded(SetRecordFromFile(name(SLOT_RECORDER_SETTINGS)), "recorder settings", name(SLOT_RECORDER_SETTINGS)) < 0)
        status = 1;
    // The script comes after all loads, so it starts from the settings named on the same command
    // line. Only a positive result counts as a failure.
    if (filled(SLOT_SCRIPT)) {
        std::string path = name(SLOT_SCRIPT);
        int running = 1;
        if (RunScriptFile(path, &running) > 0) status = 1;
    }
    // Runs on every start, also when no file was named or a load failed, so the problem is set
    // from whatever state the steps above left.
    SetProblem(actiepanelhandle, ACTIEPANEL_SET_PROBLEM, ui::EVENT_COMMIT, nullptr, 0, -1);
    return status;
}
