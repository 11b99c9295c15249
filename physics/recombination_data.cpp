#include "physics/recombination_data.h"

#include <algorithm>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/energy_grid.h"
#include "model/mesh.h"
#include "physics/recombination_input.h"

namespace {

// Copies the entries of the layer's nodes of one per-layer-node array.
void TakeOver(std::vector<double>& dst, const std::vector<double>& src) {
    std::copy_n(src.begin(), std::min(dst.size(), src.size()), dst.begin());
}

int Layers(const CalculationParameters& calc) { return std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS); }

// Zeroes the entries of one per-node array on the mesh's nodes outside the layer's: a record used
// again for another mesh then reads on every node as a new one, whose entries outside its layer
// are 0. Entries beyond the mesh's nodes are read by nobody.
void ZeroOutsideLayer(std::array<double, MAX_NUM_MESHPOINTS>& a, const LayerNodes& nodes, int N) {
    const int first = std::min(nodes.first, N);
    std::fill_n(a.begin(), first, 0.0);
    const int end = std::min(nodes.first + nodes.count, N);
    if (end < N) std::fill(a.begin() + std::max(end, first), a.begin() + N, 0.0);
}

// Energy points of a level or interface defect: one for a single level, else the setting.
// A distributed level given one point is calculated as a single level at its energy.
int EnergyPoints(EnergyDistribution& e, int discretisations) {
    if (e.type == ENERGYDISTR_SINGLE) return 1;
    const int points = std::clamp(discretisations, 1, MAX_NUM_ENERGYPOINTS);
    if (points == 1) {
        e.type = ENERGYDISTR_SINGLE;
        e.peaktototal = 1.0;
    }
    return points;
}

}  // namespace

void CreateRecdataStructures(CalculationVariables* cv, const RecDataTable* src) {
    CalculationParameters* calc = cv->calcParas;
    if (calc == nullptr) {
        FreeRecdataStructures(cv);
        return;
    }
    // Levels the set does not have hold no records.
    for (int i = 0; i < MAX_NUM_LAYERS; ++i) {
        const int defects = i < Layers(*calc) ? std::clamp(calc->srhteller[i], 0, MAX_NUM_DEFECTS) : 0;
        for (int j = 0; j < MAX_NUM_DEFECTS; ++j) {
            const int levels = j < defects ? std::clamp(calc->srh[i][j][0].numberoflevels, 0, MAX_NUM_LEVELS) : 0;
            for (int k = levels; k < MAX_NUM_LEVELS; ++k) {
                cv->rdata[i][j][k].clear();
                cv->nenergies[i][j][k] = 0;
            }
        }
    }
    for (int i = 0; i < Layers(*calc); ++i) {
        const int defects = std::clamp(calc->srhteller[i], 0, MAX_NUM_DEFECTS);
        for (int j = 0; j < defects; ++j) {
            const int levels = std::clamp(calc->srh[i][j][0].numberoflevels, 0, MAX_NUM_LEVELS);
            // All levels of a defect share its first level's energy points: a single level among
            // distributed ones repeats its energy at every point.
            const int count = EnergyPoints(calc->srh[i][j][0].energydistribution, calc->defectdiscretisations);
            for (int k = 0; k < levels; ++k) {
                BulkRecombinationParameters& level = calc->srh[i][j][k];
                cv->nenergies[i][j][k] = count;
                EnergyAxis& axis = calc->energyaxis[i][j][k];
                axis = bereken_energie_as(level.energydistribution, count, calc->widthtail, calc->widthgauss);

                // Records kept from before are used again: every field the input sets is set anew
                // (the per-node arrays over all entries), and the occupation loop's work arrays are
                // emptied as a new record's.
                std::vector<RecData>& records = cv->rdata[i][j][k];
                records.resize(static_cast<std::size_t>(count));
                const std::vector<RecData>* from = src != nullptr ? &(*src)[i][j][k] : nullptr;
                for (int l = 0; l < count; ++l) {
                    RecData& record = records[l];
                    for (std::vector<double>* work :
                         {&record.f_tOld, &record.een_min_f_tOld, &record.g_n_maxOld, &record.g_p_maxOld})
                        work->clear();
                    r_input_energie(cv, axis.E[l], &level, &record);
                    if (from != nullptr && l < static_cast<int>(from->size())) {
                        const RecData& old = (*from)[l];
                        TakeOver(record.g_n_max, old.g_n_max);
                        TakeOver(record.g_p_max, old.g_p_max);
                        TakeOver(record.f_t, old.f_t);
                        TakeOver(record.een_min_f_t, old.een_min_f_t);
                    }
                }
            }
        }
    }
}

void CreateIFRecdataStructures(CalculationVariables* cv, const IFRecDataTable* src) {
    CalculationParameters* calc = cv->calcParas;
    if (calc == nullptr) {
        FreeIFRecdataStructures(cv);
        return;
    }
    for (int i = 0; i < MAX_NUM_INTERFACES; ++i) {
        const int defects = i + 1 < Layers(*calc) ? std::clamp(calc->numberofIFdefects[i], 0, MAX_NUM_IFDEFECTS) : 0;
        for (int j = defects; j < MAX_NUM_IFDEFECTS; ++j) {
            cv->ifrdata[i][j].clear();
            cv->nIFenergies[i][j] = 0;
        }
    }
    for (int i = 0; i + 1 < Layers(*calc); ++i) {
        const int defects = std::clamp(calc->numberofIFdefects[i], 0, MAX_NUM_IFDEFECTS);
        for (int j = 0; j < defects; ++j) {
            InterfaceRecombinationParameters& defect = calc->IFdefect[i][j];
            const int count = EnergyPoints(defect.energydistribution, calc->defectdiscretisations);
            cv->nIFenergies[i][j] = count;
            EnergyAxis& axis = calc->IFenergyaxis[i][j];
            axis = bereken_energie_as(defect.energydistribution, count, calc->widthtail, calc->widthgauss);

            std::vector<IFRecData>& records = cv->ifrdata[i][j];
            records.assign(static_cast<std::size_t>(count), IFRecData{});
            const std::vector<IFRecData>* from = src != nullptr ? &(*src)[i][j] : nullptr;
            for (int l = 0; l < count; ++l) {
                IFRecData& record = records[l];
                ifr_input_energie(cv, axis.E[l], &defect, &record);
                record.f_t = 0.5;
                record.een_min_f_t = 0.5;
                if (from != nullptr && l < static_cast<int>(from->size())) {
                    record.f_t = (*from)[l].f_t;
                    record.een_min_f_t = (*from)[l].een_min_f_t;
                }
            }
        }
    }
}

void CreateMetaRecDataStructure(CalculationVariables* cv, const MetaRecDataTable* src) {
    CalculationParameters* calc = cv->calcParas;
    if (calc == nullptr) {
        FreeMetaRecDataStructure(cv);
        return;
    }
    for (int i = Layers(*calc); i < MAX_NUM_LAYERS; ++i)
        for (auto& transition : cv->mrdata[i]) transition.reset();
    const int N = std::clamp(cv->mesh.N, 0, MAX_NUM_MESHPOINTS);
    for (int i = 0; i < Layers(*calc); ++i) {
        const LayerNodes nodes = NodesOfLayer(cv->mesh, i);
        for (int j = 0; j < MAX_NUM_METATRANSITIONS; ++j) {
            std::unique_ptr<MetaRecData>& record = cv->mrdata[i][j];
            // A record kept from before is used again, a new one is made without clearing its 80 KB:
            // the input sets its fields and its arrays on the layer's nodes; the mesh's other nodes
            // are zeroed here (nothing reads a record beyond the mesh's nodes).
            if (!record) record = std::make_unique_for_overwrite<MetaRecData>();
            for (auto& a : record->capture) ZeroOutsideLayer(a, nodes, N);
            for (auto& a : record->Eact_x) ZeroOutsideLayer(a, nodes, N);
            ZeroOutsideLayer(record->NtTotal, nodes, N);
            record->acceptorFraction.clear();
            record->donorFraction.clear();
            mr_input_energie(cv, &calc->metadefect[i][j], record.get(), i);
            const MetaRecData* old = src != nullptr ? (*src)[i][j].get() : nullptr;
            if (old != nullptr) {
                TakeOver(record->acceptorFraction, old->acceptorFraction);
                TakeOver(record->donorFraction, old->donorFraction);
            }
        }
    }
}
