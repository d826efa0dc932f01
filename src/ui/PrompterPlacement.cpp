#include "ui/PrompterPlacement.h"

#include <algorithm>
#include <cmath>

namespace PrompterPlacement {

namespace {

// `value` brought into [low, high], NaN counting as low; `high` wins when the two cross (a
// display narrower than the minimum width).
double bounded(double value, double low, double high)
{
    if (!(value >= low))
        value = low;
    return std::min(value, high);
}

QRect roundedRect(double x, double y, double w, double h)
{
    return {int(std::lround(x)), int(std::lround(y)), int(std::lround(w)), int(std::lround(h))};
}

} // namespace

double menuBarHeight(const QRect &geometry, const QRect &availableGeometry)
{
    return std::max<double>(availableGeometry.top() - geometry.top(), minimumMenuBarHeight);
}

QRect prompterFrame(const QRect &screen, double width, double height, double xOffset,
                    bool clampToScreen)
{
    // The settings file takes any number. A window larger than its display may never be mapped
    // (or, a billion points wide, not even allocated), and a number beyond int has no defined
    // rounding: the frame is computed from bounded values.
    const double w = bounded(width, minimumWidth, screen.width());
    const double h = bounded(height, expandedMinimumHeight, screen.height());
    // Beyond a display and a window's width an offset only pushes the window further away.
    const double reach = screen.width() + w;
    const double dx = std::isfinite(xOffset) ? std::clamp(xOffset, -reach, reach) : 0.0;
    double x = screen.left() + (screen.width() - w) * 0.5 + dx;
    if (clampToScreen)
        x = std::max<double>(screen.left(), std::min(x, screen.left() + screen.width() - w));
    return roundedRect(x, screen.top(), w, h);
}

double maxXOffset(std::optional<int> screenWidth, double prompterWidth)
{
    if (!screenWidth)
        return 500;
    return std::max(0.0, (*screenWidth - prompterWidth) * 0.5);
}

QPoint settingsWindowPosition(const QRect &screen, const QSize &windowSize, double prompterHeight,
                              int prompterLeft, int prompterWidth)
{
    int x = screen.left() + (screen.width() - windowSize.width()) / 2;
    const double below = std::isfinite(prompterHeight)
                             ? std::clamp(prompterHeight, 0.0, double(screen.height()))
                             : 0.0;
    int y = screen.top() + static_cast<int>(std::lround(below));
    if (y + windowSize.height() > screen.bottom() + 1 && prompterWidth > 0) {
        // No room below a tall prompter, which stays above every window: beside it.
        const int roomLeft = prompterLeft - screen.left();
        const int roomRight = screen.right() + 1 - (prompterLeft + prompterWidth);
        if (std::max(roomLeft, roomRight) >= windowSize.width() + settingsGap) {
            x = roomRight >= roomLeft ? prompterLeft + prompterWidth + settingsGap
                                      : prompterLeft - settingsGap - windowSize.width();
            y = screen.top();
        }
    }
    // With the controls out of reach past an edge, the window stays on the screen.
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - windowSize.width()));
    y = std::max(screen.top(), std::min(y, screen.bottom() + 1 - windowSize.height()));
    return {x, y};
}

} // namespace PrompterPlacement
