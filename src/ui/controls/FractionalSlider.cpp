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

void FractionalSlider::syncHandle()
{
    // The integer range covers the exact one, so the ends are reachable; a step past an exact
    // limit is clamped back onto it.
    m_syncing = true;
    setRange(static_cast<int>(std::floor(m_minimum)), static_cast<int>(std::ceil(m_maximum)));
    setValue(static_cast<int>(std::lround(std::clamp(m_value, m_minimum, m_maximum))));
    m_syncing = false;
}

void FractionalSlider::handleMoved(int position)
{
    if (m_syncing)
        return;
    m_value = std::clamp(static_cast<double>(position), m_minimum, m_maximum);
    emit valueEdited(m_value);
}
