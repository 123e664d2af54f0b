#pragma once
// The pause before the featured reward is asked for again after a failed answer: half a second
// after the first failure, doubling with each further one, never more than a minute, so that a
// service that is down is not asked twice a second for the whole run.
#include <algorithm>

namespace Obrin::QELWorld {

struct FeaturedRewardRetry {
    static constexpr float FIRST_DELAY = 0.5f;
    static constexpr float MAX_DELAY = 60;

    // pFailures: failed answers in a row, 1 for the first.
    static constexpr float Delay(int pFailures) {
        float delay = FIRST_DELAY;
        for (int i = 1; i < pFailures && delay < MAX_DELAY; ++i) delay *= 2;
        return std::min(delay, MAX_DELAY);
    }
};

}  // namespace Obrin::QELWorld
