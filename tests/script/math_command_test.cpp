// The script command "math": operand patterns, messages, the arithmetic and statistics rows, the
// fills and grids, and the curve combinations and characteristics of a sampled diode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/cell.h"
#include "model/ids_actiepanel.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "script/math_command.h"
#include "script/math_routines.h"
#include "script/script_state.h"
#include "script/script_text.h"
#include "script_fixture.h"
#include "ui/ui.h"

namespace {

using Vec = std::vector<double>;

// Both texts are compared whole with the reason part of a message, so they must match the
// command's wording to the letter, the line break in the second included.
constexpr const char* NOT_RECOGNISED = "Command not recognised";
constexpr const char* MATH_ERROR = "Mathematical error\n(e.g. divide by zero, log of non-positive value ...)";

// Each test puts operands straight into theScript, runs one line through math(), and reads the
// result back from the same slots. Errors are read from the headless transcript, so a test that
// expects none checks that messages() is empty.
class ScriptMath : public scripttest::ScriptTest {
protected:
    // One letter gives one index, and that index is used for the vector, its dimension, the scalar
    // value and the integer index alike. So x can mean four different things, and the command
    // decides which is used. Pass only letters that name a slot, because the result is used as an
    // array index unchecked.
    static std::size_t slot(char letter) { return static_cast<std::size_t>(GetSCRmode(letter)); }
    // The length of a vector is held twice, in the vector itself and in dimension. Both are
    // written here, since a command given only one of them would see contradictory operands.
    void set(char letter, const Vec& v) {
        theScript.svector[slot(letter)] = v;
        theScript.dimension[slot(letter)] = static_cast<int>(v.size());
    }
    // Returns a copy, so a result kept by a test does not change with later commands. Each read
    // also checks that the command left dimension equal to the real length.
    Vec vec(char letter) const {
        EXPECT_EQ(theScript.svector[slot(letter)].size(), static_cast<std::size_t>(theScript.dimension[slot(letter)]));
        return theScript.svector[slot(letter)];
    }
    double& value(char letter) { return theScript.value[slot(letter)]; }
    int& index(char letter) { return theScript.index[slot(letter)]; }
    // Runs "math <text>" as the interpreter hands it over.
    int math(const std::string& text) {
        std::string line = "math " + text;
        std::string argument, value;
        DecomposeScriptCommandLine(line, nullptr, &argument, &value);
        RemoveCommentsFromValue(value);
        // The last argument is the text as typed, trailing comment included, and it is what
        // expectOnlyMessage looks for in the operation line. The argument and value before it are
        // already split and stripped of comments.
        return ProcessMathCommand(argument, value, &theScript, "math " + text);
    }
    // The one message of the last command: its operation line and reason.
    void expectOnlyMessage(const std::string& text, const std::string& reason) {
        // A failed ASSERT leaves only this helper, before the transcript is cleared, so the old
        // messages are then also counted by the next check. On success the clearing lets the
        // following command start from zero messages.
        ASSERT_EQ(1u, messages().size());
        EXPECT_EQ("Error whilst processing math command in script:: math " + text + "\n" + reason, messages()[0]);
        ui::Headless()->clearTranscript();
    }
    // The sizes must agree before the loop, which indexes both vectors by the length of one. NaN
    // never passes EXPECT_NEAR, so tests that expect NaN use std::isnan instead.
    static void expectNear(const Vec& expected, const Vec& got, double tolerance = 1e-12) {
        ASSERT_EQ(expected.size(), got.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(expected[i], got[i], tolerance) << i;
    }
};

TEST_F(ScriptMath, LengthMessageNamesTheSlotsInTableOrder) {
    set('x', {9});
    set('y', {1, 2, 3});
    set('z', {1, 2, 3, 4});
    // The lengths are x 1, y 3 and z 4. Only the sources y and z are compared; x is the
    // destination, and its length 1 is no error.
    EXPECT_EQ(-1, math("add xyz"));
    expectOnlyMessage("add xyz", "Vectors z and y don't have equal length");
    EXPECT_EQ(Vec{9}, vec('x'));
    set('u', {1, 2});
    // Here z is the point to interpolate at, a scalar, so its vector of length 4 plays no part.
    // The clash is between the table columns y, of length 3, and u, of length 2.
    EXPECT_EQ(-1, math("interpolate.loglog xyzu"));
    expectOnlyMessage("interpolate.loglog xyzu", "Vectors u and y don't have equal length");
}

TEST_F(ScriptMath, OperationWordsAreKeywordsBlindToCaseAndByTheirBeginning) {
    set('y', {1, 2, 3});
    set('z', {10, 20, 30});
    for (const char* line : {"add xyz", "ADD XYZ", "addition xyz", "vectoradd xyz // sum"}) {
        SCOPED_TRACE(line);
        set('x', {});
        // x was emptied just before, so a sum left by the previous spelling cannot pass for this
        // one's result.
        EXPECT_EQ(0, math(line));
        EXPECT_EQ((Vec{11, 22, 33}), vec('x'));
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(ScriptMath, BadLettersOrWordsAreNotRecognisedAndChangeNothing) {
    set('x', {5});
    set('y', {1});
    set('z', {2});
    // The lines cover too few letters, a letter without a slot, letters split by spaces, keywords
    // cut short (characteristic, geometricav), an unknown second word and an unknown operation.
    // Keywords may run on, as in "addition", but may not stop early.
    for (const char* line : {"add xq", "add xyq", "add x y z", "characteristic xyz", "geometricav xy",
                             "fillLinear.sideways x 0 1 5", "nonsense xyz", "increment q"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(-1, math(line));
        expectOnlyMessage(line, NOT_RECOGNISED);
        EXPECT_EQ(Vec{5}, vec('x'));
    }
}

TEST_F(ScriptMath, ArithmeticOfVectorsAndScalars) {
    struct Case {
        const char* line;
        Vec x;
    };
    // Worked with y = {1, 2}, z = {2, 4} and the scalar z = 3. Power uses the scalar: {1^3, 2^3} =
    // {1, 8}, not 2^4 = 16, and constant fills with the same 3. Push joins its two sources in the
    // order given, even when one of them is the destination, which is why x must be {7} again
    // before each line.
    const Case cases[] = {
        {"multiply xyz", {2, 8}},       {"subtract xyz", {-1, -2}},
        {"power xyz", {1, 8}},          {"vectorscale xy 2.5", {2.5, 5}},
        {"vectoroffset xy -1", {0, 1}}, {"exp xy", {std::exp(1.0), std::exp(2.0)}},
        {"log xy", {0, std::log(2.0)}}, {"abs xz", {2, 4}},
        {"change_sign xy", {-1, -2}},   {"reciproque xz", {0.5, 0.25}},
        {"linear xz", {0, 1}},          {"constant xyz", {3, 3}},
        {"push xxy", {7, 1, 2}},        {"push xyx", {1, 2, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        set('x', {7});
        set('y', {1, 2});
        set('z', {2, 4});
        value('z') = 3;
        EXPECT_EQ(0, math(c.line));
        expectNear(c.x, vec('x'));
    }
    set('x', {0, 1});
    // Source and destination are the same vector. The reciprocal of 0 is stored as NaN without a
    // message and the command still returns 0, unlike divide, which reports.
    EXPECT_EQ(0, math("reciproque xx"));
    EXPECT_TRUE(std::isnan(vec('x')[0]));
    EXPECT_TRUE(messages().empty());
}

TEST_F(ScriptMath, ScalarRows) {
    struct Case {
        const char* line;
        double x;
    };
    // With y = 2 and z = 3, scalarpower gives 2^3 = 8, scalarscale 2 x 4 = 8 and scalaroffset 2 +
    // 4 = 6. Only scalarabs reads u, the one negative operand.
    const Case cases[] = {
        {"scalaradd xyz", 5},          {"scalarmultiply xyz", 6},       {"scalarsubtract xyz", -1},
        {"scalardivide xyz", 2.0 / 3}, {"scalarpower xyz", 8},          {"scalarscale xy 4", 8},
        {"scalaroffset xy 4", 6},      {"scalarexp xy", std::exp(2.0)}, {"scalarlog xy", std::log(2.0)},
        {"scalarabs xu", 5},           {"scalarchange_sign xy", -2},    {"scalarreciproque xy", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        value('x') = 99;
        value('y') = 2;
        value('z') = 3;
        value('u') = -5;
        EXPECT_EQ(0, math(c.line));
        EXPECT_NEAR(c.x, value('x'), 1e-12);
    }
    value('y') = 0;
    EXPECT_EQ(0, math("scalarreciproque xy"));
    EXPECT_TRUE(std::isnan(value('x')));
    EXPECT_TRUE(messages().empty());
    // This is z / y = 3 / 0, with z still 3 from the loop. It stores NaN like the reciprocal
    // above, but also returns -1 and gives a message.
    EXPECT_EQ(-1, math("scalardivide xzy"));
    EXPECT_TRUE(std::isnan(value('x')));
    expectOnlyMessage("scalardivide xzy", MATH_ERROR);
}

TEST_F(ScriptMath, DivisionByZeroStoresNotANumberAndReportsOnce) {
    set('y', {2, 2, 2});
    set('z', {1, 0, 2});
    // Element by element this is 2/1, 2/0 and 2/2. The bad element becomes NaN and the ones after
    // it are still calculated, so x is complete although the command returns -1.
    EXPECT_EQ(-1, math("divide xyz"));
    expectOnlyMessage("divide xyz", MATH_ERROR);
    const Vec x = vec('x');
    ASSERT_EQ(3u, x.size());
    EXPECT_EQ(2.0, x[0]);
    EXPECT_TRUE(std::isnan(x[1]));
    EXPECT_EQ(1.0, x[2]);
}

TEST_F(ScriptMath, Statistics) {
    set('y', {1, 2, 3, 6});
    struct Case {
        const char* line;
        double x;
    };
    // For {1, 2, 3, 6} the sum is 12 and the average 3; the squares sum to 50, so their average is
    // 12.5. With an even count the median is the mean of the middle two, (2 + 3) / 2 = 2.5.
    for (const Case& c : {Case{"min xy", 1}, Case{"max xy", 6}, Case{"sum xy", 12}, Case{"sumofsq xy", 50},
                          Case{"product xy", 36}, Case{"av xy", 3}, Case{"average xy", 3}, Case{"averageofsq xy", 12.5},
                          Case{"median xy", 2.5}, Case{"geometricaverage xy", std::pow(36.0, 0.25)}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(0, math(c.line));
        EXPECT_NEAR(c.x, value('x'), 1e-12);
    }
    set('y', {});
    // An empty vector is no error for these rows: each yields its neutral value, so a script that
    // reads min must be ready for 1e60. The average has no such value and gives NaN, still without
    // a message.
    for (const Case& c : {Case{"min xy", 1e60}, Case{"max xy", -1e60}, Case{"sum xy", 0}, Case{"product xy", 1}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(0, math(c.line));
        EXPECT_EQ(c.x, value('x'));
    }
    EXPECT_EQ(0, math("av xy"));
    EXPECT_TRUE(std::isnan(value('x')));
    EXPECT_TRUE(messages().empty());
}

TEST_F(ScriptMath, ForceInRangeSwapsItsBounds) {
    // The bounds are given as 5 and 1, the larger first. 7 comes down to 5, 0 goes up to 1, and 3
    // lies between them and stays.
    for (const auto& [start, end] : {std::pair{7.0, 5.0}, std::pair{0.0, 1.0}, std::pair{3.0, 3.0}}) {
        value('x') = start;
        EXPECT_EQ(0, math("force_in_range x 5 1"));
        EXPECT_EQ(end, value('x'));
    }
}

TEST_F(ScriptMath, IncrementAndDecrementForms) {
    EXPECT_EQ(0, math("increment x"));
    // A bare slot letter counts the integer index, not the scalar value; "yind" below names the
    // index as well. Nothing stops it at zero, so y goes to -1.
    EXPECT_EQ(1, index('x'));
    EXPECT_EQ(0, math("decrement yind"));
    EXPECT_EQ(-1, index('y'));
    EXPECT_EQ(0, math("increment loopcounter"));
    EXPECT_EQ(0, math("increment mode"));
    EXPECT_EQ(0, math("decrement status"));
    EXPECT_EQ(0, math("increment maxiteration"));
    EXPECT_EQ(1, theScript.loopcounter);
    EXPECT_EQ(1, theScript.mode);
    EXPECT_EQ(-1, theScript.status);
    // The counter stands at 25 when the test starts, whereas the other three start at 0.
    EXPECT_EQ(26, theScript.maxiteration);
    EXPECT_EQ(0, math("increment xvalue"));  // a slot letter with another word: nothing
    EXPECT_EQ(1, index('x'));
    EXPECT_TRUE(messages().empty());
}

TEST_F(ScriptMath, ExtractClampsAndSwapsItsIndices) {
    set('y', {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    struct Case {
        int first, last;
        Vec x;
    };
    // Both ends are inclusive and may come in either order: 7 and 2 give elements 2 to 7. A range
    // that only partly overlaps is cut to the vector, but one wholly outside gives an empty
    // result; clamping both ends would wrongly give one element, such as {9} for 12..20.
    for (const Case& c : {Case{7, 2, {2, 3, 4, 5, 6, 7}}, Case{7, 20, {7, 8, 9}}, Case{-3, 1, {0, 1}}, Case{12, 20, {}},
                          Case{-5, -1, {}}}) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        index('z') = c.first;
        index('u') = c.last;
        EXPECT_EQ(0, math("extract xyzu"));
        EXPECT_EQ(c.x, vec('x'));
    }
    index('z') = 2;
    index('u') = 4;
    // The source is also the destination, so the elements must be taken out before y is
    // overwritten.
    EXPECT_EQ(0, math("extract yyzu"));
    EXPECT_EQ((Vec{2, 3, 4}), vec('y'));
}

TEST_F(ScriptMath, FillsAndGrids) {
    struct Case {
        const char* line;
        Vec x;
    };
    // Two points per decade lie a factor 10^0.5 apart, about 3.162, so the grid between 2 and 300
    // is 3.162, 10, 31.62 and 100, with the bounds themselves added at the ends.
    const double r = std::sqrt(10.0);
    // A count below 2, or none at all, becomes 2. Increment and multiplier grids end on the bound
    // even when the last step is shorter: 0.9 to 1, or 81 to 100. Without the dot,
    // "fillLinearincrement" is a plain fillLinear, so its 0.3 is read as a count and gives {0, 1}.
    // The perdecade grid ascends even when its bounds are reversed.
    const Case cases[] = {
        {"fillLinear x 0 1 5", {0, 0.25, 0.5, 0.75, 1}},
        {"fillLinear x 0 1 1", {0, 1}},
        {"fillLinear x 0 1", {0, 1}},
        {"fillLinear.fixednumberofpoints x 0 1 3", {0, 0.5, 1}},
        {"fillLinear.increment x 0 1 0.3", {0, 0.3, 0.6, 0.9, 1}},
        {"fillLinear.increment x 1 0 -0.3", {1, 0.7, 0.4, 0.1, 0}},
        {"fillLinearincrement x 0 1 0.3", {0, 1}},
        {"fillLogarithmic x 1 100 3", {1, 10, 100}},
        {"fillLogarithmic.multiplier x 1 100 3", {1, 3, 9, 27, 81, 100}},
        {"fillLogarithmic.perdecade x 2 300 2", {2, r, 10, 10 * r, 100, 300}},
        {"fillLogarithmic.perdecade x 300 2 2", {2, r, 10, 10 * r, 100, 300}},
        {"fillLogarithmicperdecade x 5 5 2", {5, 5}},
        {"fillConstant x 7 3", {7, 7, 7}},
        {"fillConstant x 7 0", {7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        set('x', {});
        EXPECT_EQ(0, math(c.line));
        expectNear(c.x, vec('x'), 1e-9);
    }
    set('x', {0, 9, 9, 9, 4});
    // Only the length and the first and last elements count; the 9s between are overwritten. Five
    // points from 0 to 4 give a step of 1, and below, four points from 1 to 1000 give a factor of
    // 10.
    EXPECT_EQ(0, math("rangeLin x"));
    expectNear({0, 1, 2, 3, 4}, vec('x'));
    set('x', {1, 0, 0, 1000});
    EXPECT_EQ(0, math("rangeLog x"));
    expectNear({1, 10, 100, 1000}, vec('x'), 1e-9);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ScriptMath, LogarithmicGridsRefuseNonPositiveBounds) {
    // rangeLog takes its bounds from x itself, whose first element is 0. The x set in the loop is
    // therefore both its bad input and the value that must survive.
    for (const char* line :
         {"fillLogarithmic.multiplier x 0 100 3", "fillLogarithmic.perdecade x 2 -1 2", "rangeLog x"}) {
        SCOPED_TRACE(line);
        set('x', {0, 5, 10});
        EXPECT_EQ(-1, math(line));
        expectOnlyMessage(line, MATH_ERROR);
        EXPECT_EQ((Vec{0, 5, 10}), vec('x'));
    }
    // The fill by count takes its new length first and keeps the old values it had.
    set('x', {4, 5});
    EXPECT_EQ(-1, math("fillLogarithmic x 0 100 3"));
    expectOnlyMessage("fillLogarithmic x 0 100 3", MATH_ERROR);
    ASSERT_EQ(3u, vec('x').size());
    EXPECT_EQ(4.0, vec('x')[0]);
    EXPECT_EQ(5.0, vec('x')[1]);
}

TEST_F(ScriptMath, EmptyVectorsAndHugeCountsAreRefused) {
    set('x', {1});
    set('y', {});
    set('u', {});
    struct Case {
        const char* line;
        const char* reason;
    };
    // The cases keep only a pointer to this text, so it has to be a named string that outlives the
    // loop.
    const std::string tooMany = "Too many points: a vector can hold at most 10000000 elements";
    // An increment of 0 or a multiplier of 1 never reaches the end bound, so it counts as too many
    // points. 1e300 fits no integer type, and converting it would be undefined, so the limit has
    // to be applied before the conversion.
    for (const Case& c :
         {Case{"interpolate xyzu", "Vector y not defined or of zero length"},
          Case{"interpolate.linlog xyzu", "Vector y not defined or of zero length"},
          Case{"median xy", "Vector y not defined or of zero length"},
          Case{"rangeLog y", "Vector y not defined or of zero length"}, Case{"fillConstant x 7 2e7", tooMany.c_str()},
          Case{"fillLinear x 0 1 1e300", tooMany.c_str()}, Case{"fillLinear.increment x 0 1 0", tooMany.c_str()},
          Case{"fillLogarithmic.multiplier x 1 100 1", tooMany.c_str()}, Case{"series xyzzvw 1e8", tooMany.c_str()}}) {
        SCOPED_TRACE(c.line);
        // Some of these commands store a scalar and others a vector, so both sides of x are marked
        // and both must be unchanged.
        value('x') = 42;
        EXPECT_EQ(-1, math(c.line));
        expectOnlyMessage(c.line, c.reason);
        EXPECT_EQ(Vec{1}, vec('x'));
        EXPECT_EQ(42, value('x'));
    }
}

// The sampled diode J = J0 (exp(V / (n 0.0259)) - 1) - JL from -0.1 V to 0.8 V in 37 points.
void Diode(double J0, Vec& V, Vec& J) {
    V.clear();
    J.clear();
    // The steps run from -0.1 to -0.1 + 36 x 0.025 = 0.8. Point 4 falls at 0 V, where the
    // exponential term cancels and J is -30, the short-circuit value the tests below rely on.
    for (int i = 0; i < 37; ++i) {
        V.push_back(-0.1 + 0.025 * i);
        J.push_back(J0 * (std::exp(V.back() / (1.5 * 0.0259)) - 1.0) - 30.0);
    }
}

// The same curve is stored twice, as voltages z with currents u and as v with w, so combining the
// pairs has a result that can be worked out by hand.
class ScriptMathDiode : public ScriptMath {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScriptMath::SetUp());
        Vec V, J;
        Diode(1e-7, V, J);
        set('z', V);
        set('u', J);
        set('v', V);
        set('w', J);
        // The signs and the dark switch are globals outside theScript, so they are set here and
        // not left to chance. Dark is set both in wp and on the panel, so that the two agree.
        zonnecel.signV = 1;
        zonnecel.signJ = 1;
        wp.dark = 0;
        ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_DARK, 0);
    }
    // J at voltage `v` of the combined curve in x (voltages) and y (currents).
    double CurrentAt(double v) {
        // The order is ordinates, point, abscissas, count. The copies made by vec() live until the
        // end of the full expression, so the pointers into them stay valid during the call.
        return MathInterpolate(vec('y').data(), v, vec('x').data(), static_cast<int>(vec('x').size()));
    }
};

TEST_F(ScriptMathDiode, SeriesOfTheCurveWithItselfDoublesTheVoltage) {
    // In series the same current flows through both curves and their voltages add. The result
    // therefore spans the current range of the curve, from about -30 to 57.70, in the 101 points
    // asked for.
    EXPECT_EQ(0, math("series xyzuvw 101"));
    ASSERT_EQ(101u, vec('x').size());
    ASSERT_EQ(101u, vec('y').size());
    EXPECT_NEAR(-30.0, vec('y').front(), 1e-6);
    EXPECT_NEAR(1e-7 * (std::exp(0.8 / (1.5 * 0.0259)) - 1.0) - 30.0, vec('y').back(), 1e-9);
    EXPECT_NEAR(57.700267, vec('y').back(), 1e-6);
    // V at J = 0 by interpolation: twice the single curve's, near twice the exact diode's.
    value('z') = 0.0;
    // Reads w as the value of x where y equals the scalar z, that is, the voltage at zero current.
    EXPECT_EQ(0, math("interpolate wxzy"));
    EXPECT_NEAR(1.513230, value('w'), 1e-6);
    // The exact diode gives 0.758325 V a cell; the gap is the tables' linear interpolation.
    EXPECT_NEAR(2 * 1.5 * 0.0259 * std::log(30.0 / 1e-7 + 1.0), value('w'), 4e-3);
    // The command also renames the two destination slots. A slot name is used as a column heading
    // when the vectors are saved as a grading file.
    EXPECT_EQ("Vseries (V)", theScript.name[0]);
    EXPECT_EQ("Jseries (mA/cm\xB2)", theScript.name[1]);
}

TEST_F(ScriptMathDiode, ParallelWeightsAndDefaults) {
    struct Case {
        const char* line;
        double J0;
    };
    // In parallel the currents add at equal voltage, so at 0 V two times -30 gives -60. Two zero
    // weights act as if none were given, while 0 and 0.3 leave the current at -30. A count of 2
    // still gives 101 points.
    for (const Case& c : {Case{"parallel xyzuvw 101 0 0", -60.0}, Case{"parallel xyzuvw 101 0 0.3", -30.0},
                          Case{"parallel xyzuvw", -60.0}, Case{"parallel xyzuvw 2", -60.0}}) {
        SCOPED_TRACE(c.line);
        Vec V, J;
        Diode(1e-7, V, J);
        set('z', V);
        set('u', J);
        EXPECT_EQ(0, math(c.line));
        EXPECT_EQ(101u, vec('x').size());
        EXPECT_NEAR(c.J0, CurrentAt(0.0), 1e-6);
    }
    EXPECT_EQ("Vpar (V)", theScript.name[0]);
    EXPECT_EQ("Jpar (mA/cm\xB2)", theScript.name[1]);
    // A count of 0 is accepted and empties both destinations. With a count of 1 there is no
    // interval, and a step divided by count - 1 would turn the only voltage into NaN.
    EXPECT_EQ(0, math("series xyzuvw 0"));
    EXPECT_TRUE(vec('x').empty());
    EXPECT_TRUE(vec('y').empty());
    EXPECT_EQ(0, math("series xyzuvw 1"));
    EXPECT_EQ(1u, vec('x').size());
    EXPECT_FALSE(std::isnan(vec('x')[0]));
}

TEST_F(ScriptMathDiode, CombinationsReportTheLastLengthError) {
    set('x', {1});
    set('z', {1, 2});
    set('v', {1, 2});
    // Both pairs are wrong here, 2 voltages against 37 currents each, yet a single message
    // appears, naming the second pair.
    EXPECT_EQ(-1, math("series xyzuvw"));
    expectOnlyMessage("series xyzuvw", "Vectors v and w don't have equal length");
    EXPECT_EQ(Vec{1}, vec('x'));
}

TEST_F(ScriptMathDiode, DeviationOfADiodeWithRaisedSaturationCurrent) {
    Vec V, J;
    Diode(1.1e-7, V, J);
    set('x', V);
    set('y', J);
    // The curve in x and y, with a saturation current 10% higher, is compared with the one in z
    // and u. The result goes to the scalar w, not to its vector.
    EXPECT_EQ(0, math("Chi_sq wxyzu"));
    EXPECT_NEAR(3.128743e-3, value('w'), 1e-9);
    // The logarithmic deviation counts only the positive currents, those beyond Voc.
    EXPECT_EQ(0, math("Chi_sq_log wxyzu"));
    // Exact equality is intended: the routine is called directly on the same data, so it must
    // return the identical double.
    EXPECT_EQ(Chi_square_log(V.data(), J.data(), 37, vec('z').data(), vec('u').data(), 37), value('w'));
    EXPECT_EQ(0, math("Chi_sqare_log wxyzu"));
    EXPECT_NE(3.128743e-3, value('w'));
}

TEST_F(ScriptMathDiode, CharacteristicsOfTheCurve) {
    // The .all form stores a vector of six in the order Voc, Jsc, FF, eta, Vmpp, Jmpp. The numbers
    // agree with each other: 0.6468 x 28.30 / (0.7579 x 30.00) = 0.805, the fill factor in
    // percent. Currents are given as positive although J at 0 V is -30.
    EXPECT_EQ(0, math("characteristics.all xzu"));
    const Vec p = vec('x');
    ASSERT_EQ(6u, p.size());
    EXPECT_NEAR(0.7579, p[0], 5e-5);  // Voc
    EXPECT_NEAR(30.00, p[1], 5e-3);   // Jsc
    EXPECT_NEAR(80.51, p[2], 5e-3);   // FF
    EXPECT_NEAR(0.6468, p[4], 5e-5);  // V at the maximum power point
    EXPECT_NEAR(28.30, p[5], 5e-3);   // J at the maximum power point
    EXPECT_EQ("cell parameters", theScript.name[0]);
    struct Case {
        const char* line;
        std::size_t element;
    };
    // The single forms store a scalar in y. The -1 set before each line shows that the command
    // really wrote it.
    for (const Case& c : {Case{"characteristics.voc yzu", 0}, Case{"characteristics.jsc yzu", 1},
                          Case{"characteristics.ff yzu", 2}, Case{"characteristics.eta yzu", 3},
                          Case{"characteristics.vmpp yzu", 4}, Case{"characteristics.jmpp yzu", 5}}) {
        SCOPED_TRACE(c.line);
        value('y') = -1;
        EXPECT_EQ(0, math(c.line));
        EXPECT_EQ(p[c.element], value('y'));
    }
    value('y') = -1;
    // Without a second word nothing is chosen: the command succeeds, stores nothing and gives no
    // message.
    EXPECT_EQ(0, math("characteristics yzu"));
    EXPECT_EQ(-1, value('y'));
    EXPECT_TRUE(messages().empty());
}

TEST_F(ScriptMathDiode, CharacteristicsOfADarkWorkingPointAreZero) {
    wp.dark = 1;
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_DARK, 1);
    // The curve still has its light current, so the zeros come from the dark switch and not from
    // the data. The result keeps its six elements, so scripts can index it as usual.
    EXPECT_EQ(0, math("characteristics.all xzu"));
    EXPECT_EQ(Vec(6, 0.0), vec('x'));
}

TEST(SplitInWords, FourWordsAtMost) {
    // The old contents show that each output is overwritten, also those for which the text has no
    // word. Runs of spaces count as one separator, and a fifth word is dropped, not joined to the
    // fourth.
    std::string a = "old", b = "old", c = "old", d = "old";
    SplitInWords(4, "xy 1.5 2", a, b, c, d);
    EXPECT_EQ("xy", a);
    EXPECT_EQ("1.5", b);
    EXPECT_EQ("2", c);
    EXPECT_EQ("", d);
    SplitInWords(4, "  one   two three four five", a, b, c, d);
    EXPECT_EQ("one", a);
    EXPECT_EQ("two", b);
    EXPECT_EQ("four", d);
    SplitInWords(4, "", a, b, c, d);
    EXPECT_EQ("", a + b + c + d);
}

}  // namespace
