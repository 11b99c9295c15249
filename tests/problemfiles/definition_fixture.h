// Shared set-up of the definition-file tests: the program's panels and records at their start-up
// state, a temporary directory, a fixed clock and version, and a digest of everything a read of a
// definition file may change.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/numerical_panel.h"
#include "datafiles/line_reader.h"
#include "datafiles/workpoint_files.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/edit_buffers.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/remarks.h"
#include "model/workpoint.h"
#include "problemfiles/definition_file.h"
#include "problemfiles/definition_panel.h"
#include "tests/model/calcset_digest.h"
#include "tests/support/program_fixture.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace deftest {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

inline std::vector<std::string> Box(int panel, int control) {
    int lines = 0;
    ui::GetNumTextBoxLines(panel, control, lines);
    std::vector<std::string> out;
    for (int i = 0; i < lines; ++i) {
        std::string line;
        ui::GetTextBoxLine(panel, control, i, line);
        out.push_back(line);
    }
    return out;
}

class DefinitionFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
        ErrorMessageMode = 0;
        SetDefaultValues();
        InitialiseLightSettings();
        InitialiseWorkPoint(&wp);
        InitialiseWorkPoint(&secondwp);
        wp.allowreferencechange = 0;  // kept by InitialiseWorkPoint; earlier tests may have set them
        wp.Vappliedto = -1;
        wp.referencesystem = 1;
        InitialiseGenerationParameters(&generatieparameters, nullptr);
        InitialiseInputParameters(&parameterset1);
        InitialiseCellDefinition(&zonnecel);
        InitialiseCellDefinition(&current_cell);
        VERSION = "VELDO 3.3.07 ORBU-Rivak: Version veldo, dated 01-02-2018, 10:11:12";
        ui::SetFixedClock({2018, 6, 5, 9, 7, 3});
        dir_ = fs::temp_directory_path() /
               ("veldo_def_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        ui::FailNthWriteForTests(0);
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        if (!std::getenv("VELDO_KEEP_TEST_FILES")) fs::remove_all(dir_, ec);
        ui::SetFixedClock({});
        ui::ResetModel();
    }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    int Load(const std::string& name, const std::string& text) {
        WriteBytes(dir_ / name, text);
        return lees_structuurfile(PathOf(name), &parameterset1);
    }
    // The text SaveDefinitionFile writes for zonnecel.
    std::string SaveText() {
        const std::string path = PathOf("saved_by_handle.def");
        const int file = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE, ui::FILE_ASCII);
        EXPECT_GE(file, 0);
        EXPECT_EQ(SaveDefinitionFile(file), 0);
        ui::CloseFile(file);
        return ReadBytes(path);
    }
    // Saves the problem under edit through the cell panel's save command.
    void SaveThroughPanel(const std::string& path) {
        ui::Headless()->pushFile(ui::FILE_NEW, path);
        data_naar_file(cellpanelhandle, CELLPANEL_SAVE, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    // Makes the loaded input set the active cell and the edit copy, as the loader does.
    void TakeOverLoadedCell() {
        parameterset1_to_2(&zonnecel, &parameterset1);
        CopyCellParameters(&current_cell, &zonnecel);
    }
    std::vector<std::string> Popups() const { return ui::Headless()->transcript(); }

    // One hostile file: refused with one message holding `message`, and nothing changed.
    struct HostileCase {
        const char* name;
        std::string text;
        std::string message;
    };
    void ExpectRefused(const HostileCase& c) {
        const std::string before = Digest();
        ui::Headless()->clearTranscript();
        EXPECT_EQ(Load("hostile.def", c.text), -1) << c.name;
        ASSERT_EQ(Popups().size(), 1u) << c.name;
        EXPECT_NE(Popups()[0].find(c.message), std::string::npos) << c.name << ": " << Popups()[0];
        EXPECT_TRUE(Digest() == before) << c.name;
        // The same file handed to the loader changes nothing either.
        const std::string path = PathOf("hostile.def");
        Laad_data_uit_file(cellpanelhandle, CELLPANEL_LOAD, ui::EVENT_COMMIT, const_cast<char*>(path.c_str()), 0, 0);
        EXPECT_TRUE(Digest() == before) << c.name << " (through the loader)";
    }

    // Everything a read may change, as bytes.
    static std::string Digest() {
        calcset_test::Digest d;
        d.add(parameterset1.deffilename), d.add(parameterset1.deffilepath), d.add(parameterset1.cellParas);
        d.add(zonnecel);
        d.add(current_cell);
        for (const LayerParameters& layer : current_layers) d.add(layer);
        for (const InterfaceParameters& iface : current_interfaces) d.add(iface);
        const ConvergenceParameters& c = parameterset1.convParas;
        for (double v : {c.clamp_psi, c.clamp_n, c.clamp_p, c.termination_psi, c.widthtail, c.max_ratio, c.min_ratio,
                         c.generation_limit, c.recombination_limit})
            d.add(v);
        for (int v : {c.maxiter, c.maxiter_psi, c.defectdiscretisations, c.TunnelBtoB_allowed, c.recalculate_mesh,
                      c.maxmeshchanges, c.meshatgenerationpoints, c.changeofreferences, c.Tunnelcontact_allowed})
            d.add(v);
        const NWAnalysisSettings& nw = NW;
        for (int v : {nw.side, nw.layer, nw.points, nw.order_middle, nw.order_edge, nw.defect, nw.level, nw.ehType,
                      nw.readFromFile, nw.epsilonMode, nw.smoothEpsilon})
            d.add(v);
        d.add(nw.constant_epsilon);
        d.add(generatieparameters.QEmode), d.add(generatieparameters.incidentpower);
        d.add(generatieparameters.numberofphotons);
        d.add(DefaultParameters.allAtDefaults), d.add(DefaultParameters.nwAtDefaults);
        d.add(DefaultParameters.convergenceAtDefaults);
        for (int v : {wp.illuminatedfrom, wp.seriesresistance, wp.shuntconductance, wp.allowreferencechange,
                      wp.Vappliedto, wp.referencesystem, IPV_Mode, Generation_Mode})
            d.add(v);
        d.add(wp.Rs), d.add(wp.Gsh), d.add(Rfront), d.add(Tfront), d.add(wp.deffilename);
        for (const auto& box : {Box(cellpanelhandle, CELLPANEL_REMARKS), Box(cellpanelhandle, CELLPANEL_PROBLEM_FILE),
                                Box(actiepanelhandle, ACTIEPANEL_PROBLEM_FILE), Box(ivpanelhandle, 2)})
            for (const std::string& line : box) d.add(line);
        for (int control :
             {NUMERICALPANEL_RECALCULATE_MESH, NUMERICALPANEL_MAX_MESH_CHANGES,
              NUMERICALPANEL_MESH_AT_GENERATION_POINTS, NUMERICALPANEL_SET_TO_DEFAULTS, NUMERICALPANEL_MAX_RATIO}) {
            ui::Value v;
            ui::GetCtrlVal(numericalpanelhandle, control, v);
            if (const int* i = std::get_if<int>(&v)) d.add(*i);
            if (const double* x = std::get_if<double>(&v)) d.add(*x);
            int dimmed = 0;
            ui::GetCtrlAttributeInt(numericalpanelhandle, control, ui::ATTR_DIMMED, dimmed);
            d.add(dimmed);
        }
        return d.bytes();
    }

    fs::path dir_;
};

// A minimal complete file around a convergence section.
inline std::string WithConvergence(const std::string& lines) {
    return "convergence\n\n" + lines +
           "\n\nback contact\n\nfront contact\n\n\nworking point\n\nilluminated from : right";
}

}  // namespace deftest
