#include "app/StatusItem.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>

StatusItem::StatusItem(QObject *parent)
    : QObject(parent)
    , m_menu(std::make_unique<QMenu>())
{
    showAction = m_menu->addAction(QStringLiteral("Show Cuebrow"));
    m_menu->addSeparator();
    settingsAction = m_menu->addAction(QStringLiteral("Settings…"));
    settingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_menu->addSeparator();
    quitAction = m_menu->addAction(QStringLiteral("Quit Cuebrow"));
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The keys are shortcuts of the open menu only, as in a menu bar. An open popup menu takes
    // the keyboard and dispatches no shortcuts of its own, so the menu's key presses are matched
    // here.
    for (QAction *action : m_menu->actions())
        action->setShortcutContext(Qt::WidgetShortcut);
    m_menu->installEventFilter(this);

    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setIcon(iconForPanel(QGuiApplication::palette().color(QPalette::Window)));
    m_trayIcon->setToolTip(QStringLiteral("Cuebrow"));
    m_trayIcon->setContextMenu(m_menu.get());
    // A left click opens the same menu, as a menu-bar item would.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    m_menu->popup(QCursor::pos());
            });
    m_trayIcon->show();
}

StatusItem::~StatusItem()
{
    m_trayIcon->setContextMenu(nullptr);
}

QImage StatusItem::drawIcon(const QColor &ink, qreal devicePixelRatio)
{
    const int pixels = qRound(iconSize * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // In points from the top-left: the screen (2, 4, 14 × 10) and its top bar (6, 4, 6 × 4),
    // centred on it and sharing its top edge.
    QPainterPath body;
    body.addRoundedRect(QRectF(2, 4, 14, 10), 3, 3);
    painter.fillPath(body, ink);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(6, 4, 6, 4), 1.5, 1.5);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(bar, Qt::transparent);
    return image;
}

QIcon StatusItem::iconForPanel(const QColor &panelColor)
{
    const QColor ink =
        panelColor.lightnessF() < 0.5 ? QColor(255, 255, 255, 230) : QColor(0, 0, 0, 217);
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(drawIcon(ink, ratio)));
    return icon;
}

bool StatusItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_menu.get() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction *action : {settingsAction, quitAction}) {
            if (action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
                m_menu->close();
                // After the menu has let go of the keyboard.
                QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
