#include "model/generation_parameters.h"

#include "model/defaults.h"

GenerationParameters generatieparameters;
GenerationParameters secondgeneratieparameters;

namespace {

// Empties a block and gives its storage back.
void Release(std::vector<double>& block) { std::vector<double>().swap(block); }

}  // namespace

void InitialiseGenerationParameters(GenerationParameters* gp, const GenerationParameters* from) {
    // Settings first: `from` may be `gp` itself.
    if (from != nullptr) {
        const GenerationParameters& s = *from;
        gp->side = s.side;
        gp->spectrumcutoff = s.spectrumcutoff;
        gp->shortlambda = s.shortlambda;
        gp->longlambda = s.longlambda;
        gp->transmissionND = s.transmissionND;
        gp->QEmode = s.QEmode;
        gp->incidentpower = s.incidentpower;
        gp->numberofphotons = s.numberofphotons;
    } else {
        const DefaultParametersRecord& d = DefaultParameters;
        gp->side = d.side;
        gp->spectrumcutoff = d.spectrumcutoff;
        gp->shortlambda = d.shortlambda;
        gp->longlambda = d.longlambda;
        gp->transmissionND = d.transmissionND;
        gp->QEmode = d.QEmode;
        gp->incidentpower = d.incidentpower;
        gp->numberofphotons = d.numberofphotons;
    }
    // The blocks are owned by the set: a reset gives them back rather than dropping them.
    Release(gp->incomingFlux_us);
    Release(gp->flux);
    Release(gp->lambda);
    Release(gp->watt_lambda);
    Release(gp->generation);
    Release(gp->leftFilter);
    Release(gp->rightFilter);
    for (int k = 0; k < MAX_NUM_MESHPOINTS; ++k) {
        Release(gp->alfa[static_cast<std::size_t>(k)]);
        Release(gp->alfa_us[static_cast<std::size_t>(k)]);
    }
    gp->G.fill(0.0);
    gp->lambda_g.fill(0.0);
    gp->nlambda = 0;
}

void FreeGenerationParameters(GenerationParameters* gp) { InitialiseGenerationParameters(gp, nullptr); }
