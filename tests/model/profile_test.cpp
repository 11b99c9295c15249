// The grading profile record: copies with a unit factor, scale flags, total and peak
// densities and the older defect-grading description.
#include <gtest/gtest.h>

#include "model/cell.h"
#include "model/defect.h"
#include "model/profile.h"

// The law, the table, nf and the file name are filled in beforehand, so the zero and empty results
// show a real reset and not just what the constructor left.
TEST(Profile, InitialValues) {
    Profile p;
    p.law = 13;
    p.xlist = {1.0, 2.0};
    p.ylist = {3.0, 4.0};
    p.nf = 2;
    p.gradingfile = "x";
    InitialiseProfile(p);
    EXPECT_EQ(p.law, 0);
    EXPECT_EQ(p.dependence, 0);
    EXPECT_EQ(p.quantity, -1);
    EXPECT_DOUBLE_EQ(p.thickness, 1e-6);
    EXPECT_EQ(p.nf, 0);
    EXPECT_TRUE(p.xlist.empty());
    EXPECT_TRUE(p.gradingfile.empty());
}

TEST(Profile, CopyScalesValuesAndScalableParameters) {
    Profile src;
    src.law = LAW_PARABOLIC;
    // Must come before the copy: it sets the flags that mark par3 and par4 as values to be scaled
    // for this law. With both marked, 5e21 times 1e-6 gives 5e15, while par5 and the thickness
    // pass through unscaled.
    SetProfileScaleParameters(src);
    src.pureA = 1e21;
    src.pureB = 2e21;
    src.left = 3e21;
    src.right = 4e21;
    src.par3 = 5e21;
    src.par4 = 6e21;
    src.par5 = 0.5;
    src.quantity = QUANTITY_ND;
    src.thickness = 2e-6;
    src.layer = 3;
    Profile dst;
    CopyProfile(dst, src, 1e-6);
    EXPECT_DOUBLE_EQ(dst.pureA, 1e15);
    EXPECT_DOUBLE_EQ(dst.pureB, 2e15);
    EXPECT_DOUBLE_EQ(dst.left, 3e15);
    EXPECT_DOUBLE_EQ(dst.right, 4e15);
    EXPECT_DOUBLE_EQ(dst.par3, 5e15);
    EXPECT_DOUBLE_EQ(dst.par4, 6e15);
    EXPECT_DOUBLE_EQ(dst.par5, 0.5);
    EXPECT_EQ(dst.quantity, QUANTITY_ND);
    EXPECT_EQ(dst.layer, 3);
    EXPECT_DOUBLE_EQ(dst.thickness, 2e-6);
}

TEST(Profile, CopyOfATableScalesValuesNotAbscissae) {
    Profile src;
    src.law = LAW_TABLE;
    src.xlist = {0.0, 0.5, 1.0};
    src.ylist = {1e20, 2e20, 3e20};
    src.nf = 3;
    Profile dst;
    CopyProfile(dst, src, 1e-6);
    ASSERT_EQ(dst.nf, 3);
    EXPECT_EQ(dst.xlist, src.xlist);
    EXPECT_DOUBLE_EQ(dst.ylist[2], 3e14);
    // Changing the source after the copy shows that the destination owns its table: it still holds
    // 1e20 times 1e-6, which is 1e14.
    src.ylist[0] = -1.0;
    EXPECT_DOUBLE_EQ(dst.ylist[0], 1e14);

    // dst still holds the three points from the copy above, so this checks that an old table is
    // cleared, not merely that none is added.
    Profile uniform;
    CopyProfile(dst, uniform, 1.0);  // any other law leaves no table
    EXPECT_EQ(dst.nf, 0);
    EXPECT_TRUE(dst.xlist.empty());
    EXPECT_TRUE(dst.ylist.empty());
}

TEST(Profile, CopyOntoItselfKeepsTheTable) {
    Profile p;
    p.law = LAW_TABLE;
    p.xlist = {0.0, 1.0};
    p.ylist = {2.0, 4.0};
    p.nf = 2;
    // Source and destination are the same object, so clearing the destination's table before
    // reading the source would lose the points. Each value must also be scaled once: 4.0 becomes
    // 2.0, not 1.0.
    CopyProfile(p, p, 0.5);
    ASSERT_EQ(p.nf, 2);
    EXPECT_DOUBLE_EQ(p.ylist[1], 2.0);
}

TEST(Profile, GradingFileCopiedOnlyForLaw12) {
    Profile src;
    src.gradingfile = "src.grad";
    Profile dst;
    dst.gradingfile = "own.grad";
    // src still has its initial law here, so its file name is ignored and the destination keeps
    // its own.
    CopyProfile(dst, src, 1.0);
    EXPECT_EQ(dst.gradingfile, "own.grad");
    src.law = LAW_FROM_FILE;
    CopyProfile(dst, src, 1.0);
    EXPECT_EQ(dst.gradingfile, "src.grad");
}

TEST(Profile, ShortProfileUniformLawBecomesZeroInBoth) {
    ShortProfile src{3, DEPENDENCE_UNIFORM};
    ShortProfile dst{7, 0};
    // The source is changed too: a uniform dependence makes the law meaningless, so law 3 is set
    // to 0 in src as well as in dst. Callers can't count on the source staying as it was.
    CopyShortProfile(dst, src);
    EXPECT_EQ(dst.law, 0);
    EXPECT_EQ(src.law, 0);
    EXPECT_EQ(dst.dependence, DEPENDENCE_UNIFORM);
    ShortProfile graded{3, DEPENDENCE_POSITION};
    CopyShortProfile(dst, graded);
    EXPECT_EQ(dst.law, 3);
}

TEST(Profile, ScaleFlagsByLaw) {
    struct Case {
        int law, s3, s4;
    };
    // Each row gives the law and the expected flags for par3 and par4. Law 2 scales both, laws 4,
    // 14 and 15 scale par3, law 9 scales par4, and the others listed scale neither.
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 1},  {3, 0, 0},  {4, 1, 0},  {5, 0, 0},  {6, 0, 0}, {7, 0, 0},
                          {8, 0, 0}, {9, 0, 1}, {10, 0, 0}, {11, 0, 0}, {12, 0, 0}, {14, 1, 0}, {15, 1, 0}};
    for (const Case& c : cases) {
        Profile p;
        p.law = c.law;
        // 7 is neither 0 nor 1, so a flag that the function fails to write shows up in the
        // comparison.
        p.scalepar3 = 7;
        p.scalepar4 = 7;
        SetProfileScaleParameters(p);
        EXPECT_EQ(p.scalepar3, c.s3) << c.law;
        EXPECT_EQ(p.scalepar4, c.s4) << c.law;
    }
    // Numbers outside the known laws leave both flags as they were. 13 is such a gap within the
    // range, which is why the table above skips it.
    for (int law : {13, -1, 16}) {
        Profile p;
        p.law = law;
        p.scalepar3 = 7;
        p.scalepar4 = 8;
        SetProfileScaleParameters(p);
        EXPECT_EQ(p.scalepar3, 7) << law;
        EXPECT_EQ(p.scalepar4, 8) << law;
    }
}

TEST(Profile, TotalPeakRoundTrip) {
    Profile p;
    p.law = LAW_EXPONENTIAL;
    SetProfileScaleParameters(p);
    p.pureA = 2.0;
    p.pureB = 4.0;
    p.left = 6.0;
    p.right = 8.0;
    p.par3 = 10.0;
    p.par4 = 0.3;
    // Going from total to peak multiplies by the factor: 2.0 becomes 10.0 and 8.0 becomes 40.0.
    // par3 follows because its flag is set for this law, and the second call divides by the same
    // factor to undo it.
    ConvertTotalProfile_to_PeakProfile(p, 5.0);
    EXPECT_DOUBLE_EQ(p.pureA, 10.0);
    EXPECT_DOUBLE_EQ(p.right, 40.0);
    EXPECT_DOUBLE_EQ(p.par3, 50.0);
    EXPECT_DOUBLE_EQ(p.par4, 0.3);  // a length
    ConvertPeakProfile_to_TotalProfile(p, 5.0);
    EXPECT_DOUBLE_EQ(p.pureA, 2.0);
    EXPECT_DOUBLE_EQ(p.par3, 10.0);
}

TEST(Profile, OldExponentialLevelToProfileAndBack) {
    // The ratio 0.5 shows the direction of the conversion: the old densities are totals and are
    // divided by it, so 1e20 is stored as 2e20. With 1.0 a wrong direction would go unnoticed.
    for (double pt : {1.0, 0.5}) {
        BulkRecombinationParameters level;
        InitialiseBulkRecombinationParameters(&level, 0, 0);
        level.energydistribution.peaktototal = pt;
        level.spatialprofile = SPATIAL_EXPONENTIAL;
        level.Nleft = 1e20;
        level.Nright = 1e22;
        level.Lkar = 0.1;
        CopyVELDO27Data_to_NtProfile(level);
        EXPECT_EQ(level.Nt.law, LAW_EXPONENTIAL);
        EXPECT_EQ(level.Nt.dependence, DEPENDENCE_POSITION);
        EXPECT_DOUBLE_EQ(level.Nt.left, 1e20 / pt);
        EXPECT_DOUBLE_EQ(level.Nt.right, 1e22 / pt);
        EXPECT_DOUBLE_EQ(level.Nt.par3, 1e20 / pt);
        // The profile rises to the right, so Lkar goes into par5, and par4 gets a length 1000
        // times larger: 0.1 gives 100.
        EXPECT_DOUBLE_EQ(level.Nt.par4, 100.0);
        EXPECT_DOUBLE_EQ(level.Nt.par5, 0.1);
        EXPECT_EQ(level.Nt.scalepar3, 1);

        level.spatialprofile = 0;
        // The old fields are wiped, so the values checked next can only have come from the Nt
        // profile.
        level.Nleft = level.Nright = level.Lkar = 0.0;
        CopyNtProfile_to_VELDO27Data(level);
        EXPECT_EQ(level.spatialprofile, SPATIAL_EXPONENTIAL);
        EXPECT_DOUBLE_EQ(level.Nleft, 1e20);
        EXPECT_DOUBLE_EQ(level.Nright, 1e22);
        EXPECT_DOUBLE_EQ(level.Lkar, 0.1);
    }
}

TEST(Profile, OldHomogenousLevelBecomesUniform) {
    BulkRecombinationParameters level;
    InitialiseBulkRecombinationParameters(&level, 0, 0);
    // A ratio of 4 turns the old density of 8e20 into 2e20.
    level.energydistribution.peaktototal = 4.0;
    level.spatialprofile = SPATIAL_HOMOGENOUS;
    level.Nleft = 8e20;
    level.Nright = 8e20;
    CopyVELDO27Data_to_NtProfile(level);
    EXPECT_EQ(level.Nt.law, LAW_UNIFORM);
    EXPECT_EQ(level.Nt.dependence, DEPENDENCE_UNIFORM);
    EXPECT_DOUBLE_EQ(level.Nt.pureA, 2e20);
}

TEST(Profile, OldLinearAndDecreasingExponential) {
    BulkRecombinationParameters level;
    InitialiseBulkRecombinationParameters(&level, 0, 0);
    level.energydistribution.peaktototal = 1.0;
    level.spatialprofile = SPATIAL_EXPONENTIAL;
    level.Nleft = 1e22;
    level.Nright = 1e20;
    level.Lkar = 0.2;
    CopyVELDO27Data_to_NtProfile(level);
    EXPECT_DOUBLE_EQ(level.Nt.par3, 1e20);  // background on the low side
    // The mirror case of the rising profile: the higher density is on the left, so Lkar is stored
    // in par4 and 1000 times Lkar, 200, in par5. The way back has to pick the shorter of the two
    // again.
    EXPECT_DOUBLE_EQ(level.Nt.par4, 0.2);
    EXPECT_DOUBLE_EQ(level.Nt.par5, 200.0);
    CopyNtProfile_to_VELDO27Data(level);
    EXPECT_DOUBLE_EQ(level.Lkar, 0.2);

    level.Nt.law = LAW_LINEAR;
    CopyNtProfile_to_VELDO27Data(level);
    EXPECT_EQ(level.spatialprofile, SPATIAL_LINEAR);
    EXPECT_DOUBLE_EQ(level.Lkar, 1.0);
    // The old description knows no dependence on composition, so the profile falls back to a
    // homogenous one with equal densities on both sides, even though its law is still linear.
    level.Nt.dependence = DEPENDENCE_COMPOSITION;
    CopyNtProfile_to_VELDO27Data(level);
    EXPECT_EQ(level.spatialprofile, SPATIAL_HOMOGENOUS);
    EXPECT_DOUBLE_EQ(level.Nright, level.Nleft);
}

TEST(Profile, CopyEtypeCopiesSixFields) {
    EnergyDistribution src;
    src.type = 2;
    src.Ekar = 0.2;
    src.Ecor = 0.1;
    src.Et = 0.7;
    src.reference = 1;
    src.peaktototal = 3.0;
    // Set to 1 so that the last check can tell that the copy leaves this field out: dst keeps its
    // initial 0.
    src.useEcor = 1;
    EnergyDistribution dst;
    CopyEtype(dst, src);
    EXPECT_EQ(dst.type, 2);
    EXPECT_DOUBLE_EQ(dst.Ekar, 0.2);
    EXPECT_DOUBLE_EQ(dst.Ecor, 0.1);
    EXPECT_DOUBLE_EQ(dst.Et, 0.7);
    EXPECT_EQ(dst.reference, 1);
    EXPECT_DOUBLE_EQ(dst.peaktototal, 3.0);
    EXPECT_EQ(dst.useEcor, 0);
}

TEST(Profile, SelectGradingProfileOfTheCellUnderEdit) {
    InitialiseCellDefinition(&current_cell);
    // Addresses are compared, since the function must return the profile inside the global
    // current_cell and not a copy: edits through the pointer have to reach the cell.
    EXPECT_EQ(SelectGradingProfile(2, QUANTITY_COMPOSITION), &current_cell.layer[2].composition);
    EXPECT_EQ(SelectGradingProfile(2, QUANTITY_EG), &current_cell.layer[2].material.Eg);
    EXPECT_EQ(SelectGradingProfile(0, QUANTITY_MASSP), &current_cell.layer[0].material.Massp);
    // Nt and alpha have no profile that a layer number alone can select, and layers 7 and -1 lie
    // outside the cell. Both cases give a null pointer, which callers must test for.
    EXPECT_EQ(SelectGradingProfile(0, QUANTITY_NT), nullptr);
    EXPECT_EQ(SelectGradingProfile(0, QUANTITY_ALPHA), nullptr);
    EXPECT_EQ(SelectGradingProfile(7, QUANTITY_EG), nullptr);
    EXPECT_EQ(SelectGradingProfile(-1, QUANTITY_EG), nullptr);
}

TEST(Profile, CopyLayerIsDeep) {
    auto src = std::make_unique<LayerParameters>();
    InitialiseLayerParameters(src.get(), 1, 0);
    src->srh[0][0].Nt.law = LAW_TABLE;
    src->srh[0][0].Nt.xlist = {0.0, 1.0};
    src->srh[0][0].Nt.ylist = {1.0, 2.0};
    src->srh[0][0].Nt.nf = 2;
    AllocateOpticalCaptureProperties(&src->srh[0][0].optCaptHoles, 3);
    auto dst = std::make_unique<LayerParameters>();
    CopyLayer(*dst, *src);
    // The source is destroyed before the copy is read, so a table or optical data still shared
    // with it would not survive to the checks.
    src.reset();
    EXPECT_EQ(dst->srh[0][0].Nt.nf, 2);
    EXPECT_DOUBLE_EQ(dst->srh[0][0].Nt.ylist[1], 2.0);
    EXPECT_EQ(dst->srh[0][0].optCaptHoles.sigmas.size(), 3u);
}

TEST(Profile, QuantityTable) {
    ASSERT_NE(FindGradingQuantity(QUANTITY_MU_N), nullptr);
    EXPECT_DOUBLE_EQ(FindGradingQuantity(QUANTITY_MU_N)->siToDisplay, 1e4);
    // \xB3 is the superscript three as a single Latin-1 byte, so the unit is not UTF-8 text and
    // must be compared byte for byte.
    EXPECT_STREQ(FindGradingQuantity(QUANTITY_KRAD)->unit, "cm\xB3/s");
    EXPECT_DOUBLE_EQ(FindGradingQuantity(QUANTITY_ALPHA)->siToDisplay, 0.01);
    EXPECT_EQ(FindGradingQuantity(27), nullptr);
}
