#pragma once

#include "app/RemoteRequest.h"
#include "platform/linux/UniqueFd.h"

#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;
class RequestServer;

// One Cuebrow per display and per home. The first start holds a lock in the settings folder
// (the kernel drops it when the process ends, however it ends) and listens on a socket in a
// folder only its user may enter; a later start on the same display asks it to show itself and
// ends. A start for the same home on another display is refused: two instances would overwrite
// each other's settings.
//
// The socket is also the command channel (RemoteRequest): the primary answers each request
// through the handler it is given, and a later start's request to show itself through
// showRequested().
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        primary,   // this process is the one instance
        secondary, // the running one was asked to show itself: end with success
        refused,   // another instance holds the home or does not answer: end with failure
    };

    // `socketPath` is the socket (empty: none, the lock alone keeps one instance per home),
    // `lockPath` the home's lock file (empty: none), `display` this start's display as
    // displayKey() gives it.
    explicit SingleInstance(QString socketPath, QString lockPath = {}, QString display = {},
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the one instance (listening from now on), or asks the running one on this display
    // to show itself, or finds the home taken elsewhere (message() says where). A failure to
    // listen still makes this the primary, so the app runs.
    Role claim();
    const QString &name() const { return m_socketPath; }
    // Why claim() refused, for the user.
    const QString &message() const { return m_message; }

    // The socket of this user and display: in $XDG_RUNTIME_DIR when it is the user's own, else
    // in a folder of the temporary folder made for the user alone. Empty when no such folder
    // can be had (one another user made, say): then there is no socket.
    static QString sessionName();
    // The display as one name however it is spelt: ":51", ":51.0" and "unix:51" are ":51".
    static QString displayKey(const QString &display);
    // This start's display ($DISPLAY, else $WAYLAND_DISPLAY) as displayKey() gives it.
    static QString currentDisplay();
    // The home's lock, beside config.json.
    static QString homeLockPath();

    using RequestHandler = std::function<RemoteReply(const RemoteRequest &)>;
    // Answers every request but "show"; until one is set they are refused as too early.
    void setRequestHandler(RequestHandler handler);

signals:
    // A later start asked the running one to show itself.
    void showRequested();

private:
    enum class Probe { answered, none, busy };
    Probe askToShow();
    bool lockHome(QString *holder);
    bool listen();
    void acceptConnections();
    void serve(UniqueFd fd);
    RemoteReply handle(const RemoteRequest &request);

    QString m_socketPath;
    QString m_lockPath;
    QString m_display;
    QString m_message;
    UniqueFd m_lockFd;
    UniqueFd m_listenFd;
    unsigned long m_socketInode = 0;
    QSocketNotifier *m_acceptNotifier = nullptr;
    RequestServer *m_server = nullptr;
    RequestHandler m_handler;
};
