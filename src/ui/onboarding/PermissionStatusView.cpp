#include "ui/onboarding/PermissionStatusView.h"

#include "ui/controls/StatusDot.h"
#include "ui/SystemColors.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

PermissionStatusView::PermissionStatusView(const QString &title, const QString &description,
                                           bool isGranted, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("permissionStatusView"));
    setMinimumHeight(100);

    m_statusIndicator = new StatusDot(12, this);
    m_statusIndicator->setObjectName(QStringLiteral("statusIndicator"));

    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setFont(Theme::systemFont(14, FontDescriptor::Weight::Semibold));

    m_descriptionLabel = new QLabel(description, this);
    m_descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setFont(Theme::systemFont(12, FontDescriptor::Weight::Regular));
    Theme::setTextColor(m_descriptionLabel, Theme::secondaryLabel());

    m_grantButton = new QPushButton(QStringLiteral("Try Again"), this);
    m_grantButton->setObjectName(QStringLiteral("grantButton"));
    m_grantButton->setAutoDefault(false);
    connect(m_grantButton, &QPushButton::clicked, this, &PermissionStatusView::grantButtonClicked);

    // Dot and title on one line; the description and the button below, aligned with the title.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(0);
    layout->addWidget(m_statusIndicator, 0, 0, Qt::AlignVCenter);
    layout->addWidget(m_titleLabel, 0, 1);
    layout->addItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 1);
    layout->addWidget(m_descriptionLabel, 2, 1);
    layout->addItem(new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 1);
    layout->addWidget(m_grantButton, 4, 1, Qt::AlignLeft);
    layout->setColumnStretch(1, 1);

    updateStatus(isGranted);
}

void PermissionStatusView::updateStatus(bool isGranted)
{
    m_isGranted = isGranted;
    m_statusIndicator->setColor(isGranted ? SystemColors::green() : SystemColors::orange());
    m_grantButton->setText(isGranted ? QStringLiteral("Permission Granted ✓")
                                     : QStringLiteral("Try Again"));
    m_grantButton->setEnabled(!isGranted);
}

void PermissionStatusView::grantButtonClicked()
{
    if (onGrantButtonClicked)
        onGrantButtonClicked();
}

void PermissionStatusView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::cardBackground());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}
