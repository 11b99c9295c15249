// Shared set-up of the tests of script access to the cell: a small cell built in place, the set
// command run as a script line, and checks that a line changes exactly what it should.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "model/cell.h"
#include "model/edit_buffers.h"
#include "model/energy_distribution.h"
#include "model/interface.h"
#include "model/layer.h"
#include "problemfiles/definition_file.h"
#include "tests/model/calcset_digest.h"
#include "tests/script/script_fixture.h"
#include "ui/files.h"
#include "ui/headless.h"

namespace cellfieldtest {

// Peak-to-total ratios of the distributions: Gauss 1/(sqrt(pi) w), uniform and tails 1/w.
inline double GaussRatio(double w) { return 1.0 / (std::sqrt(std::numbers::pi) * w); }
inline double UniformRatio(double w) { return 1.0 / w; }

inline std::string Bytes(const CellDefinition& cell) {
    calcset_test::Digest d;
    d.add(cell);
    return d.bytes();
}

class CellFieldTest : public scripttest::ScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScriptTest::SetUp());
        ui::SetFixedClock({2020, 1, 2, 3, 4, 5});
        MakeCell(3);
    }
    void TearDown() override {
        ui::SetFixedClock({});
        ScriptTest::TearDown();
    }

    // A cell of `layers` layers of 1 um, uniform band gap 1.2 eV, contacts without flat band.
    // Layer 1 holds two defects: defect 1 a single level, defect 2 of two levels (Gauss of width
    // 0.1 eV and uniform of width 0.05 eV). Interface 1 holds two defects, the second a Gauss
    // distribution of width 0.1 eV; the other interfaces none.
    static void MakeCell(int layers) {
        InitialiseCellRecords(&zonnecel);
        zonnecel.numberoflayers = layers;
        zonnecel.leftContact.flatband = zonnecel.rightContact.flatband = 0;
        zonnecel.leftContact.recalculate = zonnecel.rightContact.recalculate = 0;
        for (int i = 0; i < layers; ++i) {
            LayerParameters& l = zonnecel.layer[static_cast<std::size_t>(i)];
            l.newLayer = 0;
            l.name = "L" + std::to_string(i + 1);
            l.material.d = 1.0;
            l.material.Eg.law = 0;
            l.material.Eg.dependence = 2;
            l.material.Eg.pureA = 1.2;
        }
        LayerParameters& first = zonnecel.layer[0];
        first.srhteller = 2;
        auto& single = first.srh[0][0];
        single.numberoflevels = 1;
        single.energydistribution.type = ENERGYDISTR_SINGLE;
        single.energydistribution.Ekar = 0.1;
        single.Nt.pureA = 1e14;
        auto& two = first.srh[1];
        two[0].numberoflevels = 2;
        two[0].energydistribution.type = ENERGYDISTR_GAUSS;
        two[0].energydistribution.Ekar = 0.1;
        two[1].energydistribution.type = ENERGYDISTR_UNIFORM;
        two[1].energydistribution.Ekar = 0.05;
        for (auto* level : {&single, &two[0], &two[1]}) DeterminePeakToTotal(&level->energydistribution);
        if (layers > 1) {
            InterfaceParameters& f = zonnecel.interface[0];
            f.numberofIFdefects = 2;
            f.IFdefect[0].energydistribution.Ekar = 0.1;
            f.IFdefect[1].energydistribution.type = ENERGYDISTR_GAUSS;
            f.IFdefect[1].energydistribution.Ekar = 0.1;
            DeterminePeakToTotal(&f.IFdefect[1].energydistribution);
            f.IFdefect[1].N = 7e10;
            f.IFdefect[1].Ntotal = 7e10 / f.IFdefect[1].energydistribution.peaktototal;
        }
        current_cell = zonnecel;
    }

    int set(const std::string& rest) { return run("set " + rest + "\n"); }

    // The definition file that the active cell saves to.
    std::string SavedFile() {
        const std::string path = (dir_ / "saved.def").string();
        const int file = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE, ui::FILE_ASCII);
        EXPECT_GE(file, 0);
        EXPECT_EQ(SaveDefinitionFile(file), 0);
        ui::CloseFile(file);
        std::ifstream in(dir_ / "saved.def", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs the set line `rest`; it must succeed and change the active cell exactly as `change`
    // changes a copy of it. The edit copy stays, unless `refreshes`, when it equals the active cell.
    void ExpectSet(const std::string& rest, const std::function<void(CellDefinition&)>& change,
                   bool refreshes = false) {
        SCOPED_TRACE("set " + rest);
        auto expected = std::make_unique<CellDefinition>(zonnecel);
        change(*expected);
        const std::string edit = Bytes(current_cell);
        ui::Headless()->clearTranscript();
        EXPECT_EQ(set(rest), 0);
        for (const std::string& m : messages()) ADD_FAILURE() << m;
        EXPECT_TRUE(Bytes(zonnecel) == Bytes(*expected));
        if (refreshes)
            EXPECT_TRUE(Bytes(current_cell) == Bytes(zonnecel));
        else
            EXPECT_TRUE(Bytes(current_cell) == edit);
    }

    // Runs the set line `rest`; it must fail with a message holding `message` and leave the cell,
    // the edit copy and the saved definition file as they were.
    void ExpectRefused(const std::string& rest, const std::string& message) {
        SCOPED_TRACE("set " + rest);
        const std::string active = Bytes(zonnecel);
        const std::string edit = Bytes(current_cell);
        const std::string file = SavedFile();
        ui::Headless()->clearTranscript();
        EXPECT_EQ(set(rest), 1);
        EXPECT_TRUE(said(message)) << (messages().empty() ? std::string("no message") : messages().back());
        EXPECT_TRUE(Bytes(zonnecel) == active);
        EXPECT_TRUE(Bytes(current_cell) == edit);
        EXPECT_EQ(SavedFile(), file);
    }
};

}  // namespace cellfieldtest
