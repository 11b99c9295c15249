// The result display arrays: what the extraction routines hand to the energy-band, AC and
// generation panels, to curve identification and to the profile writers, with the plot handle of
// every curve drawn from them; and the current densities of the last state whose currents were
// extracted.
//
// Units: positions in um; energies in eV with 0 at the Fermi level of the left contact; densities
// in cm^-3; current densities in mA/cm2; occupations and fractions between 0 and 1; rates in
// cm^-3 s^-1; AC amplitudes in mA/cm2, kT/q and 1/cm3, AC phases in degrees.
//
// An entry is valid only when the last extraction wrote it: readers bound themselves by the counts
// of the state they show. The occupations are held only for the shape of the last state (per
// layer and defect: the nodes of the layer, the level slots and the energy points); reading
// beyond what the last extraction stored gives 0.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "model/capacities.h"

// Energy points of one defect level (the capacity of "number of energy levels in a distribution").
constexpr int MAX_NUM_ENERGYLEVELS = 100;
// Level slots of the occupation curves: one per level and one for the more negative charge state
// of the last level.
constexpr int MAX_NUM_LEVELSLOTS = MAX_NUM_LEVELS + 1;

template <typename T, std::size_t A, std::size_t B>
using Array2 = std::array<std::array<T, B>, A>;
template <typename T, std::size_t A, std::size_t B, std::size_t C>
using Array3 = std::array<Array2<T, B, C>, A>;
template <typename T, std::size_t A, std::size_t B, std::size_t C, std::size_t D>
using Array4 = std::array<Array3<T, B, C, D>, A>;

constexpr std::size_t kNodes = MAX_NUM_MESHPOINTS;
constexpr std::size_t kLayers = MAX_NUM_LAYERS;
constexpr std::size_t kDefects = MAX_NUM_DEFECTS;
constexpr std::size_t kLevels = MAX_NUM_LEVELS;
constexpr std::size_t kTransitions = MAX_NUM_METATRANSITIONS;

using NodeArray = std::array<double, kNodes>;

// Occupation values indexed [node from layer start][layer][defect][slot][energy point], held per
// layer and defect for the nodes, slots and energy points of the last extraction only.
class OccupationSlices {
public:
    explicit OccupationSlices(int slots) : slots_(slots) {}

    // Makes room for `nodes` nodes and `points` energy points of one layer and defect, all 0.
    // Counts beyond the capacities are cut to them.
    void Shape(int layer, int defect, int nodes, int points);
    // Forgets every slice.
    void Clear();

    // The stored value; 0 for an index beyond what the last extraction stored. Inline: the panels
    // read every value of every curve they draw.
    double operator()(int node, int layer, int defect, int slot, int point) const {
        if (layer < 0 || layer >= static_cast<int>(kLayers) || defect < 0 || defect >= static_cast<int>(kDefects))
            return 0.0;
        const Slice& s = slices_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(defect)];
        if (node < 0 || node >= s.nodes || slot < 0 || slot >= slots_ || point < 0 || point >= s.points) return 0.0;
        return s.values[(static_cast<std::size_t>(node) * slots_ + slot) * s.points + point];
    }
    // Single-slot form ([node][layer][defect][energy point]).
    double operator()(int node, int layer, int defect, int point) const {
        return (*this)(node, layer, defect, 0, point);
    }
    // Stores a value; an index beyond the shape is ignored. Inline: the extraction stores every
    // node, level and energy point of every state it shows.
    void Set(int node, int layer, int defect, int slot, int point, double value) {
        if (layer < 0 || layer >= static_cast<int>(kLayers) || defect < 0 || defect >= static_cast<int>(kDefects))
            return;
        Slice& s = slices_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(defect)];
        if (node < 0 || node >= s.nodes || slot < 0 || slot >= slots_ || point < 0 || point >= s.points) return;
        s.values[(static_cast<std::size_t>(node) * slots_ + slot) * s.points + point] = value;
    }

    int Nodes(int layer, int defect) const;
    int Points(int layer, int defect) const;
    int Slots() const { return slots_; }

private:
    struct Slice {
        int nodes = 0;
        int points = 0;
        std::vector<double> values;  // [node][slot][point]
    };
    const Slice* Find(int layer, int defect) const;
    int slots_;
    Array2<Slice, kLayers, kDefects> slices_{};
};

// The one instance (EBplots) lives in static storage. Its large arrays have no initialiser of their
// own: the zero-initialisation of static storage gives them 0 without writing a byte, so the
// program does not fill megabytes of pages before it starts. Another instance would have to be
// value-initialised (EnergyBandPlots{}) to start at 0.
struct EnergyBandPlots {
    int EC_plothandle = 0;
    int EV_plothandle = 0;
    int EFn_plothandle = 0;
    int EFp_plothandle = 0;
    Array3<int, kLayers, kDefects, kLevels> Et_plothandles{};  // [layer][defect][level]
    Array2<int, kLayers, kTransitions> ETR_plothandles{};      // [layer][transition]
    int n_plothandle = 0;
    int p_plothandle = 0;
    int rho_plothandle = 0;
    int jn_plothandle = 0;
    int jp_plothandle = 0;
    int jntunnel_plothandle = 0;
    int jptunnel_plothandle = 0;
    int jtot_plothandle = 0;
    Array4<int, kLayers, kDefects, MAX_NUM_LEVELSLOTS, MAX_NUM_ENERGYLEVELS> ft_plothandles;
    Array2<int, kLayers, kTransitions> ftmeta_plothandles{};
    NodeArray x_um{};
    NodeArray EC{};
    NodeArray EV{};
    NodeArray EFn{};
    NodeArray EFp{};
    Array4<double, kNodes, kLayers, kDefects, kLevels> Et_x;  // [node from layer start][layer][defect][level]
    Array4<double, kNodes, kLayers, kDefects, kLevels> Et;
    Array3<double, kNodes, kLayers, kTransitions> ETR_x;  // [node from layer start][layer][transition]
    Array3<double, kNodes, kLayers, kTransitions> ETR;
    NodeArray n{};
    NodeArray p{};
    NodeArray rho{};
    NodeArray jn{};
    NodeArray jp{};
    NodeArray jtot{};
    NodeArray jntunnel{};
    NodeArray jptunnel{};
    OccupationSlices ft_x{1};                       // [node][layer][defect][energy point]
    OccupationSlices ft_holes{MAX_NUM_LEVELSLOTS};  // [node][layer][defect][level slot][point]
    OccupationSlices ft_electrons{MAX_NUM_LEVELS};  // [node][layer][defect][level][point]
    Array3<double, kNodes, kLayers, kTransitions> ftmeta_x;
    Array3<double, kNodes, kLayers, kTransitions> ftmeta_acceptor;
    Array3<double, kNodes, kLayers, kTransitions> ftmeta_donor;
    double ft_min = 1e30;
    double ft_max = -1e30;
    Array4<double, kLayers, kDefects, kLevels, MAX_NUM_ENERGYLEVELS> ft_Et;
    Array3<int, kLayers, kDefects, kLevels> level_kind{};
    Array2<int, kLayers, kDefects> defect_type{};
    Array2<int, kLayers, kDefects> distribution{};
    Array2<int, kLayers, kDefects> energy_reference{};
    Array3<int, kLayers, kDefects, kLevels> optically_active{};
};

struct ACPlots {
    std::array<int, 16> plothandles{};
    NodeArray x_um{};
    NodeArray jn_amplitude{};
    NodeArray jp_amplitude{};
    NodeArray jdispl_amplitude{};
    NodeArray j_amplitude{};
    NodeArray jn_phase{};
    NodeArray jp_phase{};
    NodeArray jdispl_phase{};
    NodeArray j_phase{};
    NodeArray Fn_amplitude{};
    NodeArray Fp_amplitude{};
    NodeArray psi_amplitude{};
    NodeArray Fn_phase{};
    NodeArray Fp_phase{};
    NodeArray psi_phase{};
    NodeArray n_amplitude{};
    NodeArray p_amplitude{};
    NodeArray rho_defect_amplitude{};
    NodeArray rho_total_amplitude{};
    NodeArray n_phase{};
    NodeArray p_phase{};
    NodeArray rho_defect_phase{};
    NodeArray rho_total_phase{};
    // Nodes whose amplitudes and phases are still to be formed (0: none). A small-signal solve leaves
    // the real parts of its responses in the amplitude arrays and the imaginary parts in the phase
    // arrays and forms them when they are first read: see CompleteACPlots.
    int pendingNodes = 0;
};

struct GenerationPlots {
    using PerLevel = Array3<int, kLayers, kDefects, kLevels>;
    using LevelProfile = Array4<double, kNodes, kLayers, kDefects, kLevels>;
    int Geh_plothandle = 0;
    int U_tot_plothandle = 0;
    int U_SRH_plothandle = 0;
    int U_rad_plothandle = 0;
    int U_A_plothandle = 0;
    PerLevel Gnopt_plothandles{};
    PerLevel netGn_plothandles{};
    PerLevel Gpopt_plothandles{};
    PerLevel netGp_plothandles{};
    PerLevel Gnth_plothandles{};
    PerLevel Rnth_plothandles{};
    PerLevel Gpth_plothandles{};
    PerLevel Rpth_plothandles{};
    int Geh_file_plothandle = 0;
    Array4<int, kLayers, kDefects, MAX_NUM_LEVELSLOTS, MAX_NUM_ENERGYLEVELS> ft_plothandles{};
    Array2<int, kLayers, kTransitions> ftmeta_plothandles{};
    NodeArray x_um{};
    Array2<double, kNodes, kLayers> x_layer{};  // [node from layer start][layer]
    NodeArray Geh{};
    NodeArray U_tot{};
    NodeArray U_SRH{};
    NodeArray U_rad{};
    NodeArray U_A{};
    LevelProfile Gnopt{};
    LevelProfile netGn{};
    LevelProfile Gpopt{};
    LevelProfile netGp{};
    LevelProfile Gnth{};
    LevelProfile Rnth{};
    LevelProfile Gpth{};
    LevelProfile Rpth{};
};

extern EnergyBandPlots EBplots;
extern ACPlots ACplots;
extern GenerationPlots Genplots;

// Forms the amplitudes and phases of ACplots that a small-signal solve left pending (the solve sets
// `formACPlots`); every reader of the amplitude and phase profiles calls it first.
void CompleteACPlots();
extern void (*formACPlots)(ACPlots& plots, int N);

// Current densities of the last state whose currents were extracted, per node, mA/cm2, in the
// solver's sign convention; j_tot is the sum of the other four.
extern NodeArray j_n;
extern NodeArray j_p;
extern NodeArray jn_tunnel;
extern NodeArray jp_tunnel;
extern NodeArray j_tot;

// The occupation extremes back to "nothing stored" (+1e30, -1e30): start-up and clearing all
// results.
void ResetOccupationRange();
