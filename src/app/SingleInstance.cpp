#include "app/SingleInstance.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstdio>

#include <unistd.h>

namespace {
constexpr QByteArrayView showRequest = "show\n";
constexpr int answerTimeoutMs = 2000;
// A request is one short line; anything longer is not ours.
constexpr qint64 maxRequestLength = 64;
} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::sessionName()
{
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    QString safe;
    for (const QChar c : display)
        safe += c.isLetterOrNumber() || c == u'.' || c == u'-' ? c : QChar(u'_');
    // The runtime folder is the user's own (mode 0700), so no other user can take the name
    // first; the shared temporary folder is the fallback.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return QStringLiteral("%1/cuebrow-%2").arg(runtime, safe);
    return QStringLiteral("cuebrow-%1-%2").arg(::getuid()).arg(safe);
}

SingleInstance::Role SingleInstance::claim()
{
    // Asked first: listening would silently take the name over from a running instance.
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (socket.waitForConnected(answerTimeoutMs)) {
        socket.write(showRequest.data(), showRequest.size());
        socket.waitForBytesWritten(answerTimeoutMs);
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(answerTimeoutMs);
        return Role::secondary;
    }

    // Nobody answers: any socket there is what a crashed run left behind.
    if (!listen()) {
        QLocalServer::removeServer(m_name);
        if (!listen())
            std::fprintf(stderr, "Could not listen on %s: a second start will not find this one\n",
                         qPrintable(m_name));
    }
    return Role::primary;
}

bool SingleInstance::listen()
{
    auto server = std::make_unique<QLocalServer>();
    // Only this user may connect: nobody else can make the prompter show itself.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name))
        return false;
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::readRequest);
    m_server = std::move(server);
    return true;
}

void SingleInstance::readRequest()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto read = [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxRequestLength)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(maxRequestLength);
            socket->disconnectFromServer();
            if (line == showRequest)
                emit showRequested();
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        // The request may have arrived with the connection.
        if (socket->bytesAvailable() > 0)
            read();
    }
}
