// Setting up and releasing an element of the result list.
#pragma once

#include <string>

#include "model/simulation_record.h"
#include "ui/files.h"

// Gives an element its starting values: the simulation number, copies of the requests, of the
// working point and of the N(W) settings `NW`, no result arrays (arrays it still held are
// released), every plot handle -2, colours 0, the present date and time as its time stamp, and
// empty batch and curve-fitting descriptions. The link to the next element, the mesh copy and
// the scalar results are left as they are.
void InitialiseDataListElement(SimulationRecord* rec, int number, const MeasurementRequests& requests,
                               const WorkPoint& wp);

// Releases every result array of the element; the element itself and its link stay.
void FreeDataListElement(SimulationRecord* rec);

// The time stamp of an element made at `t`: day-month-year " at " hours:minutes:seconds, the
// minutes and seconds with two digits ("5-6-2018 at 9:07:02").
std::string ResultTimeStamp(const ui::DateTime& t);
