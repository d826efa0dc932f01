#pragma once

#include <QColor>

// The named system colours in their dark-appearance values, which the prompter's dark surface
// is designed with.
namespace SystemColors {

inline QColor green()
{
    return QColor(48, 209, 88);
}
inline QColor orange()
{
    return QColor(255, 159, 10);
}
inline QColor yellow()
{
    return QColor(255, 214, 10);
}
inline QColor red()
{
    return QColor(255, 69, 58);
}
inline QColor blue()
{
    return QColor(10, 132, 255);
}

} // namespace SystemColors
