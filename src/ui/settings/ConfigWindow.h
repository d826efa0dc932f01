#pragma once

#include "settings/SettingsTypes.h"
#include "sources/ContentSourceError.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppSettings;
class FractionalSlider;
class PermissionManager;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class ScreenManager;
class SourceManager;
class ToggleSwitch;

// The result of listing the notes of Apple Notes: the notes in their order, or why not.
struct NoteListing
{
    std::vector<AppleNotesConfiguration> notes;
    std::optional<ContentSourceError> error;
};

// The settings window: every setting in one dark column, written into the shared settings and
// saved at once; the owner hears of each change through the two signals and lets the prompter
// follow. Created once, shown and hidden many times; closing only hides it.
class ConfigWindow : public QWidget
{
    Q_OBJECT

public:
    // Lists the notes and calls back once, on the main thread (the listing may take seconds).
    using NoteLister = std::function<void(std::function<void(NoteListing)>)>;

    static constexpr int refreshIntervalMs = 2000;
    static constexpr int columnWidth = 280;
    // A position this close to the centre (either way) is the centre.
    static constexpr int centreSnapDistance = 20;

    ConfigWindow(AppSettings &settings, SourceManager *sourceManager, QWidget *parent = nullptr);
    ~ConfigWindow() override;

    // Set by the owner after creation; without one the display list holds only "Auto".
    void setScreenManager(ScreenManager *screenManager);
    // Where "Select Note..." gets its notes; without one the button reports that none are found.
    NoteLister noteLister;
    // Opens the system's automation privacy settings when listing is refused.
    std::function<void()> openAutomationPreferences;

    // Reloads every control from the settings; saves nothing and reports nothing.
    void refreshUI();
    void startPeriodicRefresh();
    void stopPeriodicRefresh();
    bool isRefreshing() const;
    // Relists the displays; the owner calls it on every change of the arrangement.
    void rebuildScreenPopup();
    void updateAccessibilityStatus();
    void updateObsidianStatus();
    void rebuildSourcePopup();
    void updateSourceConfigVisibility();

    // Puts the window's top edge `prompterHeight` (the prompter's expanded height) below the top
    // of `screenGeometry` (Qt coordinates), centred across it, and never past the screen's edges.
    // When it does not fit below, it goes beside the prompter's span (left, width), if given.
    void placeBelowPrompter(const QRect &screenGeometry, double prompterHeight,
                            int prompterLeft = 0, int prompterWidth = 0);

    // How far the prompter may move off centre: to the screen edge at the stored width.
    double computeMaxXOffset() const;

    static QString offsetText(double xOffset);

signals:
    void onSettingsChanged();
    void onSourceChanged(SourceType type);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupUI();
    QWidget *createSectionHeader(const QString &title);
    QWidget *createSeparator();
    FractionalSlider *createSlider(double initial, double minimum, double maximum,
                                   const char *name);
    QWidget *createSliderRow(const QString &label, const QString &value, QLabel **valueLabel,
                             bool fixedWidth = true);
    QComboBox *createTickFactorPopup();
    QWidget *createShortcutsGrid();
    QWidget *createIntegrationsSection();
    QWidget *createSourceSection();
    QWidget *createAccessibilitySection();

    void updateScrollRateSelection(ScrollRate rate);
    void updateValueLabels();
    void updateXOffsetLabel();
    void updatePositionSliderLimits();

    void configChanged();
    void screenSelectionChanged();
    void obsidianToggleChanged(bool on);
    void reinstallObsidianPlugin();
    void showNoteName(const QString &name);
    void sourceTypeChanged();
    void selectNote();
    void showNoteList(const NoteListing &listing);
    void showNoteSelectionSheet(const std::vector<AppleNotesConfiguration> &notes);
    void fixAccessibility();
    void showAlert(const QString &message, const QString &informative, bool warning,
                   const QIcon &icon = {});

    AppSettings &m_settings;
    QPointer<SourceManager> m_sourceManager;
    QPointer<ScreenManager> m_screenManager;
    PermissionManager *m_permissionManager;

    FractionalSlider *m_widthSlider = nullptr;
    FractionalSlider *m_heightSlider = nullptr;
    FractionalSlider *m_fontSlider = nullptr;
    FractionalSlider *m_xOffsetSlider = nullptr;
    QComboBox *m_tickFactorPopup = nullptr;
    QLabel *m_widthValueLabel = nullptr;
    QLabel *m_heightValueLabel = nullptr;
    QLabel *m_fontValueLabel = nullptr;
    QLabel *m_xOffsetLabel = nullptr;
    ToggleSwitch *m_clipboardToggle = nullptr;
    ToggleSwitch *m_obsidianToggle = nullptr;
    QPushButton *m_obsidianConfigButton = nullptr;
    QWidget *m_obsidianStatusRow = nullptr;
    QWidget *m_obsidianStatusDot = nullptr;
    QLabel *m_obsidianStatusLabel = nullptr;
    QComboBox *m_sourcePopup = nullptr;
    QWidget *m_sourceConfigContainer = nullptr;
    QLabel *m_noteNameField = nullptr;
    QPushButton *m_selectNoteButton = nullptr;
    QComboBox *m_screenPopup = nullptr;
    QWidget *m_accessibilityDot = nullptr;
    QLabel *m_accessibilityLabel = nullptr;
    QPushButton *m_accessibilityFixButton = nullptr;
    QTimer *m_refreshTimer = nullptr;
};
