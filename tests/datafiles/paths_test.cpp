/*
 * Checks how a file name and its kind become a full path and a bare name, and how the kind follows
 * from the extension. SetVELDODirectories sets a global program root, CheckVELDOPaths builds the
 * path below it unless the name brings its own drive or directory, and DetermineVELDOFiletype
 * supplies the kind where a caller has only a name. Most tests compare texts under the root
 * "/prog"; PathRuleOnDisk creates real files, because there the result depends on what the
 * directory holds.
 */
#include "datafiles/paths.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class PathRule : public ::testing::Test {
protected:
    // Set again for each test, since the root is global and PathRuleOnDisk points it elsewhere.
    void SetUp() override { SetVELDODirectories("/prog"); }
};

struct PathCase {
    std::string name;
    int kind;
    std::string fullPath;
    std::string bareName;
};

// Backslashes become slashes in a name with a relative directory, but a name with a drive keeps
// its separators, even mixed ones. The kind's directory is used only for bare names, so
// "sub\cell.def" does not end up below /prog. A name of blanks alone leaves the directory and an
// empty bare name.
TEST_F(PathRule, NameAndKindToFullPath) {
    const PathCase cases[] = {
        // A bare name goes to its kind's directory.
        {"cell.def", 0, "/prog/def/cell.def", "cell.def"},
        {"AM1_5G 1 sun.spe", 1, "/prog/spectrum/AM1_5G 1 sun.spe", "AM1_5G 1 sun.spe"},
        {"profile.grd", 26, "/prog/grading/profile.grd", "profile.grd"},
        // A name with a drive is used unchanged, one with a directory names that directory; both
        // separators count.
        {"D:\\data\\cell.def", 0, "D:\\data\\cell.def", "cell.def"},
        {"D:cell.def", 0, "D:cell.def", "cell.def"},
        {"sub\\cell.def", 0, "sub/cell.def", "cell.def"},
        {"..\\defs\\cell.def", 0, "../defs/cell.def", "cell.def"},
        {"sub/cell.def", 0, "sub/cell.def", "cell.def"},
        {"/data/spectra/x.spe", 1, "/data/spectra/x.spe", "x.spe"},
        {"C:/mixed\\dir/x.abs", 2, "C:/mixed\\dir/x.abs", "x.abs"},
        // Trailing blanks go from both outputs; leading blanks stay.
        {"cell.def   ", 0, "/prog/def/cell.def", "cell.def"},
        {"sub\\cell.def  ", 0, "sub/cell.def", "cell.def"},
        {"  cell.def", 0, "/prog/def/  cell.def", "  cell.def"},
        {"   ", 0, "/prog/def/", ""},
        // A name inside double quotes loses them.
        {"\"my cell.def\"", 0, "/prog/def/my cell.def", "my cell.def"},
    };
    for (const PathCase& c : cases) {
        std::string full, bare;
        CheckVELDOPaths(&full, &bare, c.name, c.kind);
        // The brackets make leading and trailing blanks visible in a failure message.
        EXPECT_EQ(full, c.fullPath) << "name [" << c.name << "]";
        EXPECT_EQ(bare, c.bareName) << "name [" << c.name << "]";
    }
}

// The kind alone picks the directory; the extension .txt plays no part. Several kinds share one,
// such as 0, 8, 13 and 30 in def, and both -1 and the unlisted 99 fall back to results.
TEST_F(PathRule, EveryKindHasItsDirectory) {
    const std::pair<int, const char*> homes[] = {
        {-1, "results"}, {0, "def"},      {1, "spectrum"},   {2, "absorption"}, {3, "filter"},        {4, "generation"},
        {5, "optcapt"},  {6, "bdf"},      {7, "bdf"},        {8, "def"},        {9, "bdf"},           {10, "bdf"},
        {11, "script"},  {12, "bdf"},     {13, "def"},       {14, "results"},   {15, "results"},      {16, "results"},
        {17, "results"}, {18, "results"}, {19, "results"},   {20, "results"},   {21, "optcapt"},      {22, "optcapt"},
        {23, "results"}, {24, "results"}, {25, "results"},   {26, "grading"},   {27, "measurements"}, {28, "bdf"},
        {29, "scaling"}, {30, "def"},     {31, "materials"}, {99, "results"},
    };
    for (const auto& [kind, sub] : homes) {
        std::string full;
        CheckVELDOPaths(&full, nullptr, "f.txt", kind);
        EXPECT_EQ(full, std::string("/prog/") + sub + "/f.txt") << "kind " << kind;
    }
}

// A null pointer marks the output that is not wanted; the other one is still filled, with trailing
// blanks removed.
TEST_F(PathRule, EitherOutputMayBeLeftOut) {
    std::string bare = "unchanged";
    CheckVELDOPaths(nullptr, &bare, "D:\\x\\cell.def ", 0);
    EXPECT_EQ(bare, "cell.def");
    std::string full;
    CheckVELDOPaths(&full, nullptr, "cell.def", 0);
    EXPECT_EQ(full, "/prog/def/cell.def");
}

// Input and output are the same string, so the name must not be overwritten before it has been
// fully used. The trailing blank hinders neither step: the kind is still 11 and the path ends in
// "run.script".
TEST_F(PathRule, FullPathMayBeTheNameItself) {
    std::string name = "run.script ";
    CheckVELDOPaths(&name, nullptr, name, DetermineVELDOFiletype(name));
    EXPECT_EQ(name, "/prog/script/run.script");
}

// Each spelling gives kind 26 and so the grading directory, while the name keeps its own upper or
// lower case.
TEST_F(PathRule, BareGradingFileNameEndsInGradingDirectory) {
    for (const char* name : {"profile.grd", "PROFILE.GRD", "profile.grad"}) {
        std::string path = name;
        CheckVELDOPaths(&path, nullptr, path, DetermineVELDOFiletype(path));
        EXPECT_EQ(path, std::string("/prog/grading/") + name);
    }
}

TEST(PathRuleOnDisk, BareNameFoundWhateverItsCase) {
    const fs::path dir = fs::temp_directory_path() / "veldo_path_rule_case";
    // Clears what an aborted earlier run may have left, which could otherwise change the matches.
    fs::remove_all(dir);
    fs::create_directories(dir / "spectrum");
    std::ofstream(dir / "spectrum" / "AM1_5G 1 Sun.SPE") << "1 2\n";
    std::ofstream(dir / "spectrum" / "exact.spe") << "1 2\n";
    // Differs from the file above in case only, so this test needs a file system that tells the
    // two apart.
    std::ofstream(dir / "spectrum" / "EXACT.spe") << "1 2\n";
    SetVELDODirectories(dir.string());
    std::string full;
    // No file has exactly this spelling, so the path takes the name as it stands on disk.
    CheckVELDOPaths(&full, nullptr, "am1_5g 1 sun.spe", FILEKIND_SPECTRUM);
    EXPECT_EQ(full, (dir / "spectrum" / "AM1_5G 1 Sun.SPE").string());
    // Two files match when case is ignored; the exact spelling wins.
    CheckVELDOPaths(&full, nullptr, "exact.spe", FILEKIND_SPECTRUM);
    EXPECT_EQ(full, (dir / "spectrum" / "exact.spe").string());
    // A new file keeps the name it is given.
    CheckVELDOPaths(&full, nullptr, "new.spe", FILEKIND_SPECTRUM);
    EXPECT_EQ(full, (dir / "spectrum" / "new.spe").string());
    fs::remove_all(dir);
}

// Only the last extension counts, in any case and in full: "cell.def.txt" and "x.de" both give -1.
// A dot in a directory name is no extension, so "dir.v1\cell" gives -1, while "d:\a.b\cell.iv"
// gives 17. Enclosing quotes do not hide the extension.
TEST(FileType, ByExtension) {
    const std::pair<const char*, int> cases[] = {
        {"Cell.DEF", 0},
        {"cell.def.txt", -1},
        {"AM1_5G 1 sun.spe", 1},
        {"x.abs", 2},
        {"x.ftr", 3},
        {"x.gen", 4},
        {"x.opt", 5},
        {"x.bdf", 6},
        {"x.act", 8},
        {"x.sbf", 9},
        {"x.srf", 10},
        {"x.Script", 11},
        {"x.veldo", 13},
        {"x.eb", 14},
        {"x.ac", 16},
        {"x.iv", 17},
        {"x.cv", 18},
        {"x.cf", 19},
        {"x.QE", 20},
        {"x.grd", 26},
        {"x.grad", 26},
        {"x.wp2", 30},
        {"x.material", 31},
        {"x.MATERIAL", 31},
        // The command line's long and second forms are not file kinds here.
        {"x.definition", -1},
        {"x.action", -1},
        {"x.vld", -1},
        {"x.batch", -1},
        {"x.record", -1},
        {"x.generation", -1},
        {"x.scr", -1},
        {"x.occ", -1},
        {"noextension", -1},
        {"", -1},
        {"x.", -1},
        {"x.de", -1},
        // The extension ends at the end of the name or at a blank.
        {"cell.def ", 0},
        {"dir.v1\\cell", -1},
        {"d:\\a.b\\cell.iv", 17},
        {"\"cell.def\"", 0},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(DetermineVELDOFiletype(name), kind) << "[" << name << "]";
}

}  // namespace
