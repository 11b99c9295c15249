// The grading panel with three trial curves and the view-grading panel at the desktop: their
// pictures, every shown control inside the window and every text shown whole.
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <filesystem>
#include <string>

#include "../support/program_fixture.h"
#include "grading/grading_panel.h"
#include "grading/grading_request.h"
#include "grading/view_grading_panel.h"
#include "model/ids_gradingpanel.h"
#include "model/layer.h"
#include "model/panels.h"
#include "qt_fixture.h"
#include "ui/qt/qtbackend.h"

namespace {

// Shows the grading panel and the view-grading panel on the Qt backend, checks that each fits its
// window, and saves a picture that must read back as a PNG. Both tests go through ExpectFits,
// which displays the panel, runs its pending layout and then compares widget widths with text
// widths. The grading test first builds a layer and a ring state, turns them into a request, and
// commits two parameter values so that three curves are on the graph. TearDown returns to the
// headless backend and resets the model that the panels live in.
class QtGradingPanels : public ::testing::Test {
protected:
    void SetUp() override {
        qt_ = &qttest::InstallQt();
        ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
    }
    void TearDown() override {
        qttest::InstallHeadless();
        ui::ResetModel();
    }
    // The panel fits its window: no scrolling, and no one-line text cut short.
    void ExpectFits(int panel) {
        // The panel has to be displayed first: the isVisible tests below skip the widgets of a
        // window that is not shown, and the check would then pass without measuring much.
        ui::DisplayPanel(panel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* window = qt_->panelWidget(panel);
        // This assertion returns from the helper only, which is why the tests call it inside
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(nullptr, window);
        if (auto* scroll = window->findChild<QScrollArea*>()) {
            // The panel title goes into the message because the same check serves two panels.
            EXPECT_EQ(0, scroll->horizontalScrollBar()->maximum()) << ui::GetPanelTitle(panel);
            EXPECT_EQ(0, scroll->verticalScrollBar()->maximum()) << ui::GetPanelTitle(panel);
        }
        for (int control : ui::PanelControls(panel)) {
            QWidget* w = qt_->controlWidget(panel, control);
            if (w == nullptr || !w->isVisible()) continue;
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text())) << control;
            }
            for (QLabel* label : w->findChildren<QLabel*>()) {
                if (label->isVisible() && !label->wordWrap() && !label->text().contains('\n')) {
                    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                        << control << " " << label->text().toStdString();
                }
            }
        }
    }
    ui::qt::QtBackend* qt_ = nullptr;
    qttest::TempDir dir_;
};

TEST_F(QtGradingPanels, GradingPanelWithThreeCurves) {
    LayerParameters layer;
    InitialiseLayerParameters(&layer, 0, 0);
    layer.name = "absorber";
    layer.material.d = 1.0;
    layer.composition.left = 0.2;
    layer.composition.right = 0.8;
    GradingRingState ring;
    ring.quantity = QUANTITY_EG;
    ring.law = LAW_PARABOLIC;
    ring.valueA = 1.0;
    ring.valueB = 1.6;
    // The name and thickness repeat those of the layer, so the ring state and the layer describe
    // the same thing.
    ring.layerName = layer.name;
    ring.thickness = 1.0;
    GradingPanelLook look;
    // The look is passed by pointer here and handed on to PrepareGradingPanel, so the two calls
    // must stay in this order and share the one object.
    GradingInfo request = IdentifyGradedRequest(ring, layer, &look);
    PrepareGradingPanel(request, &layer, &look);
    for (double b : {0.2, 0.4}) {
        // Setting the value and sending the commit are two steps: the dispatched event plays the
        // part of a user finishing an entry in the field.
        ui::SetCtrlVal(gradingpanelhandle, GRADINGPANEL_PAR1, b);
        ui::DispatchControlEvent(gradingpanelhandle, GRADINGPANEL_PAR1, ui::EVENT_COMMIT);
    }
    int curves = 0;
    for (int h : ui::GetGraphPlots(gradingpanelhandle, GRADINGPANEL_GRAPH))
        curves += ui::GetPlotInfo(gradingpanelhandle, GRADINGPANEL_GRAPH, h)->x.size() == 501u;
    EXPECT_EQ(3, curves);
    ASSERT_NO_FATAL_FAILURE(ExpectFits(gradingpanelhandle));
    ASSERT_EQ(0, ui::SavePanelImage(gradingpanelhandle, dir_.file("grading.png"), ui::IMAGE_PNG));
    EXPECT_FALSE(QImage(QString::fromStdString(dir_.file("grading.png")), "PNG").isNull());
}

TEST_F(QtGradingPanels, ViewGradingPanel) {
    // The panel is measured as loaded, with no grading put into it first.
    ASSERT_NO_FATAL_FAILURE(ExpectFits(viewgradingpanelhandle));
    ASSERT_EQ(0, ui::SavePanelImage(viewgradingpanelhandle, dir_.file("view.png"), ui::IMAGE_PNG));
    EXPECT_FALSE(QImage(QString::fromStdString(dir_.file("view.png")), "PNG").isNull());
}

}  // namespace
