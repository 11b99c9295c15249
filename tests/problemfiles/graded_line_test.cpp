// The graded-parameter line: its four reading forms, the -2 sentinel, the grading file after the
// ninth number, refused codes, the writer's format per keyword and the read-write-read cycle.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/paths.h"
#include "grading/laws.h"
#include "model/error_log.h"
#include "model/profile.h"
#include "problemfiles/graded_line.h"
#include "ui/files.h"
#include "ui/headless.h"

namespace {

// Gives each test a directory of its own, points the VELDO directories at it and empties the
// transcript. A test can then tell which directory a bare grading file name was joined to, and
// whether a line raised a message.
class GradedLine : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name in the path keeps tests apart when they run at the same time in separate
        // processes.
        dir_ = std::filesystem::temp_directory_path() /
               ("veldo_graded_line_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        // Must come before SetVELDODirectories, otherwise the temporary directories would be saved
        // and later restored.
        saved_ = {VELDO_DIRECTORY, VELDO_GRADING_DIRECTORY};
        SetVELDODirectories(dir_.string());
        ErrorMessageMode = 0;
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        SetVELDODirectories(saved_[0]);
        // Set after the call above, so the saved grading directory holds whatever that call has
        // put there.
        VELDO_GRADING_DIRECTORY = saved_[1];
        std::filesystem::remove_all(dir_);
    }

    // Reads into a freshly initialised profile, so nothing carries over from an earlier line. A
    // refused line marks the test as failed but does not stop it, and the profile is returned all
    // the same. Tests that expect a refusal or a kept value call InputLineToProfile themselves.
    Profile read(const std::string& line) {
        Profile p;
        InitialiseProfile(p);
        EXPECT_EQ(0, InputLineToProfile(line, p)) << line;
        return p;
    }
    std::string gradingDirectory() const { return VELDO_GRADING_DIRECTORY; }
    std::filesystem::path dir_;
    std::array<std::string, 2> saved_;
};

// The seven values stand in the order in which an eight- or nine-number line holds them: pureA,
// pureB, par3, par4, par5, left, right. The comparison is exact, since both sides come from the
// same decimal text. Scale flags and grading file are not compared here.
void expectValues(const Profile& p, std::array<double, 7> v, int law, int dependence, const std::string& what) {
    EXPECT_EQ(v[0], p.pureA) << what;
    EXPECT_EQ(v[1], p.pureB) << what;
    EXPECT_EQ(v[2], p.par3) << what;
    EXPECT_EQ(v[3], p.par4) << what;
    EXPECT_EQ(v[4], p.par5) << what;
    EXPECT_EQ(v[5], p.left) << what;
    EXPECT_EQ(v[6], p.right) << what;
    EXPECT_EQ(law, p.law) << what;
    EXPECT_EQ(dependence, p.dependence) << what;
}

// Uses the first profile as the expected values for the second, then adds what expectValues leaves
// out: the scale flags and the grading file.
void expectSameProfile(const Profile& a, const Profile& b, const std::string& what) {
    expectValues(b, {a.pureA, a.pureB, a.par3, a.par4, a.par5, a.left, a.right}, a.law, a.dependence, what);
    EXPECT_EQ(a.scalepar3, b.scalepar3) << what;
    EXPECT_EQ(a.scalepar4, b.scalepar4) << what;
    EXPECT_EQ(a.gradingfile, b.gradingfile) << what;
}

}  // namespace

TEST_F(GradedLine, ReadingForms) {
    struct Case {
        std::string line;
        std::array<double, 7> values;
        int law, dependence;
    };
    // The -2 rows show that the sentinel changes the form of the line. As seventh number it leaves
    // six, so the profile is uniform at 1. As eighth it leaves seven, the older form: par4 and
    // par5 are both 4, left is 5, right is 6 and the law is 7. As ninth it leaves eight, so the
    // law is 8 and the dependence 0. A law or dependence of -2 can therefore never be read as
    // such.
    const Case cases[] = {
        // one number: uniform at it, par4 = par5 = 1
        {"eps :\t10.0\t[-]", {10, 10, 10, 1, 1, 10, 10}, 0, 2},
        // up to six numbers: only the first counts
        {"eps :\t10.0\t11\t12\t[-]", {10, 10, 10, 1, 1, 10, 10}, 0, 2},
        {"chi : 4.1 4.2 4.3 4.4 4.5 4.6 [eV]", {4.1, 4.1, 4.1, 1, 1, 4.1, 4.1}, 0, 2},
        // seven numbers: the older form, one value for par4 and par5, the law last, dependence 0
        {"Eg :\t1.1\t1.7\t0.2\t0.9\t1.15\t1.65\t2\t[eV]", {1.1, 1.7, 0.2, 0.9, 0.9, 1.15, 1.65}, 2, 0},
        // eight numbers: seven values and the law, dependence 0
        {"Eg :\t1.1\t1.7\t0.2\t0.9\t0.3\t1.15\t1.65\t3\t[eV]", {1.1, 1.7, 0.2, 0.9, 0.3, 1.15, 1.65}, 3, 0},
        // nine numbers: the full form
        {"Nd(x) :\t1e20\t2e20\t3e20\t0.1\t0.2\t4e20\t5e20\t4\t1\t[/m^3]",
         {1e20, 2e20, 3e20, 0.1, 0.2, 4e20, 5e20},
         4,
         1},
        // the law and the dependence are truncated toward zero
        {"Eg :\t1\t2\t3\t4\t5\t6\t7\t12.7\t1.9\t[eV]", {1, 2, 3, 4, 5, 6, 7}, 12, 1},
        {"Eg :\t1\t2\t3\t4\t5\t6\t7\t12.0\t0\t[eV]", {1, 2, 3, 4, 5, 6, 7}, 12, 0},
        // the -2 sentinel: a number of exactly -2 counts as not read
        {"Eg :\t1\t2\t3\t4\t5\t6\t-2\t1\t1\t[eV]", {1, 1, 1, 1, 1, 1, 1}, 0, 2},
        {"Eg :\t1\t2\t3\t4\t5\t6\t7\t-2\t1\t[eV]", {1, 2, 3, 4, 4, 5, 6}, 7, 0},
        {"Eg :\t1\t2\t3\t4\t5\t6\t7\t8\t-2\t[eV]", {1, 2, 3, 4, 5, 6, 7}, 8, 0},
    };
    for (const Case& c : cases) {
        const Profile p = read(c.line);
        expectValues(p, c.values, c.law, c.dependence, c.line);
    }
    // Surplus numbers, truncated codes and sentinels are accepted silently; none of these lines
    // may raise a message.
    EXPECT_TRUE(ui::Headless()->transcript().empty());
}

TEST_F(GradedLine, ScaleFlagsFollowTheLawInEveryForm) {
    EXPECT_EQ(0, read("Nd(y) :\t1e20\t[/m^3]").scalepar3);
    // The flags are derived from the law and are not stored in the line. Law 2 sets both, law 4
    // only scalepar3, law 9 only scalepar4, and the uniform one-number form leaves scalepar3 at 0.
    // The older seven-number form has to derive them too.
    const Profile parabolic7 = read("Eg :\t1\t2\t3\t4\t5\t6\t2\t[eV]");
    EXPECT_EQ(1, parabolic7.scalepar3);
    EXPECT_EQ(1, parabolic7.scalepar4);
    const Profile exponential9 = read("Nd(x) :\t1\t2\t3\t4\t5\t6\t7\t4\t1\t[/m^3]");
    EXPECT_EQ(1, exponential9.scalepar3);
    EXPECT_EQ(0, exponential9.scalepar4);
    const Profile parabolic2 = read("Eg :\t1\t2\t3\t4\t5\t6\t7\t9\t1\t[eV]");
    EXPECT_EQ(0, parabolic2.scalepar3);
    EXPECT_EQ(1, parabolic2.scalepar4);
}

TEST_F(GradedLine, GradingFileAfterTheNinthNumber) {
    const std::string g = gradingDirectory();
    // a bare name is joined to the grading directory
    Profile p = read("Nd(x) :\t1\t2\t3\t4\t5\t6\t7\t12\t1\tdoping.grd\t[/m^3]");
    EXPECT_EQ(g + "/doping.grd", p.gradingfile);
    EXPECT_EQ(0, p.filestate);
    // blanks around the name are dropped; a name may hold blanks; "[" ends it too
    p = read("Nd(x) :\t1\t2\t3\t4\t5\t6\t7\t12\t1\t  my doping.grd  [/m^3]");
    EXPECT_EQ(g + "/my doping.grd", p.gradingfile);
    // a name with a directory is used unchanged
    p = read("Nd(x) :\t1\t2\t3\t4\t5\t6\t7\t12\t1\t/data/grading/doping.grd\t[/m^3]");
    EXPECT_EQ("/data/grading/doping.grd", p.gradingfile);
    // unit text directly after the ninth number: the file name is empty, the former one is kept
    Profile kept;
    InitialiseProfile(kept);
    kept.gradingfile = "/old/file.grd";
    ASSERT_EQ(0, InputLineToProfile("Nd(x) :\t1\t2\t3\t4\t5\t6\t7\t12\t1\t[/m^3]", kept));
    EXPECT_EQ("/old/file.grd", kept.gradingfile);
    // The law becomes 12 even though the line names no file, so the profile goes on with the name
    // it already had.
    EXPECT_EQ(12, kept.law);
    // the eight-number form reads no file name even when one follows
    kept.gradingfile = "/old/file.grd";
    // Reading of numbers stops at the file name, so 12 is the eighth and last number: the law is
    // 12 and the dependence falls back to 0. The name is looked for only after a ninth number.
    ASSERT_EQ(0, InputLineToProfile("Nd(x) :\t1\t2\t3\t4\t5\t6\t7\t12\tdoping.grd\t[/m^3]", kept));
    EXPECT_EQ("/old/file.grd", kept.gradingfile);
    EXPECT_EQ(0, kept.dependence);
    // only law 12 reads a file name
    kept.gradingfile = "/old/file.grd";
    ASSERT_EQ(0, InputLineToProfile("Nd(x) :\t1\t2\t3\t4\t5\t6\t7\t1\t1\tdoping.grd\t[/m^3]", kept));
    EXPECT_EQ("/old/file.grd", kept.gradingfile);
}

// A dependence outside 0 to 2 is stored as read and grades the value over the composition y.
TEST_F(GradedLine, OtherDependencesAreStoredAndGradeOverTheComposition) {
    // One value just above the range, one negative and one further off. Unlike a law outside its
    // table, these are no reason to refuse the line.
    for (const int dependence : {3, -1, 7}) {
        const std::string line = "Eg :\t1\t2\t3\t4\t5\t0.2\t0.8\t1\t" + std::to_string(dependence) + "\t[eV]";
        Profile p = read(line);
        EXPECT_EQ(dependence, p.dependence) << line;
        EXPECT_EQ(LAW_LINEAR, p.law) << line;
        EXPECT_TRUE(ui::Headless()->transcript().empty()) << line;
        // Linear in y from pureA = 1 at y = 0 to pureB = 2 at y = 1.
        const double y[] = {0.0, 0.25, 1.0};
        double v[3] = {};
        // Linear grading gives 1 + 0.25 * (2 - 1) = 1.25 at y = 0.25. The left and right values of
        // the line, 0.2 and 0.8, play no part in the result.
        interpolation(p, y, v, 0, 3);
        EXPECT_DOUBLE_EQ(1.0, v[0]) << line;
        EXPECT_DOUBLE_EQ(1.25, v[1]) << line;
        EXPECT_DOUBLE_EQ(2.0, v[2]) << line;
    }
}

TEST_F(GradedLine, CodesOutsideTheTablesAreRefused) {
    // Laws 0 and 15 are accepted elsewhere in these tests, so 16 and -1 lie just outside the table
    // on either side. The huge values check that a code is tested for range before it becomes an
    // integer. In the seven-number line the 1e20 is the seventh number and so the law, not a
    // value.
    const std::string lines[] = {
        "Eg :\t1\t2\t3\t4\t5\t6\t7\t16\t1\t[eV]",    // law 16
        "Eg :\t1\t2\t3\t4\t5\t6\t7\t-1\t1\t[eV]",    // law -1
        "Eg :\t1\t2\t3\t4\t5\t6\t1e20\t[eV]",        // a seven-number line with a huge law
        "Eg :\t1\t2\t3\t4\t5\t6\t7\t99\t[eV]",       // eight numbers, law 99
        "Eg :\t1\t2\t3\t4\t5\t6\t7\t1\t1e20\t[eV]",  // a dependence no integer holds
        "Eg :\t[eV]",                                // no number at all
        "Eg : none",
        "mu_n :\tNaN\t[m^2/Vs]",  // only the unit holds a digit
    };
    for (const std::string& line : lines) {
        ui::Headless()->clearTranscript();
        Profile p;
        InitialiseProfile(p);
        // These values differ from those of a fresh profile, so a reader that stored or reset
        // anything before refusing the line would be caught. pureB is left as initialised and must
        // still be 0 afterwards.
        p.law = 1;
        p.dependence = 1;
        p.pureA = 42.0;
        p.left = 43.0;
        p.gradingfile = "keep.grd";
        EXPECT_EQ(-1, InputLineToProfile(line, p)) << line;
        EXPECT_EQ(1, p.law) << line;
        EXPECT_EQ(1, p.dependence) << line;
        EXPECT_EQ(42.0, p.pureA) << line;
        EXPECT_EQ(43.0, p.left) << line;
        EXPECT_EQ(0.0, p.pureB) << line;
        EXPECT_EQ("keep.grd", p.gradingfile) << line;
        // Exactly one message per refused line. This is checked before the short reader gets the
        // same line, so that a message from that call cannot upset the count.
        ASSERT_EQ(1u, ui::Headless()->transcript().size()) << line;
        EXPECT_NE(std::string::npos, ui::Headless()->transcript()[0].find(line)) << "the message names the line";

        ShortProfile s{3, 1};
        // The short reader must refuse the same lines as the full one and must also leave its
        // target alone, here law 3 and dependence 1.
        EXPECT_EQ(-1, InputLineToShortProfile(line, s)) << line;
        EXPECT_EQ(3, s.law);
        EXPECT_EQ(1, s.dependence);
    }
}

// The short reader follows the same forms as the full one. Nine numbers give the law and
// dependence as written, while a single number gives law 0 and dependence 2, the uniform case.
TEST_F(GradedLine, ShortProfileTakesLawAndDependence) {
    ShortProfile s{};
    ASSERT_EQ(0, InputLineToShortProfile("Nd(x) :\t1\t2\t3\t4\t5\t6\t7\t14\t1\t[/m^3]", s));
    EXPECT_EQ(14, s.law);
    EXPECT_EQ(1, s.dependence);
    ASSERT_EQ(0, InputLineToShortProfile("eps :\t10\t[-]", s));
    EXPECT_EQ(0, s.law);
    EXPECT_EQ(2, s.dependence);
}

TEST_F(GradedLine, WriterFormatPerKeyword) {
    Profile p;
    InitialiseProfile(p);
    p.pureA = 1.2;
    p.pureB = 1.2;
    p.par3 = 0.5;
    p.par4 = 1.0;
    p.par5 = 1.0;
    p.left = 1.2;
    p.right = 1.2;
    p.law = 0;
    p.dependence = 2;
    // The last three arguments are exponent form, width and precision. Width 10 with 6 decimals
    // pads 1.200000, eight characters, with two blanks. Law and dependence have a fixed width of
    // 2, whatever the width of the values.
    EXPECT_EQ(
        "Eg :\t  1.200000\t  1.200000\t  0.500000\t  1.000000\t  1.000000\t  1.200000\t  1.200000\t 0\t 2\t[eV]\n",
        ProfileOutputText(p, "Eg", "[eV]", 0, 10, 6));

    Profile n;
    InitialiseProfile(n);
    n.pureA = 1e20;
    n.pureB = 2.5e21;
    n.par3 = -3e19;
    n.par4 = 0.1;
    n.par5 = 1.0;
    n.left = 1e20;
    n.right = 2.5e21;
    n.law = 4;
    n.dependence = 1;
    // In exponent form 1.000000e+20 takes 12 characters, so width 13 leaves exactly one place for
    // a minus sign. The columns stay aligned when par3 is negative.
    EXPECT_EQ(
        "Nd(x) :\t 1.000000e+20\t 2.500000e+21\t-3.000000e+19\t 1.000000e-01\t 1.000000e+00\t 1.000000e+20\t"
        " 2.500000e+21\t 4\t 1\t[/m^3]\n",
        ProfileOutputText(n, "Nd(x)", "[/m^3]", 1, 13, 6));
    // The same profile under another keyword with width 10 and 3 decimals. The layout comes from
    // the caller's arguments and is not stored in the profile.
    EXPECT_EQ(
        "Nt(x) :\t 1.000e+20\t 2.500e+21\t-3.000e+19\t 1.000e-01\t 1.000e+00\t 1.000e+20\t 2.500e+21\t 4\t 1\t[1/m3]\n",
        ProfileOutputText(n, "Nt(x)", "[1/m3]", 1, 10, 3));

    Profile a;
    InitialiseProfile(a);
    a.pureA = 1200;
    a.pureB = 800.5;
    a.par3 = 250;
    a.par4 = 250;
    a.par5 = 0;
    a.left = 1.2;
    a.right = 1.2;
    a.law = 7;
    a.dependence = 0;
    EXPECT_EQ(
        "absorption grading :\t 1200.00\t  800.50\t  250.00\t  250.00\t    0.00\t    1.20\t    1.20\t 7\t 0\t[nm]\n",
        ProfileOutputText(a, "absorption grading", "[nm]", 0, 8, 2));
}

TEST_F(GradedLine, WriterNamesTheGradingFileWithoutItsDirectory) {
    Profile c;
    InitialiseProfile(c);
    c.pureB = 1;
    c.right = 1;
    c.law = 12;
    c.dependence = 1;
    c.gradingfile = "/some/where/comp.grd";
    const std::string line =
        "\t  0.00000\t  1.00000\t  0.00000\t  0.00000\t  0.00000\t  0.00000\t  1.00000\t12\t 1\tcomp.grd\t[-]\n";
    // Under law 12 the two spellings of the composition keyword get a second line with the file
    // name. Nd(x) below gets the name only inside the graded line.
    EXPECT_EQ("composition grading :" + line + "Grading file: comp.grd\n",
              ProfileOutputText(c, "composition grading", "[-]", 0, 9, 5));
    EXPECT_EQ("Composition Grading :" + line + "Grading file: comp.grd\n",
              ProfileOutputText(c, "Composition Grading", "[-]", 0, 9, 5));
    EXPECT_EQ("Nd(x) :" + line, ProfileOutputText(c, "Nd(x)", "[-]", 0, 9, 5));
    // Backslashes count as directory separators too, on any platform, so a path set on Windows is
    // also cut down to its last part.
    c.gradingfile = "C:\\VELDO\\grading\\win.grd";
    EXPECT_NE(std::string::npos, ProfileOutputText(c, "Nd(x)", "[-]", 0, 9, 5).find("\t 1\twin.grd\t[-]\n"));
    // no file name and no "Grading file:" line under another law
    c.law = 1;
    EXPECT_EQ(std::string::npos, ProfileOutputText(c, "composition grading", "[-]", 0, 9, 5).find("grd"));
}

TEST_F(GradedLine, ReadWriteReadGivesTheSameProfile) {
    struct Row {
        const char* keyword;
        const char* unit;
        int exponentForm, width, precision;
        std::string line;  // as a file may hold it
    };
    // The comparison is exact, so the values of a new row must survive the width and precision
    // given with it. For instance 1.5e5 is kept by 3 decimals in exponent form, and 1.2 by 2 fixed
    // decimals. The Na(x) row has a file name under law 4, which is not read and so must not be
    // written either.
    const Row rows[] = {
        {"composition grading", "[-]", 0, 9, 5,
         "composition grading :\t0\t1\t0.5\t0.25\t0.125\t0.2\t0.8\t12\t1\tcomp.grd\t[-]"},
        {"v_th_n", "[m/s]", 1, 10, 3, "v_th_n :\t1e5\t2e5\t0\t1\t1\t1.5e5\t1.5e5\t1\t0\t[m/s]"},
        {"eps", "[-]", 0, 13, 6, "eps :\t10.5"},
        {"chi", "[eV]", 0, 10, 6, "chi :\t4.1\t4.5\t0.25\t1\t1\t4.2\t4.4\t5\t0\t[eV]"},
        {"Nc", "[/m^3]", 1, 13, 6, "Nc :\t2.2e24\t1.8e24\t10\t10\t10\t2e24\t2e24\t3\t0\t[/m^3]"},
        {"mu_n", "[m^2/Vs]", 1, 13, 6, "mu_n :\t0.005\t0.001\t0.0025\t1\t1\t0.004\t0.002\t2\t0\t[m^2/Vs]"},
        {"Relative electron mass", "[-]", 1, 12, 4, "Relative electron mass :\t1\t[-]"},
        {"K_rad", "[m^3/s]", 1, 13, 6, "K_rad :\t1e-16\t2e-16\t3\t1\t1\t1e-16\t2e-16\t8\t0\t[m^3/s]"},
        {"Nd(x)", "[/m^3]", 1, 13, 6, "Nd(x) :\t1e22\t0\t1e17\t-0.05\t0.01\t1e22\t1e22\t14\t1\t[/m^3]"},
        {"Na(x)", "[/m^3]", 1, 13, 6, "Na(x) :\t1e21\t1e21\t1e20\t0.2\t0.3\t1e22\t1e20\t4\t1\tacceptors.grd\t[/m^3]"},
        {"absorption grading", "[nm]", 0, 8, 2, "absorption grading :\t1200\t800\t250\t250\t0\t1.2\t1.2\t7\t0\t[nm]"},
        {"Nt(y)", "[/m^3]", 1, 13, 6, "Nt(y) :\t1e20\t1e21\t0.5\t1e19\t1\t1e20\t1e21\t9\t0\t[/m^3]"},
        {"Nt(x)", "[1/m3]", 1, 10, 3, "Nt(x) :\t1e20\t1e20\t1e20\t1\t1\t1e20\t1e20\t15\t1\t[1/m3]"},
    };
    for (const Row& r : rows) {
        const Profile first = read(r.line);
        const std::string written = ProfileOutputText(first, r.keyword, r.unit, r.exponentForm, r.width, r.precision);
        // Composition grading under law 12 writes a second line, "Grading file: ...", which is not
        // a graded line. Only the text before the first newline is read back.
        const std::string firstLine = written.substr(0, written.find('\n'));
        const Profile second = read(firstLine);
        // The grading file compares equal although the writer drops its directory, because the
        // reader joins the bare name to the same grading directory again. That would not hold for
        // a file kept elsewhere.
        expectSameProfile(first, second, r.line);
        // and once more: the writer is stable
        EXPECT_EQ(written, ProfileOutputText(second, r.keyword, r.unit, r.exponentForm, r.width, r.precision));
    }
}

TEST_F(GradedLine, ProfileToOutputLineAndPrintNumbersWriteIntoAFile) {
    const std::string path = (dir_ / "lines.txt").string();
    const int file = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE, ui::FILE_ASCII);
    ASSERT_GE(file, 0);
    Profile p;
    InitialiseProfile(p);
    // The same values as reading "eps : 10" gives: the value in the five value fields and 1 in
    // par4 and par5. The law stays as initialised, and the expected text shows it as 0.
    p.pureA = p.pureB = p.par3 = p.left = p.right = 10.0;
    p.par4 = p.par5 = 1.0;
    p.dependence = 2;
    EXPECT_GT(ProfileToOutputLine(file, p, "eps", "[-]", 0, 13, 6), 0);
    const double values[] = {1.0, 2.5, -3.125};
    ui::WriteFile(file, "sigma_n : ");
    // The format is applied to each number in turn, with a tab after each one, the last included.
    // No newline is added.
    PrintNumbers(file, values, 3, "%f[w7p3]");
    // A count of 0 writes nothing, not even a tab, so the expected text ends with the third
    // number.
    PrintNumbers(file, values, 0, "%f[w7p3]");
    // Closed before the file is read back, so that all text written through the handle has reached
    // it.
    ui::CloseFile(file);

    // Opened in binary so that line ends are compared as they stand in the file, without
    // translation.
    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    EXPECT_EQ(
        "eps :\t    10.000000\t    10.000000\t    10.000000\t     1.000000\t     1.000000\t    10.000000\t"
        "    10.000000\t 0\t 2\t[-]\n"
        "sigma_n :   1.000\t  2.500\t -3.125\t",
        contents.str());
}
