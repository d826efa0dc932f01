#include "ui/WindowPresenter.h"

#include "support/Wait.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Counts the hides a window goes through.
struct HideCounter : QObject
{
    int hides = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        hides += event->type() == QEvent::Hide ? 1 : 0;
        return false;
    }
};

} // namespace

TEST(WindowPresenter, BringsBackAWindowTheWindowManagerHidOnlyThen)
{
    const struct
    {
        const char *name;
        bool shownBefore;
        bool iconified;
        int hides; // an iconified window is mapped again in place, never withdrawn
    } cases[] = {
        {"never shown", false, false, 0},
        {"shown", true, false, 0},
        {"iconified", true, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(200, 100);
        if (c.shownBefore) {
            window.show();
            ASSERT_TRUE(testwait::until([&] { return window.windowHandle()->isExposed(); }));
        }
        if (c.iconified) {
            window.setWindowState(Qt::WindowMinimized);
            ASSERT_TRUE(testwait::until([&] { return window.isMinimized(); }));
            EXPECT_TRUE(WindowPresenter::isHiddenByWindowManager(&window));
        }
        HideCounter counter;
        window.installEventFilter(&counter);
        WindowPresenter::present(&window);
        EXPECT_EQ(counter.hides, c.hides);
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.isMinimized());
        EXPECT_TRUE(testwait::until([&] { return window.windowHandle()->isExposed(); }));
        EXPECT_FALSE(WindowPresenter::isHiddenByWindowManager(&window));
        window.removeEventFilter(&counter);
    }
    EXPECT_FALSE(WindowPresenter::isHiddenByWindowManager(nullptr));
    WindowPresenter::present(nullptr);
}
