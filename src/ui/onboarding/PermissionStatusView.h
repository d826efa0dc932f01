#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class StatusDot;

// A rounded card naming one permission: a green or orange dot, an explanation and a button to
// grant it.
class PermissionStatusView : public QWidget
{
    Q_OBJECT

public:
    PermissionStatusView(const QString &title, const QString &description, bool isGranted,
                         QWidget *parent = nullptr);

    void updateStatus(bool isGranted);
    bool isGranted() const { return m_isGranted; }

    std::function<void()> onGrantButtonClicked;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void grantButtonClicked();

    StatusDot *m_statusIndicator = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QPushButton *m_grantButton = nullptr;
    bool m_isGranted = false;
};
