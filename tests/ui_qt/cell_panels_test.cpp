// The cell panel, the layer panel and the layer-operations popup at the desktop, filled from the
// example cell: their pictures, every shown control inside the window and every text shown whole.
#include <qcustomplot.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/program_fixture.h"
#include "app/action_panel.h"
#include "editor/cell_edit.h"
#include "editor/cell_panel.h"
#include "editor/control_maps.h"
#include "editor/layer_edit.h"
#include "editor/layer_panel.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/directories.h"
#include "model/edit_buffers.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_editmenupanel.h"
#include "model/ids_layerdefpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "problemfiles/definition_file.h"
#include "problemfiles/definition_panel.h"
#include "qt_fixture.h"
#include "ui/qt/qtbackend.h"

namespace {

// A user's steps at the desktop, each taken once its window is there. A step that cannot be taken
// within the deadline fails the test, and the open panels are cancelled so that nothing waits on.
class UserSteps {
public:
    UserSteps(ui::qt::QtBackend& qt, int deadlineMs) : qt_(qt), deadlineMs_(deadlineMs) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void then(std::string what, std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back({std::move(what), std::move(ready), std::move(act)});
    }
    void start() {
        since_.start();
        timer_.start(20);
    }
    bool allTaken() const { return next_ == steps_.size() && !pending_; }

private:
    struct Step {
        std::string what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void tick() {
        if (pending_ || next_ >= steps_.size()) return;
        Step& step = steps_[next_];
        if (step.ready()) {
            ++next_;
            pending_ = true;
            since_.restart();
            // Taken from the event loop, not inside this tick: the step may open a loop of its own.
            QTimer::singleShot(0, [this, act = step.act] {
                pending_ = false;
                act();
            });
            return;
        }
        if (since_.elapsed() <= deadlineMs_) return;
        ADD_FAILURE() << "the step \"" << step.what << "\" could not be taken within " << deadlineMs_ << " ms";
        next_ = steps_.size();
        giveUp();
    }
    void giveUp() {
        for (int panel : {layerdefpanelhandle, cellpanelhandle}) {
            auto* cancel = qobject_cast<QAbstractButton*>(
                qt_.controlWidget(panel, panel == cellpanelhandle ? CELLPANEL_CANCEL : LAYERDEFPANEL_CANCEL));
            if (cancel != nullptr && cancel->isVisible()) cancel->click();
        }
        qt_.abandonDialogs();
        if (++givenUp_ < 50) QTimer::singleShot(100, [this] { giveUp(); });
    }
    ui::qt::QtBackend& qt_;
    int deadlineMs_;
    QTimer timer_;
    QElapsedTimer since_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool pending_ = false;
    int givenUp_ = 0;
};

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Types a name into a file dialog's name field and accepts, as a user does.
void TypeFileName(QWidget* w, const std::string& path) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    // The dialog may open with another file of the problem chosen: the choice follows the typed name.
    dialog->selectFile(QString::fromStdString(path));
    field->setText(QString::fromStdString(path));
    static_cast<QDialog*>(dialog)->accept();
}

class QtCellPanels : public ::testing::Test {
protected:
    void SetUp() override {
        qt_ = &qttest::InstallQt();
        ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
        RegisterCellPanelCallbacks();
        RegisterLayerPanelCallbacks();
        auto input = std::make_unique<InputParameters>();
        ASSERT_LE(0, lees_structuurfile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", input.get()));
        parameterset1_to_2(&zonnecel, input.get());
        prepare_celldef_panel(&zonnecel);
        images_ = qttest::PanelImagesDir(VELDO_TEST_BIN_DIR);
        std::filesystem::create_directories(images_);
    }
    void TearDown() override {
        editorPanelHooks = EditorPanelHooks{};
        qttest::InstallHeadless();
        ui::ResetModel();
    }
    void ExpectFits(int panel) { qttest::ExpectPanelFits(*qt_, panel); }
    void Picture(int panel, const std::string& name) { qttest::SavePanelPicture(panel, images_ / name); }
    bool Shown(int panel) const {
        QWidget* w = qt_->panelWidget(panel);
        return w != nullptr && w->isVisible();
    }
    void Press(int panel, int control) {
        auto* button = qobject_cast<QAbstractButton*>(qt_->controlWidget(panel, control));
        ASSERT_NE(button, nullptr) << control;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << control;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void Type(int panel, int control, const QString& text) {
        auto* field = qobject_cast<QLineEdit*>(qt_->controlWidget(panel, control));
        ASSERT_NE(field, nullptr) << control;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    ui::qt::QtBackend* qt_ = nullptr;
    std::filesystem::path images_;
};

TEST_F(QtCellPanels, CellPanelWithTheExampleCell) {
    ui::DisplayPanel(cellpanelhandle);
    ASSERT_NO_FATAL_FAILURE(ExpectFits(cellpanelhandle));
    // The cell's picture is a drawing: no axes with numbers from 0 to 100 around it.
    QCustomPlot* picture = qt_->graphWidget(cellpanelhandle, CELLPANEL_PICTURE);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->xAxis->visible());
    EXPECT_FALSE(picture->yAxis->visible());
    EXPECT_FALSE(picture->xAxis->grid()->visible());
    EXPECT_GT(picture->itemCount(), 5);  // the layers, contacts and their names are drawn
    Picture(cellpanelhandle, "cell-panel.png");
}

// The layer panel holds more than one screen's height of sections: they stand side by side.
TEST_F(QtCellPanels, LayerPanelWithTheBuffer) {
    current_layer = zonnecel.layer[1];
    prepare_layerdef_panel(&current_layer, 1);
    ui::DisplayPanel(layerdefpanelhandle);
    ASSERT_NO_FATAL_FAILURE(ExpectFits(layerdefpanelhandle));
    Picture(layerdefpanelhandle, "layer-panel.png");
}

TEST_F(QtCellPanels, LayerOperationsPopup) {
    current_cell = zonnecel;
    LabelLayerOperations(0);
    ui::DisplayPanel(editmenupanelhandle);
    ASSERT_NO_FATAL_FAILURE(ExpectFits(editmenupanelhandle));
    // Its "Layer" field names the absorber, whole.
    auto* field = qobject_cast<QLineEdit*>(qt_->controlWidget(editmenupanelhandle, EDITMENUPANEL_LAYER_NAME));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("1: absorber"));
    EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()), field->width());
    Picture(editmenupanelhandle, "layer-operations.png");
}

// The whole way of a user who edits the buffer of the example cell: "Set problem" on the action
// panel, a left click on the buffer, its thickness and donor density typed, Accept, the problem
// saved before and after the edit from the cell panel, OK. The saved file, loaded again, holds the
// edit; only the buffer's thickness and donor lines differ from the file saved before; and the
// same edit made without panels, through the layer-edit core, is saved byte for byte the same.
TEST_F(QtCellPanels, SetProblemPathEditsTheBufferAndSavesIt) {
    RegisterActionPanelCallbacks();
    RegisterDefinitionFileCallbacks();
    struct Restore {
        std::string version = VERSION;
        ~Restore() {
            VERSION = version;
            ui::SetFixedClock({});
        }
    } restore;
    ui::SetFixedClock({2026, 1, 2, 3, 4, 5});
    VERSION = MakeVersionText("veldo", 1, 2, 2026, 3, 4, 5);  // as the program forms it at start
    qttest::TempDir dir;
    const std::string before = dir.file("before.def"), after = dir.file("after.def"), core = dir.file("core.def");
    const std::string example = std::string(VELDO_SOURCE_DIR) + "/data/def/example.def";
    Laad_data_uit_file(cellpanelhandle, CELLPANEL_LOAD, ui::EVENT_COMMIT, const_cast<char*>(example.c_str()), 0, 0);
    ASSERT_EQ(zonnecel.numberoflayers, 3);
    ui::DisplayPanel(actiepanelhandle);

    UserSteps user(*qt_, 20000);
    user.then(
        "save the unedited problem", [&] { return Shown(cellpanelhandle); },
        [&] {
            qttest::Answer([&](QWidget* w) { TypeFileName(w, before); });
            Press(cellpanelhandle, CELLPANEL_SAVE);
        });
    user.then(
        "open the buffer", [&] { return std::filesystem::exists(before) && Shown(cellpanelhandle); },
        [&] { Press(cellpanelhandle, layercontrol(1)); });
    user.then(
        "type the thickness and donor density, accept", [&] { return Shown(layerdefpanelhandle); },
        [&] {
            Type(layerdefpanelhandle, LAYERDEFPANEL_THICKNESS, QStringLiteral("0.08"));
            Type(layerdefpanelhandle, LAYERDEFPANEL_ND_A, QStringLiteral("1e17"));
            Press(layerdefpanelhandle, LAYERDEFPANEL_ACCEPT);
        });
    user.then(
        "save the edited problem", [&] { return !Shown(layerdefpanelhandle) && Shown(cellpanelhandle); },
        [&] {
            qttest::Answer([&](QWidget* w) { TypeFileName(w, after); });
            Press(cellpanelhandle, CELLPANEL_SAVE);
        });
    user.then(
        "OK", [&] { return std::filesystem::exists(after); }, [&] { Press(cellpanelhandle, CELLPANEL_OK); });
    user.start();
    Press(actiepanelhandle, ACTIEPANEL_SET_PROBLEM);
    ASSERT_TRUE(user.allTaken());
    EXPECT_FALSE(Shown(cellpanelhandle));
    EXPECT_TRUE(Shown(actiepanelhandle));

    // Committed: the buffer is 0.08 um (8e-8 m) thick with 1e17 cm-3 (1e23 m-3) donors.
    EXPECT_DOUBLE_EQ(zonnecel.layer[1].material.d, 0.08);
    EXPECT_DOUBLE_EQ(zonnecel.layer[1].material.Nd.pureA, 1e17);

    // The file, loaded again through the cell panel, holds the edit.
    qttest::Answer([&](QWidget* w) { TypeFileName(w, after); });
    ui::DisplayPanel(cellpanelhandle);
    Press(cellpanelhandle, CELLPANEL_LOAD);
    EXPECT_DOUBLE_EQ(zonnecel.layer[1].material.d, 0.08);
    EXPECT_DOUBLE_EQ(zonnecel.layer[1].material.Nd.pureA, 1e17);
    EXPECT_EQ(parameterset1.deffilepath, after);

    // Against the file saved before the edit: the buffer's "d :" and "Nd(uniform)" lines only.
    const std::vector<std::string> was = Lines(ReadFileText(before)), is = Lines(ReadFileText(after));
    ASSERT_EQ(was.size(), is.size());
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < is.size(); ++i)
        if (was[i] != is[i]) changed.push_back(is[i]);
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].rfind("d :", 0), 0u) << changed[0];
    EXPECT_NE(changed[0].find("8.000e-08"), std::string::npos) << changed[0];
    EXPECT_EQ(changed[1].rfind("Nd(uniform)", 0), 0u) << changed[1];
    EXPECT_NE(changed[1].find("1.000000e+23"), std::string::npos) << changed[1];

    // Saved and loaded again and again, the remarks keep one header: the second and third saves
    // are the same file.
    std::vector<std::string> again;
    for (int round = 0; round < 2; ++round) {
        const std::string file = dir.file("again" + std::to_string(round) + ".def");
        qttest::Answer([&](QWidget* w) { TypeFileName(w, file); });
        Press(cellpanelhandle, CELLPANEL_SAVE);
        qttest::Answer([&](QWidget* w) { TypeFileName(w, file); });
        Press(cellpanelhandle, CELLPANEL_LOAD);
        again.push_back(ReadFileText(file));
    }
    EXPECT_EQ(again[0], again[1]);
    for (const std::string& header : {std::string("Problem definition file"), std::string("last saved by VELDO")}) {
        int seen = 0;
        for (const std::string& line : Lines(again[1])) seen += line.find(header) != std::string::npos ? 1 : 0;
        EXPECT_EQ(seen, 1) << header;
    }

    // The same edit through the core, saved from the cell panel of the example loaded afresh.
    Laad_data_uit_file(cellpanelhandle, CELLPANEL_LOAD, ui::EVENT_COMMIT, const_cast<char*>(example.c_str()), 0, 0);
    CellDefinition byHand = zonnecel;
    LayerEdit e = ReadLayerEdit(byHand.layer[1]);
    e.thickness = 0.08;
    e.property[PROPERTY_ND].a = 1e17;
    std::string refusal;
    ASSERT_TRUE(ValidateLayerEdit(e, refusal)) << refusal;
    ApplyLayerEdit(byHand.layer[1], e, byHand);
    current_cell = byHand;
    qttest::Answer([&](QWidget* w) { TypeFileName(w, core); });
    Press(cellpanelhandle, CELLPANEL_SAVE);
    EXPECT_EQ(ReadFileText(core), ReadFileText(after));
}

}  // namespace
