#include "editor/split_profiles.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/datafile.h"
#include "datafiles/paths.h"
#include "grading/grading_file.h"
#include "grading/laws.h"
#include "model/error_log.h"
#include "model/line_writer.h"
#include "model/profile.h"
#include "ui/atomic_file.h"
#include "ui/files.h"
#include "ui/format.h"

namespace {

// Longest line of a source grading file that is copied whole; the format has no limit.
constexpr int kSourceLineLength = 1 << 20;
// Names tried for one split file before giving up ("leftsplit_", "leftsplit_2_", ...).
constexpr int kMaxSplitFileNames = 1000;

bool Finite(double v) { return std::isfinite(v); }

// Slope of the exponential law y = yb + (yL - yb) sinh((d - x)/L1)/sinh(d/L1) + (yR - yb)
// sinh(x/L2)/sinh(d/L2) at x.
double ExponentialSlope(double yb, double yL, double yR, double d, double L1, double L2, double x) {
    return -(yL - yb) / L1 * std::cosh((d - x) / L1) / std::sinh(d / L1) +
           (yR - yb) / L2 * std::cosh(x / L2) / std::sinh(d / L2);
}

// Law 4: each part keeps the base value and gets the decay lengths whose end slopes are those of
// the whole profile at the part's ends; a part whose lengths cannot be found keeps the whole's.
void SplitExponential(const Profile& whole, Profile& left, Profile& right, double dl, double yL, double ym, double yR) {
    const double d = whole.thickness;
    const double yb = whole.par3;
    const double L1 = whole.par4;
    const double L2 = whole.par5;
    const double s0 = ExponentialSlope(yb, yL, yR, d, L1, L2, 0.0);
    const double sm = ExponentialSlope(yb, yL, yR, d, L1, L2, dl);
    const double sd = ExponentialSlope(yb, yL, yR, d, L1, L2, d);
    double a = 0.0, b = 0.0;
    if (ExponentialPartLengths(yb, yL, ym, dl, s0, sm, L1, L2, a, b)) {
        left.par4 = a;
        left.par5 = b;
    }
    if (ExponentialPartLengths(yb, ym, yR, d - dl, sm, sd, L1, L2, a, b)) {
        right.par4 = a;
        right.par5 = b;
    }
}

// Law 5: both parts get the slope of the whole profile at the split position. A part whose end
// values are equal (a zero denominator) or whose parameter is not finite keeps the whole's.
void SplitBeta(const Profile& whole, Profile& left, Profile& right, double dl, double yL, double ym, double yR) {
    const double d = whole.thickness;
    const double dr = d - dl;
    const double p = whole.par3;
    const double q = whole.par4;
    const double B = Beta_function(p, q);
    if (ym != yL) {
        const double p1 = std::pow(dl / d, p) * std::pow(dr / d, q - 1.0) * (yR - yL) / ((ym - yL) * B);
        if (Finite(p1) && p1 > 0.0) {
            left.par3 = p1;
            left.par4 = 1.0;
        }
    }
    if (ym != yR) {
        const double q2 = std::pow(dl / d, p - 1.0) * std::pow(dr / d, q) * (yR - yL) / ((yR - ym) * B);
        if (Finite(q2) && q2 > 0.0) {
            right.par3 = 1.0;
            right.par4 = q2;
        }
    }
}

// A part that lies on one side of the vertex of a "parabolic 2" profile becomes parabolic.
void BecomeParabolic(Profile& part, double bowing) {
    part.law = LAW_PARABOLIC;
    part.par3 = bowing;
    SetProfileScaleParameters(part);
}

void SplitParabolic2(const Profile& whole, Profile& left, Profile& right, double dl, double yL, double yR) {
    const double d = whole.thickness;
    const double dr = d - dl;
    const double xp = whole.par3;
    const double yp = whole.par4;
    if (xp < 0.0 || xp > d) return;
    if (xp <= dl) {
        BecomeParabolic(right, (yR - yp) * dr * dr / ((d - xp) * (d - xp)));
    } else {
        BecomeParabolic(left, (yL - yp) * dl * dl / (xp * xp));
        right.par3 = xp - dl;
    }
}

// Laws 14 and 15: the part away from the diffusion source becomes logarithmic between its ends.
void SplitDiffusion(const Profile& whole, Profile& left, Profile& right) {
    Profile& away = whole.par4 >= 0.0 ? left : right;
    away.law = LAW_LOGARITHMIC;
    away.scalepar3 = 0;
}

// ---- law 12: the split grading files ----

std::string Contents(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

bool FileHolds(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes == text;
}

std::string FullGradingPath(const std::string& name) {
    std::string full;
    CheckVELDOPaths(&full, nullptr, name, FILEKIND_GRADING);
    return full;
}

// Writes the lines into the grading file `name` whole or not at all. Returns false after a message.
bool WriteSplitFile(const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = FullGradingPath(name);
    ui::AtomicFile file;
    if (file.Open(path) < 0) {
        VELDOErrorMessage(SPLIT_GRADING_TITLE, "The grading file of a part of the split layer cannot be created (" +
                                                   file.error() + ").\nfile: " + path);
        return false;
    }
    for (const std::string& line : lines) {
        WriteLine_RTE_dependent(file.handle(), line);
        if (ui::GetFmtIOError() != ui::FMT_IO_OK) {
            file.MarkFailed(ui::GetFmtIOErrorString(ui::GetFmtIOError()));
            break;
        }
    }
    if (file.failed() || file.Commit() < 0) {
        VELDOErrorMessage(SPLIT_GRADING_TITLE, "The grading file of a part of the split layer could not be written (" +
                                                   file.error() + "); no file was left.\nfile: " + path);
        return false;
    }
    return true;
}

// One split file: its lines, and the name it is (or was already) written under.
struct SplitFile {
    const char* prefix;
    std::vector<std::string> lines;
    std::string name;
    bool renamed = false;
};

// Finds the name of the file: the plain name unless a file of that name holds other contents,
// else the first of "<prefix>2_<bare>", "<prefix>3_<bare>", ... that is free or holds the same
// contents. Writes the file when no file holds its contents yet. Returns false when it could not
// be written.
bool PlaceSplitFile(SplitFile& f, const std::string& bare) {
    const std::string text = Contents(f.lines);
    for (int k = 1; k <= kMaxSplitFileNames; ++k) {
        const std::string name = k == 1 ? f.prefix + bare : f.prefix + std::to_string(k) + "_" + bare;
        const std::string path = FullGradingPath(name);
        const bool exists = ui::FileExists(path);
        if (exists && !FileHolds(path, text)) continue;
        f.name = name;
        f.renamed = k > 1;
        return exists || WriteSplitFile(name, f.lines);
    }
    f.name = f.prefix + bare;
    VELDOErrorMessage(SPLIT_GRADING_TITLE,
                      "No free name for the grading file of a part of the split layer: every "
                      "name from " +
                          f.name + " on is taken by another file; no file was written.");
    return false;
}

// A grading file of the whole layer alone places its positions on the thickness of the whole
// profile: a layout of that one layer.
GradingLayout WholeLayerLayout(Profile& whole) {
    GradingLayout layout;
    const int layer = whole.layer >= 0 && whole.layer < MAX_NUM_LAYERS ? whole.layer : 0;
    whole.layer = layer;
    layout.numberOfLayers = layer + 1;
    layout.thickness[static_cast<std::size_t>(layer)] = whole.thickness;
    layout.profile = [&whole, layer](int l, int quantity) -> Profile* {
        return l == layer && quantity == whole.quantity ? &whole : nullptr;
    };
    return layout;
}

// Whether the profile's grading file covers a range shared by several layers (by its keyword
// lines when they have not been read yet).
bool CoversASharedRange(const Profile& whole) {
    Profile probe = whole;
    if (probe.filestate == 0) CheckVELDOPaths(&probe.gradingfile, nullptr, probe.gradingfile, FILEKIND_GRADING);
    if (probe.filestate == 0 || probe.filestate == 1) ReadGradingFileKeywords(probe, false);
    return probe.sharedrange == 1;
}

void SplitFromFile(const Profile& whole, const std::string& sourceName, Profile& left, Profile& right, double dl,
                   double yL, double ym, double yR) {
    const double d = whole.thickness;
    const double dr = d - dl;
    if (whole.sharedrange == 1) {
        for (Profile* part : {&left, &right}) {
            part->gradingfile = sourceName;
            part->sharedrange = 1;
        }
        return;
    }

    std::string full, bare;
    CheckVELDOPaths(&full, &bare, sourceName, FILEKIND_GRADING);
    if (bare.empty()) return;  // no source file named: nothing to divide (its reading said so)
    SplitFile files[2] = {{LEFT_SPLIT_PREFIX, {}, {}}, {RIGHT_SPLIT_PREFIX, {}, {}}};
    for (SplitFile& f : files) {
        f.lines.push_back("VELDO grading file assembled upon splitting a layer");
        f.lines.push_back(ui::Format("Original layer: thickness %f \xB5m, grading file %s", d, sourceName));
    }
    files[0].lines.push_back(ui::Format("Left split layer: dleft = %f \xB5m", dl));
    files[1].lines.push_back(ui::Format("Right split layer: dright = %f \xB5m", dr));

    // The source's lines that hold no pair of numbers: comments and keyword lines.
    const int handle = ui::OpenFile(full, ui::FILE_READ, ui::FILE_OPEN_AS_IS);
    if (handle >= 0) {
        std::string line;
        while (ui::ReadLine(handle, line, kSourceLineLength) >= 0) {
            double x = 0.0, y = 0.0;
            if (ParseTwoColumnLine(line, x, y)) continue;
            for (SplitFile& f : files) f.lines.push_back(line);
        }
        ui::CloseFile(handle);
    }

    // A source that cannot be opened was reported when the whole profile was evaluated.
    std::vector<double> xs, ys;
    if (handle < 0 || ReadVELDOFile(full, xs, ys, FILEKIND_GRADING) < 0) {
        xs.clear();
        ys.clear();
    }
    const bool relative = whole.relativeposition == 1;
    const double s = relative ? 1.0 / d : 1.0;
    const double sl = relative ? 1.0 / dl : 1.0;
    const double sr = relative ? 1.0 / dr : 1.0;
    std::vector<double> lx = {0.0, dl * sl}, ly = {yL, ym};
    std::vector<double> rx = {0.0, dr * sr}, ry = {ym, yR};
    for (std::size_t k = 0; k < xs.size() && k < ys.size(); ++k) {
        if (xs[k] <= dl * s) {
            lx.push_back(xs[k] * sl / s);
            ly.push_back(ys[k]);
        }
        if (xs[k] >= dl * s) {
            rx.push_back((xs[k] / s - dl) * sr);
            ry.push_back(ys[k]);
        }
    }
    auto points = [](SplitFile& f, std::vector<double>& x, std::vector<double>& y) {
        int n = static_cast<int>(x.size());
        XYRemoveXDuplicatesAndSortX(x.data(), y.data(), &n);
        for (int i = 0; i < n; ++i)
            f.lines.push_back(ui::Format("%f\t%f", x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)]));
    };
    points(files[0], lx, ly);
    points(files[1], rx, ry);

    std::string renamed;
    Profile* parts[2] = {&left, &right};
    for (int i = 0; i < 2; ++i) {
        PlaceSplitFile(files[i], bare);
        parts[i]->gradingfile = files[i].name;
        parts[i]->filestate = 0;  // a new file: its path and keywords are looked up anew
        if (files[i].renamed) renamed += (renamed.empty() ? "" : " and ") + files[i].name;
    }
    if (!renamed.empty())
        VELDOErrorMessage(SPLIT_GRADING_TITLE,
                          "A grading file of that name already holds the parts of another split layer; the "
                          "parts of this layer use " +
                              renamed + " instead.");
}

}  // namespace

bool ExponentialPartLengths(double yb, double yl, double yr, double l, double c1, double c2, double L1, double L2,
                            double& lambda1, double& lambda2) {
    const double a = -(yl - yb) / l;
    const double b = (yr - yb) / l;
    double u = l / L1;
    double v = l / L2;
    for (int step = 0; step < 25; ++step) {
        const double cu = 1.0 / std::tanh(u);
        const double cv = 1.0 / std::tanh(v);
        const double su = std::sinh(u);
        const double sv = std::sinh(v);
        const double g1 = a * u * cu + b * v / sv;
        const double g2 = a * u / su + b * v * cv;
        const double j11 = a * (u + cu - u * cu * cu);
        const double j12 = b * (1.0 - v * cv) / sv;
        const double j21 = a * (1.0 - u * cu) / su;
        const double j22 = b * (v + cv - v * cv * cv);
        const double det = j11 * j22 - j12 * j21;
        if (det == 0.0 || !Finite(det)) return false;
        const double r1 = c1 - g1;
        const double r2 = c2 - g2;
        const double du = (j22 * r1 - j12 * r2) / det;
        const double dv = (-j21 * r1 + j11 * r2) / det;
        u += du;
        v += dv;
        if (!(std::fabs(du) > 1e-6 || std::fabs(dv) > 1e-6)) break;
    }
    const double m1 = l / u;
    const double m2 = l / v;
    if (!Finite(m1) || !Finite(m2) || m1 <= 0.0 || m2 <= 0.0) return false;
    lambda1 = m1;
    lambda2 = m2;
    return true;
}

void XYRemoveXDuplicatesAndSortX(double x[], double y[], int* n) {
    if (x == nullptr || y == nullptr || n == nullptr) return;
    for (int i = 0; i < *n - 1; ++i) {
        int j = i + 1;
        while (j < *n) {
            if (x[j] == x[i]) {
                // The later point goes; the one now at j is looked at in its turn.
                for (int k = j; k < *n - 1; ++k) {
                    x[k] = x[k + 1];
                    y[k] = y[k + 1];
                }
                --*n;
                continue;
            }
            if (x[j] < x[i]) {
                std::swap(x[i], x[j]);
                std::swap(y[i], y[j]);
            }
            ++j;
        }
    }
}

void SetSplitProfiles(Profile* whole, Profile* left, Profile* right) {
    if (whole == nullptr || left == nullptr || right == nullptr) return;
    const double d = whole->thickness;
    const double dl = left->thickness;
    const std::string sourceName = whole->gradingfile;

    double x[3] = {0.0, dl, d};
    double y[3] = {0.0, 0.0, 0.0};
    if (whole->law == LAW_FROM_FILE && !CoversASharedRange(*whole)) {
        GradingLayoutScope scope(WholeLayerLayout(*whole));
        interpolation(*whole, x, y, 1, 3);
    } else {
        interpolation(*whole, x, y, 1, 3);
    }
    const double yL = y[0];
    const double ym = y[1];
    const double yR = y[2];
    left->left = yL;
    left->right = ym;
    right->left = ym;
    right->right = yR;

    switch (whole->law) {
        case LAW_PARABOLIC:
            left->par3 = whole->par3 * (dl / d) * (dl / d);
            right->par3 = whole->par3 * ((d - dl) / d) * ((d - dl) / d);
            break;
        case LAW_EXPONENTIAL: SplitExponential(*whole, *left, *right, dl, yL, ym, yR); break;
        case LAW_BETA: SplitBeta(*whole, *left, *right, dl, yL, ym, yR); break;
        case LAW_PARABOLIC2: SplitParabolic2(*whole, *left, *right, dl, yL, yR); break;
        case LAW_FROM_FILE: SplitFromFile(*whole, sourceName, *left, *right, dl, yL, ym, yR); break;
        case LAW_DIFFUSION_GAUSS:
        case LAW_DIFFUSION_ERFC: SplitDiffusion(*whole, *left, *right); break;
        default: break;  // the parts keep the law and parameters with their new end values
    }
}
