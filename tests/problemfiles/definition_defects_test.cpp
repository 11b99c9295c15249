// Bulk defects, metastable transitions and interfaces in the definition file.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "model/models.h"
#include "tests/problemfiles/definition_fixture.h"
#include "ui/format.h"

namespace {

using deftest::DefinitionFileTest;
using deftest::ReadBytes;

const std::string kHead = "> VELDO Problem definition file\n> last saved by VELDO: x\n> \n";
const std::string kTail = "front contact\n\n\nworking point\n\nilluminated from : right";

// One layer with the given defect lines, and what follows them.
std::string WithDefects(const std::string& blocks, const std::string& after = "") {
    return "back contact\n\nlayer\n\nd : 1e-6\n\n" + blocks + "\n" + after + kTail;
}

const BulkRecombinationParameters& Level(int layer, int defect, int level) {
    return parameterset1.cellParas.layer[static_cast<std::size_t>(layer)]
        .srh[static_cast<std::size_t>(defect)][static_cast<std::size_t>(level)];
}
const LayerParameters& Layer(int i) { return parameterset1.cellParas.layer[static_cast<std::size_t>(i)]; }
const InterfaceParameters& Iface(int i) { return parameterset1.cellParas.interface[static_cast<std::size_t>(i)]; }

TEST_F(DefinitionFileTest, DefectTable) {
    ASSERT_EQ(Load("d.def", WithDefects("srhrecombination\n\ntype : doubleacceptor ( 2 level(s) )\n"
                                        "leveltype : 0/-\t-/2-\t\nnext\n\ntype : acceptor\nleveltype : +/0\n"
                                        "ekar : 0.3\nENERGY DISTRIBUTION : GAUSS\nEkar : 0.1\n")),
              1);
    EXPECT_EQ(Level(0, 0, 0).defecttype, 3);
    EXPECT_EQ(Level(0, 0, 0).numberoflevels, 2);
    EXPECT_EQ(Level(0, 0, 0).aard, 3);
    EXPECT_EQ(Level(0, 0, 1).aard, 2);
    EXPECT_EQ(Level(0, 1, 0).numberoflevels, 1);
    EXPECT_EQ(Level(0, 1, 0).aard, 3);  // an acceptor, whatever its leveltype line says
    EXPECT_EQ(Level(0, 1, 0).energydistribution.type, ENERGYDISTR_GAUSS);
    EXPECT_NEAR(Level(0, 1, 0).energydistribution.peaktototal, 1.0 / (std::sqrt(M_PI) * 0.1), 1e-9);
    EXPECT_NEAR(Level(0, 1, 0).energydistribution.peaktototal, 5.641895835, 1e-9);

    struct Kind {
        const char* word;
        int levels;
        int first;
        int second;
    };
    for (const Kind& k : {Kind{"2-/3-", 1, 1, 0}, Kind{"2+/+", 1, 5, 0}, Kind{"neutral", 2, 0, 0}}) {
        ASSERT_EQ(Load("k.def", WithDefects(ui::Format("srhrecombination\n\ntype : custom multilevel (%i level(s) )\n"
                                                       "leveltype : %s\n",
                                                       k.levels, k.word))),
                  1)
            << k.word;
        EXPECT_EQ(Level(0, 0, 0).aard, k.first) << k.word;
        EXPECT_EQ(Level(0, 0, 1).aard, k.second) << k.word;
    }

    for (const auto& [name, ratio] : {std::pair{"uniform", 10.0}, std::pair{"CB tail", 10.0},
                                      std::pair{"VB tail", 10.0}, std::pair{"single", 1.0}}) {
        ASSERT_EQ(Load("p.def", WithDefects(std::string("srhrecombination\n\nenergy distribution : ") + name +
                                            "\nEkar : 0.1\n")),
                  1);
        EXPECT_NEAR(Level(0, 0, 0).energydistribution.peaktototal, ratio, 1e-9) << name;
    }
}

TEST_F(DefinitionFileTest, OlderDensityLines) {
    ASSERT_EQ(Load("o.def", WithDefects("srhrecombination\n\nprofile : homogenous\nNleft : 5e20\n")), 1);
    EXPECT_EQ(Level(0, 0, 0).Nright, 5e20);
    EXPECT_EQ(Level(0, 0, 0).Nt.dependence, DEPENDENCE_UNIFORM);
    EXPECT_EQ(Level(0, 0, 0).Nt.left, 5e20);

    ASSERT_EQ(Load("e.def", WithDefects("srhrecombination\n\nprofile : exponential\nLkar : 1e-7\nNleft : 1e21\n"
                                        "Nright : 1e22\n")),
              1);
    const BulkRecombinationParameters& l = Level(0, 0, 0);
    EXPECT_EQ(l.Nt.law, 4);
    EXPECT_EQ(l.Nt.dependence, 1);
    EXPECT_EQ(l.Nt.par3, 1e21);
    EXPECT_EQ(l.Nt.par5, 1e-7);
    EXPECT_NEAR(l.Nt.par4, 1e-4, 1e-18);
    EXPECT_EQ(l.Nt.left, 1e21);
    EXPECT_EQ(l.Nt.right, 1e22);

    ASSERT_EQ(Load("s.def", WithDefects("srhrecombination\n\nsigma_n_plus : 3e-20\n")), 1);
    EXPECT_EQ(Level(0, 0, 0).sigma_n_plus, 3e-20);
    EXPECT_EQ(Level(0, 0, 0).sigma_n, 3e-20);

    ASSERT_EQ(Load("h.def", WithDefects("srhrecombination\n\ntype : custom multilevel ( 3 level(s) )\n"
                                        "optical capture data [holes]: level 3, a, b.opt\n")),
              1);
    EXPECT_EQ(Level(0, 0, 2).optCaptHoles.enabled, 1);
    EXPECT_EQ(Level(0, 0, 2).optCaptHoles.filename, "a, b.opt");
    EXPECT_EQ(Level(0, 0, 0).optCaptHoles.enabled, 0);
    EXPECT_EQ(IPV_Mode, 1);
    EXPECT_EQ(Generation_Mode, 0);

    ASSERT_EQ(Load("z.def", "back contact\n\nlayer\n\nsrhrecombination\nlayer\n\n" + kTail), 1);
    EXPECT_EQ(Layer(0).srhteller, 1);
    EXPECT_EQ(Level(0, 0, 0).sigma_n, 1e-19);
}

TEST_F(DefinitionFileTest, MetastableTable) {
    const std::string defects = "srhrecombination\n\ntype : neutral\nnext\n\nnext\n\n";
    ASSERT_EQ(Load("m.def",
                   WithDefects(defects + "Metastable properties: transition 5\n\ninitialacceptorconfiguration : 0.3\n"
                                         "Nt(uniform) : 7\nUserDefined Activation Energies : 0\t0\t1\t0\t1\t\n"
                                         "Metastable properties: transition 0\n\nDonorDefect :  2\n")),
              1);
    const MetaStableDefectParameters& m = Layer(0).metadefect[0];
    EXPECT_EQ(m.allowmeta, 1);
    EXPECT_EQ(m.initialacceptorconfiguration, 0.5);
    EXPECT_EQ(m.NtProfile.pureA, 1e20);
    EXPECT_EQ(Level(0, 2, 0).metaTransition, 0);
    EXPECT_EQ(Level(0, 2, 0).metaRole, 0);
    EXPECT_EQ(Level(0, 2, 1).metaTransition, -1);
    TakeOverLoadedCell();
    SaveThroughPanel(PathOf("m2.def"));
    EXPECT_NE(ReadBytes(dir_ / "m2.def").find("UserDefined Activation Energies : 0\t0\t1\t0\t1\t\n"),
              std::string::npos);

    ASSERT_EQ(Load("m3.def", WithDefects(defects + "Metastable properties: transition 1\n\n"
                                                   "UserDefined Activation Energies : 1\t1\n")),
              1);
    const auto& flags = Layer(0).metadefect[1].Eactderived;
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 1);
    EXPECT_EQ(flags[4], 1);
}

TEST_F(DefinitionFileTest, InterfaceTable) {
    const std::string twoLayers =
        "back contact\n\nlayer\n\nd : 1e-6\n\ninterface properties\n\ninterfacename : " + std::string(30, 'x') +
        "\n\ninterface recombination\n\ntype : doubledonor\nenergy distribution : gauss\n"
        "Reference for defect energy :  3\nEkar : 0.1\nN : 1e16\nnext\n\ntype : DONOR\n"
        "next\n\nlayer\n\n" +
        kTail;
    ASSERT_EQ(Load("i.def", twoLayers), 1);
    const InterfaceParameters& i = Iface(0);
    EXPECT_EQ(i.interfacename, std::string(30, 'x'));
    ASSERT_EQ(i.numberofIFdefects, 3);
    EXPECT_EQ(i.IFdefect[0].defecttype, 4);
    EXPECT_NEAR(i.IFdefect[0].Ntotal, 1e16 * 0.1 * std::sqrt(M_PI), 1e3);
    EXPECT_NEAR(i.IFdefect[0].Ntotal, 1.7724538509e15, 1e5);
    EXPECT_EQ(i.IFdefect[1].defecttype, 2);
    EXPECT_EQ(i.IFdefect[1].energydistribution.reference, 3);  // the block had a reference line
    EXPECT_EQ(i.IFdefect[2].energydistribution.reference, 3);

    ASSERT_EQ(Load("i2.def", "back contact\n\nlayer\n\ninterface recombination\nlayer\n\n" + kTail), 1);
    EXPECT_EQ(Iface(0).numberofIFdefects, 1);
    EXPECT_EQ(Iface(0).IFdefect[0].energydistribution.reference, 7);
}

TEST_F(DefinitionFileTest, GoldenDefectsTravel) {
    const std::string golden =
        kHead +
        "back contact\n\n"
        "layer\n\nname : absorber\nd :  2.000e-06 [m]\n\n"
        "srhrecombination\n\ntype : acceptor ( 1 level(s) )\nenergy distribution : single\n"
        "Reference for defect energy :  0 ; 0 = above EV\nEkar :  0.1000 [eV]\n"
        "Nt(uniform) :\t 1.000000e+21\t 1.000000e+21\t 1.000000e+21\t 1\t1\t 1.000000e+21\t 1.000000e+21\t 0\t "
        "2\t[/m^3]\n"
        "leveltype : 0/-\t\nsigma_n :  1.000e-19\t[m^2]\nsigma_p :  2.000e-19\t[m^2]\nEt :   0.655\t[eV]\n\n"
        "next\n\ntype : doubleacceptor ( 2 level(s) )\nenergy distribution : gauss\nEkar :  0.0456 [eV]\n"
        "Correlation energy :   0.200 [eV]\ndegeneracy factors equal one\n"
        "Nt(uniform) :\t 2.000000e+21\t 2.000000e+21\t 2.000000e+21\t 1\t1\t 2.000000e+21\t 2.000000e+21\t 0\t "
        "2\t[/m^3]\n"
        "leveltype : 0/-\t-/2-\t\nsigma_n :  1.000e-19\t 2.000e-19\t[m^2]\nsigma_p :  3.000e-19\t 4.000e-19\t[m^2]\n"
        "Et :   0.400\t  0.800\t[eV]\n\n"
        "next\n\ntype : custom multilevel ( 3 level(s) )\n"
        "leveltype : +/0\t0/-\t-/2-\t\nsigma_n : 1e-19\t1e-19\t1e-19\t[m^2]\nsigma_p : 1e-19\t1e-19\t1e-19\t[m^2]\n"
        "Et : 0.3\t0.6\t0.9\t[eV]\n"
        "optical capture data [electrons]: level 1, none\noptical capture data [electrons]: level 2, e.opt\n"
        "optical capture data [electrons]: level 3, none\n"
        "optical capture of electrons, data from model: 0\t0\t0\t\n"
        "optical capture data (holes): h.opt\n"
        "optical capture of holes, data from model: 1\t0\t0\t\noptical capture of holes, n: 3.5\t3\t3\t\n"
        "optical capture of holes, m*/m0: 0.2\t1\t1\t\n\n"
        "Metastable properties: transition 0\n\nDonorDefect :  1\nAcceptorDefect :  2\n"
        "initialacceptorconfiguration :  2.50e-01\n\n"
        "Metastable properties: transition 1\n\nDonorDefect :  0\nPhonon frequency :  1.000e+13 [Hz]\n\n"
        "interface properties\n\ninterfacename : the junction\nRelative electron mass :  6.70e-02\n\n"
        "interface recombination\n\ntype : donor\nEt : 0.655\nEkar : 0.0456\nN : 1e15\nnext\n\n"
        "type : acceptor\nenergy distribution : gauss\nN : 1e16\n\n"
        "layer\n\nname : window\n\n" +
        kTail;
    ASSERT_EQ(Load("golden.def", golden), 1);
    EXPECT_EQ(Layer(0).srhteller, 3);
    EXPECT_EQ(Level(0, 0, 0).defecttype, 1);
    EXPECT_EQ(Level(0, 1, 0).numberoflevels, 2);
    EXPECT_EQ(Level(0, 1, 0).energydistribution.useEcor, 1);
    EXPECT_EQ(Level(0, 1, 0).energydistribution.degeneracyOne, 1);
    EXPECT_EQ(Level(0, 1, 1).sigma_p, 4e-19);
    EXPECT_EQ(Level(0, 2, 1).optCaptElectrons.enabled, 1);
    EXPECT_EQ(Level(0, 2, 1).optCaptElectrons.filename, "e.opt");
    EXPECT_EQ(Level(0, 2, 0).optCaptHoles.enabled, 1);
    EXPECT_EQ(Level(0, 2, 0).optCaptHoles.fromModel, 1);
    EXPECT_EQ(Level(0, 2, 0).optCaptHoles.n, 3.5);
    EXPECT_EQ(Level(0, 2, 0).optCaptHoles.mEff, 0.2);
    EXPECT_EQ(Layer(0).metadefect[0].initialacceptorconfiguration, 0.25);
    EXPECT_EQ(Layer(0).metadefect[1].phononfrequency, 1e13);
    EXPECT_EQ(Level(0, 0, 0).metaTransition, 1);
    EXPECT_EQ(Level(0, 2, 0).metaRole, 1);
    EXPECT_EQ(Iface(0).numberofIFdefects, 2);
    EXPECT_EQ(Iface(0).me, 0.067);

    TakeOverLoadedCell();
    SaveThroughPanel(PathOf("g1.def"));
    ASSERT_EQ(lees_structuurfile(PathOf("g1.def"), &parameterset1), 1);
    EXPECT_EQ(Iface(0).IFdefect[0].energydistribution.Et, 0.655);
    EXPECT_EQ(Iface(0).IFdefect[0].energydistribution.Ekar, 0.0456);
    EXPECT_EQ(Iface(0).me, 0.067);
    EXPECT_EQ(Level(0, 0, 0).energydistribution.Et, 0.655);
    EXPECT_EQ(Level(0, 1, 0).energydistribution.Ekar, 0.0456);
    EXPECT_EQ(Level(0, 2, 1).optCaptElectrons.filename, "e.opt");
    TakeOverLoadedCell();
    SaveThroughPanel(PathOf("g2.def"));
    EXPECT_EQ(ReadBytes(dir_ / "g2.def"), ReadBytes(dir_ / "g1.def"));
    SaveDefinitionFile(-1);  // a bad handle fails without a crash
}

TEST_F(DefinitionFileTest, HostileDefects) {
    std::string eight = "srhrecombination\n\n";
    for (int i = 0; i < 7; ++i) eight += "next\n\n";
    const std::string three = "srhrecombination\n\nnext\n\nnext\n\n";
    const HostileCase cases[] = {
        {"eighth next", WithDefects(eight), "more than 7 bulk defects in layer 1"},
        {"5 levels", WithDefects("srhrecombination\n\ntype : acceptor ( 5 level(s) )\n"), "5 levels"},
        {"0 levels", WithDefects("srhrecombination\n\ntype : acceptor ( 0 level(s) )\n"), "0 levels"},
        {"-/2- for 4 levels",
         WithDefects("srhrecombination\n\ntype : custom multilevel ( 4 level(s) )\nleveltype : -/2-\n"),
         "first level kind"},
        {"capture level 5",
         WithDefects("srhrecombination\n\ntype : custom multilevel ( 2 level(s) )\n"
                     "optical capture data [holes]: level 5, x.opt\n"),
         "level 5"},
        {"fourth interface defect",
         "back contact\n\nlayer\n\ninterface recombination\n\nnext\n\nnext\n\nnext\n\nlayer\n\n" + kTail,
         "more than 3 defects at interface 1"},
        {"DonorDefect 9", WithDefects(three + "Metastable properties: transition 0\n\nDonorDefect :  9\n"),
         "DonorDefect 9"},
        {"DonorDefect 3 of 2",
         WithDefects("srhrecombination\n\nnext\n\nMetastable properties: transition 0\n\nDonorDefect :  3\n"),
         "DonorDefect 3"},
        {"charge state 7", WithDefects(three + "Metastable properties: transition 0\n\nDonor charge state :  7\n"),
         "donor charge state"},
        {"Nt law 16", WithDefects("srhrecombination\n\nNt(y) :\t1\t1\t1\t1\t1\t1\t1\t16\t0\n"), "graded line"},
        {"ends in a defect", "back contact\n\nlayer\n\nsrhrecombination\n\nsigma_n : 1e-19\n", "empty or incomplete"},
        // Flags of optical capture from a model are integers: no int holds 1e14, and 0.5 is none.
        {"capture flag 1e14",
         WithDefects("srhrecombination\n\ntype : donor ( 1 level(s) )\noptical capture data (electrons): e.opt\n"
                     "optical capture of electrons, data from model 1e14\n"),
         "line: optical capture of electrons, data from model 1e14"},
        {"capture flag 0.5",
         WithDefects("srhrecombination\n\ntype : custom multilevel ( 2 level(s) )\n"
                     "optical capture of holes, data from model: 1\t0.5\t\n"),
         "not a whole number within the range of an integer"},
        // A graded line that holds a word for a number that is not finite is refused.
        {"Nt nan", WithDefects("srhrecombination\n\nNt(uniform) :\tnan\t1e20\t[/m^3]\n"), "graded line"},
        // A distribution over energy of no width has an infinite peak density: refused at its line.
        {"gauss Ekar 0", WithDefects("srhrecombination\n\nenergy distribution : gauss\nEkar : 0\n"), "line: Ekar : 0"},
        {"CB tail Ekar -0.1", WithDefects("srhrecombination\n\nenergy distribution : CB tail\nEkar : -0.1\nnext\n\n"),
         "not above 0"},
    };
    for (const HostileCase& c : cases) ExpectRefused(c);
    // Fewer numbers than levels: the other levels keep their values.
    ASSERT_EQ(Load("few.def", WithDefects("srhrecombination\n\ntype : custom multilevel ( 3 level(s) )\n"
                                          "sigma_n : 5e-20\n")),
              1);
    EXPECT_EQ(Level(0, 0, 0).sigma_n, 5e-20);
    EXPECT_EQ(Level(0, 0, 1).sigma_n, 1e-19);
    EXPECT_EQ(Level(0, 0, 2).sigma_n, 1e-19);
}

// A word for a number that is not finite ("inf", "nan", as an earlier save of a band gap of 0
// wrote) is no value: the scanner would pass over it and give the field the next number of the
// line. Such a line keeps its fields, and the reader's warning lists it.
TEST_F(DefinitionFileTest, NonFiniteWordsAreNoValue) {
    const std::string lines[] = {
        "d :       nan [m]",
        "absorptionmodel pure A material (y=0) : coefficients",
        "A :       inf [/(m*sqrt(eV))]",
        "absorptionmodel pure A material (y=0) : from model",
        "absorption model A, model : sqrt(hv-Eg) law",
        "absorption model A, value of parameter 1 :   -nan",
        "srhrecombination",
        "type : custom multilevel ( 2 level(s) )",
        "sigma_n :      -nan\t5.000e-20\t[m^2]",
        "Ekar :     inf [eV]",
        "Et : 0.5\tNaN(ind)\t[eV]",
    };
    std::string text = "back contact\n\nlayer\n\n";
    for (const std::string& line : lines) text += line + "\n";
    ui::Headless()->clearTranscript();
    ASSERT_EQ(Load("words.def", text + "\n" + kTail), 1);
    LayerParameters fresh;
    InitialiseLayerParameters(&fresh, 0, 0);
    EXPECT_EQ(Layer(0).material.d, fresh.material.d);
    EXPECT_EQ(Layer(0).material.absorption.traditionalA_pureA, fresh.material.absorption.traditionalA_pureA);
    const int index63 = 2;
    EXPECT_EQ(Layer(0).material.absorption.absorptionmodelA.submodels[index63].values[0],
              ActualModelParameters[FIRST_ABSORPTION_MODEL_INDEX + index63].values[0]);
    for (int level : {0, 1}) {
        EXPECT_EQ(Level(0, 0, level).sigma_n, fresh.srh[0][static_cast<std::size_t>(level)].sigma_n) << level;
        EXPECT_EQ(Level(0, 0, level).energydistribution.Et,
                  fresh.srh[0][static_cast<std::size_t>(level)].energydistribution.Et)
            << level;
    }
    EXPECT_EQ(Level(0, 0, 0).energydistribution.Ekar, fresh.srh[0][0].energydistribution.Ekar);
    ASSERT_EQ(Popups().size(), 1u);
    for (int i : {0, 2, 5, 8, 9, 10}) EXPECT_NE(Popups()[0].find(lines[i]), std::string::npos) << lines[i];
}

// A value lost from its line leaves only the unit: a digit of the unit ("[m^2]", "[/m^3]") is no
// value. A graded line without a value refuses the file; other lines keep their field and are
// listed in the reader's warning.
TEST_F(DefinitionFileTest, DigitsOfTheUnitAreNoValue) {
    const HostileCase graded[] = {
        {"mobility NaN", WithDefects("mu_n :\tNaN\t[m^2/Vs]\n"), "graded line"},
        {"doping empty", WithDefects("Nd(uniform) :\t\t[/m^3]\n"), "graded line"},
        {"density x", WithDefects("srhrecombination\n\nNt(uniform) :\tx\t[/m^3]\n"), "graded line"},
    };
    for (const HostileCase& c : graded) ExpectRefused(c);

    const auto twoLayers = [](const std::string& defectLines, const std::string& interfaceLines) {
        return "back contact\n\nlayer\n\nd : 1e-6\n\nsrhrecombination\n\n" + defectLines +
               "\ninterface properties\n\ninterface recombination\n\n" + interfaceLines + "next\n\nlayer\n\n" + kTail;
    };
    ASSERT_EQ(Load("plain.def", twoLayers("", "")), 1);
    const BulkRecombinationParameters level = Level(0, 0, 0);
    const InterfaceRecombinationParameters iface = Iface(0).IFdefect[0];
    ui::Headless()->clearTranscript();
    ASSERT_EQ(Load("units.def",
                   twoLayers("sigma_n : NaN\t[m^2]\nsigma_p :\t[m^2]\n", "N : none [/m^2]\nsigma_nleft : x [m^2]\n")),
              1);
    EXPECT_EQ(Level(0, 0, 0).sigma_n, level.sigma_n);
    EXPECT_EQ(Level(0, 0, 0).sigma_p, level.sigma_p);
    EXPECT_EQ(Iface(0).IFdefect[0].sigma_nleft, iface.sigma_nleft);
    EXPECT_EQ(Iface(0).IFdefect[0].Ntotal, iface.Ntotal);
    ASSERT_EQ(Popups().size(), 1u);
    for (const char* line : {"sigma_n : NaN\t[m^2]", "sigma_p :\t[m^2]", "N : none [/m^2]", "sigma_nleft : x [m^2]"})
        EXPECT_NE(Popups()[0].find(line), std::string::npos) << line;
}

}  // namespace

// A defect density held as a table (law 13, as a metastable transition leaves the linked defects)
// keeps its law and its dependence through a save and a load, and a second save writes the same
// file. The file holds no table: the transition builds it again for each calculation.
TEST_F(DefinitionFileTest, TableDensityKeepsItsLawThroughAFile) {
    ASSERT_EQ(Load("t.def", WithDefects("srhrecombination\n\ntype : acceptor ( 1 level(s) )\n")), 1);
    TakeOverLoadedCell();
    Profile& nt = zonnecel.layer[0].srh[0][0].Nt;
    nt.law = LAW_TABLE;
    nt.dependence = DEPENDENCE_POSITION;
    nt.nf = 3;
    nt.xlist = {0.0, 1.0, 2.0};
    nt.ylist = {1e15, 2e15, 3e15};
    current_cell = zonnecel;
    SaveThroughPanel(PathOf("t1.def"));
    ASSERT_EQ(lees_structuurfile(PathOf("t1.def"), &parameterset1), 1);
    EXPECT_EQ(Level(0, 0, 0).Nt.law, LAW_TABLE);
    EXPECT_EQ(Level(0, 0, 0).Nt.dependence, DEPENDENCE_POSITION);
    TakeOverLoadedCell();
    EXPECT_EQ(zonnecel.layer[0].srh[0][0].Nt.law, LAW_TABLE);
    SaveThroughPanel(PathOf("t2.def"));
    EXPECT_EQ(ReadBytes(dir_ / "t2.def"), ReadBytes(dir_ / "t1.def"));
}
