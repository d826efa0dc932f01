#pragma once

#include <QRect>

#include <memory>
#include <utility>

class AppSettings;
class ConfigWindow;
class PrompterWindow;
class ScreenManager;
class SourceManager;

// The settings window beside the prompter: makes it (with the Apple Notes listing it offers),
// opens it above the prompter where the prompter leaves it seen, and keeps it clear of the
// prompter as that changes. The owner connects the window's signals.
class ConfigWindowPresenter
{
public:
    ConfigWindowPresenter(AppSettings &settings, SourceManager *sourceManager,
                          ScreenManager &screenManager, PrompterWindow &prompter);
    ~ConfigWindowPresenter();

    ConfigWindow &window() const { return *m_window; }

    // Reloads, stacks, places and shows the window and starts its periodic refresh.
    void show();
    // Places the window where the prompter leaves it seen (on opening, new screens).
    void reposition();
    // After a change of the prompter: moves the window only if the prompter now reaches over it.
    void keepClear();

private:
    void stackAbovePrompter();
    // The area of the prompter's screen and the prompter's expanded frame.
    std::pair<QRect, QRect> surroundings() const;

    ScreenManager &m_screenManager;
    PrompterWindow &m_prompter;
    std::unique_ptr<ConfigWindow> m_window;
};
