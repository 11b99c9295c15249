// The layer section of the definition file.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "optics/absorption_models.h"
#include "tests/problemfiles/definition_fixture.h"
#include "ui/format.h"

namespace {

using deftest::DefinitionFileTest;
using deftest::ReadBytes;

// Builds the smallest file these tests load: one layer between two contacts, then the working
// point, with no final line end. The convergence text goes directly in front of "back contact", so
// it must bring its own closing blank line.
std::string OneLayer(const std::string& lines, const std::string& convergence = "") {
    return convergence + "back contact\n\nlayer\n\n" + lines +
           "\n\nfront contact\n\n\nworking point\n\nilluminated from : right";
}

// Reads the global parameterset1, so the result belongs to the latest load. The index counts from
// 0, and nothing here checks it against numberoflayers.
const LayerParameters& Layer(int i) { return parameterset1.cellParas.layer[static_cast<std::size_t>(i)]; }

// Takes the model's own number, such as 63 or 64, and not its position in submodels; the
// conversion has to come first because those numbers are not array indexes.
const ModelParameters& Submodel(const AbsorptionModel& m, int number) {
    return m.submodels[static_cast<std::size_t>(AbsorptionModelNumberToAbsorptionIndex(number))];
}

TEST_F(DefinitionFileTest, LayerReaderTable) {
    // Keys in other letter cases are mixed in: EPS must reach eps, and the lower-case eg line must
    // not win over the later Eg. In the nine numbers of Na(x) the eighth is the law, here 0.
    ASSERT_EQ(
        Load("t.def", OneLayer("eg :\t2.0\nEPS :\t12.5\nNa(x) :\t1e22\t1e22\t1e22\t1\t1\t1e22\t1e22\t0\t0\t[/m^3]\n"
                               "dummy 3.0e-6\nEg :\t1.24\n")),
        1);
    const MaterialParameters& m = Layer(0).material;
    EXPECT_EQ(m.Eg.pureA, 1.24);
    EXPECT_EQ(m.eps.pureA, 12.5);
    EXPECT_EQ(m.Na.dependence, 0);
    // This thickness comes from the line "dummy 3.0e-6", which has neither the bare key d nor a
    // colon.
    EXPECT_EQ(m.d, 3.0e-6);
    // The absorption edge follows from the gap as a wavelength in nm: 1239.977 / 1.24 = 999.98145.
    EXPECT_NEAR(m.absorption.absorptiongrading.pureA, 999.9814516, 1e-6);

    // The file gives 800 nm first, and the gap read after it replaces that value with its own
    // 999.98 nm.
    ASSERT_EQ(Load("t2.def", OneLayer("absorption grading :\t800\nEg :\t1.24\n")), 1);
    EXPECT_NEAR(Layer(0).material.absorption.absorptiongrading.pureA, 999.9814516, 1e-6);
    parameterset1_to_2(&current_cell, &parameterset1);
    SaveThroughPanel(PathOf("t2s.def"));
    // The saved line holds the derived edge rounded to two decimals, so the 800 of the input must
    // not come back.
    EXPECT_NE(ReadBytes(dir_ / "t2s.def").find("absorption grading :\t  999.98\t"), std::string::npos);

    struct Case {
        double pureA;
        int law, type;
    };
    // A composition line with a single number carries no law, so the reader picks one from the
    // value: 1.0 gives law 10, 0.0 gives law 0, and a fraction such as 0.3 gives law 11. The mode
    // follows the same split.
    for (const Case& c : {Case{1.0, 10, 20}, Case{0.3, 11, 21}, Case{0.0, 0, 0}}) {
        ASSERT_EQ(Load("y.def", OneLayer(ui::Format("composition grading :\t%f", c.pureA))), 1);
        EXPECT_EQ(Layer(0).composition.law, c.law) << c.pureA;
        EXPECT_EQ(Layer(0).compositionMode, c.type) << c.pureA;
    }
}

TEST_F(DefinitionFileTest, OlderCoefficientLinesFillBothModels) {
    // Only A is given, without a material, and the value has to serve pure A and pure B alike.
    ASSERT_EQ(Load("old.def", OneLayer("Eg :\t1.5\nabsorptionmodel : coefficients\nA : 1e7\n")), 1);
    const LayerAbsorption& a = Layer(0).material.absorption;
    EXPECT_EQ(a.traditionalA_pureA, 1e7);
    EXPECT_EQ(a.traditionalA_pureB, 1e7);
    for (const AbsorptionModel* model : {&a.absorptionmodelA, &a.absorptionmodelB}) {
        // The parameter joins the coefficient with the gap: 0.01 * 1e7 * sqrt(1.5) = 122474.49. A
        // change of either the gap or A therefore changes it.
        EXPECT_NEAR(Submodel(*model, 63).values[0], 0.01 * 1e7 * std::sqrt(1.5), 1e-6);
        EXPECT_EQ(Submodel(*model, 63).inuse, 1);
    }
    // The same value as a written-out number, so that the check does not rest on the formula above
    // alone.
    EXPECT_NEAR(Submodel(a.absorptionmodelA, 63).values[0], 1.224745e+05, 0.5);
    parameterset1_to_2(&current_cell, &parameterset1);
    SaveThroughPanel(PathOf("old2.def"));
    const std::string text = ReadBytes(dir_ / "old2.def");
    EXPECT_NE(text.find("\nA : 1.000e+07 [/(m*sqrt(eV))]"), std::string::npos);
}

// Coefficient lines formed from the model as its written lines give it back. A = 6.0505e6 at a
// band gap of 1.2 eV sets the square-root law's parameter 66279.915..., written 6.627991e+04: the
// first save's A (from the parameter as read) and the next one's (from it as written) lay on both
// sides of 6.0505e6 and were written 6.050e+06 and 6.051e+06. A band gap beyond the written digits
// the same.
TEST_F(DefinitionFileTest, CoefficientLinesGoRoundUnchanged) {
    // With three decimals, 6.0505e6 lies halfway between two written values, so the smallest shift
    // in A flips the last digit. The second text adds a B with more digits than are written and
    // leaves out the blank after the colon.
    for (const char* lines : {"Eg :\t1.2\nabsorptionmodel : coefficients\nA : 6.0505e6\n",
                              "Eg :\t1.2\nabsorptionmodel : coefficients\nA :6.0505e+06\nB : 7.1234567e3\n",
                              "Eg :\t1.20000049\nabsorptionmodel : coefficients\nA : 6.0505e6\n"}) {
        SCOPED_TRACE(lines);
        ASSERT_EQ(Load("edge.def", OneLayer(lines)), 1);
        TakeOverLoadedCell();
        SaveThroughPanel(PathOf("edge1.def"));
        ASSERT_EQ(lees_structuurfile(PathOf("edge1.def"), &parameterset1), 1);
        TakeOverLoadedCell();
        SaveThroughPanel(PathOf("edge2.def"));
        // The two saves are compared with each other and not with the input, since the first save
        // may round what was read: 7.1234567e3 has more digits than the coefficient lines keep.
        EXPECT_EQ(ReadBytes(dir_ / "edge1.def"), ReadBytes(dir_ / "edge2.def"));
    }
}

TEST_F(DefinitionFileTest, TunnelingInLayerRaisesIntraband) {
    ASSERT_EQ(Load("tl.def", OneLayer("Tunneling in layer: 1")), 1);
    EXPECT_EQ(parameterset1.convParas.Tunnelintraband_allowed, 1);
    // The layer line is the same, but a convergence section with TunnelBtoB_allowed stands before
    // it, and then the flag is not raised. The 0 also shows that the 1 from the previous load does
    // not carry over.
    ASSERT_EQ(Load("tl2.def", OneLayer("Tunneling in layer: 1", "convergence\n\nTunnelBtoB_allowed : 0\n\n")), 1);
    EXPECT_EQ(parameterset1.convParas.Tunnelintraband_allowed, 0);
}

TEST_F(DefinitionFileTest, TwoLayerGoldenTravels) {
    // The layer name is split after \xB5 because a hex escape takes in every hex digit that
    // follows, and the c of "c-Si:H" is one.
    const std::string golden =
        "> VELDO 3.3.07 Problem definition file\n> last saved by VELDO: \t01-01-2018 at 00:00:00\n> \n"
        "> our two-layer cell\n"
        "back contact\n\nflatband : 1\nrecalculate : 1\nSn :  1.000e+03 [m/s]\nSp :  1.000e+05 [m/s]\n"
        "optical filter : reflection\nwavelength independent: 0\nfilterfile : back.ftr\n\n"
        "layer\n\nname : \xB5"
        "c-Si:H\nd :  1.500e-06 [m]\n"
        "Eg :\t1.12\n"
        "absorptionmodel pure A material (y=0) : from model\n"
        "absorption model A, model : power law 1\n"
        "absorption model A, value of parameter 1 :   2.000000e+04\n"
        "absorption model A, value of parameter 3 :   1.500000e+00\n\n"
        "interface properties\n\nname : the interface\n\n"
        "layer\n\nname : window\nd :  2.000e-07 [m]\n"
        "composition grading :\t0.0\t1.0\t0\t1\t1\t0\t1\t12\t1\tmyfile.grd\t[-]\nGrading file: myfile.grd\n"
        "absorption pure B material (y=1), model : from file\n"
        "absorption pure B material (y=1), file : window.abs\n\n"
        "front contact\n\nflatband : 0\nFi_m :   4.1234 [eV]\noptical filter : transmission\n"
        "wavelength independent: 1\nfilter value:  2.50000000e-01\n"
        "\nworking point\n\nilluminated from : right\ninternal Rfront :   0.10000000\ninternal Tfront :   0.90000000";
    ASSERT_EQ(Load("golden.def", golden), 1);
    ASSERT_EQ(parameterset1.cellParas.numberoflayers, 2);
    EXPECT_EQ(Layer(0).name,
              "\xB5"
              "c-Si:H");
    EXPECT_EQ(Layer(0).material.d, 1.5e-6);
    const AbsorptionModel& a0 = Layer(0).material.absorption.absorptionmodelA;
    // "power law 1" in the file selects submodel 64 and must leave 63 switched off. Parameters
    // count from 1 in the file and from 0 in values, so parameter 3 is values[2].
    EXPECT_EQ(Submodel(a0, 64).inuse, 1);
    EXPECT_EQ(Submodel(a0, 63).inuse, 0);
    EXPECT_EQ(Submodel(a0, 64).values[2], 1.5);
    // The law is the eighth number of the composition line, 12, and the grading file's name
    // follows the ninth.
    EXPECT_EQ(Layer(1).composition.law, 12);
    EXPECT_EQ(Layer(1).composition.gradingfile, "myfile.grd");
    EXPECT_EQ(Layer(1).compositionMode, 1);
    EXPECT_EQ(Layer(1).material.absorption.absorptionsourceB, 1);
    EXPECT_EQ(Layer(1).material.absorption.absorptionfileB, "window.abs");
    // The front contact of the file is rightContact in the program, and the back contact is
    // leftContact.
    EXPECT_EQ(parameterset1.cellParas.rightContact.filterValue, 0.25);
    EXPECT_EQ(parameterset1.cellParas.leftContact.filterfile, "back.ftr");

    TakeOverLoadedCell();
    // Cleared after the load, so that the warning looked for below can only come from the save.
    ui::Headless()->clearTranscript();
    SaveThroughPanel(PathOf("g1.def"));
    bool warnedB = false;
    for (const std::string& p : Popups())
        if (p.find("The absorptionfile  'window.abs', used in layer 2of this def-file isn't saved") !=
            std::string::npos)
            warnedB = true;
    EXPECT_TRUE(warnedB);
    ASSERT_EQ(lees_structuurfile(PathOf("g1.def"), &parameterset1), 1);
    EXPECT_EQ(Submodel(Layer(0).material.absorption.absorptionmodelA, 64).values[2], 1.5);
    EXPECT_EQ(Layer(0).name,
              "\xB5"
              "c-Si:H");
    TakeOverLoadedCell();
    SaveThroughPanel(PathOf("g2.def"));
    // The first save may lay the text out differently from the golden string, so stability is
    // checked from one save to the next.
    EXPECT_EQ(ReadBytes(dir_ / "g2.def"), ReadBytes(dir_ / "g1.def"));
}

TEST_F(DefinitionFileTest, LongNameComesBackWhole) {
    // 67 characters is the length that is kept: the four letters of "tail" after them are cut off
    // without failing the load.
    const std::string name(67, 'n');
    ASSERT_EQ(Load("n.def", OneLayer("name : " + name + "tail")), 1);
    EXPECT_EQ(Layer(0).name, name);
}

TEST_F(DefinitionFileTest, HostileLayers) {
    // Each case holds a label, the file text and a part of the message expected with the refusal.
    // Law 16 stands in the eighth place of its line, and 1e400 is beyond the largest double, about
    // 1.8e308, so it cannot be read as a finite number.
    const HostileCase cases[] = {
        {"ends inside a layer", "back contact\n\nlayer\n\nd : 1e-6\n", "empty or incomplete"},
        {"Eg law 16", OneLayer("Eg :\t1\t1\t1\t1\t1\t1\t1\t16\t0\t[eV]"), "graded line"},
        {"non-finite graded", OneLayer("chi :\t1e400"), "graded line"},
        // What an earlier save of a band gap of 0 wrote: the words are refused, not passed over.
        {"grading inf and nan",
         OneLayer("absorption grading :\t     inf\t    -nan\t  250.00\t  250.00\t    0.00\t     inf\t    -nan\t 0\t "
                  "0\t[nm]"),
         "graded line"},
    };
    for (const HostileCase& c : cases) ExpectRefused(c);
    // Unlike the cases above, an unreadable thickness does not refuse the file: d stays at 2e-6
    // and one popup quotes the line. The popups of the refused files must be cleared first, or the
    // count of one would not hold.
    ui::Headless()->clearTranscript();
    ASSERT_EQ(Load("d.def", OneLayer("d : abc")), 1);
    EXPECT_EQ(Layer(0).material.d, 2e-6);
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_NE(Popups()[0].find("d : abc"), std::string::npos);
}

// Every value is held in SI and in display units (up to a factor 1e12 apart) and written back
// when the cell is saved: a number up to 1e290 travels through a save and a new read; a larger
// one is refused at the read, as it would become infinite on the way and the saved file could
// not be read again.
TEST_F(DefinitionFileTest, LargestNumbersTravelThroughASave) {
    // At the limit there is still room for the largest unit factor: 1e290 * 1e12 = 1e302, below
    // the double's 1.8e308. The negative coefficient shows that the size counts and not the sign.
    for (const char* line : {"mu_n :\t1e290\t[m^2/Vs]", "c_n_auger :\t-1e290\t[m^6/s]", "v_th_n :\t1e290\t[m/s]",
                             "Nd(uniform) :\t1e290\t[/m^3]"}) {
        SCOPED_TRACE(line);
        ASSERT_EQ(Load("big.def", OneLayer(std::string("Eg :\t1.2\n") + line)), 1);
        parameterset1_to_2(&current_cell, &parameterset1);
        SaveThroughPanel(PathOf("big_saved.def"));
        // Only the reading back is checked here, not the values.
        EXPECT_EQ(lees_structuurfile(PathOf("big_saved.def"), &parameterset1), 1);
    }
    // 1e291 lies just past the limit. -1e308 is finite as read but would overflow once multiplied
    // by 1e12. The thickness is not a graded line, so it is refused with another message.
    const HostileCase cases[] = {
        {"mobility", OneLayer("mu_n :\t1e291\t[m^2/Vs]"), "graded line"},
        {"Auger", OneLayer("c_n_auger :\t-1e308\t[m^6/s]"), "graded line"},
        {"thickness", OneLayer("d :  -1e300 [m]"), "beyond the range the program can hold"},
    };
    for (const HostileCase& c : cases) ExpectRefused(c);
}

}  // namespace
