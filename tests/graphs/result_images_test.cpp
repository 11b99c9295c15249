// The save popup of the result panels: its entries per panel, its format ring and its two ways
// out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/program_fixture.h"
#include "graphs/result_images_panel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_qepanel.h"
#include "model/ids_savepanel.h"
#include "model/panels.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

struct Entry {
    std::string label;
    int value;
};

// Reads the choice list after the popup has closed, which works because closing leaves the list
// filled. The values must be integers: std::get throws on any other type held in the variant.
std::vector<Entry> Entries() {
    std::vector<Entry> out;
    int n = 0;
    ui::GetNumListItems(savepanelhandle, SAVEPANEL_CHOICE, n);
    for (int i = 0; i < n; ++i) {
        Entry e;
        ui::Value v;
        ui::GetLabelFromIndex(savepanelhandle, SAVEPANEL_CHOICE, i, e.label);
        ui::GetValueFromIndex(savepanelhandle, SAVEPANEL_CHOICE, i, v);
        e.value = std::get<int>(v);
        out.push_back(e);
    }
    return out;
}

// Labels in the list are padded with blanks at the end. Only those are removed, so a wrong blank
// at the start would still show up in a comparison.
std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class SavePopup : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        RegisterResultImageCallbacks();
        // Empties the transcript after the common set-up, so a test that expects it to be empty
        // judges only its own actions.
        ui::Headless()->clearTranscript();
    }
    // Queues the button press that ends the popup. It has to be called before the popup is opened,
    // because the opening call does not return until the popup is left.
    static void Leave(int button) {
        ui::Headless()->pushUserAction({savepanelhandle, button, ui::EVENT_COMMIT, false, 0});
    }
    // A failed read leaves -1, which counts as shown.
    static bool QualityShown() {
        int v = -1;
        ui::GetCtrlAttributeInt(savepanelhandle, SAVEPANEL_QUALITY, ui::ATTR_VISIBLE, v);
        return v != 0;
    }
};

// Opens the popup through the panel's own button, so the binding is tested along with the contents
// of the list.
TEST_F(SavePopup, CVPanelListsTheWholePanelAndItsFourGraphsInOrder) {
    std::string bound;
    ui::GetCtrlAttributeString(cvpanelhandle, 64, ui::ATTR_CALLBACK_NAME, bound);
    EXPECT_EQ("SavePanelControls", bound);
    Leave(SAVEPANEL_CANCEL);
    EXPECT_EQ(0, ui::DispatchControlEvent(cvpanelhandle, 64, ui::EVENT_COMMIT));
    const std::vector<Entry> e = Entries();
    const std::vector<std::pair<std::string, int>> expected = {{"Whole CV Panel", -1},
                                                               {"Capacitance C(V)", CVPANEL_CAPACITANCE},
                                                               {"Conductance G(V)", CVPANEL_CONDUCTANCE},
                                                               {"Mott-Schottky 1/C^2 vs. V", CVPANEL_MOTT_SCHOTTKY},
                                                               {"Apparent doping profile N(x)", CVPANEL_DOPING}};
    // Stops on a wrong count, because the loop indexes both vectors by the same position.
    ASSERT_EQ(expected.size(), e.size());
    for (std::size_t i = 0; i < e.size(); ++i) {
        // Each label is filled up to 64 characters: "Whole CV Panel" has 14, so 50 blanks follow
        // it.
        EXPECT_EQ(64u, e[i].label.size()) << i;
        EXPECT_EQ(expected[i].first, Trimmed(e[i].label));
        // The value tells what to save: -1 is the whole panel, any other value here is the control
        // of the graph.
        EXPECT_EQ(expected[i].second, e[i].value);
    }
    // Cancelled: no file dialog was opened (the headless one would have failed unanswered).
    EXPECT_TRUE(ui::Headless()->failures().empty());
    EXPECT_EQ(0, ui::TopPopup());
}

// The popup is opened twice. Two entries on the second pass as well show that the list is built
// anew and not appended to, and the changed label shows that the abscissa is read at each opening.
TEST_F(SavePopup, QEGraphEntryFollowsTheAbscissa) {
    for (const auto& [abscissa, label] :
         {std::pair{1, "Quantum efficiency QE(lambda)"}, std::pair{0, "Quantum efficiency QE(photon energy)"}}) {
        ui::SetCtrlVal(qepanelhandle, QEPANEL_PLOT_ABSCISSA, abscissa);
        Leave(SAVEPANEL_CANCEL);
        EXPECT_EQ(0, SavePanelControls(qepanelhandle, 61, ui::EVENT_COMMIT, nullptr, 0, 0));
        const std::vector<Entry> e = Entries();
        // The graph is the second entry, after the whole panel, so the size must be right before
        // it is read.
        ASSERT_EQ(2u, e.size());
        EXPECT_EQ(label, Trimmed(e[1].label));
        EXPECT_EQ(QEPANEL_GRAPH, e[1].value);
    }
}

// Ends on JPEG again, because hiding the field for the other formats must not be permanent.
TEST_F(SavePopup, QualityFieldOnlyForJpeg) {
    for (const auto& [format, shown] :
         {std::pair{1, true}, std::pair{2, false}, std::pair{3, false}, std::pair{1, true}}) {
        ui::SetCtrlVal(savepanelhandle, SAVEPANEL_FORMAT, format);
        EXPECT_EQ(0, ui::DispatchControlEvent(savepanelhandle, SAVEPANEL_FORMAT, ui::EVENT_COMMIT));
        EXPECT_EQ(shown, QualityShown()) << format;
    }
}

// 1 and 2 have their own types; the values 0, 7 and -1 lie outside the ring's three formats and
// must fall back to PNG just as 3 does.
TEST_F(SavePopup, AnyFormatButJpegAndBmpIsPng) {
    EXPECT_EQ(ui::IMAGE_JPEG, ImageFileTypeOf(1).format);
    EXPECT_STREQ("*.jpg", ImageFileTypeOf(1).pattern);
    EXPECT_EQ(ui::IMAGE_BMP, ImageFileTypeOf(2).format);
    EXPECT_STREQ("*.bmp", ImageFileTypeOf(2).pattern);
    for (int other : {0, 3, 7, -1}) {
        EXPECT_EQ(ui::IMAGE_PNG, ImageFileTypeOf(other).format) << other;
        EXPECT_STREQ("*.png", ImageFileTypeOf(other).pattern);
        EXPECT_STREQ("Select a filename to save the graph in PNG-format", ImageFileTypeOf(other).title);
    }
}

TEST_F(SavePopup, CancelledFileDialogReturnsMinusOneAndWritesNothing) {
    // The format is chosen before the popup opens and has to survive the opening, since the file
    // dialog is answered only for BMP.
    ui::SetCtrlVal(savepanelhandle, SAVEPANEL_FORMAT, 2);
    // Answered only under the BMP dialog's title.
    ui::Headless()->setDefaultFile("Select a filename to save the graph in BMP-format", ui::FILE_NONE, "");
    Leave(SAVEPANEL_SAVE);
    // Leaving the file dialog without a name gives -1, whereas cancelling the popup itself gives
    // 0.
    EXPECT_EQ(-1, SavePanelControls(cvpanelhandle, 64, ui::EVENT_COMMIT, nullptr, 0, 0));
    EXPECT_TRUE(ui::Headless()->failures().empty());
    EXPECT_TRUE(ui::Headless()->transcript().empty());
}

// No button press is queued, so a popup opened by mistake would have nothing to close it.
TEST_F(SavePopup, OtherEventsDoNothing) {
    EXPECT_EQ(0, SavePanelControls(cvpanelhandle, 64, ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
    EXPECT_TRUE(ui::Headless()->failures().empty());
}

}  // namespace
