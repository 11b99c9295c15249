// Defect recombination data of a solver state: per energy point of every bulk defect level and
// interface defect, and per metastable transition, the quantities the recombination routines need
// at every node.
//
// A distributed level is discretised into single levels, one record per point of its energy grid;
// a single level has one record. Per-node arrays have one entry per mesh node (absolute node
// number); per-layer-node arrays one entry per node of the record's layer, indexed by node number
// minus the layer's first node. Energies in eV; densities and rates in the scaled units of the
// calculation set.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "model/capacities.h"

struct CalculationVariables;
struct OpticalCaptureProperties;

struct RecData {
    int layernumber = 0;
    int defectnumber = 0;
    int aard = 0;
    int defecttype = 0;
    int numberoflevels = 0;
    std::array<double, MAX_NUM_MESHPOINTS> Ntx{};  // density of this energy point; 0 outside the layer
    std::array<double, MAX_NUM_MESHPOINTS> cn{};   // electron capture coefficient
    std::array<double, MAX_NUM_MESHPOINTS> cp{};   // hole capture coefficient
    std::array<double, MAX_NUM_MESHPOINTS> en{};   // electron emission coefficient
    std::array<double, MAX_NUM_MESHPOINTS> ep{};   // hole emission coefficient
    std::vector<double> f_t;                       // per layer node: electron occupation, 0.5 after creation
    std::vector<double> een_min_f_t;               // per layer node: 1 - f_t
    std::vector<double> een_min_f_tOld;            // work arrays of the trap-occupation loop
    std::vector<double> f_tOld;
    std::vector<double> g_n_maxOld;
    std::vector<double> g_p_maxOld;
    OpticalCaptureProperties* optCaptHoles = nullptr;      // in the calculation set; not owned
    OpticalCaptureProperties* optCaptElectrons = nullptr;  // in the calculation set; not owned
    std::vector<double> g_n_max;                           // per layer node: optical emission rate of electrons
    std::vector<double> g_p_max;                           // per layer node: optical emission rate of holes
};

// Interface i lies between layer i and layer i + 1; left is the last node of layer i, right the
// first node of layer i + 1.
struct IFRecData {
    int defecttype = 0;
    double Nt_E = 0.0;  // density of this energy point
    double cn_right = 0.0;
    double cn_left = 0.0;
    double cp_right = 0.0;
    double cp_left = 0.0;
    double n1_right = 0.0;
    double n1_left = 0.0;
    double p1_right = 0.0;
    double p1_left = 0.0;
    int tunnelingToTrap = 0;
    double mh = 0.0;
    double me = 0.0;
    std::array<double, 4> tunnelterms{};  // tunnelling enhancement of the four capture paths
    double Etrap = 0.0;                   // energy of the point above the left valence-band edge, eV
    int interfacenumber = 0;
    double f_t = 0.5;  // electron occupation
    double een_min_f_t = 0.5;
};

struct MetaRecData {
    int layernumber = 0;
    int inuse = 0;
    std::array<int, 2> eactmode{};  // the two settings that steer the activation energies
    int DonorDefect = -1;
    int AcceptorDefect = -1;
    int chargetype = 0;
    // The per-node arrays have no initialiser: a record made by value (`MetaRecData{}`,
    // `std::make_unique<MetaRecData>()`) holds zeros, one the state builds holds them on its mesh's
    // nodes only (the build sets its layer's nodes and zeroes the others).
    std::array<std::array<double, MAX_NUM_MESHPOINTS>, 4> capture;  // cross section x thermal velocity
    std::array<std::array<double, MAX_NUM_MESHPOINTS>, 5> Eact_x;   // activation energies per node
    std::array<double, MAX_NUM_MESHPOINTS> NtTotal;                 // density of both configurations
    std::vector<double> acceptorFraction;                             // per layer node
    std::vector<double> donorFraction;                                // per layer node
    double phononfrequency = 0.0;
};

// Table of the recombination records of a state, as a state holds them; used to hand another
// state's records to the create routines.
using RecDataTable =
    std::array<std::array<std::array<std::vector<RecData>, MAX_NUM_LEVELS>, MAX_NUM_DEFECTS>, MAX_NUM_LAYERS>;
using IFRecDataTable = std::array<std::array<std::vector<IFRecData>, MAX_NUM_IFDEFECTS>, MAX_NUM_INTERFACES>;
using MetaRecDataTable = std::array<std::array<std::unique_ptr<MetaRecData>, MAX_NUM_METATRANSITIONS>, MAX_NUM_LAYERS>;

void FreeRecdataStructures(CalculationVariables* cv);
void FreeIFRecdataStructures(CalculationVariables* cv);
void FreeMetaRecDataStructure(CalculationVariables* cv);
