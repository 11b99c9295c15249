// Result-list elements: the starting values of a new element, its copies of the globals, its
// time stamp from a fixed clock, and the release of a filled element.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/defaults.h"
#include "model/result_list_element.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "ui/files.h"

namespace {

using R = SimulationRecord;

// Pointers to members let one loop visit arrays of different names through ((*rec).*array). The
// table is a static local, built on the first call and handed out by reference afterwards. A new
// array in the record must be added here to be tested for both initialisation and release, and the
// count of 41 in the first test goes up with it.
const std::vector<std::vector<double> R::*>& AllArrays() {
    static const std::vector<std::vector<double> R::*> arrays = {&R::iv_as,
                                                                 &R::ivcurrent,
                                                                 &R::rec_v_as,
                                                                 &R::ivleftcontact,
                                                                 &R::ivrightcontact,
                                                                 &R::ivifr,
                                                                 &R::ivbulk,
                                                                 &R::recSRH,
                                                                 &R::recRadiative,
                                                                 &R::recAuger,
                                                                 &R::TotalRec,
                                                                 &R::TotalGen,
                                                                 &R::cv_as,
                                                                 &R::cvcap,
                                                                 &R::cvcon,
                                                                 &R::cvMott,
                                                                 &R::cvW,
                                                                 &R::cvN,
                                                                 &R::cvslopeMottSchottky,
                                                                 &R::cvx,
                                                                 &R::cveps_eff_W,
                                                                 &R::cveps_eff_N,
                                                                 &R::cvepsilon,
                                                                 &R::cvnet_doping,
                                                                 &R::cf_as,
                                                                 &R::cfcap,
                                                                 &R::cfcon,
                                                                 &R::cfZre,
                                                                 &R::cfZim,
                                                                 &R::cfZmagn,
                                                                 &R::cfZphase,
                                                                 &R::qe_as,
                                                                 &R::hv_as,
                                                                 &R::qe,
                                                                 &R::recordplot,
                                                                 &R::recordas,
                                                                 &R::AS_plot,
                                                                 &R::AS_as,
                                                                 &R::AS_Et,
                                                                 &R::AS_Nt,
                                                                 &R::AS_deriv};
    return arrays;
}

// Returns the handles by value, a snapshot of the moment of the call, so it has to be called after
// the step whose effect is checked. The order plays no part, since the test compares each entry
// with the same number.
std::vector<int> PlotHandles(const R& r) {
    return {r.ASplothandle,       r.recordplothandle,        r.ivplothandle,
            r.ivbulkplothandle,   r.recSRHplothandle,        r.recRadiativeplothandle,
            r.recAugerplothandle, r.ivleftcontactplothandle, r.ivrightcontactplothandle,
            r.ivifrplothandle,    r.TotalRecplothandle,      r.TotalGenplothandle,
            r.cvcapplothandle,    r.cvconplothandle,         r.cvMottplothandle,
            r.cvNplothandle,      r.cfcapplothandle,         r.cfconplothandle,
            r.cfGomegaplothandle, r.cfZplothandle,           r.qeplothandle};
}

// Saves the globals actie, NW and wp before each test and puts them back after it, because the
// tests write to them and they outlive the fixture. requests_ and point_ are the inputs that most
// tests pass on.
class ResultListElement : public ::testing::Test {
protected:
    void SetUp() override {
        // Hour, minute and second all have one digit here, so the expected text 9:07:02 shows
        // which of them are padded. The clock must be fixed before an element is initialised, as
        // that is when its start time is taken.
        ui::SetFixedClock({2018, 6, 5, 9, 7, 2});
        savedActie_ = actie;
        savedNW_ = NW;
        savedWp_ = wp;
        // The second and third numbers are start and stop: the I-V request runs downwards from 0.8
        // to -0.2, which makes an exchange of the two visible. The last number is the count of
        // points done.
        requests_[REQUEST_IV] = {1, 0.8, -0.2, 21, 0};
        requests_[REQUEST_QE] = {1, 300.0, 1200.0, 91, 0};
        point_.T = 310.0;
        point_.V = 0.55;
        point_.deffilename = "cell.def";
    }
    void TearDown() override {
        // Replaces the test's fixed time by an empty value, so that it does not stay behind for
        // tests that run later in the same process.
        ui::SetFixedClock({});
        actie = savedActie_;
        NW = savedNW_;
        wp = savedWp_;
    }

    MeasurementRequests requests_{};
    WorkPoint point_;
    MeasurementRequests savedActie_{};
    NWAnalysisSettings savedNW_{};
    WorkPoint savedWp_;
};

TEST_F(ResultListElement, NewElementHasNoArraysAndNoPlots) {
    auto rec = std::make_unique<SimulationRecord>();
    NW.layer = 2;
    NW.constant_epsilon = 9.5;
    InitialiseDataListElement(rec.get(), 7, requests_, point_);

    EXPECT_EQ(nullptr, rec->next);
    EXPECT_EQ(7, rec->simulationnumber);
    // Guards the table itself: the loop below would also pass if an array had dropped out of it.
    EXPECT_EQ(41u, AllArrays().size());
    for (auto array : AllArrays()) EXPECT_TRUE(((*rec).*array).empty());
    // The size is asserted first, because a loop over too short a list would pass without checking
    // the rest.
    const std::vector<int> handles = PlotHandles(*rec);
    ASSERT_EQ(21u, handles.size());
    for (int h : handles) EXPECT_EQ(-2, h);
    EXPECT_EQ(0, rec->cvNcolour + rec->cfcolour + rec->qecolour);
    EXPECT_EQ("5-6-2018 at 9:07:02", rec->starttime);

    EXPECT_EQ(0, rec->numberofbatchparameters);
    // The slots are checked up to the maximum although the number in use is 0: an element must not
    // carry over leftovers in slots that a later batch would fill. Index and value both start at
    // -1, not at 0.
    for (int i = 0; i < MAX_NUM_BATCHPARAMETERS; ++i) {
        EXPECT_TRUE(rec->batchparameterstrings[static_cast<std::size_t>(i)].empty());
        EXPECT_EQ(-1, rec->batchactualindex[static_cast<std::size_t>(i)]);
        EXPECT_EQ(-1.0, rec->batchactualvalue[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(-1, rec->batchdeffileindex);
    EXPECT_EQ(0, rec->deffilebatch);
    EXPECT_EQ(0, rec->recording);
    EXPECT_TRUE(rec->deffilename.empty());
    EXPECT_EQ(0, rec->numberoffitparameters);
    for (double v : rec->fitparametervalues) EXPECT_EQ(-1.0, v);
    for (const std::string& s : rec->fitparameterstrings) EXPECT_TRUE(s.empty());
    EXPECT_EQ(0, rec->measurementindex);
    EXPECT_EQ(-1, rec->measurementkind);
    EXPECT_TRUE(rec->measurementfile.empty());
    EXPECT_EQ(0, rec->fixedparameter);
    EXPECT_TRUE(rec->fixedparameterline.empty());
}

// Passes the globals themselves as arguments, not the fixture's copies. An element that kept a
// reference or pointer to them would show the changes made further down.
TEST_F(ResultListElement, CopiesDoNotFollowTheGlobalsAfterwards) {
    auto rec = std::make_unique<SimulationRecord>();
    actie = requests_;
    wp = point_;
    // NW is no argument of the call: the element takes these settings from the global, so they
    // must be set before it.
    NW.layer = 3;
    InitialiseDataListElement(rec.get(), 1, actie, wp);

    // Turns the range around, moves the count on and changes the temperature, the file name and
    // the layer, so each kind of copied setting differs from what the element should still hold.
    actie[REQUEST_IV].start = -0.2;
    actie[REQUEST_IV].stop = 0.8;
    actie[REQUEST_IV].ndone = 5;
    wp.T = 200.0;
    wp.deffilename = "other.def";
    NW.layer = 0;

    EXPECT_EQ(0.8, rec->requests[REQUEST_IV].start);
    EXPECT_EQ(-0.2, rec->requests[REQUEST_IV].stop);
    EXPECT_EQ(0, rec->requests[REQUEST_IV].ndone);
    EXPECT_EQ(91, rec->requests[REQUEST_QE].npoints);
    EXPECT_EQ(310.0, rec->workpoint.T);
    EXPECT_EQ("cell.def", rec->workpoint.deffilename);
    EXPECT_EQ(3, rec->nwsettings.layer);
}

// Calls the formatting directly with given times, so it needs neither the fixture nor a fixed
// clock. Day, month and hour are written without a leading zero, minutes and seconds with one:
// midnight gives 0:00:00.
TEST(ResultTimeStamp, DayMonthYearAndTwoDigitMinutesAndSeconds) {
    const struct {
        ui::DateTime t;
        const char* text;
    } cases[] = {
        {{2018, 6, 5, 9, 7, 2}, "5-6-2018 at 9:07:02"},
        {{1999, 12, 31, 23, 59, 59}, "31-12-1999 at 23:59:59"},
        {{2024, 1, 1, 0, 0, 0}, "1-1-2024 at 0:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, ResultTimeStamp(c.t));
        // The longest text, with two digits in every place, is 31-12-1999 at 23:59:59, which is 22
        // characters and stays within the limit of 30.
        EXPECT_LE(ResultTimeStamp(c.t).size(), 30u);
    }
}

TEST_F(ResultListElement, ReleasingAFilledElementFreesEveryArray) {
    auto rec = std::make_unique<SimulationRecord>();
    InitialiseDataListElement(rec.get(), 1, requests_, point_);
    // Gives every array real storage first; on arrays that never held anything, the capacity check
    // after the release would prove nothing.
    for (auto array : AllArrays()) ((*rec).*array).assign(50, 1.5);
    rec->mesh.N = 120;
    rec->ivparameters.Voc = 0.61;

    FreeDataListElement(rec.get());
    for (auto array : AllArrays()) {
        EXPECT_TRUE(((*rec).*array).empty());
        // An empty array alone is not enough, since clear() on a vector keeps its storage.
        // Capacity 0 shows that the memory went too.
        EXPECT_EQ(0u, ((*rec).*array).capacity());
    }
    // Only the arrays go: the element, its mesh copy and its scalar results stay.
    EXPECT_EQ(120, rec->mesh.N);
    EXPECT_EQ(0.61, rec->ivparameters.Voc);
    EXPECT_EQ("5-6-2018 at 9:07:02", rec->starttime);

    // Releasing an element without arrays does nothing.
    FreeDataListElement(rec.get());
    EXPECT_TRUE(rec->qe.empty());
}

TEST_F(ResultListElement, ReinitialisedElementDropsItsArraysAndKeepsItsMesh) {
    // The curve fitter re-uses its element for every run.
    auto rec = std::make_unique<SimulationRecord>();
    InitialiseDataListElement(rec.get(), 1, requests_, point_);
    // Leaves traces of a first run in two arrays of different sweeps, a plot handle and the fit
    // count. The mesh size is set after the first initialisation, so the value 80 can survive only
    // if the second one leaves the mesh alone.
    rec->iv_as.assign(10, 0.1);
    rec->cfZphase.assign(10, 45.0);
    rec->ivplothandle = 12;
    rec->numberoffitparameters = 3;
    rec->mesh.N = 80;

    // Moves the clock on, so that the start time tells the second initialisation from the first.
    ui::SetFixedClock({2018, 6, 5, 10, 0, 9});
    InitialiseDataListElement(rec.get(), 1, requests_, point_);
    EXPECT_TRUE(rec->iv_as.empty());
    EXPECT_TRUE(rec->cfZphase.empty());
    EXPECT_EQ(-2, rec->ivplothandle);
    EXPECT_EQ(0, rec->numberoffitparameters);
    EXPECT_EQ(80, rec->mesh.N);
    EXPECT_EQ("5-6-2018 at 10:00:09", rec->starttime);
}

// Builds the list as an owning chain: first holds the head and each next holds the element after
// it, while last and added only point. Letting go of the head therefore has to release all 200.
TEST_F(ResultListElement, ListReleasesEveryElement) {
    std::unique_ptr<SimulationRecord> first;
    SimulationRecord* last = nullptr;
    for (int i = 1; i <= 200; ++i) {
        auto rec = std::make_unique<SimulationRecord>();
        InitialiseDataListElement(rec.get(), i, requests_, point_);
        rec->ivcurrent.assign(20, static_cast<double>(i));
        // The plain pointer must be taken before the move, after which rec is empty.
        SimulationRecord* added = rec.get();
        if (last == nullptr)
            first = std::move(rec);
        else
            last->next = std::move(rec);
        last = added;
    }
    int count = 0;
    for (const SimulationRecord* r = first.get(); r != nullptr; r = r->next.get()) ++count;
    EXPECT_EQ(200, count);
    // Has to be read before the reset below: last owns nothing and points at freed memory once the
    // chain is gone.
    EXPECT_EQ(200, last->simulationnumber);
    first.reset();  // every element and its arrays, checked by the leak checker
}

}  // namespace
