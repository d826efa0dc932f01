#pragma once

// Repeated measurements of one quantity, reported as min / median / max.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

struct Spread
{
    std::vector<double> values;

    void add(double value) { values.push_back(value); }

    // min(), median() and max() are 0 without values.
    double min() const
    {
        return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    }
    double max() const
    {
        return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    }
    double median() const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n == 0 ? 0 : n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }

    // "min / median / max", each value times `scale`; "-" without values.
    std::string format(int decimals, double scale = 1, const char *separator = " / ") const
    {
        if (values.empty())
            return "-";
        char text[128];
        std::snprintf(text, sizeof text, "%.*f%s%.*f%s%.*f", decimals, min() * scale, separator,
                      decimals, median() * scale, separator, decimals, max() * scale);
        return text;
    }
};
