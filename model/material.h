// The material part of a layer: name, thickness, the sixteen gradable properties, the
// tunnelling switch and the absorption.
#pragma once

#include <string>

#include "model/layer_absorption.h"
#include "model/profile.h"

// Material choice (`materialchoice`): the part of a graded layer a record stands for.
enum MaterialChoice {
    MATERIAL_PURE_A = 0,
    MATERIAL_BOTH = 1,
    MATERIAL_PURE_B = 20,
    MATERIAL_PURE_Y = 21,
};

struct MaterialParameters {
    std::string materialname;    // at most MAX_MATERIALNAME_LENGTH characters
    int materialchoice = 0;      // 0 pure A, 20 pure B, 21 one composition y, 1 both
    double d = 0.0;              // thickness (m SI, um display)
    double thicknessunit = 0.0;  // unit of the layer panel's thickness, in um; 0 not chosen
    Profile chi;                 // electron affinity, eV
    Profile Eg;                  // band gap, eV
    Profile eps;                 // relative permittivity
    Profile Nc;                  // effective density of states, conduction band
    Profile Nv;                  // effective density of states, valence band
    Profile Nd;                  // shallow donor density
    Profile Na;                  // shallow acceptor density
    Profile mu_n;                // electron mobility
    Profile mu_p;                // hole mobility
    Profile Massn;               // relative electron mass for tunnelling
    Profile Massp;               // relative hole mass for tunnelling
    Profile v_th_n;              // thermal velocity of electrons
    Profile v_th_p;              // thermal velocity of holes
    Profile K_rad;               // radiative recombination coefficient
    int TunnelingInLayer = 0;    // 1: tunnelling within the layer
    Profile c_n_auger;           // Auger coefficient of electrons
    Profile c_p_auger;           // Auger coefficient of holes
    LayerAbsorption absorption;
};

// clearname non-zero empties the material name; zero keeps it.
void InitialiseMaterialParameters(MaterialParameters* material, int layer, int clearname);

// The sixteen graded property profiles of a material, in declaration order.
constexpr int NUMBER_OF_MATERIAL_PROFILES = 16;
Profile* MaterialProfile(MaterialParameters& material, int i);
const Profile* MaterialProfile(const MaterialParameters& material, int i);
// The property profile of a quantity identifier (10 to 20, 22 to 26); null for any other.
Profile* MaterialProfileOfQuantity(MaterialParameters& material, int quantity);
