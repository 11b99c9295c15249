// Setting up and releasing an element of the result list.
#include "model/result_list_element.h"

#include <array>
#include <initializer_list>
#include <vector>

#include "ui/files.h"
#include "ui/format.h"

namespace {

// Every result array of an element, in the order in which they are released.
using R = SimulationRecord;
// The length must equal the number of entries: with fewer entries the rest would be null member
// pointers, which FreeDataListElement would then dereference. A vector added to SimulationRecord
// has to be listed here too, or a reused element keeps its old contents.
constexpr std::array<std::vector<double> R::*, 41> kResultArrays = {&R::iv_as,
                                                                    &R::rec_v_as,
                                                                    &R::ivcurrent,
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
                                                                    &R::cvx,
                                                                    &R::cveps_eff_W,
                                                                    &R::cveps_eff_N,
                                                                    &R::cvepsilon,
                                                                    &R::cvnet_doping,
                                                                    &R::cvslopeMottSchottky,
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
                                                                    &R::recordas,
                                                                    &R::recordplot,
                                                                    &R::AS_as,
                                                                    &R::AS_plot,
                                                                    &R::AS_Et,
                                                                    &R::AS_Nt,
                                                                    &R::AS_deriv};

// Differs from the 0 that a newly constructed record holds in its plot handles, so a record counts
// as not plotted only after InitialiseDataListElement has run.
constexpr int kNotPlotted = -2;

}  // namespace

// Only minutes and seconds are padded: 9 h 7 min 2 s gives "9:07:02". Day, month and hour keep
// their natural width and the day comes first, so stamps do not sort by time when compared as
// text.
std::string ResultTimeStamp(const ui::DateTime& t) {
    return ui::Format("%s<%i-%i-%i at %i:%i[w2p0]:%i[w2p0]", t.day, t.month, t.year, t.hour, t.minute, t.second);
}

// Works in place on a new element or on one used before, which is why it writes empty values
// explicitly instead of relying on the member defaults. Several of those defaults are 0 where this
// routine needs -1 or -2. The element must exist; the pointer is used without a test.
void InitialiseDataListElement(SimulationRecord* rec, int number, const MeasurementRequests& requests,
                               const WorkPoint& wp) {
    rec->simulationnumber = number;

    // These are copies by value, so later changes to the caller's requests or working point do not
    // reach the record. The ndone counters are copied along with the requests, as the caller left
    // them.
    rec->workpoint = wp;
    rec->requests = requests;
    // Taken from the global NW and not from an argument, so the record keeps the settings in force
    // at the moment of this call.
    rec->nwsettings = NW;

    // On a new element the arrays are already empty and this changes nothing; on a reused one it
    // prevents results of the earlier calculation from showing up as results of this one.
    FreeDataListElement(rec);

    // Only the stored numbers are overwritten; no curve is taken off a plot here. A curve that is
    // still drawn must be removed before this call, because its handle is lost afterwards. A new
    // plot handle in SimulationRecord needs an entry in this list, or it stays at 0.
    for (int SimulationRecord::*handle : {&SimulationRecord::ASplothandle,
                                          &SimulationRecord::recordplothandle,
                                          &SimulationRecord::ivplothandle,
                                          &SimulationRecord::ivbulkplothandle,
                                          &SimulationRecord::recSRHplothandle,
                                          &SimulationRecord::recRadiativeplothandle,
                                          &SimulationRecord::recAugerplothandle,
                                          &SimulationRecord::ivleftcontactplothandle,
                                          &SimulationRecord::ivrightcontactplothandle,
                                          &SimulationRecord::ivifrplothandle,
                                          &SimulationRecord::TotalRecplothandle,
                                          &SimulationRecord::TotalGenplothandle,
                                          &SimulationRecord::cvcapplothandle,
                                          &SimulationRecord::cvconplothandle,
                                          &SimulationRecord::cvMottplothandle,
                                          &SimulationRecord::cvNplothandle,
                                          &SimulationRecord::cfcapplothandle,
                                          &SimulationRecord::cfconplothandle,
                                          &SimulationRecord::cfGomegaplothandle,
                                          &SimulationRecord::cfZplothandle,
                                          &SimulationRecord::qeplothandle})
        rec->*handle = kNotPlotted;

    rec->cvNcolour = 0;
    rec->cfcolour = 0;
    rec->qecolour = 0;

    rec->starttime = ResultTimeStamp(ui::Now());

    rec->numberofbatchparameters = 0;
    // Clears every slot of the fixed-size array, whatever the earlier count was, so no old
    // description remains behind the new count of 0.
    for (std::string& line : rec->batchparameterstrings) line.clear();
    // An index of -1 cannot be mistaken for a position, whereas the member default 0 could be. The
    // -1.0 in the values is an ordinary number, so numberofbatchparameters tells whether an entry
    // is in use.
    rec->batchactualindex.fill(-1);
    rec->batchactualvalue.fill(-1.0);
    rec->deffilebatch = 0;
    rec->deffilename.clear();
    // The member default is 0, so -1 has to be set even on a new element.
    rec->batchdeffileindex = -1;
    rec->recording = 0;
    rec->batchstepnumber = 0;
    rec->batchtotalnumberofsteps = 0;

    rec->numberoffitparameters = 0;
    rec->fitstepnumber = 0;
    rec->fittotalnumberofsteps = 0;
    // As with the batch values, -1.0 is a filler; numberoffitparameters says how many entries
    // count.
    rec->fitparametervalues.fill(-1.0);
    for (std::string& line : rec->fitparameterstrings) line.clear();
    rec->measurementindex = 0;
    // Here -1 stands for no measurement; the member default 0 would not say that.
    rec->measurementkind = -1;
    rec->measurementfile.clear();
    rec->fixedparameter = 0;
    rec->fixedparameterline.clear();
}

void FreeDataListElement(SimulationRecord* rec) {
    // Swapping with an empty temporary hands the old buffer to the temporary, which frees it at
    // the end of the statement. A plain clear() would empty the vector but keep its capacity, so a
    // long result list would go on holding the memory.
    for (std::vector<double> SimulationRecord::*array : kResultArrays) std::vector<double>().swap(rec->*array);
}
