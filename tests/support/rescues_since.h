// The tries that each stage of the last tries rescued since a point of a test.
#pragma once

#include <array>
#include <cstddef>

#include "characteristics/last_tries.h"

namespace testsupport {

// Counts from its making: rescues(stage) is what that stage rescued since.
class RescuesSince {
public:
    long operator()(LastTry t) const {
        const auto i = static_cast<std::size_t>(t);
        return RescueCounts()[i] - before_[i];
    }

private:
    std::array<long, kLastTryCount> before_ = RescueCounts();
};

}  // namespace testsupport
