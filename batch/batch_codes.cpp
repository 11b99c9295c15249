// Keyword tables of the four batch-code levels and the conversions between codes and keywords.
#include "batch/batch_codes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace {

// Translates batch codes to keywords and back through one constant table per level. The writer
// takes the first row of a code that is not READ_ONLY; the reader takes the longest matching
// keyword that is not WRITTEN_ONLY. So a code can be read from several spellings yet is written in
// one, and two codes can share a written keyword. AbsorptionModelLevel4 then resolves that
// sharing, and needs the level-2 code of the row to be read first.
enum Use { BOTH, WRITTEN_ONLY, READ_ONLY };

// The use defaults to BOTH, so a row states it only when it serves one direction. The text is a
// string literal, so a pointer to it stays valid after the lookup.
struct Keyword {
    int code;
    const char* text;
    Use use = BOTH;
};

// Also the reader's answer when no keyword matches, so "nihil" reads as -1 at level 1 too, where
// no row holds it.
constexpr int NIHIL = -1;

// Objects. The initial working point's temperature, voltage and illumination have keywords of
// their own that neither begin with an existing keyword nor are the beginning of one.
constexpr Keyword kLevel1[] = {
    {0, "layer 1"},
    {1, "layer 2"},
    {2, "layer 3"},
    {3, "layer 4"},
    {4, "layer 5"},
    {5, "layer 6"},
    {6, "layer 7"},
    {7, "left contact"},
    {8, "right contact"},
    {9, "internal Rfront"},
    {10, "T"},
    {11, "interface 1"},
    {12, "interface 2"},
    {13, "interface 3"},
    {14, "interface 4"},
    {15, "interface 5"},
    {16, "interface 6"},
    {17, "V"},
    {18, "f"},
    {19, "Rs"},
    {20, "illumination"},
    {21, "internal Tfront"},
    {22, "Rsh"},
    {23, "Gsh"},
    {24, "initial workingpoint", WRITTEN_ONLY},
    {24, "initial work", READ_ONLY},
    {25, "tunnelprocesses"},
    {26, "initial T"},
    {27, "initial V"},
    {28, "initial illumination"},
};

// Some keywords begin others here, which the reader settles by length: "composition file" first
// matches "composition" (20, 11 characters), then "composition file" (29, 16 characters), and
// gives 29. The second rows of 203, 204 and 301 are spellings that are accepted but not written.
constexpr Keyword kLevel2[] = {
    {NIHIL, "nihil", READ_ONLY},
    {0, "defect 1"},
    {1, "defect 2"},
    {2, "defect 3"},
    {3, "defect 4"},
    {4, "defect 5"},
    {5, "defect 6"},
    {6, "defect 7"},
    {9, "vth_n"},
    {10, "vth_p"},
    {11, "mu n"},
    {12, "mu p"},
    {13, "ND"},
    {14, "NA"},
    {15, "absorption model A"},
    {16, "absorption model B"},
    {19, "absorption interpolation"},
    {20, "composition"},
    {21, "C radiative"},
    {22, "C Auger_n"},
    {23, "C Auger_p"},
    {24, "Rel. Mass Elect. in layer"},
    {25, "Rel. Mass Holes in layer"},
    {26, "Intra-band tunneling in layer off/on"},
    {27, "pureA absorption file"},
    {28, "pureB absorption file"},
    {29, "composition file"},
    {30, "metastable transition 1"},
    {31, "metastable transition 2"},
    {40, "material file"},
    {53, "thickness"},
    {54, "bandgap"},
    {55, "electron affinity"},
    {56, "dielectric permittivity"},
    {57, "NC"},
    {58, "NV"},
    {100, "S_n"},
    {101, "S_p"},
    {102, "Workfunction"},
    {103, "filter R or T"},
    {104, "filter (1-T) or (1-R)"},
    {105, "Rel. Mass Elect. at contact"},
    {106, "Rel. Mass Holes at contact"},
    {107, "Intra-band tunneling at contact off/on"},
    {108, "filter file"},
    {200, "interface defect 1"},
    {201, "interface defect 2"},
    {202, "interface defect 3"},
    {203, "Rel. Mass of Electrons at IF"},
    {203, "Rel. Mass Electrons at IF", READ_ONLY},
    {204, "Rel. Mass of Holes at IF"},
    {204, "Rel. Mass Holes at IF", READ_ONLY},
    {205, "Intra-band tunneling at IF off/on"},
    {300, "illumination off/on"},
    {301, "illuminationleft/right"},
    {301, "QE left/right", READ_ONLY},
    {302, "illumination filter_ND"},
    {303, "illumination filter_T"},
    {304, "spectrum cutoff"},
    {305, "monochromator"},
    {306, "attenuation filter_T"},
    {307, "spectrum file"},
    {308, "generation file"},
    {310, "spectrum model"},
    {311, "generation model"},
    {400, "general band to band tunneling"},
    {401, "general intraband tunneling"},
    {402, "general interface defect tunneling"},
    {403, "general contact tunneling"},
};

// The tab that ends two of the keywords belongs to them: it is written out, and a text must have
// it in that place to be read as code 1 or 16.
constexpr Keyword kLevel3[] = {
    {NIHIL, "nihil", READ_ONLY},
    {0, "sigma_n"},
    {1, "sigma_p\t"},
    {2, "energy level Et"},
    {3, "Nt total"},
    {4, "Nt peak"},
    {5, "characteristic energy Ekar"},
    {7, "Luckovsky n_e"},
    {8, "Luckovsky m_e"},
    {9, "Luckovsky eff field ratio_e"},
    {10, "Luckovsky cutoff E_e"},
    {11, "Luckovsky n_h"},
    {12, "Luckovsky m_h"},
    {13, "Luckovsky eff field ratio_h"},
    {14, "Luckovsky cutoff E_h"},
    {15, "IF sigma_n"},
    {16, "IF sigma_p\t"},
    {17, "IF energylevel Et"},
    {18, "IF Nt total"},
    {19, "IF characteristic energy Ekar"},
    {20, "m_e"},
    {21, "m_h"},
    {22, "tunneling IF-traps off/on"},
    {23, "cutoff off/on"},
    {24, "short lambda"},
    {25, "long lambda"},
    {26, "photon flux"},
    {27, "photon power"},
    {28, "IF Nt peak"},
    {29, "optical sigma_n file"},
    {30, "optical sigma_p file"},
    {31, "Meta allow"},
    {32, "Meta E EE"},
    {33, "Meta E HC"},
    {34, "Meta E EC"},
    {35, "Meta E HE"},
    {36, "Meta E TR"},
    {37, "Meta Nt total"},
    {41, "white spectrum constant flux"},
    {42, "white spectrum constant power"},
    {43, "black body spectrum"},
    {44, "monochromatic spectrum constant flux"},
    {45, "monochromatic spectrum constant power"},
    {51, "constant generation"},
    {52, "exponential decaying G(x), from left"},
    {53, "exponential decaying G(x), from right"},
    {54, "rectangular generation G(x)"},
    {55, "gaussian generation G(x)"},
    {56, "rectangular G(x) exponential tails"},
    {57, "rectangular G(x) gaussian tails"},
    {61, "constant background alpha"},
    {62, "constant alpha for hv > Eg"},
    {63, "sqrt(hv-Eg) law"},
    {64, "power law 1"},
    {65, "power law 2"},
    {66, "sub bandgap tail"},
};

// The absorption-model parameters share their keywords with the spectrum and generation model
// parameters; read back they are 201-205 and the row's level-2 code tells them apart.
constexpr Keyword kLevel4[] = {
    {NIHIL, "nihil", READ_ONLY},
    {1, "pure A material"},
    {2, "pure B material"},
    {3, "profile parameter 3"},
    {4, "profile parameter 4"},
    {5, "left side"},
    {6, "right side"},
    {7, "profile parameter 5"},
    {8, "grading file"},
    {10, "measurement workpoint"},
    {11, "initial workpoint"},
    {12, "both materials"},
    {101, "level 1 of defect"},
    {102, "level 2 of defect"},
    {103, "level 3 of defect"},
    {104, "level 4 of defect"},
    {104, "number of levels of defect", READ_ONLY},
    {201, "model parameter 1"},
    {202, "model parameter 2"},
    {203, "model parameter 3"},
    {204, "model parameter 4"},
    {205, "model parameter 5"},
    {301, "model parameter 1", WRITTEN_ONLY},
    {302, "model parameter 2", WRITTEN_ONLY},
    {303, "model parameter 3", WRITTEN_ONLY},
    {304, "model parameter 4", WRITTEN_ONLY},
    {305, "model parameter 5", WRITTEN_ONLY},
};

// The tables differ in length, so they are handed out as spans. An unknown level gives an empty
// span: the loops over it do nothing, and the reader ends with -1.
std::span<const Keyword> TableOfLevel(int level) {
    switch (level) {
        case 1: return kLevel1;
        case 2: return kLevel2;
        case 3: return kLevel3;
        case 4: return kLevel4;
        default: return {};
    }
}

// Indexed by level - 1, so the order must follow the levels. At 39 characters these are the
// longest texts the writer gives; with the terminator they fill BATCH_KEYWORD_BUFFER exactly, so a
// longer text needs a larger buffer.
constexpr const char* kInvalid[] = {
    "invalid BP1_constant (should not occur)",
    "invalid BP2_constant (should not occur)",
    "invalid BP3_constant (should not occur)",
    "invalid BP4_constant (should not occur)",
};

// Handles -1 before the search, because the "nihil" rows are READ_ONLY and level 1 has none. The
// level must be 1 to 4, which both callers test first; otherwise the index into kInvalid would
// leave the array.
const char* WrittenKeyword(int code, int level) {
    if (code == NIHIL) return "nihil";
    for (const Keyword& k : TableOfLevel(level))
        if (k.code == code && k.use != READ_ONLY) return k.text;
    return kInvalid[level - 1];
}

// Folds the letters A to Z alone, whatever the locale; other characters are compared as they
// stand.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The length test comes first, so that the loop doesn't read past the end of a shorter text.
bool BeginsWith(std::string_view text, std::string_view keyword) {
    if (text.size() < keyword.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(keyword[i])) return false;
    return true;
}

}  // namespace

void BP_constantToBatchKeyWord(int code, int level, char* buffer) {
    if (buffer == nullptr || level < 1 || level > 4) return;
    const char* keyword = WrittenKeyword(code, level);
    // One place is kept for the terminator, so a keyword of 40 characters or more would be cut to
    // 39.
    const std::size_t n = std::min(std::strlen(keyword), static_cast<std::size_t>(BATCH_KEYWORD_BUFFER - 1));
    std::memcpy(buffer, keyword, n);
    buffer[n] = '\0';
}

std::string BP_constantToBatchKeyWord(int code, int level) {
    if (level < 1 || level > 4) return {};
    return WrittenKeyword(code, level);
}

// Goes through the whole table instead of stopping at the first match, so the order of the rows
// doesn't decide between a keyword and a longer one that begins with it.
int BatchKeyWordToBP_constant(std::string_view text, int level) {
    int code = NIHIL;
    std::size_t longest = 0;
    for (const Keyword& k : TableOfLevel(level)) {
        // Without this, "model parameter 3" would match both 203 and 303 and the order of the rows
        // would decide; skipping the written-only row makes it 203.
        if (k.use == WRITTEN_ONLY) continue;
        const std::string_view keyword = k.text;
        // The strict comparison keeps the earlier row when two matches are equally long.
        if (keyword.size() > longest && BeginsWith(text, keyword)) {
            code = k.code;
            longest = keyword.size();
        }
    }
    return code;
}

int BatchKeyWordToBP_constant(const char* text, int level) {
    // A string_view must not be built from a null pointer.
    if (text == nullptr) return NIHIL;
    return BatchKeyWordToBP_constant(std::string_view(text), level);
}

int AbsorptionModelLevel4(int bp2, int bp4) {
    // Level-2 code 15 with 203 gives 303, while 311 with 203 stays 203. Codes 301 to 305 lie
    // outside the tested range, so a second call changes nothing.
    if ((bp2 == BP2_ABSORPTION_MODEL_A || bp2 == BP2_ABSORPTION_MODEL_B) && bp4 >= 201 && bp4 <= 205) return bp4 + 100;
    return bp4;
}
