// Recorder codes and the recorder settings file: the keywords read and written, the writer's
// layout, files read back to the list they came from, and hostile files that must change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "batch/recorder_codes.h"
#include "model/error_log.h"
#include "model/recorder.h"
#include "ui/files.h"
#include "ui/headless.h"

namespace fs = std::filesystem;

namespace {

// The defaults of -1 stand for "not applicable"; the reader gives the same -1 for that text in a
// file.
RecorderParameter Row(int type, int property, int layer = -1, int defect = -1, int level = -1) {
    return RecorderParameter{type, property, layer, defect, level};
}

// Flattens the list and its flags into one string, so that a single comparison shows whether a
// load changed anything. The text member of the recorder is not part of it.
std::string Digest(const Recorder& r) {
    std::ostringstream s;
    s << r.rpteller << ':';
    for (int k = 0; k < MAX_NUM_RECORDERPARAMETERS; ++k) {
        const RecorderParameter& p = r.rp[static_cast<std::size_t>(k)];
        // Rows behind the count are skipped only while they are blank. A loader that left data
        // there without raising the count would still change the digest.
        if (k >= r.rpteller && p.type == -1 && p.property == -1 && p.layer == -1) continue;
        s << p.type << ',' << p.property << ',' << p.layer << ',' << p.defect << ',' << p.level << ';';
    }
    for (auto f : r.typeflag) s << f << ' ';
    return s.str();
}

// The code under test works on the global theRecorder, so SetUp saves it and starts from an empty
// one, and TearDown puts it back even when an assertion ended the test early. Files go to a
// directory of the test's own.
class RecorderFile : public ::testing::Test {
protected:
    void SetUp() override {
        ErrorMessageMode = 0;
        saved_ = theRecorder;
        theRecorder = Recorder{};
        // The test name in the path keeps tests of one run out of each other's files.
        dir_ = fs::temp_directory_path() /
               ("veldo_recorder_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // The transcript is shared by the whole program; without this, messages of an earlier test
        // would spoil the checks on its size.
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        theRecorder = saved_;
        fs::remove_all(dir_);
    }
    // Replaces the whole recorder and raises the flag of each row's type. The type is used as an
    // index, so it must be a real type code and not -1.
    void Set(std::initializer_list<RecorderParameter> rows) {
        theRecorder = Recorder{};
        for (const RecorderParameter& r : rows) {
            theRecorder.rp[static_cast<std::size_t>(theRecorder.rpteller++)] = r;
            theRecorder.typeflag[static_cast<std::size_t>(r.type)] = 1;
        }
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        // Binary mode lets line ends and NUL bytes through unchanged. The stream is a temporary
        // that closes at the end of this statement, so the bytes are in the file before the path
        // is returned.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    // A file that cannot be opened gives an empty string, so a comparison with expected text fails
    // instead of stopping the test.
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Checks the save with EXPECT because the ASSERT macros cannot be used in a function that
    // returns a value.
    std::string Saved(const std::string& name) {
        EXPECT_EQ(0, SaveRecordSettingsFile(Path(name), 0, "test"));
        return Bytes(Path(name));
    }
    Recorder saved_;
    fs::path dir_;
};

TEST(RecorderKeywords, ReadingRules) {
    struct Case {
        const char* text;
        int kind;
        int code;
    };
    // Extra words behind a keyword can be harmless or decisive: "total bulk" still reads as 94,
    // but "total all mechanims" is 102. Without a direction the integrated rate reads as 28, the
    // same as "R to L". Upper case is accepted, the spelling "mechanims" is the one to be matched,
    // and an unknown text gives -1.
    const Case cases[] = {
        {"general recombination total", REC_KIND_PROPERTY, 94},
        {"general recombination total bulk", REC_KIND_PROPERTY, 94},
        {"general recombination total all mechanims", REC_KIND_PROPERTY, 102},
        {"general recombination total   xxxxxxx", REC_KIND_PROPERTY, -1},  // 30 characters or more
        {"integrated (cumulated) recombination rate R to L", REC_KIND_PROPERTY, 28},
        {"integrated (cumulated) recombination rate L to R", REC_KIND_PROPERTY, 27},
        {"integrated (cumulated) recombination rate", REC_KIND_PROPERTY, 28},
        {"all interface currents", REC_KIND_PROPERTY, -1},
        {"all cell characteristics", REC_KIND_PROPERTY, 0},
        {"general recombination all mechanims", REC_KIND_PROPERTY, 101},
        {"ENERGY BANDS", REC_KIND_TYPE, 1},
        {"general", REC_KIND_TYPE, 5},
        {"no such type", REC_KIND_TYPE, -1},
        {"not applicable", REC_KIND_TYPE, -1},
        {"real and imaginary part of ac property", REC_KIND_LAYER, 23},
        {"all layers and more", REC_KIND_LAYER, 24},
        {"ac total charge density", REC_KIND_PROPERTY, 893},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.code, RecorderKeyWordToREC_constant(c.text, c.kind));
    }
}

TEST(RecorderKeywords, EveryWrittenKeywordReadsBackButTheTwoThatMustNot) {
    // Tries each number in the range, including -1, so a new property keyword within it is covered
    // without a change here.
    for (int code = -1; code <= 900; ++code) {
        const std::string keyword = REC_constantToRecorderKeyWord(code, REC_KIND_PROPERTY);
        // A number without a keyword gives a text that starts with "invalid"; rfind with position
        // 0 tests for exactly that beginning.
        if (keyword.rfind("invalid", 0) == 0) continue;
        // Code 26 comes back as 27 and code 122 comes back as -1; other codes must return
        // unchanged.
        const int expected = code == 26 ? 27 : code == 122 ? -1 : code;
        EXPECT_EQ(expected, RecorderKeyWordToREC_constant(keyword, REC_KIND_PROPERTY)) << keyword;
    }
    EXPECT_EQ("invalid REC_TYPE_constant (should not occur)", REC_constantToRecorderKeyWord(8, REC_KIND_TYPE));
    EXPECT_EQ("invalid REC_LAYER_constant (should not occur)", REC_constantToRecorderKeyWord(3, REC_KIND_LAYER));
    // The buffer form writes nothing for kind 4, so the caller's text must survive.
    char buffer[REC_KEYWORD_BUFFER] = "unchanged";
    REC_constantToRecorderKeyWord(1, 4, buffer);
    EXPECT_STREQ("unchanged", buffer);
}

// Fixes the layout byte by byte. Rows without a layer get no layer, defect or level lines, and the
// numbers are padded to three places. For the ac row the layer code 21 is written in words under
// "recorder ac property". The last line has one flag for each of the types 0 to 7, here raised for
// 1, 3 and 4.
TEST_F(RecorderFile, WriterLayoutOfThreeEntries) {
    Set({Row(1, 11), Row(3, 50, 0, 2, 1), Row(4, 83, 21)});
    EXPECT_EQ(
        "\nRecorder parameter   0 :\n\nrecorder type :energy bands\nrecorder property :conduction band energy\n"
        "\nRecorder parameter   1 :\n\nrecorder type :occupation of defects\n"
        "recorder property :occupation probability with electrons\n"
        "recorder layer :  0\nrecorder defect :  2\nrecorder level :  1\n"
        "\nRecorder parameter   2 :\n\nrecorder type :ac functions\nrecorder property :total ac current\n"
        "recorder ac property :real part of ac property\n"
        "\nRecorder type flag : \t 0\t 1\t 0\t 1\t 1\t 0\t 0\t 0\n",
        Saved("three.srf"));
}

TEST_F(RecorderFile, SaveLoadSaveIsByteIdentical) {
    // The rows mix plain indexes with special codes such as layer 24, defects 100 and 101 and
    // level 20, all of which must survive the round trip.
    Set({Row(1, 11), Row(3, 50, 0, 2, 1), Row(4, 83, 21), Row(7, 150, 24, 101, 20), Row(6, 120, 1, 2),
         Row(2, 63, 2, 3, 0), Row(5, 102), Row(7, 145, 3, 100)});
    const std::string first = Saved("first.srf");
    const Recorder before = theRecorder;
    // Emptied before the load, so that a match can only come from the file.
    theRecorder = Recorder{};
    ASSERT_EQ(0, SetRecordFromFile(Path("first.srf")));
    EXPECT_EQ(Digest(before), Digest(theRecorder));
    EXPECT_EQ(first, Saved("second.srf"));
    // A good load and save must also stay silent.
    EXPECT_TRUE(ui::Headless()->transcript().empty());
}

// Eight rows go in and seven come back: the row with property 0, a whole group, is gone, and the
// last row returns as 27. The order 1, 3, 2 shows that the rows are not sorted on the way.
TEST_F(RecorderFile, GroupsAreLeftOutAnd26ComesBackAs27) {
    Set({Row(0, 0), Row(0, 1), Row(0, 3), Row(0, 2), Row(0, 4), Row(0, 5), Row(0, 6), Row(1, 26)});
    Saved("group.srf");
    ASSERT_EQ(0, SetRecordFromFile(Path("group.srf")));
    ASSERT_EQ(7, theRecorder.rpteller);
    const int expected[] = {1, 3, 2, 4, 5, 6, 27};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(expected[k], theRecorder.rp[static_cast<std::size_t>(k)].property);
    EXPECT_EQ(1, theRecorder.typeflag[0]);
    EXPECT_EQ(1, theRecorder.typeflag[1]);
}

// A file saved from an empty list loads with 0. That differs from a file of zero bytes, which
// HostileFilesChangeNothing expects to be refused.
TEST_F(RecorderFile, AnEmptyListReadsBackAsAnEmptyRecorder) {
    Set({Row(1, 11)});
    const std::string path = Path("empty.srf");
    theRecorder = Recorder{};
    Saved("empty.srf");
    // A false count, so that the load has to set it back to 0 itself.
    theRecorder.rpteller = 1;
    ASSERT_EQ(0, SetRecordFromFile(path));
    EXPECT_EQ(0, theRecorder.rpteller);
}

// The header numbers 5, 5 and 0 do not decide the position: entries are stored in the order of the
// file. The text also has a comment line, carriage returns, a type in capitals, and words in place
// of numbers for a layer and a level.
TEST_F(RecorderFile, HandWrittenFileReadsByOrderCaseAndWords) {
    const std::string path = Write("hand.srf",
                                   "> a comment\r\n"
                                   "Recorder parameter 5 :\r\n"
                                   "RECORDER TYPE :OCCUPATION OF DEFECTS\r\n"
                                   "recorder property :occupation probability with holes\r\n"
                                   "recorder layer :  3\r\nrecorder defect : -1\r\nrecorder level :not applicable\r\n"
                                   "Recorder parameter 5 :\r\n"
                                   "recorder type :cell definition\r\nrecorder property :defect energy\r\n"
                                   "recorder layer :all layers\r\nrecorder defect :  1\r\nrecorder level :  2\r\n"
                                   "Recorder parameter 0 :\r\n"
                                   "recorder type :general\r\nrecorder property :general recombination total\r\n");
    ASSERT_EQ(0, SetRecordFromFile(path));
    ASSERT_EQ(3, theRecorder.rpteller);
    EXPECT_EQ(Digest(theRecorder).substr(0, 2), "3:");
    const RecorderParameter& a = theRecorder.rp[0];
    EXPECT_EQ(3, a.type);
    EXPECT_EQ(51, a.property);
    EXPECT_EQ(3, a.layer);
    EXPECT_EQ(-1, a.defect);
    EXPECT_EQ(-1, a.level);
    // "all layers" reads as the code 24, the same code that the round trip test saves.
    EXPECT_EQ(24, theRecorder.rp[1].layer);
    EXPECT_EQ(2, theRecorder.rp[1].level);
    EXPECT_EQ(94, theRecorder.rp[2].property);
    // No flags line: the flags follow the entries.
    EXPECT_EQ(1, theRecorder.typeflag[3]);
    EXPECT_EQ(1, theRecorder.typeflag[5]);
    EXPECT_EQ(1, theRecorder.typeflag[7]);
    // A type that no entry uses keeps its flag at 0.
    EXPECT_EQ(0, theRecorder.typeflag[0]);
}

// A refused file must return -1, leave rows and flags as they were, and give one message with the
// reason and the file name. A loader that filled theRecorder while still reading would fail the
// cases where a good header comes before the bad line.
TEST_F(RecorderFile, HostileFilesChangeNothing) {
    Set({Row(1, 11), Row(5, 91)});
    theRecorder.typeflag[1] = 1;
    const std::string before = Digest(theRecorder);
    std::string headers;
    // 151 headers are one more than the list can hold.
    for (int k = 0; k < 151; ++k) headers += "Recorder parameter " + std::to_string(k) + " :\nrecorder type :general\n";
    std::string nul("Recorder\0 parameter\0\0\n\0\0recorder type :\0general\n", 44);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"Empty", "", "no recorder parameters"},
        {"OnlyComments", "> one\n> two\n\n", "no recorder parameters"},
        {"TooManyHeaders", headers, "more than 150 recorder parameters"},
        {"LineBeforeHeader", "\nrecorder type :general\nRecorder parameter 0 :\n", "line 2 belongs to no recorder"},
        {"Layer9",
         "Recorder parameter 0 :\nrecorder type :occupation of defects\n"
         "recorder property :occupation probability with electrons\n"
         "recorder layer :  9\nrecorder defect :  0\nrecorder level :  0\n",
         "outside"},
        {"Defect12",
         "Recorder parameter 0 :\nrecorder type :cell definition\nrecorder property :defect density\n"
         "recorder layer :  0\nrecorder defect : 12\n",
         "outside"},
        {"Level7",
         "Recorder parameter 0 :\nrecorder type :generation and recombination\n"
         "recorder property :thermal capture of holes\nrecorder layer :  0\nrecorder defect :  0\n"
         "recorder level :  7\n",
         "outside"},
        {"TenMegabyteLine", std::string(10 * 1024 * 1024, 'x') + "\n", "no recorder parameters"},
        {"NulBytes", nul, "line 2 belongs to no recorder parameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that a transcript size of 1 means one message for this file.
        ui::Headless()->clearTranscript();
        EXPECT_EQ(-1, SetRecordFromFile(Write(std::string(c.name) + ".srf", c.bytes)));
        EXPECT_EQ(before, Digest(theRecorder));
        ASSERT_EQ(1u, ui::Headless()->transcript().size());
        const std::string& said = ui::Headless()->transcript()[0];
        EXPECT_NE(std::string::npos, said.find(c.reason)) << said;
        EXPECT_NE(std::string::npos, said.find(std::string(c.name) + ".srf")) << said;
    }
}

// A missing file has its own result, -3, and no message, so a caller can tell it from a file that
// was refused with -1.
TEST_F(RecorderFile, MissingFileIsQuietAndChangesNothing) {
    Set({Row(1, 11)});
    const std::string before = Digest(theRecorder);
    EXPECT_EQ(-3, SetRecordFromFile(Path("absent.srf")));
    EXPECT_EQ(before, Digest(theRecorder));
    EXPECT_TRUE(ui::Headless()->transcript().empty());
}

TEST_F(RecorderFile, UnwritableTargetIsReportedAndNothingWritten) {
    Set({Row(1, 11)});
    // The parent directories do not exist, so the open fails whatever rights the user has. The
    // save must not create them.
    const std::string path = Path("no/such/dir/x.srf");
    EXPECT_EQ(-1, SaveRecordSettingsFile(path, 0, "title"));
    ASSERT_EQ(1u, ui::Headless()->transcript().size());
    EXPECT_NE(std::string::npos, ui::Headless()->transcript()[0].find("Unable to open file " + path));
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
