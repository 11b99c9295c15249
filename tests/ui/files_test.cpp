/*
 * Runs the file, path, clock and text helpers on real files in a TempDir and on tables of cases.
 * Files are reached through integer handles: a failing open or read returns -1, and GetFmtIOError
 * then gives the reason. The fixed clock is shared by the whole process, so the tests that set it
 * pass an empty value before they end.
 */
#include "tests/ui/ui_test_util.h"

#include "ui/files.h"

using namespace ui;

TEST(UiFiles, ReadLineTable) {
    TempDir dir;
    std::string path = dir.write("lines.txt", "short\r\nplain\n0123456789abc\r\n\nabcd\r\nlast");
    int h = OpenFile(path, FILE_READ, FILE_OPEN_AS_IS, FILE_ASCII);
    ASSERT_GE(h, 0);
    // One read: the maximum length passed, the value returned and the text left in the line. The
    // result is the text's length, so an empty line gives 0 and stays distinct from -2 at the end
    // of the file.
    struct Step {
        int max;
        int result;
        const char* text;
    };
    const Step steps[] = {
        {80, 5, "short"},  // CR LF removed
        {80, 5, "plain"},  // LF removed
        {4, 4, "0123"},    // cut: the rest of the line is dropped
        {80, 0, ""},       // empty line
        {4, 4, "abcd"},    // exactly the maximum before CR LF: the CR is not kept
        {80, 4, "last"},   // no line end at the end of the file
        {80, -2, ""},      // end of file
        {80, -2, ""},
    };
    // The rows share one handle and depend on their order, since each read starts where the one
    // before stopped. After the cut "0123" the next row must see the empty line, not "456789abc".
    for (const auto& s : steps) {
        // The old content shows whether the line is cleared even when nothing is read, as at the
        // end of the file.
        std::string line = "junk";
        EXPECT_EQ(ReadLine(h, line, s.max), s.result) << s.text;
        EXPECT_EQ(line, s.text);
    }
    EXPECT_EQ(CloseFile(h), 0);
    std::string line;
    EXPECT_EQ(ReadLine(h, line, 80), -1);  // closed handle
    EXPECT_EQ(GetFmtIOError(), FMT_IO_BAD_HANDLE);
    EXPECT_EQ(ReadLine(12345, line, 80), -1);
}

TEST(UiFiles, WriteAppendAndErrors) {
    TempDir dir;
    std::string path = dir.file("out.txt");
    int h = OpenFile(path, FILE_WRITE, FILE_TRUNCATE);
    ASSERT_GE(h, 0);
    // The count includes the line feed: three characters and one more.
    EXPECT_EQ(WriteLine(h, "one"), 4);
    CloseFile(h);
    h = OpenFile(path, FILE_WRITE, FILE_APPEND);
    WriteLine(h, "two");
    WriteLine(h, "three", false);
    CloseFile(h);
    long size = 0;
    EXPECT_TRUE(FileExists(path, &size));
    // 4 + 4 + 5 bytes: the line feed is a single byte, and the last line was written without one.
    EXPECT_EQ(size, 13);
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "one\ntwo\nthree");
    EXPECT_EQ(OpenFile(dir.file("missing/x.txt"), FILE_READ, FILE_OPEN_AS_IS), -1);
    EXPECT_EQ(GetFmtIOError(), FMT_IO_NOT_FOUND);
    EXPECT_FALSE(GetFmtIOErrorString(GetFmtIOError()).empty());
    EXPECT_EQ(OpenFile(dir.path.string(), FILE_READ, FILE_OPEN_AS_IS), -1);  // a directory
    EXPECT_EQ(GetFmtIOError(), FMT_IO_ACCESS_DENIED);
    EXPECT_FALSE(FileExists(dir.file("none")));
    EXPECT_FALSE(FileExists(dir.path.string()));  // a directory is not a file
    EXPECT_TRUE(DirectoryExists(dir.path.string()));
}

TEST(UiFiles, PathsAndListings) {
    std::string drive, directory, file;
    // The directory keeps its trailing separator, so drive, directory and file joined in that
    // order give the path back. Both kinds of slash separate.
    struct Case {
        const char* path;
        const char* drive;
        const char* dir;
        const char* file;
    };
    const Case cases[] = {
        {"/a/b/c.def", "", "/a/b/", "c.def"},
        {"C:\\data\\def\\x.def", "C:", "\\data\\def\\", "x.def"},
        {"sub\\y.spe", "", "sub\\", "y.spe"},
        {"bare.txt", "", "", "bare.txt"},
    };
    for (const auto& c : cases) {
        SplitPath(c.path, drive, directory, file);
        EXPECT_EQ(drive, c.drive) << c.path;
        EXPECT_EQ(directory, c.dir) << c.path;
        EXPECT_EQ(file, c.file) << c.path;
    }
    EXPECT_EQ(MakePathname("/a/b", "c"), "/a/b/c");
    EXPECT_EQ(MakePathname("/a/b/", "c"), "/a/b/c");
    // A trailing backslash already counts as a separator, so no slash is added.
    EXPECT_EQ(MakePathname("a\\", "c"), "a\\c");
    TempDir dir;
    dir.write("One.DEF", "");
    dir.write("two.def", "");
    dir.write("three.txt", "");
    // Its name matches "*.def", so the listings below also show that directories are left out.
    std::filesystem::create_directory(dir.path / "sub.def");
    // Matching ignores case, and comparing whole vectors requires a fixed order, which the file
    // system does not promise.
    EXPECT_EQ(ListDirectory(dir.path.string(), "*.def"), (std::vector<std::string>{"One.DEF", "two.def"}));
    EXPECT_EQ(ListDirectory(dir.path.string(), "t*.*").size(), 2u);
    // A semicolon separates alternative patterns: one .txt file and two .def files.
    EXPECT_EQ(ListDirectory(dir.path.string(), "*.txt;*.def").size(), 3u);
    EXPECT_EQ(ListDirectory(dir.path.string(), "?wo.DEF"), (std::vector<std::string>{"two.def"}));
    int m = 0, d = 0, y = 0;
    EXPECT_EQ(GetFileDate(dir.file("two.def"), m, d, y), 0);
    EXPECT_GE(y, 2020);
    EXPECT_EQ(GetFileDate(dir.file("none"), m, d, y), -1);
}

TEST(UiFiles, ProgramDirectoryAndFixedClock) {
    EXPECT_TRUE(DirectoryExists(GetProjectDir()));
    SetProjectDirForTests("/some/where");
    EXPECT_EQ(GetProjectDir(), "/some/where");
    SetProjectDirForTests("");
    SetFixedClock({2024, 3, 7, 9, 5, 2});
    EXPECT_EQ(DateStr(), "03-07-2024");
    EXPECT_EQ(TimeStr(), "09:05:02");
    SetFixedClock({});
    // With the real clock back, only the length of the text can be predicted.
    EXPECT_EQ(DateStr().size(), 10u);
    EXPECT_FALSE(ComputerName().empty());
    EXPECT_NE(OSVersionText().find("Linux"), std::string::npos);
}

TEST(UiFiles, TextHelpers) {
    // A search in text from start over n characters, where -1 means to the end; cs makes case
    // count and right looks for the last match. The expected index counts from the beginning of
    // the text, not from start: "-" in "a-b-c" from 2 is found at 3.
    struct Case {
        const char* text;
        int start;
        int n;
        const char* pattern;
        bool cs;
        bool right;
        int expect;
    };
    const Case cases[] = {
        {"Mott-Schottky plot", 0, -1, "schottky", false, false, 5},
        {"Mott-Schottky plot", 0, -1, "schottky", true, false, -1},
        {"a-b-c", 0, -1, "-", true, true, 3},
        {"a-b-c", 2, -1, "-", true, false, 3},
        {"a-b-c", 0, 2, "b", true, false, -1},  // outside the searched part
        {"abc", 0, -1, "", true, false, -1},
        {"abc", 9, -1, "a", true, false, -1},
        {"a-b-c", 2, 2147483647, "c", true, false, 4},  // a count beyond the text: to its end
    };
    // In the last row start + n would overflow an int (2 + 2147483647), so the count has to be
    // limited against the remaining length instead.
    for (const auto& c : cases)
        EXPECT_EQ(FindPattern(c.text, c.start, c.n, c.pattern, c.cs, c.right), c.expect) << c.text << "/" << c.pattern;
    std::string dest = "keep this";
    // Copies from index 2 of the source, past "> ", to index 5 of the target; -1 takes all the
    // rest. The old tail "this" is replaced and the string grows.
    CopyString(dest, 5, "> remark", 2, -1);
    EXPECT_EQ(dest, "keep remark");
    EXPECT_EQ(CompareStrings("Layer", 0, "LAYER", 0, false), 0);
    EXPECT_GT(CompareStrings("Layer", 0, "LAYER", 0, true), 0);  // "a" after "A"
    EXPECT_GT(CompareStrings("abc", 0, "ab", 0, true), 0);
    // The length counts bytes: 0xB5 is the Latin-1 micro sign, one byte that is not valid UTF-8 on
    // its own.
    EXPECT_EQ(StringLength("\xB5m"), 2);
    SetFixedClock({2023, 12, 31, 23, 59, 58});
    int m = 0, d = 0, y = 0, hh = 0, mm = 0, ss = 0;
    GetSystemDate(m, d, y);
    GetSystemTime(hh, mm, ss);
    // Packing the parts into one number checks all three at once: 12, 31 and 2023 give 12312023.
    EXPECT_EQ(m * 1000000 + d * 10000 + y, 12312023);
    EXPECT_EQ(hh * 10000 + mm * 100 + ss, 235958);
    SetFixedClock({});
}
