// Grading files: keyword lines, defaults, positions, shared ranges, interpolation and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datafiles/paths.h"
#include "grading/grading_file.h"
#include "grading/laws.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/profile.h"
#include "tests/grading/grading_dir_fixture.h"
#include "ui/headless.h"

namespace {

// Each test starts from the same three-layer cell, so seen from the left contact the layers begin
// at 0, 0.5 and 1.5 um. The position and shared-range tests take their expected offsets from these
// numbers.
class GradingFile : public gradingtest::GradingDirTest {
protected:
    // The base set-up has to run first: it replaces current_cell by an empty definition, which
    // would wipe out thicknesses set before it.
    void SetUp() override {
        GradingDirTest::SetUp();
        // A cell of three layers, 0.5, 1 and 2 um thick.
        current_cell.numberoflayers = 3;
        const double d[] = {0.5, 1.0, 2.0};
        for (int l = 0; l < 3; ++l) current_cell.layer[static_cast<std::size_t>(l)].material.d = d[l];
    }

    // Builds a profile that reads its values from a file. InitialiseProfile comes first because
    // the fields set afterwards would otherwise be overwritten by its defaults. The name may be
    // bare or complete; evaluating the profile completes a bare one.
    static Profile fileProfile(const std::string& file, int quantity, int dependence, int layer) {
        Profile p;
        InitialiseProfile(p);
        p.law = LAW_FROM_FILE;
        p.dependence = dependence;
        p.quantity = quantity;
        // The range starts as the profile's own layer alone. Only a shared file that a
        // neighbouring layer also uses widens firstlayer..lastlayer.
        p.layer = p.firstlayer = p.lastlayer = layer;
        p.gradingfile = file;
        return p;
    }
    // Takes the profile by reference because interpolation writes into it: the completed file
    // name, the file state, the keyword settings and the layer range. Tests inspect these
    // afterwards, and a second call on the same profile starts from them.
    static std::vector<double> evaluate(Profile& p, const std::vector<double>& x) {
        // The results are prefilled with -1, a value none of the test files holds, so an entry
        // that interpolation leaves unwritten fails its comparison.
        std::vector<double> y(x.size(), -1.0);
        // The 1 asks the law to store its end values in left and right. The file law ignores that
        // request, which the first test checks.
        interpolation(p, x.data(), y.data(), 1, static_cast<int>(x.size()));
        return y;
    }
};

// Straight line through two points, also used beyond them; x0 and x1 must differ.
double linear(double x, double x0, double y0, double x1, double y1) { return y0 + (x - x0) * (y1 - y0) / (x1 - x0); }
// Straight line in ln(y), so both values must be above 0. Halfway between 1e16 and 1e18 it gives
// 1e17, where the linear form would give 5.05e17.
double logarithmic(double x, double x0, double y0, double x1, double y1) {
    return std::exp(std::log(y0) + (x - x0) * (std::log(y1) - std::log(y0)) / (x1 - x0));
}

}  // namespace

TEST_F(GradingFile, BareNameIsCompletedWithTheGradingDirectory) {
    Profile p = fileProfile(write("mu.grd", "0 1e-3\n1 3e-3\n"), QUANTITY_MU_N, DEPENDENCE_POSITION, 0);
    // Marks both ends with a value the file does not contain, so a write to left would show.
    p.left = p.right = -7.0;
    const std::vector<double> y = evaluate(p, {0.0, 0.25, 0.5});
    EXPECT_EQ(full("mu.grd"), p.gradingfile);
    // State 2 means the keywords have been read while the end values have not been taken; the
    // keep.grd test shows the other combinations.
    EXPECT_EQ(2, p.filestate);
    EXPECT_DOUBLE_EQ(1e-3, y[0]);
    EXPECT_DOUBLE_EQ(linear(0.25, 0, 1e-3, 1, 3e-3), y[1]);
    EXPECT_DOUBLE_EQ(2e-3, y[2]);
    EXPECT_EQ(-7.0, p.left) << "the file law never sets the ends";
    EXPECT_TRUE(messages().empty());
}

// One file without keywords serves all quantities, so the quantity alone decides between the two
// interpolations. Its heading is skipped as text and its columns are separated by tabs instead of
// blanks. Halfway between 1e20 and 1e22 the logarithmic result is 1e21 and the linear one 5.05e21,
// far enough apart to tell them from each other.
TEST_F(GradingFile, DefaultInterpolationFollowsTheQuantity) {
    const std::string file = write("plain.grd", "heading line\n0\t1e20\n1\t1e22\n");
    struct Case {
        int quantity;
        bool logarithmic;
    };
    const Case cases[] = {{QUANTITY_ND, true},       {QUANTITY_NA, true},           {QUANTITY_NC, true},
                          {QUANTITY_NV, true},       {QUANTITY_VTH_N, true},        {QUANTITY_VTH_P, true},
                          {QUANTITY_NT, true},       {QUANTITY_KRAD, true},         {QUANTITY_CN_AUGER, true},
                          {QUANTITY_CP_AUGER, true}, {QUANTITY_MU_N, false},        {QUANTITY_MU_P, false},
                          {QUANTITY_EG, false},      {QUANTITY_COMPOSITION, false}, {QUANTITY_EPS, false}};
    for (const Case& c : cases) {
        // A new profile for each case is needed because the chosen interpolation stays in the
        // profile after the first evaluation.
        Profile p = fileProfile(file, c.quantity, DEPENDENCE_POSITION, 0);
        const std::vector<double> y = evaluate(p, {0.0, 0.5});
        EXPECT_EQ(c.logarithmic ? 1 : 0, p.loginterpolation) << "quantity " << c.quantity;
        const double expected = c.logarithmic ? 1e21 : linear(0.5, 0, 1e20, 1, 1e22);
        EXPECT_NEAR(expected, y[1], 1e-9 * expected) << "quantity " << c.quantity;
    }
}

TEST_F(GradingFile, KeywordLinesAreRecognisedOnlyAtTheStartOfALine) {
    struct Case {
        std::string keywords;
        int quantity;
        int log;
        int relative;
    };
    // The quantities are picked so that a recognised keyword changes the outcome: QUANTITY_MU_N is
    // linear by default, so a log of 1 must come from the line, and QUANTITY_ND is logarithmic by
    // default, so a log of 0 must. Lines that do not count leave the default.
    const Case cases[] = {
        {"interpolation: log\n", QUANTITY_MU_N, 1, 0},
        {"INTERPOLATION: LOG\n", QUANTITY_MU_N, 1, 0},
        {"Interpolation: Linear\n", QUANTITY_ND, 0, 0},
        {" interpolation: log\n", QUANTITY_MU_N, 0, 0},                     // a leading blank: not a keyword
        {"# interpolation: log\n", QUANTITY_MU_N, 0, 0},                    // other text first: not a keyword
        {"interpolation: lin\ninterpolation: log\n", QUANTITY_MU_N, 0, 0},  // the first line of a group wins
        {"thickness: rel\n", QUANTITY_MU_N, 0, 1},
        {"POSITION: RELATIVE\n", QUANTITY_MU_N, 0, 1},
        {"position: abs\nposition: rel\n", QUANTITY_MU_N, 0, 0},
        {"\tthickness: rel\n", QUANTITY_MU_N, 0, 0},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string name = "kw" + std::to_string(i++) + ".grd";
        // The keyword lines stand between the two data rows, which shows that they need not come
        // at the top of the file.
        Profile p = fileProfile(write(name, "0 1\n" + c.keywords + "1 2\n"), c.quantity, DEPENDENCE_COMPOSITION, 0);
        evaluate(p, {0.5});
        EXPECT_EQ(c.log, p.loginterpolation) << c.keywords;
        EXPECT_EQ(c.relative, p.relativeposition) << c.keywords;
        EXPECT_EQ(0, p.sharedrange) << c.keywords;
    }
}

// Both versions of the file hold the same points, so only the keyword changes the midpoint: sqrt(1
// * 100) = 10 when logarithmic, (1 + 100) / 2 = 50.5 when linear. The second evaluation still
// gives 10 because the profile, now in state 2, keeps its setting. Code that changes the file of a
// profile must therefore reset filestate to 0.
TEST_F(GradingFile, KeywordSettingsAreKeptUntilTheFileStateIsReset) {
    Profile p =
        fileProfile(write("keep.grd", "interpolation: log\n0 1\n1 100\n"), QUANTITY_MU_N, DEPENDENCE_COMPOSITION, 0);
    EXPECT_DOUBLE_EQ(10.0, evaluate(p, {0.5})[0]);
    EXPECT_EQ(2, p.filestate);
    write("keep.grd", "interpolation: lin\n0 1\n1 100\n");
    EXPECT_DOUBLE_EQ(10.0, evaluate(p, {0.5})[0]) << "keywords are read once";
    p.filestate = 0;
    EXPECT_DOUBLE_EQ(50.5, evaluate(p, {0.5})[0]);

    p.filestate = 1;  // end values taken, keywords not yet read
    evaluate(p, {0.5});
    // Reading the keywords keeps the mark that was already there: state 1 becomes 3, not 2.
    EXPECT_EQ(3, p.filestate);
}

TEST_F(GradingFile, LogTableWithItsRulesOutsideAndAtZero) {
    Profile p = fileProfile(write("log.grd", "interpolation: log\n0 1e16\n0.5 1e18\n1 1e17\n"), QUANTITY_ND,
                            DEPENDENCE_POSITION, 0);
    const std::vector<double> y = evaluate(p, {0.0, 0.25, 0.75, 1.0});
    EXPECT_NEAR(1e16, y[0], 1e2);
    // Halfway up the first segment, from 1e16 to 1e18, the value is 1e17.
    EXPECT_NEAR(logarithmic(0.25, 0, 1e16, 0.5, 1e18), y[1], 1e-9 * y[1]);
    EXPECT_NEAR(logarithmic(0.75, 0.5, 1e18, 1, 1e17), y[2], 1e-9 * y[2]);
    EXPECT_NEAR(1e17, y[3], 1e3);

    // beyond the table an end segment that falls away from it is continued ...
    const std::vector<double> outside = evaluate(p, {-0.25, 1.5});
    // Falling to the left, the first segment drops two decades per 0.5 um, so 0.25 um outside the
    // table the value is 1e15. On the right the last segment drops one decade per 0.5 um and
    // reaches 1e16 at 1.5.
    EXPECT_NEAR(logarithmic(-0.25, 0, 1e16, 0.5, 1e18), outside[0], 1e-9 * outside[0]);
    EXPECT_NEAR(logarithmic(1.5, 0.5, 1e18, 1, 1e17), outside[1], 1e-9 * outside[1]);
    // ... and one that rises away from it is held at the end value
    Profile rising =
        fileProfile(write("rising.grd", "interpolation: log\n0 1e18\n1 1e20\n"), QUANTITY_MU_N, DEPENDENCE_POSITION, 0);
    // Continuing the segment would give 1e22 at 2.0; the end value 1e20 is kept instead.
    EXPECT_NEAR(1e20, evaluate(rising, {-0.5, 2.0})[1], 1e6);
    // a zero value makes every segment that touches it 0
    Profile zero = fileProfile(write("zero.grd", "interpolation: log\n0 1e18\n1 0\n2 1e18\n"), QUANTITY_ND,
                               DEPENDENCE_POSITION, 0);
    // Zero has no logarithm, so the segments 0..1 and 1..2 both give 0 inside, while the data
    // point at 0 still returns its own 1e18.
    const std::vector<double> z = evaluate(zero, {0.0, 0.5, 1.5});
    EXPECT_NEAR(1e18, z[0], 1e4);
    EXPECT_EQ(0.0, z[1]);
    EXPECT_EQ(0.0, z[2]);
}

TEST_F(GradingFile, CompositionFileUsesItsCompositionsAsTheyAre) {
    // Layer 2 begins 1.5 um from the contact. A shift by that distance, as positions can get,
    // would spoil every value here, so the test shows that compositions are not moved.
    Profile p = fileProfile(write("eg.grd", "0.0 1.0\n0.5 1.2\n1.0 1.7\n"), QUANTITY_EG, DEPENDENCE_COMPOSITION, 2);
    const std::vector<double> y = evaluate(p, {0.0, 0.25, 0.75, 1.0});
    EXPECT_DOUBLE_EQ(1.0, y[0]);
    EXPECT_DOUBLE_EQ(linear(0.25, 0, 1.0, 0.5, 1.2), y[1]);
    EXPECT_DOUBLE_EQ(linear(0.75, 0.5, 1.2, 1.0, 1.7), y[2]);
    EXPECT_DOUBLE_EQ(1.7, y[3]);
}

TEST_F(GradingFile, AbsolutePositionsLocalOrFromTheCellEdge) {
    // layer 1 starts 0.5 um from the left contact
    Profile p = fileProfile(write("abs.grd", "0 1\n1 3\n"), QUANTITY_MU_N, DEPENDENCE_POSITION, 1);
    // local positions (first abscissa 0): the file is taken as it is
    std::vector<double> y = evaluate(p, {0.0, 0.5, 1.0});
    // The first abscissa of the call decides how all of them are read, and the same profile can be
    // used either way in turn.
    EXPECT_DOUBLE_EQ(1.0, y[0]);
    EXPECT_DOUBLE_EQ(2.0, y[1]);
    EXPECT_DOUBLE_EQ(3.0, y[2]);
    // positions from the left contact (first abscissa above 0): the file moves by 0.5 um
    y = evaluate(p, {0.5, 1.0, 1.5});
    // Position 0.5 is now the start of the layer and reads the file at 0, giving 1. Without the
    // shift it would read the file at 0.5 and give 2.
    EXPECT_DOUBLE_EQ(1.0, y[0]);
    EXPECT_DOUBLE_EQ(2.0, y[1]);
    EXPECT_DOUBLE_EQ(3.0, y[2]);
}

TEST_F(GradingFile, RelativePositionsOverASharedRange) {
    // Layers 1 and 2 (1 and 2 um thick, after a first layer of 0.5 um) share one ND file whose
    // positions run from 0 to 1 over the 3 um of both layers.
    const std::string file = write("shared.grd", "interpolation: lin\nposition: rel\nrange: shared\n0 1e20\n1 4e20\n");
    // The profiles have to sit in current_cell, since that is where the neighbours of a layer are
    // looked up. Both carry the complete file name, so the names match before either file has been
    // read. Layer 0 keeps its empty profile and therefore stays out of the range.
    for (int l : {1, 2}) {
        Profile& nd = current_cell.layer[static_cast<std::size_t>(l)].material.Nd;
        nd = fileProfile(full(file), QUANTITY_ND, DEPENDENCE_POSITION, l);
    }
    // The third layer first: its neighbour's file has not been looked at yet.
    Profile& third = current_cell.layer[2].material.Nd;
    std::vector<double> y = evaluate(third, {0.0, 1.0, 2.0});
    EXPECT_EQ(1, third.sharedrange);
    EXPECT_EQ(1, third.firstlayer);
    EXPECT_EQ(2, third.lastlayer);
    // file positions 0..1 become -1..2 on the third layer's local axis: it starts at 1/3 of the file
    EXPECT_DOUBLE_EQ(linear(1.0 / 3.0, 0, 1e20, 1, 4e20), y[0]);
    // Local position 1 is 2 um into the 3 um range, thus 2/3 of the file: 1e20 + 2/3 * 3e20 =
    // 3e20.
    EXPECT_DOUBLE_EQ(linear(2.0 / 3.0, 0, 1e20, 1, 4e20), y[1]);
    EXPECT_DOUBLE_EQ(4e20, y[2]);
    // the neighbour's profile was given the same range
    const Profile& second = current_cell.layer[1].material.Nd;
    EXPECT_EQ(1, second.sharedrange);
    EXPECT_EQ(1, second.firstlayer);
    EXPECT_EQ(2, second.lastlayer);

    // The second layer covers the first third of the file.
    y = evaluate(current_cell.layer[1].material.Nd, {0.0, 0.5, 1.0});
    EXPECT_DOUBLE_EQ(1e20, y[0]);
    // Local 0.5 is 1/6 of the 3 um range, which gives 1.5e20. The layer ends at 2e20, the value at
    // which the third layer begins.
    EXPECT_DOUBLE_EQ(linear(0.5 / 3.0, 0, 1e20, 1, 4e20), y[1]);
    EXPECT_DOUBLE_EQ(2e20, y[2]);

    // The same profile evaluated at positions from the left contact.
    y = evaluate(third, {1.5, 2.5, 3.5});
    // The third layer starts 1.5 um from the contact, so 1.5 and 3.5 are its local 0 and 2.
    EXPECT_DOUBLE_EQ(2e20, y[0]);
    EXPECT_DOUBLE_EQ(4e20, y[2]);

    // A copy outside the cell (as the calculation holds) places its file the same way.
    Profile copy;
    CopyProfile(copy, third, 1.0);
    y = evaluate(copy, {0.0, 2.0});
    // This holds only if the copy carries the range of layers 1 and 2 along. Spread over the third
    // layer alone, the file would give 1e20 here.
    EXPECT_DOUBLE_EQ(2e20, y[0]);
    EXPECT_DOUBLE_EQ(4e20, y[1]);
}

// Files s.grd and t.grd have identical text, so the name alone keeps layer 0 out of the range that
// layers 1 and 2 form.
TEST_F(GradingFile, SharingNeedsTheSameFileQuantityAndDependence) {
    const std::string shared = full(write("s.grd", "range: shared\ninterpolation: lin\n0 1\n10 2\n"));
    const std::string other = full(write("t.grd", "range: shared\ninterpolation: lin\n0 1\n10 2\n"));
    current_cell.numberoflayers = 3;
    Profile& na0 = current_cell.layer[0].material.Na;
    Profile& na1 = current_cell.layer[1].material.Na;
    Profile& na2 = current_cell.layer[2].material.Na;
    na0 = fileProfile(other, QUANTITY_NA, DEPENDENCE_POSITION, 0);
    na1 = fileProfile(shared, QUANTITY_NA, DEPENDENCE_POSITION, 1);
    na2 = fileProfile(shared, QUANTITY_NA, DEPENDENCE_POSITION, 2);
    evaluate(na1, {0.0, 1.0});
    EXPECT_EQ(1, na1.firstlayer) << "layer 0 names another file";
    EXPECT_EQ(2, na1.lastlayer);
    EXPECT_EQ(0, na0.firstlayer);
    EXPECT_EQ(0, na0.lastlayer);

    // a mobility file can never be shared
    Profile mu = fileProfile(shared, QUANTITY_MU_N, DEPENDENCE_POSITION, 1);
    evaluate(mu, {0.0, 1.0});
    // The file asks for sharing, but the quantity overrules it: the flag stays 0 and the range
    // stays layer 1.
    EXPECT_EQ(0, mu.sharedrange);
    EXPECT_EQ(1, mu.firstlayer);
    EXPECT_EQ(1, mu.lastlayer);

    EXPECT_EQ(1, IsSharingGradingFilePossibleBetweenProfiles(na1, na2));
    Profile upper = na2;
    upper.gradingfile = full("S.GRD");
    EXPECT_EQ(0, IsSharingGradingFilePossibleBetweenProfiles(na1, upper)) << "the file name is compared with its case";
}

// Two equal abscissas already count as unsorted, because the interval between them has no width.
// The indices in the message count from 0, so value[2] is the third data row, and the wording
// follows the dependence of the profile.
TEST_F(GradingFile, UnsortedDataGivesTheExactMessageAndZeros) {
    const std::string name = write("unsorted.grd", "0 1\n0.5 2\n0.5 3\n1 4\n");
    struct Case {
        int dependence;
        const char* second;
    };
    for (const Case& c : {Case{DEPENDENCE_POSITION, "position values should be given in an increasing order."},
                          Case{DEPENDENCE_COMPOSITION, "composition values should be given in an increasing order."}}) {
        ui::Headless()->clearTranscript();
        Profile p = fileProfile(name, QUANTITY_MU_N, c.dependence, 0);
        const std::vector<double> y = evaluate(p, {0.0, 0.5, 1.0});
        for (double v : y) EXPECT_EQ(0.0, v);
        // Stops the test when there is no message, since messages()[0] below would then read past
        // the end.
        ASSERT_EQ(1u, messages().size());
        EXPECT_EQ(std::string("Error whilst reading gradingfile: Unsorted data in ") + full(name) + "!\n" + c.second +
                      "\nvalue[2]=0.500000 should be larger than value[1]=0.500000!",
                  messages()[0]);
    }
    ui::Headless()->clearTranscript();
    Profile falling = fileProfile(write("falling.grd", "0 1\n1 2\n0.25 3\n"), QUANTITY_MU_N, DEPENDENCE_POSITION, 0);
    evaluate(falling, {0.0, 1.0});
    ASSERT_EQ(1u, messages().size());
    EXPECT_NE(std::string::npos, messages()[0].find("value[2]=0.250000 should be larger than value[1]=1.000000!"));
}

TEST_F(GradingFile, FileWithoutDataGivesAMessageAndZeros) {
    for (const std::string& name :
         {write("empty.grd", "interpolation: log\njust words\n"), std::string("missing.grd")}) {
        ui::Headless()->clearTranscript();
        Profile p = fileProfile(name, QUANTITY_ND, DEPENDENCE_POSITION, 0);
        const std::vector<double> y = evaluate(p, {0.0, 1.0});
        EXPECT_EQ(0.0, y[0]);
        EXPECT_EQ(0.0, y[1]);
        ASSERT_FALSE(messages().empty());
        // Only the last message is compared, so earlier ones, for instance about a file that
        // cannot be opened, do not fail the test.
        EXPECT_EQ("Error whilst reading gradingfile: No useful data available in " + full(name), messages().back());
    }
}
