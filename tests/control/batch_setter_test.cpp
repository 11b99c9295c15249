// The batch parameter setter: where each code writes its value, which changes let the next step
// start from the previous working point, and the values it refuses.
#include "control/batch_setter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "control/workpoint_panel.h"
#include "datafiles/paths.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/energy_distribution.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/metastable.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "tests/control/calculation_fixture.h"
#include "tests/control/control_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// Starts from the defaults of InitialiseBatchParameters and sets only the four codes, so a row
// built without files has an empty list. With files it becomes a list row, in which the three
// counts all equal the length of the list; the value passed to the setter is then an index into
// that list.
BatchParameter Row(int bp1, int bp2, int bp3, int bp4, std::vector<std::string> files = {}) {
    BatchParameter row;
    InitialiseBatchParameters(&row);
    row.BP1 = bp1;
    row.BP2 = bp2;
    row.BP3 = bp3;
    row.BP4 = bp4;
    if (!files.empty()) {
        row.fromlist = 1;
        row.filenamevalues = 1;
        // The size has to be read here, before the vector is moved into the row below; after the
        // move its size can no longer be relied on.
        row.nfilenames = static_cast<int>(files.size());
        row.nvalues = row.nfilenames;
        row.numberofsteps = row.nfilenames;
        row.valuelistChartype = std::move(files);
    }
    return row;
}

// Hexadecimal floating point shows a double exactly, so two digests differ even when a value moved
// by only its last bit. Decimal output at the default precision would hide such a change. The
// space keeps neighbouring numbers from running together.
void Put(std::ostringstream& o, double v) { o << std::hexfloat << v << ' '; }

// Writes both pairs of end values, pure A and B as well as left and right, whatever the dependence
// is. A write to the end that the profile does not use therefore shows up too.
void PutProfile(std::ostringstream& o, const Profile& p) {
    o << p.law << ' ' << p.dependence << ' ';
    for (double v : {p.pureA, p.pureB, p.par3, p.par4, p.par5, p.left, p.right}) Put(o, v);
    o << p.gradingfile << '|' << p.filestate << ' ';
}

void PutModel(std::ostringstream& o, const ModelParameters& m) {
    o << m.modelnumber << ' ' << m.inuse << ' ';
    for (double v : m.values) Put(o, v);
}

void PutDistribution(std::ostringstream& o, const EnergyDistribution& e) {
    o << e.type << ' ';
    for (double v : {e.Ekar, e.Et, e.peaktototal}) Put(o, v);
}

void PutCapture(std::ostringstream& o, const OpticalCaptureProperties& c) {
    o << c.filename << '|';
    for (double v : {c.n, c.mEff, c.Eeff, c.Emax}) Put(o, v);
}

void PutContact(std::ostringstream& o, const ContactParameters& c) {
    for (double v : {c.Fi_m, c.Sn, c.Sp, c.filterValue, c.me, c.mh}) Put(o, v);
    o << c.filterfile << '|' << c.tunnelingToContact << ' ';
}

void PutWorkPoint(std::ostringstream& o, const WorkPoint& w) {
    o << w.spectrumfile << '|' << w.generationfile << '|' << w.spectrumfromfile << w.generationfromfile << ' ';
    PutModel(o, w.spectrummodel);
    PutModel(o, w.generationmodel);
}

// Walks whatever controls the panel reports instead of a fixed list, so a control added to the
// panel joins the digest by itself. The control number goes in front of each value, which makes it
// possible to see in a failed comparison which control moved.
void PutPanel(std::ostringstream& o, int panel) {
    for (int c : ui::PanelControls(panel)) {
        ui::Value v;
        // A negative status means that no value could be read from this control; it is left out in
        // the same way before and after, so the comparison still holds.
        if (ui::GetCtrlVal(panel, c, v) < 0) continue;
        o << c << '=';
        // The value holds one alternative at a time, so at most one of these three tests matches.
        if (const int* i = std::get_if<int>(&v)) o << *i;
        if (const double* d = std::get_if<double>(&v)) Put(o, *d);
        if (const std::string* s = std::get_if<std::string>(&v)) o << *s;
        o << ';';
    }
}

// Everything the setter may write: the active cell, the tunnelling switches, the front optics, both
// working points with their panels and lights, and the model table.
std::string Digest() {
    // The whole state becomes one string, which lets a test prove that nothing changed by
    // comparing two calls. A field the setter learns to write has to be added here, or the tests
    // that expect no change will not notice it.
    std::ostringstream o;
    for (const LayerParameters& l : zonnecel.layer) {
        const MaterialParameters& m = l.material;
        Put(o, m.d);
        o << m.TunnelingInLayer << ' ';
        for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) PutProfile(o, *MaterialProfile(m, i));
        PutProfile(o, l.composition);
        PutProfile(o, m.absorption.absorptiongrading);
        o << m.absorption.absorptionfileA << '|' << m.absorption.absorptionfileB << '|';
        for (const ModelParameters& s : m.absorption.absorptionmodelA.submodels) PutModel(o, s);
        for (const ModelParameters& s : m.absorption.absorptionmodelB.submodels) PutModel(o, s);
        o << l.srhteller << ' ';
        for (const auto& defect : l.srh) {
            // The density profile is taken from the first level only, while cross sections, energy
            // distribution and optical capture are written for each level in the inner loop.
            PutProfile(o, defect[0].Nt);
            for (const BulkRecombinationParameters& level : defect) {
                Put(o, level.sigma_n);
                Put(o, level.sigma_p);
                PutDistribution(o, level.energydistribution);
                PutCapture(o, level.optCaptElectrons);
                PutCapture(o, level.optCaptHoles);
            }
        }
        for (const MetaStableDefectParameters& t : l.metadefect) {
            o << t.allowmeta << ' ';
            for (double v : {t.Eact_EE, t.Eact_HC, t.Eact_EC, t.Eact_HE, t.Eact_TR, t.sigma_acc_n, t.sigma_don_n})
                Put(o, v);
            PutProfile(o, t.NtProfile);
        }
    }
    for (const InterfaceParameters& f : zonnecel.interface) {
        o << f.IBtunneling << ' ';
        Put(o, f.me);
        Put(o, f.mh);
        for (const InterfaceRecombinationParameters& d : f.IFdefect) {
            for (double v : {d.sigma_nleft, d.sigma_nright, d.sigma_pleft, d.sigma_pright, d.N, d.Ntotal, d.me, d.mh})
                Put(o, v);
            o << d.tunnelingToTrap << ' ';
            PutDistribution(o, d.energydistribution);
        }
    }
    PutContact(o, zonnecel.leftContact);
    PutContact(o, zonnecel.rightContact);
    const ConvergenceParameters& c = parameterset1.convParas;
    o << c.TunnelBtoB_allowed << c.Tunnelintraband_allowed << c.Tunneliface_allowed << c.Tunnelcontact_allowed << ' ';
    Put(o, Rfront);
    Put(o, Tfront);
    PutWorkPoint(o, wp);
    PutWorkPoint(o, secondwp);
    for (const GenerationParameters* g : {&generatieparameters, &secondgeneratieparameters}) {
        o << g->QEmode << ' ';
        Put(o, g->numberofphotons);
        Put(o, g->incidentpower);
    }
    PutPanel(o, actiepanelhandle);
    PutPanel(o, secondwppanelhandle);
    // The shared model table belongs in the digest because a model parameter code writes there as
    // well as into the record of the layer or working point.
    for (const ModelParameters& m : ActualModelParameters) PutModel(o, m);
    return o.str();
}

// The table row of a model number, found by scanning the table.
int TableRowOf(int number) {
    for (int k = 0; k < NUMBER_OF_MODELS; ++k)
        if (ActualModelParameters[k].modelnumber == number) return k;
    // Callers check for -1 with ASSERT_GE before they use the result as an index.
    return -1;
}

// Gives all four end values the same number, so the profile is consistent under either dependence.
// A test can then see which single field the setter wrote, because the other three still hold the
// old number.
void Uniform(Profile& p, double v, int dependence) {
    p.law = LAW_UNIFORM;
    p.dependence = dependence;
    p.pureA = p.pureB = p.left = p.right = v;
}

// Gives each test a freshly initialised two-layer cell, tunnelling switched off, initialised light
// settings and an empty message transcript. The state is global and shared by the whole process,
// so what SetUp changes and the tests write has to be put back in TearDown.
class BatchSetterTest : public controltest::ControlTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp only returns from that function. The wrapper makes
        // this one stop as well, so the lines below do not run on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(ControlTest::SetUp());
        ErrorMessageMode = 0;
        // A material file with optical capture switches the model switches on for the session.
        savedIPV = IPV_Mode;
        savedGeneration = Generation_Mode;
        InitialiseCellRecords(&zonnecel);
        zonnecel.numberoflayers = 2;
        // The four general switches start at 0 so that a test can see the setter raise them when
        // it writes a tunnelling mass.
        parameterset1.convParas.TunnelBtoB_allowed = 0;
        parameterset1.convParas.Tunnelintraband_allowed = 0;
        parameterset1.convParas.Tunneliface_allowed = 0;
        parameterset1.convParas.Tunnelcontact_allowed = 0;
        InitialiseGenerationParameters(&generatieparameters, nullptr);
        InitialiseGenerationParameters(&secondgeneratieparameters, nullptr);
        WriteWorkPoint(wp, WORKPOINT_ACTION_PANEL);
        WriteWorkPoint(secondwp, WORKPOINT_SECOND_PANEL);
        // Comes last, so that messages from the set-up do not count; several tests expect an empty
        // transcript or an exact number of messages.
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        FreeGenerationParameters(&generatieparameters);
        FreeGenerationParameters(&secondgeneratieparameters);
        // Tests write parameters into the shared model table, and without this reset a later test
        // would start with their values.
        InitialiseModelParameters();
        IPV_Mode = savedIPV;
        Generation_Mode = savedGeneration;
        ControlTest::TearDown();
    }
    // Returns the live transcript and not a snapshot: its size grows as the setter reports, and
    // clearing the transcript empties it.
    static const std::vector<std::string>& Messages() { return ui::Headless()->transcript(); }
    static LayerParameters& Layer(int i) { return zonnecel.layer[static_cast<std::size_t>(i)]; }

    int savedIPV = 0, savedGeneration = 0;
};

// ---------------------------------------------------------------------------------------------
// Dispatch and the result
// ---------------------------------------------------------------------------------------------

TEST_F(BatchSetterTest, CodesThatNameNothingChangeNothing) {
    // The digest is taken once, before the loop. If one row did write something, the rows after it
    // would fail too, so the first trace in the output is the one that counts.
    const std::string before = Digest();
    // The rows fail at different depths: an unknown first code (-1, 29), a known first code with
    // an unknown second one (7 with 109, 20 with 309), and an unknown third code (11, 200 with
    // 23).
    for (const BatchParameter& row :
         {Row(-1, 0, 0, 0), Row(29, 0, 0, 0), Row(7, 109, 0, 0), Row(8, 99, 0, 0), Row(0, 41, 0, 0), Row(0, 7, 0, 0),
          Row(0, 17, 0, 0), Row(11, 206, 0, 0), Row(11, 200, 23, 0), Row(20, 309, 0, 0), Row(25, 404, 0, 0)}) {
        SCOPED_TRACE(::testing::Message() << row.BP1 << " " << row.BP2);
        EXPECT_EQ(0, ChangeBatchParameterValue(row, 0.5));
        EXPECT_EQ(before, Digest());
    }
    // Unknown codes are also passed over in silence, unlike refused values, which leave a message.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BatchSetterTest, OnlyVoltageFrequencyAndResistancesLetAStepStartFromThePreviousOne) {
    struct Case {
        BatchParameter row;
        double value;
        int result;
    };
    // The voltage appears three times because its result depends on the fourth code. With 0 or 10
    // it sets the active panel and gives 1; with 11 it sets the initial working point and gives 0,
    // since the next step then has a different starting state.
    const Case cases[] = {
        {Row(17, 0, 0, 0), 0.3, 1},   {Row(17, 0, 0, 10), 0.3, 1}, {Row(17, 0, 0, 11), 0.3, 0},
        {Row(18, 0, 0, 0), 1e4, 1},   {Row(19, 0, 0, 0), 2.0, 1},  {Row(22, 0, 0, 0), 500.0, 1},
        {Row(23, 0, 0, 0), 1e-3, 1},  {Row(10, 0, 0, 0), 310, 0},  {Row(27, 0, 0, 0), 0.2, 0},
        {Row(20, 300, 0, 0), 0.0, 0}, {Row(0, 53, 0, 0), 1.0, 0},  {Row(9, 0, 0, 0), 0.1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.row.BP1 << " " << c.row.BP2 << " " << c.row.BP4);
        EXPECT_EQ(c.result, ChangeBatchParameterValue(c.row, c.value));
    }

    // A step that sets V and f may start from the previous working point; adding T ends that.
    int fromPrevious = 1;
    // Chains the results as a step with several parameters would: 1 && 1 gives 1 for the voltage,
    // again 1 for the frequency, and 1 && 0 gives 0 for the temperature. The && skips the setter
    // once the flag is 0, so a call placed after the temperature would not be made.
    fromPrevious = fromPrevious && ChangeBatchParameterValue(Row(17, 0, 0, 0), 0.4);
    fromPrevious = fromPrevious && ChangeBatchParameterValue(Row(18, 0, 0, 0), 1e5);
    EXPECT_EQ(1, fromPrevious);
    fromPrevious = fromPrevious && ChangeBatchParameterValue(Row(10, 0, 0, 0), 320.0);
    EXPECT_EQ(0, fromPrevious);
}

// ---------------------------------------------------------------------------------------------
// Contacts, the internal front and the general tunnelling switches
// ---------------------------------------------------------------------------------------------

TEST_F(BatchSetterTest, ContactQuantities) {
    // Codes 104 and 103 write the same field in opposite senses: 104 stores one minus the value,
    // so 0.25 becomes 0.75, and 103 stores the value as given. Using 0.25 twice makes the
    // difference visible.
    ChangeBatchParameterValue(Row(7, 104, 0, 0), 0.25);
    EXPECT_DOUBLE_EQ(0.75, zonnecel.leftContact.filterValue);
    ChangeBatchParameterValue(Row(7, 103, 0, 0), 0.25);
    EXPECT_DOUBLE_EQ(0.25, zonnecel.leftContact.filterValue);
    ChangeBatchParameterValue(Row(8, 100, 0, 0), 1e5);
    ChangeBatchParameterValue(Row(8, 101, 0, 0), 2e5);
    ChangeBatchParameterValue(Row(8, 102, 0, 0), 4.8);
    EXPECT_DOUBLE_EQ(1e5, zonnecel.rightContact.Sn);
    EXPECT_DOUBLE_EQ(2e5, zonnecel.rightContact.Sp);
    EXPECT_DOUBLE_EQ(4.8, zonnecel.rightContact.Fi_m);

    // A snapshot of the left contact, compared after the write to the right one, shows that first
    // code 8 does not reach the contact that first code 7 addresses.
    std::ostringstream left;
    PutContact(left, zonnecel.leftContact);
    // Writing a tunnelling mass does three things: it stores the mass, switches tunnelling on for
    // this contact and raises the general contact switch, without which the mass would sit beside
    // a disabled switch.
    ChangeBatchParameterValue(Row(8, 105, 0, 0), 0.2);
    EXPECT_EQ(1, zonnecel.rightContact.tunnelingToContact);
    EXPECT_EQ(1, parameterset1.convParas.Tunnelcontact_allowed);
    EXPECT_DOUBLE_EQ(0.2, zonnecel.rightContact.me);
    std::ostringstream leftAfter;
    PutContact(leftAfter, zonnecel.leftContact);
    EXPECT_EQ(left.str(), leftAfter.str());

    // Code 107 is the contact's own switch. A value of 0.9 leaves it at 0, so the value is cut to
    // an integer and not rounded.
    ChangeBatchParameterValue(Row(8, 107, 0, 0), 0.9);
    EXPECT_EQ(0, zonnecel.rightContact.tunnelingToContact);
    // The general switch is still 1 from code 105 above. Clearing it makes the check below prove
    // that code 106 raises it too.
    parameterset1.convParas.Tunnelcontact_allowed = 0;
    // A mass of zero still counts as a request for tunnelling: both switches go to 1 and the zero
    // is stored.
    ChangeBatchParameterValue(Row(7, 106, 0, 0), 0.0);
    EXPECT_EQ(1, zonnecel.leftContact.tunnelingToContact);
    EXPECT_EQ(1, parameterset1.convParas.Tunnelcontact_allowed);
    EXPECT_EQ(0.0, zonnecel.leftContact.mh);
}

TEST_F(BatchSetterTest, InternalFrontKeepsReflectionAndTransmissionSummingToOneUnclamped) {
    // Each code stores its own quantity and derives the other as one minus it: transmission 0.9
    // gives reflection 0.1, and reflection 1.2 gives transmission -0.2. The comparisons allow
    // 1e-15 because such a subtraction is not exact in binary.
    ChangeBatchParameterValue(Row(21, 0, 0, 0), 0.9);
    EXPECT_NEAR(0.9, Tfront, 1e-15);
    EXPECT_NEAR(0.1, Rfront, 1e-15);
    ChangeBatchParameterValue(Row(9, 0, 0, 0), 1.2);
    EXPECT_NEAR(1.2, Rfront, 1e-15);
    EXPECT_NEAR(-0.2, Tfront, 1e-15);
}

TEST_F(BatchSetterTest, GeneralTunnellingSwitchesTakeTheTruncatedValue) {
    ConvergenceParameters& c = parameterset1.convParas;
    // Starts at 1 so that the 0 expected after writing 0.99 can only come from the setter.
    c.Tunnelintraband_allowed = 1;
    ChangeBatchParameterValue(Row(25, 401, 0, 0), 0.99);
    EXPECT_EQ(0, c.Tunnelintraband_allowed);
    ChangeBatchParameterValue(Row(25, 400, 0, 0), 1.0);
    ChangeBatchParameterValue(Row(25, 402, 0, 0), 1.5);
    // Truncation goes towards zero, so -0.5 gives 0; rounding down would give -1 and fail the
    // check below.
    ChangeBatchParameterValue(Row(25, 403, 0, 0), -0.5);
    EXPECT_EQ(1, c.TunnelBtoB_allowed);
    EXPECT_EQ(1, c.Tunneliface_allowed);
    EXPECT_EQ(0, c.Tunnelcontact_allowed);
}

TEST_F(BatchSetterTest, FileEntriesAreNumberedFromZeroAndMadePathsByTheirKind) {
    // Both 2.0 and 2.7 must pick the third entry, because the value is truncated and counting
    // starts at zero. Counting from one would pick second.ftr, and rounding 2.7 would pick
    // sub/a.ftr.
    const BatchParameter row = Row(8, 108, 0, 0, {"first.ftr", "second.ftr", "a.ftr", "sub/a.ftr"});
    for (double v : {2.0, 2.7}) {
        // Cleared on each pass, so that the second one cannot succeed on the name the first one
        // left behind.
        zonnecel.rightContact.filterfile.clear();
        ChangeBatchParameterValue(row, v);
        EXPECT_EQ(VELDO_FILTER_DIRECTORY + "/a.ftr", zonnecel.rightContact.filterfile) << v;
    }
    ChangeBatchParameterValue(row, 3.0);
    // An entry that already contains a directory is used as it stands; only a bare name gets the
    // filter directory in front.
    EXPECT_EQ("sub/a.ftr", zonnecel.rightContact.filterfile);
    EXPECT_TRUE(Messages().empty());
}

// ---------------------------------------------------------------------------------------------
// Layers
// ---------------------------------------------------------------------------------------------

TEST_F(BatchSetterTest, ThicknessWhateverTheFourthCode) {
    // For a profile the fourth code chooses the end value or the file to write. Thickness is a
    // single number, so the code must have no influence on it, and resetting to 3.0 makes each
    // pass prove its own write.
    for (int bp4 : {0, 1, 5, 8, 12}) {
        Layer(1).material.d = 3.0;
        ChangeBatchParameterValue(Row(1, 53, 0, bp4), 0.5);
        EXPECT_EQ(0.5, Layer(1).material.d) << bp4;
    }
}

TEST_F(BatchSetterTest, UniformProfilesTakeThePureOrTheLeftValue) {
    // The same row is sent twice and only the dependence differs. With a profile over composition
    // the value lands in pureA, with one over position it lands in left. The unused field must
    // keep 1.1, which rules out a setter that simply writes both.
    Profile& eg = Layer(0).material.Eg;
    Uniform(eg, 1.1, DEPENDENCE_COMPOSITION);
    ChangeBatchParameterValue(Row(0, 54, 0, 5), 1.4);
    EXPECT_EQ(1.4, eg.pureA);
    EXPECT_EQ(1.1, eg.left);

    Uniform(eg, 1.1, DEPENDENCE_POSITION);
    ChangeBatchParameterValue(Row(0, 54, 0, 5), 1.4);
    EXPECT_EQ(1.4, eg.left);
    EXPECT_EQ(1.1, eg.pureA);
}

TEST_F(BatchSetterTest, GradingFileChoiceAndFileLaw) {
    Profile& nd = Layer(0).material.Nd;
    // Begins with a linear law and a non-zero filestate so that both changes made by fourth code 8
    // can be seen: the law turns into the file law and filestate returns to 0 along with the new
    // name.
    nd.law = LAW_LINEAR;
    nd.dependence = DEPENDENCE_POSITION;
    nd.left = 1e16;
    nd.filestate = 3;
    const BatchParameter row8 = Row(0, 13, 0, 8, {"nd-one.grd", "nd-two.grd"});
    ChangeBatchParameterValue(row8, 0.0);
    EXPECT_EQ(LAW_FROM_FILE, nd.law);
    EXPECT_EQ(VELDO_GRADING_DIRECTORY + "/nd-one.grd", nd.gradingfile);
    EXPECT_EQ(0, nd.filestate);

    // Once the law is the file law, fourth code 5 no longer means the left value: the 1.0 is taken
    // as an index and selects nd-two.grd. That is why left must still hold 1e16 afterwards.
    ChangeBatchParameterValue(Row(0, 13, 0, 5, {"nd-one.grd", "nd-two.grd"}), 1.0);
    EXPECT_EQ(VELDO_GRADING_DIRECTORY + "/nd-two.grd", nd.gradingfile);
    EXPECT_EQ(1e16, nd.left);
    EXPECT_EQ(LAW_FROM_FILE, nd.law);
}

TEST_F(BatchSetterTest, CompositionAndItsFile) {
    Profile& y = Layer(0).composition;
    y.law = LAW_UNIFORM_Y;
    y.dependence = DEPENDENCE_POSITION;
    y.left = y.right = 0.1;
    // Runs twice because a batch applies the same row at each step. The first write must leave the
    // profile uniform, or the second would move only the left end.
    for (int step = 0; step < 2; ++step) {
        ChangeBatchParameterValue(Row(0, 20, 0, 5), 0.3);
        EXPECT_EQ(0.3, y.left);
        EXPECT_EQ(0.3, y.right);
    }
    y.law = LAW_FROM_FILE;
    y.filestate = 2;
    // The fourth code is 0 here: second code 29 by itself names the composition file. The new name
    // has to reset filestate just as it does for a doping profile.
    ChangeBatchParameterValue(Row(0, 29, 0, 0, {"y.grd"}), 0.0);
    EXPECT_EQ(VELDO_GRADING_DIRECTORY + "/y.grd", y.gradingfile);
    EXPECT_EQ(LAW_FROM_FILE, y.law);
    EXPECT_EQ(0, y.filestate);
}

TEST_F(BatchSetterTest, AbsorptionFilesAndModels) {
    LayerAbsorption& a = Layer(0).material.absorption;
    // Second code 27 addresses the file of pure A and 28 that of pure B, and neither needs a
    // fourth code.
    ChangeBatchParameterValue(Row(0, 27, 0, 0, {"pa.abs"}), 0.0);
    ChangeBatchParameterValue(Row(0, 28, 0, 0, {"pb.abs"}), 0.0);
    EXPECT_EQ(VELDO_ABSORPTION_DIRECTORY + "/pa.abs", a.absorptionfileA);
    EXPECT_EQ(VELDO_ABSORPTION_DIRECTORY + "/pb.abs", a.absorptionfileB);

    // Submodels are held in the order 61 to 66: the square-root law is the third.
    const int row63 = TableRowOf(63);
    ASSERT_GE(row63, 0);
    // All submodels of pure B are switched off first, so that the one in use afterwards must have
    // been switched on by the setter.
    for (ModelParameters& s : a.absorptionmodelB.submodels) s.inuse = 0;
    std::ostringstream pureA;
    for (const ModelParameters& s : a.absorptionmodelA.submodels) PutModel(pureA, s);
    // Read from left to right: layer 0, pure B (16; pure A is 15), model number 63, second
    // parameter (302). Model 63 is held at 63 - 61 = 2 and parameter 302 at 302 - 301 = 1, hence
    // submodels[2].values[1]. The same number also goes to the row of model 63 in the shared
    // table.
    ChangeBatchParameterValue(Row(0, 16, 63, 302), 7.5e4);
    EXPECT_EQ(63, a.absorptionmodelB.submodels[2].modelnumber);
    EXPECT_EQ(1, a.absorptionmodelB.submodels[2].inuse);
    EXPECT_EQ(7.5e4, a.absorptionmodelB.submodels[2].values[1]);
    EXPECT_EQ(7.5e4, ActualModelParameters[row63].values[1]);
    for (int i : {0, 1, 3, 4, 5}) EXPECT_EQ(0, a.absorptionmodelB.submodels[static_cast<std::size_t>(i)].inuse);
    std::ostringstream pureAAfter;
    for (const ModelParameters& s : a.absorptionmodelA.submodels) PutModel(pureAAfter, s);
    EXPECT_EQ(pureA.str(), pureAAfter.str());

    // The fourth code as a stored batch file gives it back.
    ChangeBatchParameterValue(Row(0, 16, 63, 205), 0.25);
    EXPECT_EQ(0.25, a.absorptionmodelB.submodels[2].values[4]);
    EXPECT_EQ(0.25, ActualModelParameters[row63].values[4]);
}

TEST_F(BatchSetterTest, AbsorptionModelCodesOutsideTheirRangesWriteNowhere) {
    // The rows sit just beside the valid ranges: models 60 and 67 around 61 to 66, parameters 300
    // and 306 around 301 to 305, and 206 above 201 to 205. An index computed without a range check
    // would write next to the submodel array or the values.
    const std::string before = Digest();
    for (const BatchParameter& row :
         {Row(0, 15, 60, 301), Row(0, 15, 67, 301), Row(0, 16, 1000, 301), Row(0, 16, 63, 300), Row(0, 16, 63, 306),
          Row(0, 16, 63, 206), Row(0, 15, 61, 0)}) {
        EXPECT_EQ(0, ChangeBatchParameterValue(row, 9.0)) << row.BP3 << " " << row.BP4;
        EXPECT_EQ(before, Digest()) << row.BP3 << " " << row.BP4;
    }
}

TEST_F(BatchSetterTest, MaterialFileReplacesPureBWithThicknessDopingAndDefects) {
    LayerParameters& l = Layer(0);
    l.material.d = 0.7;
    Uniform(l.material.Na, 5e15, DEPENDENCE_UNIFORM);
    l.srhteller = 0;
    // The offset gives pure A a band gap that the file will hardly contain by chance, so the last
    // check can tell a kept value from one read out of the file.
    const double eg = l.material.Eg.pureA + 0.123;
    l.material.Eg.pureA = eg;
    const std::string file = std::string(VELDO_SOURCE_DIR) + "/tests/problemfiles/golden/cigs_both.material";
    // Fourth code 2 puts the material on the pure-B side. The entry holds a full path and so is
    // used without the materials directory.
    ChangeBatchParameterValue(Row(0, 40, 0, 2, {file}), 0.0);
    // Stops here if the reader reported anything, since the values below would then say nothing
    // about the setter.
    ASSERT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    // Thickness and defects have no pure-A and pure-B sides, so they are replaced as a whole: 0.7
    // becomes 2.5 and the defect count goes from 0 to 1.
    EXPECT_EQ(2.5, l.material.d);
    EXPECT_EQ(1, l.srhteller);
    EXPECT_DOUBLE_EQ(1e-15, l.srh[0][0].sigma_n);
    // Pure B takes the file's pure-B values; pure A keeps the layer's.
    EXPECT_DOUBLE_EQ(2e16, l.material.Na.pureB);
    EXPECT_DOUBLE_EQ(5e15, l.material.Na.pureA);
    EXPECT_DOUBLE_EQ(1.6, l.material.Eg.pureB);
    EXPECT_DOUBLE_EQ(eg, l.material.Eg.pureA);
}

TEST_F(BatchSetterTest, LayerTunnellingMassSwitchesTunnellingOnEvenAtZero) {
    MaterialParameters& m = Layer(1).material;
    Uniform(m.Massp, 1.0, DEPENDENCE_COMPOSITION);
    // As for the contacts, a mass of zero still switches tunnelling on, for the layer and in the
    // general band-to-band switch.
    ChangeBatchParameterValue(Row(1, 25, 0, 0), 0.0);
    EXPECT_EQ(1, m.TunnelingInLayer);
    EXPECT_EQ(1, parameterset1.convParas.TunnelBtoB_allowed);
    EXPECT_EQ(0.0, m.Massp.pureA);
    // Code 26 is the layer's own switch; 0.5 is truncated to 0 and turns off what the mass turned
    // on.
    ChangeBatchParameterValue(Row(1, 26, 0, 0), 0.5);
    EXPECT_EQ(0, m.TunnelingInLayer);
}

// ---------------------------------------------------------------------------------------------
// Bulk defects and metastable transitions
// ---------------------------------------------------------------------------------------------

TEST_F(BatchSetterTest, DefectLevelChoice) {
    // The second code is the defect's index here, so 1 addresses srh[1], the second defect.
    auto& levels = Layer(0).srh[1];
    // Each level gets its own cross section, from 1e-16 upwards in steps of 1e-16. The loop below
    // can then show that only the level with index 2, named by fourth code 103, received 3e-14.
    for (int k = 0; k < MAX_NUM_LEVELS; ++k) levels[static_cast<std::size_t>(k)].sigma_n = 1e-16 * (k + 1);
    ChangeBatchParameterValue(Row(0, 1, 0, 103), 3e-14);
    for (int k = 0; k < MAX_NUM_LEVELS; ++k)
        EXPECT_EQ(k == 2 ? 3e-14 : 1e-16 * (k + 1), levels[static_cast<std::size_t>(k)].sigma_n) << k;

    // A fourth code below the level range falls back to the first level: 7 writes the energy of
    // levels[0].
    ChangeBatchParameterValue(Row(0, 1, 2, 7), 0.45);
    EXPECT_EQ(0.45, levels[0].energydistribution.Et);

    // The width goes to the first level even though 103 names the third. The third is given 0.01
    // beforehand so that a write there would show.
    levels[2].energydistribution.Ekar = 0.01;
    ChangeBatchParameterValue(Row(0, 1, 5, 103), 0.07);
    EXPECT_EQ(0.07, levels[0].energydistribution.Ekar);
    EXPECT_EQ(0.01, levels[2].energydistribution.Ekar);
}

TEST_F(BatchSetterTest, CaptureCrossSectionsReachTheLinkedTransition) {
    LayerParameters& l = Layer(0);
    l.srhteller = 1;
    BulkRecombinationParameters& level = l.srh[0][0];
    // Makes this level the donor configuration of transition 0 by hand. Its charge type is derived
    // from the donor charge state of that same transition, so that both records describe one
    // defect. The setter must then copy both cross sections into the donor fields, since the
    // transition keeps its own copies.
    level.numberoflevels = 1;
    level.metaTransition = 0;
    level.metaRole = 0;  // the donor configuration
    level.aard = GetDefectLevelFromChargeType(l.metadefect[0].donorchargestate, 1);
    ChangeBatchParameterValue(Row(0, 0, 0, 101), 4e-15);
    ChangeBatchParameterValue(Row(0, 0, 1, 101), 6e-15);
    EXPECT_EQ(4e-15, l.metadefect[0].sigma_don_n);
    EXPECT_EQ(6e-15, l.metadefect[0].sigma_don_p);
}

TEST_F(BatchSetterTest, PeakDensityIsStoredAsTotalDensity) {
    BulkRecombinationParameters& first = Layer(0).srh[0][0];
    // A uniform distribution of width 0.5 has a ratio of 1 / 0.5 = 2, so a peak density of 1e14
    // must be stored as a total of 1e14 / 2 = 5e13.
    first.energydistribution.type = ENERGYDISTR_UNIFORM;
    first.energydistribution.Ekar = 0.5;
    DeterminePeakToTotal(&first.energydistribution);
    ASSERT_DOUBLE_EQ(1.0 / 0.5, first.energydistribution.peaktototal);  // uniform: 1 / width

    Uniform(first.Nt, 1e12, DEPENDENCE_UNIFORM);
    ChangeBatchParameterValue(Row(0, 0, 4, 0), 1e14);
    EXPECT_DOUBLE_EQ(5e13, first.Nt.pureA);

    // Graded from left to right: the left value alone, at every step.
    first.Nt.law = LAW_LINEAR;
    // Both ends get different totals, so a write to the right one would show. The second pass
    // checks that a repeated write converts the new value again and not the total already stored.
    first.Nt.dependence = DEPENDENCE_POSITION;
    first.Nt.left = 1e12;
    first.Nt.right = 3e12;
    for (int step = 0; step < 2; ++step) {
        ChangeBatchParameterValue(Row(0, 0, 4, 5), 1e14);
        EXPECT_DOUBLE_EQ(5e13, first.Nt.left);
        EXPECT_EQ(3e12, first.Nt.right);
    }
    // Third code 3 is the total density and is stored without conversion; fourth code 6 selects
    // the right end.
    ChangeBatchParameterValue(Row(0, 0, 3, 6), 7e12);
    EXPECT_EQ(7e12, first.Nt.right);
}

TEST_F(BatchSetterTest, OpticalCaptureFilesAndModel) {
    BulkRecombinationParameters& level = Layer(0).srh[0][1];
    // Capture files differ from the filter files: the directory is put in front even when the
    // entry has directories of its own. Third code 30 is the file for holes and 29 the one for
    // electrons.
    ChangeBatchParameterValue(Row(0, 0, 30, 102, {"own/dir/h.opt"}), 0.0);
    EXPECT_EQ(VELDO_OPTCAPT_DIRECTORY + "/own/dir/h.opt", level.optCaptHoles.filename);
    ChangeBatchParameterValue(Row(0, 0, 29, 102, {"e.opt"}), 0.0);
    EXPECT_EQ(VELDO_OPTCAPT_DIRECTORY + "/e.opt", level.optCaptElectrons.filename);
    ChangeBatchParameterValue(Row(0, 0, 7, 102), 3.4);
    ChangeBatchParameterValue(Row(0, 0, 14, 102), 2.2);
    EXPECT_EQ(3.4, level.optCaptElectrons.n);
    EXPECT_EQ(2.2, level.optCaptHoles.Emax);
}

TEST_F(BatchSetterTest, MetastableTransitions) {
    auto& t = Layer(0).metadefect;
    // The second code picks the transition, 30 for index 0 and 31 for index 1. Here the third code
    // 31 addresses the allow switch, and so does -1 below, where 0.6 is truncated to 0 and
    // switches it off.
    ChangeBatchParameterValue(Row(0, 31, 31, 0), 1.0);
    EXPECT_EQ(1, t[1].allowmeta);
    EXPECT_EQ(0, t[0].allowmeta);
    ChangeBatchParameterValue(Row(0, 31, -1, 0), 0.6);
    EXPECT_EQ(0, t[1].allowmeta);
    ChangeBatchParameterValue(Row(0, 30, 36, 0), 0.9);
    EXPECT_EQ(0.9, t[0].Eact_TR);
}

TEST_F(BatchSetterTest, InterfaceDefectDensitiesFollowThePeakToTotalRatio) {
    InterfaceRecombinationParameters& d = zonnecel.interface[0].IFdefect[1];
    d.energydistribution.type = ENERGYDISTR_GAUSS;
    d.energydistribution.Ekar = 0.1;
    d.energydistribution.peaktototal = 1.0;  // stale: the setter recomputes it
    // The ratio for a Gaussian is 1 / (sqrt(pi) * 0.1), about 5.642. It turns a total of 1e11 into
    // a peak of 5.642e11, and a peak of 1e12 into a total of 1.772e11. The checks against literal
    // numbers guard this formula as well as the setter.
    const double gauss = 1.0 / (std::sqrt(std::numbers::pi) * 0.1);

    ChangeBatchParameterValue(Row(11, 201, 18, 0), 1e11);
    EXPECT_DOUBLE_EQ(1e11, d.Ntotal);
    EXPECT_NEAR(1e11 * gauss, d.N, 1e-12 * d.N);
    EXPECT_NEAR(5.641896e11, d.N, 1e-6 * d.N);

    ChangeBatchParameterValue(Row(11, 201, 28, 0), 1e12);
    EXPECT_DOUBLE_EQ(1e12, d.N);
    EXPECT_NEAR(1.772454e11, d.Ntotal, 1e-6 * d.Ntotal);

    // A new width keeps the total and moves the peak.
    const double total = d.Ntotal;
    // Twice the width halves the ratio to about 2.821, so the unchanged total of 1.772e11 now
    // gives a peak of 5e11 in place of 1e12.
    ChangeBatchParameterValue(Row(11, 201, 19, 0), 0.2);
    EXPECT_EQ(0.2, d.energydistribution.Ekar);
    EXPECT_DOUBLE_EQ(total, d.Ntotal);
    EXPECT_NEAR(total / (std::sqrt(std::numbers::pi) * 0.2), d.N, 1e-12 * d.N);

    // Third code 15 sets the electron cross section on both sides of the interface at once. The
    // hole value is remembered to show that it stays.
    const double sigmaP = d.sigma_pleft;
    ChangeBatchParameterValue(Row(11, 201, 15, 0), 2e-15);
    EXPECT_EQ(2e-15, d.sigma_nleft);
    EXPECT_EQ(2e-15, d.sigma_nright);
    EXPECT_EQ(sigmaP, d.sigma_pleft);
}

TEST_F(BatchSetterTest, InterfaceMassesSwitchTheirTunnellingOn) {
    // First codes 11 to 13 address interfaces 0 to 2, so 13 is interface[2]; the last line checks
    // that its neighbour stays off.
    InterfaceParameters& f = zonnecel.interface[2];
    ChangeBatchParameterValue(Row(13, 204, 0, 0), 0.3);
    EXPECT_EQ(1, f.IBtunneling);
    EXPECT_EQ(1, parameterset1.convParas.Tunnelintraband_allowed);
    EXPECT_EQ(0.3, f.mh);
    // With second code 200 the mass belongs to the first defect at the interface. It therefore
    // switches on tunnelling to that trap and the interface switch, and not the intraband one that
    // code 204 raises.
    ChangeBatchParameterValue(Row(13, 200, 21, 0), 0.4);
    EXPECT_EQ(1, f.IFdefect[0].tunnelingToTrap);
    EXPECT_EQ(1, parameterset1.convParas.Tunneliface_allowed);
    EXPECT_EQ(0.4, f.IFdefect[0].mh);
    EXPECT_EQ(0, zonnecel.interface[1].IBtunneling);
}

// ---------------------------------------------------------------------------------------------
// The working points and the illumination
// ---------------------------------------------------------------------------------------------

TEST_F(BatchSetterTest, TemperatureAndVoltageOfEitherWorkingPoint) {
    const int a = actiepanelhandle;
    const int s = secondwppanelhandle;
    // Both panels start at the same temperature, so each write can be traced to the panel it
    // reached.
    Set(a, ACTIEPANEL_TEMPERATURE, 300.0);
    Set(s, SECONDWPPANEL_TEMPERATURE, 300.0);
    EXPECT_EQ(0, ChangeBatchParameterValue(Row(10, 0, 0, 11), 350.0));
    EXPECT_EQ(350.0, Dbl(s, SECONDWPPANEL_TEMPERATURE));
    EXPECT_EQ(300.0, Dbl(a, ACTIEPANEL_TEMPERATURE));
    EXPECT_EQ(0, ChangeBatchParameterValue(Row(10, 0, 0, 10), 340.0));
    EXPECT_EQ(340.0, Dbl(a, ACTIEPANEL_TEMPERATURE));

    EXPECT_EQ(1, ChangeBatchParameterValue(Row(17, 0, 0, 0), 0.5));
    EXPECT_EQ(0.5, Dbl(a, ACTIEPANEL_VOLTAGE));
    EXPECT_EQ(0, ChangeBatchParameterValue(Row(17, 0, 0, 11), 0.25));
    EXPECT_EQ(0.25, Dbl(s, SECONDWPPANEL_VOLTAGE));
    EXPECT_EQ(0.5, Dbl(a, ACTIEPANEL_VOLTAGE));

    // First code 26 means the temperature of the initial working point by itself and needs no
    // fourth code, unlike 10, which needs 11 for it.
    ChangeBatchParameterValue(Row(26, 0, 0, 0), 320.0);
    EXPECT_EQ(320.0, Dbl(s, SECONDWPPANEL_TEMPERATURE));
    EXPECT_EQ(340.0, Dbl(a, ACTIEPANEL_TEMPERATURE));
}

TEST_F(BatchSetterTest, SeriesAndShuntResistance) {
    const int a = actiepanelhandle;
    SetI(a, ACTIEPANEL_GSH_ON, 0);
    Set(a, ACTIEPANEL_RSH, 5.0);
    // Setting the shunt resistance switches the shunt on and keeps the conductance in step: 1000
    // gives 1 / 1000 = 0.001.
    ChangeBatchParameterValue(Row(22, 0, 0, 0), 1000.0);
    EXPECT_EQ(1, Int(a, ACTIEPANEL_GSH_ON));
    EXPECT_EQ(1000.0, Dbl(a, ACTIEPANEL_RSH));
    EXPECT_DOUBLE_EQ(1.0 / 1000.0, Dbl(a, ACTIEPANEL_GSH));

    SetI(a, ACTIEPANEL_GSH_ON, 0);
    // The other direction is not symmetric: a conductance of 0.01 leaves the resistance control at
    // 1000 and does not turn it into 100.
    ChangeBatchParameterValue(Row(23, 0, 0, 0), 0.01);
    EXPECT_EQ(1, Int(a, ACTIEPANEL_GSH_ON));
    EXPECT_EQ(0.01, Dbl(a, ACTIEPANEL_GSH));
    EXPECT_EQ(1000.0, Dbl(a, ACTIEPANEL_RSH));

    SetI(a, ACTIEPANEL_RS_ON, 0);
    ChangeBatchParameterValue(Row(19, 0, 0, 0), 1.5);
    EXPECT_EQ(1, Int(a, ACTIEPANEL_RS_ON));
    EXPECT_EQ(1.5, Dbl(a, ACTIEPANEL_RS));
}

TEST_F(BatchSetterTest, NeutralFilterByDensityOrTransmission) {
    const int a = actiepanelhandle;
    SetI(a, ACTIEPANEL_DARK, 1);
    // The panel shows transmission in percent: density 2 gives 100 * 10^-2 = 1. Choosing a filter
    // also switches the light on, which is why the dark control is set to 1 beforehand.
    ChangeBatchParameterValue(Row(20, 302, 0, 0), 2.0);
    EXPECT_EQ(0, Int(a, ACTIEPANEL_DARK));
    EXPECT_EQ(2.0, Dbl(a, ACTIEPANEL_ND));
    EXPECT_NEAR(1.0, Dbl(a, ACTIEPANEL_TRANSMISSION), 1e-12);

    const int s = secondwppanelhandle;
    SetI(s, SECONDWPPANEL_DARK, 1);
    // The batch value is a fraction while the panel control is a percentage: 0.1 gives density
    // -log10(0.1) = 1 and shows as 10.
    ChangeBatchParameterValue(Row(28, 303, 0, 0), 0.1);
    EXPECT_EQ(0, Int(s, SECONDWPPANEL_DARK));
    EXPECT_NEAR(1.0, Dbl(s, SECONDWPPANEL_ND), 1e-12);
    EXPECT_NEAR(10.0, Dbl(s, SECONDWPPANEL_TRANSMISSION), 1e-12);

    // Puts the active panel in the dark again, so that the next row shows that choosing a side
    // switches the light on by itself.
    ChangeBatchParameterValue(Row(20, 300, 0, 0), 1.0);
    EXPECT_EQ(1, Int(a, ACTIEPANEL_DARK));
    ChangeBatchParameterValue(Row(20, 301, 0, 0), 0.0);
    EXPECT_EQ(0, Int(a, ACTIEPANEL_DARK));
    EXPECT_EQ(0, Int(a, ACTIEPANEL_ILLUMINATION_SIDE));
}

TEST_F(BatchSetterTest, SideOfIlluminationOfTheInitialWorkingPointChangesNothing) {
    // The dark control is on beforehand, so that a setter that switched the light on, as it does
    // for the active panel, would change the digest. Both ways of naming the initial working point
    // are tried: first code 28, and 20 with fourth code 11.
    SetI(secondwppanelhandle, SECONDWPPANEL_DARK, 1);
    const std::string before = Digest();
    EXPECT_EQ(0, ChangeBatchParameterValue(Row(28, 301, 0, 0), 0.0));
    EXPECT_EQ(0, ChangeBatchParameterValue(Row(20, 301, 0, 11), 0.0));
    EXPECT_EQ(before, Digest());
}

TEST_F(BatchSetterTest, CutOffWavelengths) {
    const int a = actiepanelhandle;
    SetI(a, ACTIEPANEL_CUTOFF, 0);
    Set(a, ACTIEPANEL_CUTOFF_LONG, 500.0);
    // The short cut-off has to stay below the long one: 500 against a long limit of 500 is stored
    // as 499. The row also switches the cut-off on.
    ChangeBatchParameterValue(Row(20, 304, 24, 0), 500.0);
    EXPECT_EQ(1, Int(a, ACTIEPANEL_CUTOFF));
    EXPECT_EQ(499.0, Dbl(a, ACTIEPANEL_CUTOFF_SHORT));

    Set(a, ACTIEPANEL_CUTOFF_SHORT, 800.0);
    // The long cut-off is stored as given, even below the short one, and the short one is not
    // moved along.
    ChangeBatchParameterValue(Row(20, 304, 25, 0), 300.0);
    EXPECT_EQ(300.0, Dbl(a, ACTIEPANEL_CUTOFF_LONG));
    EXPECT_EQ(800.0, Dbl(a, ACTIEPANEL_CUTOFF_SHORT));

    ChangeBatchParameterValue(Row(20, 304, 23, 0), 0.0);
    EXPECT_EQ(0, Int(a, ACTIEPANEL_CUTOFF));
}

TEST_F(BatchSetterTest, QELight) {
    // Third code 26 is a photon number and turns QE mode on; 27 is a power and turns it off again.
    // For the active working point 1e17 is stored as 1e21, a factor of 1e4, while the initial one
    // stores 1e17 unchanged. Keep this in mind before sharing code between the two.
    ChangeBatchParameterValue(Row(20, 305, 26, 0), 1e17);
    EXPECT_EQ(1, generatieparameters.QEmode);
    EXPECT_DOUBLE_EQ(1e21, generatieparameters.numberofphotons);
    ChangeBatchParameterValue(Row(28, 305, 26, 0), 1e17);
    EXPECT_DOUBLE_EQ(1e17, secondgeneratieparameters.numberofphotons);
    ChangeBatchParameterValue(Row(20, 305, 27, 0), 3.0);
    EXPECT_EQ(0, generatieparameters.QEmode);
    EXPECT_EQ(3.0, generatieparameters.incidentpower);
}

TEST_F(BatchSetterTest, GenerationModelAndItsParameter) {
    const int row23 = TableRowOf(23);
    ASSERT_GE(row23, 0);
    // Set to 1 so that the check below shows that choosing a model makes the generation come from
    // the model again.
    wp.generationfromfile = 1;
    // Generation models are coded as the model number plus 30, so 53 selects model 23. Fourth code
    // 202 is its second parameter, held in values[1] of both the working point and the table row.
    ChangeBatchParameterValue(Row(20, 311, 53, 202), 0.75);
    EXPECT_EQ(23, wp.generationmodel.modelnumber);
    EXPECT_EQ(0, wp.generationfromfile);
    EXPECT_EQ(23, Int(actiepanelhandle, ACTIEPANEL_GENERATION_MODEL));
    EXPECT_EQ(0.75, ActualModelParameters[row23].values[1]);
    EXPECT_EQ(0.75, wp.generationmodel.values[1]);

    // A spectrum code does not name a generation model: the number stays.
    ChangeBatchParameterValue(Row(20, 311, 41, 201), 0.5);
    EXPECT_EQ(23, wp.generationmodel.modelnumber);
    EXPECT_EQ(0.5, ActualModelParameters[row23].values[0]);
}

TEST_F(BatchSetterTest, AttenuationGenerationFileAndSpectrumModelOfTheInitialWorkingPoint) {
    const int s = secondwppanelhandle;
    SetI(s, SECONDWPPANEL_DARK, 1);
    ChangeBatchParameterValue(Row(28, 306, 0, 0), 40.0);
    EXPECT_EQ(0, Int(s, SECONDWPPANEL_DARK));
    EXPECT_EQ(40.0, Dbl(s, SECONDWPPANEL_ATTENUATION));

    SetI(s, SECONDWPPANEL_GENERATION_SOURCE, 0);
    // Remembered because the next row starts with 20, the code of the active working point; fourth
    // code 11 must send the file to the other one and leave this name alone.
    const std::string wpFile = wp.generationfile;
    ChangeBatchParameterValue(Row(20, 308, 0, 11, {"g.gen"}), 0.0);
    EXPECT_EQ(1, Int(s, SECONDWPPANEL_GENERATION_SOURCE));
    EXPECT_EQ(VELDO_GENERATION_DIRECTORY + "/g.gen", secondwp.generationfile);
    EXPECT_EQ(1, secondwp.generationfromfile);
    EXPECT_EQ(wpFile, wp.generationfile);

    const int row44 = TableRowOf(44);
    ASSERT_GE(row44, 0);
    // Both the record and the panel start on the file source, which lets the checks tell them
    // apart: the record goes back to the model and the panel control does not move.
    secondwp.spectrumfromfile = 1;
    SetI(s, SECONDWPPANEL_SPECTRUM_SOURCE, 1);
    ChangeBatchParameterValue(Row(28, 310, 44, 201), 550.0);
    EXPECT_EQ(44, secondwp.spectrummodel.modelnumber);
    EXPECT_EQ(0, secondwp.spectrumfromfile);
    EXPECT_EQ(1, Int(s, SECONDWPPANEL_SPECTRUM_SOURCE));  // the panel's source control stays
    EXPECT_EQ(44, Int(s, SECONDWPPANEL_SPECTRUM_MODEL));
    EXPECT_EQ(550.0, ActualModelParameters[row44].values[0]);
}

TEST_F(BatchSetterTest, ModelNumbersOutsideTheTableWriteOnlyTheRecord) {
    // No table row has number 99, and third code 0 does not replace it. The parameter 203 can then
    // reach values[2] of the record only, and the lookup that finds no row must not turn into an
    // index into the table.
    wp.spectrummodel.modelnumber = 99;
    std::ostringstream table;
    for (const ModelParameters& m : ActualModelParameters) PutModel(table, m);
    ChangeBatchParameterValue(Row(20, 310, 0, 203), 4.0);
    EXPECT_EQ(99, wp.spectrummodel.modelnumber);
    EXPECT_EQ(4.0, wp.spectrummodel.values[2]);
    std::ostringstream after;
    for (const ModelParameters& m : ActualModelParameters) PutModel(after, m);
    EXPECT_EQ(table.str(), after.str());
}

// Built on the calculation fixture and not on BatchSetterTest, because only a real calculation
// shows that the chosen spectrum file is read and used.
class BatchSetterCalculation : public controltest::CalculationTest {};

TEST_F(BatchSetterCalculation, SpectrumFileFromTheListIsUsedByTheNextCalculation) {
    // Two bands of 100 W/m2 each.
    const std::string own =
        (std::filesystem::temp_directory_path() / ("batch-setter-" + std::to_string(::getpid()) + ".spe")).string();
    {
        std::FILE* f = std::fopen(own.c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs("500 100\n600 100\n", f);
        std::fclose(f);
    }
    Lit(0.0);
    // Cut-off off and filter density zero let the whole spectrum through, so the power found is
    // that of the file, 100 + 100 = 200.
    SetI(actiepanelhandle, ACTIEPANEL_CUTOFF, 0);
    Set(actiepanelhandle, ACTIEPANEL_ND, 0.0);
    ChangeBatchParameterValue(Row(20, 307, 0, 0, {own}), 0.0);
    const int first = calculate(nullptr, nullptr, 0);
    // The file goes before the assertion is checked, since a failed ASSERT returns at once and
    // would leave it behind.
    std::remove(own.c_str());
    ASSERT_EQ(0, first) << ::testing::PrintToString(Popups());
    EXPECT_EQ(own, wp.spectrumfile);
    EXPECT_NEAR(200.0, wp.P_spectrum, 1e-9);

    // A bare name is taken from the spectrum directory: the reference AM1.5G global spectrum
    // carries about 1000 W/m2.
    ChangeBatchParameterValue(Row(20, 307, 0, 0, {DEFAULT_SPECTRUM_NAME}), 0.0);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(Popups());
    EXPECT_EQ(VELDO_SPECTRUM_DIRECTORY + "/" + DEFAULT_SPECTRUM_NAME, wp.spectrumfile);
    EXPECT_NEAR(1000.37, wp.P_spectrum, 0.5);
}

TEST_F(BatchSetterTest, SecondWorkingPointFileIsLoadedOntoItsPanel) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("batch-setter-" + std::to_string(::getpid()) + ".wp2")).string();
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs("Secondworkpoint Temperature : 333\nSecondworkpoint Voltage : 0.125\n", f);
        std::fclose(f);
    }
    // The value 1.0 selects the second entry. The result is 0 although the file holds a voltage,
    // because the row changes the initial working point.
    const int result = ChangeBatchParameterValue(Row(24, 0, 0, 0, {"other.wp2", path}), 1.0);
    std::remove(path.c_str());
    EXPECT_EQ(0, result);
    EXPECT_EQ(333.0, Dbl(secondwppanelhandle, SECONDWPPANEL_TEMPERATURE));
    EXPECT_EQ(0.125, Dbl(secondwppanelhandle, SECONDWPPANEL_VOLTAGE));
}

TEST_F(BatchSetterTest, FilesWithoutTheirReaderAreRefused) {
    // Keeps a copy of the registered functions and puts it back before the first ASSERT below; a
    // fatal failure would otherwise return with null readers still in place for the tests that
    // follow.
    const BatchSetterServices registered = batchSetterServices;
    batchSetterServices.readMaterial = nullptr;
    batchSetterServices.loadSecondWorkpoint = nullptr;
    const std::string before = Digest();
    EXPECT_EQ(0, ChangeBatchParameterValue(Row(0, 40, 0, 1, {"m.material"}), 0.0));
    EXPECT_EQ(0, ChangeBatchParameterValue(Row(24, 0, 0, 0, {"w.wp2"}), 0.0));
    batchSetterServices = registered;
    EXPECT_EQ(before, Digest());
    // The count is asserted before the messages are indexed. Each message must name the complete
    // path, so the directory is added before the missing reader is reported.
    ASSERT_EQ(2u, Messages().size());
    EXPECT_NE(std::string::npos, Messages()[0].find(VELDO_MATERIALS_DIRECTORY + "/m.material")) << Messages()[0];
    EXPECT_NE(std::string::npos, Messages()[1].find(VELDO_DEFINITION_DIRECTORY + "/w.wp2")) << Messages()[1];
}

// ---------------------------------------------------------------------------------------------
// Values that are refused
// ---------------------------------------------------------------------------------------------

struct Refusal {
    // Also becomes the suffix of the test name, so it has to be unique within the suite and
    // consist of letters, digits and underscores.
    const char* name;
    BatchParameter row;
    double value;
    const char* message;  // a part of the message
};

class BatchSetterRefusal : public BatchSetterTest, public ::testing::WithParamInterface<Refusal> {};

// One prepared cell serves all the cases; each row touches only the part that makes its own value
// unacceptable. The digest is taken after this preparation, so it covers the odd values as well.
TEST_P(BatchSetterRefusal, ReportsAndChangesNothing) {
    const Refusal& r = GetParam();
    LayerParameters& l = Layer(0);
    l.srh[0][0].energydistribution.type = ENERGYDISTR_UNIFORM;
    l.srh[0][0].energydistribution.Ekar = 0.5;
    // The width is valid here but the stored ratio is 0, so the peak density has nothing to be
    // divided by. The second defect is the reverse case: a usable ratio of 1 with a width of zero.
    l.srh[0][0].energydistribution.peaktototal = 0.0;  // never computed
    l.srh[1][0].energydistribution.type = ENERGYDISTR_GAUSS;
    l.srh[1][0].energydistribution.Ekar = 0.0;
    l.srh[1][0].energydistribution.peaktototal = 1.0;
    InterfaceRecombinationParameters& d = zonnecel.interface[0].IFdefect[0];
    d.energydistribution.type = ENERGYDISTR_UNIFORM;
    // With zero width no finite ratio exists, so a new total cannot yield a peak. Setting the
    // width to 0 is refused on the same record, with total and peak both left at 1e10.
    d.energydistribution.Ekar = 0.0;
    d.Ntotal = 1e10;
    d.N = 1e10;
    // Under the file law fourth code 5 is read as an index, which the case with a grading file
    // beyond the list relies on; under another law it would set the left value.
    Layer(0).material.Nd.law = LAW_FROM_FILE;
    const std::string before = Digest();

    EXPECT_EQ(0, ChangeBatchParameterValue(r.row, r.value));
    EXPECT_EQ(before, Digest());
    // Exactly one message is expected: a refusal must not be reported a second time by a caller
    // further up.
    ASSERT_EQ(1u, Messages().size());
    EXPECT_NE(std::string::npos, Messages()[0].find(r.message)) << Messages()[0];
    EXPECT_NE(std::string::npos, Messages()[0].find("Batch parameter ")) << Messages()[0];
}

// Longer than the limit of 259 characters even before a directory is put in front.
const std::string kLongEntry(300, 'x');

// Code -1 names no parameter and is silent for ordinary values, yet a NaN there is reported, so
// the check for a finite number comes before the codes are looked at. Rows without a list report a
// list of 0 files. The long entries cover both kinds of name, a bare one that gets a directory and
// one that already has its own.
INSTANTIATE_TEST_SUITE_P(
    Mended, BatchSetterRefusal,
    ::testing::Values(
        Refusal{"IndexBeyondTheList", Row(8, 108, 0, 0, {"a.ftr", "b.ftr", "c.ftr"}), 5.0,
                "no file number 5 in its list of 3 files"},
        Refusal{"NegativeIndex", Row(0, 27, 0, 0, {"a.abs"}), -1.0, "no file number -1 in its list of 1 files"},
        Refusal{"RowWithoutList", Row(0, 40, 0, 2), 0.0, "no file number 0 in its list of 0 files"},
        Refusal{"GradingFileBeyondTheList", Row(0, 13, 0, 5, {"a.grd"}), 1.0, "no file number 1 in its list of 1"},
        Refusal{"SecondWorkpointWithoutList", Row(24, 0, 0, 0), 0.0, "no file number 0"},
        Refusal{"NaNThickness", Row(0, 53, 0, 0), std::nan(""), "not a finite number"},
        Refusal{"NaNForNoParameter", Row(-1, 0, 0, 0), std::nan(""), "not a finite number"},
        Refusal{"InfiniteTemperature", Row(10, 0, 0, 0), HUGE_VAL, "not a finite number"},
        Refusal{"PeakRatioZero", Row(0, 0, 4, 0), 1e14, "peak-to-total ratio 0"},
        Refusal{"PeakWithZeroWidth", Row(0, 1, 4, 0), 1e14, "peak density cannot be converted"},
        Refusal{"InterfaceWidthZero", Row(11, 200, 18, 0), 1e11, "peak density cannot be converted"},
        Refusal{"InterfaceNewWidthZero", Row(11, 200, 19, 0), 0.0, "peak-to-total ratio"},
        Refusal{"FilterTransmissionZero", Row(20, 303, 0, 0), 0.0, "transmission of 0"},
        Refusal{"FilterTransmissionNegative", Row(28, 303, 0, 0), -0.5, "transmission of -0.5"},
        Refusal{"LongOpticalCaptureEntry", Row(0, 0, 30, 0, {kLongEntry}), 0.0, "is longer than 259 characters"},
        Refusal{"LongFilterEntry", Row(7, 108, 0, 0, {"dir/" + kLongEntry}), 0.0, "is longer than 259"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
