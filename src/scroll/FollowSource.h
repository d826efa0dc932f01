#pragma once

// What sets auto-scroll's speed while the prompter follows something else than a set pace (the
// speaker's voice): the speed that brings the text to where it should be, asked again after
// every step and whenever the source says its target moved. 0 holds the text.
class FollowSource
{
public:
    virtual ~FollowSource() = default;

    virtual double followSpeed() const = 0;
};
