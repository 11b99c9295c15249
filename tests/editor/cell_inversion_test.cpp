// Turning the cell under edit around: every position-graded profile must describe the same
// physical layer seen from the other side, f'(x) = f(d - x); the layers, interfaces, contacts and
// defect references move to their mirror places; inverting twice restores the cell exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/cell_inversion.h"
#include "grading/laws.h"
#include "model/cell.h"
#include "model/edit_buffers.h"
#include "model/profile.h"
#include "tests/editor/cell_edit_fixture.h"
#include "tests/model/calcset_digest.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// 61 points over 3 um give a step of 0.05 um. The grid is symmetric, so point i and point 60 - i
// lie at x and d - x without any interpolation between points.
constexpr double kThickness = 3.0;  // um
constexpr int kPoints = 61;

std::vector<double> Positions() {
    std::vector<double> x(kPoints);
    // Multiplying before dividing makes the last point 3.0 * 60 / 60, exactly the layer's far
    // side, so no law is asked for a value outside the layer.
    for (int i = 0; i < kPoints; ++i) x[static_cast<std::size_t>(i)] = kThickness * i / (kPoints - 1);
    return x;
}

// The profile is taken by value, so whatever interpolation does to its argument cannot reach the
// caller's profile, which is still to be swapped and evaluated again.
std::vector<double> Evaluate(Profile p) {
    const std::vector<double> x = Positions();
    std::vector<double> y(kPoints);
    interpolation(p, x.data(), y.data(), 0, kPoints);
    return y;
}

// The meaning of par3 to par5 depends on the law: the exponential law uses par4 and par5 as
// lengths, the beta function par3 and par4 as its pair, parabolic 2 has a position in par3, and
// the diffusion laws have a signed depth in par4.
struct LawCase {
    const char* name;
    int law;
    double left, right, par3, par4, par5;
};

Profile PositionProfile(const LawCase& c) {
    Profile p;
    p.law = c.law;
    p.dependence = DEPENDENCE_POSITION;
    p.left = c.left;
    p.right = c.right;
    p.par3 = c.par3;
    p.par4 = c.par4;
    p.par5 = c.par5;
    p.thickness = kThickness;
    return p;
}

// Graded over x, each law's mirrored profile at x equals the original at d - x.
TEST(SwapGradingLeftRight, MirroredProfileIsTheOriginalSeenFromTheOtherSide) {
    // Laws with a side or a position of their own appear in both variants. The extremum inside the
    // layer goes from 0.5 to 3.0 - 0.5 = 2.5; the one outside goes from -1.0 to 4.0, still outside
    // but now beyond the right side.
    const LawCase cases[] = {
        {"linear", LAW_LINEAR, 1.0, 3.0, 0, 0, 0},
        {"parabolic", LAW_PARABOLIC, 1.0, 3.0, 0.7, 0.0, 0},
        {"logarithmic", LAW_LOGARITHMIC, 1e16, 1e18, 0, 0, 0},
        {"exponential, lengths 1 and 2", LAW_EXPONENTIAL, 1.0, 4.0, 2.0, 1.0, 2.0},
        {"beta function", LAW_BETA, 1.0, 2.0, 2.0, 5.0, 0},
        {"power law", LAW_POWER, 1.0, 9.0, 2.0, 0, 0},
        {"parabolic 2, extremum inside", LAW_PARABOLIC2, 1.0, 2.0, 0.5, 0.2, 0},
        {"parabolic 2, extremum outside", LAW_PARABOLIC2, 1.0, 2.0, -1.0, 0.2, 0},
        {"diffusion gauss from the right", LAW_DIFFUSION_GAUSS, 0, 0, 1e14, 0.4, 0.1},
        {"diffusion gauss from the left", LAW_DIFFUSION_GAUSS, 0, 0, 1e14, -0.4, 0.1},
        {"diffusion erfc from the right", LAW_DIFFUSION_ERFC, 0, 0, 1e18, 0.3, 0},
        {"diffusion erfc from the left", LAW_DIFFUSION_ERFC, 0, 0, 1e18, -0.3, 0},
    };
    for (const LawCase& c : cases) {
        SCOPED_TRACE(c.name);
        Profile p = PositionProfile(c);
        // The original must be evaluated first, because SwapGradingLeftRight changes the profile
        // in place and leaves no copy of the old parameters.
        const std::vector<double> before = Evaluate(p);
        SwapGradingLeftRight(&p, kThickness);
        const std::vector<double> after = Evaluate(p);
        // The tolerance is relative to the largest magnitude of the original. The cases run from
        // about 1 up to 1e18, so no single absolute tolerance would fit: at a scale of 1e18 the
        // allowed difference is 1e6.
        double scale = 0.0;
        for (double v : before) scale = std::max(scale, std::fabs(v));
        // A profile that is zero everywhere would equal its mirror image without proving anything,
        // so such a case fails here.
        ASSERT_GT(scale, 0.0);
        // Point 10 at 0.5 um after the swap is compared with point 50 at 2.5 um before it. The
        // assertion stops at the first bad point, so one wrong law does not print 61 failures.
        for (int i = 0; i < kPoints; ++i)
            ASSERT_NEAR(after[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(kPoints - 1 - i)],
                        1e-12 * scale)
                << "at point " << i;
    }
}

// The stored numbers: end values always change places; the law's own left/right parameters too.
TEST(SwapGradingLeftRight, StoredParametersOfEachLaw) {
    // Each row gives the parameters before the swap and those expected after it. The end values
    // are the same in all rows and are set in the loop.
    struct Case {
        const char* name;
        int law;
        int dependence;
        double par3, par4, par5;  // before
        double e3, e4, e5;        // after
    };
    // Parameters that a law does not turn around hold recognisable values such as 7 or 9, so that
    // a swap of the wrong pair shows up. A dependence on composition or an unknown law number
    // leaves par3 to par5 alone.
    const Case cases[] = {
        {"uniform", LAW_UNIFORM, DEPENDENCE_POSITION, 1, 2, 3, 1, 2, 3},
        {"exponential lengths 1 and 2", LAW_EXPONENTIAL, DEPENDENCE_POSITION, 7, 1, 2, 7, 2, 1},
        {"beta a and b", LAW_BETA, DEPENDENCE_POSITION, 2, 5, 9, 5, 2, 9},
        {"parabolic 2 at 0.5", LAW_PARABOLIC2, DEPENDENCE_POSITION, 0.5, 4, 9, 2.5, 4, 9},
        {"gauss depth", LAW_DIFFUSION_GAUSS, DEPENDENCE_POSITION, 1e14, 0.4, 0.1, 1e14, -0.4, 0.1},
        {"erfc depth", LAW_DIFFUSION_ERFC, DEPENDENCE_POSITION, 1e18, -0.3, 0, 1e18, 0.3, 0},
        {"on composition: ends only", LAW_LINEAR, DEPENDENCE_COMPOSITION, 1, 2, 3, 1, 2, 3},
        {"unknown law: ends only", 99, DEPENDENCE_POSITION, 1, 2, 3, 1, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profile p;
        p.law = c.law;
        p.dependence = c.dependence;
        // The two ends differ, so the exchange is visible; it is expected in every row, also for
        // the uniform and the unknown law.
        p.left = 10.0;
        p.right = 20.0;
        p.par3 = c.par3, p.par4 = c.par4, p.par5 = c.par5;
        // Exact comparison below is possible because the results are plain exchanges, changes of
        // sign, or 3.0 - 0.5 = 2.5, which has no rounding error.
        SwapGradingLeftRight(&p, kThickness);
        EXPECT_EQ(p.left, 20.0);
        EXPECT_EQ(p.right, 10.0);
        EXPECT_EQ(p.par3, c.e3);
        EXPECT_EQ(p.par4, c.e4);
        EXPECT_EQ(p.par5, c.e5);
    }
}

// A position table (0, 1, 3 um with a, b, c in a 3 um layer) becomes (0, 2, 3) with c, b, a, still
// rising and describing the same layer from the other side; a composition table stays.
TEST(SwapGradingLeftRight, PositionTableIsMirroredCompositionTableIsNot) {
    Profile p;
    p.law = LAW_TABLE;
    p.dependence = DEPENDENCE_POSITION;
    p.xlist = {0.0, 1.0, 3.0};
    p.ylist = {1.0, 5.0, 2.0};
    // nf is kept equal to the length of the two lists, here and in the composition table below.
    p.nf = 3;
    const std::vector<double> before = Evaluate(p);
    SwapGradingLeftRight(&p, kThickness);
    // Each position becomes 3 - x, giving 3, 2, 0, and both lists are then reversed to make the
    // positions rise again. The value 5 stays with its own point and so moves from 1 um to 2 um.
    EXPECT_EQ(p.xlist, (std::vector<double>{0.0, 2.0, 3.0}));
    EXPECT_EQ(p.ylist, (std::vector<double>{2.0, 5.0, 1.0}));
    const std::vector<double> after = Evaluate(p);
    for (int i = 0; i < kPoints; ++i)
        EXPECT_NEAR(after[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(kPoints - 1 - i)], 1e-12);

    // The abscissa of this table is a composition between 0 and 1, not a place in the layer.
    // Turning the layer moves the composition profile, while the property belonging to a given
    // composition remains the same, so mirroring this table would change the material.
    Profile y;
    y.law = LAW_TABLE;
    y.dependence = DEPENDENCE_COMPOSITION;
    y.xlist = {0.0, 0.5, 1.0};
    y.ylist = {1.0, 5.0, 2.0};
    y.nf = 3;
    SwapGradingLeftRight(&y, kThickness);
    EXPECT_EQ(y.xlist, (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(y.ylist, (std::vector<double>{1.0, 5.0, 2.0}));
}

TEST(InvertInterface, SidedReferencesChangePlacesOthersStay) {
    // The codes 5 and 6 form one pair that changes places and 7 and 8 the other; 3, 4 and 9 do not
    // depend on the side and must come back as they were.
    const int from[] = {5, 6, 7, 8, 3, 4, 9};
    const int to[] = {6, 5, 8, 7, 3, 4, 9};
    for (int k = 0; k < 7; ++k) {
        InterfaceParameters f;
        // With a count of 1 only the first defect is in use. The second holds 5, which would turn
        // into 6 if the loop ran past the count.
        f.numberofIFdefects = 1;
        f.IFdefect[0].energydistribution.reference = from[k];
        f.IFdefect[1].energydistribution.reference = 5;  // beyond the count: untouched
        InvertInterface(&f);
        EXPECT_EQ(f.IFdefect[0].energydistribution.reference, to[k]) << "code " << from[k];
        EXPECT_EQ(f.IFdefect[1].energydistribution.reference, 5);
    }
}

// Runs the invert button's callback on the global cell under edit. Each test prepares a cell,
// passes it to Edit, calls Press and then looks at current_cell.
class CellInversion : public programtest::ProgramTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp only returns from that function. The wrapper makes
        // this SetUp stop as well instead of registering callbacks in a program that did not
        // start.
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        RegisterCellInversionCallbacks();
        ui::Headless()->setEchoMessages(false);
    }
    // Puts the cell under edit, with the editor's working arrays filled from it.
    static void Edit(const CellDefinition& cell) {
        // The cell and the working arrays are separate global copies. Both have to be filled,
        // otherwise the arrays would still hold the layers of an earlier test.
        current_cell = cell;
        for (int i = 0; i < MAX_NUM_LAYERS; ++i)
            current_layers[static_cast<std::size_t>(i)] = cell.layer[static_cast<std::size_t>(i)];
        for (int i = 0; i < MAX_NUM_INTERFACES; ++i)
            current_interfaces[static_cast<std::size_t>(i)] = cell.interface[static_cast<std::size_t>(i)];
    }
    // Calls the callback directly with a commit event, so no queued user action or event loop is
    // involved.
    static void Press() { InvertStructure(cellpanelhandle, CELLPANEL_INVERT, ui::EVENT_COMMIT, nullptr, 0, 0); }
};

TEST_F(CellInversion, ThreeLayersComeInReverseOrderRenumbered) {
    CellDefinition cell = celledit::ThreeLayerCell();
    cell.leftContact.Sn = 11.0;
    cell.rightContact.Sn = 22.0;
    // The references are chosen so that both the move and the exchange of sides show: 7 on
    // interface 0 must arrive as 8 on interface 1, 6 on interface 1 as 5 on interface 0, and 9
    // moves along unchanged.
    cell.interface[0].IFdefect[0].energydistribution.reference = 7;
    cell.interface[0].IFdefect[1].energydistribution.reference = 9;
    cell.interface[1].IFdefect[0].energydistribution.reference = 6;
    // Slot 5 lies beyond the three layers in use. Reversing all slots instead of the first three
    // would move this name.
    cell.layer[5].name = "unused slot";
    cell.layer[1].material.Nd.law = LAW_EXPONENTIAL;
    cell.layer[1].material.Nd.dependence = DEPENDENCE_POSITION;
    cell.layer[1].material.Nd.par4 = 1.0;
    cell.layer[1].material.Nd.par5 = 2.0;
    // A defect level's profile is mirrored as well, not just the material's own profiles: its
    // position 0.25 must become 0.75.
    cell.layer[1].srh[1][0].Nt.law = LAW_PARABOLIC2;
    cell.layer[1].srh[1][0].Nt.dependence = DEPENDENCE_POSITION;
    cell.layer[1].srh[1][0].Nt.par3 = 0.25;
    // Edit copies the cell, so every change to the local cell has to be made before this call.
    Edit(cell);
    Press();

    const CellDefinition& t = current_cell;
    ASSERT_EQ(t.numberoflayers, 3);
    EXPECT_EQ(t.layer[0].name, "back");
    EXPECT_EQ(t.layer[1].name, "absorber");
    EXPECT_EQ(t.layer[2].name, "window");
    EXPECT_EQ(t.layer[5].name, "unused slot");
    EXPECT_EQ(t.leftContact.Sn, 22.0);
    EXPECT_EQ(t.rightContact.Sn, 11.0);
    EXPECT_EQ(t.interface[0].interfacename, "back iface");
    EXPECT_EQ(t.interface[1].interfacename, "front iface");
    EXPECT_EQ(t.interface[0].IFdefect[0].energydistribution.reference, 5);
    EXPECT_EQ(t.interface[1].IFdefect[0].energydistribution.reference, 8);
    EXPECT_EQ(t.interface[1].IFdefect[1].energydistribution.reference, 9);
    EXPECT_EQ(t.layer[1].material.Nd.par4, 2.0);
    EXPECT_EQ(t.layer[1].material.Nd.par5, 1.0);
    EXPECT_EQ(t.layer[1].srh[1][0].Nt.par3, 1.0 - 0.25);  // the absorber is 1 um thick
    celledit::ExpectNumbered(t);
    // The meta defects carry a layer number of their own, which has to follow the layer to its new
    // place: those of "back" go from 2 to 0.
    for (int i = 0; i < 3; ++i)
        for (const auto& meta : t.layer[static_cast<std::size_t>(i)].metadefect) EXPECT_EQ(meta.layernumber, i);
    // The working arrays follow the cell.
    EXPECT_EQ(current_layers[0].name, "back");
    EXPECT_EQ(current_interfaces[0].interfacename, "back iface");
    EXPECT_EQ(current_layers[1].material.Nd.par4, 2.0);
    // None of the profiles set here is graded from a file, so the inversion has nothing to warn
    // about.
    EXPECT_TRUE(ui::Headless()->transcript().empty());
}

TEST_F(CellInversion, OneLayerIsMirroredAndTheContactsChangePlaces) {
    CellDefinition cell = celledit::ThreeLayerCell();
    // Only the count is lowered; slots 1 and 2 keep their data. The image of slot 1 taken below
    // shows that a layer outside the cell is neither moved nor mirrored.
    cell.numberoflayers = 1;
    cell.leftContact.Fi_m = 4.1;
    cell.rightContact.Fi_m = 5.2;
    cell.layer[0].material.Na.left = 1e15;
    cell.layer[0].material.Na.right = 1e17;
    const std::string secondSlot = calcset_test::ImageOf(cell.layer[1]);
    Edit(cell);
    Press();
    EXPECT_EQ(current_cell.leftContact.Fi_m, 5.2);
    EXPECT_EQ(current_cell.rightContact.Fi_m, 4.1);
    EXPECT_EQ(current_cell.layer[0].name, "window");
    // With a single layer nothing changes position, so the exchange of the end values is the
    // visible proof that the layer itself was turned.
    EXPECT_EQ(current_cell.layer[0].material.Na.left, 1e17);
    EXPECT_EQ(current_cell.layer[0].material.Na.right, 1e15);
    EXPECT_TRUE(calcset_test::ImageOf(current_cell.layer[1]) == secondSlot);
}

TEST_F(CellInversion, InvertingTwiceGivesTheCellBackExactly) {
    CellDefinition cell = celledit::ThreeLayerCell();
    cell.leftContact.Sn = 1.0;
    cell.rightContact.Sn = 2.0;
    cell.interface[0].IFdefect[0].energydistribution.reference = 5;
    cell.interface[1].IFdefect[0].energydistribution.reference = 8;
    // The absorber is 1 um thick: 0.375 becomes 0.625 and then 0.375 again, with no rounding in
    // either step.
    Profile& c = cell.layer[1].composition;
    c.law = LAW_PARABOLIC2, c.dependence = DEPENDENCE_POSITION, c.par3 = 0.375, c.left = 0.1, c.right = 0.4;
    Profile& nd = cell.layer[0].material.Nd;
    // The depth 0.01 has no exact binary form, but inverting only changes its sign, so it still
    // comes back bit for bit.
    nd.law = LAW_DIFFUSION_GAUSS, nd.dependence = DEPENDENCE_POSITION, nd.par4 = 0.01;
    Profile& nt = cell.layer[1].srh[0][0].Nt;
    // The table positions 0, 0.25, 1 become 0, 0.75, 1 and return exactly on the second inversion.
    nt.law = LAW_TABLE, nt.dependence = DEPENDENCE_POSITION, nt.xlist = {0.0, 0.25, 1.0}, nt.ylist = {1, 2, 3};
    nt.nf = 3;
    Edit(cell);
    Press();
    // Positions chosen exactly representable, so that d - (d - p) gives p back bit for bit.
    EXPECT_TRUE(calcset_test::ImageOf(current_cell) != calcset_test::ImageOf(cell));
    // The first press has to change the cell, as checked above; a callback that did nothing would
    // otherwise pass the final comparison.
    Press();
    EXPECT_TRUE(calcset_test::ImageOf(current_cell) == calcset_test::ImageOf(cell));
}

TEST_F(CellInversion, LayerGradedFromAFileIsNamedInOneWarning) {
    CellDefinition cell = celledit::ThreeLayerCell();
    cell.layer[0].material.Nd.law = LAW_FROM_FILE;
    cell.layer[0].material.Nd.dependence = DEPENDENCE_POSITION;
    // "window" is the first layer and the one whose file-graded profile is in use, so it alone has
    // to be named in the warning.
    cell.layer[0].material.Nd.gradingfile = "nd.grd";
    cell.layer[2].srh[0][0].Nt.law = LAW_FROM_FILE;  // beyond the defect count: not used
    cell.layer[2].srh[0][0].Nt.dependence = DEPENDENCE_POSITION;
    Edit(cell);
    Press();
    const auto& t = ui::Headless()->transcript();
    // The size is asserted before t[0] is read; it also shows that the layer is reported once.
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NE(t[0].find("Warning"), std::string::npos);
    EXPECT_NE(t[0].find("\"window\""), std::string::npos);
    EXPECT_EQ(t[0].find("\"back\""), std::string::npos);
    // "window" has moved from slot 0 to slot 2 and still refers to the same file. The contents of
    // that file are not turned, which is why the user is warned.
    EXPECT_EQ(current_cell.layer[2].material.Nd.gradingfile, "nd.grd");  // turned, not mirrored
}

TEST_F(CellInversion, OtherEventsChangeNothing) {
    const CellDefinition cell = celledit::ThreeLayerCell();
    Edit(cell);
    // The callback receives other events for the same control too. Reacting to a value change
    // besides the commit would invert the cell twice and seem to do nothing.
    InvertStructure(cellpanelhandle, CELLPANEL_INVERT, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    EXPECT_TRUE(calcset_test::ImageOf(current_cell) == calcset_test::ImageOf(cell));
}

}  // namespace
