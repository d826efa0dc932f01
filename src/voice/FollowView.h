#pragma once

// What the voice follower asks of the text on screen, in points of the scroll position (the
// distance from the document's top to the view's top).
class FollowView
{
public:
    virtual ~FollowView() = default;

    virtual double scrollPosition() const = 0;
    // The scroll position that puts the character at `position` of the document at the reading
    // line, part of the way down its line as far as it stands along it, so that a line read
    // from start to end passes the reading line smoothly.
    virtual double scrollPositionFor(int position) const = 0;
    // The document's first character at or below the reading line now.
    virtual int positionAtReadingLine() const = 0;
};
