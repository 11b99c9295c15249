// The bulk defect blocks of a layer in a definition file, and the optical-capture lines.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "model/defect.h"
#include "model/light_settings.h"
#include "model/profile.h"
#include "problemfiles/definition_file.h"
#include "problemfiles/definition_internal.h"
#include "problemfiles/graded_line.h"
#include "problemfiles/material_file.h"
#include "ui/files.h"
#include "ui/format.h"

namespace deffile {

namespace {

// Up to `count` leading numbers of `text` (from the first that can begin a number) into `values`;
// returns how many were read, or -1 when one lies beyond the range the program holds. A text that
// holds a word for a number that is not finite ("nan") gives none: the scanner would pass over
// the word and give its level the number of the next.
int LeadingNumbers(const std::string& text, int count, std::array<double, MAX_NUM_LEVELS>& values) {
    std::array<double, MAX_NUM_LEVELS> scanned{};
    // The NaN fill marks slots the scan did not reach. Since a text with a non-finite word is
    // turned away below, the first NaN after the scan marks the end of the numbers read.
    scanned.fill(std::numeric_limits<double>::quiet_NaN());
    const int n = std::clamp(count, 0, MAX_NUM_LEVELS);
    if (n == 0 || FirstNumberInUnit(text) || HoldsNonFiniteWord(text)) return 0;
    // The inner Format builds the scan format with the level count in it: for n = 3 it yields
    // "%s>%s[dt#]%3f", which skips to the first number and then reads up to three reals into the
    // array.
    ui::Scan(text, ui::Format("%s<%%s>%%s[dt#]%%%if", n),
             std::span<double>(scanned.data(), static_cast<std::size_t>(n)));
    int read = 0;
    while (read < n && !std::isnan(scanned[static_cast<std::size_t>(read)])) {
        // Values before the offending one are already copied when -1 is returned, so a caller must
        // not use `values` after a negative result.
        if (!HoldableNumber(scanned[static_cast<std::size_t>(read)])) return -1;
        values[static_cast<std::size_t>(read)] = scanned[static_cast<std::size_t>(read)];
        ++read;
    }
    return read;
}

using Levels = std::array<BulkRecombinationParameters, MAX_NUM_LEVELS>;

// A per-level line: the first n numbers of `text` go to levels 1 to n through `store`; levels
// without a number keep their values.
template <typename Store>
bool PerLevel(Reader& r, const std::string& text, int n, Store store) {
    std::array<double, MAX_NUM_LEVELS> values{};
    const int read = LeadingNumbers(text, n, values);
    if (read < 0) return r.Refuse(NUMBER_TOO_LARGE);
    // A line without numbers is only noted as unreadable. Reading goes on and the levels keep what
    // they had, whereas a number too large ends in a refusal. `store` runs only after the whole
    // line has been judged, so a refused line changes no level.
    if (read == 0) r.s.unreadable.push_back(r.line);
    for (int i = 0; i < read; ++i) store(i, values[static_cast<std::size_t>(i)]);
    return true;
}

// A per-level line of integers: every number read must be a whole number an int holds, or the
// file is refused (a flag of 1e14 or 0.5 is no flag).
template <typename Store>
bool PerLevelInteger(Reader& r, const std::string& text, int n, Store store) {
    std::array<double, MAX_NUM_LEVELS> values{};
    const int read = LeadingNumbers(text, n, values);
    if (read < 0) return r.Refuse(NUMBER_TOO_LARGE);
    if (read == 0) r.s.unreadable.push_back(r.line);
    for (int i = 0; i < read; ++i) {
        // The range is tested while the value is still a double, because converting a double that
        // an int cannot hold is undefined in C++. The limits themselves are accepted.
        const double v = values[static_cast<std::size_t>(i)];
        if (v != std::trunc(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return r.Refuse("a value that is not a whole number within the range of an integer");
    }
    // Storing waits for a second pass: with "1 0 0.5" the third value refuses the line before the
    // first two have reached their levels.
    for (int i = 0; i < read; ++i) store(i, static_cast<int>(values[static_cast<std::size_t>(i)]));
    return true;
}

// The level kind of the first level from the first word after the colon of a leveltype line.
int FirstLevelKind(const std::string& line) {
    const std::string word = TextAfterColon(line);
    // An empty text and an unknown first character both give the neutral kind, so this function
    // has no error result.
    if (word.empty()) return DEFLEVTYPE_NEUTRAL;
    switch (word[0]) {
        case '+': return DEFLEVTYPE_PLUS_0;
        case '-': return DEFLEVTYPE_MIN_2MIN;
        case '0': return DEFLEVTYPE_0_MIN;
        // Two kinds begin with '2', so the second character decides: "2-" gives the 2MIN_3MIN
        // kind, and anything else, a lone "2" included, gives 2PLUS_PLUS.
        case '2': return word.size() > 1 && word[1] == '-' ? DEFLEVTYPE_2MIN_3MIN : DEFLEVTYPE_2PLUS_PLUS;
        case '3': return DEFLEVTYPE_3PLUS_2PLUS;
        default: return DEFLEVTYPE_NEUTRAL;
    }
}

// The kind of the first level that the type of a simple defect fixes, or -1 for the other types.
int KindOfType(int defecttype) {
    // The result -1 tells ReadDefectLine and EndDefect to take the kinds from the leveltype line;
    // any other result overrides that line.
    switch (defecttype) {
        case DEFTYPE_NEUTRAL: return DEFLEVTYPE_NEUTRAL;
        case DEFTYPE_ACCEPTOR: return DEFLEVTYPE_0_MIN;
        case DEFTYPE_DONOR: return DEFLEVTYPE_PLUS_0;
        default: return -1;
    }
}

// The kinds of levels 1 to n, consecutive codes downwards from the kind k of the first (all
// neutral for a neutral first level); a code below neutral is not given.
void SetKindsFrom(std::array<BulkRecombinationParameters, MAX_NUM_LEVELS>& levels, int n, int k) {
    // With k = 3 and n = 3 the levels get 3, 2 and 1. The floor at 0 matters when the type fixes
    // k, since the callers test for enough kinds only when k comes from a leveltype line. Levels
    // beyond n are left alone.
    for (int i = 0; i < n && i < MAX_NUM_LEVELS; ++i)
        levels[static_cast<std::size_t>(i)].aard = k == DEFLEVTYPE_NEUTRAL ? DEFLEVTYPE_NEUTRAL : std::max(k - i, 0);
}

// The per-carrier lines (O1 to O9) of one carrier; `capture` picks the carrier's record of a level.
bool OpticalCaptureLine(Reader& r, Levels& levels, int n, const char* carrier,
                        OpticalCaptureProperties BulkRecombinationParameters::*capture, bool& taken) {
    // `taken` tells the caller whether the line belonged here, and the return value whether
    // reading may go on. A line can therefore be taken and yet change nothing, as the "none" lines
    // do.
    taken = true;
    const std::string round = std::string("optical capture data (") + carrier + ")";
    const std::string square = std::string("optical capture data [") + carrier + "]";
    // Naming a capture file for any level also switches the run settings: IPV_Mode goes on and
    // Generation_Mode off. The "none" lines do not come through here, so they leave both settings,
    // and the level's enabled flag, as they were.
    auto enable = [&](int level, const std::string& name) {
        OpticalCaptureProperties& o = levels[static_cast<std::size_t>(level)].*capture;
        o.enabled = 1;
        o.filename = name;
        r.s.IPV_Mode = 1;
        r.s.Generation_Mode = 0;
    };
    if (r.Begins(round)) {
        // The round-bracket form carries no level number: the text after the colon is the file
        // name for level 1, index 0.
        if (!r.HoldsAnywhere(round + ": level 1, none")) enable(0, TextAfterColon(r.line));
        return true;
    }
    if (r.Begins(square)) {
        // This test precedes the level number, so a "none" line is accepted without checking its
        // level against n.
        if (r.HoldsAnywhere(", none")) return true;
        int level = 0;
        if (ui::Scan(r.line, "%s>%s[dt#]%i", &level) != 1) {
            r.s.unreadable.push_back(r.line);
            return true;
        }
        // n is the level count known at this moment, so the type line has to come before the
        // capture lines of higher levels. Levels are counted from 1 in the file and from 0 in the
        // array.
        if (level < 1 || level > n)
            return r.Refuse(ui::Format("an optical-capture line for level %i of a defect with %i level(s)", level, n));
        // The name runs from the first non-blank after the first comma to the end of the line, so
        // later commas stay part of it. Without a comma the level is still enabled, with an empty
        // name.
        const std::size_t comma = r.line.find(',');
        std::string name;
        if (comma != std::string::npos) {
            const std::size_t begin = r.line.find_first_not_of(" \t", comma + 1);
            if (begin != std::string::npos) name = r.line.substr(begin);
        }
        enable(level - 1, name);
        return true;
    }
    taken = false;
    return true;
}

// Takes the rows of model numbers for one carrier, one number per level, in the wording
// OptCaptText writes. As in OpticalCaptureLine, `taken` stays true once a keyword matches, even if
// the row is refused, and becomes false only when none does.
bool OpticalModelLine(Reader& r, Levels& levels, int n, const char* carrier,
                      OpticalCaptureProperties BulkRecombinationParameters::*capture, bool& taken) {
    taken = true;
    const std::string head = std::string("optical capture of ") + carrier + ", ";
    // Builds the store function for one real field. The member pointer f is captured by value
    // because it is a parameter of this lambda and is gone once the lambda returns; the references
    // reach objects that outlive the PerLevel call.
    auto field = [&](double OpticalCaptureProperties::*f) {
        return [&, f](int i, double v) { (levels[static_cast<std::size_t>(i)].*capture).*f = v; };
    };
    if (r.BeginsExact(head + "data from model"))
        return PerLevelInteger(r, r.line, n,
                               [&](int i, int v) { (levels[static_cast<std::size_t>(i)].*capture).fromModel = v; });
    if (r.BeginsExact(head + "n")) return PerLevel(r, r.line, n, field(&OpticalCaptureProperties::n));
    // The keyword texts hold digits ("m0", "E0"): the numbers are taken after them.
    const std::string mass = head + "m*/m0";
    // Passing the whole line would let the 0 of "m0" be read as the number of level 1, so the
    // keyword is cut off first. The same holds for "E0" below.
    if (r.BeginsExact(mass)) return PerLevel(r, r.line.substr(mass.size()), n, field(&OpticalCaptureProperties::mEff));
    const std::string eeff = head + "Eeff/E0";
    if (r.BeginsExact(eeff)) return PerLevel(r, r.line.substr(eeff.size()), n, field(&OpticalCaptureProperties::Eeff));
    if (r.BeginsExact(head + "Emax (eV)")) return PerLevel(r, r.line, n, field(&OpticalCaptureProperties::Emax));
    taken = false;
    return true;
}

}  // namespace

// Has to succeed before ReadDefectLine is called for a block, because that function uses srhteller
// as an index without testing it. gradedDensity and olderDescription are not reset here, so they
// carry over from the preceding defect; OpenDefectBlocks clears them.
bool BeginDefect(Reader& r, LayerParameters& layer, DefectReadState& state) {
    if (layer.srhteller >= MAX_NUM_DEFECTS)
        return r.Refuse(ui::Format("more than 7 bulk defects in layer %i", r.laag + 1));
    state.nleftRead = state.nrightRead = false;
    state.levelKindLine.clear();
    state.levelKindFirst = -1;
    return true;
}

// Clears, besides what BeginDefect resets per defect, the two flags that say which density
// description is in force. The value -1 in levelKindFirst means that no leveltype line has been
// read.
void OpenDefectBlocks(DefectReadState& state) {
    state.gradedDensity = false;
    state.olderDescription = false;
    state.nleftRead = state.nrightRead = false;
    state.levelKindLine.clear();
    state.levelKindFirst = -1;
}

// Applies one line to the defect at index srhteller, which EndDefect has yet to count. The first
// chain holds values shared by the levels and does not return on a match, so a line accepted there
// still passes the type step and the per-level tests. A line that matches no rule is accepted
// without effect.
bool ReadDefectLine(Reader& r, LayerParameters& layer, DefectReadState& state) {
    Levels& levels = layer.srh[static_cast<std::size_t>(layer.srhteller)];
    // Writes to the full array and not only to the levels in use, so a type line that later raises
    // the level count finds the shared values already in place.
    auto all = [&](auto set) {
        for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
            levels[static_cast<std::size_t>(k)].levelnumber = k;
            set(levels[static_cast<std::size_t>(k)]);
        }
    };
    // Level 1 supplies the starting value, and nothing is written if Real fails. If Real succeeds
    // without changing v, the levels all take the value of level 1.
    auto allReal = [&](double BulkRecombinationParameters::*f) {
        double v = levels[0].*f;
        if (!r.Real(v)) return false;
        all([&](BulkRecombinationParameters& l) { l.*f = v; });
        return true;
    };
    auto allDistReal = [&](double EnergyDistribution::*f) {
        double v = levels[0].energydistribution.*f;
        if (!r.Real(v)) return false;
        all([&](BulkRecombinationParameters& l) { l.energydistribution.*f = v; });
        return true;
    };

    // Per-defect rules (the first that matches decides).
    bool ok = true;
    if (r.Begins("type")) {
        const int type = LastNameInLine(r.line, defectTypeStringsSaveAndLoad, NDEFECTTYPE);
        // The result of the scan is not looked at: a type line without a number keeps this 1. A
        // line with "(3 level(s) )" gives 3.
        int count = 1;
        ui::Scan(r.line, "%s>%s[dt#]%i", &count);
        // Later loops and index tests rely on numberoflevels, so a count outside the array bounds
        // is refused before anything of the line is stored.
        if (count < 1 || count > MAX_NUM_LEVELS)
            return r.Refuse(ui::Format("a defect with %i levels (1 to 4 are possible)", count));
        all([&](BulkRecombinationParameters& l) {
            // A negative index means that no known name was found; the type held so far then
            // stays, while the level count is still taken.
            if (type >= 0) l.defecttype = type;
            l.numberoflevels = count;
        });
    } else if (r.Begins("sigma_n_opt")) {
        ok = allReal(&BulkRecombinationParameters::sigma_n_opt);
    } else if (r.Begins("sigma_p_opt")) {
        ok = allReal(&BulkRecombinationParameters::sigma_p_opt);
    } else if (r.Begins("sigma_n_plus")) {
        ok = allReal(&BulkRecombinationParameters::sigma_n_plus);
    } else if (r.Begins("sigma_n_zero")) {
        ok = allReal(&BulkRecombinationParameters::sigma_n_zero);
    } else if (r.Begins("sigma_p_zero")) {
        ok = allReal(&BulkRecombinationParameters::sigma_p_zero);
    } else if (r.Begins("sigma_p_min")) {
        ok = allReal(&BulkRecombinationParameters::sigma_p_min);
    } else if (r.Begins("energy distribution")) {
        const int type = LastNameInLine(r.line, energyDistrTypeStringsSaveAndLoad, NENERGYDISTRTYPE);
        if (type >= 0) all([&](BulkRecombinationParameters& l) { l.energydistribution.type = type; });
    } else if (r.BeginsExact("Reference for defect energy")) {
        int v = levels[0].energydistribution.reference;
        ok = r.Integer(v);
        all([&](BulkRecombinationParameters& l) { l.energydistribution.reference = v; });
    } else if (r.BeginsExact("Ekar")) {
        ok = allDistReal(&EnergyDistribution::Ekar);
        // Kept so that EndDefect, which judges the width only when the block is complete, can
        // report this line in its refusal.
        state.ekarLine = r.line;
    } else if (r.BeginsExact("Ecor")) {
        ok = allDistReal(&EnergyDistribution::Ecor);
    } else if (r.Begins("Correlation energy")) {
        ok = allDistReal(&EnergyDistribution::Ecor);
        // This wording also switches the correlation energy on; the plain "Ecor" line sets the
        // number and leaves useEcor alone.
        all([&](BulkRecombinationParameters& l) { l.energydistribution.useEcor = 1; });
    } else if (r.Begins("degeneracy factors equal one")) {
        all([&](BulkRecombinationParameters& l) { l.energydistribution.degeneracyOne = 1; });
    } else if (r.HoldsAnywhere("tailtype")) {
        all([&](BulkRecombinationParameters& l) {
            if (r.HoldsAnywhere("valenceband")) l.energydistribution.type = ENERGYDISTR_VBTAIL;
            if (r.HoldsAnywhere("conductionband")) l.energydistribution.type = ENERGYDISTR_CBTAIL;
        });
    } else if (r.Begins("Nt(x)") || r.Begins("Nt(y)") || (!r.batch && r.Begins("Nt(uniform)"))) {
        // The fault text is empty for a readable line. Testing it first keeps a bad line from
        // reaching the profile parser.
        if (!GradedLineFault(r.line).empty()) return r.Refuse("a graded line that cannot be read");
        // The line is parsed into a copy of level 1's profile, which is then given to the whole
        // array, so the levels share one density.
        Profile nt = levels[0].Nt;
        InputLineToProfile(r.line, nt);
        all([&](BulkRecombinationParameters& l) { l.Nt = nt; });
        // From here on the profile, Lkar, Nleft and Nright rules below are skipped. Clearing
        // olderDescription makes the graded line win even if some of those lines came before it.
        state.gradedDensity = true;
        state.olderDescription = false;
    } else if (!state.gradedDensity && r.Begins("profile")) {
        const int profile = LastNameInLine(r.line, spatialDistrTypeStringsSaveAndLoad, NSPATIALDISTRTYPE);
        if (profile >= 0) all([&](BulkRecombinationParameters& l) { l.spatialprofile = profile; });
        state.olderDescription = true;
    } else if (!state.gradedDensity && r.Begins("Lkar")) {
        ok = allReal(&BulkRecombinationParameters::Lkar);
        state.olderDescription = true;
    } else if (!state.gradedDensity && r.Begins("Nleft")) {
        ok = allReal(&BulkRecombinationParameters::Nleft);
        // nleftRead and nrightRead let EndDefect see which side of a homogeneous density was
        // really given.
        state.olderDescription = state.nleftRead = true;
    } else if (!state.gradedDensity && r.Begins("Nright")) {
        ok = allReal(&BulkRecombinationParameters::Nright);
        state.olderDescription = state.nrightRead = true;
    }
    if (!ok) return false;

    // The kind of a simple defect follows its type, on every line.
    const int typeKind = KindOfType(levels[0].defecttype);
    // Only level 1 is set here; the kinds of the other levels follow from it at a leveltype line
    // or in EndDefect.
    if (typeKind >= 0) levels[0].aard = typeKind;

    // Per-level rules.
    const int n = levels[0].numberoflevels;
    if (r.Begins("leveltype")) {
        const int k = FirstLevelKind(r.line);
        // Kinds count down by one per level, so the last level needs k - (n - 1) of at least 0: k
        // = 1 with n = 3 would ask for -1 and is refused. A kind fixed by the type skips this
        // test, because k is then not used for the levels.
        if (typeKind < 0 && k != DEFLEVTYPE_NEUTRAL && k < n - 1)
            return r.Refuse(ui::Format("a first level kind that leaves no kind for %i levels", n));
        // The line and its kind are kept because a later type line may change the count or the
        // type; EndDefect then settles the kinds again.
        state.levelKindLine = r.line;
        state.levelKindFirst = k;
        SetKindsFrom(levels, n, typeKind >= 0 ? typeKind : k);
        return true;
    }
    if (r.Begins("sigma_n"))
        return PerLevel(r, r.line, n, [&](int i, double v) { levels[static_cast<std::size_t>(i)].sigma_n = v; });
    if (r.Begins("sigma_p"))
        return PerLevel(r, r.line, n, [&](int i, double v) { levels[static_cast<std::size_t>(i)].sigma_p = v; });
    if (r.Begins("Et"))
        return PerLevel(r, r.line, n,
                        [&](int i, double v) { levels[static_cast<std::size_t>(i)].energydistribution.Et = v; });
    bool taken = false;
    // Electrons are tried before holes, and the first carrier that takes the line ends the search.
    // A false result is passed straight up as a refusal, whatever `taken` says.
    for (const auto& [carrier, capture] : {std::pair{"electrons", &BulkRecombinationParameters::optCaptElectrons},
                                           std::pair{"holes", &BulkRecombinationParameters::optCaptHoles}}) {
        if (!OpticalCaptureLine(r, levels, n, carrier, capture, taken)) return false;
        if (taken) return true;
    }
    for (const auto& [carrier, capture] : {std::pair{"electrons", &BulkRecombinationParameters::optCaptElectrons},
                                           std::pair{"holes", &BulkRecombinationParameters::optCaptHoles}}) {
        if (!OpticalModelLine(r, levels, n, carrier, capture, taken)) return false;
        if (taken) return true;
    }
    return true;
}

// Completes a block: checks the width, settles the level kinds, brings the two density
// descriptions into line and only then counts the defect. The steps use srhteller as the index of
// the open block, and a refused block is never counted.
bool EndDefect(Reader& r, LayerParameters& layer, DefectReadState& state) {
    Levels& levels = layer.srh[static_cast<std::size_t>(layer.srhteller)];
    BulkRecombinationParameters& first = levels[0];
    const EnergyDistribution& distribution = first.energydistribution;
    // The type is tested against the table size because the message uses it as an index. Writing
    // !(Ekar > 0.0) instead of Ekar <= 0.0 also refuses a NaN width.
    if (distribution.type != ENERGYDISTR_SINGLE && distribution.type >= 0 && distribution.type < NENERGYDISTRTYPE &&
        !(distribution.Ekar > 0.0)) {
        // Points the refusal at the stored Ekar line; if the block had none, the current line is
        // reported.
        if (!state.ekarLine.empty()) r.line = state.ekarLine;
        return r.Refuse(ui::Format("a defect (%i of layer %i) whose %s energy distribution has the width Ekar %g eV, "
                                   "not above 0",
                                   layer.srhteller + 1, r.laag + 1,
                                   energyDistrTypeStringsSaveAndLoad[distribution.type], distribution.Ekar));
    }
    // A neutral, acceptor or donor defect takes the kinds of its levels from its type, whatever
    // the order of its lines, so that a save writes what this read gives and a new read of the
    // saved file gives it back.
    const int typeKind = KindOfType(first.defecttype);
    if (typeKind >= 0) {
        const int n = std::clamp(first.numberoflevels, 1, MAX_NUM_LEVELS);
        SetKindsFrom(levels, n, typeKind);
        // The note is given only when a leveltype line was read and its first kind differs from
        // that of the type. The disagreement is reported but does not stop the reading.
        if (state.levelKindFirst >= 0 && state.levelKindFirst != typeKind) {
            std::string kinds;
            for (int i = 0; i < n; ++i)
                kinds += std::string(i > 0 ? " " : "") +
                         deflevTypeStringsSaveAndLoad[levels[static_cast<std::size_t>(i)].aard];
            r.s.notes.emplace_back(
                r.materialFile ? MATERIAL_WARNING_TITLE : DEFINITION_WARNING_TITLE,
                ui::Format("%s<Defect %i of layer %i is of type %s: its levels are read as %s, not as its "
                           "level-kind line says.\nline: %s\nfile: %s",
                           layer.srhteller + 1, r.laag + 1, defectTypeStringsSaveAndLoad[first.defecttype], kinds,
                           state.levelKindLine, r.path()));
        }
    } else if (state.levelKindFirst >= 0) {
        // The kinds of the other levels follow from the first's for the number of levels the defect
        // ends with: a type line after the level-kind line may have changed that number (a save
        // wrote the kinds of the count before it, and a new read derived the others).
        const int n = std::clamp(first.numberoflevels, 1, MAX_NUM_LEVELS);
        const int k = state.levelKindFirst;
        // Repeats the test of ReadDefectLine with the final count: a kind of 1 accepted for 2
        // levels fails here if a later type line asks for 3. The stored line is put back first so
        // that the refusal shows the line at fault.
        if (k != DEFLEVTYPE_NEUTRAL && k < n - 1) {
            r.line = state.levelKindLine;
            return r.Refuse(ui::Format("a first level kind that leaves no kind for %i levels", n));
        }
        SetKindsFrom(levels, n, k);
    }
    // A homogeneous density needs one value, so the side that was read is copied to the other.
    // Nleft has precedence: with 1e20 on the left and 2e20 on the right both become 1e20. This
    // must precede the conversion to a profile below.
    if (first.spatialprofile == SPATIAL_HOMOGENOUS) {
        if (state.nleftRead)
            first.Nright = first.Nleft;
        else if (state.nrightRead)
            first.Nleft = first.Nright;
    }
    DeterminePeakToTotal(&first.energydistribution);
    // The description that was read is the source and the other is derived from it. Without any
    // density line in this block, olderDescription still holds the choice of the defect before it,
    // or false after OpenDefectBlocks.
    if (state.olderDescription)
        CopyVELDO27Data_to_NtProfile(first);
    else
        CopyNtProfile_to_VELDO27Data(first);
    state.nleftRead = state.nrightRead = false;
    // Makes the block part of the layer; from now on the index refers to the next free place,
    // which BeginDefect tests against the limit.
    ++layer.srhteller;
    // Otherwise a following defect without an Ekar line could be refused with the line of this
    // one.
    state.ekarLine.clear();
    return true;
}

// Returns an empty string when no level has optical capture enabled, which PrintOptCapt uses as
// its sign to write nothing. `levels` must hold at least as many records as the clamped count.
std::string OptCaptText(const OpticalCaptureProperties levels[], int count, const std::string& carrier) {
    const int n = std::clamp(count, 0, MAX_NUM_LEVELS);
    bool any = false;
    for (int i = 0; i < n; ++i) any = any || levels[i].enabled == 1;
    if (!any) return {};
    std::string out;
    // Level 1 has the round-bracket form when enabled and the square-bracket "none" form when not;
    // OpticalCaptureLine reads both. With only level 2 enabled the output is "level 1, none"
    // followed by "level 2, " and its file name.
    if (levels[0].enabled == 1)
        Put(out, "optical capture data (%s): %s\n", carrier, levels[0].filename);
    else
        Put(out, "optical capture data [%s]: level 1, none\n", carrier);
    for (int i = 1; i < n; ++i) {
        if (levels[i].enabled == 1)
            Put(out, "optical capture data [%s]: level %i, %s\n", carrier, i + 1, levels[i].filename);
        else
            Put(out, "optical capture data [%s]: level %i, none\n", carrier, i + 1);
    }
    Put(out, "optical capture of %s, data from model: ", carrier);
    // Disabled levels are written too, here and in the rows below, because the reader assigns
    // numbers to levels purely by their position in the row.
    for (int i = 0; i < n; ++i) Put(out, "%i\t", levels[i].fromModel);
    Put(out, "\n");
    // These names are the keywords OpticalModelLine looks for, so a change here needs the same
    // change there.
    const struct {
        const char* name;
        double OpticalCaptureProperties::*field;
    } rows[] = {{"n", &OpticalCaptureProperties::n},
                {"m*/m0", &OpticalCaptureProperties::mEff},
                {"Eeff/E0", &OpticalCaptureProperties::Eeff},
                {"Emax (eV)", &OpticalCaptureProperties::Emax}};
    for (const auto& row : rows) {
        Put(out, "optical capture of %s, %s: ", carrier, row.name);
        for (int i = 0; i < n; ++i) Put(out, "%f\t", levels[i].*row.field);
        Put(out, "\n");
    }
    return out;
}

// Writes each counted defect as a block, the first under "srhrecombination" and later ones under
// "next". The type line with its level count leads, because the reader needs that count for the
// per-level rows. `layer` is not const: the definition form refreshes the older density fields
// while writing.
void WriteDefectBlocks(std::string& out, LayerParameters& layer, bool materialForm) {
    const int defects = std::clamp(layer.srhteller, 0, MAX_NUM_DEFECTS);
    for (int d = 0; d < defects; ++d) {
        Levels& levels = layer.srh[static_cast<std::size_t>(d)];
        BulkRecombinationParameters& first = levels[0];
        const int n = std::clamp(first.numberoflevels, 1, MAX_NUM_LEVELS);
        const EnergyDistribution& e = first.energydistribution;
        Put(out, d == 0 ? (materialForm ? "\nsrhrecombination\n\n" : "srhrecombination\n\n") : "next\n\n");
        // Table indices are clamped here and below, so a code outside a table is written as its
        // nearest end instead of reading past it.
        Put(out, "type : %s (%i[w2] level(s) )\n",
            defectTypeStringsSaveAndLoad[std::clamp(first.defecttype, 0, NDEFECTTYPE - 1)], n);
        Put(out, "energy distribution : %s\n",
            energyDistrTypeStringsSaveAndLoad[std::clamp(e.type, 0, NENERGYDISTRTYPE - 1)]);
        Put(out, "Reference for defect energy : %i[w2] ; 0 = above EV (VELDO%<2.7); 1 = above Ei; 2 = below EC\n",
            e.reference);
        Put(out, "Ekar : %f[w7p4] [eV]\n", e.Ekar);
        // The presence of this line and the next one is itself the flag: reading them sets useEcor
        // and degeneracyOne, so they are written only when those are set.
        if (e.useEcor == 1) Put(out, "Correlation energy : %f[w7p3] [eV]\n", e.Ecor);
        if (e.degeneracyOne == 1) Put(out, "degeneracy factors equal one\n");
        const char* ntName = first.Nt.dependence == DEPENDENCE_COMPOSITION ? "Nt(y)"
                             : first.Nt.dependence == DEPENDENCE_POSITION  ? "Nt(x)"
                                                                           : "Nt(uniform)";
        out += ProfileOutputText(first.Nt, ntName, materialForm ? "[/cm^3]" : "[/m^3]", 1, 13, 6);
        if (!materialForm) {
            // The older fields are refreshed from Nt before they are printed, so the two
            // descriptions in the file agree. A reader that has taken the Nt line above passes
            // over these four lines, since gradedDensity is then set.
            CopyNtProfile_to_VELDO27Data(first);
            Put(out, "profile : %s\n",
                spatialDistrTypeStringsSaveAndLoad[std::clamp(first.spatialprofile, 0, NSPATIALDISTRTYPE - 1)]);
            Put(out, "Lkar : %f[w9p3e2] [m]\n", first.Lkar);
            // For a single level the densities are labelled per volume, for a distribution per
            // volume and eV. Only the label differs.
            const bool single = e.type == ENERGYDISTR_SINGLE;
            Put(out, single ? "Nleft : %f[w9p3e2] [/m^3]\n" : "Nleft : %f[w9p3e2] [/m^3 eV]\n", first.Nleft);
            Put(out, single ? "Nright : %f[w9p3e2] [/m^3]\n" : "Nright : %f[w9p3e2] [/m^3 eV]\n", first.Nright);
        }
        // Only the unit text depends on the form: the cross sections are printed as held, so any
        // conversion has to be done before this call.
        const char* area = materialForm ? "[cm^2]\n" : "[m^2]\n";
        Put(out, "leveltype : ");
        // Each level's kind is written, but on reading only the first word counts and the others
        // are derived from it by SetKindsFrom.
        for (int i = 0; i < n; ++i)
            Put(out, "%s\t",
                deflevTypeStringsSaveAndLoad[std::clamp(levels[static_cast<std::size_t>(i)].aard, 0, NDEFLEVTYPE - 1)]);
        Put(out, "\n");
        Put(out, "sigma_n : ");
        for (int i = 0; i < n; ++i) Put(out, "%f[w9p3e2]\t", levels[static_cast<std::size_t>(i)].sigma_n);
        Put(out, area);
        Put(out, "sigma_p : ");
        for (int i = 0; i < n; ++i) Put(out, "%f[w9p3e2]\t", levels[static_cast<std::size_t>(i)].sigma_p);
        Put(out, area);
        Put(out, "Et : ");
        for (int i = 0; i < n; ++i) Put(out, "%f[w7p3]\t", levels[static_cast<std::size_t>(i)].energydistribution.Et);
        Put(out, "[eV]\n");
        // OptCaptText wants the records of one carrier side by side, while the levels hold them
        // separately, so they are gathered here. Only the first n entries are filled, and n is the
        // count passed on.
        std::array<OpticalCaptureProperties, MAX_NUM_LEVELS> electrons, holes;
        for (int i = 0; i < n; ++i) {
            electrons[static_cast<std::size_t>(i)] = levels[static_cast<std::size_t>(i)].optCaptElectrons;
            holes[static_cast<std::size_t>(i)] = levels[static_cast<std::size_t>(i)].optCaptHoles;
        }
        out += OptCaptText(electrons.data(), n, "electrons");
        out += OptCaptText(holes.data(), n, "holes");
        Put(out, "\n");
    }
}

}  // namespace deffile

// Writes the capture text of one carrier to an open file. It returns 1 when there was text to
// write and 0 when no level is enabled, in which case the file is not touched.
int PrintOptCapt(int file, const OpticalCaptureProperties levels[], int count, const std::string& carrier) {
    const std::string text = deffile::OptCaptText(levels, count, carrier);
    if (text.empty()) return 0;
    ui::WriteFile(file, text);
    return 1;
}
