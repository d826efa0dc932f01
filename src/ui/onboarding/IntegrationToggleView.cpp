#include "ui/onboarding/IntegrationToggleView.h"

#include "ui/controls/ToggleSwitch.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int rowHeight = 60;
constexpr int iconSize = 24;
} // namespace

QString IntegrationToggleView::title(SourceType type)
{
    return displayName(type);
}

QString IntegrationToggleView::emoji(SourceType type)
{
    switch (type) {
    case SourceType::obsidian:
        return QStringLiteral("📄");
    case SourceType::appleNotes:
        return QStringLiteral("📝");
    case SourceType::clipboard:
        return QStringLiteral("📋");
    }
    return {};
}

IntegrationToggleView::IntegrationToggleView(SourceType sourceType, bool isEnabled, bool isLocked,
                                             const QString &statusText, const QIcon &iconImage,
                                             QWidget *parent)
    : QWidget(parent)
    , m_sourceType(sourceType)
    , m_statusText(statusText)
    , m_isLocked(isLocked)
{
    setObjectName(QStringLiteral("integration_") + rawValue(sourceType));
    setFixedHeight(rowHeight);

    QWidget *icon = nullptr;
    if (!iconImage.isNull()) {
        m_iconImageView = new QLabel(this);
        m_iconImageView->setObjectName(QStringLiteral("iconImageView"));
        m_iconImageView->setFixedSize(iconSize, iconSize);
        m_iconImageView->setPixmap(iconImage.pixmap(QSize(iconSize, iconSize)));
        m_iconImageView->setScaledContents(false);
        m_iconImageView->setAlignment(Qt::AlignCenter);
        icon = m_iconImageView;
    } else {
        m_iconLabel = new QLabel(emoji(sourceType), this);
        m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
        m_iconLabel->setFont(Theme::systemFont(20, FontDescriptor::Weight::Regular));
        m_iconLabel->setAlignment(Qt::AlignCenter);
        icon = m_iconLabel;
    }

    m_titleLabel = new QLabel(title(sourceType), this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setFont(Theme::systemFont(14, FontDescriptor::Weight::Semibold));

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setFont(Theme::systemFont(11, FontDescriptor::Weight::Regular));
    Theme::setTextColor(m_statusLabel, Theme::secondaryLabel());
    // One line: a long text is cut with an ellipsis and may shrink to nothing, never pushing
    // the switch.
    m_statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusLabel->setMinimumWidth(0);
    m_statusLabel->setToolTip(statusText);
    m_statusLabel->installEventFilter(this);

    m_toggleSwitch = new ToggleSwitch(this);
    m_toggleSwitch->setObjectName(QStringLiteral("toggleSwitch"));
    m_toggleSwitch->setAccessibleName(title(sourceType));
    m_toggleSwitch->setChecked(isEnabled);
    m_toggleSwitch->setEnabled(!isLocked);
    // Only the user's flips are reported, not updateStatus().
    connect(m_toggleSwitch, &QAbstractButton::clicked, this, &IntegrationToggleView::toggleChanged);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 12, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_statusLabel);
    texts->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(0);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addSpacing(12);
    layout->addLayout(texts, 1);
    layout->addSpacing(12);
    layout->addWidget(m_toggleSwitch, 0, Qt::AlignVCenter);

    updateStatusElision();
}

void IntegrationToggleView::updateStatus(bool isEnabled, const QString &statusText)
{
    m_toggleSwitch->setChecked(isEnabled);
    m_statusText = statusText;
    m_statusLabel->setToolTip(statusText);
    updateStatusElision();
}

void IntegrationToggleView::toggleChanged()
{
    if (onToggleChanged)
        onToggleChanged(m_toggleSwitch->isChecked());
}

void IntegrationToggleView::updateStatusElision()
{
    const int width = qMax(0, m_statusLabel->width());
    m_statusLabel->setText(
        m_statusLabel->fontMetrics().elidedText(m_statusText, Qt::ElideRight, width));
    m_statusLabel->setAccessibleName(m_statusText);
}

bool IntegrationToggleView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_statusLabel && event->type() == QEvent::Resize)
        updateStatusElision();
    return QWidget::eventFilter(watched, event);
}

void IntegrationToggleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::cardBackground());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}
