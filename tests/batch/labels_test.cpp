// Batch parameter labels: the label parts of defects, contacts and models, the one-line label with
// its value or file name, and labels built from names longer than a label may be.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "batch/labels.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/model_table.h"
#include "model/models.h"
#include "problemfiles/definition_file.h"
#include "ui/headless.h"

namespace {

// Only the four codes are set here; the other fields keep what InitialiseBatchParameters gave
// them, so a test about file names or list steps must set those on the returned row.
BatchParameter Row(int bp1, int bp2, int bp3, int bp4) {
    BatchParameter row;
    InitialiseBatchParameters(&row);
    row.BP1 = bp1;
    row.BP2 = bp2;
    row.BP3 = bp3;
    row.BP4 = bp4;
    return row;
}

struct Labels {
    std::string object, parameter, sub, subsub, shortlabel;
};

// Each test gets a new cell with one layer named "absorber", which is why expected texts start
// with "absorber (L1)" unless a test renames the layer or reads another cell.
class BatchLabels : public ::testing::Test {
protected:
    void SetUp() override {
        // Fills the global ActualModelParameters table, from which ModelRowsNameModelAndParameter
        // takes its expected names.
        InitialiseModelParameters();
        cell_ = std::make_unique<CellDefinition>();
        InitialiseCellRecords(cell_.get());
        cell_->numberoflayers = 1;
        cell_->layer[0].name = "absorber";
    }
    // Watch the argument order: the short label is an output too, but it comes after the row and
    // the cell.
    Labels Parts(const BatchParameter& row) const {
        Labels l;
        MakeSeperateBatchParasStrings(l.object, l.parameter, l.sub, l.subsub, row, *cell_, l.shortlabel);
        return l;
    }
    // With withValue left at 0 the value does not show in the text, so label-only tests can leave
    // both arguments out.
    std::string Line(const BatchParameter& row, double value = 0.0, int withValue = 0) const {
        std::string out;
        MakeBatchParasString(out, row, value, *cell_, withValue);
        return out;
    }
    std::unique_ptr<CellDefinition> cell_;
};

// BP4 = 102 gives "(level 2)" when the defect has three levels and no suffix when it has one. With
// three levels, -1 and 5 also leave the suffix off, so a code that picks no level still yields a
// usable defect label.
TEST_F(BatchLabels, DefectLevelSuffixOnlyForSeveralLevels) {
    cell_->layer[0].srhteller = 1;
    cell_->layer[0].srh[0][0].numberoflevels = 1;
    EXPECT_EQ("defect 1", Parts(Row(0, 0, 0, 102)).parameter);
    cell_->layer[0].srh[0][0].numberoflevels = 3;
    EXPECT_EQ("defect 1 (level 2)", Parts(Row(0, 0, 0, 102)).parameter);
    EXPECT_EQ("defect 1", Parts(Row(0, 0, 0, -1)).parameter);
    EXPECT_EQ("defect 1", Parts(Row(0, 0, 0, 5)).parameter);
    // Labels are single-byte text: \xB2 is the superscript two of Latin-1. A UTF-8 literal here
    // would not compare equal.
    EXPECT_EQ("absorber (L1)>>defect 1>>capt. cross sect. electrons[cm\xB2]", Line(Row(0, 0, 0, -1)));
}

// The distribution type chooses the opening words, and the reference chooses the direction and
// band in both the long and the short label: reference 2 gives "below EC" with "EC-Et", reference
// 0 gives "above EV" with "Et-EV".
TEST_F(BatchLabels, EnergyLevelNamesDistributionAndReference) {
    EnergyDistribution& e = cell_->layer[0].srh[0][0].energydistribution;
    e.type = 2;
    e.reference = 2;
    Labels l = Parts(Row(0, 0, 2, -1));
    EXPECT_EQ("Gau\xDF; central level Et below EC [eV]", l.sub);
    EXPECT_EQ("EC-Et [eV]", l.shortlabel);
    e.type = 0;
    e.reference = 0;
    l = Parts(Row(0, 0, 2, -1));
    EXPECT_EQ("single level Et above EV [eV]", l.sub);
    EXPECT_EQ("Et-EV [eV]", l.shortlabel);
    // Type 3 is asked with BP3 = 5 instead of 2, so this checks the tail energy and not the level
    // position.
    e.type = 3;
    EXPECT_EQ("CB tail energy Ekar [eV]", Parts(Row(0, 0, 5, -1)).sub);
}

TEST_F(BatchLabels, ContactLabelsLeaveNoStraySeparators) {
    EXPECT_EQ("left contact>>Surf. Rec. Vel. Electrons[cm/s]", Line(Row(7, 100, -1, -1)));
    // The flat band setting empties the parameter part for code 102. The line must then end after
    // the contact name without ">>", while the short label still says what is varied.
    cell_->leftContact.flatband = 1;
    const Labels l = Parts(Row(7, 102, -1, -1));
    EXPECT_EQ("left contact", Line(Row(7, 102, -1, -1)));
    EXPECT_EQ("", l.parameter);
    EXPECT_EQ("work function[eV]", l.shortlabel);
    cell_->rightContact.flatband = 0;
    EXPECT_EQ("right contact>>Metal work function[eV]", Line(Row(8, 102, -1, -1)));
    cell_->rightContact.opticalFilter = 1;
    cell_->rightContact.wavelengthIndependent = 1;
    // The transmission setting turns the label for code 104 into "1-transmission".
    cell_->rightContact.transmission = 1;
    EXPECT_EQ("right contact>>1-transmission", Line(Row(8, 104, -1, -1)));
    // Once the filter is no longer wavelength independent, code 103 has no parameter text, and
    // again no separator may trail.
    cell_->rightContact.wavelengthIndependent = 0;
    EXPECT_EQ("right contact", Line(Row(8, 103, -1, -1)));
}

TEST_F(BatchLabels, OneLineLabelWithValueOrFileName) {
    auto example = std::make_unique<CellDefinition>();
    ErrorMessageMode = 0;
    // An assertion that stops the test, because the labels below take the layer name from this
    // cell. The path is built from the source directory, so the test does not depend on the
    // working directory.
    ASSERT_EQ(1, ReadCeldefVariableFromDefFile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", example.get()));
    ASSERT_EQ("absorber", example->layer[0].name);
    std::string out;
    // The value follows a colon and a tab in exponent form with three decimals, and a positive
    // number has a blank before it: 1.5 becomes " 1.500e+00".
    MakeBatchParasString(out, Row(0, 53, -1, -1), 1.5, *example, 1);
    EXPECT_EQ("absorber (L1)>>thickness[\xB5m]:\t 1.500e+00", out);
    MakeBatchParasString(out, Row(10, -1, -1, -1), 300.0, *example, 1);
    EXPECT_EQ("temperature [K]:\t 3.000e+02", out);
    MakeBatchParasString(out, Row(10, -1, -1, 11), 300.0, *example, 0);
    EXPECT_EQ("temperature [K]>>initial workpoint", out);

    // With both list flags set, the file name at the zero-based actualindex replaces the number:
    // index 1 of three names is "second.mater". The parameter part is absent from this line.
    BatchParameter files = Row(0, 40, -1, 1);
    files.fromlist = 1;
    files.filenamevalues = 1;
    files.valuelistChartype = {"first.mater", "second.mater", "third.mater"};
    files.actualindex = 1;
    MakeBatchParasString(out, files, 0.0, *example, 1);
    EXPECT_EQ("absorber (L1):\tsecond.mater", out);
    // A step outside the list names no file and reads nothing past it.
    files.actualindex = 3;
    // The string still holds the previous label, so this also shows that the old file name is
    // replaced.
    MakeBatchParasString(out, files, 0.0, *example, 1);
    EXPECT_EQ("absorber (L1):\t", out);
}

// Objects 26, 27 and 28 with BP4 = 11 get the working point suffix in the long line, but the short
// label stays "voltage [V]". Object 20 with the same 302 has no suffix.
TEST_F(BatchLabels, InitialWorkingPointObjectsNameTheirWorkingPoint) {
    EXPECT_EQ("temperature [K]>>initial workpoint", Line(Row(26, -1, -1, 11)));
    EXPECT_EQ("voltage [V]>>initial workpoint", Line(Row(27, -1, -1, 11)));
    EXPECT_EQ("illumination>>filter ND value>>initial workpoint", Line(Row(28, 302, -1, 11)));
    EXPECT_EQ("voltage [V]", Parts(Row(27, -1, -1, 11)).shortlabel);
    EXPECT_EQ("illumination>>filter ND value", Line(Row(20, 302, -1, -1)));
}

TEST_F(BatchLabels, ModelRowsNameModelAndParameter) {
    // The last column is the zero-based parameter index that BP4 must lead to: 201 gives 0, while
    // 202 and 302 give 1.
    for (const auto& [bp1, bp2, bp3, bp4, parameterPart, k] :
         {std::tuple{0, 15, 63, 302, "model for absorption A", 1},
          std::tuple{0, 16, 61, 201, "model for absorption B", 0},
          std::tuple{20, 310, 43, 201, "model for spectrum", 0},
          std::tuple{20, 311, 52, 202, "model for generation G(x)", 1}}) {
        const ModelParameters& model = ActualModelParameters[BP_ModelNumberToActualParametersIndex(bp3)];
        const Labels l = Parts(Row(bp1, bp2, bp3, bp4));
        EXPECT_EQ(parameterPart, l.parameter);
        EXPECT_EQ(model.modelname, l.sub);
        EXPECT_EQ(model.parametername[static_cast<std::size_t>(k)], l.subsub);
        EXPECT_EQ(l.subsub, l.shortlabel);
        // The expected names come from the model table itself, so two empty strings would compare
        // equal; these checks rule that out.
        EXPECT_FALSE(l.sub.empty());
        EXPECT_FALSE(l.subsub.empty());
    }
    // A model code the row does not take names no model.
    const Labels l = Parts(Row(0, 15, 43, 301));
    // Code 43 is accepted in the spectrum row above, so the refusal depends on the row and not on
    // the code alone.
    EXPECT_EQ("", l.sub);
    EXPECT_EQ("", l.shortlabel);
}

TEST_F(BatchLabels, InterfaceAndOtherObjects) {
    cell_->numberoflayers = 2;
    cell_->interface[0].interfacename = "junction";
    // Resets the defect before its reference is set, since the "single level" wording depends on
    // the distribution type as well. Index 1 is reached with BP2 = 201 and shown as "Defect 2".
    cell_->interface[0].IFdefect[1].energydistribution = EnergyDistribution{};
    cell_->interface[0].IFdefect[1].energydistribution.reference = 6;
    const Labels l = Parts(Row(11, 201, 17, -1));
    EXPECT_EQ("junction (I1)>>Defect 2>>single level Et above Ei right [eV]", Line(Row(11, 201, 17, -1)));
    EXPECT_EQ("Et-Ei_right [eV]", l.shortlabel);
    EXPECT_EQ("illumination>>generation file attenuation (%)", Line(Row(20, 306, -1, -1)));
    EXPECT_EQ("file attenuation [%]", Parts(Row(20, 306, -1, -1)).shortlabel);
    EXPECT_EQ("Allow tunneling>>Contact", Line(Row(25, 403, -1, -1)));
    EXPECT_EQ("absorber (L1)>>metastable transition 2>>total metastable defect density [1/cm\xB3]",
              Line(Row(0, 31, 37, -1)));
    // An object code without a label gives an empty line, not a placeholder text.
    EXPECT_EQ("", Line(Row(29, -1, -1, -1)));
}

// A label holds at most 255 characters. A name of 255 or more takes all of them, so the number,
// the parameter and the value drop off the end.
TEST_F(BatchLabels, LongNamesAreCutNeverOverrun) {
    cell_->layer[0].name = std::string(300, 'n');
    cell_->numberoflayers = 2;
    cell_->interface[0].interfacename = std::string(255, 'i');
    const Labels l = Parts(Row(0, 53, -1, -1));
    EXPECT_EQ(255u, l.object.size());
    EXPECT_EQ(std::string(255, 'n'), l.object);
    std::string out;
    MakeBatchParasString(out, Row(0, 53, -1, -1), 1.0, *cell_, 1);
    EXPECT_EQ(255u, out.size());
    EXPECT_EQ(std::string(255, 'n'), out);
    MakeBatchParasString(out, Row(11, 200, 15, -1), 1.0, *cell_, 0);
    EXPECT_EQ(255u, out.size());
    EXPECT_EQ(std::string(255, 'i'), out);
    // A name that leaves room: the parts are joined up to the limit.
    cell_->layer[0].name = std::string(240, 'n');
    MakeBatchParasString(out, Row(0, 53, -1, -1), 1.0, *cell_, 1);
    // 240 name characters, 5 for " (L1)" and 2 for ">>" make 247, which leaves 8 of the 9 letters
    // of "thickness".
    EXPECT_EQ(std::string(240, 'n') + " (L1)>>thicknes", out);
}

}  // namespace
