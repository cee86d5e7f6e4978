#pragma once

#include <vector>

namespace zvui
{
    // The value at rank round ((n - 1) x p) of the sorted values (p in 0..1);
    // -30 for an empty list. Takes its own copy, so the caller's order stays.
    float percentile (std::vector<float> values, float p);

    // Centred moving average with half-width h: each point is the mean of the
    // points within h of it, the window shrinking at both ends.
    std::vector<float> movingAverage (const std::vector<float>& values, int h);
}
