// The absorption-model lines of definition and material files: written byte for byte, read back
// to the same model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/layer_absorption.h"
#include "model/models.h"
#include "optics/absorption_models.h"
#include "ui/files.h"

namespace {

// Writes absorption models as text lines, compares them byte for byte, and feeds lines back
// through the reader to see which submodels and values they set. Written sends a model to a file
// in a temporary directory and returns the file's bytes, while the round trip works on the strings
// of AbsorptionModelLines without a file. A value line does not name its submodel: it belongs to
// the latest model line of its material. The caller therefore keeps one current index per material
// and passes it to each call, and lines must be read in their order.
struct TempFile {
    std::filesystem::path path;
    TempFile() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "veldo-abslines-XXXXXX").string();
        // mkdtemp replaces the six X characters in the string's own buffer, so the path can be
        // built from tmpl only after the call. It creates the directory, not lines.def; if it
        // fails, path stays empty.
        if (::mkdtemp(tmpl.data())) path = std::filesystem::path(tmpl) / "lines.def";
    }
    ~TempFile() {
        // With an error code, a failed removal is not thrown; an exception leaving a destructor
        // would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(path.parent_path(), ec);
    }
    std::string contents() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

class ModelLinesInFiles : public ::testing::Test {
protected:
    void SetUp() override {
        InitialiseModelParameters();
        SetDefaultAbsorptionModel(&absorption, 3, 2, 63);
    }
    LayerAbsorption absorption;

    std::string Written(const AbsorptionModel& model) {
        TempFile file;
        const int handle = ui::OpenFile(file.path.string(), ui::FILE_WRITE, ui::FILE_TRUNCATE);
        // This check cannot be an ASSERT, which returns without a value and so does not compile in
        // a function that returns a string.
        EXPECT_GT(handle, 1);  // handle 1 is the text window
        OutputAbsorptionModelInformation(handle, &model);
        // Closing comes before reading, so that no text still held in a buffer is missing from the
        // comparison.
        ui::CloseFile(handle);
        // The string is complete before file is destroyed, and only then does the directory go.
        return file.contents();
    }
};

TEST_F(ModelLinesInFiles, DefaultModelLinesAreByteExact) {
    EXPECT_EQ(Written(absorption.absorptionmodelA),
              "absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)\n"
              "absorption model A, value of parameter 1 :   1.000000e+05\n"
              "absorption model A, value of parameter 2 :   0.000000e+00\n");
}

TEST_F(ModelLinesInFiles, EverySubmodelInUseWithItsParameters) {
    AbsorptionModel& b = absorption.absorptionmodelB;
    // The lines come out in the order of the array, from the constant background at index 0 to the
    // tail at index 5. Submodels 1, 2 and 4 keep their values, so the text below also fixes their
    // defaults.
    for (auto& s : b.submodels) s.inuse = 1;
    b.submodels[0].values[0] = 12.5;
    // Numbers are right-aligned with six decimals: -3.25e-3 becomes -3.250000e-03, its sign taking
    // the place of one of the three blanks that stand before a positive number.
    b.submodels[3].values = {2.5e4, -3.25e-3, -1.2, 1.5, 1.4};  // value 5 (the gap) is not written
    b.submodels[5].values = {0.015, 33, 900, 1, 1};             // nor the tail's join point
    EXPECT_EQ(Written(b),
              "absorption model B, model : constant background alpha\n"
              "absorption model B, value of parameter 1 :   1.250000e+01\n"
              "absorption model B, model : constant alpha for hv > Eg\n"
              "absorption model B, value of parameter 1 :   1.000000e+05\n"
              "absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)\n"
              "absorption model B, value of parameter 1 :   1.000000e+05\n"
              "absorption model B, value of parameter 2 :   0.000000e+00\n"
              "absorption model B, model : power law 1\n"
              "absorption model B, value of parameter 1 :   2.500000e+04\n"
              "absorption model B, value of parameter 2 :  -3.250000e-03\n"
              "absorption model B, value of parameter 3 :  -1.200000e+00\n"
              "absorption model B, value of parameter 4 :   1.500000e+00\n"
              "absorption model B, model : power law 2\n"
              "absorption model B, value of parameter 1 :   1.000000e+05\n"
              "absorption model B, value of parameter 2 :   0.000000e+00\n"
              "absorption model B, value of parameter 3 :  -1.500000e+00\n"
              "absorption model B, value of parameter 4 :   2.000000e+00\n"
              "absorption model B, model : sub bandgap tail\n"
              "absorption model B, value of parameter 1 :   1.500000e-02\n");
}

TEST_F(ModelLinesInFiles, OnlyMaterialsAAndBHaveLines) {
    AbsorptionModel other = absorption.absorptionmodelA;
    // Only the material number differs from model A, which has a submodel in use, so the empty
    // result comes from the number alone.
    other.material = 2;
    EXPECT_EQ(Written(other), "");
    EXPECT_TRUE(AbsorptionModelLines(other).empty());
}

TEST_F(ModelLinesInFiles, LinesReadBackToTheSameModel) {
    AbsorptionModel& a = absorption.absorptionmodelA;
    AbsorptionModel& b = absorption.absorptionmodelB;
    a.submodels[0].inuse = 1;
    // The values in this test survive six decimals: 0.125 is written as 1.250000e-01 and reads
    // back as the same double. A value such as 1/3 would return as 0.3333333 and fail the exact
    // comparisons.
    a.submodels[0].values[0] = 0.125;
    // The law that is in use by default is switched off, so the result shows whether the reader
    // turns on a submodel that has no line.
    a.submodels[2].inuse = 0;
    a.submodels[4].inuse = 1;
    a.submodels[4].values[0] = 6.5e4;
    a.submodels[4].values[2] = 2.25;
    a.submodels[5].inuse = 1;
    a.submodels[5].values[0] = 0.0375;
    b.submodels[1].inuse = 1;
    b.submodels[1].values[0] = 4.5e3;

    std::vector<std::string> lines = AbsorptionModelLines(a);
    for (const std::string& l : AbsorptionModelLines(b)) lines.push_back(l);
    // Submodel 0 gives two lines, its model and one value, so the foreign line lands just before
    // the model line of submodel 4.
    lines.insert(lines.begin() + 2, "A : 1.000e+07 [/(m*sqrt(eV))] (another line of the file)");

    // The reader starts from models with no submodel in use.
    LayerAbsorption read;
    SetDefaultAbsorptionModel(&read, 3, 2, -1);
    // An index of -1 means that no model line has been met yet.
    int currentA = -1, currentB = -1;
    for (const std::string& line : lines) {
        // Both readers see each line. A line of the other material returns 0 and sets nothing, so
        // the two sets of lines need no sorting beforehand.
        ReadAbsorptionModelLine(line, &read.absorptionmodelA, &currentA);
        ReadAbsorptionModelLine(line, &read.absorptionmodelB, &currentB);
    }
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const ModelParameters& want = a.submodels[static_cast<std::size_t>(k)];
        const ModelParameters& got = read.absorptionmodelA.submodels[static_cast<std::size_t>(k)];
        EXPECT_EQ(got.inuse, want.inuse);
        // A submodel not in use writes no lines, so its values cannot come back and are not
        // compared.
        if (want.inuse) {
            for (int j = 0; j < want.nparameters; ++j)
                EXPECT_EQ(got.values[static_cast<std::size_t>(j)], want.values[static_cast<std::size_t>(j)]) << j;
        }
        const ModelParameters& wantB = b.submodels[static_cast<std::size_t>(k)];
        const ModelParameters& gotB = read.absorptionmodelB.submodels[static_cast<std::size_t>(k)];
        EXPECT_EQ(gotB.inuse, wantB.inuse);
        if (wantB.inuse) {
            EXPECT_EQ(gotB.values[0], wantB.values[0]);
        }
    }
    // Writing the read model again also covers what the loop leaves out, such as the further
    // parameters of B and the order of the lines.
    EXPECT_EQ(AbsorptionModelLines(read.absorptionmodelA), AbsorptionModelLines(a));
    EXPECT_EQ(AbsorptionModelLines(read.absorptionmodelB), AbsorptionModelLines(b));
}

TEST_F(ModelLinesInFiles, ReaderPassesOverWhatItCannotPlace) {
    LayerAbsorption read;
    SetDefaultAbsorptionModel(&read, 0, 2, -1);
    AbsorptionModel& a = read.absorptionmodelA;
    const auto before = a.submodels;
    // The results tell the kinds of line apart: 1 for a model line, 2 for a value line, 0 for a
    // line that is not taken. A value line without a current submodel still gives 2.
    int current = -1;
    // A value line before any model line has no submodel to go to.
    EXPECT_EQ(ReadAbsorptionModelLine("absorption model A, value of parameter 1 :  5.0e+00", &a, &current), 2);
    EXPECT_EQ(a.submodels[0].values, before[0].values);
    // Lines of the other material and other lines are not taken.
    EXPECT_EQ(ReadAbsorptionModelLine("absorption model B, model : power law 1", &a, &current), 0);
    // Letter case counts in these lines, and so does the blank in "absorption model", which the
    // next line lacks.
    EXPECT_EQ(ReadAbsorptionModelLine("ABSORPTION MODEL A, MODEL : power law 1", &a, &current), 0);
    EXPECT_EQ(ReadAbsorptionModelLine("absorptionmodel pure A material (y=0) : from model", &a, &current), 0);
    for (const auto& s : a.submodels) EXPECT_EQ(s.inuse, 0);
    // A name that matches no submodel falls back to the square-root law.
    EXPECT_EQ(ReadAbsorptionModelLine("absorption model A, model : some newer law", &a, &current), 1);
    // The fallback also becomes the current submodel, so the value lines that follow an unknown
    // name go into the square-root law.
    EXPECT_EQ(current, 2);
    EXPECT_EQ(a.submodels[2].inuse, 1);
    // Parameters 1 to 5 are taken; other numbers are passed over.
    ReadAbsorptionModelLine("absorption model A, value of parameter 5 :   1.500000e+00", &a, &current);
    // Parameter n goes to values[n - 1], so 5 fills values[4], while 6 and 0 would fall outside
    // the five values. Parameter 5 is taken although the writer gives only two for this law.
    ReadAbsorptionModelLine("absorption model A, value of parameter 6 :   9.000000e+00", &a, &current);
    ReadAbsorptionModelLine("absorption model A, value of parameter 0 :   9.000000e+00", &a, &current);
    // The carriage return of a file with two-character line ends does not disturb the number.
    ReadAbsorptionModelLine("absorption model A, value of parameter 2 :  -2.5e+03\r", &a, &current);
    EXPECT_EQ(a.submodels[2].values[4], 1.5);
    EXPECT_EQ(a.submodels[2].values[1], -2.5e3);
    // Parameter 0 has not ended up in the first value, and values[3], which no line named, still
    // has its default.
    EXPECT_EQ(a.submodels[2].values[0], before[2].values[0]);
    EXPECT_EQ(a.submodels[2].values[3], before[2].values[3]);
}

}  // namespace
