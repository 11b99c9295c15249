// The bulk-defect panel (a single-level defect, and one level of a two-level defect), the
// multi-level panel, the interface panel and the interface-defect panel at the desktop, filled from
// the example cell: their pictures, every shown control inside its window and every one-line text
// shown whole.
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <filesystem>
#include <memory>
#include <string>

#include "../support/program_fixture.h"
#include "editor/defect_edit.h"
#include "editor/defect_panels.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/edit_buffers.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "problemfiles/definition_file.h"
#include "qt_fixture.h"
#include "ui/qt/qtbackend.h"

namespace {

// Prepares each defect panel from copies of the example cell's data, shows it on the Qt back end,
// checks that it fits and saves a picture of it. SetUp loads the cell into the program's global
// edit buffers and finds the absorber. Each test then fills the buffer for its own panel, calls
// the matching prepare function, and only after that displays the panel. The buffers are globals
// shared with the program, so a test has to set the ones it shows.
class QtDefectPanels : public ::testing::Test {
protected:
    void SetUp() override {
        qt_ = &qttest::InstallQt();
        // A fatal failure inside a helper ends only that helper. The wrapper makes SetUp stop too,
        // instead of going on without panels.
        ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
        RegisterDefectPanelCallbacks();
        auto input = std::make_unique<InputParameters>();
        ASSERT_LE(0, lees_structuurfile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", input.get()));
        parameterset1_to_2(&zonnecel, input.get());
        current_cell = zonnecel;
        for (std::size_t i = 0; i < MAX_NUM_LAYERS; ++i) current_layers[i] = current_cell.layer[i];
        for (std::size_t i = 0; i < MAX_NUM_INTERFACES; ++i) current_interfaces[i] = current_cell.interface[i];
        // The absorber holds the example's bulk defect; the interface after it holds its interface defect.
        for (std::size_t L = 0; L < MAX_NUM_LAYERS && absorber_ < 0; ++L)
            if (current_cell.layer[L].srhteller > 0) absorber_ = static_cast<int>(L);
        // absorber_ keeps its start value of -1 when no layer has a bulk defect. Stopping here
        // prevents that -1 from becoming a huge index in the cast below.
        ASSERT_LE(0, absorber_);
        current_layer = current_cell.layer[static_cast<std::size_t>(absorber_)];
        images_ = qttest::PanelImagesDir(VELDO_TEST_BIN_DIR);
        std::filesystem::create_directories(images_);
    }
    void TearDown() override {
        // paneltype is a global that outlives the fixture, so it is put back to the single-level
        // kind for the next test.
        paneltype = DEFPANEL_SINGLE;
        qttest::InstallHeadless();
        ui::ResetModel();
    }
    void ExpectFits(int panel) { qttest::ExpectPanelFits(*qt_, panel); }
    void Picture(int panel, const std::string& name) { qttest::SavePanelPicture(panel, images_ / name); }
    // Defect 1 of the absorber turned into a double acceptor with two levels of its properties, at
    // 0.30 and 0.60 eV.
    void DoubleAcceptor() {
        // Level 0 is copied to level 1 first, so both share all properties except the energies set
        // at the end. The type and the level count are written into both entries. The defect in
        // current_layer stays single-level.
        current_defect = current_layer.srh[0];
        current_defect[1] = current_defect[0];
        for (auto& level : current_defect) {
            level.defecttype = DEFTYPE_DOUBLEACCEPTOR;
            level.numberoflevels = 2;
        }
        current_defect[0].energydistribution.Et = 0.30;
        current_defect[1].energydistribution.Et = 0.60;
    }
    ui::qt::QtBackend* qt_ = nullptr;
    std::filesystem::path images_;
    int absorber_ = -1;
};

TEST_F(QtDefectPanels, BulkDefectPanelWithASingleLevel) {
    current_defect = current_layer.srh[0];
    // The last argument selects the level. With -1 the defect is taken as a whole, which for this
    // single-level type gives the single panel.
    ASSERT_EQ(DEFPANEL_SINGLE,
              prepare_bulkrecombinationdef_panel(current_defect.data(), current_defect[0].defecttype, -1));
    ui::DisplayPanel(defectdefpanelhandle);
    ASSERT_NO_FATAL_FAILURE(ExpectFits(defectdefpanelhandle));
    Picture(defectdefpanelhandle, "bulk-defect-panel.png");
}

TEST_F(QtDefectPanels, BulkDefectPanelWithOneLevelOfATwoLevelDefect) {
    DoubleAcceptor();
    // A level index of 1 picks the second entry, at 0.60 eV, and shows it in the same panel that
    // serves single-level defects.
    ASSERT_EQ(DEFPANEL_MULTILEVEL,
              prepare_bulkrecombinationdef_panel(current_defect.data(), DEFTYPE_DOUBLEACCEPTOR, 1));
    ui::DisplayPanel(defectdefpanelhandle);
    ASSERT_NO_FATAL_FAILURE(ExpectFits(defectdefpanelhandle));
    Picture(defectdefpanelhandle, "bulk-defect-panel-level.png");
}

TEST_F(QtDefectPanels, MultiLevelPanelWithADoubleAcceptor) {
    DoubleAcceptor();
    // The same defect with -1 instead of a level index gives the whole-defect kind, which has its
    // own panel and a second prepare call.
    ASSERT_EQ(DEFPANEL_MULTIWHOLE,
              prepare_bulkrecombinationdef_panel(current_defect.data(), DEFTYPE_DOUBLEACCEPTOR, -1));
    prepare_multideflev_panel();
    ui::DisplayPanel(multileveldefpanelhandle);
    ASSERT_NO_FATAL_FAILURE(ExpectFits(multileveldefpanelhandle));
    Picture(multileveldefpanelhandle, "multi-level-panel.png");
}

TEST_F(QtDefectPanels, InterfacePanelAndItsDefect) {
    current_interface = current_cell.interface[static_cast<std::size_t>(absorber_)];
    // IFdefect[0] is read further down, so the interface must hold at least one defect.
    ASSERT_LT(0, current_interface.numberofIFdefects);
    prepare_interfacedef_panel(&current_interface, absorber_);
    ui::DisplayPanel(ifpanelhandle);
    ASSERT_NO_FATAL_FAILURE(ExpectFits(ifpanelhandle));
    Picture(ifpanelhandle, "interface-panel.png");

    current_ifdefect = current_interface.IFdefect[0];
    prepare_ifrdef_panel(&current_ifdefect);
    ui::DisplayPanel(defectdef2panelhandle);
    ASSERT_NO_FATAL_FAILURE(ExpectFits(defectdef2panelhandle));
    Picture(defectdef2panelhandle, "interface-defect-panel.png");
}

}  // namespace
