// The ideal light current of a given generation profile G(x): the short-circuit current density
// the profile would give if every electron-hole pair it generates were collected, q times the
// integral of G over the profile, before the attenuation of the working point.
#pragma once

#include <vector>

struct WorkPoint;

// mA/cm2 per 1/(m2 s): the elementary charge 1.602e-19 C times 0.1 (A/m2 to mA/cm2).
inline constexpr double IDEAL_CURRENT_PER_GENERATION = 1.602e-20;

// The integral of a profile G (1/(m3 s)) over its positions x (m, rising, possibly uneven) with the
// trapezoidal weights of its points, in 1/(m2 s); 0 for fewer than two points, which span no width.
double IntegrateGenerationProfile(const std::vector<double>& x, const std::vector<double>& G);

// The profile of the working point (its generation file when `generationfromfile` is 1, else its
// G(x) model) taken before its attenuation and integrated: `idealcurrent` := S x
// IDEAL_CURRENT_PER_GENERATION (mA/cm2) and S (1/(m2 s)) is returned. `panel` names the panel the
// point belongs to: the action panel (wp) or the second working-point panel (secondwp); for any
// other panel nothing changes and -1.0 is returned. A source that gives no profile has been
// reported by its reader and gives 0. The panels show `idealcurrent` and the attenuated current
// (`idealcurrent` x `attenuation` / 100) themselves; nothing is shown here.
double CalculateIdealCurrentFromGenerationFileOrModel(int panel, WorkPoint* point);
