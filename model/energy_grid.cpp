#include "model/energy_grid.h"

#include <algorithm>

EnergyAxis bereken_energie_as(EnergyDistribution distribution, int n, double widthtail, double widthgauss) {
    EnergyAxis axis;  // all 100 entries 0
    const int type = distribution.type;
    if (type < ENERGYDISTR_SINGLE || type > ENERGYDISTR_VBTAIL) return axis;

    const int m = std::clamp(n, 0, MAX_NUM_ENERGYPOINTS);
    const double Et = distribution.Et;
    const double Ekar = distribution.Ekar;

    // One point of a band, or any number of points of a single level: the level energy itself.
    // A band of one point would need a step over zero intervals.
    if (type == ENERGYDISTR_SINGLE || m == 1) {
        for (int p = 0; p < m; ++p) axis.E[p] = Et;
        return axis;
    }

    for (int p = 0; p < m; ++p) {
        double step = 0.0;
        double E = 0.0;
        switch (type) {
            case ENERGYDISTR_UNIFORM:
                step = Ekar / (m - 1);
                E = (Et - Ekar / 2.0) + p * step;
                break;
            case ENERGYDISTR_GAUSS:
                step = Ekar / ((m - 1) / widthgauss);
                E = (Et - widthgauss * 0.5 * Ekar) + p * step;
                break;
            case ENERGYDISTR_CBTAIL:
                step = Ekar / ((m - 1) / widthtail);
                E = Et - p * step;
                break;
            case ENERGYDISTR_VBTAIL:
                step = Ekar / ((m - 1) / widthtail);
                E = Et + p * step;
                break;
            default: break;
        }
        axis.E[p] = E;
        axis.dE[p] = step;
    }
    return axis;
}
