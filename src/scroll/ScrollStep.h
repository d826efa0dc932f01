#pragma once

#include <optional>

// What both engines do with each frame's distance: gather it, and once 0.1 point or more has
// come together hand all of it out as one step, fractions kept (negative: toward the end of the
// text). Smaller amounts wait in `remainder` for the next frames.
inline std::optional<double> takeScrollStep(double &remainder, double distance)
{
    constexpr double minimumStep = 0.1;
    remainder += distance;
    if (remainder < minimumStep)
        return std::nullopt;
    const double step = -remainder;
    remainder = 0.0;
    return step;
}
