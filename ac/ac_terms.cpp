/*
 * Holds the storage of the small-signal system and the arithmetic on the term records. Counts from
 * callers are cut to the array capacities before any loop. A high-water mark of written blocks
 * links `NoteBlocksWritten` to the two clearing functions, so they need not touch the whole
 * arrays.
 */
#include "ac/ac_terms.h"

#include <algorithm>

namespace {

int Nodes(int n) { return std::clamp(n, 0, MAX_NUM_MESHPOINTS); }
// One fewer than the layers: 3 layers give 2 interfaces, and 1 or 0 layers give none.
int Interfaces(int nlayers) { return std::clamp(nlayers - 1, 0, MAX_NUM_INTERFACES); }

// Highest count of blocks that may have been written since the last clearing.
int blocksWritten = MAX_NUM_MESHPOINTS;

}  // namespace

namespace acsystem {
Blocks a{};
Blocks b{};
Blocks c{};
Blocks S{};
Blocks GAMMA{};
Blocks ALFA_1{};
InterfaceBlocks d{};
InterfaceBlocks DELTA{};
Vectors R{};
Vectors TUSSEN{};
Vectors KLEIN_X{};

// Only ever raises the mark: after 500 nodes, a mesh of 200 leaves it at 500, because blocks 200
// .. 499 may still hold data.
void NoteBlocksWritten(int n) { blocksWritten = std::max(blocksWritten, Nodes(n)); }
}  // namespace acsystem

void nul3x3xn(ACTerms& t) { t.block.fill(ComplexMatrix3x3{}); }
void nul3x3xn(ACTerms& t, int n) { std::fill_n(t.block.begin(), Nodes(n), ComplexMatrix3x3{}); }

void cplus3x3xn(const ACTerms& a, const ACTerms& b, ACTerms& sum, int n) {
    // Part by part in place (no block in between): the destination may be a source.
    for (int i = 0, N = Nodes(n); i < N; ++i) {
        const ComplexMatrix3x3 &x = a.block[i], &y = b.block[i];
        ComplexMatrix3x3& s = sum.block[i];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                s.m[r][c].re = x.m[r][c].re + y.m[r][c].re;
                s.m[r][c].im = x.m[r][c].im + y.m[r][c].im;
            }
    }
}

void cmaal3x3xn(double x, const ACTerms& src, ACTerms& dst, int n) {
    for (int i = 0, N = Nodes(n); i < N; ++i)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) dst.block[i].m[r][c] = cmaald(x, src.block[i].m[r][c]);
}

void ifracnulbijdrage(InterfaceACTerms& t, int nlayers) {
    for (auto member : kInterfaceACTermMembers)
        for (int i = 0, K = Interfaces(nlayers); i < K; ++i) (t.*member)[i] = {0.0, 0.0};
}

void tel_ifracbijdragen_op(const InterfaceACTerms& a, const InterfaceACTerms& b, InterfaceACTerms& sum, int nlayers) {
    for (auto member : kInterfaceACTermMembers)
        for (int i = 0, K = Interfaces(nlayers); i < K; ++i) (sum.*member)[i] = cplus((a.*member)[i], (b.*member)[i]);
}

void maal_ifracbijdrage(double x, const InterfaceACTerms& src, InterfaceACTerms& dst, int nlayers) {
    for (auto member : kInterfaceACTermMembers)
        for (int i = 0, K = Interfaces(nlayers); i < K; ++i) (dst.*member)[i] = cmaald(x, (src.*member)[i]);
}

void clear_ac() {
    using namespace acsystem;
    const int n = blocksWritten;
    for (Blocks* blocks : {&a, &b, &c, &S, &GAMMA, &ALFA_1}) std::fill_n(blocks->begin(), n, ComplexMatrix3x3{});
    // Valid because all six arrays that the mark covers have just been emptied up to it.
    blocksWritten = 0;
}

void clear_ac_system(int from) {
    using namespace acsystem;
    const int first = Nodes(from);
    // Nothing at or beyond `first` has been written. The mark is not lowered here, since S, GAMMA
    // and ALFA_1 may still hold data up to it.
    if (blocksWritten <= first) return;
    for (Blocks* blocks : {&a, &b, &c})
        std::fill(blocks->begin() + first, blocks->begin() + blocksWritten, ComplexMatrix3x3{});
}
