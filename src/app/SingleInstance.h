#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One Cuebrow per user session. The first start listens on a local socket only its user may open;
// a later start asks it to show itself and ends. A socket left by a run that crashed is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role { primary, secondary };

    // `name` is the socket's name, usually sessionName().
    explicit SingleInstance(QString name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Either becomes the one instance (listening from now on) or, when another one answers,
    // asks it to show itself: then the caller ends. A failure to listen falls back to primary
    // without the socket, so the app still runs.
    Role claim();
    const QString &name() const { return m_name; }

    // The socket for this user and display: "$XDG_RUNTIME_DIR/cuebrow-_0" for DISPLAY ":0", or
    // "cuebrow-1000-_0" in the temporary folder without a runtime folder.
    static QString sessionName();

signals:
    // A later start asked the running one to show itself.
    void showRequested();

private:
    bool listen();
    void readRequest();

    QString m_name;
    std::unique_ptr<QLocalServer> m_server;
};
