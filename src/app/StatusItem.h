#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

// Cuebrow's permanent presence: an icon in the panel's tray with its menu. Panels without a tray
// simply show nothing; the menu exists either way.
class StatusItem : public QObject
{
    Q_OBJECT

public:
    static constexpr int iconSize = 18;

    explicit StatusItem(QObject *parent = nullptr);
    ~StatusItem() override;

    QMenu *menu() const { return m_menu.get(); }
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    QAction *showAction = nullptr;
    QAction *settingsAction = nullptr;
    QAction *quitAction = nullptr;

    // The 18 × 18 point mark (a rounded screen with its top third lit) at `devicePixelRatio`: the
    // body in `ink`, the bar cut out so that the panel shows through it.
    static QImage drawIcon(const QColor &ink, qreal devicePixelRatio = 1);
    // The mark in the ink that reads on the panel: dark on a light panel, light on a dark one.
    static QIcon iconForPanel(const QColor &panelColor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_trayIcon = nullptr;
};
