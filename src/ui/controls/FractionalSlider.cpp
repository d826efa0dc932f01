#include "ui/controls/FractionalSlider.h"

#include <algorithm>
#include <cmath>

FractionalSlider::FractionalSlider(QWidget *parent)
    : FractionalSlider(0, 0, 0, parent)
{}

FractionalSlider::FractionalSlider(double value, double minimum, double maximum, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
    , m_value(value)
    , m_minimum(minimum)
    , m_maximum(std::max(minimum, maximum))
{
    setFocusPolicy(Qt::StrongFocus);
    setSingleStep(1);
    setPageStep(10);
    syncHandle();
    connect(this, &QSlider::valueChanged, this, &FractionalSlider::handleMoved);
}

void FractionalSlider::setExactValue(double value)
{
    m_value = std::clamp(value, m_minimum, m_maximum);
    syncHandle();
}

void FractionalSlider::setExactRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    syncHandle();
}

namespace {

// The handle moves in ints. Limits far beyond any screen (a hostile config) are held here, where
// the conversion is defined and the range's span still fits an int; the exact values stay.
constexpr double handleLimit = 1e9;

int handleStep(double value)
{
    if (!(value > -handleLimit))
        return -static_cast<int>(handleLimit);
    return static_cast<int>(std::min(value, handleLimit));
}

} // namespace

void FractionalSlider::syncHandle()
{
    // The integer range covers the exact one, so the ends are reachable; a step past an exact
    // limit is clamped back onto it.
    m_syncing = true;
    setRange(handleStep(std::floor(m_minimum)), handleStep(std::ceil(m_maximum)));
    setValue(handleStep(std::round(std::clamp(m_value, m_minimum, m_maximum))));
    m_syncing = false;
}

void FractionalSlider::handleMoved(int position)
{
    if (m_syncing)
        return;
    m_value = std::clamp(static_cast<double>(position), m_minimum, m_maximum);
    emit valueEdited(m_value);
}
