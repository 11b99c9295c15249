// Measured I-V, C-V, C-f and QE files: the input read as each of the four kinds.
#include <cstdint>
#include <string>

#include "fitting/measurements.h"
#include "fuzz/fuzz_support.h"
#include "model/measurement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start(0);  // the reader fills the target's own records (and the panels)
    const std::string input = fuzz::WriteInput("measurements", "input.dat", data, size);
    for (int type = 0; type < 4; ++type) {
        Measurement m;
        ConstructMeasurementListItem(input, &m, 5, type);
    }
    return 0;
}
