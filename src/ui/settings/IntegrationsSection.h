#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class AppSettings;
class ObsidianIntegration;
class QLabel;
class QPushButton;
class SourceManager;
class StatusDot;
class ToggleSwitch;

// "Enabled Integrations": the clipboard (always on) and the note app, with the state of its
// plugin and a button to put the plugin back.
class IntegrationsSection : public QWidget
{
    Q_OBJECT

public:
    IntegrationsSection(AppSettings &settings, SourceManager *sourceManager,
                        ObsidianIntegration &obsidian, QWidget *parent = nullptr);

    // Reloads the switch from the settings.
    void refresh();
    void updateObsidianStatus();

signals:
    // The user switched the note app on or off; the source manager already knows.
    void obsidianSwitched(bool on);
    // An installation of the companion plugin ended, well or not.
    void obsidianPluginInstalled(bool success);

private:
    void obsidianToggleChanged(bool on);
    void reinstallObsidianPlugin();
    void installObsidianPlugin(const QString &successTitle);

    AppSettings &m_settings;
    QPointer<SourceManager> m_sourceManager;
    ObsidianIntegration &m_obsidian;
    ToggleSwitch *m_clipboardToggle = nullptr;
    ToggleSwitch *m_obsidianToggle = nullptr;
    QPushButton *m_obsidianConfigButton = nullptr;
    QWidget *m_obsidianStatusRow = nullptr;
    StatusDot *m_obsidianStatusDot = nullptr;
    QLabel *m_obsidianStatusLabel = nullptr;
};
