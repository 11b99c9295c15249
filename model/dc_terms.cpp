/*
 * Clears, adds and scales the DC term records array by array. Tables of pointers to members say
 * which arrays an operation covers, and the templates Combine and Zero walk such a table for
 * either record type. The public functions turn a node or layer count into an entry count and
 * choose the table and the arithmetic. An array left out of a table is silently skipped by the
 * operations that use that table.
 */
#include "model/dc_terms.h"

#include <algorithm>

namespace {

using NodeArray = std::array<double, MAX_NUM_MESHPOINTS>;
using InterfaceArray = InterfaceDCTerms::PerInterface;
using IntervalArray = InterfaceDCTerms::PerInterval;

constexpr std::array<NodeArray DCTerms::*, 8> kNodeMembers = {
    &DCTerms::rho, &DCTerms::drho_dpsi, &DCTerms::drho_du, &DCTerms::drho_dv,
    &DCTerms::rec, &DCTerms::drec_dpsi, &DCTerms::drec_du, &DCTerms::drec_dv};

// The members nulbijdrage clears: all but drho_du and drho_dv.
constexpr std::array<NodeArray DCTerms::*, 6> kClearedByNul = {
    &DCTerms::rho, &DCTerms::drho_dpsi, &DCTerms::rec, &DCTerms::drec_dpsi, &DCTerms::drec_du, &DCTerms::drec_dv};


// These two need their own table because their array type is one entry shorter than a mesh node
// array and their count follows the mesh, not the layers.
constexpr std::array<IntervalArray InterfaceDCTerms::*, 2> kIntervalMembers = {&InterfaceDCTerms::jn_trap_tunnel,
                                                                               &InterfaceDCTerms::jp_trap_tunnel};

// Cutting the counts keeps the loops inside the fixed arrays; a negative count becomes 0 and
// touches nothing.
int Nodes(int n) { return std::clamp(n, 0, MAX_NUM_MESHPOINTS); }
// Three layers have two interfaces; one layer or none gives 0.
int Interfaces(int L) { return std::clamp(L - 1, 0, MAX_NUM_INTERFACES); }
int Intervals(int n) { return std::clamp(n - 1, 0, MAX_NUM_MESHPOINTS - 1); }

// out[i] = op(a[i], b[i]) for i < count, over every member in `members`.
template <typename Record, typename Members, typename Op>
void Combine(const Members& members, const Record& a, const Record& b, Record& out, int count, Op op) {
    for (auto member : members) {
        const auto& x = a.*member;
        const auto& y = b.*member;
        auto& z = out.*member;
        // Entry i is read before entry i is written, which is why the output may be one of the
        // operands.
        for (int i = 0; i < count; ++i) z[i] = op(x[i], y[i]);
    }
}

template <typename Record, typename Members>
void Zero(const Members& members, Record& rec, int count) {
    for (auto member : members) std::fill_n((rec.*member).begin(), count, 0.0);
}

}  // namespace

void rec_dc_initialisatie(DCTerms& rec, int n) { Zero(kNodeMembers, rec, Nodes(n)); }

void tel_dc_termen_op(const DCTerms& a, const DCTerms& b, DCTerms& sum, int n) {
    Combine(kNodeMembers, a, b, sum, Nodes(n), [](double x, double y) { return x + y; });
}

void maal_dc_termen(double factor, const DCTerms& source, DCTerms& destination, int n) {
    // Combine wants two operands, so the source is passed twice and the second value is ignored.
    Combine(kNodeMembers, source, source, destination, Nodes(n), [factor](double x, double) { return factor * x; });
}

void nulbijdrage(DCTerms& rec, int n) { Zero(kClearedByNul, rec, Nodes(n)); }

void ifr_dc_initialisatie(InterfaceDCTerms& rec, int L, int n) {
    Zero(kInterfaceTermMembers, rec, Interfaces(L));
    Zero(kIntervalMembers, rec, Intervals(n));
}

void tel_ifrdcbijdragen_op(const InterfaceDCTerms& a, const InterfaceDCTerms& b, InterfaceDCTerms& sum, int L, int n) {
    const auto add = [](double x, double y) { return x + y; };
    Combine(kInterfaceTermMembers, a, b, sum, Interfaces(L), add);
    Combine(kIntervalMembers, a, b, sum, Intervals(n), add);
}

void maal_ifrdcbijdrage(double factor, const InterfaceDCTerms& source, InterfaceDCTerms& destination, int L, int n) {
    const auto scale = [factor](double x, double) { return factor * x; };
    Combine(kInterfaceTermMembers, source, source, destination, Interfaces(L), scale);
    Combine(kIntervalMembers, source, source, destination, Intervals(n), scale);
}
