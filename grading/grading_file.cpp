// Grading files (law 12) and the sharing of one grading file by adjacent layers.
#include "grading/grading_file.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/datafile.h"
#include "datafiles/paths.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/interpolation.h"
#include "ui/files.h"
#include "ui/format.h"

namespace {

// Only this many characters of a line are looked at for keywords.
constexpr int kKeywordLineLength = 120;

// A line shorter than the keyword does not match, and text after the keyword is ignored, so
// "Interpolation: logarithmic" matches "interpolation: log". Leading blanks are not skipped. The
// casts are needed because tolower is undefined for negative char values.
bool startsWithNoCase(const std::string& line, const char* keyword) {
    std::size_t i = 0;
    for (; keyword[i] != '\0'; ++i) {
        if (i >= line.size()) return false;
        if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(keyword[i])))
            return false;
    }
    return true;
}

bool validLayerIndex(int layer) { return layer >= 0 && layer < MAX_NUM_LAYERS; }

// The layout of a GradingLayoutScope in force; null: the cell under edit.
const GradingLayout* activeLayout = nullptr;

int numberOfLayoutLayers() {
    return activeLayout != nullptr ? activeLayout->numberOfLayers : current_cell.numberoflayers;
}

// Null means that the layer has no such profile, so callers must test the result. Without a scope
// the index is handed on unchecked; within one it is checked first, as is the callback, because
// calling an empty std::function throws.
Profile* layoutProfile(int layer, int quantity) {
    if (activeLayout == nullptr) return SelectGradingProfile(layer, quantity);
    if (!validLayerIndex(layer) || !activeLayout->profile) return nullptr;
    return activeLayout->profile(layer, quantity);
}

// Thickness (um) of a layer of the cell that places the files; 0 for an index outside its slots.
double thicknessOfLayer(int layer) {
    if (!validLayerIndex(layer)) return 0.0;
    return activeLayout != nullptr ? activeLayout->thickness[static_cast<std::size_t>(layer)]
                                   : current_cell.layer[static_cast<std::size_t>(layer)].material.d;
}

// Sum of the thicknesses of the layers first .. last of the cell under edit.
double thicknessOfLayers(int first, int last) {
    double sum = 0.0;
    // An empty range such as 0 .. -1, the layers left of layer 0, gives 0. Both ends are limited
    // to the layer slots.
    for (int l = std::max(first, 0); l <= last && l < MAX_NUM_LAYERS; ++l) sum += thicknessOfLayer(l);
    return sum;
}

// A neighbour of a shared range whose grading file has not been looked at yet gets its keyword
// lines now, so that the range comes out the same whichever layer is evaluated first.
void readNeighbourKeywords(const Profile& par, Profile& neighbour) {
    // Only a neighbour graded from a file on position, for the same quantity, is read, and only
    // while its keyword lines are still unread.
    if (neighbour.law != LAW_FROM_FILE || neighbour.dependence != DEPENDENCE_POSITION ||
        neighbour.quantity != par.quantity || (neighbour.filestate != 0 && neighbour.filestate != 1))
        return;
    if (neighbour.filestate == 0)
        CheckVELDOPaths(&neighbour.gradingfile, nullptr, neighbour.gradingfile, FILEKIND_GRADING);
    // The false keeps the neighbour from starting a range walk of its own in the middle of this
    // one. Its filestate moves on to 2 or 3, so later walks do not read its file again.
    ReadGradingFileKeywords(neighbour, false);
}

// Walks from the profile's layer in one direction (-1 left, +1 right) over the layers that may
// share its file, moving its first or last layer.
void walkSharedRange(Profile& par, int step) {
    const int lastCellLayer = std::min(numberOfLayoutLayers(), MAX_NUM_LAYERS) - 1;
    for (int l = par.layer + step; l >= 0 && l <= lastCellLayer; l += step) {
        Profile* p = layoutProfile(l, par.quantity);
        // Besides a layer without a profile, the walk stops when it meets its own profile again.
        if (p == nullptr || p == &par) break;
        readNeighbourKeywords(par, *p);
        // The neighbour's keywords must have been read by now, since its sharedrange decides here.
        // A neighbour that cannot share ends the walk and is set back to its own layer alone.
        if (!IsSharingGradingFilePossibleInThisProfile(*p)) {
            p->sharedrange = 0;
            p->firstlayer = p->lastlayer = l;
            break;
        }
        // This neighbour may share, but with other layers: another file, for example. It keeps its
        // sharedrange, and its range restarts at its own layer.
        if (!IsSharingGradingFilePossibleBetweenProfiles(par, *p)) {
            p->firstlayer = p->lastlayer = l;
            break;
        }
        // Only the outer edge moves here; the opposite edge of the neighbour is written at the end
        // of SetSharedGradingFileParameters, when both walks are done.
        if (step < 0) {
            p->firstlayer = l;
            par.firstlayer = l;
        } else {
            p->lastlayer = l;
            par.lastlayer = l;
        }
    }
}

}  // namespace

int DefaultGradingFileLogInterpolation(int quantity) {
    switch (quantity) {
        case QUANTITY_NC:
        case QUANTITY_NV:
        case QUANTITY_VTH_N:
        case QUANTITY_VTH_P:
        case QUANTITY_ND:
        case QUANTITY_NA:
        case QUANTITY_NT:
        case QUANTITY_KRAD:
        case QUANTITY_CN_AUGER:
        case QUANTITY_CP_AUGER: return 1;
        default: return 0;
    }
}

// Each of the three groups takes the first line that names it, so a later contradicting line has
// no effect. Reading stops when all three are found or the file ends.
int ReadGradingFileKeywords(Profile& par, bool setUpRange) {
    bool interpolationFound = false;
    bool positionFound = false;
    bool rangeFound = false;
    bool shared = false;
    int result = 0;

    const int file = ui::OpenFile(par.gradingfile, ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_ASCII);
    if (file < 0) {
        result = -1;
    } else {
        std::string line;
        while (!(interpolationFound && positionFound && rangeFound) &&
               ui::ReadLine(file, line, kKeywordLineLength) >= 0) {
            if (!interpolationFound) {
                if (startsWithNoCase(line, "interpolation: log")) {
                    par.loginterpolation = 1;
                    interpolationFound = true;
                } else if (startsWithNoCase(line, "interpolation: lin")) {
                    par.loginterpolation = 0;
                    interpolationFound = true;
                }
            }
            if (!positionFound) {
                if (startsWithNoCase(line, "thickness: abs") || startsWithNoCase(line, "position: abs")) {
                    par.relativeposition = 0;
                    positionFound = true;
                } else if (startsWithNoCase(line, "thickness: rel") || startsWithNoCase(line, "position: rel")) {
                    par.relativeposition = 1;
                    positionFound = true;
                }
            }
            if (!rangeFound) {
                if (startsWithNoCase(line, "range: this")) {
                    par.sharedrange = 0;
                    par.firstlayer = par.lastlayer = par.layer;
                    rangeFound = true;
                } else if (startsWithNoCase(line, "range: shared")) {
                    // The first and last layer are left as they were: they depend on the
                    // neighbours, and are set by the call at the end or, with setUpRange false, by
                    // the caller.
                    par.sharedrange = 1;
                    rangeFound = true;
                    shared = true;
                }
            }
        }
        ui::CloseFile(file);
    }

    // These defaults also serve a file that could not be opened: interpolation by quantity,
    // absolute positions, this layer alone.
    if (!interpolationFound) par.loginterpolation = DefaultGradingFileLogInterpolation(par.quantity);
    if (!positionFound) par.relativeposition = 0;
    if (!rangeFound) {
        par.sharedrange = 0;
        par.firstlayer = par.lastlayer = par.layer;
    }
    if (par.filestate == 0)
        par.filestate = 2;
    else if (par.filestate == 1)
        par.filestate = 3;
    if (shared && setUpRange) SetSharedGradingFileParameters(par);
    return result;
}

namespace {

// The data of a grading file. While a GradingFileRequestScope lives the file read last is kept, so
// that the curve redrawn at every keystroke of one grading request reads its file once.
struct GradingFileData {
    std::string path;
    std::vector<double> x, y;
};
// LoadGradingFile returns a pointer to this object, with or without a scope, so the result holds
// only until the next load or the end of the last scope.
GradingFileData lastGradingFile;
int requestScopes = 0;

// The abscissae and values of the profile's grading file (path completed while `filestate` is 0),
// or null after a message when the file has no usable data.
const GradingFileData* LoadGradingFile(Profile& par) {
    // The name must be completed before it is compared with the kept path, which is a completed
    // one.
    if (par.filestate == 0) CheckVELDOPaths(&par.gradingfile, nullptr, par.gradingfile, FILEKIND_GRADING);
    if (requestScopes > 0 && !lastGradingFile.x.empty() && lastGradingFile.path == par.gradingfile) {
        // The keyword lines go into the profile and not into the kept data, so another profile
        // using the same file still has to read them.
        if (par.filestate == 0 || par.filestate == 1) ReadGradingFileKeywords(par);
        return &lastGradingFile;
    }
    // Emptied before reading, so that a failed load leaves no data that a later call could take
    // for a good file.
    lastGradingFile = GradingFileData{};
    std::vector<double> xf, yf;
    const int m = ReadVELDOFile(par.gradingfile, xf, yf, FILEKIND_GRADING);
    if (m <= 0) {
        VELDOErrorMessage(GRADING_FILE_ERROR_TITLE, "No useful data available in " + par.gradingfile);
        return nullptr;
    }

    if (par.filestate == 0 || par.filestate == 1) ReadGradingFileKeywords(par);

    // k is the index of the first abscissa that does not exceed its predecessor: 2 for 0, 0.5,
    // 0.5, 1. The data are kept only after this test.
    if (const int k = FirstNonRisingAbscissa(xf.data(), m); k > 0) {
        const std::string text =
            "Unsorted data in " + par.gradingfile + "!\n" +
            (par.dependence == DEPENDENCE_POSITION ? "position values should be given in an increasing order.\n"
                                                   : "composition values should be given in an increasing order.\n") +
            ui::Format("value[%i]=%f should be larger than value[%i]=%f!", k, xf[k], k - 1, xf[k - 1]);
        VELDOErrorMessage(GRADING_FILE_ERROR_TITLE, text);
        return nullptr;
    }
    // The sizes are set to the m points read, because EvaluateGradingFile takes its number of
    // points from the vector.
    xf.resize(static_cast<std::size_t>(m));
    yf.resize(static_cast<std::size_t>(m));
    lastGradingFile.path = par.gradingfile;
    lastGradingFile.x = std::move(xf);
    lastGradingFile.y = std::move(yf);
    return &lastGradingFile;
}

}  // namespace

GradingFileRequestScope::GradingFileRequestScope() { ++requestScopes; }
GradingFileRequestScope::~GradingFileRequestScope() {
    // Only the end of the outermost scope drops the data, so the next request reads the file
    // afresh and sees changes made on disk.
    if (--requestScopes == 0) lastGradingFile = GradingFileData{};
}

// Within a request scope a successful test also fills the kept data, so the evaluation after it
// needs no second read of the values.
bool GradingFileUsable(Profile& par) { return LoadGradingFile(par) != nullptr; }

void EvaluateGradingFile(Profile& par, const double x[], double y[], int n) {
    const GradingFileData* data = LoadGradingFile(par);
    if (data == nullptr) {
        std::fill(y, y + n, 0.0);
        return;
    }
    // A copy, because the scaling and shifting below must not alter the kept data, which the next
    // evaluation uses again.
    std::vector<double> xf = data->x;
    const std::vector<double>& yf = data->y;
    const int m = static_cast<int>(xf.size());

    if (par.dependence == DEPENDENCE_POSITION) {
        // The range is found anew at each evaluation, because neighbouring layers may have changed
        // since the keyword lines were read.
        SetSharedGradingFileParameters(par);
        if (par.relativeposition == 1) {
            const double T = thicknessOfLayers(par.firstlayer, par.lastlayer);
            // Relative positions become um over the whole range: 0.5 in a file shared by layers of
            // 1 and 3 um lies at 2 um.
            for (double& v : xf) v *= T;
        }
        const double B = thicknessOfLayers(0, par.layer - 1);
        const double S = par.sharedrange == 0 ? B : thicknessOfLayers(0, par.firstlayer - 1);
        // B is where this layer starts in the cell, S where the range starts. A first abscissa of
        // 0 or less is taken as counted from the layer's own left side, otherwise from that of the
        // cell. With layers of 1, 2 and 3 um, the last two sharing a file, the last layer has B =
        // 3 and S = 1. The shift is then -2 or 1, and file position 2 falls on the layer's left
        // side, at 0 or at 3.
        const double shift = x[0] <= 0.0 ? S - B : S;
        for (double& v : xf) v += shift;
    }

    std::string status;
    for (int i = 0; i < n; ++i) {
        double value = 0.0;
        if (par.loginterpolation == 1)
            LogarithmicInterpolation(xf.data(), yf.data(), m, x[i], value, status);
        else
            LinearInterpolation(xf.data(), yf.data(), m, x[i], value);
        y[i] = value;
    }
}

int IsSharingGradingFilePossibleInThisProfile(const Profile& par) {
    return par.sharedrange == 1 && par.law == LAW_FROM_FILE &&
                   (par.quantity == QUANTITY_COMPOSITION || par.quantity == QUANTITY_ND ||
                    par.quantity == QUANTITY_NA) &&
                   par.dependence == DEPENDENCE_POSITION
               ? 1
               : 0;
}

// The file names are compared as text, so two spellings of one path count as different files.
int IsSharingGradingFilePossibleBetweenProfiles(const Profile& a, const Profile& b) {
    return a.sharedrange == b.sharedrange && a.law == b.law && a.dependence == b.dependence &&
                   a.quantity == b.quantity && a.gradingfile == b.gradingfile
               ? 1
               : 0;
}

// The range starts as the layer alone, so a profile that cannot share, or has an index outside the
// slots, leaves with just its own layer.
void SetSharedGradingFileParameters(Profile& par) {
    par.firstlayer = par.lastlayer = par.layer;
    if (!IsSharingGradingFilePossibleInThisProfile(par)) {
        par.sharedrange = 0;
        return;
    }
    if (!validLayerIndex(par.layer)) return;
    walkSharedRange(par, -1);
    walkSharedRange(par, +1);
    // With layers 1, 2 and 3 sharing and par in layer 2, the walks give 1 and 3, and all three
    // profiles receive both. If par is a copy under edit, the stored profile of its layer is
    // updated here too.
    for (int l = par.firstlayer; l <= par.lastlayer; ++l) {
        Profile* p = layoutProfile(l, par.quantity);
        if (p == nullptr) continue;
        p->firstlayer = par.firstlayer;
        p->lastlayer = par.lastlayer;
    }
}

// The pointer refers to the member, not to the argument, so the scope object itself must live as
// long as its layout is in force.
GradingLayoutScope::GradingLayoutScope(GradingLayout layout) : layout_(std::move(layout)), previous_(activeLayout) {
    activeLayout = &layout_;
}

// Scopes have to end in the reverse order of their start, or activeLayout would point to a layout
// already destroyed.
GradingLayoutScope::~GradingLayoutScope() { activeLayout = previous_; }
