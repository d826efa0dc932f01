#pragma once

#include "settings/SettingsTypes.h"
#include "sources/obsidian/ObsidianIntegration.h"

#include <QIcon>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppSettings;
class IntegrationToggleView;
class PermissionManager;
class PermissionStatusView;
class QLabel;
class QPushButton;
class SourceManager;

// The first-run window: starts from the clipboard alone, offers the accessibility permission and
// the note-app integration, and ends with "Get Started".
class OnboardingWindow : public QWidget
{
    Q_OBJECT

public:
    // The application's icon for its path; a null icon means none.
    using AppIconLookup = std::function<QIcon(const QString &)>;

    // Without `appIcon`, the desktop's icon for the application.
    OnboardingWindow(PermissionManager &permissionManager, AppSettings &settings,
                     SourceManager *sourceManager, ObsidianIntegration &obsidian,
                     AppIconLookup appIcon = {}, QWidget *parent = nullptr);
    ~OnboardingWindow() override;

    // The sheet shown last (tests read and dismiss it).
    QMessageBox *currentSheet() const { return m_sheet; }

signals:
    // "Get Started", after the flag is saved, with the permission and the integration as they
    // stand. An owner that releases the window here does so with deleteLater().
    void onComplete(bool accessibilityGranted, bool obsidianEnabled);
    // For an owner that offers skipping; the window itself never emits it.
    void onSkip();
    // The user switched a source's integration on or off.
    void sourceSwitched(SourceType type, bool on);
    // An installation of the companion plugin ended, well or not.
    void obsidianPluginInstalled(bool success);

protected:
    void changeEvent(QEvent *event) override;

private:
    void setupUI();
    QLabel *createSectionLabel(const QString &text);
    QWidget *createIntegrationsSection();
    void toggleObsidian(bool enabled);
    void updateIntegrationStatuses();
    void setupPermissionObserver();
    void continueClicked();
    QString obsidianStatusText(bool on) const;
    // A window-modal message; `obsidianIcon` shows the note app's icon on a success.
    void showSheet(const QString &message, const QString &informativeText, bool success,
                   bool obsidianIcon = true);

    PermissionManager &m_permissionManager;
    AppSettings &m_settings;
    QPointer<SourceManager> m_sourceManager;
    ObsidianIntegration &m_obsidian;
    AppIconLookup m_appIcon;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    PermissionStatusView *m_accessibilityStatusView = nullptr;
    QMap<SourceType, IntegrationToggleView *> m_integrationToggles;
    QPushButton *m_continueButton = nullptr;
    QPointer<QMessageBox> m_sheet;
};
