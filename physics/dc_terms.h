// The per-node bulk terms and the per-interface defect terms that the recombination and trapping
// routines hand to the DC solver. Plain values: copied whole where a copy is needed.
#pragma once

#include <array>

#include "model/capacities.h"

struct DCTerms {
  std::array<double, MAX_NUM_MESHPOINTS> rho{};        // space charge of the bulk defects
  std::array<double, MAX_NUM_MESHPOINTS> drho_dpsi{};
  std::array<double, MAX_NUM_MESHPOINTS> drho_du{};
  std::array<double, MAX_NUM_MESHPOINTS> drho_dv{};
  std::array<double, MAX_NUM_MESHPOINTS> rec{};        // net recombination rate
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
  PerInterval jn_trap_tunnel{};   // per mesh interval
  PerInterval jp_trap_tunnel{};
  PerInterface dUn_left_dv_left{};
  PerInterface dUn_left_dv_right{};
  PerInterface dUn_right_dv_left{};
  PerInterface dUn_right_dv_right{};
  PerInterface dUp_left_du_left{};
  PerInterface dUp_left_du_right{};
  PerInterface dUp_right_du_left{};
  PerInterface dUp_right_du_right{};
};
