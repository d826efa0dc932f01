#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the prompter and the settings window go: pure geometry in Qt coordinates, so that every
// case can be checked by its numbers. The windows ask these and apply the answers.
namespace PrompterPlacement {

// The smallest width the settings window offers; narrower, the control row overlaps.
constexpr double minimumWidth = 380;
constexpr double expandedMinimumHeight = 100;
constexpr double minimumMenuBarHeight = 24;
// Between the settings window and a prompter it is put beside.
constexpr int settingsGap = 12;

// The band at the top of a display that panels cover, at least minimumMenuBarHeight.
double menuBarHeight(const QRect &geometry, const QRect &availableGeometry);

// The prompter's frame hanging from the top edge of `screen`, centred and shifted by `xOffset`.
// Whatever the settings hold, the frame is whole pixels on `screen`: the width between
// minimumWidth and the display's (the display's wins when it is narrower), the height between
// expandedMinimumHeight and the display's, an offset that is no number counting as none.
// Unclamped, the offset may carry the frame off the display, though never beyond int.
QRect prompterFrame(const QRect &screen, double width, double height, double xOffset,
                    bool clampToScreen = true);

// How far the prompter may move off centre: to the screen's edges at `prompterWidth`, never
// less than 0. Without a known display, 500.
double maxXOffset(std::optional<int> screenWidth, double prompterWidth);

// The settings window's top-left for a window of `windowSize`: its top edge `prompterHeight`
// (the prompter's expanded height) below the top of `screen`, centred across it. When it does
// not fit below, beside the prompter's span (left, width), if given, on the side with more
// room, if it fits there. Never past the screen's edges; where nothing fits, it rises, under the
// prompter rather than out of sight.
QPoint settingsWindowPosition(const QRect &screen, const QSize &windowSize, double prompterHeight,
                              int prompterLeft = 0, int prompterWidth = 0);

} // namespace PrompterPlacement
