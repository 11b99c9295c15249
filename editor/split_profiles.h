// Division of one graded profile between the two halves of a split layer, so that the left part
// (thickness dleft) and the right part (thickness dright) together reproduce the profile of the
// whole layer (thickness d = dleft + dright).
#pragma once

#include <string>

struct Profile;

// Title of the messages about the grading files of split layers.
inline constexpr const char* SPLIT_GRADING_TITLE = "Splitting a layer: grading files";

// Prefixes of the grading files written for the two parts of a layer graded from a file.
inline constexpr const char* LEFT_SPLIT_PREFIX = "leftsplit_";
inline constexpr const char* RIGHT_SPLIT_PREFIX = "rightsplit_";

// `whole` is a copy of the layer's profile with thickness d; `left` and `right` are the parts'
// own profiles (copies of the whole, with thicknesses dleft and dright). Writes the end values of
// the parts and, law by law, their law parameters; the whole's end values become those at 0 and
// d. A profile from a grading file (not shared with other layers) gets a new file per part in
// the grading directory: "leftsplit_<name>" and "rightsplit_<name>", or, when a file of that name
// already holds other contents, the first free "leftsplit_2_<name>", "leftsplit_3_<name>", ...
// (one warning names the renamed files); a file with the same contents is used as it is. A file
// that covers a range shared by several layers is kept by both parts and placed by the layers in
// force (those of the cell under edit, or of a GradingLayoutScope).
void SetSplitProfiles(Profile* whole, Profile* left, Profile* right);

// Sorts the points (x[i], y[i]), i < *n, ascending in x and removes repeated positions, keeping
// of each position the point that stood first; *n becomes the number left.
void XYRemoveXDuplicatesAndSortX(double x[], double y[], int* n);

// The decay lengths of an exponential part of length l with end values yl and yr and base value
// yb whose slopes at its two ends are c1 and c2, found by Newton's method from the lengths
// (L1, L2). Returns false, leaving lambda1 and lambda2 unchanged, when the Jacobian is singular
// or the iteration gives a length that is not finite and positive.
bool ExponentialPartLengths(double yb, double yl, double yr, double l, double c1, double c2, double L1, double L2,
                            double& lambda1, double& lambda2);
