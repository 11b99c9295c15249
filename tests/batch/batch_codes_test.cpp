// Batch codes and their keywords: every code of the four levels written and read back, the
// reader's prefix rule and its edge cases, and the writer's buffer bound.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "batch/batch_codes.h"

namespace {

// Both ends are included; a first code above the last gives an empty list.
std::vector<int> Range(int first, int last) {
    std::vector<int> v;
    for (int c = first; c <= last; ++c) v.push_back(c);
    return v;
}

// Keeps the order and any duplicates, so a code listed twice by mistake would show in the counts
// below.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// The codes of the four levels, as the code tables list them.
const std::array<std::vector<int>, 4> kCodes = {
    Range(0, 28),
    Join({Range(0, 6),
          Range(9, 16),
          Range(19, 31),
          {40},
          Range(53, 58),
          Range(100, 108),
          Range(200, 205),
          Range(300, 308),
          {310, 311},
          Range(400, 403)}),
    Join({Range(0, 5), Range(7, 37), Range(41, 45), Range(51, 57), Range(61, 66)}),
    Join({Range(1, 8), Range(10, 12), Range(101, 104), Range(201, 205), Range(301, 305)}),
};

// The loops below cover only what the tables list, so the totals guard against a code dropped by
// accident. Level 2, for example, adds up to 7 + 8 + 13 + 1 + 6 + 9 + 6 + 9 + 2 + 4 = 65.
TEST(BatchKeywords, TablesHaveTheirCodeCounts) {
    EXPECT_EQ(29u, kCodes[0].size());
    EXPECT_EQ(65u, kCodes[1].size());
    EXPECT_EQ(55u, kCodes[2].size());
    EXPECT_EQ(25u, kCodes[3].size());
}

TEST(BatchKeywords, EveryCodeWrittenThenReadComesBack) {
    for (int level = 1; level <= 4; ++level) {
        for (int code : kCodes[static_cast<std::size_t>(level - 1)]) {
            SCOPED_TRACE("level " + std::to_string(level) + " code " + std::to_string(code));
            const std::string keyword = BP_constantToBatchKeyWord(code, level);
            // An invalid text would read back as -1; checking the written form first tells a fault
            // of the writer from one of the reader.
            ASSERT_EQ(std::string::npos, keyword.find("invalid"));
            const int read = BatchKeyWordToBP_constant(keyword, level);
            // Codes 201 and 301 are both written as "model parameter 1", so the text alone cannot
            // tell them apart and reads as 201. AbsorptionModelLevel4 settles it by the row's
            // second-level code: 15 or 16 turns 201 into 301, while 310 or 311 leaves it at 201.
            if (level == 4 && code >= 301) {
                // Stored absorption-model parameters read as model parameters; the row's
                // absorption model turns them back, and only it does.
                EXPECT_EQ(code - 100, read);
                EXPECT_EQ(code, AbsorptionModelLevel4(15, read));
                EXPECT_EQ(code, AbsorptionModelLevel4(16, read));
                EXPECT_EQ(read, AbsorptionModelLevel4(310, read));
                EXPECT_EQ(read, AbsorptionModelLevel4(311, read));
            } else {
                EXPECT_EQ(code, read);
            }
        }
    }
}

TEST(BatchKeywords, WrittenFormsAreExact) {
    struct Case {
        int level, code;
        const char* keyword;
    };
    // The tab at the end of the sigma_p forms is part of the keyword. The invalid cases use codes
    // in a gap of their table (309, 6 and 9) or just past its end (29): each gives its level's own
    // message, not an empty text.
    const Case cases[] = {
        {3, 1, "sigma_p\t"},
        {3, 16, "IF sigma_p\t"},
        {2, 301, "illuminationleft/right"},
        {2, 102, "Workfunction"},
        {3, 7, "Luckovsky n_e"},
        {4, 104, "level 4 of defect"},
        {4, 301, "model parameter 1"},
        {4, 305, "model parameter 5"},
        {1, 24, "initial workingpoint"},
        {1, 10, "T"},
        {1, -1, "nihil"},
        {2, -1, "nihil"},
        {3, -1, "nihil"},
        {4, -1, "nihil"},
        {2, 309, "invalid BP2_constant (should not occur)"},
        {3, 6, "invalid BP3_constant (should not occur)"},
        {1, 29, "invalid BP1_constant (should not occur)"},
        {4, 9, "invalid BP4_constant (should not occur)"},
    };
    // Both forms of the writer, into a buffer and as a returned string, must give the same text.
    for (const Case& c : cases) {
        char buffer[BATCH_KEYWORD_BUFFER];
        BP_constantToBatchKeyWord(c.code, c.level, buffer);
        EXPECT_STREQ(c.keyword, buffer) << "level " << c.level << " code " << c.code;
        EXPECT_EQ(c.keyword, BP_constantToBatchKeyWord(c.code, c.level));
    }
}

TEST(BatchKeywords, ReaderCases) {
    struct Case {
        int level;
        std::string text;
        int code;
    };
    // A text matches when it begins with a keyword, whatever the case and whatever follows, but a
    // leading space spoils the match. Where one keyword begins another, the longer must win: "Rsh"
    // is 22 and not the 19 of "Rs", "composition file" is 29 and not 20, and "tunnelprocesses" is
    // 25 and not the 10 of "T". "sigma_p" without its tab is shorter than the keyword and reads as
    // -1.
    const Case cases[] = {
        {1, "LAYER 3", 2},
        {1, "layer 3 absorber", 2},
        {1, " layer 3", -1},
        {1, "Rs", 19},
        {1, "Rsh", 22},
        {1, "Rsh [Ohm.cm2]", 22},
        {1, "T", 10},
        {1, "t", 10},
        {1, "temperature", 10},
        {1, "voltage", 17},
        {1, "Frequency", 18},
        {1, "tunnelprocesses", 25},
        {1, "TUNNELPROCESSES and more", 25},
        {1, "nihil", -1},
        {1, "initial workpoint", 24},
        {1, "initial workingpoint", 24},
        {1, "initial T", 26},
        {1, "initial V", 27},
        {1, "initial illumination", 28},
        {2, "composition file", 29},
        {2, "composition", 20},
        {2, "Rel. Mass of Electrons at IF", 203},
        {2, "Rel. Mass Electrons at IF", 203},
        {2, "Rel. Mass of Holes at IF", 204},
        {2, "Rel. Mass Holes at IF", 204},
        {2, "QE left/right", 301},
        {2, "illumination filter_ND", 302},
        {2, "illumination filter_T", 303},
        {2, "nihil", -1},
        {3, "sigma_p\t", 1},
        {3, "sigma_p", -1},
        {3, "IF sigma_p\t", 16},
        {3, "IF sigma_p", -1},
        {4, "number of levels of defect", 104},
        {4, "level 4 of defect", 104},
        {4, "model parameter 3", 203},
        {4, "Model Parameter 5", 205},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, BatchKeyWordToBP_constant(c.text, c.level)) << "level " << c.level << " '" << c.text << "'";
}

TEST(BatchKeywords, EmptyTextUnknownLevelAndInvalidTextsReadAsNothing) {
    const char* invalid[] = {
        "invalid BP1_constant (should not occur)",
        "invalid BP2_constant (should not occur)",
        "invalid BP3_constant (should not occur)",
        "invalid BP4_constant (should not occur)",
    };
    // Levels 0 and 5 lie just outside the valid 1 to 4; they must give -1 as well and not reach
    // past the tables.
    for (int level = 0; level <= 5; ++level) {
        EXPECT_EQ(-1, BatchKeyWordToBP_constant("", level));
        // The cast makes the argument a null character pointer, which must read like an empty
        // text.
        EXPECT_EQ(-1, BatchKeyWordToBP_constant(static_cast<const char*>(nullptr), level));
        // The writer's own invalid texts must not begin with any keyword, or a stored one would
        // come back as a real code.
        for (const char* text : invalid) EXPECT_EQ(-1, BatchKeyWordToBP_constant(text, level)) << text;
    }
    // A text that is a good object keyword at level 1 still reads as nothing at a level that does
    // not exist.
    EXPECT_EQ(-1, BatchKeyWordToBP_constant("layer 1", 0));
    EXPECT_EQ(-1, BatchKeyWordToBP_constant("layer 1", 5));
}

// The initial working point's keywords neither begin with another object keyword nor are the
// beginning of one, so that every other object keyword still reads as before.
TEST(BatchKeywords, InitialWorkpointKeywordsDoNotShadowOthers) {
    for (int mine : {26, 27, 28}) {
        const std::string keyword = BP_constantToBatchKeyWord(mine, 1);
        for (int other : kCodes[0]) {
            if (other == mine) continue;
            const std::string theirs = BP_constantToBatchKeyWord(other, 1);
            // Compares the start of one keyword with the whole of the other, and then the reverse.
            // Both directions matter under the prefix rule: either keyword could otherwise be
            // taken for the other. If the first text is the shorter, the comparison is unequal, as
            // it should be.
            EXPECT_NE(0, keyword.compare(0, theirs.size(), theirs)) << keyword << " begins with " << theirs;
            EXPECT_NE(0, theirs.compare(0, keyword.size(), keyword)) << theirs << " begins with " << keyword;
        }
    }
}

TEST(BatchKeywords, WriterNeverPassesItsBuffer) {
    // The buffer and the eight bytes after it are filled with a value that no keyword contains, so
    // any write past the allowed size leaves a trace.
    constexpr char kGuard = '\x7F';
    for (int level = 0; level <= 5; ++level) {
        // The range runs through every code of all four levels, the gaps between them and some
        // values on either side, so the invalid texts are measured against the buffer too.
        for (int code = -2; code <= 410; ++code) {
            char buffer[BATCH_KEYWORD_BUFFER + 8];
            std::memset(buffer, kGuard, sizeof buffer);
            BP_constantToBatchKeyWord(code, level, buffer);
            for (std::size_t i = BATCH_KEYWORD_BUFFER; i < sizeof buffer; ++i) ASSERT_EQ(kGuard, buffer[i]);
            if (level < 1 || level > 4) {
                ASSERT_EQ(kGuard, buffer[0]) << "level " << level << " leaves the buffer as it was";
            } else {
                // For a valid level the terminating zero must lie within the buffer, whether the
                // code is known or not.
                ASSERT_NE(nullptr, std::memchr(buffer, '\0', BATCH_KEYWORD_BUFFER));
            }
        }
    }
}

}  // namespace
