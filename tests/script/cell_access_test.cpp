// Script access to single fields of the active cell: contacts, interfaces, layers, defects and
// metastable transitions, by set lines and by the get side of the access.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>
#include <variant>

#include "editor/flatband_contacts.h"
#include "model/ids_actiepanel.h"
#include "model/panels.h"
#include "script/cell_access.h"
#include "script/cell_words.h"
#include "script/editor_tables.h"
#include "script/script_state.h"
#include "script/script_text.h"
#include "tests/script/cell_fields_fixture.h"
#include "ui/ui.h"

namespace {

using cellfieldtest::CellFieldTest;
using cellfieldtest::GaussRatio;
using cellfieldtest::UniformRatio;

// Adds the get side to the set checks of the base fixture. A case of ExpectSet names a line and,
// in a lambda, the changes it should make to the cell; an empty lambda means that nothing may
// change. A case of ExpectRefused names a line and the message expected for it. The tests work on
// the shared zonnecel, so a field keeps what earlier lines of the same test stored.
class ScriptCellFields : public CellFieldTest {
protected:
    // A get of `argument` into the script variable `target` (as "get <argument> <target>").
    struct Got {
        // Set by the access; after a refused get it is CELL_KIND_NONE, and number and text keep
        // their defaults.
        int kind = 0;
        double number = 0.0;
        std::string text;
    };
    // Does a get in three steps: splits the argument into up to four parts, finds the field, and
    // copies it to the script variable. The copy is skipped when no field was reached, so a
    // refused get returns 0 in number and has to be recognised by its kind or its message.
    Got Get(const std::string& argument, const std::string& target = "xvalue") {
        std::array<std::string, 4> p;
        DecomposeScriptArgument(argument, p);
        Got got;
        int integer = -1;
        int refresh = 0;
        const std::string line = "get " + argument + " " + target;
        const CellFieldLocation location = ArgumentToCellParameterValue(&got.kind, p[0], p[1], p[2], p[3], &integer,
                                                                        CELL_ACCESS_GET, line, target, &refresh);
        // A get must not ask for the edit copy to be refreshed, since it changes nothing.
        EXPECT_EQ(refresh, 0);
        if (got.kind == CELL_KIND_TEXT) {
            EXPECT_EQ(CellParameterValueToGetVariable(got.kind, location, &got.text, argument, target, &theScript), 0);
        } else if (location.reached()) {
            EXPECT_EQ(CellParameterValueToGetVariable(got.kind, location, &got.number, argument, target, &theScript),
                      0);
        }
        return got;
    }
};

// ---- contacts ------------------------------------------------------------------------------

TEST_F(ScriptCellFields, ContactFields) {
    // The side is read from what follows contact, without regard to case, and contactleft works as
    // well as contactl.
    ExpectSet("contactl.sn 1e5", [](CellDefinition& c) { c.leftContact.Sn = 1e5; });
    ExpectSet("contactR.sp 20", [](CellDefinition& c) { c.rightContact.Sp = 20; });
    // A script variable is a value as well.
    theScript.value[1] = 3.5;
    ExpectSet("contactR.sp yvalue", [](CellDefinition& c) { c.rightContact.Sp = 3.5; });
    ExpectSet("contactR.sp .25", [](CellDefinition& c) { c.rightContact.Sp = 0.25; });
    ExpectSet("contactleft.work 4.9", [](CellDefinition& c) { c.leftContact.Fi_m = 4.9; });
    // "flat" alone stores the switch's own value: nothing changes, whatever the value.
    ExpectSet("contactl.flat 1", [](CellDefinition&) {});
    ExpectSet("contactl.flat.on", [](CellDefinition& c) { c.leftContact.flatband = 1; });
    ExpectSet("contactl.flat.off", [](CellDefinition& c) { c.leftContact.flatband = 0; });
    ExpectSet("contactr.flat.always", [](CellDefinition& c) { c.rightContact.recalculate = 1; });
    ExpectSet("contactr.flat.first", [](CellDefinition& c) { c.rightContact.recalculate = 0; });
    ExpectSet("contactl.tunneling.on", [](CellDefinition& c) { c.leftContact.tunnelingToContact = 1; });
    ExpectSet("contactl.tunneling.me 0.3", [](CellDefinition& c) { c.leftContact.me = 0.3; });
    ExpectSet("contactl.tunneling.mh 0.4", [](CellDefinition& c) { c.leftContact.mh = 0.4; });
    ExpectSet("contactl.tunneling.off", [](CellDefinition& c) { c.leftContact.tunnelingToContact = 0; });
    // refl and trans choose the meaning of the filter and switch it on in one step; off clears the
    // switch alone and keeps the choice.
    ExpectSet("contactr.optical.refl", [](CellDefinition& c) {
        c.rightContact.transmission = 0;
        c.rightContact.opticalFilter = 1;
    });
    ExpectSet("contactr.optical.off", [](CellDefinition& c) { c.rightContact.opticalFilter = 0; });
    ExpectSet("contactr.optical.trans", [](CellDefinition& c) {
        c.rightContact.transmission = 1;
        c.rightContact.opticalFilter = 1;
    });
    // A value switches the filter on and takes it from the value.
    zonnecel.rightContact.opticalFilter = 0;
    // Both flags are cleared first, so that the line with the value has to set them itself.
    zonnecel.rightContact.wavelengthIndependent = 0;
    ExpectSet("contactr.optical.value 0.9", [](CellDefinition& c) {
        c.rightContact.filterValue = 0.9;
        c.rightContact.opticalFilter = 1;
        c.rightContact.wavelengthIndependent = 1;
    });
    // The word "filename" stands for the script's file-name variable; a file takes the filter from it.
    SetScriptFileName(theScript, "glass.ftr");
    ExpectSet("contactl.optical.file FileName", [](CellDefinition& c) {
        c.leftContact.filterfile = "glass.ftr";
        c.leftContact.opticalFilter = 1;
        c.leftContact.wavelengthIndependent = 0;
    });
    // After the line before, the filter is already on and taken from a file, so the name is the
    // one field left to change.
    ExpectSet("contactl.optical.file other.ftr", [](CellDefinition& c) { c.leftContact.filterfile = "other.ftr"; });
}

TEST_F(ScriptCellFields, ContactRefusals) {
    // A missing side is refused in the same way as a wrong one, and not taken as left or right.
    ExpectRefused("contactx.sn 1e7", "contact side not recognisedcontactx");
    ExpectRefused("contact.sn 1e7", "contact side not recognisedcontact");
    ExpectRefused("contactl.flat.sometimes", "Argument not recognised: sometimes");
    ExpectRefused("contactl.tunneling.x", "Argument not recognised: x");
    ExpectRefused("contactl.optical.x", "Argument not recognised: x");
    ExpectRefused("contactl.colour.red 1", "Argument not recognisedcolour.red");
    // A typo in the value never stores a number.
    ExpectRefused("contactl.sn", "No value given");
    // The whole text has to be a number: 1e5x is not taken as 1e5, nor 2,5 as 2. A text such as q
    // gets a message of its own.
    ExpectRefused("contactl.sn 1e5x", "Value not recognised as a number: 1e5x");
    ExpectRefused("contactl.sn q", "value not recognised: value = q");
    ExpectRefused("contactl.tunneling.me 2,5", "Value not recognised as a number: 2,5");
    // A file name longer than its field (longer than a script line can carry, so given directly).
    int kind = 0;
    int integer = 0;
    const std::string line = "set contactl.optical.file x";
    // Finding and storing are two calls: this one returns the location, the kind and the number
    // that goes with the word, and SetValueToCellParameter writes the value there.
    const CellFieldLocation file =
        ArgumentToContactParameter(&kind, "contactl", "optical", "file", "", &integer, CELL_ACCESS_SET, line, "x");
    const std::string before = cellfieldtest::Bytes(zonnecel);
    // The field holds 259 characters: 260 are refused with the cell unchanged, not cut, and 259
    // are stored in full.
    EXPECT_EQ(SetValueToCellParameter(kind, file, integer, std::string(260, 'f'), line, 0), -1);
    EXPECT_TRUE(said("Text longer than 259 characters"));
    EXPECT_TRUE(cellfieldtest::Bytes(zonnecel) == before);
    EXPECT_EQ(SetValueToCellParameter(kind, file, integer, std::string(259, 'f'), line, 0), 0);
    EXPECT_EQ(zonnecel.leftContact.filterfile, std::string(259, 'f'));
}

TEST_F(ScriptCellFields, ContactGets) {
    zonnecel.leftContact.flatband = 1;
    EXPECT_EQ(Get("contactl.flat").number, 1.0);
    EXPECT_EQ(theScript.value[0], 1.0);
    zonnecel.rightContact.filterValue = 0.25;
    // The whole cell is compared before and after, because a get finds its field through the same
    // access as a set and must not write on the way.
    const CellDefinition before = zonnecel;
    EXPECT_EQ(Get("contactr.optical.value", "yvalue").number, 0.25);
    EXPECT_EQ(theScript.value[1], 0.25);
    EXPECT_TRUE(cellfieldtest::Bytes(zonnecel) == cellfieldtest::Bytes(before));
    zonnecel.leftContact.filterfile = "front.ftr";
    const Got file = Get("contactl.optical.file", "zvalue");
    EXPECT_EQ(file.kind, CELL_KIND_TEXT);
    // A text cannot go into a numeric variable: it lands in the script's file-name variable, and
    // the named target zvalue holds 0.
    EXPECT_EQ(ScriptFileName(theScript), "front.ftr");
    EXPECT_EQ(theScript.value[2], 0.0);
}

// Flat band: n-type layer next to the left contact, non-degenerate, so that the flat-band work
// function is chi + kT ln(Nc / Nd).
TEST_F(ScriptCellFields, FlatBandWorkFunctionReplacesASetOneOnlyWhenRecalculated) {
    double T = 300.0;
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_TEMPERATURE, T);
    LayerParameters& l = zonnecel.layer[0];
    // With no bulk defects counted, the doping alone fixes the Fermi level, as the formula above
    // needs.
    l.srhteller = 0;
    // Writes the same value for both pure materials and both ends, so the result does not depend
    // on which of them the profile is read from.
    const auto uniform = [](Profile& p, double v) {
        p.law = 0;
        p.dependence = 2;
        p.pureA = p.pureB = p.left = p.right = v;
    };
    uniform(l.material.chi, 4.0);
    uniform(l.material.Eg, 1.2);
    uniform(l.material.Nc, 1e19);
    uniform(l.material.Nv, 1e19);
    uniform(l.material.Nd, 1e17);
    uniform(l.material.Na, 0.0);
    uniform(l.material.eps, 10.0);
    zonnecel.leftContact.flatband = 1;
    zonnecel.leftContact.recalculate = 1;
    // The line succeeds although its 4.6 does not last: with flatband and recalculate both on, the
    // calculated value replaces it.
    EXPECT_EQ(set("contactl.work 4.6"), 0);
    const double kT = 8.617333e-5 * T;  // Boltzmann constant in eV/K
    // At 300 K kT is 0.025852 eV and ln(1e19 / 1e17) is 4.6052, which gives 4.0 + 0.1191 = 4.1191
    // eV. The tolerance of 2 meV leaves room for slightly different constants and is far from the
    // typed 4.6.
    EXPECT_NEAR(zonnecel.leftContact.Fi_m, 4.0 + kT * std::log(1e19 / 1e17), 2e-3);
    zonnecel.leftContact.recalculate = 0;
    EXPECT_EQ(set("contactl.work 4.6"), 0);
    EXPECT_EQ(zonnecel.leftContact.Fi_m, 4.6);
}

// ---- interfaces ----------------------------------------------------------------------------

TEST_F(ScriptCellFields, InterfaceFields) {
    // Script numbers start at 1 and the arrays at 0, so interface2 is interface[1].
    ExpectSet("interface2.IBtunneling.on", [](CellDefinition& c) { c.interface[1].IBtunneling = 1; });
    ExpectSet("interface2.IBtunneling.me 0.2", [](CellDefinition& c) { c.interface[1].me = 0.2; });
    ExpectSet("interface1.IFdefect1.tunneling.on",
              [](CellDefinition& c) { c.interface[0].IFdefect[0].tunnelingToTrap = 1; });
    ExpectSet("interface1.IFdefect1.tunneling.off",
              [](CellDefinition& c) { c.interface[0].IFdefect[0].tunnelingToTrap = 0; });
    ExpectSet("interface1.IFdefect1.singledonor", [](CellDefinition& c) { c.interface[0].IFdefect[0].defecttype = 2; });
    ExpectSet("interface1.IFdefect1.aboveEiGap",
              [](CellDefinition& c) { c.interface[0].IFdefect[0].energydistribution.reference = 9; });
    ExpectSet("interface1.IFdefect1.Et 0.4",
              [](CellDefinition& c) { c.interface[0].IFdefect[0].energydistribution.Et = 0.4; });
    // An interface defect has a cross section towards either side; this one line writes both.
    ExpectSet("interface1.IFdefect1.capture.hole 3e-15", [](CellDefinition& c) {
        c.interface[0].IFdefect[0].sigma_pleft = c.interface[0].IFdefect[0].sigma_pright = 3e-15;
    });
    // A name refreshes the edit copy.
    ExpectSet(
        "interface1.name junction", [](CellDefinition& c) { c.interface[0].interfacename = "junction"; }, true);
}

TEST_F(ScriptCellFields, InterfaceDistributionAndDensities) {
    const auto& d1 = zonnecel.interface[0].IFdefect[0];
    ExpectSet("interface1.IFdefect1.gauss", [](CellDefinition& c) {
        c.interface[0].IFdefect[0].energydistribution.type = ENERGYDISTR_GAUSS;
        c.interface[0].IFdefect[0].energydistribution.peaktototal = GaussRatio(0.1);
    });
    // For a Gauss distribution the ratio is 1 / (Echar * sqrt(pi)): 1 / (0.1 * 1.772454) =
    // 5.641896. Doubling Echar to 0.2 halves it, so a set of Echar has to compute the ratio again.
    EXPECT_NEAR(d1.energydistribution.peaktototal, 5.641895835, 1e-9);
    EXPECT_NEAR(d1.energydistribution.peaktototal, GaussRatio(0.1), 1e-12);
    EXPECT_EQ(set("interface1.IFdefect1.Echar 0.2"), 0);
    EXPECT_NEAR(d1.energydistribution.peaktototal, 2.820947918, 1e-9);
    // Ntotal on the Gauss defect 2 sets its peak density by the ratio; defect 1 stays.
    ExpectSet("interface1.IFdefect2.Ntotal 1e11", [](CellDefinition& c) {
        c.interface[0].IFdefect[1].Ntotal = 1e11;
        c.interface[0].IFdefect[1].N = 1e11 * GaussRatio(0.1);
    });
    EXPECT_NEAR(zonnecel.interface[0].IFdefect[1].N, 5.641896e11, 1e5);
    // The reverse way: with the peak given, the total is the peak divided by the ratio, 2e11 /
    // 5.641896 = 3.5449e10. N and Ntotal have to change together, or they would no longer agree
    // with the ratio.
    ExpectSet("interface1.IFdefect2.Npeak 2e11", [](CellDefinition& c) {
        c.interface[0].IFdefect[1].N = 2e11;
        c.interface[0].IFdefect[1].Ntotal = 2e11 / GaussRatio(0.1);
    });
    EXPECT_NEAR(Get("interface1.IFdefect2.Ntotal").number, 2e11 / GaussRatio(0.1), 1.0);
    EXPECT_EQ(Get("interface1.IFdefect2.energydistribution").number, ENERGYDISTR_GAUSS);
}

TEST_F(ScriptCellFields, InterfaceRefusals) {
    // Numbers below 1 and numbers past the last interface are refused and not used as an index.
    ExpectRefused("interface3.IBtunneling.on", "Interface number 3 should be positive and < 2");
    ExpectRefused("interface0.IBtunneling.on", "Interface number 0 should be positive and < 2");
    ExpectRefused("interface1.IFdefect0.Et 0.3", "IF defect number 0 out of range (should be >0 and <= 2)");
    ExpectRefused("interface1.IFdefect3.Et 0.3", "IF defect number 3 out of range (should be >0 and <= 2)");
    // Interface 2 has no defects in this cell, so its range is empty and even defect 1 is refused.
    for (const char* k : {"IFdefect1", "IFdefect2", "IFdefect3"})
        ExpectRefused(std::string("interface2.") + k + ".Et 0.3", "out of range (should be >0 and <= 0)");
    ExpectRefused("interface1.IFdefect1.chargetype 2", "Argument not recognised: chargetype");
    ExpectRefused("interface1.IFdefect1.tunneling.x", "Argument not recognised: x");
    ExpectRefused("interface1.IBtunneling.x", "Argument not recognised: x");
    ExpectRefused("interface1.wall.x", "Argument not recognised: wall.x");
    ExpectRefused("interface1.name " + std::string(68, 'n'), "Text longer than 67 characters");
    // A characteristic energy that is not positive would give an infinite ratio.
    ExpectRefused("interface1.IFdefect1.Echar 0", "Characteristic energy must be positive");
    ExpectRefused("interface1.IFdefect1.Echar -0.1", "Characteristic energy must be positive");
    // Written directly, because a set line refuses a zero energy. current_cell then gets the same
    // cell, so that the two are equal when the next line runs.
    zonnecel.interface[0].IFdefect[0].energydistribution.Ekar = 0.0;
    current_cell = zonnecel;
    // These distributions take their ratio from the characteristic energy, so choosing one is
    // refused while that energy is 0.
    for (const char* k : {"uniform", "gauss", "CBtail", "VBtail"})
        ExpectRefused(std::string("interface1.IFdefect1.") + k, "Characteristic energy must be positive");
    zonnecel.interface[0].IFdefect[0].energydistribution.peaktototal = 0.0;
    current_cell = zonnecel;
    // The total is found by dividing the peak by the ratio, which has no finite result for a ratio
    // of 0.
    ExpectRefused("interface1.IFdefect1.Npeak 1e11", "peak-to-total ratio of the defect must be positive");
    ExpectRefused("interface1.IFdefect1.Ntotal", "No value given");
}

TEST_F(ScriptCellFields, InterfaceGets) {
    // gauss is a word for setting; a get of it ends with a message and no field.
    const Got gauss = Get("interface1.IFdefect1.gauss");
    EXPECT_EQ(gauss.kind, CELL_KIND_NONE);
    EXPECT_TRUE(said("Argument not recognised: gauss"));
    ui::Headless()->clearTranscript();
    Get("interface1.IFdefect1.Et");
    EXPECT_TRUE(said("Argument not recognised: Et"));
    ui::Headless()->clearTranscript();
    Get("interface1.IFdefect1.capture.both");
    EXPECT_TRUE(said("Argument not recognised: both"));
    // A get reads: asking for "neutral" leaves a charged defect charged.
    ui::Headless()->clearTranscript();
    zonnecel.interface[0].IFdefect[0].defecttype = 1;
    Get("interface1.IFdefect1.neutral");
    EXPECT_TRUE(said("Argument not recognised: neutral"));
    EXPECT_EQ(1, zonnecel.interface[0].IFdefect[0].defecttype);
    // The get reads the cross section on the right; the one on the left is not touched here and
    // does not enter.
    zonnecel.interface[0].IFdefect[0].sigma_nright = 4e-16;
    EXPECT_EQ(Get("interface1.IFdefect1.capture.electron").number, 4e-16);
    zonnecel.interface[0].interfacename = "p/n";
    Get("interface1.name");
    EXPECT_EQ(ScriptFileName(theScript), "p/n");
}

// ---- layers --------------------------------------------------------------------------------

TEST_F(ScriptCellFields, LayerNumbers) {
    MakeCell(2);
    ExpectSet("layer2.thickness 0.5", [](CellDefinition& c) { c.layer[1].material.d = 0.5; });
    ExpectRefused("layer3.thickness 1", "Layer number 3 should be positive and < 2");
    // A part without digits counts as number -1 and fails the same range check.
    ExpectRefused("layer.thickness 1", "Layer number -1 should be positive and < 2");
    ExpectRefused("layer1.thickness 2,5", "Value not recognised as a number: 2,5");
    ExpectRefused("layer1.colour 2", "Argument not recognised: colour");
    ExpectRefused("layer1.tunneling.x", "Argument not recognised: x");
    ExpectRefused("layer1.absorption.C 1", "Argument not recognisedC");
    ExpectRefused("layer1.name " + std::string(68, 'n'), "Text longer than 67 characters");
}

TEST_F(ScriptCellFields, GradedProperties) {
    // Over position the value is the left end; otherwise that of pure material A.
    zonnecel.layer[0].material.Eg.dependence = 1;
    ExpectSet("layer1.Eg 1.3", [](CellDefinition& c) { c.layer[0].material.Eg.left = 1.3; });
    ExpectSet("layer2.Eg 1.4", [](CellDefinition& c) { c.layer[1].material.Eg.pureA = 1.4; });
    // A file name also turns the law to 12, the one for a profile from a file, and puts filestate
    // to 0. The plain number below returns the law to 0, so that the number counts again.
    ExpectSet("layer2.Eg.file grad.grd", [](CellDefinition& c) {
        c.layer[1].material.Eg.gradingfile = "grad.grd";
        c.layer[1].material.Eg.law = 12;
        c.layer[1].material.Eg.filestate = 0;
    });
    ExpectSet("layer2.Eg 1.1", [](CellDefinition& c) {
        c.layer[1].material.Eg.law = 0;
        c.layer[1].material.Eg.pureA = 1.1;
    });
    // A get of a file names it in the file-name variable; "filename" names that file again.
    Get("layer2.Eg.file");
    EXPECT_EQ(ScriptFileName(theScript), "grad.grd");
    ExpectSet("layer3.Eg.file filename", [](CellDefinition& c) {
        c.layer[2].material.Eg.gradingfile = "grad.grd";
        c.layer[2].material.Eg.law = 12;
    });
    // Pairs a keyword with a pointer to member, so that one lambda can name the expected field for
    // each row of the table.
    struct Keyword {
        const char* name;
        Profile MaterialParameters::*profile;
    };
    // The value lands in pureA for each of these, since layer 2 is not graded over position. The
    // tunneling masses of a layer are profiles too, unlike the plain numbers of a contact.
    for (const Keyword& k :
         {Keyword{"chi", &MaterialParameters::chi}, Keyword{"epsilon", &MaterialParameters::eps},
          Keyword{"NC", &MaterialParameters::Nc}, Keyword{"NV", &MaterialParameters::Nv},
          Keyword{"vthn", &MaterialParameters::v_th_n}, Keyword{"vthp", &MaterialParameters::v_th_p},
          Keyword{"mun", &MaterialParameters::mu_n}, Keyword{"mup", &MaterialParameters::mu_p},
          Keyword{"NA", &MaterialParameters::Na}, Keyword{"ND", &MaterialParameters::Nd},
          Keyword{"radiative", &MaterialParameters::K_rad}, Keyword{"Augern", &MaterialParameters::c_n_auger},
          Keyword{"Augerp", &MaterialParameters::c_p_auger}, Keyword{"tunneling.me", &MaterialParameters::Massn},
          Keyword{"tunneling.mh", &MaterialParameters::Massp}})
        ExpectSet(std::string("layer2.") + k.name + " 7.5",
                  [&](CellDefinition& c) { (c.layer[1].material.*k.profile).pureA = 7.5; });
    ExpectSet("layer2.composition 0.3", [](CellDefinition& c) { c.layer[1].composition.pureA = 0.3; });
    ExpectSet("layer2.tunneling.on", [](CellDefinition& c) { c.layer[1].material.TunnelingInLayer = 1; });
    ExpectSet(
        "layer1.name absorber", [](CellDefinition& c) { c.layer[0].name = "absorber"; }, true);
}

TEST_F(ScriptCellFields, Absorption) {
    LayerAbsorption& a = zonnecel.layer[0].material.absorption;
    // Source 1 is the file and 0 the model. Both materials start at the file, so that a switch to
    // the model shows.
    a.absorptionsourceA = a.absorptionsourceB = 1;
    current_cell = zonnecel;
    ExpectSet("layer1.absorptionmodelB",
              [](CellDefinition& c) { c.layer[0].material.absorption.absorptionsourceB = 0; });
    ExpectSet("layer1.absorptionmodelA.on",
              [](CellDefinition& c) { c.layer[0].material.absorption.absorptionsourceA = 0; });
    // The get returns the source itself and not whether off is true: 0 while the model is used and
    // 1 while the file is.
    EXPECT_EQ(Get("layer1.absorptionmodelA.off").number, 0.0);
    ExpectSet("layer1.absorptionmodelA.off",
              [](CellDefinition& c) { c.layer[0].material.absorption.absorptionsourceA = 1; });
    EXPECT_EQ(Get("layer1.absorptionmodelA.off").number, 1.0);
    const std::size_t power1 = 3;  // models 61 to 66 in order
    const auto sub = [&](CellDefinition& c) -> ModelParameters& {
        return c.layer[0].material.absorption.absorptionmodelA.submodels[power1];
    };
    ExpectSet("layer1.absorptionmodelA.power1", [&](CellDefinition& c) { sub(c).inuse = 1; });
    ExpectSet("layer1.absorptionmodelA.power1.off", [&](CellDefinition& c) { sub(c).inuse = 0; });
    ExpectSet("layer1.absorptionmodelA.power1.on", [&](CellDefinition& c) { sub(c).inuse = 1; });
    // Taken out of use first: setting alpha1 or exponent1 stores the number and leaves inuse at 0.
    zonnecel.layer[0].material.absorption.absorptionmodelA.submodels[power1].inuse = 0;
    ExpectSet("layer1.absorptionmodelA.power1.alpha1 1e5", [&](CellDefinition& c) { sub(c).values[0] = 1e5; });
    ExpectSet("layer1.absorptionmodelA.power1.exponent1 2.5", [&](CellDefinition& c) { sub(c).values[3] = 2.5; });
    ExpectSet("layer1.absorptionmodelB.subbandgap.E0 0.02",
              [](CellDefinition& c) { c.layer[0].material.absorption.absorptionmodelB.submodels[5].values[0] = 0.02; });
    EXPECT_EQ(Get("layer1.absorptionmodelA.power1.alpha1").number, 1e5);
    // Without a material letter, or an unknown submodel, nothing is reached and nothing said.
    ExpectSet("layer1.absorptionmodel.power1.alpha1 1e5", [](CellDefinition&) {});
    ExpectSet("layer1.absorptionmodelA.power9.alpha1 1e5", [](CellDefinition&) {});
    // Naming a file for a material also switches the source of that material to the file.
    ExpectSet("layer1.absorptionfileA cigs.abs", [](CellDefinition& c) {
        c.layer[0].material.absorption.absorptionfileA = "cigs.abs";
        c.layer[0].material.absorption.absorptionsourceA = 1;
    });
    ExpectSet("layer1.absorptionfileB b.abs", [](CellDefinition& c) {
        c.layer[0].material.absorption.absorptionfileB = "b.abs";
        c.layer[0].material.absorption.absorptionsourceB = 1;
    });
    // A coefficient switches the source the other way, from the file to the model.
    ExpectSet("layer1.absorption.A 1e5", [](CellDefinition& c) {
        c.layer[0].material.absorption.traditionalA_pureA = 1e5;
        c.layer[0].material.absorption.absorptionsourceA = 0;
    });
    // Here A and B are two coefficients and not two materials: both go to a field of pure material
    // A. Source A is already 0 after the line before, so no second change shows.
    ExpectSet("layer1.absorption.B 2",
              [](CellDefinition& c) { c.layer[0].material.absorption.traditionalB_pureA = 2; });
    ExpectSet("layer1.absorption.file a.abs", [](CellDefinition& c) {
        c.layer[0].material.absorption.absorptionfileA = "a.abs";
        c.layer[0].material.absorption.absorptionsourceA = 1;
    });
}

// ---- bulk defects and metastable transitions -----------------------------------------------

TEST_F(ScriptCellFields, DefectDensitiesFollowTheRatiosOfTheLevels) {
    // srh[1] is defect 2, and its elements are the levels of that defect.
    auto& two = zonnecel.layer[0].srh[1];
    // Checks the starting point on which the numbers below rest: a Gauss level with Echar 0.1, 1 /
    // (0.1 * sqrt(pi)) = 5.641896, and a uniform level with Echar 0.05, 1 / 0.05 = 20.
    ASSERT_NEAR(two[0].energydistribution.peaktototal, 5.641896, 1e-6);
    ASSERT_NEAR(two[1].energydistribution.peaktototal, 20.0, 1e-12);
    // The peak is shared but the ratios differ, so the levels get different totals: 1e15 /
    // 5.641896 = 1.772454e14 and 1e15 / 20 = 5e13. The get multiplies back, hence its small
    // relative tolerance.
    ExpectSet("layer1.defect2.Npeak 1e15", [](CellDefinition& c) {
        c.layer[0].srh[1][0].Nt.pureA = 1e15 / GaussRatio(0.1);
        c.layer[0].srh[1][1].Nt.pureA = 1e15 / UniformRatio(0.05);
    });
    EXPECT_NEAR(two[0].Nt.pureA, 1.772454e14, 1e8);
    EXPECT_NEAR(two[1].Nt.pureA, 5.000000e13, 1e7);
    EXPECT_NEAR(Get("layer1.defect2.Npeak").number, 1e15, 1e15 * 1e-12);
    // Ntotal: every level the same density; law 0 of the composition stores pure A as well.
    zonnecel.layer[0].srh[0][0].Nt.dependence = 1;
    ExpectSet("layer1.defect1.Ntotal 1e14", [](CellDefinition& c) {
        c.layer[0].srh[0][0].Nt.left = 1e14;
        c.layer[0].srh[0][0].Nt.pureA = 1e14;
    });
    zonnecel.layer[0].composition.law = 10;
    // With composition law 10 the density goes to both pure materials, where law 0 in the case
    // before wrote pure A beside the left end.
    ExpectSet("layer1.defect2.Ntotal 3e13", [](CellDefinition& c) {
        for (int j : {0, 1}) c.layer[0].srh[1][j].Nt.pureA = c.layer[0].srh[1][j].Nt.pureB = 3e13;
    });
    EXPECT_EQ(Get("layer1.defect2.Ntotal").number, 3e13);
}

TEST_F(ScriptCellFields, DefectFields) {
    // One line writes the field in all levels of the defect, here two.
    ExpectSet("layer1.defect2.Et 0.5", [](CellDefinition& c) {
        for (int j : {0, 1}) c.layer[0].srh[1][j].energydistribution.Et = 0.5;
    });
    ExpectSet("layer1.defect2.belowEC", [](CellDefinition& c) {
        for (int j : {0, 1}) c.layer[0].srh[1][j].energydistribution.reference = 2;
    });
    // Each level gets a new ratio from its own distribution: 1 / (0.2 * sqrt(pi)) = 2.8209 for the
    // Gauss one and 1 / 0.2 = 5 for the uniform one.
    ExpectSet("layer1.defect2.Echar 0.2", [](CellDefinition& c) {
        for (int j : {0, 1}) c.layer[0].srh[1][j].energydistribution.Ekar = 0.2;
        c.layer[0].srh[1][0].energydistribution.peaktototal = GaussRatio(0.2);
        c.layer[0].srh[1][1].energydistribution.peaktototal = UniformRatio(0.2);
    });
    // The second level was uniform and becomes Gauss too, so both end with the same ratio, taken
    // at the Echar of 0.2 set before.
    ExpectSet("layer1.defect2.gauss", [](CellDefinition& c) {
        for (int j : {0, 1}) {
            c.layer[0].srh[1][j].energydistribution.type = ENERGYDISTR_GAUSS;
            c.layer[0].srh[1][j].energydistribution.peaktototal = GaussRatio(0.2);
        }
    });
    ExpectSet("layer1.defect2.singleacceptor", [](CellDefinition& c) {
        // defecttype is the choice for the whole defect and aard the kind of a single level. A
        // single acceptor gives both levels kind 3, amphoteric gives 3 and 4, and a double donor 4
        // and 5.
        for (int j : {0, 1}) {
            c.layer[0].srh[1][j].defecttype = 1;
            c.layer[0].srh[1][j].aard = 3;
        }
    });
    ExpectSet("layer1.defect2.amphoteric", [](CellDefinition& c) {
        for (int j : {0, 1}) c.layer[0].srh[1][j].defecttype = 5;
        c.layer[0].srh[1][0].aard = 3;
        c.layer[0].srh[1][1].aard = 4;
    });
    // A double donor keeps the one level of a single-level defect.
    ExpectSet("layer1.defect1.doubledonor", [](CellDefinition& c) {
        c.layer[0].srh[0][0].defecttype = 4;
        c.layer[0].srh[0][0].aard = 4;
        // The kind of the second slot is written as well, although numberoflevels stays at 1.
        c.layer[0].srh[0][1].aard = 5;
    });
    EXPECT_EQ(zonnecel.layer[0].srh[0][0].numberoflevels, 1);
    EXPECT_EQ(Get("layer1.defect1.chargetype").number, 4.0);
    ExpectSet("layer1.defect2.capture.hole 2e-16", [](CellDefinition& c) {
        for (int j : {0, 1}) c.layer[0].srh[1][j].sigma_p = 2e-16;
    });
    EXPECT_EQ(Get("layer1.defect2.capture.hole").number, 2e-16);
}

TEST_F(ScriptCellFields, MetastableLinkedDefect) {
    // Defect 1 is the donor configuration of transition 1 through its level of kind 0/-.
    LayerParameters& l = zonnecel.layer[0];
    // The link is made from both ends: the level names its transition and role, and the transition
    // names the defect and its charge state, 3 as in aard.
    l.srh[0][0].aard = 3;
    l.srh[0][0].metaTransition = 0;
    l.srh[0][0].metaRole = 0;
    l.metadefect[0].donorchargestate = 3;
    l.metadefect[0].DonorDefect = 0;
    current_cell = zonnecel;
    // The density of a linked defect may not be set by itself, so both ways of giving it are
    // refused, while its cross sections can still be set.
    ExpectRefused("layer1.defect1.Ntotal 1e14",
                  "Defect number 1 is part of a metastable mechanism: setting of Ntotal of this defect is not allowed");
    ExpectRefused("layer1.defect1.Npeak 1e14",
                  "Defect number 1 is part of a metastable mechanism: setting of Npeak of this defect is not allowed");
    // The transition holds its own copy of the cross sections. Setting the one for electrons
    // copies both, so the two records stay equal.
    ExpectSet("layer1.defect1.capture.electron 1e-15", [](CellDefinition& c) {
        c.layer[0].srh[0][0].sigma_n = 1e-15;
        c.layer[0].metadefect[0].sigma_don_n = 1e-15;
        c.layer[0].metadefect[0].sigma_don_p = c.layer[0].srh[0][0].sigma_p;
    });
    // The field is a whole-number switch: 1.7 is stored as 1.
    ExpectSet("layer1.metadefect1.allowmeta 1.7", [](CellDefinition& c) { c.layer[0].metadefect[0].allowmeta = 1; });
    ExpectSet("layer1.metadefect2.E_TR 0.9", [](CellDefinition& c) { c.layer[0].metadefect[1].Eact_TR = 0.9; });
    ExpectSet("layer1.metadefect2.E_HE 0.3", [](CellDefinition& c) { c.layer[0].metadefect[1].Eact_HE = 0.3; });
    ExpectSet("layer1.metadefect2.aboveEi", [](CellDefinition& c) { c.layer[0].metadefect[1].referencelevel = 1; });
    ExpectSet("layer1.metadefect2.Ntotal 5e15",
              [](CellDefinition& c) { c.layer[0].metadefect[1].NtProfile.pureA = 5e15; });
    EXPECT_EQ(Get("layer1.metadefect2.E_TR").number, 0.9);
    EXPECT_EQ(Get("layer1.metadefect1.allowmeta").number, 1.0);
}

TEST_F(ScriptCellFields, DefectRefusals) {
    ExpectRefused("layer1.defect0.Et 0.3", "Defect number 0 out of range (should be >0 and <= 2)");
    ExpectRefused("layer1.defect3.Et 0.3", "Defect number 3 out of range (should be >0 and <= 2)");
    ExpectRefused("layer2.defect1.Et 0.3", "Defect number 1 out of range (should be >0 and <= 0)");
    ExpectRefused("layer1.metadefect0.E_TR 0.9", "metadefect number 0 out of range (should be >0 and <= 2)");
    ExpectRefused("layer1.metadefect3.E_TR 0.9", "metadefect number 3 out of range (should be >0 and <= 2)");
    ExpectRefused("layer1.metadefect1.colour 1", "Argument not recognised: colour");
    ExpectRefused("layer1.defect1.colour 1", "Argument not recognised: colour");
    ExpectRefused("layer1.defect1.Echar 0", "Characteristic energy must be positive");
    ExpectRefused("layer1.defect1.Et", "No value given");
    ExpectRefused("layer1.defect2.Ntotal 1e1q", "Value not recognised as a number: 1e1q");
    // Only the second level has the zero energy. The line must be refused as a whole, without
    // changing the first level on the way, so all levels have to be checked before the first
    // write.
    zonnecel.layer[0].srh[1][1].energydistribution.Ekar = 0.0;
    current_cell = zonnecel;
    ExpectRefused("layer1.defect2.uniform", "Characteristic energy must be positive");
    zonnecel.layer[0].srh[1][1].energydistribution.peaktototal = 0.0;
    current_cell = zonnecel;
    ExpectRefused("layer1.defect2.Npeak 1e15", "peak-to-total ratio of level 2 must be positive");
    // A get of a set-only keyword is not recognised.
    Get("layer1.defect1.neutral");
    EXPECT_TRUE(said("Argument not recognised: neutral"));
    ui::Headless()->clearTranscript();
    Get("layer1.defect1.capture.both");
    EXPECT_TRUE(said("Argument not recognised: both"));
}

TEST(ScriptNumbersInParts, FirstRunOfDigits) {
    EXPECT_EQ(NumberInPart("layer2"), 2);
    EXPECT_EQ(NumberInPart("IFdefect13x4"), 13);
    // The minus is not read as a sign, so the one negative result is the -1 for a part without
    // digits.
    EXPECT_EQ(NumberInPart("a-3"), 3);
    EXPECT_EQ(NumberInPart("layer"), -1);
    EXPECT_EQ(NumberInPart(""), -1);
    // A run of digits too long for an int ends at INT_MAX, so it fails a range check instead of
    // wrapping round to a valid number.
    EXPECT_EQ(NumberInPart("layer99999999999999"), INT_MAX);
}

// ---- every word of the tree ------------------------------------------------------------------

// The argument of a combination as a user types it: numbered words carry 1, the contact its side;
// `replaceLast` takes the place of the last part (a read-back word, which may hold dots).
std::string TypedArgument(const CellFieldCombination& c, char side, const char* replaceLast = nullptr) {
    // For example, the words layer, defect and Et become layer1.defect1.Et, and a contact word
    // with side r becomes contactr.
    std::string argument;
    for (std::size_t i = 0; i < c.words.size(); ++i) {
        const CellWord& w = *c.words[i];
        std::string part = w.shown();
        // Replaced before the index is added, so a read-back word still gets the number or side of
        // the word it stands for.
        if (i + 1 == c.words.size() && replaceLast != nullptr) part = replaceLast;
        if (w.index == CellWordIndex::Number) part += "1";
        if (w.index == CellWordIndex::Side) part += side;
        argument += (argument.empty() ? "" : ".") + part;
    }
    return argument;
}

// The value a set of the combination writes: a number, a switch, a name or a file name.
std::string SetValue(int type) {
    switch (type) {
        case VALUE_TYPE_NUMBER: return "0.37";
        case VALUE_TYPE_BINARY: return "1";
        case VALUE_TYPE_NAME: return "fieldtest";
        case VALUE_TYPE_FILENAME: return "fieldtest.dat";
        default: return "";
    }
}

// Every combination the tree names works: each set stores its value and reads back through the
// get of the same argument (or, for a word that sets another field, through the get word that
// returns it, or through the field the access reaches when no get exists); each get answers.
TEST_F(ScriptCellFields, EveryWordOfTheTreeSetsAndReadsBack) {
    const std::vector<CellFieldCombination> all = CellFieldCombinations();
    ASSERT_FALSE(all.empty());
    for (const char side : {'l', 'r'}) {
        for (const CellFieldCombination& c : all) {
            if (c.command != "set") continue;
            // The second round differs in the contact side alone, so combinations that do not
            // begin with a side are run once.
            if (side == 'r' && c.words.front()->index != CellWordIndex::Side) continue;
            const CellWord& w = *c.words.back();
            const std::string argument = TypedArgument(c, side);
            const std::string value = SetValue(c.valueType);
            SCOPED_TRACE("set " + argument + " " + value);
            ui::Headless()->clearTranscript();
            EXPECT_EQ(set(argument + " " + value), 0);
            for (const std::string& m : messages()) ADD_FAILURE() << m;

            // What a get should return: the value set, or the number the word stores.
            const bool text = c.valueType == VALUE_TYPE_NAME || c.valueType == VALUE_TYPE_FILENAME;
            // With no typed value, the number to expect is the one that the word itself stores.
            const double number = c.valueType == VALUE_TYPE_NUMBER   ? 0.37
                                  : c.valueType == VALUE_TYPE_BINARY ? 1.0
                                                                     : w.value;
            // words holds pointers to entries of the tree, so equal lists mean the same path
            // through it.
            const bool getsSame = std::any_of(all.begin(), all.end(), [&](const CellFieldCombination& g) {
                return g.command == "get" && g.words == c.words;
            });
            // Comes first, because such a word sets a field that another word reads, and
            // readBackValue is what that other get should return.
            if (w.readBack != nullptr) {
                const Got got = Get(TypedArgument(c, side, w.readBack));
                EXPECT_EQ(got.number, w.readBackValue);
            } else if (getsSame) {
                const Got got = Get(argument);
                // The tolerance is relative, since a density may be divided and multiplied by a
                // ratio on the way. For an expected 0 it is 0 as well, so the match must then be
                // exact.
                if (text)
                    EXPECT_EQ(got.text, value);
                else
                    EXPECT_NEAR(got.number, number, 1e-12 * std::abs(number));
            } else {
                // No get reads this field: look at the field that the access reaches.
                std::array<std::string, 4> p;
                DecomposeScriptArgument(argument, p);
                int kind = 0, integer = -1, refresh = 0;
                // The access is asked once more in set mode to get the field and, in integer, the
                // number that goes with the word; a typed value would be written by a separate
                // call.
                const CellFieldLocation at = ArgumentToCellParameterValue(
                    &kind, p[0], p[1], p[2], p[3], &integer, CELL_ACCESS_SET, "set " + argument, value, &refresh);
                // get_if returns null when the variant holds another type, so the chain tries an
                // int field, then a double field, and reports a failure for anything else.
                if (int* const* i = std::get_if<int*>(&at.field))
                    EXPECT_EQ(**i, integer);
                else if (double* const* d = std::get_if<double*>(&at.field))
                    EXPECT_EQ(**d, number);
                else
                    ADD_FAILURE() << "neither a get nor a field reads this set back";
            }
            for (const std::string& m : messages()) ADD_FAILURE() << m;
        }
    }
    for (const CellFieldCombination& c : all) {
        if (c.command != "get") continue;
        const std::string argument = TypedArgument(c, 'l');
        SCOPED_TRACE("get " + argument);
        ui::Headless()->clearTranscript();
        const Got got = Get(argument);
        EXPECT_NE(got.kind, CELL_KIND_NONE);
        // A get combination without a value type is one that returns text; the others return a
        // number.
        EXPECT_EQ(got.kind == CELL_KIND_TEXT, c.valueType == VALUE_TYPE_NONE);
        for (const std::string& m : messages()) ADD_FAILURE() << m;
    }
}

// The word the editor proposes is matched by the word itself (a longer spelling begins with the
// keyword, and no earlier word of its list takes it).
TEST(ScriptCellWords, ProposedSpellingReachesItsOwnWord) {
    // Walks the tree without recursion: the last pending list is taken out, and the lists below
    // its words are added until none is left.
    std::vector<std::span<const CellWord>> lists{CellFirstWords()};
    while (!lists.empty()) {
        const std::span<const CellWord> words = lists.back();
        lists.pop_back();
        for (const CellWord& w : words) {
            for (const int mode : {CELL_ACCESS_GET, CELL_ACCESS_SET}) {
                // A word for both modes acts in both; a set-only word acts in set mode, and the
                // remaining ones in get mode.
                const bool acts =
                    w.mode == CellWordMode::Both || (w.mode == CellWordMode::SetOnly) == (mode == CELL_ACCESS_SET);
                if (acts) {
                    // Addresses are compared and not spellings: the match has to be this very
                    // entry, so an earlier word that takes its spelling is a failure.
                    EXPECT_EQ(MatchCellWord(words, w.shown(), mode), &w) << w.shown();
                }
            }
            if (!w.next.empty()) lists.push_back(w.next);
        }
    }
}

}  // namespace
