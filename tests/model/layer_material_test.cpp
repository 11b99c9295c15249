// Layer, material, contact and model-table behaviour.
#include <gtest/gtest.h>

#include <memory>

#include "model/cell.h"
#include "model/energy_distribution.h"
#include "model/models.h"

// Only side -1 is the left contact; 1, 0 and 2 all fall into the right-hand case. The two contacts
// mirror each other: the left has Sn 1e3 and Sp 1e5, the right has them swapped.
TEST(Contact, AnySideButLeftGivesRightVelocities) {
    for (int side : {1, 0, 2}) {
        ContactParameters c;
        InitialiseContactParameters(&c, side);
        EXPECT_DOUBLE_EQ(c.Sn, 1e5) << side;
        EXPECT_DOUBLE_EQ(c.Sp, 1e3) << side;
    }
    ContactParameters left;
    left.dopingType = -1;
    InitialiseContactParameters(&left, -1);
    EXPECT_DOUBLE_EQ(left.Sn, 1e3);
    EXPECT_DOUBLE_EQ(left.Sp, 1e5);
    EXPECT_EQ(left.dopingType, -1);  // kept
}

TEST(Layer, InitialisedLayer) {
    auto layer = std::make_unique<LayerParameters>();
    layer->name = "old";
    layer->srhteller = 3;
    // temppaneltype is a global table with the layer index first. Initialising layer 5 must also
    // clear the entry in row 5, or the old panel choice would outlive the layer it was made for.
    temppaneltype[5][2] = 1;
    InitialiseLayerParameters(layer.get(), 5, 0);
    EXPECT_EQ(layer->srhteller, 0);
    EXPECT_TRUE(layer->name.empty());
    EXPECT_EQ(layer->newLayer, 0);
    EXPECT_EQ(layer->layernumber, 5);
    EXPECT_EQ(temppaneltype[5][2], 0);
    // The composition of a new layer runs from 0 for pure A to 1 for pure B, unlike a profile that
    // has the same value at both ends.
    EXPECT_DOUBLE_EQ(layer->composition.pureA, 0.0);
    EXPECT_DOUBLE_EQ(layer->composition.pureB, 1.0);
    EXPECT_EQ(layer->composition.quantity, QUANTITY_COMPOSITION);
    EXPECT_EQ(layer->composition.layer, 5);
    // Profiles carry their own copy of the layer thickness, so the 2e-6 default has to turn up in
    // the composition and in each material profile, not just in material.d.
    EXPECT_DOUBLE_EQ(layer->composition.thickness, 2e-6);
    EXPECT_EQ(layer->metadefect[0].layernumber, 5);
    EXPECT_EQ(layer->metadefect[1].transitionnumber, 1);
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) {
        EXPECT_EQ(MaterialProfile(layer->material, i)->layer, 5);
        EXPECT_DOUBLE_EQ(MaterialProfile(layer->material, i)->thickness, 2e-6);
    }
    // All slots are checked although srhteller is 0: the numbering and the quantity must already
    // be right in levels that are not in use yet.
    for (int k = 0; k < MAX_NUM_DEFECTS; ++k)
        for (int j = 0; j < MAX_NUM_LEVELS; ++j) {
            const auto& level = layer->srh[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
            EXPECT_EQ(level.layernumber, 5);
            EXPECT_EQ(level.defectnumber, k);
            EXPECT_EQ(level.Nt.quantity, QUANTITY_NT);
        }
}

// The level profiles receive the thickness the layer had before its material was reset;
// the unit conversions bring them in step.
TEST(Layer, LevelProfilesTakeThePreviousThickness) {
    auto layer = std::make_unique<LayerParameters>();
    InitialiseLayerParameters(layer.get(), 1, 0);
    // The first pass copies the thickness of the fresh layer, 0, into the levels and only then
    // sets material.d to 2e-6. The second pass does the same with 7e-7. If the material were reset
    // first, both checks would read 2e-6.
    EXPECT_DOUBLE_EQ(layer->srh[3][2].Nt.thickness, 0.0);
    layer->material.d = 7e-7;
    InitialiseLayerParameters(layer.get(), 1, 0);
    EXPECT_DOUBLE_EQ(layer->srh[3][2].Nt.thickness, 7e-7);
    EXPECT_DOUBLE_EQ(layer->material.d, 2e-6);
    EXPECT_EQ(layer->srh[3][2].Nt.layer, 1);
}

// MAX_NUM_LAYERS is one past the last valid index. The layer itself still records the number it
// was given; only the write to the global table indexed by layer is left out.
TEST(Layer, OutOfRangeIndexWritesNoEditorState) {
    auto layer = std::make_unique<LayerParameters>();
    InitialiseLayerParameters(layer.get(), MAX_NUM_LAYERS, 1);  // must not write past the table
    EXPECT_EQ(layer->layernumber, MAX_NUM_LAYERS);
}

TEST(Layer, MakeUniform) {
    Profile p;
    p.pureA = 1.0;
    p.pureB = 2.0;
    p.left = 3.0;
    p.right = 4.0;
    // A selector other than 0 or 1 leaves both ends as they were.
    for (int which : {2, -1}) {
        Profile q = p;
        MakeUniform(&q, which);
        EXPECT_DOUBLE_EQ(q.left, 3.0);
        EXPECT_DOUBLE_EQ(q.right, 4.0);
    }
    Profile a = p;
    // Selector 0 copies pureA to both ends, so left 3 and right 4 both become 1; selector 1 does
    // the same with pureB and gives 2.
    MakeUniform(&a, 0);
    EXPECT_DOUBLE_EQ(a.left, 1.0);
    EXPECT_DOUBLE_EQ(a.right, 1.0);
    Profile b = p;
    MakeUniform(&b, 1);
    EXPECT_DOUBLE_EQ(b.left, 2.0);
    EXPECT_DOUBLE_EQ(b.right, 2.0);
}

TEST(Layer, ThicknessReachesOnlyLevelsInUse) {
    auto layer = std::make_unique<LayerParameters>();
    InitialiseLayerParameters(layer.get(), 2, 0);
    // srhteller limits the defects, and the level count is read from level 0 of each defect. With
    // 2 defects of 1 and 3 levels, the update reaches (0,0), (1,0), (1,1) and (1,2) and nothing
    // else.
    layer->srhteller = 2;
    layer->srh[0][0].numberoflevels = 1;
    layer->srh[1][0].numberoflevels = 3;
    // Initialisation gave all levels the same thickness, so the value of one unused level serves
    // as the reference for every level that must stay unchanged.
    const double before = layer->srh[6][0].Nt.thickness;
    layer->material.d = 5e-7;
    UpdateThicknessInProfiles_Layer(layer.get());
    auto thickness = [&](int k, int j) {
        return layer->srh[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)].Nt.thickness;
    };
    EXPECT_DOUBLE_EQ(thickness(0, 0), 5e-7);
    EXPECT_DOUBLE_EQ(thickness(0, 1), before);
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(thickness(1, j), 5e-7);
    EXPECT_DOUBLE_EQ(thickness(1, 3), before);
    for (int k = 2; k < MAX_NUM_DEFECTS; ++k) EXPECT_DOUBLE_EQ(thickness(k, 0), before);
    // The composition, the absorption grading and the transition profiles follow the new thickness
    // whatever the defect and level counts are.
    EXPECT_DOUBLE_EQ(layer->composition.thickness, 5e-7);
    EXPECT_DOUBLE_EQ(layer->material.absorption.absorptiongrading.thickness, 5e-7);
    EXPECT_DOUBLE_EQ(layer->metadefect[1].NtProfile.thickness, 5e-7);
}

TEST(Layer, CountsBeyondCapacityStayInBounds) {
    auto layer = std::make_unique<LayerParameters>();
    InitialiseLayerParameters(layer.get(), 0, 0);
    // Both counts exceed the arrays. The update has to stop at the capacity, yet still treat the
    // slots below it as in use, which is why defect 6 and level 3 are expected to change.
    layer->srhteller = 40;
    layer->srh[0][0].numberoflevels = 9;
    layer->material.d = 1e-6;
    UpdateThicknessInProfiles_Layer(layer.get());
    EXPECT_DOUBLE_EQ(layer->srh[6][0].Nt.thickness, 1e-6);
    EXPECT_DOUBLE_EQ(layer->srh[0][3].Nt.thickness, 1e-6);
}

TEST(Layer, FunctionalLayerTexts) {
    EXPECT_STREQ(FunctionalLayerText(0), "physical layer");
    EXPECT_STREQ(FunctionalLayerText(3), "interlayer: electro-optical");
    EXPECT_STREQ(FunctionalLayerText(12), "contact layer: electrical");
    // Code 5 names no functional layer and falls back to the same text as code 0.
    EXPECT_STREQ(FunctionalLayerText(5), "physical layer");
}

// The last argument decides about the name alone: with 0 the name stays while the thickness still
// goes from 1.0 back to 2e-6, and with 1 the name is emptied too.
TEST(Material, ClearnameZeroKeepsName) {
    auto m = std::make_unique<MaterialParameters>();
    m->materialname = "CdTe";
    m->d = 1.0;
    InitialiseMaterialParameters(m.get(), 0, 0);
    EXPECT_EQ(m->materialname, "CdTe");
    EXPECT_DOUBLE_EQ(m->d, 2e-6);
    InitialiseMaterialParameters(m.get(), 0, 1);
    EXPECT_TRUE(m->materialname.empty());
}

TEST(Material, ProfilesBackToUniform) {
    auto m = std::make_unique<MaterialParameters>();
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) {
        Profile& p = *MaterialProfile(*m, i);
        p.law = LAW_FROM_FILE;
        p.gradingfile = "a.grad";
        p.dependence = DEPENDENCE_POSITION;
    }
    // The absorption grading is not one of the profiles that MaterialProfile walks through, and
    // its file name must survive the reset that empties theirs.
    m->absorption.absorptiongrading.gradingfile = "keep.grad";
    InitialiseMaterialParameters(m.get(), 3, 1);
    // The expected quantity for each profile index. The order is not numerical: index 0 holds 11
    // and index 1 holds 10. The list covers 10 to 26 without 21, which is QUANTITY_NT and belongs
    // to the defects. A change in the order of the profiles has to be followed here.
    const int quantities[] = {11, 10, 12, 13, 14, 19, 20, 17, 18, 25, 26, 15, 16, 22, 23, 24};
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) {
        const Profile& p = *MaterialProfile(*m, i);
        EXPECT_EQ(p.law, LAW_UNIFORM);
        EXPECT_TRUE(p.gradingfile.empty());
        EXPECT_EQ(p.quantity, quantities[i]);
    }
    // Of the three dependences checked, those of the two doping profiles go back to uniform, while
    // chi keeps the position dependence set above.
    EXPECT_EQ(m->Nd.dependence, DEPENDENCE_UNIFORM);
    EXPECT_EQ(m->Na.dependence, DEPENDENCE_UNIFORM);
    EXPECT_EQ(m->chi.dependence, DEPENDENCE_POSITION);  // kept
    EXPECT_EQ(m->absorption.absorptiongrading.gradingfile, "keep.grad");
}

TEST(Material, AbsorptionModelsOfTheLayer) {
    auto m = std::make_unique<MaterialParameters>();
    InitialiseMaterialParameters(m.get(), 4, 1);
    const AbsorptionModel& a = m->absorption.absorptionmodelA;
    const AbsorptionModel& b = m->absorption.absorptionmodelB;
    EXPECT_EQ(a.layer, 4);
    EXPECT_EQ(b.layer, 4);
    EXPECT_EQ(a.material, 0);
    EXPECT_EQ(b.material, 1);
    for (int k = 0; k < NUMBER_OF_ABSORPTION_SUBMODELS; ++k) {
        // Submodels are numbered from 61 in array order, and 63 is the one switched on by default.
        // It sits at index 2, which is why the default value is read from there afterwards.
        const int number = 61 + k;
        EXPECT_EQ(a.submodels[static_cast<std::size_t>(k)].modelnumber, number);
        EXPECT_EQ(a.submodels[static_cast<std::size_t>(k)].inuse, number == 63 ? 1 : 0);
        EXPECT_EQ(b.submodels[static_cast<std::size_t>(k)].inuse, number == 63 ? 1 : 0);
    }
    EXPECT_DOUBLE_EQ(a.submodels[2].values[0], 1e5);
}

// Initialising a material also writes to the global model table. In its absorption entries the
// values and the in-use flag go back to the defaults, while npointsmade and bisparameter keep what
// was set, and entries of another kind are left alone.
TEST(Material, InitialisationRestoresAbsorptionEntries) {
    InitialiseModelParameters();
    ModelParameters& sqrtLaw = ActualModelParameters[14];
    sqrtLaw.values[0] = 3.0;
    sqrtLaw.values[1] = 4.0;
    sqrtLaw.inuse = 0;
    sqrtLaw.npointsmade = 77;
    sqrtLaw.bisparameter[0] = 1;
    ActualModelParameters[17].inuse = 1;
    ActualModelParameters[0].values[0] = 5.0;  // a generation entry is not restored
    auto m = std::make_unique<MaterialParameters>();
    InitialiseMaterialParameters(m.get(), 0, 1);
    EXPECT_DOUBLE_EQ(sqrtLaw.values[0], 1e5);
    EXPECT_DOUBLE_EQ(sqrtLaw.values[1], 0.0);
    EXPECT_EQ(sqrtLaw.inuse, 1);
    EXPECT_EQ(sqrtLaw.npointsmade, 77);
    EXPECT_EQ(sqrtLaw.bisparameter[0], 1);
    EXPECT_EQ(ActualModelParameters[17].inuse, 0);
    EXPECT_DOUBLE_EQ(ActualModelParameters[0].values[0], 5.0);
    // The table is global, so the 5.0 and the other leftovers are removed before another test
    // reads it.
    InitialiseModelParameters();
}

TEST(Models, LookupByNumber) {
    InitialiseModelParameters();
    auto indexOf = [](int number) {
        for (int i = 0; i < NUMBER_OF_MODELS; ++i)
            if (ActualModelParameters[i].modelnumber == number) return i;
        return -1;
    };
    // Model 44 stands after model 45 in the table, so an index cannot be worked out from the model
    // number and has to be searched for.
    EXPECT_EQ(indexOf(44), 11);
    EXPECT_EQ(indexOf(45), 10);
    int spectra = 0, generations = 0, absorption = 0;
    for (const ModelParameters& m : ActualModelParameters) {
        spectra += m.kind == MODELKIND_SPECTRUM;
        generations += m.kind == MODELKIND_GENERATION;
        absorption += m.kind == MODELKIND_ABSORPTION;
    }
    EXPECT_EQ(spectra, 5);
    EXPECT_EQ(generations, 7);
    EXPECT_EQ(absorption, 6);
}

// Peak-to-total ratio from the distribution's formula.
TEST(EnergyDistributionRecord, PeakToTotal) {
    // Expected values: 1 for a single energy, 1/Ekar for the uniform and the two tail
    // distributions (1/0.2 = 5, 1/0.05 = 20, 1/0.025 = 40), and 1/(sqrt(pi) Ekar) for the
    // Gaussian.
    struct Case {
        int type;
        double Ekar;
        double expected;
    };
    const double sqrtPi = 1.7724538509055159;
    const Case cases[] = {{ENERGYDISTR_SINGLE, 0.1, 1.0},
                          {ENERGYDISTR_UNIFORM, 0.2, 5.0},
                          {ENERGYDISTR_GAUSS, 0.1, 1.0 / (sqrtPi * 0.1)},
                          {ENERGYDISTR_CBTAIL, 0.05, 20.0},
                          {ENERGYDISTR_VBTAIL, 0.025, 40.0}};
    for (const Case& c : cases) {
        EnergyDistribution e;
        e.type = c.type;
        e.Ekar = c.Ekar;
        // No distribution can give a negative ratio, so a type that is passed over cannot match by
        // chance.
        e.peaktototal = -1.0;
        DeterminePeakToTotal(&e);
        EXPECT_NEAR(e.peaktototal, c.expected, 1e-12 * c.expected) << c.type;
    }
    EnergyDistribution g;
    g.type = ENERGYDISTR_GAUSS;
    g.Ekar = 0.1;
    DeterminePeakToTotal(&g);
    EXPECT_NEAR(g.peaktototal, 5.6419, 5e-5);
    EnergyDistribution other;
    // Type 5 matches no known distribution, and the ratio already stored must then stay.
    other.type = 5;
    other.peaktototal = 0.3;
    DeterminePeakToTotal(&other);
    EXPECT_DOUBLE_EQ(other.peaktototal, 0.3);
}

TEST(Material, ProfileOfEachQuantity) {
    auto m = std::make_unique<MaterialParameters>();
    InitialiseMaterialParameters(m.get(), 0, 1);
    for (int q = 10; q <= 26; ++q) {
        Profile* p = MaterialProfileOfQuantity(*m, q);
        if (q == QUANTITY_NT) {
            EXPECT_EQ(p, nullptr);
        } else {
            // ASSERT ends the test here on a null pointer, because the next line dereferences it.
            ASSERT_NE(p, nullptr) << q;
            EXPECT_EQ(p->quantity, q);
        }
    }
    for (int q : {-1, 0, 9, 27, 30}) EXPECT_EQ(MaterialProfileOfQuantity(*m, q), nullptr) << q;
}

TEST(Metastable, InitialiserKeepsTransitionNumberAndProfileBookkeeping) {
    MetaStableDefectParameters t;
    t.transitionnumber = 1;
    t.allowmeta = 1;
    // Each entry is the opposite of the expected default, so all five must be written for the
    // comparison to hold.
    t.Eactderived = {1, 1, 0, 1, 0};
    // Thickness and layer are bookkeeping of the profile and must come through, whereas law and
    // dependence are settings and go back to their defaults.
    t.NtProfile.thickness = 3e-6;
    t.NtProfile.layer = 4;
    t.NtProfile.law = LAW_LINEAR;
    t.NtProfile.dependence = DEPENDENCE_POSITION;
    InitialiseMetaStableDefectParameters(&t, 4);
    EXPECT_EQ(t.transitionnumber, 1);
    EXPECT_EQ(t.layernumber, 4);
    EXPECT_EQ(t.allowmeta, 0);
    const std::array<std::int8_t, 5> derived{0, 0, 1, 0, 1};  // TR, EC, EE, HC, HE
    EXPECT_EQ(t.Eactderived, derived);
    EXPECT_EQ(t.NtProfile.law, LAW_UNIFORM);
    EXPECT_EQ(t.NtProfile.dependence, DEPENDENCE_COMPOSITION);
    EXPECT_DOUBLE_EQ(t.NtProfile.thickness, 3e-6);
    EXPECT_EQ(t.NtProfile.layer, 4);
}
