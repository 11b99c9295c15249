// Shared set-up of the material-file tests: the definition-file test state, a scratch directory of
// this test and process holding the absorption and materials directories, a layer under edit
// with every kind of line a material file holds, and digests of a layer.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/comment_header_panel.h"
#include "model/directories.h"
#include "model/edit_buffers.h"
#include "model/layer.h"
#include "problemfiles/material_file.h"
#include "tests/model/calcset_digest.h"
#include "tests/problemfiles/definition_fixture.h"

namespace mattest {

namespace fs = std::filesystem;

// Values are taken by position, and the list must hold seven of them in the order pureA, pureB,
// par3, par4, par5, left, right. So {1.0, 1.6, 1.0, 1.0, 1.0, 1.0, 1.6} gives pure values 1.0 and
// 1.6 and the same two at the left and right ends.
inline void SetProfile(Profile& p, std::initializer_list<double> values, int law, int dependence) {
    const double* v = values.begin();
    p.pureA = v[0], p.pureB = v[1], p.par3 = v[2], p.par4 = v[3], p.par5 = v[4], p.left = v[5], p.right = v[6];
    p.law = law;
    p.dependence = dependence;
}
// The value goes into both pure materials and both ends, so code that looks at one side or one end
// finds the same number.
inline void Uniform(Profile& p, double v) {
    SetProfile(p, {v, v, 1.0, 1.0, 1.0, v, v}, LAW_UNIFORM, DEPENDENCE_UNIFORM);
}

// The layer of the golden file (display units): both materials, a thickness, doping, one defect
// with two levels and electron capture on level 1, and transition 0.
inline void BuildGoldenLayer(LayerParameters& layer) {
    InitialiseLayerParameters(&layer, 0, 0);
    layer.name = "CIGS";
    MaterialParameters& m = layer.material;
    m.materialname = "CIGS";
    m.d = 2.5;
    // Composition runs from 0 at the left to 1 at the right. A property graded linearly in
    // composition thus has its pure A value at the left end and its pure B value at the right, as
    // Eg does below.
    SetProfile(layer.composition, {0.0, 1.0, 1.0, 1.0, 1.0, 0.0, 1.0}, LAW_LINEAR, DEPENDENCE_POSITION);
    Uniform(m.v_th_n, 1e7);
    Uniform(m.v_th_p, 1e7);
    Uniform(m.eps, 13.6);
    Uniform(m.chi, 4.5);
    SetProfile(m.Eg, {1.0, 1.6, 1.0, 1.0, 1.0, 1.0, 1.6}, LAW_LINEAR, DEPENDENCE_COMPOSITION);
    Uniform(m.Nc, 2.2e18);
    Uniform(m.Nv, 1.8e19);
    Uniform(m.mu_n, 100.0);
    Uniform(m.mu_p, 25.0);
    Uniform(m.Nd, 1e16);
    // Graded in position, so the ends 1e16 and 3e16 differ from the pure values, both 2e16. A
    // mix-up of ends and pure values would change the saved bytes.
    SetProfile(m.Na, {2e16, 2e16, 1.0, 1.0, 1.0, 1e16, 3e16}, LAW_LINEAR, DEPENDENCE_POSITION);
    m.TunnelingInLayer = 0;
    Uniform(m.Massn, 1.0);
    Uniform(m.Massp, 1.0);
    Uniform(m.K_rad, 1e-10);
    Uniform(m.c_n_auger, 1e-30);
    Uniform(m.c_p_auger, 1e-30);
    LayerAbsorption& a = m.absorption;
    // The two wavelengths match the gaps above: 1240 / 1.0 = 1240 nm for pure A and 1240 / 1.6 =
    // 775 nm for pure B.
    SetProfile(a.absorptiongrading, {1240.0, 775.0, 250.0, 250.0, 0.0, 1240.0, 775.0}, LAW_ALPHA_INTERPOLATION,
               DEPENDENCE_COMPOSITION);
    a.absorptionsourceA = a.absorptionsourceB = 1;
    a.absorptionfileA = "a.abs";
    a.absorptionfileB = "b.abs";
    a.traditionalA_pureA = a.traditionalB_pureA = a.traditionalA_pureB = a.traditionalB_pureB = 0.0;

    layer.srhteller = 1;
    auto& levels = layer.srh[0];
    // Levels past the two in use are filled as well, because FileFields digests every level of a
    // defect and not just the first numberoflevels.
    for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
        BulkRecombinationParameters& l = levels[static_cast<std::size_t>(k)];
        l.defecttype = DEFTYPE_DOUBLEACCEPTOR;
        l.numberoflevels = 2;
        l.energydistribution.type = ENERGYDISTR_SINGLE;
        l.energydistribution.reference = 2;
        l.energydistribution.Ekar = 0.1;
        Uniform(l.Nt, 1e14);
    }
    levels[0].aard = DEFLEVTYPE_0_MIN;
    levels[1].aard = DEFLEVTYPE_MIN_2MIN;
    levels[0].sigma_n = 1e-15, levels[1].sigma_n = 2e-15;
    levels[0].sigma_p = 3e-15, levels[1].sigma_p = 4e-15;
    levels[0].energydistribution.Et = 0.5, levels[1].energydistribution.Et = 0.3;
    levels[0].optCaptElectrons.enabled = 1;
    levels[0].optCaptElectrons.filename = "e1.opt";
    // The link between defect and transition is held at both ends: this level points to transition
    // 0 in role 0, the donor, and DonorDefect below points back to defect 0. Change them together.
    levels[0].metaTransition = 0;
    levels[0].metaRole = 0;

    MetaStableDefectParameters& t = layer.metadefect[0];
    t.allowmeta = 1;
    Uniform(t.NtProfile, 1e15);
    // Must follow Uniform, which sets the dependence to DEPENDENCE_UNIFORM.
    t.NtProfile.dependence = DEPENDENCE_POSITION;
    t.DonorDefect = 0;
    t.AcceptorDefect = -1;
    t.donorchargestate = 1;
    t.phononfrequency = 1e13;
    t.metastabilitytype = 0, t.electronprocess = 1, t.holeprocess = 0;
    t.Eactderived = {0, 1, 0, 0, 0};
    t.sigma_acc_n = 1e-16, t.sigma_acc_p = 2e-16, t.sigma_don_n = 3e-16, t.sigma_don_p = 4e-16;
    t.Eact_EE = 0.2, t.Eact_HC = 0.3, t.Eact_EC = 0.4, t.Eact_HE = 0.5, t.Eact_TR = 0.6;
    t.referencelevel = 0;
    t.initialacceptorconfiguration = 0.25;
}

// What a material file carries of a layer, as bytes.
inline std::string FileFields(const LayerParameters& layer) {
    // The round-trip tests compare these bytes, so a field left out here can be lost in a save or
    // reload without those comparisons failing. A field added to the file format should be added
    // here too.
    calcset_test::Digest d;
    auto profile = [&](const Profile& p) {
        d.add(p.law), d.add(p.dependence);
        for (double v : {p.pureA, p.pureB, p.par3, p.par4, p.par5, p.left, p.right}) d.add(v);
    };
    const MaterialParameters& m = layer.material;
    d.add(layer.name), d.add(m.materialname), d.add(m.d), d.add(m.TunnelingInLayer);
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) profile(*MaterialProfile(m, i));
    const LayerAbsorption& a = m.absorption;
    profile(a.absorptiongrading);
    for (double v : {a.traditionalA_pureA, a.traditionalB_pureA, a.traditionalA_pureB, a.traditionalB_pureB}) d.add(v);
    d.add(a.absorptionsourceA), d.add(a.absorptionsourceB), d.add(a.absorptionfileA), d.add(a.absorptionfileB);
    // The models are written only for a pure material described by one.
    if (a.absorptionsourceA == 0) d.add(a.absorptionmodelA);
    if (a.absorptionsourceB == 0) d.add(a.absorptionmodelB);
    // The count goes in before the defects, and the loop stops at it, so whatever is stored in
    // unused defect places does not make two layers differ.
    d.add(layer.srhteller);
    for (int i = 0; i < layer.srhteller; ++i)
        for (const BulkRecombinationParameters& l : layer.srh[static_cast<std::size_t>(i)]) {
            d.add(l.defecttype), d.add(l.numberoflevels), d.add(l.aard), d.add(l.sigma_n), d.add(l.sigma_p);
            const EnergyDistribution& e = l.energydistribution;
            d.add(e.type), d.add(e.reference), d.add(e.Ekar), d.add(e.Et), d.add(e.useEcor), d.add(e.Ecor),
                d.add(e.degeneracyOne);
            profile(l.Nt);
            for (const OpticalCaptureProperties* o : {&l.optCaptElectrons, &l.optCaptHoles}) {
                d.add(o->enabled), d.add(o->filename), d.add(o->fromModel);
                for (double v : {o->n, o->mEff, o->Eeff, o->Emax}) d.add(v);
            }
            d.add(l.metaTransition), d.add(l.metaRole);
        }
    for (const MetaStableDefectParameters& t : layer.metadefect) {
        d.add(t.allowmeta);
        // A transition that is switched off counts by its flag alone; values left in its other
        // fields do not matter.
        if (t.allowmeta == 0) continue;
        profile(t.NtProfile);
        d.add(t.DonorDefect), d.add(t.AcceptorDefect), d.add(t.donorchargestate), d.add(t.phononfrequency);
        d.add(t.metastabilitytype), d.add(t.electronprocess), d.add(t.holeprocess), d.add(t.Eactderived);
        for (double v : {t.sigma_acc_n, t.sigma_acc_p, t.sigma_don_n, t.sigma_don_p, t.Eact_EE, t.Eact_HC, t.Eact_EC,
                         t.Eact_HE, t.Eact_TR, t.initialacceptorconfiguration})
            d.add(v);
        d.add(t.referencelevel);
    }
    return d.bytes();
}

// Digests the layer as a whole, where FileFields takes just what the file carries. It suits tests
// in which nothing at all may change, such as a refused load.
inline std::string Whole(const LayerParameters& layer) {
    calcset_test::Digest d;
    d.add(layer);
    return d.bytes();
}

class MaterialFileTest : public deftest::DefinitionFileTest {
protected:
    void SetUp() override {
        deftest::DefinitionFileTest::SetUp();
        // Removes the directory that dir_ names after the base set-up, while its path is still
        // known; the next statement points dir_ elsewhere.
        fs::remove_all(dir_);
        // The test name and process number keep tests that run at the same time in separate
        // processes out of each other's files.
        dir_ = fs::temp_directory_path() /
               ("veldo_mat_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "absorption");
        fs::create_directories(dir_ / "materials");
        // The directories are globals that outlive the test. Their values are kept before being
        // replaced and put back in TearDown, or later tests would look for files in this test's
        // directory.
        absorptionDirectory_ = VELDO_ABSORPTION_DIRECTORY;
        materialsDirectory_ = VELDO_MATERIALS_DIRECTORY;
        VELDO_ABSORPTION_DIRECTORY = (dir_ / "absorption").string();
        VELDO_MATERIALS_DIRECTORY = (dir_ / "materials").string();
        IPV_Mode = 0;
        Generation_Mode = 0;
        InitialiseLayerParameters(&current_layer, 0, 0);
    }
    void TearDown() override {
        VELDO_ABSORPTION_DIRECTORY = absorptionDirectory_;
        VELDO_MATERIALS_DIRECTORY = materialsDirectory_;
        deftest::DefinitionFileTest::TearDown();
    }
    std::string Absorption(const std::string& name) const { return (dir_ / "absorption" / name).string(); }
    // Saves current_layer into `name` of the scratch directory, without the comment header.
    std::string Save(const std::string& name, int choice, double y, int thickness, int doping, int defects) {
        const std::string path = PathOf(name);
        const int file = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE, ui::FILE_ASCII);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // stand in a function that returns a string.
        EXPECT_GE(file, 0);
        EXPECT_EQ(SaveMaterialInFile(file, 0, choice, y, thickness, doping, defects, name), 0);
        ui::CloseFile(file);
        return deftest::ReadBytes(path);
    }
    // Each call overwrites the same load.material. The reader's result is returned unchecked, so a
    // caller can expect 0 or a refusal; the thickness, doping and defect options are on unless
    // given.
    int LoadText(const std::string& text, int choice, LayerParameters& layer, int thickness = 1, int doping = 1,
                 int defects = 1) {
        deftest::WriteBytes(dir_ / "load.material", text);
        return ReadMaterialFromFile(PathOf("load.material"), choice, &layer, thickness, doping, defects);
    }

    std::string absorptionDirectory_;
    std::string materialsDirectory_;
};

}  // namespace mattest
