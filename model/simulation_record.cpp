// The measurement requests and the result list.
#include "model/simulation_record.h"

MeasurementRequests actie{};
std::unique_ptr<SimulationRecord> pointer_naar_eerste;
SimulationRecord* pointer_naar_huidige = nullptr;
std::unique_ptr<SimulationRecord> pointer_naar_curvefit_datalist;

SimulationRecord::~SimulationRecord() {
    // Each step detaches the successor before the old record is destroyed; default destruction
    // would recurse once per record and could exhaust the stack.
    std::unique_ptr<SimulationRecord> rest = std::move(next);
    while (rest) rest = std::move(rest->next);
}
