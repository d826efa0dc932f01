#pragma once

#include "settings/SettingsTypes.h"

#include <QIcon>
#include <QWidget>

#include <functional>

class QLabel;
class ToggleSwitch;

// A rounded 60-pixel row for one content source: icon, name, one-line status and an on/off
// switch that may be locked. Reports flips; its owner updates it.
class IntegrationToggleView : public QWidget
{
    Q_OBJECT

public:
    IntegrationToggleView(SourceType sourceType, bool isEnabled, bool isLocked,
                          const QString &statusText, const QIcon &iconImage = {},
                          QWidget *parent = nullptr);

    void updateStatus(bool isEnabled, const QString &statusText);

    SourceType sourceType() const { return m_sourceType; }
    bool isLocked() const { return m_isLocked; }

    static QString title(SourceType type);
    static QString emoji(SourceType type);

    std::function<void(bool)> onToggleChanged;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggleChanged();
    void updateStatusElision();

    SourceType m_sourceType;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_iconImageView = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    ToggleSwitch *m_toggleSwitch = nullptr;
    QString m_statusText;
    bool m_isLocked = false;
};
