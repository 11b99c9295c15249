// Material properties on the nodes of a mesh: temperature laws and units, composition grading,
// band-edge terms, doping by position, defect densities, grading files placed with the cell being
// calculated, and properties the solver cannot use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/defaults.h"
#include "model/recombination_data.h"
#include "tests/grading/grading_dir_fixture.h"
#include "tests/model/calcset_fixture.h"

namespace {

using calcset_test::Material;

// Value of kT in eV at 300 K that the expected numbers are built with. The exact comparisons below
// hold only if the calculation uses this same rounded figure; the 600 K test uses twice it,
// 0.0518.
constexpr double KT300 = 0.0259;

// A test calls cell() first, then edits the profiles in input, then calls build(), which scales
// input into calc and lays out the mesh, and finally runs the evaluation on cv. An edit made to
// input after build() comes too late for calc; a test that needs the node positions first changes
// the profile copies in calc instead.
class MeshProperties : public gradingtest::GradingDirTest {
protected:
    void SetUp() override {
        GradingDirTest::SetUp();
        input = calcset_test::EmptyInput();
        calc = std::make_unique<CalculationParameters>();
        cv = std::make_unique<CalculationVariables>();
    }

    // Layers of the given materials (thicknesses in m), each uniform, left contact at 4.5 eV.
    void cell(const std::vector<Material>& layers) {
        CellDefinition& c = input->cellParas;
        c.numberoflayers = static_cast<int>(layers.size());
        for (std::size_t l = 0; l < layers.size(); ++l) {
            c.layer[l].newLayer = 0;
            calcset_test::SetMaterial(c.layer[l], layers[l]);
            // Uniform is applied to all five profiles before the loop below puts 1e-30 into three
            // of them. With the two loops swapped, the 1.0 would overwrite the small coefficients.
            for (Profile* p : {&c.layer[l].material.Massn, &c.layer[l].material.Massp, &c.layer[l].material.K_rad,
                               &c.layer[l].material.c_n_auger, &c.layer[l].material.c_p_auger})
                calcset_test::Uniform(*p, 1.0);
            for (Profile* p :
                 {&c.layer[l].material.K_rad, &c.layer[l].material.c_n_auger, &c.layer[l].material.c_p_auger})
                p->pureA = p->left = p->right = 1e-30;
            calcset_test::Uniform(c.layer[l].composition, 0.0);
            c.layer[l].composition.thickness = layers[l].d;
            // Layer indices count from 0 here, while the messages count from 1: layer(1) is
            // reported as "Layer 2".
            for (int q = 0; q < NUMBER_OF_MATERIAL_PROFILES; ++q)
                MaterialProfile(c.layer[l].material, q)->layer = static_cast<int>(l);
            c.layer[l].composition.layer = static_cast<int>(l);
        }
        c.leftContact.Fi_m = 4.5;
    }

    // Scales the input at temperature T and gives the state a mesh of `perLayer` equally spaced
    // nodes per layer, the interfaces carried by two nodes.
    void build(double T = 300.0, int perLayer = 51) {
        // An ASSERT in a helper leaves just the helper, not the test. That is why callers wrap
        // build() in ASSERT_NO_FATAL_FAILURE; without it a failed scaling would go on to an
        // unfinished mesh.
        ASSERT_EQ(0, parameterset1_to_3(input.get(), calc.get(), T, nullptr, 0));
        cv->calcParas = calc.get();
        MeshData& mesh = cv->mesh;
        const int layers = calc->numberoflayers;
        mesh.numberOfLayers = layers;
        int next = 0;
        double start = 0.0;
        // Both bounds of a layer are inclusive. Two layers of 51 nodes take nodes 0 to 50 and 51
        // to 101, so N is 102, and nodes 50 and 51 share the interface position, one with the
        // properties of each side. perLayer must be at least 2, since the spacing divides by
        // perLayer - 1.
        for (int l = 0; l < layers; ++l) {
            const double d = input->cellParas.layer[static_cast<std::size_t>(l)].material.d * 1e6;
            mesh.firstPoint[static_cast<std::size_t>(l)] = next;
            mesh.lastPoint[static_cast<std::size_t>(l)] = next + perLayer - 1;
            mesh.pointsInLayer[static_cast<std::size_t>(l)] = perLayer;
            for (int k = 0; k < perLayer; ++k)
                mesh.x_um[static_cast<std::size_t>(next + k)] = start + d * k / (perLayer - 1);
            start += d;
            next += perLayer;
        }
        mesh.N = next;
        // The same positions are kept in three units: um in x_um, m in x_m, and the solver's
        // length unit in x. They must agree, so the last two are derived from the first.
        for (int k = 0; k < mesh.N; ++k) {
            mesh.x_m[static_cast<std::size_t>(k)] = 1e-6 * mesh.x_um[static_cast<std::size_t>(k)];
            mesh.x[static_cast<std::size_t>(k)] = mesh.x_m[static_cast<std::size_t>(k)] / schaal.length;
        }
    }

    // The edit copy: two layers of 1 um each.
    static void editCopyOfTwoLayersOfOneMicron() {
        // Thickness is in um in this global copy, whereas the input the tests calculate with holds
        // metres. The 1 um layers are chosen to differ from the 0.5 um first layer of the
        // calculated cell, so that positions taken from the wrong cell show up.
        current_cell.numberoflayers = 2;
        current_cell.layer[0].material.d = 1.0;
        current_cell.layer[1].material.d = 1.0;
    }

    LayerParameters& layer(int l) { return input->cellParas.layer[static_cast<std::size_t>(l)]; }
    int first(int l) const { return cv->mesh.firstPoint[static_cast<std::size_t>(l)]; }
    int last(int l) const { return cv->mesh.lastPoint[static_cast<std::size_t>(l)]; }
    double x(int k) const { return cv->mesh.x_um[static_cast<std::size_t>(k)]; }

    // Every array the evaluation writes holds a number at every node.
    void expectFinite() const {
        const CalculationParameters& c = *calc;
        // The list holds pointers, so the arrays are read in place and not copied. The check stops
        // at the first bad node and ignores entries beyond the mesh.
        for (const auto* a : {&c.Eg_x,   &c.Chi_x,  &c.Eps_x,    &c.Dn_x,   &c.Dp_x,   &c.NC_x,      &c.NV_x,
                              &c.vthn_x, &c.vthp_x, &c.Radrec_x, &c.Augn_x, &c.Augp_x, &c.Massn_x,   &c.Massp_x,
                              &c.NA_x,   &c.ND_x,   &c.Ndop_x,   &c.n0_x,   &c.p0_x,   &c.Ecshift_x, &c.Evshift_x})
            for (int k = 0; k < cv->mesh.N; ++k)
                ASSERT_TRUE(std::isfinite((*a)[static_cast<std::size_t>(k)])) << "node " << k;
    }

    // cv keeps a plain pointer to calc once build() has run. Members are destroyed in reverse
    // order, so cv, declared last, goes before the object it points to.
    std::unique_ptr<InputParameters> input;
    std::unique_ptr<CalculationParameters> calc;
    std::unique_ptr<CalculationVariables> cv;
};

// d, Eg, chi, eps, Nc, Nv, mu_n, mu_p, vth_n, vth_p, Nd, Na (SI)
const Material P_LAYER{1e-6, 1.2, 4.0, 10.0, 2e24, 1e25, 0.01, 0.002, 1e5, 2e5, 0.0, 1e22};
// Each number differs from its counterpart in P_LAYER, so a property taken from the wrong layer
// cannot pass unnoticed.
const Material N_LAYER{0.5e-6, 1.5, 4.3, 8.0, 3e24, 2e25, 0.02, 0.004, 1.5e5, 1e5, 1e23, 1e20};

TEST_F(MeshProperties, UniformLayersGiveConstantArraysInTheUnitsOfTheSolver) {
    cell({N_LAYER, P_LAYER});
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_EQ(0, Full_x_Dependence(*cv));
    const Material m[] = {N_LAYER, P_LAYER};
    for (int l = 0; l < 2; ++l) {
        SCOPED_TRACE(testing::Message() << "layer " << l);
        // Densities are scaled per layer, so the unit has to be looked up again for each one;
        // length, velocity and diffusion have one unit for the whole cell.
        const double S = schaal.density[static_cast<std::size_t>(l)];
        for (int k = first(l); k <= last(l); ++k) {
            const auto s = static_cast<std::size_t>(k);
            // Affinity, gap and permittivity are stored unscaled, hence the exact comparison. The
            // scaled quantities below are allowed a few units of rounding.
            EXPECT_EQ(m[l].chi, calc->Chi_x[s]);
            EXPECT_EQ(m[l].Eg, calc->Eg_x[s]);
            EXPECT_EQ(m[l].eps, calc->Eps_x[s]);
            EXPECT_DOUBLE_EQ(m[l].Nc / S, calc->NC_x[s]);
            EXPECT_DOUBLE_EQ(m[l].Nv / S, calc->NV_x[s]);
            EXPECT_DOUBLE_EQ(m[l].vth_n / schaal.velocity, calc->vthn_x[s]);
            // Einstein relation, D = kT mu. For the p layer this is 0.0259 * 0.002 = 5.18e-5 m^2/s
            // before division by the diffusion unit.
            EXPECT_DOUBLE_EQ(KT300 * m[l].mu_p / schaal.diffusion, calc->Dp_x[s]);
            // The radiative coefficient multiplies two densities and the Auger one three, so in
            // scaled form they carry one and two factors of S.
            EXPECT_DOUBLE_EQ(1e-30 * S * schaal.length * schaal.length / schaal.diffusion, calc->Radrec_x[s]);
            EXPECT_DOUBLE_EQ(1e-30 * S * S * schaal.length * schaal.length / schaal.diffusion, calc->Augn_x[s]);
            // Net doping is donors minus acceptors, so it is negative in the p layer.
            EXPECT_DOUBLE_EQ((m[l].Nd - m[l].Na) / S, calc->Ndop_x[s]);
            // Boltzmann densities for a Fermi level 4.5 eV below vacuum, the left contact's value.
            // In the p layer the conduction band lies 4.5 - 4.0 = 0.5 eV above that level and the
            // valence band 4.0 + 1.2 - 4.5 = 0.7 eV below it.
            EXPECT_DOUBLE_EQ(calc->NC_x[s] * std::exp((m[l].chi - 4.5) / KT300), calc->n0_x[s]);
            EXPECT_DOUBLE_EQ(calc->NV_x[s] * std::exp((4.5 - m[l].chi - m[l].Eg) / KT300), calc->p0_x[s]);
            // The shifts describe grading within a layer. Uniform layers therefore give 0 even
            // though the affinities, 4.3 and 4.0 eV, differ across the interface.
            EXPECT_EQ(0.0, calc->Ecshift_x[s]);
            EXPECT_EQ(0.0, calc->Evshift_x[s]);
            EXPECT_EQ(0.0, cv->mesh.y[s]);
        }
    }
    EXPECT_EQ(cv->mesh.N, NW.numEpsPoints) << "the permittivity profile of the N(W) analysis is rebuilt";
    EXPECT_TRUE(messages().empty());
}

TEST_F(MeshProperties, NegativeAffinityIsMeasuredFromZero) {
    Material m = P_LAYER;
    m.chi = -0.1;
    cell({m});
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_EQ(0, Full_x_Dependence(*cv));
    // The affinity is uniform, yet the shift is not 0: the reference does not go below zero, which
    // leaves -0.1 / 0.0259 = -3.861004.
    for (int k = 0; k < cv->mesh.N; ++k) EXPECT_NEAR(-3.861004, calc->Ecshift_x[static_cast<std::size_t>(k)], 5e-7);
}

// Doubling T multiplies the densities of states by 2^1.5 = 2.828 and the thermal velocities by
// sqrt(2). The diffusion constants gain sqrt(2) through the mobility and another factor 2 through
// kT.
TEST_F(MeshProperties, TemperatureLawsAt600K) {
    cell({P_LAYER});
    ASSERT_NO_FATAL_FAILURE(build(600.0));
    ASSERT_EQ(0, Full_x_Dependence(*cv));
    const double S = schaal.density[0];
    // Relative tolerance. Each check multiplies it by a rounded-up size of the expected value, for
    // instance 0.08 for sqrt(2) * 0.0518 = 0.0733.
    const double r = 1e-12;
    for (int k = 0; k < cv->mesh.N; ++k) {
        const auto s = static_cast<std::size_t>(k);
        EXPECT_NEAR(2.8284271247461903 * P_LAYER.Nc, calc->NC_x[s] * S, r * 2.83 * P_LAYER.Nc);
        EXPECT_NEAR(2.8284271247461903 * P_LAYER.Nv, calc->NV_x[s] * S, r * 2.83 * P_LAYER.Nv);
        EXPECT_NEAR(std::sqrt(2.0) * P_LAYER.vth_n, calc->vthn_x[s] * schaal.velocity, r * 1.5 * P_LAYER.vth_n);
        EXPECT_NEAR(std::sqrt(2.0) * P_LAYER.vth_p, calc->vthp_x[s] * schaal.velocity, r * 1.5 * P_LAYER.vth_p);
        EXPECT_NEAR(std::sqrt(2.0) * 0.0518 * P_LAYER.mu_n, calc->Dn_x[s] * schaal.diffusion, r * 0.08 * P_LAYER.mu_n);
        EXPECT_NEAR(std::sqrt(2.0) * 0.0518 * P_LAYER.mu_p, calc->Dp_x[s] * schaal.diffusion, r * 0.08 * P_LAYER.mu_p);
    }
}

TEST_F(MeshProperties, CompositionGradedLayerFollowsItsLawsNodeByNode) {
    // y from 0 to 1 over the second layer; Eg(y) = 1.0 + 0.6 y, chi(y) = 4.5 - 0.3 y.
    cell({N_LAYER, P_LAYER});
    LayerParameters& graded = layer(1);
    graded.composition.law = LAW_LINEAR;
    graded.composition.dependence = DEPENDENCE_POSITION;
    graded.composition.left = graded.composition.pureA = 0.0;
    graded.composition.right = graded.composition.pureB = 1.0;
    // A law over composition runs from pureA at y = 0 to pureB at y = 1, while one over position
    // runs between left and right. Both pairs get the same values here.
    for (auto [p, a, b] : {std::tuple{&graded.material.Eg, 1.0, 1.6}, std::tuple{&graded.material.chi, 4.5, 4.2}}) {
        p->law = LAW_LINEAR;
        p->dependence = DEPENDENCE_COMPOSITION;
        p->pureA = p->left = a;
        p->pureB = p->right = b;
    }
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_EQ(0, Full_x_Dependence(*cv));
    const double d = P_LAYER.d * 1e6;
    for (int k = first(1); k <= last(1); ++k) {
        const auto s = static_cast<std::size_t>(k);
        const double y = (x(k) - x(first(1))) / d;
        EXPECT_NEAR(y, cv->mesh.y[s], 1e-12);
        EXPECT_NEAR(1.0 + 0.6 * y, calc->Eg_x[s], 1e-12);
        // Each shift is measured from the largest value in the layer: chi from 4.5 eV at y = 0,
        // and chi + Eg = 5.5 + 0.3 y from 5.8 eV at y = 1. Ecshift is therefore 0 at the left end
        // and Evshift at the right end.
        EXPECT_NEAR(-0.3 * y / KT300, calc->Ecshift_x[s], 1e-9);
        EXPECT_NEAR((0.3 * y - 0.3) / KT300, calc->Evshift_x[s], 1e-9);
        EXPECT_NEAR(calc->NC_x[s] * std::exp((4.5 - 0.3 * y - 4.5) / KT300), calc->n0_x[s], 1e-12 * calc->n0_x[s]);
    }
    // Nodes 51 to 101 give mid = 76, exactly halfway with y = 0.5. Both shifts are then -0.15 /
    // 0.0259 = -5.791506.
    const int mid = (first(1) + last(1)) / 2;
    EXPECT_NEAR(0.5, cv->mesh.y[static_cast<std::size_t>(mid)], 1e-12);
    EXPECT_NEAR(-5.791506, calc->Ecshift_x[static_cast<std::size_t>(mid)], 5e-7);
    EXPECT_NEAR(-5.791506, calc->Evshift_x[static_cast<std::size_t>(mid)], 5e-7);
    // The end values of the copies are those at the layer's first and last node.
    EXPECT_NEAR(1.0, calc->EgProfile[1].left, 1e-12);
    EXPECT_NEAR(1.6, calc->EgProfile[1].right, 1e-12);
    // The first layer is untouched by its neighbour's grading.
    EXPECT_EQ(0.0, calc->Ecshift_x[static_cast<std::size_t>(last(0))]);
}

TEST_F(MeshProperties, DiffusedDonorsFallTowardsTheAcceptorLevel) {
    Material m = P_LAYER;
    m.Na = 1e21;
    cell({m});
    Profile& nd = layer(0).material.Nd;
    nd.law = LAW_DIFFUSION_GAUSS;
    nd.dependence = DEPENDENCE_POSITION;
    nd.par3 = 1e22;  // dose
    nd.par4 = -0.1;  // width 0.1 um, diffused from the left
    nd.par5 = 0.001;
    nd.left = nd.right = nd.pureA = 1e22;
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_EQ(0, Full_x_Dependence(*cv));
    const double S = schaal.density[0];
    EXPECT_GT(calc->Ndop_x[0], 0.0);
    // Equal neighbours are accepted because, deep in the layer, the donor tail becomes too small
    // to change the stored difference.
    for (int k = 1; k < cv->mesh.N; ++k)
        EXPECT_LE(calc->Ndop_x[static_cast<std::size_t>(k)], calc->Ndop_x[static_cast<std::size_t>(k - 1)]) << k;
    // The tolerance corresponds to 1e12 m^-3, so the donors left at the far side must be below
    // that for the acceptor level to stand alone.
    EXPECT_NEAR(-1e21 / S, calc->Ndop_x[static_cast<std::size_t>(cv->mesh.N - 1)], 1e-9 * 1e21 / S);
    EXPECT_EQ(calc->ND_x[0] - calc->NA_x[0], calc->Ndop_x[0]);
}

TEST_F(MeshProperties, DefectDensityOnItsOwnLayerOnly) {
    Material m = P_LAYER;
    m.Na = 1e22;  // density unit of the layer: 1e22 m^-3
    cell({N_LAYER, m});
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_EQ(0, Full_x_Dependence(*cv));
    ASSERT_DOUBLE_EQ(1e22, schaal.density[1]);

    BulkRecombinationParameters level;
    InitialiseBulkRecombinationParameters(&level, 1, 0);
    level.energydistribution.peaktototal = 0.25;
    calcset_test::Uniform(level.Nt, 3.0);  // already in the layer's unit
    auto rec = std::make_unique<RecData>();
    // The value -1 cannot be a density, so it marks nodes the call has not written. Nodes of the
    // first layer must still hold it afterwards.
    rec->Ntx.fill(-1.0);
    Full_Nt_x_Dependence(*cv, level, *rec, 2.0);
    for (int k = 0; k < cv->mesh.N; ++k) {
        const bool inLayer = k >= first(1);
        // The stored value is the profile times the peak-to-total ratio times the factor passed
        // in: 3.0 * 0.25 * 2.0 = 1.5.
        EXPECT_EQ(inLayer ? 3.0 * 0.25 * 2.0 : -1.0, rec->Ntx[static_cast<std::size_t>(k)]) << k;
    }

    // A grading file in m^-3 is brought to the unit of the layer.
    level.Nt.law = LAW_FROM_FILE;
    level.Nt.dependence = DEPENDENCE_POSITION;
    level.Nt.quantity = QUANTITY_NT;
    level.Nt.layer = 1;
    level.Nt.gradingfile = write("nt.grd", "0 1e22\n0.5 1e22\n1 1e22\n");
    Full_Nt_x_Dependence(*cv, level, *rec, 1.0);
    // The file's 1e22 m^-3 becomes 1 in the layer's unit, and the ratio 0.25 with factor 1.0 gives
    // 0.25. The uniform 3.0 above was taken as scaled already, so the conversion belongs to values
    // read from a file.
    for (int k = first(1); k <= last(1); ++k) EXPECT_NEAR(0.25, rec->Ntx[static_cast<std::size_t>(k)], 1e-12) << k;
    EXPECT_EQ(-1.0, rec->Ntx[static_cast<std::size_t>(last(0))]);

    // No ratio or extra factor enters for metastable defects: the profile value is stored as it
    // is, and nodes of the other layer read 0.
    MetaStableDefectParameters meta;
    meta.layernumber = 1;
    calcset_test::Uniform(meta.NtProfile, 4.0);
    auto mrec = std::make_unique<MetaRecData>();
    Full_MetaNt_x_Dependence(*cv, meta, *mrec);
    for (int k = 0; k < cv->mesh.N; ++k)
        EXPECT_EQ(k >= first(1) ? 4.0 : 0.0, mrec->NtTotal[static_cast<std::size_t>(k)]);
    EXPECT_TRUE(messages().empty());
}

TEST_F(MeshProperties, GradingFilesArePlacedWithTheCellBeingCalculated) {
    // The edit copy has a first layer of 1 um; the cell being calculated one of 0.5 um.
    editCopyOfTwoLayersOfOneMicron();
    cell({N_LAYER, P_LAYER});
    Profile& na = layer(1).material.Na;
    na.law = LAW_FROM_FILE;
    na.dependence = DEPENDENCE_POSITION;
    na.quantity = QUANTITY_NA;
    na.layer = 1;
    // A step from 1e21 to 1e22 m^-3 at 0.2 um into the layer.
    na.gradingfile = write("step.grd", "interpolation: lin\n0 1e21\n0.199 1e21\n0.201 1e22\n1 1e22\n");
    // With 101 nodes the 1 um layer has a spacing of 0.01 um, fine enough to locate the step.
    ASSERT_NO_FATAL_FAILURE(build(300.0, 101));
    ASSERT_EQ(0, Full_x_Dependence(*cv));
    const double S = schaal.density[1];
    for (int k = first(1); k <= last(1); ++k) {
        const double depth = x(k) - 0.5;
        // The file ramps linearly between 0.199 and 0.201 um, so the node at 0.2 um has an
        // intermediate value and is left out. Its neighbours at 0.19 and 0.21 um are already on
        // the flat parts.
        if (std::fabs(depth - 0.2) < 0.005) continue;
        EXPECT_NEAR(depth < 0.2 ? 1e21 : 1e22, calc->NA_x[static_cast<std::size_t>(k)] * S, 1e9)
            << "at " << depth << " um";
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(MeshProperties, SharedGradingFileSpansTheLayersBeingCalculated) {
    // Both layers share one donor file over relative positions; the edit copy's layers are 1 um
    // each, the calculated ones 0.5 and 1 um.
    editCopyOfTwoLayersOfOneMicron();
    cell({N_LAYER, P_LAYER});
    const std::string file = write("shared.grd", "range: shared\nposition: rel\ninterpolation: lin\n0 1e21\n1 1e23\n");
    for (int l = 0; l < 2; ++l) {
        Profile& nd = layer(l).material.Nd;
        nd.law = LAW_FROM_FILE;
        nd.dependence = DEPENDENCE_POSITION;
        nd.quantity = QUANTITY_ND;
        nd.layer = l;
        nd.gradingfile = file;
    }
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_EQ(0, Full_x_Dependence(*cv));
    for (int k = 0; k < cv->mesh.N; ++k) {
        const int l = k < first(1) ? 0 : 1;
        // The relative position runs over the calculated total of 1.5 um. At the interface, x =
        // 0.5, this gives 3.4e22 m^-3; with the edit copy's total of 2 um it would be 2.575e22.
        const double expected = 1e21 + (1e23 - 1e21) * x(k) / 1.5;
        // The two layers have their own density units, so the stored numbers are brought back to
        // m^-3 before being compared with one continuous line.
        EXPECT_NEAR(expected, calc->ND_x[static_cast<std::size_t>(k)] * schaal.density[static_cast<std::size_t>(l)],
                    1e-9 * expected)
            << "at " << x(k) << " um";
    }
    // Both copies must record the whole span of the shared file: the second layer's reaches back
    // to layer 0 and the first layer's forward to layer 1.
    EXPECT_EQ(0, calc->NDProfile[1].firstlayer);
    EXPECT_EQ(1, calc->NDProfile[0].lastlayer);
    EXPECT_TRUE(messages().empty());
}

TEST_F(MeshProperties, UnusableGradingFileStopsTheCalculation) {
    cell({N_LAYER, P_LAYER});
    Profile& nc = layer(1).material.Nc;
    nc.law = LAW_FROM_FILE;
    nc.dependence = DEPENDENCE_COMPOSITION;
    nc.quantity = QUANTITY_NC;
    nc.layer = 1;
    // The composition column falls from 1 to 0, which makes the file unusable.
    nc.gradingfile = write("falling.grd", "1 2e24\n0 3e24\n");
    ASSERT_NO_FATAL_FAILURE(build());
    EXPECT_EQ(-1, Full_x_Dependence(*cv));
    // Even after a failed evaluation the arrays hold finite numbers, so no NaN or infinity is left
    // behind for later code.
    ASSERT_NO_FATAL_FAILURE(expectFinite());
    // Fatal on purpose, since the next line indexes the second message.
    ASSERT_EQ(2u, messages().size());  // the file's own report and the one that stops the calculation
    EXPECT_NE(std::string::npos, messages()[1].find("Layer 2: the effective density of states NC")) << messages()[1];
    // The other layer is calculated as usual.
    EXPECT_DOUBLE_EQ(N_LAYER.Nc / schaal.density[0], calc->NC_x[0]);
}

TEST_F(MeshProperties, NonPositivePropertiesAreReportedOncePerLayerAndProperty) {
    cell({N_LAYER, P_LAYER});
    Profile& eps = layer(0).material.eps;
    eps.law = LAW_LINEAR;
    eps.dependence = DEPENDENCE_COMPOSITION;
    // With y = k / 50 the permittivity is 8 - 16 y. It reaches 0 at node 25 and is negative
    // beyond, so nodes 25 to 50 fail, 26 in all; zero counts as a failure.
    eps.pureA = 8.0;
    eps.pureB = -8.0;
    layer(0).composition.law = LAW_LINEAR;
    layer(0).composition.dependence = DEPENDENCE_POSITION;
    layer(0).composition.left = 0.0;
    layer(0).composition.right = 1.0;
    Profile& mu = layer(1).material.mu_p;
    mu.law = LAW_TABLE;  // a table law without a table gives 0
    mu.dependence = DEPENDENCE_COMPOSITION;
    ASSERT_NO_FATAL_FAILURE(build());
    EXPECT_EQ(-1, Full_x_Dependence(*cv));
    ASSERT_NO_FATAL_FAILURE(expectFinite());
    // One message covers both layers, so the last one is searched for each expected part and for
    // the absence of a mobility complaint about the first layer.
    const std::string& report = messages().back();
    EXPECT_NE(std::string::npos,
              report.find("Layer 1: the relative permittivity is not a positive number at 26 of its 51"))
        << report;
    EXPECT_NE(std::string::npos, report.find("Layer 2: the hole mobility")) << report;
    EXPECT_EQ(std::string::npos, report.find("Layer 1: the hole mobility")) << report;
}

// A permittivity that is not a positive number at scattered nodes (alone, in pairs, four in a row,
// the layer's last three): exactly those nodes are reported and stored as 0, every other node keeps
// its value, the smallest positive one included.
TEST_F(MeshProperties, EachNodeThatIsNotAPositiveNumberIsFoundWherever) {
    cell({N_LAYER, P_LAYER});
    Profile& y = layer(0).composition;
    y.law = LAW_LINEAR;
    y.dependence = DEPENDENCE_POSITION;
    y.left = 0.0;
    y.right = 1.0;
    ASSERT_NO_FATAL_FAILURE(build());
    const int n = last(0) - first(0) + 1;
    ASSERT_EQ(51, n);
    // The table of the permittivity over the composition holds one point at each node's
    // composition (formed as the linear law forms it), so each node reads its own value.
    const double x0 = x(first(0));
    const double x1 = x(last(0));
    const double L = x1 - x0;
    const std::vector<int> bad = {1, 2, 7, 8, 9, 10, 15, 22, 23, 48, 49, 50};
    std::vector<double> value(static_cast<std::size_t>(n));
    // The table goes into calc's copy after build(), because its abscissae are computed from the
    // mesh positions that build() lays out.
    Profile& eps = calc->EpsProfile[0];
    eps.law = LAW_TABLE;
    eps.dependence = DEPENDENCE_COMPOSITION;
    eps.xlist.clear();
    eps.ylist.clear();
    for (int k = 0; k < n; ++k) {
        const double xk = x(first(0) + k);
        // The products with 0.0 and 1.0 look redundant but stand for the left and right values of
        // the law. Simplifying them could round differently, and a node would then interpolate
        // between two entries and mix a bad value with a good one.
        eps.xlist.push_back(0.0 * (x1 - xk) / L + 1.0 * (xk - x0) / L);
        // Good values rise by 0.1 per node, so a node that reads its neighbour's entry fails the
        // comparison below.
        double v = 5.0 + 0.1 * k;
        if (k == 30) v = 1e-310;  // positive, below the normal range
        // The bad nodes take three kinds of value in turn: 0 at 1, 8, 15 and 48; -3 at 2, 9, 22
        // and 49; and -1e-300, barely below zero, at 7, 10, 23 and 50.
        for (std::size_t b = 0; b < bad.size(); ++b)
            if (bad[b] == k) v = b % 3 == 0 ? 0.0 : b % 3 == 1 ? -3.0 : -1e-300;
        eps.ylist.push_back(v);
        value[static_cast<std::size_t>(k)] = v;
    }
    // The point count is kept apart from the lists and has to match their length.
    eps.nf = n;
    EXPECT_EQ(-1, Full_x_Dependence(*cv));
    const std::string& report = messages().back();
    EXPECT_NE(std::string::npos, report.find("Layer 1: the relative permittivity is not a positive number at 12 of its 51"))
        << report;
    EXPECT_EQ(std::string::npos, report.find("Layer 2")) << report;
    for (int k = 0; k < n; ++k) {
        const double stored = calc->Eps_x[static_cast<std::size_t>(first(0) + k)];
        const double v = value[static_cast<std::size_t>(k)];
        if (v > 0.0)
            EXPECT_NEAR(v, stored, 1e-12 * v) << "node " << k;
        else
            EXPECT_EQ(0.0, stored) << "node " << k;
    }
}

// A layer's band terms count as formed only when NC, NV, the permittivity and the mobilities are
// positive numbers at every node: one value that is not, at any node, makes the layer unusable.
TEST_F(MeshProperties, KeptBandTermsOfALayerWithOneValueThatIsNotAPositiveNumber) {
    cell({N_LAYER, P_LAYER});
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_EQ(0, Full_x_Dependence(*cv));
    const auto kept = std::make_unique<BandTermsKept>();
    KeepBandTerms(*cv, *kept);
    ASSERT_TRUE(kept->usable[0]);
    ASSERT_TRUE(kept->usable[1]);
    // The bad values are written straight into the evaluated arrays of the second layer, one at a
    // time, so each array, node and value is tried by itself.
    for (auto* a : {&calc->NC_x, &calc->NV_x, &calc->Eps_x, &calc->Dn_x, &calc->Dp_x})
        for (int k = first(1); k <= last(1); ++k)
            for (const double v : {0.0, -0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e-310}) {
                // The old value is put back before the checks, so each round starts from a usable
                // layer and a failure can be traced to a single entry.
                const double was = (*a)[static_cast<std::size_t>(k)];
                (*a)[static_cast<std::size_t>(k)] = v;
                KeepBandTerms(*cv, *kept);
                (*a)[static_cast<std::size_t>(k)] = was;
                EXPECT_TRUE(kept->usable[0]);
                // Of the six values just 1e-310 is acceptable, being positive though below the
                // normal range. Infinity is the case a plain "greater than 0" test would let
                // through, and NaN one that a "not below or equal to 0" test would.
                ASSERT_EQ(v == 1e-310, kept->usable[1]) << "value " << v << " at node " << k;
            }
}

}  // namespace
