// The per-node bulk terms and the per-interface defect terms that the recombination and trapping
// routines hand to the DC solver. Plain values: copied whole where a copy is needed.
#pragma once

#include <array>

#include "model/capacities.h"

struct DCTerms {
    std::array<double, MAX_NUM_MESHPOINTS> rho{};  // space charge of the bulk defects
    std::array<double, MAX_NUM_MESHPOINTS> drho_dpsi{};
    std::array<double, MAX_NUM_MESHPOINTS> drho_du{};
    std::array<double, MAX_NUM_MESHPOINTS> drho_dv{};
    std::array<double, MAX_NUM_MESHPOINTS> rec{};  // net recombination rate
    std::array<double, MAX_NUM_MESHPOINTS> drec_dpsi{};
    std::array<double, MAX_NUM_MESHPOINTS> drec_du{};
    std::array<double, MAX_NUM_MESHPOINTS> drec_dv{};
};

// Interface i lies between layer i and layer i + 1; left is the last node of layer i, right the
// first node of layer i + 1.
struct InterfaceDCTerms {
    using PerInterface = std::array<double, MAX_NUM_INTERFACES>;
    using PerInterval = std::array<double, MAX_NUM_MESHPOINTS - 1>;
    PerInterface rho_if{};
    PerInterface drho_if_dpsi{};
    PerInterface Un_left{};
    PerInterface Un_left_tunnel{};
    PerInterface dUn_left_du_left{};
    PerInterface dUn_left_du_right{};
    PerInterface Un_right{};
    PerInterface Un_right_tunnel{};
    PerInterface dUn_right_du_left{};
    PerInterface dUn_right_du_right{};
    PerInterface Up_left{};
    PerInterface Up_left_tunnel{};
    PerInterface dUp_left_dv_left{};
    PerInterface dUp_left_dv_right{};
    PerInterface Up_right{};
    PerInterface Up_right_tunnel{};
    PerInterface dUp_right_dv_left{};
    PerInterface dUp_right_dv_right{};
    // Per mesh interval; the state's record holds them only where an interface defect tunnels (the
    // sum of the terms neither clears nor reads them otherwise).
    PerInterval jn_trap_tunnel{};
    PerInterval jp_trap_tunnel{};
    PerInterface dUn_left_dv_left{};
    PerInterface dUn_left_dv_right{};
    PerInterface dUn_right_dv_left{};
    PerInterface dUn_right_dv_right{};
    PerInterface dUp_left_du_left{};
    PerInterface dUp_left_du_right{};
    PerInterface dUp_right_du_left{};
    PerInterface dUp_right_du_right{};
    // Derivatives of the trapped charge to the carrier variables of the two interface nodes.
    PerInterface drho_if_du_left{};
    PerInterface drho_if_du_right{};
    PerInterface drho_if_dv_left{};
    PerInterface drho_if_dv_right{};
};

// The per-interface members, in the order in which the interface routines hand their values on.
inline constexpr std::array<InterfaceDCTerms::PerInterface InterfaceDCTerms::*, 30> kInterfaceTermMembers = {
    &InterfaceDCTerms::rho_if,
    &InterfaceDCTerms::drho_if_dpsi,
    &InterfaceDCTerms::Un_left,
    &InterfaceDCTerms::Un_left_tunnel,
    &InterfaceDCTerms::dUn_left_du_left,
    &InterfaceDCTerms::dUn_left_du_right,
    &InterfaceDCTerms::Un_right,
    &InterfaceDCTerms::Un_right_tunnel,
    &InterfaceDCTerms::dUn_right_du_left,
    &InterfaceDCTerms::dUn_right_du_right,
    &InterfaceDCTerms::Up_left,
    &InterfaceDCTerms::Up_left_tunnel,
    &InterfaceDCTerms::dUp_left_dv_left,
    &InterfaceDCTerms::dUp_left_dv_right,
    &InterfaceDCTerms::Up_right,
    &InterfaceDCTerms::Up_right_tunnel,
    &InterfaceDCTerms::dUp_right_dv_left,
    &InterfaceDCTerms::dUp_right_dv_right,
    &InterfaceDCTerms::dUn_left_dv_left,
    &InterfaceDCTerms::dUn_left_dv_right,
    &InterfaceDCTerms::dUn_right_dv_left,
    &InterfaceDCTerms::dUn_right_dv_right,
    &InterfaceDCTerms::dUp_left_du_left,
    &InterfaceDCTerms::dUp_left_du_right,
    &InterfaceDCTerms::dUp_right_du_left,
    &InterfaceDCTerms::dUp_right_du_right,
    &InterfaceDCTerms::drho_if_du_left,
    &InterfaceDCTerms::drho_if_du_right,
    &InterfaceDCTerms::drho_if_dv_left,
    &InterfaceDCTerms::drho_if_dv_right,
};

// Operations on the term records. `n` is the number of mesh nodes and `L` the number of layers:
// nodes 0 .. n-1, interfaces 0 .. L-2 and intervals 0 .. n-2 are touched; counts beyond the
// capacities are cut to them, entries outside the ranges keep what they hold. The result record
// may be one of the operands.

// All eight arrays to 0.
void rec_dc_initialisatie(DCTerms& rec, int n);
// sum = a + b.
void tel_dc_termen_op(const DCTerms& a, const DCTerms& b, DCTerms& sum, int n);
// destination = factor x source.
void maal_dc_termen(double factor, const DCTerms& source, DCTerms& destination, int n);
// All arrays but `drho_du` and `drho_dv` to 0.
void nulbijdrage(DCTerms& rec, int n);

void ifr_dc_initialisatie(InterfaceDCTerms& rec, int L, int n);
void tel_ifrdcbijdragen_op(const InterfaceDCTerms& a, const InterfaceDCTerms& b, InterfaceDCTerms& sum, int L, int n);
void maal_ifrdcbijdrage(double factor, const InterfaceDCTerms& source, InterfaceDCTerms& destination, int L, int n);
