// Grading files: the values of a profile of law 12 come from a two-column text file of
// abscissae (positions in um or compositions) and values in SI units, with optional keyword
// lines for the interpolation, the kind of positions and the range of layers the file covers.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "model/capacities.h"
#include "model/profile.h"

// Title of every report about a grading file.
inline constexpr const char* GRADING_FILE_ERROR_TITLE = "Error whilst reading gradingfile";

// Law 12 of `interpolation`: writes the value of the profile's grading file at x[0 .. n-1].
// Completes the file name with the grading directory while `filestate` is 0 and reads the
// keyword lines while it is 0 or 1. On a file without data, or with abscissae that do not rise
// strictly, every y[i] becomes 0 after a message.
void EvaluateGradingFile(Profile& par, const double x[], double y[], int n);
// Whether the profile's grading file gives usable data (read once while it stays unchanged); after
// false its reader has said why.
bool GradingFileUsable(Profile& par);

// While one lives (a grading request is open), a grading file is read once and its data kept for
// the evaluations that follow; without one every evaluation reads the file.
class GradingFileRequestScope {
public:
    GradingFileRequestScope();
    ~GradingFileRequestScope();
    GradingFileRequestScope(const GradingFileRequestScope&) = delete;
    GradingFileRequestScope& operator=(const GradingFileRequestScope&) = delete;
};

// Reads the keyword lines of the profile's grading file into `loginterpolation`,
// `relativeposition` and `sharedrange` (with `firstlayer` and `lastlayer`), filling the groups
// the file does not name with their defaults. With setUpRange a "range: shared" line sets up the
// shared range at once. Moves `filestate` from 0 to 2 or from 1 to 3. Returns 0, or -1 when the
// file could not be opened (the defaults are then used).
int ReadGradingFileKeywords(Profile& par, bool setUpRange = true);

// Default interpolation of a grading file without an "interpolation:" line: 1 (logarithmic) for
// NC, NV, the thermal velocities, ND, NA, Nt and the radiative and Auger coefficients, else 0.
int DefaultGradingFileLogInterpolation(int quantity);

// Sets up the range of layers of the cell under edit that share the profile's grading file and
// writes it into the profiles of all layers of that range.
void SetSharedGradingFileParameters(Profile& par);
// 1 when the profile may share its grading file with adjacent layers, else 0.
int IsSharingGradingFilePossibleInThisProfile(const Profile& par);
// 1 when two profiles agree in range setting, law, dependence, quantity and grading file.
int IsSharingGradingFilePossibleBetweenProfiles(const Profile& a, const Profile& b);

// The layers that place the positions of grading files and find the layers sharing one: those of
// the cell under edit, except while a GradingLayoutScope lives.
struct GradingLayout {
    int numberOfLayers = 0;
    std::array<double, MAX_NUM_LAYERS> thickness{};  // um
    // The profile of a quantity in a layer; null when the layer has none.
    std::function<Profile*(int layer, int quantity)> profile;
};

// While it lives, grading files are placed with `layout` (the cell being calculated) instead of
// the cell under edit. Scopes nest; the previous layout comes back at the end.
class GradingLayoutScope {
public:
    explicit GradingLayoutScope(GradingLayout layout);
    ~GradingLayoutScope();
    GradingLayoutScope(const GradingLayoutScope&) = delete;
    GradingLayoutScope& operator=(const GradingLayoutScope&) = delete;

private:
    GradingLayout layout_;
    const GradingLayout* previous_;
};
