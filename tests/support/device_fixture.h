// Cells for the tests of the solver and the physics: an input set from a table of layers in SI
// units (uniform layers), its calculation set at a temperature and a solver state on the mesh of
// that set.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "characteristics/equilibrium.h"
#include "editor/flatband_contacts.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/workpoint.h"
#include "solver/solver_state.h"
#include "tests/model/calcset_fixture.h"
#include "ui/ui.h"

namespace devicetest {

// One uniform layer, SI units: m, eV, relative permittivity, m^-3, m^2/Vs, m/s, m^3/s, m^6/s.
struct LayerSpec {
    double d = 1e-6;
    double Eg = 1.12;
    double chi = 4.05;
    double eps = 11.9;
    double Nc = 2.8e25;
    double Nv = 1.04e25;
    double mu_n = 0.1;
    double mu_p = 0.04;
    double Nd = 0.0;
    double Na = 0.0;
    double K = 0.0;
    double Cn = 0.0;
    double Cp = 0.0;
    double vth_n = 1e5;
    double vth_p = 1e5;
};

// The two contacts: work functions (eV) and surface recombination velocities (m/s).
struct ContactSpec {
    double Fi_m = 4.6;
    double Sn = 1e7;
    double Sp = 1e7;
};

inline std::unique_ptr<InputParameters> MakeInput(const std::vector<LayerSpec>& layers, const ContactSpec& left = {},
                                                  const ContactSpec& right = {}) {
    SetDefaultValues();
    auto input = std::make_unique<InputParameters>();
    input->convParas = DefaultParameters.convergence;
    CellDefinition& cell = input->cellParas;
    InitialiseCellDefinition(&cell);
    cell.numberoflayers = static_cast<int>(layers.size());
    for (int i = 0; i < cell.numberoflayers; ++i) {
        const LayerSpec& s = layers[i];
        LayerParameters& layer = cell.layer[i];
        layer.newLayer = 0;
        calcset_test::SetMaterial(layer,
                                  {s.d, s.Eg, s.chi, s.eps, s.Nc, s.Nv, s.mu_n, s.mu_p, s.vth_n, s.vth_p, s.Nd, s.Na});
        calcset_test::Uniform(layer.material.K_rad, s.K);
        calcset_test::Uniform(layer.material.c_n_auger, s.Cn);
        calcset_test::Uniform(layer.material.c_p_auger, s.Cp);
    }
    cell.leftContact.Fi_m = left.Fi_m;
    cell.leftContact.Sn = left.Sn;
    cell.leftContact.Sp = left.Sp;
    cell.rightContact.Fi_m = right.Fi_m;
    cell.rightContact.Sn = right.Sn;
    cell.rightContact.Sp = right.Sp;
    return input;
}

// An input set, its calculation set and a solver state. The working point `wp` is set dark with
// no G(x) given; a test that lights it changes `wp` after Reset and before Build.
struct Device {
    std::unique_ptr<InputParameters> input;
    std::unique_ptr<CalculationParameters> calc = std::make_unique<CalculationParameters>();
    std::unique_ptr<GenerationParameters> gen = std::make_unique<GenerationParameters>();
    std::unique_ptr<CalculationVariables> cv = std::make_unique<CalculationVariables>();

    explicit Device(std::unique_ptr<InputParameters> in) : input(std::move(in)) {
        ui::ResetModel();
        ErrorMessageMode = 0;
        wp.dark = 1;
        wp.generationspecified = 0;
        wp.generationfromfile = 0;
        InitialiseCalculationVariables(cv.get());
    }
    Device(const std::vector<LayerSpec>& layers, const ContactSpec& left = {}, const ContactSpec& right = {})
        : Device(MakeInput(layers, left, right)) {}

    // Scales the input at temperature T and creates the state with a new mesh. Returns the result
    // of the state's creation, or -1 when the input could not be scaled.
    int Build(double T = 300.0) {
        if (parameterset1_to_3(input.get(), calc.get(), T, nullptr, 0) != 0) return -1;
        return CreateCalculationVariables(cv.get(), gen.get(), calc.get(), 1, 1);
    }
};

// A cell between flat-band contacts at temperature T (K), their work functions from the doping
// of the adjacent layers (surface recombination as given in `left` and `right`).
inline std::unique_ptr<InputParameters> FlatBandInput(const std::vector<LayerSpec>& layers, double T,
                                                      const ContactSpec& left = {}, const ContactSpec& right = {}) {
    auto input = MakeInput(layers, left, right);
    CellDefinition& cell = input->cellParas;
    cell.leftContact.flatband = 1;
    cell.rightContact.flatband = 1;
    // The layers hold no defects: the Fermi level from the doping alone is exact, where the
    // neutrality search stops within 1e-7 kT.
    ConvergenceParameters settings = input->convParas;
    settings.flatbandwithdefectcharge = 0;
    ContactEnergiesAtTemperature(-1, cell.leftContact, cell.layer[0], CONTACTPANEL_WORKFUNCTION, T, settings);
    ContactEnergiesAtTemperature(1, cell.rightContact, cell.layer[cell.numberoflayers - 1], CONTACTPANEL_WORKFUNCTION,
                                 T, settings);
    return input;
}

// A layer of the silicon-like material of LayerSpec's defaults with its thickness, doping and
// radiative coefficient.
inline LayerSpec Doped(double d, double Nd, double Na, double K = 0.0) {
    LayerSpec s;
    s.d = d;
    s.Nd = Nd;
    s.Na = Na;
    s.K = K;
    return s;
}

// A layer of thickness d with its own band gap and electron affinity (eV), both effective densities
// of states 1e25 m^-3 and n-doping 1e22 m^-3: the layers of the band-step cells.
inline LayerSpec Banded(double d, double Eg, double chi) {
    LayerSpec s;
    s.d = d;
    s.Eg = Eg;
    s.chi = chi;
    s.Nc = s.Nv = 1e25;
    s.Nd = 1e22;
    return s;
}

// The silicon-like p-n junction of the solver tests: 1 um p (Na 1e16 cm^-3) on 1 um n (Nd 1e17),
// radiative coefficient K (m^3/s), flat-band contacts, 300 K.
inline std::unique_ptr<Device> Junction(double K) {
    return std::make_unique<Device>(FlatBandInput({Doped(1e-6, 0.0, 1e22, K), Doped(1e-6, 1e23, 0.0, K)}, 300.0));
}

// That junction built and solved in equilibrium, its generation record bound to the state; null
// when either step failed.
inline std::unique_ptr<Device> JunctionInEquilibrium(double K) {
    auto dev = Junction(K);
    if (dev->Build() != 0) return nullptr;
    equilibrium(*dev->cv);
    if (dev->cv->iter_all < 0) return nullptr;
    dev->cv->gp = dev->gen.get();
    return dev;
}

}  // namespace devicetest
