// Input sets for the tests of the calculation set and the solver state, built in SI units
// without the panels.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "model/calculation_parameters.h"
#include "model/cell.h"
#include "model/defaults.h"
#include "model/input_set.h"

namespace calcset_test {

// A profile that is the same value everywhere.
inline void Uniform(Profile& p, double v) {
    p.law = LAW_UNIFORM;
    p.dependence = DEPENDENCE_COMPOSITION;
    p.pureA = p.pureB = p.left = p.right = v;
}

// A profile with different values at the two sides of the layer.
inline void Graded(Profile& p, double left, double right) {
    p.law = LAW_LINEAR;
    p.dependence = DEPENDENCE_POSITION;
    p.pureA = p.left = left;
    p.pureB = p.right = right;
}

struct Material {
    double d, Eg, chi, eps, Nc, Nv, mu_n, mu_p, vth_n, vth_p, Nd, Na;
};

inline void SetMaterial(LayerParameters& layer, const Material& m) {
    MaterialParameters& mat = layer.material;
    mat.d = m.d;
    Uniform(mat.Eg, m.Eg);
    Uniform(mat.chi, m.chi);
    Uniform(mat.eps, m.eps);
    Uniform(mat.Nc, m.Nc);
    Uniform(mat.Nv, m.Nv);
    Uniform(mat.mu_n, m.mu_n);
    Uniform(mat.mu_p, m.mu_p);
    Uniform(mat.v_th_n, m.vth_n);
    Uniform(mat.v_th_p, m.vth_p);
    Uniform(mat.Nd, m.Nd);
    Uniform(mat.Na, m.Na);
    for (int q = 0; q < NUMBER_OF_MATERIAL_PROFILES; ++q) MaterialProfile(mat, q)->thickness = m.d;
    layer.composition.thickness = m.d;
}

// A fresh input set with the default numerical settings and an empty cell.
inline std::unique_ptr<InputParameters> EmptyInput() {
    SetDefaultValues();
    auto input = std::make_unique<InputParameters>();
    input->convParas = DefaultParameters.convergence;
    InitialiseCellDefinition(&input->cellParas);
    return input;
}

// One p-type layer of 2 um (silicon-like values).
inline const Material ABSORBER{2e-6, 1.12, 4.05, 11.9, 2.8e25, 1.04e25, 0.14, 0.045, 1e5, 1e5, 0.0, 1e20};

inline std::unique_ptr<InputParameters> OneLayerInput() {
    auto input = EmptyInput();
    CellDefinition& cell = input->cellParas;
    cell.numberoflayers = 1;
    cell.layer[0].newLayer = 0;
    SetMaterial(cell.layer[0], ABSORBER);
    cell.leftContact.Fi_m = 5.0;
    cell.leftContact.Sn = 1e7;
    cell.leftContact.Sp = 1e3;
    cell.leftContact.dopingType = 1;
    cell.rightContact.Fi_m = 4.1;
    cell.rightContact.Sn = 1e3;
    cell.rightContact.Sp = 2e7;
    cell.rightContact.dopingType = -1;
    return input;
}

// An n-type window on a graded p-type absorber.
inline const Material WINDOW{0.05e-6, 2.4, 4.2, 10.0, 2.2e24, 1.8e25, 0.01, 0.0025, 1e5, 1.2e5, 1e23, 0.0};
inline const Material BASE{3e-6, 1.5, 4.1, 9.4, 8e23, 1.8e25, 0.032, 0.004, 2e5, 1e5, 0.0, 2e20};

inline std::unique_ptr<InputParameters> TwoLayerInput() {
    auto input = EmptyInput();
    CellDefinition& cell = input->cellParas;
    cell.numberoflayers = 2;
    cell.layer[0].newLayer = 0;
    cell.layer[1].newLayer = 0;
    SetMaterial(cell.layer[0], WINDOW);
    SetMaterial(cell.layer[1], BASE);
    MaterialParameters& base = cell.layer[1].material;
    Graded(base.Eg, 1.50, 1.45);
    Graded(base.chi, 4.10, 4.15);
    Graded(base.Na, 2e20, 1e21);
    Graded(base.eps, 9.4, 9.8);
    cell.leftContact.Fi_m = 4.3;
    cell.leftContact.Sn = 1e5;
    cell.leftContact.Sp = 1e5;
    cell.leftContact.dopingType = -1;
    cell.rightContact.Fi_m = 5.6;
    cell.rightContact.Sn = 1e5;
    cell.rightContact.Sp = 1e5;
    cell.rightContact.dopingType = 1;
    return input;
}

// The two-layer cell with two defects in the base (layer 1), their levels freshly initialised.
inline std::unique_ptr<InputParameters> TwoLayerInputWithTwoBaseDefects() {
    auto input = TwoLayerInput();
    LayerParameters& base = input->cellParas.layer[1];
    base.srhteller = 2;
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < MAX_NUM_LEVELS; ++k) InitialiseBulkRecombinationParameters(&base.srh[j][k], 1, j);
    return input;
}

}  // namespace calcset_test
