// The term records and their kit: which blocks and interfaces each operation touches, in-place
// use, and the clearing of the block arrays.
#include <gtest/gtest.h>

#include <memory>

#include "ac/ac_terms.h"

namespace {

// Entry (r, c) is base + 3r + c with the negated value as imaginary part, so the nine entries of a
// block all differ. Filled(1.0) holds 6 - 6i at [1][2].
ComplexMatrix3x3 Filled(double base) {
    ComplexMatrix3x3 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = {base + 3 * r + c, -(base + 3 * r + c)};
    return m;
}

// The comparison is exact, without tolerance. A NaN makes it false, while +0 and -0 count as
// equal.
bool Equal(const ComplexMatrix3x3& x, const ComplexMatrix3x3& y) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (x.m[r][c].re != y.m[r][c].re || x.m[r][c].im != y.m[r][c].im) return false;
    return true;
}

// Block i is filled from base + i, so the same entry differs by 1 between neighbouring blocks and
// a result written to the wrong index shows up.
std::unique_ptr<ACTerms> Record(double base) {
    auto t = std::make_unique<ACTerms>();
    for (int i = 0; i < MAX_NUM_MESHPOINTS; ++i) (*t)[i] = Filled(base + i);
    return t;
}

TEST(ACTermKit, ClearingCoversAllBlocks) {
    auto t = Record(1.0);
    nul3x3xn(*t);
    for (int i = 0; i < MAX_NUM_MESHPOINTS; ++i) EXPECT_TRUE(Equal(ComplexMatrix3x3{}, (*t)[i])) << i;
}

TEST(ACTermKit, SumAndScaleTouchTheFirstNBlocksOnly) {
    const int N = 37;
    // With n = 0 no block counts as touched, so both outputs must keep their fill throughout.
    for (int n : {0, N}) {
        SCOPED_TRACE(n);
        // The outputs start from negative bases of their own, so that a block left alone can be
        // told from a computed one.
        auto a = Record(1.0), b = Record(100.0), sum = Record(-5.0), scaled = Record(-7.0);
        cplus3x3xn(*a, *b, *sum, n);
        cmaal3x3xn(-2.5, *a, *scaled, n);
        for (int i = 0; i < MAX_NUM_MESHPOINTS; ++i) {
            const bool touched = i < n;
            EXPECT_TRUE(Equal(touched ? cplus3x3(Filled(1.0 + i), Filled(100.0 + i)) : Filled(-5.0 + i), (*sum)[i]))
                << i;
            // Entry [1][2] lies at offset 3 * 1 + 2 = 5. For i = 0 the scaled value is -2.5 * 6 =
            // -15, with +15 as imaginary part.
            const Complex z = (*scaled)[i].m[1][2];
            const double expected = touched ? -2.5 * (1.0 + i + 5) : -7.0 + i + 5;
            EXPECT_EQ(expected, z.re) << i;
            EXPECT_EQ(touched ? -expected : -(-7.0 + i + 5), z.im) << i;
        }
    }
}

TEST(ACTermKit, InPlaceSumAndScale) {
    auto t = Record(1.0), p = Record(2.0);
    // The output is also the first operand. Entry [0][0] of block 4 becomes 5 + 6 = 11.
    cplus3x3xn(*t, *p, *t, 10);
    EXPECT_TRUE(Equal(cplus3x3(Filled(1.0 + 4), Filled(2.0 + 4)), (*t)[4]));
    cmaal3x3xn(3.0, *p, *p, 10);
    EXPECT_EQ(3.0 * (2.0 + 4), (*p)[4].m[0][0].re);
    // Block 10 is the first one past the count and keeps its 12.
    EXPECT_EQ(2.0 + 10, (*p)[10].m[0][0].re);
}

// The real part encodes the member's place k in kInterfaceACTermMembers and the interface i: base
// 1, member 4, interface 5 gives 46. The imaginary part, base - i, is the same for every member.
InterfaceACTerms InterfaceRecord(double base) {
    InterfaceACTerms t;
    int k = 0;
    for (auto member : kInterfaceACTermMembers) {
        for (int i = 0; i < MAX_NUM_INTERFACES; ++i) (t.*member)[i] = {base + 10 * k + i, base - i};
        ++k;
    }
    return t;
}

TEST(InterfaceACTermKit, MembersInTheirOrder) {
    EXPECT_EQ(&InterfaceACTerms::dQ_dpsi, kInterfaceACTermMembers[0]);
    EXPECT_EQ(&InterfaceACTerms::dRnL_dpsi, kInterfaceACTermMembers[5]);
    EXPECT_EQ(&InterfaceACTerms::dRnR_duR, kInterfaceACTermMembers[12]);
    EXPECT_EQ(&InterfaceACTerms::dRpL_dvL, kInterfaceACTermMembers[18]);
    EXPECT_EQ(&InterfaceACTerms::dRpR_dvR, kInterfaceACTermMembers[24]);
    // The record must be exactly 25 per-interface arrays, so a further array in the struct fails
    // here until the test is brought in line.
    EXPECT_EQ(25u * sizeof(InterfaceACTerms::PerInterface), sizeof(InterfaceACTerms));
}

TEST(InterfaceACTermKit, OperationsTouchTheInternalInterfacesOnly) {
    // A single layer has no internal interface, so nothing may change. Three layers have two, at
    // indices 0 and 1.
    for (int layers : {1, 3}) {
        SCOPED_TRACE(layers);
        InterfaceACTerms zero = InterfaceRecord(1.0), sum = InterfaceRecord(2.0), scaled = InterfaceRecord(3.0);
        const InterfaceACTerms a = InterfaceRecord(5.0), b = InterfaceRecord(7.0);
        ifracnulbijdrage(zero, layers);
        tel_ifracbijdragen_op(a, b, sum, layers);
        maal_ifracbijdrage(0.5, a, scaled, layers);
        for (auto member : kInterfaceACTermMembers)
            for (int i = 0; i < MAX_NUM_INTERFACES; ++i) {
                const bool touched = i < layers - 1;
                EXPECT_EQ(touched ? 0.0 : (InterfaceRecord(1.0).*member)[i].re, (zero.*member)[i].re);
                EXPECT_EQ(touched ? (a.*member)[i].re + (b.*member)[i].re : (InterfaceRecord(2.0).*member)[i].re,
                          (sum.*member)[i].re);
                EXPECT_EQ(touched ? 0.5 * (a.*member)[i].im : (InterfaceRecord(3.0).*member)[i].im,
                          (scaled.*member)[i].im);
            }
    }
    // In place.
    InterfaceACTerms t = InterfaceRecord(1.0);
    const InterfaceACTerms p = InterfaceRecord(4.0);
    // Seven layers make interface 5 the last one touched.
    tel_ifracbijdragen_op(t, p, t, 7);
    // The sum is 46 + 49 = 95, which the scaling below doubles to 190.
    EXPECT_EQ((1.0 + 10 * 4 + 5) + (4.0 + 10 * 4 + 5), t.dQ_dvR[5].re);  // member 4, interface 5
    maal_ifracbijdrage(2.0, t, t, 7);
    EXPECT_EQ(2.0 * ((1.0 + 10 * 4 + 5) + (4.0 + 10 * 4 + 5)), t.dQ_dvR[5].re);
}

TEST(ACBlockArrays, ClearingEmptiesEveryBlockWrittenSinceTheLastClearing) {
    using namespace acsystem;
    // The block arrays are shared between tests, so each test on them starts by clearing what an
    // earlier one noted.
    clear_ac();
    a[999] = Filled(1.0);  // written without notice: the clearing need not see it ...
    clear_ac();
    // Emptied by hand, because a block left filled here could fail the check over all blocks
    // below.
    a[999] = ComplexMatrix3x3{};
    // ... but every block of a noted range is cleared, and the other arrays stay.
    for (int i : {0, 17, 299}) {
        a[i] = b[i] = c[i] = S[i] = GAMMA[i] = ALFA_1[i] = Filled(i + 1.0);
        KLEIN_X[i].v[1] = {3.0, 4.0};
    }
    d[2] = Filled(9.0);
    // The argument is a count: 300 covers indices 0 to 299, and the loop above wrote to both ends
    // of that range.
    NoteBlocksWritten(300);
    clear_ac();
    for (const Blocks* blocks : {&a, &b, &c, &S, &GAMMA, &ALFA_1})
        for (int i = 0; i < MAX_NUM_MESHPOINTS; ++i) ASSERT_TRUE(Equal(ComplexMatrix3x3{}, (*blocks)[i])) << i;
    EXPECT_EQ(4.0, KLEIN_X[17].v[1].im);
    EXPECT_TRUE(Equal(Filled(9.0), d[2]));
    // clear_ac leaves d alone, so the test empties the block it filled.
    d[2] = ComplexMatrix3x3{};
}

// Before a point's assembly only the system's blocks are emptied; the solve's own arrays are
// written before they are read, and a later clear_ac still reaches them.
TEST(ACBlockArrays, ClearingTheSystemEmptiesTheBlocksOfTheEquationsOnly) {
    using namespace acsystem;
    clear_ac();
    for (int i : {0, 299}) a[i] = b[i] = c[i] = S[i] = GAMMA[i] = ALFA_1[i] = Filled(i + 1.0);
    NoteBlocksWritten(300);
    clear_ac_system();
    for (const Blocks* blocks : {&a, &b, &c})
        for (int i : {0, 299}) EXPECT_TRUE(Equal(ComplexMatrix3x3{}, (*blocks)[i])) << i;
    for (const Blocks* blocks : {&S, &GAMMA, &ALFA_1}) EXPECT_TRUE(Equal(Filled(300.0), (*blocks)[299]));
    // Nothing is noted again after clear_ac_system, so the range of 300 must outlive that call for
    // block 299 to be reached here.
    clear_ac();
    for (const Blocks* blocks : {&S, &GAMMA, &ALFA_1}) EXPECT_TRUE(Equal(ComplexMatrix3x3{}, (*blocks)[299]));
}

// A real factor scales both parts. The numbers are exact in binary, which allows comparison
// without tolerance.
TEST(ACTermKit, Scale) {
    const Complex z = cmaald(-2.0, {1.5, -0.25});
    EXPECT_EQ(-3.0, z.re);
    EXPECT_EQ(0.5, z.im);
}

}  // namespace
