#include "ui/settings/IntegrationsSection.h"

#include "settings/AppSettings.h"
#include "sources/obsidian/ObsidianIntegration.h"
#include "sources/SourceManager.h"
#include "ui/ApplicationIcon.h"
#include "ui/controls/StatusDot.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/settings/SettingsAlert.h"
#include "ui/settings/SettingsRows.h"
#include "ui/SystemColors.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace SettingsRows;

IntegrationsSection::IntegrationsSection(AppSettings &settings, SourceManager *sourceManager,
                                         ObsidianIntegration &obsidian, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_sourceManager(sourceManager)
    , m_obsidian(obsidian)
{
    setFixedWidth(columnWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    QWidget *clipboardRow = makeRow(8);
    QLabel *clipboardIcon =
        Theme::makeLabel(QStringLiteral("📋"), Theme::systemFont(16), Theme::label());
    clipboardIcon->setFixedWidth(20);
    rowLayout(clipboardRow)->addWidget(clipboardIcon);
    rowLayout(clipboardRow)
        ->addWidget(
            Theme::makeLabel(QStringLiteral("Clipboard"), Theme::systemFont(13), Theme::label()));
    rowLayout(clipboardRow)->addStretch(1);
    m_clipboardToggle = new ToggleSwitch;
    m_clipboardToggle->setObjectName(QStringLiteral("config_clipboardToggle"));
    m_clipboardToggle->setChecked(true);
    m_clipboardToggle->setLocked(true);
    rowLayout(clipboardRow)->addWidget(m_clipboardToggle);
    layout->addWidget(clipboardRow);

    QWidget *obsidianRow = makeRow(8);
    const std::optional<QString> appPath = m_obsidian.appPath();
    const QIcon icon = appPath ? ApplicationIcon::forApplicationPath(*appPath) : QIcon();
    if (!icon.isNull()) {
        auto *image = new QLabel;
        image->setObjectName(QStringLiteral("config_obsidianIcon"));
        image->setFixedSize(20, 20);
        image->setPixmap(icon.pixmap(QSize(20, 20), devicePixelRatioF()));
        image->setScaledContents(true);
        rowLayout(obsidianRow)->addWidget(image);
    } else {
        QLabel *fallback =
            Theme::makeLabel(QStringLiteral("📄"), Theme::systemFont(16), Theme::label());
        fallback->setFixedWidth(20);
        rowLayout(obsidianRow)->addWidget(fallback);
    }
    rowLayout(obsidianRow)
        ->addWidget(
            Theme::makeLabel(QStringLiteral("Obsidian"), Theme::systemFont(13), Theme::label()));
    rowLayout(obsidianRow)->addStretch(1);
    m_obsidianToggle = new ToggleSwitch;
    m_obsidianToggle->setObjectName(QStringLiteral("config_obsidianToggle"));
    m_obsidianToggle->setChecked(m_settings.enabledSourceTypes.contains(SourceType::obsidian));
    connect(m_obsidianToggle, &ToggleSwitch::clicked, this,
            &IntegrationsSection::obsidianToggleChanged);
    rowLayout(obsidianRow)->addWidget(m_obsidianToggle);
    layout->addWidget(obsidianRow);

    m_obsidianStatusRow = makeRow(8);
    m_obsidianStatusRow->setObjectName(QStringLiteral("config_obsidianStatusRow"));
    auto *dotBox = new QWidget;
    dotBox->setFixedSize(20, 8);
    auto *dotLayout = new QHBoxLayout(dotBox);
    dotLayout->setContentsMargins(0, 0, 0, 0);
    m_obsidianStatusDot = new StatusDot(8);
    m_obsidianStatusDot->setObjectName(QStringLiteral("config_obsidianStatusDot"));
    dotLayout->addWidget(m_obsidianStatusDot, 0, Qt::AlignCenter);
    rowLayout(m_obsidianStatusRow)->addWidget(dotBox, 0, Qt::AlignVCenter);
    m_obsidianStatusLabel =
        Theme::makeLabel(QString(), Theme::systemFont(11), Theme::secondaryLabel());
    m_obsidianStatusLabel->setObjectName(QStringLiteral("config_obsidianStatusLabel"));
    rowLayout(m_obsidianStatusRow)->addWidget(m_obsidianStatusLabel, 0, Qt::AlignVCenter);
    rowLayout(m_obsidianStatusRow)->addStretch(1);
    m_obsidianConfigButton =
        makeSmallButton(QStringLiteral("Reinstall Plugin"), "config_obsidianConfigButton");
    connect(m_obsidianConfigButton, &QPushButton::clicked, this,
            &IntegrationsSection::reinstallObsidianPlugin);
    rowLayout(m_obsidianStatusRow)->addWidget(m_obsidianConfigButton, 0, Qt::AlignVCenter);
    layout->addWidget(m_obsidianStatusRow);

    updateObsidianStatus();
}

void IntegrationsSection::refresh()
{
    m_obsidianToggle->setChecked(m_settings.enabledSourceTypes.contains(SourceType::obsidian));
    updateObsidianStatus();
}

void IntegrationsSection::updateObsidianStatus()
{
    const bool enabled = m_settings.enabledSourceTypes.contains(SourceType::obsidian);
    m_obsidianStatusRow->setVisible(enabled);
    m_obsidianConfigButton->setVisible(enabled);
    if (!enabled) {
        m_obsidianStatusLabel->clear();
        return;
    }
    if (!m_obsidian.isPluginInstalled()) {
        m_obsidianStatusDot->setColor(SystemColors::orange());
        m_obsidianStatusLabel->setText(QStringLiteral("Plugin not found"));
    } else if (m_obsidian.isPluginEnabled()) {
        m_obsidianStatusDot->setColor(SystemColors::green());
        m_obsidianStatusLabel->setText(QStringLiteral("Plugin active"));
    } else {
        m_obsidianStatusDot->setColor(SystemColors::orange());
        m_obsidianStatusLabel->setText(QStringLiteral("Disabled in Obsidian"));
    }
}

void IntegrationsSection::reinstallObsidianPlugin()
{
    installObsidianPlugin(QStringLiteral("Plugin Reinstalled"));
}

void IntegrationsSection::installObsidianPlugin(const QString &successTitle)
{
    const PluginInstallResult result = m_obsidian.installPlugin();
    emit obsidianPluginInstalled(result.success);
    QIcon icon;
    if (result.success) {
        if (const std::optional<QString> path = m_obsidian.appPath())
            icon = ApplicationIcon::forApplicationPath(*path);
    }
    SettingsAlert::show(window(),
                        result.success ? successTitle : QStringLiteral("Installation Failed"),
                        result.message, !result.success, icon);
    updateObsidianStatus();
}

void IntegrationsSection::obsidianToggleChanged(bool on)
{
    if (m_sourceManager)
        m_sourceManager->setSourceEnabled(SourceType::obsidian, on);
    updateObsidianStatus();
    emit obsidianSwitched(on);
    // The plugin is put in place the first time the integration is switched on: an
    // installation, not a reinstallation.
    if (on && !m_obsidian.isPluginInstalled())
        installObsidianPlugin(QStringLiteral("Plugin Installed"));
}
