// Hands the curve-fitting set-up the services of the batch code, the batch panel, the settings
// header and the action panel, which stand above it.
#pragma once

void RegisterFitSetupServices();
