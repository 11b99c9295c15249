// The measurement list: adds, replaces, deletes and moves with their renumbering, both links of
// every element checked after each step; and the script's load command that feeds it.
#include <map>
#include <string>
#include <vector>

#include "tests/fitting/measurement_fixture.h"
#include "tests/script/script_fixture.h"

namespace {

using meastest::MeasurementTest;

// Drives one linked list of measurements, headed by the global eerstemeting, through insertions,
// replacements, moves and deletions, and compares the whole list with an expected order after each
// step. A table of steps feeds InsertMeasurementsInStack, and ExpectList then walks the next links
// while checking the previous links, numbering, types and data records. A second fixture reaches
// the same list through script load commands. Since the list is global, both fixtures empty it
// before and after each test.
struct Step {
    const char* what;
    int action;
    int position;
    // Bare names, turned into full paths just before the call; empty for moves and deletes, where
    // the loaded count must then come back as 0.
    std::vector<std::string> files;
    // Passed to the call only. The types expected in the list come from types_, so a move or
    // delete that changed an element's type would show up.
    int type;
    std::vector<std::string> order;  // the list afterwards, by bare file name
};

class MeasurementList : public MeasurementTest {
protected:
    std::string path(const std::string& name) { return (dir_ / name).string(); }

    // The list in order, with the links, numbers and data records checked on the way.
    void ExpectList(const std::vector<std::string>& order, const std::string& what) {
        // Puts the step's description into every failure below, as the same checks run for each
        // step.
        SCOPED_TRACE(what);
        // The head is a fixed object that cannot be removed, so an empty list is a head with
        // listindex -1 and no successor.
        if (order.empty()) {
            EXPECT_EQ(-1, eerstemeting.listindex);
            EXPECT_FALSE(eerstemeting.next);
            return;
        }
        EXPECT_EQ(nullptr, eerstemeting.previous);
        // Counts the elements met so far for each type. In the order g, d, h, i, e, f the IV files
        // g, e, f must have typeindex 0, 1, 2, the CV file d 0, and the QE files h, i 0, 1.
        std::map<int, int> perType;
        const Measurement* m = &eerstemeting;
        const Measurement* before = nullptr;
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Must be fatal, because the lines below dereference m. It only leaves this helper, so
            // callers that go on to further steps wrap the call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_NE(nullptr, m) << "list ends at " << i;
            EXPECT_EQ(before, m->previous) << i;
            EXPECT_EQ(path(order[i]), m->filename) << i;
            EXPECT_EQ(static_cast<int>(i), m->listindex);
            EXPECT_EQ(perType[m->type]++, m->typeindex) << order[i];
            EXPECT_EQ(types_[order[i]], m->type) << order[i];
            // The data record travels with its measurement.
            EXPECT_EQ(1, m->npoints) << order[i];
            // Exactly the record matching the type may exist. When contents move between elements,
            // as when the first is deleted and the second takes over the head, a record left
            // behind fails here.
            EXPECT_EQ(m->type == MEAS_IV, m->ivmeasdata != nullptr) << order[i];
            EXPECT_EQ(m->type == MEAS_CV, m->cvmeasdata != nullptr) << order[i];
            EXPECT_EQ(m->type == MEAS_QE, m->qemeasdata != nullptr) << order[i];
            before = m;
            m = m->next.get();
        }
        EXPECT_EQ(nullptr, m) << "list longer than expected";
    }

    // Expected type by file name. A name must be entered before ExpectList uses it, since
    // operator[] silently gives 0 for a missing key.
    std::map<std::string, int> types_;
};

TEST_F(MeasurementList, OperationsKeepOrderNumbersAndLinks) {
    // Each step starts from the list the previous one left, so a step inserted or changed here
    // alters the expected order of those after it.
    const std::vector<Step> steps = {
        {"three files before, into the empty list", MEAS_ADD_BEFORE, 0, {"a", "b", "c"}, MEAS_IV, {"a", "b", "c"}},
        {"one file before the first", MEAS_ADD_BEFORE, 0, {"d"}, MEAS_CV, {"d", "a", "b", "c"}},
        {"move down across types", MEAS_MOVE_DOWN, 0, {}, MEAS_CV, {"a", "d", "b", "c"}},
        {"move up on the first", MEAS_MOVE_UP, 0, {}, MEAS_IV, {"a", "d", "b", "c"}},
        {"move down on the last", MEAS_MOVE_DOWN, 3, {}, MEAS_IV, {"a", "d", "b", "c"}},
        {"delete the first", MEAS_DELETE, 0, {}, MEAS_IV, {"d", "b", "c"}},
        {"move the new second up", MEAS_MOVE_UP, 1, {}, MEAS_IV, {"b", "d", "c"}},
        {"replace the last by two", MEAS_REPLACE, 2, {"e", "f"}, MEAS_IV, {"b", "d", "e", "f"}},
        {"replace the first by one", MEAS_REPLACE, 0, {"g"}, MEAS_IV, {"g", "d", "e", "f"}},
        {"two files after the second", MEAS_ADD_AFTER, 1, {"h", "i"}, MEAS_QE, {"g", "d", "h", "i", "e", "f"}},
        {"delete the last", MEAS_DELETE, 5, {}, MEAS_IV, {"g", "d", "h", "i", "e"}},
        {"replace a middle one by two", MEAS_REPLACE, 2, {"j", "k"}, MEAS_QE, {"g", "d", "j", "k", "i", "e"}},
        {"add after the last", MEAS_ADD_AFTER, 5, {"l"}, MEAS_IV, {"g", "d", "j", "k", "i", "e", "l"}},
        {"delete beyond the list", MEAS_DELETE, 9, {}, MEAS_IV, {"g", "d", "j", "k", "i", "e", "l"}},
    };
    // Must agree with the type given in the step that adds the file: d, for instance, enters as
    // MEAS_CV.
    const std::map<std::string, int> typeOf = {{"a", MEAS_IV}, {"b", MEAS_IV}, {"c", MEAS_IV}, {"d", MEAS_CV},
                                               {"e", MEAS_IV}, {"f", MEAS_IV}, {"g", MEAS_IV}, {"h", MEAS_QE},
                                               {"i", MEAS_QE}, {"j", MEAS_QE}, {"k", MEAS_QE}, {"l", MEAS_IV}};
    for (const auto& [name, type] : typeOf) {
        // One data line of three numbers serves for IV, CV and QE alike, giving the single point
        // that ExpectList demands.
        file(name, "lab\n1 1 1\n");
        types_[path(name)] = type;
        types_[name] = type;
    }
    for (const Step& s : steps) {
        std::vector<std::string> files;
        for (const std::string& f : s.files) files.push_back(path(f));
        // Starts at -1 so that a call that never writes the count is told apart from one that
        // loaded no files.
        int loaded = -1;
        EXPECT_EQ(0, InsertMeasurementsInStack(&eerstemeting, files, s.position, s.action, 5, s.type, &loaded));
        EXPECT_EQ(static_cast<int>(files.size()), loaded) << s.what;
        ASSERT_NO_FATAL_FAILURE(ExpectList(s.order, s.what));
    }
    // Deleting the first again and again empties the list.
    std::vector<std::string> order = steps.back().order;
    // Seven measurements remain, so seven deletions follow, each but the last making the second
    // element the new head. The order is shortened before the check, hence the + 1 in the
    // description.
    while (!order.empty()) {
        InsertMeasurementsInStack(&eerstemeting, {}, 0, MEAS_DELETE, 5, types_[order.front()]);
        order.erase(order.begin());
        ASSERT_NO_FATAL_FAILURE(ExpectList(order, "delete the first of " + std::to_string(order.size() + 1)));
    }
    // The empty list ignores what needs a measurement, and takes files again.
    InsertMeasurementsInStack(&eerstemeting, {}, 0, MEAS_MOVE_DOWN, 5, MEAS_IV);
    InsertMeasurementsInStack(&eerstemeting, {path("a")}, 0, MEAS_REPLACE, 5, MEAS_IV);
    ExpectList({}, "replace in the empty list");
    // Position 0 names no measurement in an empty list, yet an addition is accepted where the
    // replacement above was not.
    InsertMeasurementsInStack(&eerstemeting, {path("a")}, 0, MEAS_ADD_AFTER, 5, MEAS_IV);
    ExpectList({"a"}, "add after into the empty list");
}

TEST_F(MeasurementList, UnplottingKeepsEveryMeasurementLoaded) {
    for (const char* name : {"a", "b"}) file(name, "lab\n1 1 1\n");
    InsertMeasurementsInStack(&eerstemeting, {path("a")}, 0, MEAS_ADD_BEFORE, 5, MEAS_IV);
    // Inserted before a, so the head is now the CV measurement b and its successor the IV
    // measurement a.
    InsertMeasurementsInStack(&eerstemeting, {path("b")}, 0, MEAS_ADD_BEFORE, 5, MEAS_CV);
    // A CV record holds four plot handles and an IV record one. Distinct values other than -2 show
    // that each of them is reset.
    eerstemeting.cvmeasdata->plothandle = {3, 4, 5, 6};
    eerstemeting.next->ivmeasdata->plothandle = 7;
    UnplotAllMeasurements(&eerstemeting);
    EXPECT_EQ((std::array<int, 4>{-2, -2, -2, -2}), eerstemeting.cvmeasdata->plothandle);
    EXPECT_EQ(-2, eerstemeting.next->ivmeasdata->plothandle);
    EXPECT_EQ(0, eerstemeting.show);
    EXPECT_EQ(0, eerstemeting.next->show);
    EXPECT_EQ(1, eerstemeting.next->npoints);
    // Clearing the data frees the record and zeroes the point count, but the element itself stays
    // linked in the list.
    clearMeasurementData(eerstemeting.next.get());
    EXPECT_FALSE(eerstemeting.next->ivmeasdata);
    EXPECT_EQ(0, eerstemeting.next->npoints);
}

// ---------------------------------------------------------------------------------------------
// The script's load command
// ---------------------------------------------------------------------------------------------

class MeasurementLoadScript : public scripttest::ScriptTest {
protected:
    void SetUp() override {
        // The base set-up runs first, and a fatal failure there ends this one before the list is
        // touched.
        ASSERT_NO_FATAL_FAILURE(scripttest::ScriptTest::SetUp());
        meastest::EmptyMeasurementList();
    }
    void TearDown() override {
        meastest::EmptyMeasurementList();
        scripttest::ScriptTest::TearDown();
    }
    std::string data(const std::string& name, const std::string& text) {
        const std::filesystem::path p = dir_ / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed to a script.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
};

TEST_F(MeasurementLoadScript, EachKindEntersAtTheFront) {
    const std::string iv = data("a.iv", "lab\n0 -20\n0.5 1\n");
    const std::string cv = data("a.cv", "lab\n0 10\n");
    const std::string cf = data("a.cf", "lab\n1000 10 1e-6\n");
    const std::string qe = data("a.qe", "lab\n500 80\n");
    EXPECT_EQ(0, run("load measurement.iv " + iv + "\nload measurement.cv " + cv + "\nload measurement.cf " + cf +
                     "\nload measurement.qe " + qe + "\n"));
    // The reverse of the command order, since every load puts its file before the first: iv,
    // loaded first, ends up last.
    const int types[] = {MEAS_QE, MEAS_CF, MEAS_CV, MEAS_IV};
    const std::string paths[] = {qe, cf, cv, iv};
    const Measurement* m = &eerstemeting;
    for (int i = 0; i < 4; ++i, m = m->next.get()) {
        ASSERT_NE(nullptr, m);
        EXPECT_EQ(types[i], m->type);
        EXPECT_EQ(paths[i], m->filename);
        EXPECT_EQ(i, m->listindex);
        EXPECT_EQ(1, m->show);
    }
    EXPECT_EQ(nullptr, m);
}

TEST_F(MeasurementLoadScript, FileWithoutDataFailsTheLine) {
    const std::string empty = data("empty.iv", "lab\nno data here\n");
    const std::string bad = data("bad.iv", "lab\n0 nan\n");
    // The second load still runs after the first has failed, which is why both messages and both
    // list entries are checked below.
    EXPECT_EQ(2, run("load measurement.iv " + empty + "\nload measurement.iv " + bad + "\n"));
    EXPECT_TRUE(said("no data line found in " + empty));
    EXPECT_TRUE(said(bad + ", line 2"));
    // Both entered the list, empty and unchecked.
    EXPECT_EQ(bad, eerstemeting.filename);
    EXPECT_EQ(0, eerstemeting.npoints);
    ASSERT_TRUE(eerstemeting.next);
    EXPECT_EQ(empty, eerstemeting.next->filename);
    EXPECT_EQ(0, eerstemeting.next->show);
}

}  // namespace
