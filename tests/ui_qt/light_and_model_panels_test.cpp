// The contact panel, the action panel's illumination block (dark and lit) and both model panels at
// the desktop, filled from the example cell: their pictures, every shown control inside the window
// and every one-line text shown whole. The modal panels are looked at while they wait, then
// cancelled.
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
#include <vector>

#include "app/panel_loading.h"
#include "app/startup.h"
#include "datafiles/workpoint_files.h"
#include "editor/cell_edit.h"
#include "editor/contact_panel.h"
#include "editor/layer_panel.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/directories.h"
#include "model/edit_buffers.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_contactpanel.h"
#include "model/input_set.h"
#include "model/layer_absorption.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "optics/illumination_panel.h"
#include "optics/model_panel.h"
#include "optics/model_table_panel.h"
#include "problemfiles/definition_file.h"
#include "qt_fixture.h"
#include "ui/files.h"
#include "ui/qt/qtbackend.h"

namespace {

// Every test starts from the same state: the fixture installs the desktop backend, loads the
// panels, registers their callbacks and fills the shared cell, work point and model table from the
// example definition. A test then calls the program's own handlers and checks the layout and
// graphs they leave behind. These globals outlive a test, so SetUp copies the ones it is about to
// overwrite and TearDown puts them back. A modal handler returns only once its panel is closed, so
// LookAndCancel has to be called before the handler that opens the panel.
class QtLightAndModelPanels : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend comes before InitialisePanels, so that the panels loaded below get real
        // widgets to measure.
        qt_ = &qttest::InstallQt();
        ui::ResetModel();
        ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
        SetVELDODirectories(VELDO_TEST_BIN_DIR);
        InitialisePanels();
        RegisterRunHooks();
        ASSERT_TRUE(AllPanelsLoaded());
        RegisterContactPanelCallbacks();
        RegisterLayerPanelCallbacks();
        RegisterIlluminationCallbacks();
        RegisterModelPanelCallbacks();
        // The copies are taken after the panels are loaded and before the example is read; taken
        // any later, they would hold the example's values and TearDown would restore nothing.
        savedPoint = wp;
        savedCell = zonnecel;
        savedCurrent = current_cell;
        for (int k = 0; k < NUMBER_OF_MODELS; ++k) savedTable[k] = ActualModelParameters[k];
        savedCheck = illuminationFileCheck;
        // A lambda without captures converts to the plain function pointer the hook needs. It
        // answers 1 for every argument, so the result of a test does not depend on the real check.
        illuminationFileCheck = [](int) { return 1; };
        auto input = std::make_unique<InputParameters>();
        // A negative result means the file was not read; zero and above are accepted. The
        // parameters live on the heap only until SetUp ends, because the next line converts them
        // into the cell.
        ASSERT_LE(0, lees_structuurfile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", input.get()));
        parameterset1_to_2(&zonnecel, input.get());
        // Both cells hold the example before the models and the work point are initialised.
        current_cell = zonnecel;
        InitialiseModelParameters();
        InitialiseWorkPoint(&wp);
        // The work point is initialised first, because these two calls work on the model records
        // inside it and a later initialisation could undo them.
        LoadActualModelParameterValues(&wp.spectrummodel);
        LoadActualModelParameterValues(&wp.generationmodel);
        FillStartUpModelRings();
        // The rings got their items just above, so the model numbers set here have an entry to
        // select. Ring and work point then name the same model.
        ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_SPECTRUM_MODEL, wp.spectrummodel.modelnumber);
        ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_MODEL, wp.generationmodel.modelnumber);
        images_ = qttest::PanelImagesDir(VELDO_TEST_BIN_DIR);
        // Missing parent directories are made too, and a directory that is already there is no
        // error.
        std::filesystem::create_directories(images_);
    }
    void TearDown() override {
        wp = savedPoint;
        zonnecel = savedCell;
        current_cell = savedCurrent;
        for (int k = 0; k < NUMBER_OF_MODELS; ++k) ActualModelParameters[k] = savedTable[k];
        illuminationFileCheck = savedCheck;
        // The desktop backend is replaced before the panel model is reset, which leaves the next
        // test a headless start.
        qttest::InstallHeadless();
        ui::ResetModel();
    }
    void ExpectFits(int panel) { qttest::ExpectPanelFits(*qt_, panel); }
    void ExpectShownWhole(int panel, const std::vector<int>& controls, bool noScrolling) {
        qttest::ExpectShownWhole(*qt_, panel, controls, noScrolling);
    }
    void Picture(int panel, const std::string& name) { qttest::SavePanelPicture(panel, images_ / name); }
    // Looks at a modal panel once it is up, then cancels it.
    void LookAndCancel(int panel, int cancel, const std::string& name) {
        // Answer keeps this function for later, so the handle, the control and the name are
        // captured by value: the arguments are gone by the time the panel is up. The fixture
        // itself is still alive then, as the handler runs inside the test body.
        qttest::Answer([this, panel, cancel, name](QWidget*) {
            ExpectFits(panel);
            Picture(panel, name);
            // The commit on the cancel control ends the modal wait. It comes last, since the
            // checks and the picture need the panel on screen, and without it the handler would
            // never return.
            ui::DeliverUserEvent(panel, cancel, ui::EVENT_COMMIT);
        });
    }
    ui::qt::QtBackend* qt_ = nullptr;
    std::filesystem::path images_;
    WorkPoint savedPoint;
    CellDefinition savedCell, savedCurrent;
    // One entry for each model, at the same index as in ActualModelParameters.
    ModelParameters savedTable[NUMBER_OF_MODELS];
    int (*savedCheck)(int) = nullptr;
};

TEST_F(QtLightAndModelPanels, ContactPanel) {
    LookAndCancel(contactpanelhandle, CONTACTPANEL_CANCEL, "contact-panel.png");
    // The call stands for a left click on the right contact in the cell panel. It waits in the
    // modal panel until the answer prepared above cancels it, and a cancelled edit is expected to
    // return 0.
    EXPECT_EQ(0, EditContact(cellpanelhandle, CELLPANEL_RIGHT_CONTACT, ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
}

// The action panel is taller than the screen and scrolls (a property of the whole panel); its
// illumination block is checked within the scrolled contents.
TEST_F(QtLightAndModelPanels, IlluminationBlockDarkAndLit) {
    const std::vector<int> block = {ACTIEPANEL_DARK,
                                    ACTIEPANEL_GENERATION_MODE,
                                    ACTIEPANEL_SPECTRUM_SOURCE,
                                    ACTIEPANEL_SPECTRUM_FILE,
                                    ACTIEPANEL_SELECT_SPECTRUM,
                                    ACTIEPANEL_SELECT_SPECTRUM_2,
                                    ACTIEPANEL_SPECTRUM_MODEL,
                                    ACTIEPANEL_SPECTRUM_LABEL,
                                    ACTIEPANEL_GENERATION_SOURCE,
                                    ACTIEPANEL_GENERATION_FILE,
                                    ACTIEPANEL_SELECT_GENERATION,
                                    ACTIEPANEL_GENERATION_MODEL,
                                    ACTIEPANEL_SET_MODEL,
                                    ACTIEPANEL_ATTENUATION,
                                    ACTIEPANEL_IDEAL_CURRENT,
                                    ACTIEPANEL_ATTENUATED_CURRENT,
                                    ACTIEPANEL_P_SPECTRUM,
                                    ACTIEPANEL_P_AFTERCUTOFF,
                                    ACTIEPANEL_P_INCIDENT,
                                    ACTIEPANEL_CUTOFF,
                                    ACTIEPANEL_CUTOFF_SHORT,
                                    ACTIEPANEL_CUTOFF_LONG,
                                    ACTIEPANEL_ND,
                                    ACTIEPANEL_TRANSMISSION,
                                    ACTIEPANEL_ILLUMINATION_SIDE,
                                    ACTIEPANEL_IV_STOP_AFTER_VOC};
    ui::DisplayPanel(actiepanelhandle);
    // Dark goes first and lit second, so the lit pass also shows that the block recovers from the
    // dark state.
    for (int dark : {1, 0}) {
        SCOPED_TRACE(dark);
        ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_DARK, dark);
        // The handler is called directly after the value is set, so that the block follows the new
        // dark or lit state before it is measured.
        DimLightSourceBlocks(0, actiepanelhandle);
        // A fatal failure in the helper only leaves the helper; this wrapper ends the test as
        // well, before a picture of a faulty panel is saved.
        ASSERT_NO_FATAL_FAILURE(ExpectShownWhole(actiepanelhandle, block, false));
        Picture(actiepanelhandle, dark ? "illumination-dark.png" : "illumination-lit.png");
    }
}

TEST_F(QtLightAndModelPanels, ModelPanelOfTheSpectrum) {
    ui::DisplayPanel(actiepanelhandle);
    LookAndCancel(modelpanelhandle, MODELPANEL_CANCEL, "model-panel.png");
    // No callback data is passed here: the call comes from the action panel's own button. The
    // absorption test below passes the model to edit instead.
    EXPECT_EQ(0, SetupModel(actiepanelhandle, ACTIEPANEL_SET_MODEL, ui::EVENT_COMMIT, nullptr, 0, 0));
    // The graph can still be read after the cancel, because the panel stays loaded. Exactly one
    // curve must be there, neither none nor a second one drawn over it.
    EXPECT_EQ(1u, ui::GetGraphPlots(modelpanelhandle, MODELPANEL_GRAPH).size());
}

TEST_F(QtLightAndModelPanels, AbsorptionModelPanel) {
    // The layer is copied into the edit buffer, so what the panels do to it does not reach the
    // cell. The index 1 is repeated in the next call to keep buffer and panel on the same layer.
    current_layer = zonnecel.layer[1];
    prepare_layerdef_panel(&current_layer, 1);
    ui::DisplayPanel(layerdefpanelhandle);
    LookAndCancel(absmodelpanelhandle, ABSMODELPANEL_CANCEL, "absorption-model-panel.png");
    // This is a reference into the edit buffer, not a copy; its address goes to SetupModel as
    // callback data, so the buffer must not be replaced before the call returns.
    AbsorptionModel& model = current_layer.material.absorption.absorptionmodelA;
    EXPECT_EQ(0, SetupModel(layerdefpanelhandle, 0, ui::EVENT_COMMIT, &model, 0, 0));
    EXPECT_EQ(1u, ui::GetGraphPlots(absmodelpanelhandle, ABSMODELPANEL_GRAPH).size());
}

}  // namespace
