#include "ui/settings/AccessibilitySection.h"

#include "ui/controls/StatusDot.h"
#include "ui/PermissionManager.h"
#include "ui/settings/SettingsAlert.h"
#include "ui/settings/SettingsRows.h"
#include "ui/SystemColors.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace SettingsRows;

AccessibilitySection::AccessibilitySection(QWidget *parent)
    : QWidget(parent)
    , m_permissionManager(new PermissionManager(this))
{
    setFixedWidth(columnWidth);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_accessibilityDot = new StatusDot(10);
    m_accessibilityDot->setObjectName(QStringLiteral("config_accessibilityDot"));
    layout->addWidget(m_accessibilityDot, 0, Qt::AlignVCenter);
    m_accessibilityLabel =
        Theme::makeLabel(QStringLiteral("Accessibility"), Theme::systemFont(13), Theme::label());
    m_accessibilityLabel->setObjectName(QStringLiteral("config_accessibilityLabel"));
    layout->addWidget(m_accessibilityLabel, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    m_accessibilityFixButton =
        makeSmallButton(QStringLiteral("Try Again"), "config_accessibilityFixButton");
    connect(m_accessibilityFixButton, &QPushButton::clicked, this, &AccessibilitySection::tryAgain);
    layout->addWidget(m_accessibilityFixButton, 0, Qt::AlignVCenter);
    updateAccessibilityStatus();
}

void AccessibilitySection::tryAgain()
{
    const QString outcome = m_permissionManager->resetAndRequestAccessibility();
    updateAccessibilityStatus();
    SettingsAlert::show(window(), QStringLiteral("Accessibility"), outcome,
                        !PermissionManager::isTrusted() || !PermissionManager::gesturesHeld());
}

void AccessibilitySection::updateAccessibilityStatus()
{
    // On X11 the session allows the grabs, but another program may hold some of them: that
    // is as much a gesture lost as a session without grabs, and Try Again may win them back.
    const bool working = PermissionManager::isTrusted() && PermissionManager::gesturesHeld();
    m_accessibilityDot->setColor(working ? SystemColors::green() : SystemColors::orange());
    m_accessibilityLabel->setText(QStringLiteral("Accessibility"));
    m_accessibilityFixButton->setVisible(!working);
}
