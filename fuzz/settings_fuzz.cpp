// The settings readers, one fuzz target each (chosen by VELDO_FUZZ_READER at compile time): the
// input is read as that kind of file; a file the program takes is saved, the save loaded and saved
// again, and the two saves must be the same bytes.
#include <cstdint>
#include <string>

#include "app/action_list.h"
#include "app/all_settings.h"
#include "app/general_settings.h"
#include "app/panel_sizes.h"
#include "app/scale_settings.h"
#include "app/second_workpoint_file.h"
#include "batch/batch_settings_panel.h"
#include "batch/recorder_codes.h"
#include "fitting/settings_file.h"
#include "fuzz/fuzz_support.h"
#include "model/panels.h"
#include "ui/files.h"

namespace {

// Writes through a file handle of the platform layer; -1 when it cannot be opened.
template <class Write>
int WriteWith(const std::string& path, Write write) {
    const int file = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE, ui::FILE_ASCII);
    if (file < 0) return -1;
    write(file);
    ui::CloseFile(file);
    return 0;
}

}  // namespace

// The records each reader reaches besides the panels: the all-settings file holds a problem
// definition; the action list, second working point, batch, recorder and curve-fitting readers
// change the light, working points, batch, recorder and fitter; the scale, general and panel-size
// readers fill a record of the target's own (and the panels).
#if VELDO_FUZZ_READER == 1
constexpr unsigned kParts = fuzz::ProgramRecords::ALL;
#elif VELDO_FUZZ_READER >= 6 && VELDO_FUZZ_READER <= 8
constexpr unsigned kParts = 0;
#else
constexpr unsigned kParts = fuzz::ProgramRecords::LIGHT | fuzz::ProgramRecords::RUNS;
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start(kParts);
#if VELDO_FUZZ_READER == 1  // all settings
    const std::string input = fuzz::WriteInput("def", "input.vld", data, size);
    if (SetAllVELDOSettingsFromFile(input) < 0) return 0;
    fuzz::ExpectStableRoundTrip(
        "def", ".vld", [](const std::string& p) { return SaveAllVELDOSettingsFile(p, 0, "fuzz"); },
        [](const std::string& p) { return SetAllVELDOSettingsFromFile(p); });
#elif VELDO_FUZZ_READER == 2  // batch settings
    const std::string input = fuzz::WriteInput("def", "input.sbf", data, size);
    if (SetBatchFromFile(input) < 0) return 0;
    fuzz::ExpectStableRoundTrip(
        "def", ".sbf", [](const std::string& p) { return SaveBatchSettingsFile(p, 0, "fuzz"); },
        [](const std::string& p) { return SetBatchFromFile(p); });
#elif VELDO_FUZZ_READER == 3  // recorder settings
    const std::string input = fuzz::WriteInput("def", "input.srf", data, size);
    if (SetRecordFromFile(input) < 0) return 0;
    fuzz::ExpectStableRoundTrip(
        "def", ".srf", [](const std::string& p) { return SaveRecordSettingsFile(p, 0, "fuzz"); },
        [](const std::string& p) { return SetRecordFromFile(p); });
#elif VELDO_FUZZ_READER == 4  // action list
    const std::string input = fuzz::WriteInput("def", "input.act", data, size);
    if (SetActionPanelFromFile(input) < 0) return 0;
    fuzz::ExpectStableRoundTrip(
        "def", ".act", [](const std::string& p) { return SaveActionListFile(p, 0); },
        [](const std::string& p) { return SetActionPanelFromFile(p); });
#elif VELDO_FUZZ_READER == 5  // second working point
    const std::string input = fuzz::WriteInput("def", "input.wp2", data, size);
    if (SetWP2FromFile(input) < 0) return 0;
    fuzz::ExpectStableRoundTrip(
        "def", ".wp2", [](const std::string& p) { return SaveWP2File(p, 0); },
        [](const std::string& p) { return SetWP2FromFile(p) < 0 ? -1 : 0; });
#elif VELDO_FUZZ_READER == 6  // scale settings
    const std::string input = fuzz::WriteInput("scaling", "input.scl", data, size);
    ScaleSettings settings;
    if (ReadScaleSettingsFile(input, settings) < 0) return 0;
    fuzz::ExpectStableRoundTrip(
        "scaling", ".scl", [&](const std::string& p) { return SaveScaleSettingsFile(p, settings); },
        [&](const std::string& p) {
            settings = ScaleSettings{};
            return ReadScaleSettingsFile(p, settings);
        });
#elif VELDO_FUZZ_READER == 7  // general settings
    const std::string input = fuzz::WriteInput("def", "input.gen", data, size);
    GeneralSettings settings;
    if (ReadGeneralSettingsFile(input, settings) != -2) return 0;  // -2: read whole
    fuzz::ExpectStableRoundTrip(
        "def", ".set",
        [&](const std::string& p) {
            return WriteWith(p, [&](int file) { ui::WriteFile(file, GeneralSettingsText(settings)); });
        },
        [&](const std::string& p) {
            settings = GeneralSettings{};
            return ReadGeneralSettingsFile(p, settings) == -2 ? 0 : -1;
        });
#elif VELDO_FUZZ_READER == 8  // panel sizes
    const std::string input = fuzz::WriteInput("def", "input.panelsizes", data, size);
    const int file = ui::OpenFile(input, ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_ASCII);
    if (file < 0) return 0;
    PanelScales scales;
    SetPanelDimensions(file, scales);
    ui::CloseFile(file);
#elif VELDO_FUZZ_READER == 9  // curve-fitting settings
    const std::string input = fuzz::WriteInput("def", "input.scf", data, size);
    if (SetCurveFittingFromFile(input) < 0) return 0;
    fuzz::ExpectStableRoundTrip(
        "def", ".scf",
        [](const std::string& p) { return WriteWith(p, [](int file) { SaveCurveFittingSettingsInFile(file, 0); }); },
        [](const std::string& p) { return SetCurveFittingFromFile(p); });
#else
#error "VELDO_FUZZ_READER names no reader"
#endif
    return 0;
}
