// The short cell definition: defaults, the conversion from a full cell, and the reader of
// definition files, with files that exceed a capacity or hold lines no section takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "model/cell.h"
#include "model/error_log.h"
#include "problemfiles/short_cell.h"
#include "ui/headless.h"

namespace fs = std::filesystem;

namespace {

// A graded-parameter line in the nine-number form.
std::string Graded(const std::string& keyword, int law, int dependence, const std::string& unit = "[-]") {
    // The first seven numbers are fixed filler and only the eighth and ninth vary, because those
    // are the ones the tests look for. Graded("v_th", LAW_LINEAR, 1, "[m/s]") thus ends in the
    // law, then the dependence 1, then the unit.
    return keyword + " :\t 1.000e+00\t 2.000e+00\t 0.000e+00\t 1.000e+00\t 1.000e+00\t 1.000e+00\t 2.000e+00\t" +
           std::to_string(law) + "\t" + std::to_string(dependence) + "\t" + unit + "\n";
}

// Used alone in the OnlyComments case, these lines count as an empty file: the reader takes
// nothing from them.
const std::string kHeader =
    "> VELDO 3.3.07 Problem definition file\n"
    "> last saved by VELDO: \t05-06-2018 at 09:07:03\n"
    "> \n";

// Flatband 0 and a transmission filter both differ from what the initialiser gives the left
// contact (1 and 0), so a reader that skipped this section would be noticed. The "recalculate"
// line also holds the word "flatband" and the value 1, and it must not override the 0 above it.
// The text ends in a blank line so that a layer can be appended directly.
const std::string kBackContact =
    "back contact\n\n"
    "flatband : 0 (1: flatband contact imposed; 0: fixed Phi_m value)\n"
    "recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)\n"
    "Fi_m :   4.5000 [eV]\n"
    "Sn :  1.000e+03 [m/s]\n"
    "Sp :  1.000e+05 [m/s]\n"
    "Tunneling to contact: 1 (0: no tunneling, 1: with tunneling)\n"
    "Relative electron mass :  1.00e+00\n"
    "Relative hole mass :  1.00e+00\n\n"
    "optical filter : transmission\n"
    "wavelength independent: 0\n"
    "filterfile : glass.ftr\n\n";

// A layer written as the writers do: every property uniform (one number each).
std::string UniformLayer(const std::string& name) {
    // There is no defect heading here, so a layer made only of this text has srhteller 0. Both
    // "from model" absorption lines leave the from-file flags at 0, and the closing blank line
    // lets the next section follow at once.
    return "layer\n\n"
           "name : " +
           name +
           "\n"
           "d :  1.000e-06 [m]\n"
           "composition grading :\t 0.00000\t[-]\n"
           "v_th_n :\t 1.000e+05\t[m/s]\n"
           "v_th_p :\t 1.000e+05\t[m/s]\n"
           "eps :\t 10.000000\t[-]\n"
           "chi :\t 4.000000\t[eV]\n"
           "Eg :\t 1.200000\t[eV]\n"
           "Nc :\t 2.000e+24\t[/m^3]\n"
           "Nv :\t 2.000e+24\t[/m^3]\n"
           "mu_n :\t 1.000e-02\t[m^2/Vs]\n"
           "mu_p :\t 1.000e-03\t[m^2/Vs]\n"
           "Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)\n"
           "Relative electron mass :\t 1.000e+00\t[-]\n"
           "Relative hole mass :\t 1.000e+00\t[-]\n"
           "K_rad :\t 0.000e+00\t[m^3/s]\n"
           "c_n_auger :\t 0.000e+00\t[m^6/s]\n"
           "c_p_auger :\t 0.000e+00\t[m^6/s]\n"
           "Na(uniform) :\t 1.000e+22\t[/m^3]\n"
           "Nd(uniform) :\t 0.000e+00\t[/m^3]\n"
           "absorption grading :\t 1033.31\t[nm]\n"
           "absorptionmodel pure A material (y=0) : from model\n"
           "absorption model A, model : sqrt(hv-Eg) law\n"
           "absorption pure B material (y=1), model : from model\n\n";
}

std::string Defect(const std::string& heading, const std::string& type, int levels, const std::string& more = "") {
    // The heading is "srhrecombination" for the first defect of a layer and "next" for each later
    // one. The level count goes into the type line as given, with no check, so a case can ask for
    // 5 levels. Text passed in "more" lands before the closing blank line and has to end in its
    // own newline.
    return heading +
           "\n\n"
           "type : " +
           type + " (" + std::to_string(levels) +
           " level(s) )\n"
           "energy distribution : single\n"
           "Reference for defect energy :  0 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC\n"
           "Ekar : 0.1000 [eV]\n"
           "Nt(uniform) :\t 1.000e+20\t[/m^3]\n"
           "profile : homogenous\n" +
           more + "\n";
}

// This closes a complete file, and its last line has no newline, so the reader must also accept a
// final line that simply ends. The settings oppose those of the back contact: flatband 1,
// reflection instead of transmission, and a filter that is independent of wavelength. A value
// stored in the wrong contact therefore shows.
const std::string kFrontContactAndWorkingPoint =
    "\nfront contact\n\n"
    "flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)\n"
    "recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)\n"
    "Sn :  1.000e+05 [m/s]\n"
    "Sp :  1.000e+03 [m/s]\n"
    "Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)\n"
    "Relative electron mass :  1.00e+00\n"
    "Relative hole mass :  1.00e+00\n\n"
    "optical filter : reflection\n"
    "wavelength independent: 1\n"
    "filter value:  1.00000000e-01\n"
    "\nworking point\n\n"
    "illuminated from : right\n"
    "temperature : 300.00 [K]\n"
    "spectrumfile : AM1_5G 1 sun.spe";

// Each test gets its own record and its own file path, while the error mode and the message
// transcript are shared by the whole process and are reset before each test. Tests that read a
// file go through read() and then look at both the record and the messages.
class ShortCell : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Names of parameterised tests hold a slash, as in "IsReadOrRefused/EightLayers". Left in
        // place it would name a directory that does not exist, and the file could not be written.
        std::replace(name.begin(), name.end(), '/', '_');
        path_ = fs::temp_directory_path() /
                ("veldo_short_cell_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + name +
                 ".def");
        // Both of these outlive a single test. Without the reset, messages from an earlier test
        // would upset the checks that expect an empty transcript or exactly one message.
        ErrorMessageMode = 0;
        ui::Headless()->clearTranscript();
        // The record is not passed through InitialiseShortCellDefinition here. Tests that convert
        // a cell or check the meta mode call it themselves, and the reader does so for each file.
        cell_ = std::make_unique<ShortCellDefinition>();
    }
    // Removing a file that was never written is no error for fs::remove, so tests that do not call
    // read() need no special handling.
    void TearDown() override { fs::remove(path_); }

    int read(const std::string& contents) {
        // The stream is a temporary that is destroyed at the end of this statement, so the
        // contents are flushed and the file is closed before the reader opens it. Binary mode
        // keeps newlines and zero bytes as given, and a second call in the same test replaces the
        // earlier contents.
        std::ofstream(path_, std::ios::binary) << contents;
        return ReadShortCeldefVariableFromDefFile(path_.string(), cell_.get());
    }
    const std::vector<std::string>& messages() const { return ui::Headless()->transcript(); }
    const ShortLayer& layer(int i) const { return cell_->layer[static_cast<std::size_t>(i)]; }
    // Layer, defect and level all count from 0 here, while the files count levels from 1: level 3
    // of the second defect in the first layer is level(0, 1, 2).
    const ShortLevel& level(int l, int d, int k) const {
        return layer(l).srh[static_cast<std::size_t>(d)][static_cast<std::size_t>(k)];
    }

    fs::path path_;
    std::unique_ptr<ShortCellDefinition> cell_;
};

// The pointers refer into the layer passed in and are valid only as long as it lives. The list is
// kept by hand, so a profile added to ShortLayer is not checked until it is added here too. The
// composition and absorption laws are plain fields and need their own checks.
std::vector<const ShortProfile*> Profiles(const ShortLayer& l) {
    return {&l.chi,  &l.Eg,   &l.eps,    &l.Nc,     &l.Nv,    &l.Nd,        &l.Na,
            &l.mu_n, &l.mu_p, &l.v_th_n, &l.v_th_p, &l.K_rad, &l.c_n_auger, &l.c_p_auger};
}

TEST_F(ShortCell, InitialiserGivesTheEmptyCell) {
    // A record that held another cell before.
    cell_->numberoflayers = 5;
    // The values are scattered over late layers, defects, levels and interfaces, so an initialiser
    // that covered only the first entries, or only those within the layer count, would fail.
    cell_->layer[3].metadefect[1].active = 1;
    cell_->layer[2].TunnelingInLayer = 1;
    cell_->layer[1].srh[6][3].optCaptHolesFromModel = 0;
    cell_->interface[5].IFdefect[2].tunnelingToTrap = 1;
    InitialiseShortCellDefinition(cell_.get());

    EXPECT_EQ(0, cell_->numberoflayers);
    EXPECT_EQ(1, cell_->leftContact.flatband);
    EXPECT_EQ(0, cell_->leftContact.transmission);
    EXPECT_EQ(1, cell_->rightContact.flatband);
    EXPECT_EQ(1, cell_->rightContact.transmission);
    for (const ShortLayer& l : cell_->layer) {
        for (const ShortProfile* p : Profiles(l)) {
            // Law 0 with dependence 2 is the pair that stands for a uniform property; the reader
            // leaves the same pair for a line with one number. Since the dependence is not 0,
            // clearing the record to zero bytes would not be enough.
            EXPECT_EQ(0, p->law);
            EXPECT_EQ(2, p->dependence);
        }
        EXPECT_EQ(0, l.TunnelingInLayer);
        for (const auto& defect : l.srh)
            for (const ShortLevel& k : defect) {
                // Optical capture starts with the model as its source. A defect with no capture
                // lines in the file relies on this default.
                EXPECT_EQ(1, k.optCaptElectronsFromModel);
                EXPECT_EQ(1, k.optCaptHolesFromModel);
                EXPECT_EQ(2, k.Nt.dependence);
            }
        for (const ShortMetaDefect& m : l.metadefect) {
            EXPECT_EQ(0, m.active);
            // The value -1 means that no donor defect was given. It cannot be 0, because 0 is a
            // value that files and full cells do supply.
            EXPECT_EQ(-1, m.DonorDefect);
        }
    }
    EXPECT_EQ(0, cell_->interface[5].IFdefect[2].tunnelingToTrap);
}

TEST_F(ShortCell, ConversionCopiesCountsSwitchesAndLaws) {
    auto cell = std::make_unique<CellDefinition>();
    InitialiseCellDefinition(cell.get());
    cell->numberoflayers = 2;
    cell->rightContact.opticalFilter = 1;
    cell->rightContact.tunnelingToContact = 1;
    // The second layer is filled rather than the first, so a conversion that handled only layer 0
    // would not pass.
    LayerParameters& l1 = cell->layer[1];
    l1.composition.law = LAW_LINEAR;
    l1.material.Eg.law = LAW_PARABOLIC;
    l1.material.Eg.dependence = DEPENDENCE_COMPOSITION;
    l1.material.absorption.absorptionsourceB = 1;
    l1.material.TunnelingInLayer = 1;
    l1.srhteller = 1;
    for (auto& k : l1.srh[0]) k.numberoflevels = 2;
    l1.srh[0][1].optCaptHoles.enabled = 1;
    l1.srh[0][1].energydistribution.type = ENERGYDISTR_GAUSS;
    l1.metadefect[1].allowmeta = 1;
    l1.metadefect[1].DonorDefect = 0;
    cell->interface[0].interfacename = "junction";
    cell->interface[0].numberofIFdefects = 1;
    cell->interface[0].IFdefect[0].tunnelingToTrap = 1;

    // Entries beyond the counts keep what the record held.
    InitialiseShortCellDefinition(cell_.get());
    // Each marker lies just past a count set above: layer 2 with 2 layers, level 2 with 2 levels,
    // defect 1 with 1 defect, and interface 1, as two layers share only interface 0. The four
    // numbers differ, so a failure tells which entry was touched. Because the conversion leaves
    // such entries alone, a caller that wants them at their defaults must initialise the record
    // first.
    cell_->layer[2].srhteller = 99;
    cell_->layer[1].srh[0][2].numberoflevels = 77;
    cell_->layer[1].srh[1][0].numberoflevels = 66;
    cell_->interface[1].defined = 55;
    LongToShortCellDefinition(cell.get(), cell_.get());

    EXPECT_EQ(2, cell_->numberoflayers);
    EXPECT_EQ(1, cell_->rightContact.opticalFilter);
    EXPECT_EQ(1, cell_->rightContact.tunnelingToContact);
    EXPECT_EQ(LAW_LINEAR, layer(1).compositionLaw);
    EXPECT_EQ(LAW_PARABOLIC, layer(1).Eg.law);
    EXPECT_EQ(DEPENDENCE_COMPOSITION, layer(1).Eg.dependence);
    EXPECT_EQ(1, layer(1).fromfileB);
    EXPECT_EQ(1, layer(1).TunnelingInLayer);
    EXPECT_EQ(1, layer(1).srhteller);
    // Only the levels within the count receive it here, as the 77 kept at level 2 shows. The file
    // reader differs: it writes the count to all four level entries.
    EXPECT_EQ(2, level(1, 0, 1).numberoflevels);
    EXPECT_EQ(1, level(1, 0, 1).optCaptHolesEnabled);
    EXPECT_EQ(ENERGYDISTR_GAUSS, level(1, 0, 1).distributiontype);
    EXPECT_EQ(1, layer(1).metadefect[1].active);
    EXPECT_EQ(0, layer(1).metadefect[1].DonorDefect);
    EXPECT_EQ(1, cell_->interface[0].defined);
    EXPECT_EQ(1, cell_->interface[0].IFdefect[0].tunnelingToTrap);

    EXPECT_EQ(99, layer(2).srhteller);
    EXPECT_EQ(77, level(1, 0, 2).numberoflevels);
    EXPECT_EQ(66, level(1, 1, 0).numberoflevels);
    EXPECT_EQ(55, cell_->interface[1].defined);
}

TEST_F(ShortCell, ConversionKeepsCountsWithinTheCapacities) {
    auto cell = std::make_unique<CellDefinition>();
    InitialiseCellDefinition(cell.get());
    // Each count is larger than its array in the short record. The conversion cuts it down to the
    // capacity and carries on, whereas the reader refuses a file with too many entries. Loops over
    // the short record can then use the stored counts as bounds.
    cell->numberoflayers = 12;
    cell->layer[0].srhteller = 9;
    for (auto& k : cell->layer[0].srh[0]) k.numberoflevels = 6;
    cell->interface[0].numberofIFdefects = 5;
    InitialiseShortCellDefinition(cell_.get());
    LongToShortCellDefinition(cell.get(), cell_.get());
    EXPECT_EQ(MAX_NUM_LAYERS, cell_->numberoflayers);
    EXPECT_EQ(MAX_NUM_DEFECTS, layer(0).srhteller);
    EXPECT_EQ(MAX_NUM_LEVELS, level(0, 0, 3).numberoflevels);
    EXPECT_EQ(MAX_NUM_IFDEFECTS, cell_->interface[0].numberofIFdefects);
}

TEST_F(ShortCell, OneLayerWithoutDefects) {
    // The convergence section stands ahead of the back contact and has no place in the short
    // record; the reader must pass over it without a message.
    ASSERT_EQ(1, read(kHeader + "convergence\n\nclamp_psi :  1.00e+00 units kT\nmaxiter :  200\n\n\n" + kBackContact +
                      UniformLayer("CdTe") + kFrontContactAndWorkingPoint));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(1, cell_->numberoflayers);
    EXPECT_EQ(0, layer(0).srhteller);
    for (const ShortProfile* p : Profiles(layer(0))) {
        EXPECT_EQ(0, p->law);
        EXPECT_EQ(2, p->dependence);
    }
    EXPECT_EQ(0, layer(0).fromfileA);
    EXPECT_EQ(0, layer(0).metadefect[0].active);
    // The contacts: only flatband lines count; filters and tunnelling switches are read.
    EXPECT_EQ(0, cell_->leftContact.flatband);
    // One line, "optical filter : transmission", sets two fields: a filter is present, and it is
    // given as transmission. For the right contact "reflection" also sets opticalFilter to 1 but
    // turns transmission from its default of 1 to 0.
    EXPECT_EQ(1, cell_->leftContact.opticalFilter);
    EXPECT_EQ(1, cell_->leftContact.transmission);
    EXPECT_EQ(0, cell_->leftContact.wavelengthIndependent);
    EXPECT_EQ(1, cell_->leftContact.tunnelingToContact);
    EXPECT_EQ(1, cell_->rightContact.flatband);
    EXPECT_EQ(1, cell_->rightContact.opticalFilter);
    EXPECT_EQ(0, cell_->rightContact.transmission);
    EXPECT_EQ(1, cell_->rightContact.wavelengthIndependent);
}

TEST_F(ShortCell, GradedLinesWithSevenAndNineNumbers) {
    // The position of the law depends on how many numbers the line holds, so the three lengths are
    // mixed in one layer. In the Eg line the seventh number, 2, is the law; in the Nd line the
    // seventh is 1.0e20 and the law is the eighth, 4.
    const std::string layerLines =
        "layer\n\nname : CIGS\n"
        // Seven numbers: the law is the seventh, the dependence 0.
        "Eg :\t 1.0\t 1.7\t 0.2\t 0.0\t 1.0\t 1.7\t 2\t[eV]\n"
        // Nine numbers: the law and the dependence are the eighth and the ninth.
        "Nd(x) :\t 1.0e20\t 1.0e20\t 0.0\t 1.0e-7\t 0.0\t 1.0e22\t 1.0e20\t 4\t 1\t[/m^3]\n"
        // Eight numbers: the law is the eighth, the dependence 0.
        "mu_n :\t 1e-2\t 2e-2\t 0\t 0\t 0\t 1e-2\t 2e-2\t 1\t[m^2/Vs]\n" +
        Graded("composition grading", LAW_FROM_FILE, 1) + "Grading file: ga.grd\n" +
        Graded("absorption grading", LAW_ALPHA_INTERPOLATION, 0, "[nm]") +
        Graded("v_th", LAW_LINEAR, 1, "[m/s]") +  // both thermal velocities
        "absorptionmodel : from file\n"
        "absorption pure B material (y=1), model : coefficients A and B (line inserted for compatibility)\n"
        "Tunneling in layer: 1 (0: no tunneling, 1: with tunneling)\n\n";
    ASSERT_EQ(1, read(kHeader + kBackContact + layerLines + kFrontContactAndWorkingPoint));
    EXPECT_EQ(LAW_PARABOLIC, layer(0).Eg.law);
    EXPECT_EQ(DEPENDENCE_COMPOSITION, layer(0).Eg.dependence);
    EXPECT_EQ(LAW_EXPONENTIAL, layer(0).Nd.law);
    EXPECT_EQ(DEPENDENCE_POSITION, layer(0).Nd.dependence);
    EXPECT_EQ(LAW_LINEAR, layer(0).mu_n.law);
    EXPECT_EQ(DEPENDENCE_COMPOSITION, layer(0).mu_n.dependence);
    EXPECT_EQ(LAW_FROM_FILE, layer(0).compositionLaw);
    EXPECT_EQ(LAW_ALPHA_INTERPOLATION, layer(0).absorptionLaw);
    EXPECT_EQ(LAW_LINEAR, layer(0).v_th_n.law);
    EXPECT_EQ(LAW_LINEAR, layer(0).v_th_p.law);
    EXPECT_EQ(DEPENDENCE_POSITION, layer(0).v_th_p.dependence);
    // The short keyword "absorptionmodel", without "pure A material", still sets the flag for
    // material A. The text "coefficients A and B" is not a file source, so the flag for B stays 0.
    EXPECT_EQ(1, layer(0).fromfileA);
    EXPECT_EQ(0, layer(0).fromfileB);
    EXPECT_EQ(1, layer(0).TunnelingInLayer);
    // Properties whose lines are missing stay uniform.
    EXPECT_EQ(0, layer(0).Na.law);
    EXPECT_EQ(2, layer(0).Na.dependence);
}

TEST_F(ShortCell, SeveralDefectsWithLevelsAndOpticalCapture) {
    // The first line uses round brackets and names no level, and it counts for level 1. The other
    // lines name their level, where "none" means no table. The "data from model" lines give one
    // flag for each level in order, so 0 0 1 makes only level 3 take its data from the model,
    // although that level also names a table.
    const std::string capture =
        "optical capture data (electrons): e1.opt\n"
        "optical capture data [electrons]: level 2, none\n"
        "optical capture data [electrons]: level 3, e3.opt\n"
        "optical capture of electrons, data from model: 0\t0\t1\t\n"
        "optical capture data [holes]: level 1, none\n"
        "optical capture data [holes]: level 2, h2.opt\n"
        "optical capture data [holes]: level 3, none\n"
        "optical capture of holes, data from model: 0\t0\t0\t\n";
    // The third defect is written out because it needs a graded Nt and a tail type, which Defect()
    // cannot give. Its type line has a space after the bracket, "( 2 level(s) )", where Defect()
    // writes "(3 level(s) )"; both forms must yield the count.
    const std::string defects = Defect("srhrecombination", "acceptor", 1) +
                                Defect("next", "custom multilevel", 3, capture) +
                                "next\n\ntype : donor ( 2 level(s) )\nenergy distribution : VB tail gauss\n" +
                                Graded("Nt(x)", LAW_LINEAR, 1, "[/m^3]") + "tailtype : valenceband\n\n";
    ASSERT_EQ(1, read(kHeader + kBackContact + UniformLayer("a") + defects +
                      "interface properties\n\n"
                      "interfacename : ab\n\n" +
                      UniformLayer("b") + kFrontContactAndWorkingPoint));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(2, cell_->numberoflayers);
    EXPECT_EQ(3, layer(0).srhteller);
    EXPECT_EQ(0, layer(1).srhteller);
    for (int k = 0; k < 4; ++k) {
        // The count from the type line is stored in all four level entries, even those past the
        // count: a defect with one level still has 1 at index 3.
        EXPECT_EQ(1, level(0, 0, k).numberoflevels);
        EXPECT_EQ(3, level(0, 1, k).numberoflevels);
        EXPECT_EQ(2, level(0, 2, k).numberoflevels);
        // "gauss" is the last name the distribution line holds; the tail-type line then decides.
        EXPECT_EQ(ENERGYDISTR_VBTAIL, level(0, 2, k).distributiontype);
        EXPECT_EQ(LAW_LINEAR, level(0, 2, k).Nt.law);
        EXPECT_EQ(DEPENDENCE_POSITION, level(0, 2, k).Nt.dependence);
    }
    // Electrons: levels 1 and 3 name tables, level 3 from the model; holes: level 2 from a file.
    EXPECT_EQ(1, level(0, 1, 0).optCaptElectronsEnabled);
    EXPECT_EQ(0, level(0, 1, 0).optCaptElectronsFromModel);
    EXPECT_EQ(0, level(0, 1, 1).optCaptElectronsEnabled);
    EXPECT_EQ(1, level(0, 1, 2).optCaptElectronsEnabled);
    EXPECT_EQ(1, level(0, 1, 2).optCaptElectronsFromModel);
    EXPECT_EQ(0, level(0, 1, 0).optCaptHolesEnabled);
    EXPECT_EQ(1, level(0, 1, 1).optCaptHolesEnabled);
    EXPECT_EQ(0, level(0, 1, 1).optCaptHolesFromModel);
    // A defect without optical capture keeps the model as its source.
    EXPECT_EQ(0, level(0, 0, 0).optCaptElectronsEnabled);
    EXPECT_EQ(1, level(0, 0, 0).optCaptElectronsFromModel);
    EXPECT_EQ(1, cell_->interface[0].defined);
}

TEST_F(ShortCell, MetastableSectionsAndInterfaces) {
    // The first block gives all five activation flags and the second only two, and the second has
    // no donor or acceptor line. Together they show that a block changes only what its lines name
    // and takes over nothing from the block before it.
    const std::string metastable = "Metastable properties: transition 5\n\n" +
                                   Graded("Nt(y)", LAW_LINEAR, 0, "[/m^3]") +
                                   "DonorDefect : 1\nAcceptorDefect : 0\n"
                                   "UserDefined Activation Energies : 0\t0\t1\t0\t1\t\n\n"
                                   "Metastable properties: transition 1\n\n"
                                   "UserDefined Activation Energies : 1\t1\t\n\n";
    // Here "next" opens another interface defect, although the same word opens another layer
    // defect after "srhrecombination". The section being read decides, so this interface ends with
    // 2 defects and the layer before it keeps its own 2.
    const std::string interface =
        "interface properties\n\ninterfacename : ab\nIntraband tunneling : 1 (0: no tunneling, 1: with tunneling)\n\n"
        "interface recombination\n\nTunneling to trap: 1\nenergy distribution : gauss\n\n"
        "next\n\nenergy distribution : single\ntailtype : conductionband\n\n";
    ASSERT_EQ(1, read(kHeader + kBackContact + UniformLayer("a") + Defect("srhrecombination", "donor", 1) +
                      Defect("next", "acceptor", 1) + metastable + interface + UniformLayer("b") +
                      kFrontContactAndWorkingPoint));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(2, layer(0).srhteller);
    // Transition number 5 is no transition: the block fills transition 0.
    const ShortMetaDefect& t0 = layer(0).metadefect[0];
    EXPECT_EQ(1, t0.active);
    EXPECT_EQ(LAW_LINEAR, t0.Nt.law);
    EXPECT_EQ(DEPENDENCE_COMPOSITION, t0.Nt.dependence);
    EXPECT_EQ(1, t0.DonorDefect);
    EXPECT_EQ(0, t0.AcceptorDefect);
    const std::array<std::int8_t, 5> flags0{0, 0, 1, 0, 1};
    EXPECT_EQ(flags0, t0.userdefinedEact);
    // A line with fewer than five flags keeps the others.
    const ShortMetaDefect& t1 = layer(0).metadefect[1];
    EXPECT_EQ(1, t1.active);
    // The line holds "1 1", so the first two flags are set and the last three keep the 0 from the
    // initialiser.
    const std::array<std::int8_t, 5> flags1{1, 1, 0, 0, 0};
    EXPECT_EQ(flags1, t1.userdefinedEact);
    EXPECT_EQ(-1, t1.DonorDefect);

    const ShortInterface& i0 = cell_->interface[0];
    EXPECT_EQ(1, i0.defined);
    EXPECT_EQ(1, i0.IBtunneling);
    EXPECT_EQ(2, i0.numberofIFdefects);
    EXPECT_EQ(1, i0.IFdefect[0].tunnelingToTrap);
    EXPECT_EQ(ENERGYDISTR_GAUSS, i0.IFdefect[0].distributiontype);
    // The distribution line says "single", but the tail-type line after it turns the entry into a
    // conduction-band tail.
    EXPECT_EQ(ENERGYDISTR_CBTAIL, i0.IFdefect[1].distributiontype);
    EXPECT_EQ(0, cell_->interface[1].defined);
}

// Files that are refused, or read as far as they go, and what each leaves.
struct FileCase {
    // This becomes the last part of the test name, so it may hold only letters, digits and
    // underscores and must be unique in the table.
    const char* name;
    // A function rather than a string, so the file text is built when its case runs and not while
    // the table is being initialised.
    std::function<std::string()> contents;
    int result;
    const char* message;  // a text the (single) message holds; nullptr: no message
    // May be left empty with nullptr; the test then looks only at the result and the messages.
    std::function<void(const ShortCellDefinition&)> check;
};

// With this operator GoogleTest prints the name of a case in its output instead of the raw bytes
// of the struct.
std::ostream& operator<<(std::ostream& os, const FileCase& c) { return os << c.name; }

// The layers follow each other directly, with no interface section between them, so files built
// from this leave the interfaces undefined.
std::string Layers(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += UniformLayer(std::string(1, 'L').append(std::to_string(i)));
    return s;
}

std::string Defects(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += Defect(i == 0 ? "srhrecombination" : "next", "neutral", 1);
    return s;
}

// A result of 1 means the file was read to its end and -1 that it was refused. A refused file
// still leaves what was read before the stop, and several checks rely on that partial record.
const FileCase kFileCases[] = {
    {"NoLayerLine",
     [] { return kHeader + "interface recombination\n\nTunneling to trap: 1\n" + kFrontContactAndWorkingPoint; }, -1,
     nullptr, [](const ShortCellDefinition& c) { EXPECT_EQ(0, c.interface[0].IFdefect[0].tunnelingToTrap); }},
    {"NoLayerAfterTheBackContact", [] { return kHeader + kBackContact + kFrontContactAndWorkingPoint; }, -1,
     "The def-file is empty or incomplete.", [](const ShortCellDefinition& c) { EXPECT_EQ(0, c.numberoflayers); }},
    {"OnlyComments", [] { return kHeader; }, -1, "The def-file is empty or incomplete.", nullptr},
    {"EndsInsideALayer", [] { return kHeader + kBackContact + "layer\n\nname : x\n"; }, -1,
     "The def-file is empty or incomplete.", [](const ShortCellDefinition& c) { EXPECT_EQ(1, c.numberoflayers); }},
    {"EndsInsideTheFrontContact", [] { return kHeader + kBackContact + Layers(1) + "front contact\n\nflatband : 0\n"; },
     -1, "The def-file is empty or incomplete.", nullptr},
    {"SevenLayersAndSixInterfaces",
     [] {
         // Interface sections are written only between layers, so seven layers give six. This is
         // the largest cell that fits, and it fills each interface entry of the record.
         std::string s;
         for (int i = 0; i < 7; ++i)
             s += UniformLayer("L") + (i < 6 ? "interface properties\n\ninterfacename : i\n\n" : "");
         return kHeader + kBackContact + s + kFrontContactAndWorkingPoint;
     },
     1, nullptr,
     [](const ShortCellDefinition& c) {
         EXPECT_EQ(7, c.numberoflayers);
         for (const ShortInterface& i : c.interface) EXPECT_EQ(1, i.defined);
     }},
    {"EightLayers", [] { return kHeader + kBackContact + Layers(8) + kFrontContactAndWorkingPoint; }, -1,
     "more than 7 layers",
     [](const ShortCellDefinition& c) {
         // The count stops at 7 and the interfaces stay undefined, so the eighth layer has neither
         // been counted nor changed the interface entries.
         EXPECT_EQ(7, c.numberoflayers);
         for (const ShortInterface& i : c.interface) EXPECT_EQ(0, i.defined);
     }},
    {"InterfaceAfterTheSeventhLayer",
     [] {
         // An interface needs a layer on both sides. After the seventh layer there can be no
         // eighth, so the section is refused when it appears, before the front contact.
         return kHeader + kBackContact + Layers(7) + "interface properties\n\nIntraband tunneling : 1\n\n" +
                kFrontContactAndWorkingPoint;
     },
     -1, "interface properties after layer 7", nullptr},
    {"SevenDefects", [] { return kHeader + kBackContact + Layers(1) + Defects(7) + kFrontContactAndWorkingPoint; }, 1,
     nullptr, [](const ShortCellDefinition& c) { EXPECT_EQ(7, c.layer[0].srhteller); }},
    {"EightDefects", [] { return kHeader + kBackContact + Layers(1) + Defects(8) + kFrontContactAndWorkingPoint; }, -1,
     "more than 7 defects in layer 1",
     [](const ShortCellDefinition& c) {
         EXPECT_EQ(7, c.layer[0].srhteller);
         // The record after the defects is untouched.
         EXPECT_EQ(0, c.layer[0].metadefect[0].active);
         EXPECT_EQ(2, c.layer[0].metadefect[0].Nt.dependence);
     }},
    {"EightEmptyDefects",
     [] {
         // One heading and seven "next" lines make eight defects with no content at all. The limit
         // must therefore be checked when a defect is opened, not when its properties are stored.
         return kHeader + kBackContact + Layers(1) + "srhrecombination\n\n" +
                "next\nnext\nnext\nnext\nnext\nnext\nnext\n" + kFrontContactAndWorkingPoint;
     },
     -1, "more than 7 defects in layer 1", [](const ShortCellDefinition& c) { EXPECT_EQ(7, c.layer[0].srhteller); }},
    {"FiveLevels",
     [] {
         // The count of 5 must be rejected before it is stored: the check expects numberoflevels
         // to be still 0 after the refusal.
         return kHeader + kBackContact + Layers(1) + Defect("srhrecombination", "custom multilevel", 5) +
                kFrontContactAndWorkingPoint;
     },
     -1, "a defect with 5 levels in layer 1",
     [](const ShortCellDefinition& c) { EXPECT_EQ(0, c.layer[0].srh[0][0].numberoflevels); }},
    {"OpticalCaptureOfLevelFive",
     [] {
         // The line is refused because level 5 lies outside the four entries a defect has, as the
         // message says; the one level that the type line announces is not the limit named.
         return kHeader + kBackContact + Layers(1) +
                Defect("srhrecombination", "neutral", 1, "optical capture data [holes]: level 5, x.opt\n") +
                kFrontContactAndWorkingPoint;
     },
     -1, "optical-capture line for a level outside 1 to 4", nullptr},
    {"FourInterfaceDefects",
     [] {
         // The heading opens the first defect and the three "next" lines open the second to the
         // fourth. Three are kept, and interface 1 stays undefined, so the surplus defect has not
         // spilled into the entry behind it.
         return kHeader + kBackContact + Layers(1) + "interface recombination\n\nTunneling to trap: 1\n" +
                "next\nTunneling to trap: 1\nnext\nTunneling to trap: 1\nnext\nTunneling to trap: 1\n" + Layers(1) +
                kFrontContactAndWorkingPoint;
     },
     -1, "more than 3 defects at interface 1",
     [](const ShortCellDefinition& c) {
         EXPECT_EQ(3, c.interface[0].numberofIFdefects);
         EXPECT_EQ(0, c.interface[1].defined);
     }},
    {"LineNoSectionTakes",
     // A line that holds "interface properties" but not at its start ends the defects and
     // opens nothing; the reader passes over it.
     [] {
         // The leading space is what matters: the line no longer starts with the section name. The
         // "Intraband tunneling" line after it must be passed over too, and the second layer must
         // still be found, giving 2 layers.
         return kHeader + kBackContact + Layers(1) + Defects(1) + " interface properties\n\nIntraband tunneling : 1\n" +
                Layers(1) + kFrontContactAndWorkingPoint;
     },
     1, nullptr,
     [](const ShortCellDefinition& c) {
         EXPECT_EQ(2, c.numberoflayers);
         EXPECT_EQ(1, c.layer[0].srhteller);
         EXPECT_EQ(0, c.interface[0].defined);
         EXPECT_EQ(0, c.interface[0].IBtunneling);
     }},
    {"OnlyLinesNoSectionTakes",
     [] {
         // The reader must move past each of these lines and reach the end of the file. One that
         // waited on a line no section takes would never return, and the test would hang instead
         // of failing.
         std::string s = kHeader + kBackContact + Layers(1) + "srhrecombination interface properties\n";
         for (int i = 0; i < 200; ++i) s += "x interface properties\n";
         return s;
     },
     -1, "The def-file is empty or incomplete.", nullptr},
    {"NotADefinitionFile",
     [] {
         // The text holds a zero byte, and a string made from a plain pointer would stop there.
         // Copying the array by its bounds keeps everything, and the -1 leaves out only the
         // terminator added by the compiler.
         static const char kBinary[] = "\x01\x02\xff binary\0 data\n1 2 3\n";
         return std::string(std::begin(kBinary), std::end(kBinary) - 1);
     },
     -1, nullptr, nullptr},
};

// Takes the record, the file and the messages from ShortCell and adds the table entry as
// parameter, so each entry runs as its own test with its own temporary file.
class ShortCellFile : public ShortCell, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ShortCellFile, IsReadOrRefused) {
    const FileCase& c = GetParam();
    EXPECT_EQ(c.result, read(c.contents()));
    if (c.message == nullptr) {
        // The streamed text is evaluated only when the check fails, that is, when there is at
        // least one message, so front() is never called on an empty list.
        EXPECT_TRUE(messages().empty()) << messages().front();
    } else {
        // An ASSERT, because the lines below index the first message and must not run when there
        // is none.
        ASSERT_EQ(1u, messages().size());
        EXPECT_NE(std::string::npos, messages()[0].find(c.message)) << messages()[0];
        // A refused capacity names the file.
        if (messages()[0].find("holds") != std::string::npos) {
            EXPECT_NE(std::string::npos, messages()[0].find(path_.string())) << messages()[0];
        }
    }
    if (c.check) c.check(*cell_);
}

INSTANTIATE_TEST_SUITE_P(Files, ShortCellFile, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShortCell, MissingFileIsReportedWithItsPath) {
    // A fixed name that no test writes, used instead of path_. The message must start with the
    // error text and also give the full path and the name of the reading function.
    const std::string missing = (fs::temp_directory_path() / "veldo_short_cell_no_such_file.def").string();
    EXPECT_EQ(-1, ReadShortCeldefVariableFromDefFile(missing, cell_.get()));
    ASSERT_EQ(1u, messages().size());
    EXPECT_EQ(0u, messages()[0].find("Error whilst opening the def-file !"));
    EXPECT_NE(std::string::npos, messages()[0].find("file: " + missing));
    EXPECT_NE(std::string::npos, messages()[0].find("in ReadShortCeldefVariableFromDefFile"));
}

TEST_F(ShortCell, RecordIsInitialisedForEveryFile) {
    // The metastable section belongs to the layer read last, so transition 1 is set in layer index
    // 2. The second file has one layer and never touches that entry; only a fresh initialisation
    // at the start of the read can clear it.
    ASSERT_EQ(1, read(kHeader + kBackContact + Layers(3) + Defects(1) + "Metastable properties: transition 1\n" +
                      kFrontContactAndWorkingPoint));
    ASSERT_EQ(1, layer(2).metadefect[1].active);
    ASSERT_EQ(1, read(kHeader + kBackContact + Layers(1) + kFrontContactAndWorkingPoint));
    EXPECT_EQ(1, cell_->numberoflayers);
    EXPECT_EQ(0, layer(2).metadefect[1].active);
}

TEST(ShortCellMetaMode, CountsOnlyActiveEntriesOfTheCellsLayers) {
    auto cell = std::make_unique<ShortCellDefinition>();
    InitialiseShortCellDefinition(cell.get());
    cell->numberoflayers = 2;
    EXPECT_EQ(0, CheckMETAModeShort(cell.get()));
    // Only the value 1 counts as active. An entry of 2 inside a layer of the cell must still give
    // 0.
    cell->layer[1].metadefect[1].active = 2;
    EXPECT_EQ(0, CheckMETAModeShort(cell.get()));
    // With 2 layers only the indices 0 and 1 belong to the cell, so an active entry at index 2 is
    // ignored. This matters because records can keep old values past their counts.
    cell->layer[2].metadefect[0].active = 1;  // beyond the layer count
    EXPECT_EQ(0, CheckMETAModeShort(cell.get()));
    cell->layer[1].metadefect[1].active = 1;
    EXPECT_EQ(1, CheckMETAModeShort(cell.get()));
}

}  // namespace
