/*
 * Translates between the editor's list positions, the quantity codes of the grading routines and
 * the labels shown to the user. All three functions read one constant table, whose row number is
 * the list index, so moving a row changes the meaning of an index.
 */
#include "editor/graded_parameter_codes.h"

#include <array>

#include "ui/format.h"

namespace {

struct GradedEntry {
    int code;
    const char* label;
};

// In list order: the codes from 0 to 20, the optical absorption, 22 to 26, the defect density.
constexpr std::array<GradedEntry, NUMBER_OF_GRADED_LIST_ENTRIES> kGraded = {{
    {0, "composition y(x)"},
    {10, "band gap Eg(y)"},
    {11, "electron affinity Chi(y)"},
    {12, "dielectric constant eps(y)"},
    {13, "eff. density of states NC(y)"},
    {14, "eff. density of states NV(y)"},
    {15, "thermal v electrons: vth_n(y)"},
    {16, "thermal v holes: vth_p(y)"},
    {17, "electron mobility mu_n(y)"},
    {18, "hole mobility mu_p(y)"},
    {19, "shallow donors ND(y) or ND(x)"},
    {20, "shallow donors NA(y) or NA(x)"},
    {30, "opt. absorpt. alpha(y,lambda)"},
    {22, "radiative rec. rate K(y)"},
    {23, "auger electron capture c_n(y)"},
    {24, "auger hole capture c_p(y)"},
    {25, "relative electron mass mass_n(y)"},
    {26, "relative holes mass mass_p(y)"},
    {21, "defect density Nt(y) or Nt(x)"},
}};

}  // namespace

// The codes do not run parallel to the positions: index 12 gives code 30, and index 18 gives code
// 21.
int NumericValue_to_GradingParameterValue(int listIndex) {
    if (listIndex < 0 || listIndex >= NUMBER_OF_GRADED_LIST_ENTRIES) return -2;
    return kGraded[static_cast<std::size_t>(listIndex)].code;
}

int GradingParameterValue_to_NumericValue(int quantityCode) {
    if (quantityCode < 0) return -1;
    for (std::size_t i = 0; i < kGraded.size(); ++i)
        if (kGraded[i].code == quantityCode) return static_cast<int>(i);
    return -1;
}

// An index outside the list becomes code -2, which the reverse lookup turns into -1; that selects
// the fallback label without reading the table.
void GradedParameterName(int listIndex, std::string& text) {
    const int code = NumericValue_to_GradingParameterValue(listIndex);
    const int index = GradingParameterValue_to_NumericValue(code);
    const char* label = index >= 0 ? kGraded[static_cast<std::size_t>(index)].label : "parameter label not known";
    ui::Fmt(text, "%s<%s", label);
}
