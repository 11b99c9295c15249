/*
 * Tallies rescued tries in one process-wide array, indexed by the stage's enum value.
 */
#include "characteristics/last_tries.h"

namespace {

std::array<long, kLastTryCount> rescues{};

}  // namespace

void CountRescue(LastTry stage) { ++rescues[static_cast<std::size_t>(stage)]; }

std::array<long, kLastTryCount> RescueCounts() { return rescues; }
