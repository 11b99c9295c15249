// Defect levels, optical-capture tables and the text tables of the enumerations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/defect.h"
#include "model/interface.h"

namespace {

// The arrays are sized first because the loop writes by index into vectors that allocation has to
// lengthen. Each point gets its own value: Fill(ocp, 3) gives wavelengths 300, 301, 302 and sigmas
// 1e-21, 2e-21, 3e-21, so a lost, shifted or zeroed point shows up in a comparison.
void Fill(OpticalCaptureProperties& ocp, int n) {
    AllocateOpticalCaptureProperties(&ocp, n);
    for (int i = 0; i < n; ++i) {
        ocp.wavelengths[static_cast<std::size_t>(i)] = 300.0 + i;
        ocp.sigmas[static_cast<std::size_t>(i)] = 1e-21 * (i + 1);
    }
}

}  // namespace

TEST(OpticalCapture, GrowKeepsPoints) {
    OpticalCaptureProperties ocp;
    InitialiseOpticalCaptureProperties(&ocp);
    Fill(ocp, 10);
    AllocateOpticalCaptureProperties(&ocp, 20);
    EXPECT_EQ(ocp.npoints, 20);
    // The sizes are asserted, not just expected, since the loop below indexes both vectors and
    // would read past the end of a short one.
    ASSERT_EQ(ocp.sigmas.size(), 20u);
    ASSERT_EQ(ocp.wavelengths.size(), 20u);
    // Only the ten points from before the growth have known values; for points 10 to 19 the test
    // demands no more than that they exist.
    for (int i = 0; i < 10; ++i) {
        EXPECT_DOUBLE_EQ(ocp.wavelengths[static_cast<std::size_t>(i)], 300.0 + i);
        // The comparison is relative (a few units in the last place), so it still tells values of
        // the order of 1e-21 apart, where a fixed absolute tolerance could accept zero.
        EXPECT_DOUBLE_EQ(ocp.sigmas[static_cast<std::size_t>(i)], 1e-21 * (i + 1));
    }
}

TEST(OpticalCapture, ShrinkKeepsLeadingPoints) {
    OpticalCaptureProperties ocp;
    Fill(ocp, 10);
    AllocateOpticalCaptureProperties(&ocp, 4);
    EXPECT_EQ(ocp.npoints, 4);
    ASSERT_EQ(ocp.sigmas.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(ocp.sigmas[static_cast<std::size_t>(i)], 1e-21 * (i + 1));
}

TEST(OpticalCapture, ZeroOrNegativeCountReleasesTheTable) {
    // Each count starts from a fresh filled record. A count of -3 must end as npoints 0, not as
    // -3, so that loops up to npoints agree with the empty vectors.
    for (int count : {0, -3}) {
        OpticalCaptureProperties ocp;
        Fill(ocp, 5);
        AllocateOpticalCaptureProperties(&ocp, count);
        EXPECT_EQ(ocp.npoints, 0);
        EXPECT_TRUE(ocp.sigmas.empty());
        EXPECT_TRUE(ocp.wavelengths.empty());
        AllocateOpticalCaptureProperties(&ocp, count);  // on a record without a table
        EXPECT_EQ(ocp.npoints, 0);
    }
}

// A copy takes over the table, the file name, the switch and the model values, but firstIndex
// stays with the destination: the source has 17, the destination keeps its 3.
TEST(OpticalCapture, CopyIsSeparateAndKeepsFirstIndex) {
    OpticalCaptureProperties src;
    Fill(src, 6);
    src.filename = "level.opt";
    src.enabled = 1;
    src.n = 2.5;
    src.mEff = 0.2;
    src.Eeff = 3.0;
    src.Emax = 4.0;
    src.fromModel = 1;
    src.firstIndex = 17;
    OpticalCaptureProperties dst;
    dst.firstIndex = 3;
    CopyOpticalCaptureProperties(&dst, &src);
    EXPECT_EQ(dst.firstIndex, 3);
    EXPECT_EQ(dst.npoints, 6);
    EXPECT_EQ(dst.sigmas, src.sigmas);
    EXPECT_EQ(dst.wavelengths, src.wavelengths);
    // Equal contents in different storage: the copy must own its arrays.
    EXPECT_NE(dst.sigmas.data(), src.sigmas.data());
    EXPECT_EQ(dst.filename, "level.opt");
    EXPECT_EQ(dst.enabled, 1);
    EXPECT_DOUBLE_EQ(dst.n, 2.5);
    EXPECT_DOUBLE_EQ(dst.mEff, 0.2);
    EXPECT_DOUBLE_EQ(dst.Eeff, 3.0);
    EXPECT_DOUBLE_EQ(dst.Emax, 4.0);
    EXPECT_EQ(dst.fromModel, 1);
    // Changing the source afterwards must not reach the copy, whose first sigma is still the 1e-21
    // that Fill wrote for i = 0.
    src.sigmas[0] = 99.0;
    EXPECT_DOUBLE_EQ(dst.sigmas[0], 1e-21);
}

TEST(OpticalCapture, CopyOfAnInconsistentCountStaysInBounds) {
    OpticalCaptureProperties src;
    Fill(src, 3);
    // The copy has to go by the three entries really present, and its own count must be corrected
    // to 3; trusting 50 would read 47 entries beyond the source vectors.
    src.npoints = 50;  // a count larger than the arrays
    OpticalCaptureProperties dst;
    CopyOpticalCaptureProperties(&dst, &src);
    EXPECT_EQ(dst.npoints, 3);
    EXPECT_EQ(dst.sigmas.size(), 3u);
}

TEST(OpticalCapture, FreeResetsModelAndSwitch) {
    OpticalCaptureProperties ocp;
    Fill(ocp, 8);
    // Every value set here differs from the one expected after the release, so a field that the
    // release forgets is noticed. The model returns to n 3, mEff 1, Eeff 1 and Emax 10, not to
    // zeros.
    ocp.enabled = 1;
    ocp.n = 1.5;
    ocp.mEff = 0.3;
    ocp.Eeff = 2.0;
    ocp.Emax = 3.0;
    ocp.fromModel = 1;
    ocp.filename = "x.opt";
    FreeOpticalCaptureProperties(&ocp);
    EXPECT_EQ(ocp.npoints, 0);
    EXPECT_TRUE(ocp.sigmas.empty());
    EXPECT_DOUBLE_EQ(ocp.n, 3.0);
    EXPECT_DOUBLE_EQ(ocp.mEff, 1.0);
    EXPECT_DOUBLE_EQ(ocp.Eeff, 1.0);
    EXPECT_DOUBLE_EQ(ocp.Emax, 10.0);
    EXPECT_EQ(ocp.enabled, 0);
    EXPECT_EQ(ocp.fromModel, 0);
    EXPECT_TRUE(ocp.filename.empty());
}

TEST(BulkLevel, NewLevel) {
    BulkRecombinationParameters level;
    // Set before the call on purpose: initialising writes the defaults checked below but must
    // leave these two fields as it finds them.
    level.spatialprofile = 2;
    level.Lkar = 0.7;
    InitialiseBulkRecombinationParameters(&level, 4, 5);
    EXPECT_EQ(level.layernumber, 4);
    EXPECT_EQ(level.defectnumber, 5);
    EXPECT_EQ(level.aard, DEFLEVTYPE_NEUTRAL);
    EXPECT_EQ(level.numberoflevels, 1);
    EXPECT_DOUBLE_EQ(level.sigma_n, 1e-19);
    EXPECT_DOUBLE_EQ(level.sigma_p, 1e-19);
    EXPECT_EQ(level.energydistribution.reference, EREF_ABOVE_EV);
    EXPECT_EQ(level.Nt.law, LAW_UNIFORM);
    EXPECT_EQ(level.metaTransition, -1);
    // The older density description is kept.
    EXPECT_EQ(level.spatialprofile, 2);
    EXPECT_DOUBLE_EQ(level.Lkar, 0.7);
}

TEST(BulkLevel, CopyCarriesEveryField) {
    BulkRecombinationParameters src;
    InitialiseBulkRecombinationParameters(&src, 2, 3);
    // Values are chosen away from the defaults, for example sigma_n 3e-20 against 1e-19 and
    // metaTransition 1 against -1, so that a field the copy leaves out cannot pass by chance.
    src.aard = 4;
    src.defecttype = DEFTYPE_AMPHOTERIC;
    src.numberoflevels = 2;
    src.levelnumber = 1;
    src.sigma_n = 3e-20;
    src.sigma_p = 4e-20;
    src.sigma_n_opt = 5e-21;
    src.sigma_p_opt = 6e-21;
    src.energydistribution.type = ENERGYDISTR_GAUSS;
    src.energydistribution.useEcor = 1;
    src.energydistribution.degeneracyOne = 1;
    src.spatialprofile = 1;
    src.Nleft = 1e21;
    src.Nright = 2e21;
    src.metaTransition = 1;
    src.metaRole = 0;
    src.Nt.pureA = 5e21;
    // Different lengths for electrons and holes reveal a copy that mixes up the two tables.
    Fill(src.optCaptElectrons, 4);
    Fill(src.optCaptHoles, 2);
    BulkRecombinationParameters dst;
    // The destination starts as layer 0, defect 0, so the 2 and 3 expected below can only come
    // from the copy.
    InitialiseBulkRecombinationParameters(&dst, 0, 0);
    CopyBulkRecombinationParameters(&dst, &src);
    EXPECT_EQ(dst.layernumber, 2);
    EXPECT_EQ(dst.defectnumber, 3);
    EXPECT_EQ(dst.aard, 4);
    EXPECT_EQ(dst.defecttype, DEFTYPE_AMPHOTERIC);
    EXPECT_EQ(dst.numberoflevels, 2);
    EXPECT_EQ(dst.levelnumber, 1);
    EXPECT_DOUBLE_EQ(dst.sigma_n, 3e-20);
    EXPECT_DOUBLE_EQ(dst.sigma_p, 4e-20);
    EXPECT_DOUBLE_EQ(dst.sigma_n_opt, 5e-21);
    EXPECT_DOUBLE_EQ(dst.sigma_p_opt, 6e-21);
    EXPECT_EQ(dst.energydistribution.type, ENERGYDISTR_GAUSS);
    EXPECT_EQ(dst.energydistribution.useEcor, 1);
    EXPECT_EQ(dst.energydistribution.degeneracyOne, 1);
    EXPECT_EQ(dst.spatialprofile, 1);
    EXPECT_DOUBLE_EQ(dst.Nright, 2e21);
    EXPECT_EQ(dst.metaTransition, 1);
    EXPECT_EQ(dst.metaRole, 0);
    EXPECT_DOUBLE_EQ(dst.Nt.pureA, 5e21);
    EXPECT_EQ(dst.optCaptElectrons.npoints, 4);
    EXPECT_EQ(dst.optCaptHoles.npoints, 2);
}

// Defect type -> (number of levels, kind of level 0, kind of level 1)
TEST(DefectTypes, FixTheLevelKinds) {
    // A null kind1 marks a type with a single level, for which kindLevel1 has to be -1.
    struct Case {
        int type;
        int levels;
        const char* kind0;
        const char* kind1;
    };
    const Case cases[] = {
        {DEFTYPE_NEUTRAL, 1, "neutral", nullptr}, {DEFTYPE_ACCEPTOR, 1, "0/-", nullptr},
        {DEFTYPE_DONOR, 1, "+/0", nullptr},       {DEFTYPE_DOUBLEACCEPTOR, 2, "0/-", "-/2-"},
        {DEFTYPE_DOUBLEDONOR, 2, "2+/+", "+/0"},  {DEFTYPE_AMPHOTERIC, 2, "+/0", "0/-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(defectTypeStrings[c.type]);
        const DefectTypeLevels l = LevelsOfDefectType(c.type);
        EXPECT_EQ(l.numberoflevels, c.levels);
        // The kind is used as an index in the next check, so a -1 must stop the test before it
        // reads in front of the table.
        ASSERT_GE(l.kindLevel0, 0);
        EXPECT_STREQ(deflevTypeStrings[l.kindLevel0], c.kind0);
        if (c.kind1 == nullptr) {
            EXPECT_EQ(l.kindLevel1, -1);
        } else {
            ASSERT_GE(l.kindLevel1, 0);
            EXPECT_STREQ(deflevTypeStrings[l.kindLevel1], c.kind1);
            // With the order of the level kind table, a double acceptor has kinds 3 (0/-) and 2
            // (-/2-), a double donor 5 (2+/+) and 4 (+/0).
            EXPECT_EQ(l.kindLevel1, l.kindLevel0 - 1);  // levels ordered by descending kind
        }
    }
    // A custom multilevel defect does not fix its number of levels, which is reported as -1. A
    // number that is no defect type gets kind -1.
    EXPECT_EQ(LevelsOfDefectType(DEFTYPE_CUSTOMMULTILEVEL).numberoflevels, -1);
    EXPECT_EQ(LevelsOfDefectType(99).kindLevel0, -1);
}

namespace {
// Builds the expected coloured text: escape character, "fg", six hex digits, name. The literal is
// split because a hex escape takes in every hex digit that follows; written in one piece, the f of
// "fg" would become part of the escape. Coloured("00FF00", "neutral") ends in fg00FF00neutral.
std::string Coloured(const char* rgb, const char* name) {
    return std::string(
               "\x1b"
               "fg") +
           rgb + name;
}
}  // namespace

TEST(EnumerationTexts, DefectTypes) {
    const char* names[] = {"neutral",    "acceptor",         "donor", "doubleacceptor", "doubledonor",
                           "amphoteric", "custom multilevel"};
    const char* colours[] = {"00FF00", "0000FF", "FF0000", "00FFFF", "FF00FF", "808000", "C0C0C0"};
    // The enumeration value is the index in all tables. A new defect type needs an entry in both
    // arrays above, or this loop reads past their end.
    for (int i = 0; i < NDEFECTTYPE; ++i) {
        EXPECT_STREQ(defectTypeStrings[i], names[i]);
        EXPECT_STREQ(defectTypeStringsSaveAndLoad[i], names[i]);
        EXPECT_EQ(defectTypeStringsColouring[i], Coloured(colours[i], names[i]));
    }
}

TEST(EnumerationTexts, LevelKinds) {
    const char* names[] = {"neutral", "2-/3-", "-/2-", "0/-", "+/0", "2+/+", "3+/2+"};
    const char* colours[] = {"00FF00", "000080", "00FFFF", "0000FF", "FF0000", "FF00FF", "800000"};
    // The position in the table is the numeric kind, so reordering the texts would give existing
    // kind numbers another meaning.
    for (int i = 0; i < NDEFLEVTYPE; ++i) {
        EXPECT_STREQ(deflevTypeStrings[i], names[i]);
        EXPECT_STREQ(deflevTypeStringsSaveAndLoad[i], names[i]);
        EXPECT_EQ(deflevTypeStringsColouring[i], Coloured(colours[i], names[i]));
    }
}

TEST(EnumerationTexts, ChargeTypes) {
    const char* names[] = {"3-", "2-", "-", "0", "+", "2+", "3+"};
    // The coloured table writes the sign in front ("-3"), the plain one behind ("3-"), hence two
    // lists of names.
    const char* coloured[] = {"-3", "-2", "-1", "0", "+1", "+2", "+3"};
    const char* colours[] = {"000080", "00FFFF", "0000FF", "00FF00", "FF0000", "FF00FF", "800000"};
    for (int i = MINCHARGETYPE; i < NCHARGETYPE; ++i) {
        EXPECT_STREQ(chargeTypeStrings[i], names[i]);
        EXPECT_EQ(chargeTypeStringsColouring[i], Coloured(colours[i], coloured[i]));
    }
}

TEST(EnumerationTexts, DistributionsAndSpatialProfiles) {
    const char* distr[] = {"single", "uniform", "gauss", "CB tail", "VB tail"};
    for (int i = 0; i < NENERGYDISTRTYPE; ++i) {
        EXPECT_STREQ(energyDistrTypeStrings[i], distr[i]);
        EXPECT_STREQ(energyDistrTypeStringsSaveAndLoad[i], distr[i]);
    }
    const char* shown[] = {"constant", "linear", "exponential"};
    // Type 0 is shown as "constant" but stored as "homogenous". The stored spelling is compared
    // letter by letter and must not be changed along with the shown text.
    const char* stored[] = {"homogenous", "linear", "exponential"};
    for (int i = 0; i < NSPATIALDISTRTYPE; ++i) {
        EXPECT_STREQ(spatialDistrTypeStrings[i], shown[i]);
        EXPECT_STREQ(spatialDistrTypeStringsSaveAndLoad[i], stored[i]);
    }
}

TEST(Interface, InitialiseSetsIndicesOfAllDefects) {
    InterfaceParameters f;
    f.numberofIFdefects = 2;
    f.interfacename = "old";
    InitialiseInterfaceParameters(&f, 4);
    EXPECT_EQ(f.interfacenumber, 4);
    EXPECT_EQ(f.numberofIFdefects, 0);
    EXPECT_TRUE(f.interfacename.empty());
    // All slots get their indices, although the number of defects in use has just gone back to 0.
    for (int k = 0; k < MAX_NUM_IFDEFECTS; ++k) {
        EXPECT_EQ(f.IFdefect[static_cast<std::size_t>(k)].interfacenumber, 4);
        EXPECT_EQ(f.IFdefect[static_cast<std::size_t>(k)].defectnumber, k);
    }
}

TEST(Interface, DefectKeepsBulkFlags) {
    InterfaceRecombinationParameters d;
    d.energydistribution.useEcor = 1;
    d.energydistribution.degeneracyOne = 1;
    // The contrast to the two flags: they survive initialising, while this ratio is set back to 1.
    d.energydistribution.peaktototal = 7.0;
    InitialiseInterfaceRecombinationParameters(&d, 1, 2);
    EXPECT_EQ(d.energydistribution.useEcor, 1);
    EXPECT_EQ(d.energydistribution.degeneracyOne, 1);
    EXPECT_DOUBLE_EQ(d.energydistribution.peaktototal, 1.0);
}
