// The end of a contact walk: the slice currents gathered per node laid onto the intervals they
// pass, and the elements gathered per position handed to the sparse list in ascending positions.
#include <algorithm>

#include "model/calculation_variables.h"
#include "model/input_set.h"
#include "model/sparse_list.h"
#include "physics/intraband_internal.h"

namespace intraband {

void LayEmergingCurrents(const CalculationVariables& cv, TunnelFluxArray& flux, NodeArray& emerging, int k, int last,
                         int dir, int contactLayer, double P) {
    const MeshData& mesh = cv.mesh;
    const auto& du = schaal.density;
    const int layers = Layers(cv);
    const int sigma = dir == 1 ? 1 : 0;  // interval of node j: j - sigma
    // Interval l - sigma carries the currents of every slice emerging at l or beyond: the sums from the
    // far end of the walk back to the contact, then the intervals in the density unit of their layer.
    double beyond = 0.0;
    for (int l = last; (l - k) * dir > 0; l -= dir) {
        beyond += emerging[l];
        emerging[l] = beyond;
    }
    int Ll = contactLayer;
    double fl = 1.0;
    for (int l = k + dir; (last - l) * dir >= 0; l += dir) {
        if (dir == -1 && Ll >= 1 && l == mesh.lastPoint[Ll - 1]) {
            --Ll;
            fl = du[contactLayer] / du[Ll];
        } else if (dir == 1 && Ll + 1 < layers && l == mesh.firstPoint[Ll + 1]) {
            ++Ll;
            fl = du[contactLayer] / du[Ll];
        }
        flux[l - sigma] += fl * (-dir) * P * emerging[l];
        emerging[l] = 0.0;
    }
}

void HandOverGathered(TunnelWork& work, SparseList* list, int k, int last, int dir) {
    // The gathered elements in ascending positions: a node's neighbour before or after its own column.
    const int lo = std::min(k, last), hi = std::max(k, last);
    int count = 0;
    auto put = [&](int row, int column, double value) {
        work.handRows[count] = row;
        work.handColumns[count] = column;
        work.handValues[count] = value;
        ++count;
    };
    for (int l = lo; l <= hi; ++l) {
        if (dir == 1 && work.inNodeBefore[l]) put(l, l - 1, work.nodeBefore[l]);
        if (work.inNodeOwn[l]) put(l, l, work.nodeOwn[l]);
        if (dir == -1 && work.inNodeBefore[l]) put(l, l + 1, work.nodeBefore[l]);
    }
    AddAscendingSparseElementsToList(list, work.handRows.data(), work.handColumns.data(), work.handValues.data(),
                                     count);
    for (auto* marks : {&work.inNodeOwn, &work.inNodeBefore}) std::fill(marks->begin() + lo, marks->begin() + hi + 1, 0);
}

}  // namespace intraband
