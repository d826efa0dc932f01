#pragma once

#include <QWidget>

class PermissionManager;
class QLabel;
class QPushButton;
class StatusDot;

// Whether the global gestures can be taken, with the button that tries again when not.
class AccessibilitySection : public QWidget
{
    Q_OBJECT

public:
    explicit AccessibilitySection(QWidget *parent = nullptr);

    void updateAccessibilityStatus();

private:
    // Looks at the session again, installs what it allows, and says what happened.
    void tryAgain();

    PermissionManager *m_permissionManager;
    StatusDot *m_accessibilityDot = nullptr;
    QLabel *m_accessibilityLabel = nullptr;
    QPushButton *m_accessibilityFixButton = nullptr;
};
