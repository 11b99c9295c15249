#include "model/generation_parameters.h"

#include <algorithm>
#include <cstddef>

#include "model/constant_init.h"
#include "model/defaults.h"

// Set by the compiler, not by a constructor at start-up (see parameterset3).
VELDO_CONSTINIT GenerationParameters generatieparameters;
VELDO_CONSTINIT GenerationParameters secondgeneratieparameters;

namespace {

// Empties a block and gives its storage back.
void Release(std::vector<double>& block) { std::vector<double>().swap(block); }

// The eight settings of a generation set, from another set or from the program's defaults (which
// hold them under the same names).
template <class Settings>
void CopySettings(GenerationParameters& gp, const Settings& s) {
    gp.side = s.side;
    gp.spectrumcutoff = s.spectrumcutoff;
    gp.shortlambda = s.shortlambda;
    gp.longlambda = s.longlambda;
    gp.transmissionND = s.transmissionND;
    gp.QEmode = s.QEmode;
    gp.incidentpower = s.incidentpower;
    gp.numberofphotons = s.numberofphotons;
}

}  // namespace

void InitialiseGenerationParameters(GenerationParameters* gp, const GenerationParameters* from) {
    // Settings first: `from` may be `gp` itself.
    if (from != nullptr)
        CopySettings(*gp, *from);
    else
        CopySettings(*gp, DefaultParameters);
    // The blocks are owned by the set: a reset gives them back rather than dropping them.
    Release(gp->incomingFlux_us);
    Release(gp->flux);
    Release(gp->lambda);
    Release(gp->watt_lambda);
    Release(gp->generation);
    Release(gp->leftFilter);
    Release(gp->rightFilter);
    Release(gp->alfaMesh);
    for (int k = 0; k < MAX_NUM_MESHPOINTS; ++k) {
        gp->alfa[static_cast<std::size_t>(k)].clear();
        gp->alfa_us[static_cast<std::size_t>(k)].clear();
    }
    std::vector<AbsorptionRow>().swap(gp->alfaRows);
    std::vector<AbsorptionRow>().swap(gp->alfaRows_us);
    std::vector<std::pair<int, double>>().swap(gp->alfaRowOrigins);
    Release(gp->fileProfileX);
    Release(gp->fileProfileG);
    gp->fileProfilePath.clear();
    gp->fileProfileAttenuation = 0.0;
    gp->G.fill(0.0);
    gp->lambda_g.fill(0.0);
    gp->nlambda = 0;
    gp->Jgen = 0.0;
}

void FreeGenerationParameters(GenerationParameters* gp) { InitialiseGenerationParameters(gp, nullptr); }

void SizeWavelengthBlock(std::vector<double>& block, int nodes, int nlambda) {
    const std::size_t width = static_cast<std::size_t>(std::max(nlambda, 0));
    const std::size_t need = static_cast<std::size_t>(std::clamp(nodes, 0, MAX_NUM_MESHPOINTS)) * width;
    if (block.capacity() < need) {
        // Room for every mesh on this grid; only the pages in use are ever touched.
        std::vector<double> room;
        room.reserve(std::max(need, width * static_cast<std::size_t>(MAX_NUM_MESHPOINTS)));
        block.swap(room);
    }
    block.resize(need);
}
