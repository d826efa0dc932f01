#pragma once

#include "settings/SettingsTypes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

// The one record of user preferences, persisted as config.json in the support folder.
// Owners read and change the fields directly and call save() after a change that must persist;
// there is no change notification.
class AppSettings
{
public:
    // Sets the defaults, then loads config.json (writing the defaults when there is none).
    AppSettings();
    // Loads from and saves to `testConfigPath` instead of the standard location.
    explicit AppSettings(const QString &testConfigPath);

    AppSettings(const AppSettings &) = delete;
    AppSettings &operator=(const AppSettings &) = delete;

    QString notePath;
    double fontSize = 16;
    double width = 450;
    double height = 256;
    double xOffset = 0;
    double scrollSpeed = 0;
    double lastNonZeroScrollSpeed = 2;
    bool autoScrollEnabled = false;
    ScrollRate scrollRate = ScrollRate::medium;
    bool hasCompletedOnboarding = false;
    SourceType activeSourceType = SourceType::clipboard;
    std::optional<AppleNotesConfiguration> appleNotesConfig;
    std::set<SourceType> enabledSourceTypes{SourceType::clipboard};
    std::optional<QByteArray> obsidianBookmarkData;
    std::optional<std::uint32_t> preferredDisplayID;
    SourceMode sourceMode = SourceMode::file;
    QString clipboardContent;
    std::optional<QString> testConfigURL;

    // About what the medium rate at speed 2 gives for prose at the default font and width.
    static constexpr int defaultWordsPerMinute = 100;

    // Appended to the file after the keys above; a file without them keeps the rate-based speed.
    // Whether auto-scroll keeps a pace in words per minute instead of the rate and speed above.
    bool paceInWordsPerMinute = false;
    int wordsPerMinute = defaultWordsPerMinute;
    // Ctrl+Shift+Super+Up / Down and Ctrl + horizontal wheel from any application.
    bool paceShortcutsEnabled = true;
    bool paceWheelEnabled = true;
    // Page Down / Page Up and B / period from every application, for presenter remotes and
    // pedals. Off unless asked for: while held, those keys reach no other program.
    bool presenterRemoteEnabled = false;
    // Ctrl+Shift+Super+Right / Left / Home (next and previous section, back to the start) from
    // any application.
    bool sectionShortcutsEnabled = true;
    // 3, 2, 1 in the prompter before auto-scroll starts.
    bool countdownEnabled = false;
    // A faint marker across the script at the reading line.
    bool readingLineShown = false;
    // Whether the prompter follows the speaker's voice (the microphone is open while it does),
    // the input it listens to (a sound server's device id; empty: the default one) and the
    // speech model's folder (empty: the installed English model).
    bool followVoice = false;
    QString voiceInputDevice;
    QString voiceModelFolder;

    static constexpr double maxScrollSpeed = 5;
    static constexpr int minWordsPerMinute = 60;
    static constexpr int maxWordsPerMinute = 250;
    static constexpr int wordsPerMinuteStep = 5;
    // The nearest pace in range on the steps' grid; a value that is no number gives the default.
    static int validWordsPerMinute(double wordsPerMinute);

    void save();

    // Clipboard can never be switched off; anything else is added or removed and saved.
    void setSourceEnabled(SourceType type, bool enabled);

    // The enabled sources in the order they are offered (availableSources).
    std::vector<SourceType> getEnabledSources() const;

    // The standard location of config.json (its folder is created on the way).
    static QString standardConfigPath();
    static QString defaultNotePath();

    // The file's JSON text for the current values, keys in their fixed order.
    QByteArray encode() const;

private:
    void loadSettings();
    QString configPath() const;

    // config.json could be neither read nor moved aside: it is never overwritten then.
    bool m_keepUnreadableFile = false;
};
