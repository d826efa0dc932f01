#pragma once

#include "voice/FollowView.h"

class ReadingPace;
class ScriptView;

// The prompter's script view as the voice follower sees it: characters of its document placed
// at the reading line that auto-scroll's pace uses.
class PrompterFollowView final : public FollowView
{
public:
    // Neither is owned; both must outlive this.
    PrompterFollowView(const ScriptView &view, const ReadingPace &pace);

    double scrollPosition() const override;
    // Within the scroll range: the text never follows past its end.
    double scrollPositionFor(int position) const override;
    int positionAtReadingLine() const override;

private:
    const ScriptView &m_view;
    const ReadingPace &m_pace;
};
