// What every fuzz target shares: the program as after its start-up, its data directories in a
// temporary directory of the process, an input written as a file there, and the test that a file
// the program accepted and saved reads back into the same save.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/startup.h"
#include "model/batch_setup.h"
#include "model/calculation_parameters.h"
#include "model/cell.h"
#include "model/curve_fitter.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/edit_buffers.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_addcommentpanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/meta_mode.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/panels.h"
#include "model/recorder.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace fuzz {

// The temporary program directory: the data directories, with the program's shipped spectra.
inline const std::filesystem::path& Directory() {
    static const std::filesystem::path dir = [] {
        namespace fs = std::filesystem;
        // In memory where the system has it (/dev/shm): the readers and writers work on files.
        std::error_code shm;
        const fs::path base = fs::is_directory("/dev/shm", shm) ? fs::path("/dev/shm") : fs::temp_directory_path();
        const fs::path d = base / ("veldo_fuzz_" + std::to_string(::getpid()));
        fs::remove_all(d);
        for (const char* sub : {"def", "absorption", "generation", "script", "filter", "grading", "materials",
                                "occupation", "optcapt", "measurements", "scaling", "spectrum", "bdf", "results"})
            fs::create_directories(d / sub);
        std::error_code ec;
        fs::copy(fs::path(VELDO_BIN_DIR) / "spectrum", d / "spectrum", fs::copy_options::overwrite_existing, ec);
        return d;
    }();
    return dir;
}

// The records a reader of settings, definitions or scripts can change, besides the panels: taken
// once after start-up and put back before every input, so that no input starts from what an
// earlier one left (which could hide a finding or make one that a fresh program does not have).
struct ProgramRecords {
    enum Part : unsigned { CELL = 1, LIGHT = 2, RUNS = 4, ALL = 7 };
    WorkPoint wp_, wpPrevious, secondWp;
    GenerationParameters generation, secondGeneration;
    InputParameters inputSet;
    CalculationParameters calculationSet;
    ScaleFactors scale;
    CellDefinition cell, batchCell;
    std::array<LayerParameters, MAX_NUM_LAYERS> layers;
    std::array<InterfaceParameters, MAX_NUM_INTERFACES> interfaces;
    LayerParameters layer;
    InterfaceParameters interface_;
    std::array<std::array<BulkRecombinationParameters, MAX_NUM_LEVELS>, MAX_NUM_DEFECTS> defects;
    std::array<InterfaceRecombinationParameters, MAX_NUM_IFDEFECTS> ifDefects;
    std::array<BulkRecombinationParameters, MAX_NUM_LEVELS> defect;
    InterfaceRecombinationParameters ifDefect;
    MetaStableDefectParameters metaDefect;
    Profile ntProfile;
    GradedVariable parameter, nt;
    std::array<GradedVariable, NUMBER_OF_GRADED_PARAMETERS> parameters;
    BatchSetup batch;
    Recorder recorder;
    CurveFitter curveFitter;
    RecordingResults recording;
    DefaultParametersRecord defaults;
    NWAnalysisSettings nw;
    ModelParameters absorptionModel;
    std::array<ModelParameters, NUMBER_OF_MODELS> models;
    std::array<std::string, 15> directories;
    int ints[10];
    double reflection[2];

    void take() {
        wp_ = wp, wpPrevious = wp_vorig, secondWp = secondwp;
        generation = generatieparameters, secondGeneration = secondgeneratieparameters;
        inputSet = parameterset1, calculationSet = parameterset3, scale = schaal;
        cell = zonnecel, batchCell = cell_for_batch;
        layers = current_layers, interfaces = current_interfaces, layer = current_layer;
        interface_ = current_interface, defects = current_defects, ifDefects = current_ifdefects;
        defect = current_defect, ifDefect = current_ifdefect, metaDefect = current_metadef;
        ntProfile = CurrentNtProfile, parameter = current_parameter, nt = current_Nt;
        parameters = current_parameters;
        batch = theBatch, recorder = theRecorder, curveFitter = theCurveFitter, recording = resultsofrecording;
        defaults = DefaultParameters, nw = NW, absorptionModel = DefaultAbsorptionModel;
        std::copy(std::begin(ActualModelParameters), std::end(ActualModelParameters), models.begin());
        directories = {VELDO_DIRECTORY,          VELDO_DEFINITION_DIRECTORY, VELDO_ABSORPTION_DIRECTORY,
                       VELDO_GENERATION_DIRECTORY, VELDO_SCRIPT_DIRECTORY,   VELDO_FILTER_DIRECTORY,
                       VELDO_GRADING_DIRECTORY,  VELDO_MATERIALS_DIRECTORY,  VELDO_OCCUPATION_DIRECTORY,
                       VELDO_OPTCAPT_DIRECTORY,  VELDO_MEASUREMENTS_DIRECTORY, VELDO_SCALING_DIRECTORY,
                       VELDO_SPECTRUM_DIRECTORY, VELDO_BDF_DIRECTORY,       VELDO_RESULTS_DIRECTORY};
        const int values[10] = {IPV_Mode, Generation_Mode, secondGeneration_Mode, META_Mode, MIS_mode,
                                AllFilesFound, ActionListMode, ScriptDisplayMode, BatchDisplayMode,
                                SuppressDisplayUpdating};
        std::copy(std::begin(values), std::end(values), ints);
        reflection[0] = Rfront, reflection[1] = Tfront;
    }
    // What a reader can change, in three parts: the cell (its problem, edit and calculation records,
    // the largest by far: copying them costs more than most readers), the light and working points,
    // and the batch, recorder and fitter. A target puts back the parts its reader reaches.
    void put(unsigned parts) const {
        if (parts & CELL) {
            parameterset1 = inputSet, parameterset3 = calculationSet, schaal = scale, zonnecel = cell;
            current_layers = layers, current_interfaces = interfaces, current_layer = layer;
            current_interface = interface_, current_defects = defects, current_ifdefects = ifDefects;
            current_defect = defect, current_ifdefect = ifDefect, current_metadef = metaDefect;
            CurrentNtProfile = ntProfile, current_parameter = parameter, current_Nt = nt;
            current_parameters = parameters;
        }
        if (parts & LIGHT) {
            wp = wp_, wp_vorig = wpPrevious, secondwp = secondWp;
            generatieparameters = generation, secondgeneratieparameters = secondGeneration;
            DefaultParameters = defaults, NW = nw, DefaultAbsorptionModel = absorptionModel;
            std::copy(models.begin(), models.end(), std::begin(ActualModelParameters));
            IPV_Mode = ints[0], Generation_Mode = ints[1], secondGeneration_Mode = ints[2], META_Mode = ints[3];
            MIS_mode = ints[4], AllFilesFound = ints[5], ActionListMode = ints[6], ScriptDisplayMode = ints[7];
            BatchDisplayMode = ints[8], SuppressDisplayUpdating = ints[9];
            Rfront = reflection[0], Tfront = reflection[1];
        }
        if (parts & RUNS) {
            theBatch = batch, theRecorder = recorder, theCurveFitter = curveFitter, resultsofrecording = recording;
            cell_for_batch = batchCell;
        }
        std::string* const targets[15] = {
            &VELDO_DIRECTORY,          &VELDO_DEFINITION_DIRECTORY, &VELDO_ABSORPTION_DIRECTORY,
            &VELDO_GENERATION_DIRECTORY, &VELDO_SCRIPT_DIRECTORY,   &VELDO_FILTER_DIRECTORY,
            &VELDO_GRADING_DIRECTORY,  &VELDO_MATERIALS_DIRECTORY,  &VELDO_OCCUPATION_DIRECTORY,
            &VELDO_OPTCAPT_DIRECTORY,  &VELDO_MEASUREMENTS_DIRECTORY, &VELDO_SCALING_DIRECTORY,
            &VELDO_SPECTRUM_DIRECTORY, &VELDO_BDF_DIRECTORY,       &VELDO_RESULTS_DIRECTORY};
        for (int k = 0; k < 15; ++k) *targets[k] = directories[static_cast<std::size_t>(k)];
    }
};

inline ProgramRecords& StartRecords() {
    static ProgramRecords* records = new ProgramRecords;  // lives as long as the process
    return *records;
}

// Starts the program once: panels and records from the build's program directory, then every
// data directory and the current directory moved to the temporary one. Popups answer nothing and
// waits never end the run; the comment header of a file is taken as proposed. The panels and the
// records are then kept, and every input (every call) starts from them again: the panels, the
// directories and the `parts` of the records that the target's reader reaches.
inline void Start(unsigned parts = ProgramRecords::ALL) {
    static const bool started = [] {
        ui::SetProjectDirForTests(VELDO_BIN_DIR);
        SetVELDODirectories(VELDO_BIN_DIR);
        SetDefaultValues();
        Initialise();
        SetVELDODirectories(Directory().string());
        std::filesystem::current_path(Directory());
        if (ui::HeadlessBackend* h = ui::Headless()) {
            h->setEchoMessages(false);
            h->setMaxUnansweredWaits(INT_MAX);
            h->setDefaultWait(AddCommentpanelhandle, ADDCOMMENTPANEL_ACCEPT);
        }
        ErrorMessageMode = 0;  // messages into the transcript, no log file
        QuitScriptMode = 0;
        ui::KeepModelSnapshot();
        StartRecords().take();
        std::atexit([] { std::filesystem::remove_all(Directory()); });
        return true;
    }();
    (void)started;
    ui::RestoreModelSnapshot();
    StartRecords().put(parts);
    ErrorMessageMode = 0;
    QuitScriptMode = 0;
    if (ui::HeadlessBackend* h = ui::Headless()) h->clearTranscript();
}

// Writes the input as the file `name` of the data directory `sub`; returns its full path.
inline std::string WriteInput(const char* sub, const char* name, const uint8_t* data, size_t size) {
    const std::filesystem::path p = Directory() / sub / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return p.string();
}

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file's text with the times of its comment lines (a save's own date) left out.
inline std::string WithoutTimes(const std::string& text) {
    std::string out;
    bool comment = true;  // at the start of a line: is it a comment line
    bool lineStart = true;
    for (char c : text) {
        if (lineStart) comment = c == '>';
        lineStart = c == '\n';
        if (comment && c >= '0' && c <= '9') {
            if (out.empty() || out.back() != '#') out.push_back('#');
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// Save, load the save, save again: the two saves must be the same bytes (times aside). A load of
// the program's own save that is refused, or a second save that differs, ends the run.
template <class Save, class Load>
void ExpectStableRoundTrip(const char* sub, const char* extension, Save save, Load load) {
    const std::string first = (Directory() / sub / (std::string("first") + extension)).string();
    const std::string second = (Directory() / sub / (std::string("second") + extension)).string();
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    if (save(first) < 0) return;  // a refused save writes nothing: nothing to compare
    if (load(first) < 0) {
        std::fprintf(stderr, "fuzz: the program refused its own save %s\n", first.c_str());
        std::abort();
    }
    if (save(second) < 0) {
        std::fprintf(stderr, "fuzz: the second save failed\n");
        std::abort();
    }
    const std::string a = WithoutTimes(ReadWhole(first)), b = WithoutTimes(ReadWhole(second));
    if (a != b) {
        std::fprintf(stderr, "fuzz: save-load-save is not byte-stable\n--- first\n%s\n--- second\n%s\n", a.c_str(),
                     b.c_str());
        std::abort();
    }
}

}  // namespace fuzz
