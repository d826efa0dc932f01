#include "app/RequestServer.h"

#include "base/StandardOutput.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Read per turn of the event loop, so that one fast client's megabytes are taken in slices
// between frames rather than at once.
constexpr qsizetype readPerTurn = 256 * 1024;
// A line up to this long is decoded on the main thread, in well under a millisecond.
constexpr qsizetype parseHereBytes = 64 * 1024;
constexpr qint64 bufferBudget = 2 * RemoteRequest::maxScriptBytes / 3 * 4 + 4096;

} // namespace

class RequestServer::Connection : public QObject
{
public:
    Connection(UniqueFd descriptor, QObject *parent)
        : QObject(parent)
        , fd(std::move(descriptor))
        , notifier(new QSocketNotifier(fd.get(), QSocketNotifier::Read, this))
        , idle(new QTimer(this))
    {
        idle->setSingleShot(true);
        idle->setInterval(idleTimeoutMs);
        idle->start();
        age.start();
    }
    ~Connection() override { shut(); }

    // Stops listening before the descriptor goes, so that a new connection given the same
    // number is not mistaken for this one.
    void shut()
    {
        if (!fd.valid())
            return;
        notifier->setEnabled(false);
        idle->stop();
        fd.close();
    }

    // Tells a connection from a later one at the same address.
    quint64 id = 0;
    UniqueFd fd;
    QSocketNotifier *notifier;
    QTimer *idle;
    QElapsedTimer age;
    // What came so far, as it came: a line of megabytes is never copied into ever larger
    // blocks on the main thread.
    QList<QByteArray> pieces;
    qsizetype size = 0;
    // Its first bytes, which tell a load from any other request.
    QByteArray head;
};

RequestServer::RequestServer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{}

RequestServer::~RequestServer()
{
    for (Connection *connection : m_connections)
        delete connection;
}

void RequestServer::serve(UniqueFd fd)
{
    // The oldest has had the longest to say what it wants.
    if (int(m_connections.size()) >= maxConnections)
        refuse(m_connections.front(), Fault::busy,
               QStringLiteral("Cuebrow had too many connections at once; try again"));
    auto *connection = new Connection(std::move(fd), this);
    connection->id = ++m_lastId;
    m_connections.push_back(connection);
    connect(connection->notifier, &QSocketNotifier::activated, this,
            [this, connection] { readFrom(connection); });
    connect(connection->idle, &QTimer::timeout, this, [this, connection] {
        refuse(connection, Fault::silent,
               QStringLiteral("the request did not come within %1 s").arg(idleTimeoutMs / 1000));
    });
    // The request may have arrived with the connection.
    readFrom(connection);
}

void RequestServer::readFrom(Connection *connection)
{
    if (!connection->fd.valid())
        return;
    qsizetype taken = 0;
    while (taken < readPerTurn) {
        char chunk[64 * 1024];
        const ssize_t got = ::recv(connection->fd.get(), chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (got <= 0) {
            // Hung up before a whole line: nothing to answer.
            close(connection);
            return;
        }
        taken += got;
        connection->idle->start();
        if (m_buffered + got > bufferBudget) {
            refuse(connection, Fault::busy,
                   QStringLiteral("Cuebrow is busy taking other scripts; try again"));
            return;
        }
        QByteArray piece(chunk, got);
        const qsizetype newline = piece.indexOf('\n');
        if (newline >= 0)
            piece.truncate(newline);
        connection->size += piece.size();
        m_buffered += piece.size();
        if (connection->head.size() < 64)
            connection->head += piece.left(64 - connection->head.size());
        connection->pieces.append(std::move(piece));

        if (newline >= 0) {
            QByteArrayList line = std::exchange(connection->pieces, {});
            const qsizetype length = std::exchange(connection->size, 0);
            m_buffered -= length;
            if (length <= parseHereBytes) {
                carryOut(connection, RemoteRequest::parse(line.join()));
                return;
            }
            // A large script takes a while to join and decode: beside the main thread, while
            // this connection waits without being read or timed.
            connection->notifier->setEnabled(false);
            connection->idle->stop();
            QThreadPool::globalInstance()->start([this, connection, id = connection->id,
                                                  alive = std::weak_ptr<int>(m_alive),
                                                  line = std::move(line)] {
                RemoteRequest::Parsed parsed = RemoteRequest::parse(line.join());
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [this, connection, id, alive, parsed = std::move(parsed)] {
                        // Neither the server nor the connection may be there any more.
                        if (alive.lock() &&
                            std::find(m_connections.begin(), m_connections.end(), connection) !=
                                m_connections.end() &&
                            connection->id == id)
                            carryOut(connection, parsed);
                    },
                    Qt::QueuedConnection);
            });
            return;
        }
        const bool load = connection->head.startsWith(RemoteRequest::loadPrefix()) ||
                          RemoteRequest::loadPrefix().startsWith(connection->head);
        const qint64 limit =
            load ? RemoteRequest::maxLineBytes() : RemoteRequest::maxShortLineBytes;
        if (connection->size >= limit) {
            refuse(connection, load ? Fault::scriptTooLarge : Fault::tooLong,
                   load ? QStringLiteral("the script is larger than %1 MiB, the most a load takes")
                              .arg(RemoteRequest::maxScriptBytes / (1024 * 1024))
                        : QStringLiteral("the request is longer than %1 bytes")
                              .arg(RemoteRequest::maxShortLineBytes));
            return;
        }
        if (connection->age.hasExpired(requestTimeoutMs)) {
            refuse(connection, Fault::silent,
                   QStringLiteral("the request did not come within %1 s")
                       .arg(requestTimeoutMs / 1000));
            return;
        }
    }
}

void RequestServer::carryOut(Connection *connection, const RemoteRequest::Parsed &parsed)
{
    if (!parsed.request) {
        const Fault fault = parsed.fault == RemoteRequest::Fault::otherVersion ? Fault::otherVersion
                            : parsed.fault == RemoteRequest::Fault::unknownCommand
                                ? Fault::unknownCommand
                            : parsed.fault == RemoteRequest::Fault::badArgument ? Fault::badArgument
                                                                                : Fault::malformed;
        refuse(connection, fault, parsed.error);
        return;
    }
    answer(connection, m_handler(*parsed.request));
}

void RequestServer::answer(Connection *connection, const RemoteReply &reply)
{
    const QByteArray line = reply.encode();
    // An answer is a short line and the socket's buffer is empty this way: it goes at once, or
    // the client is not reading and does not get it.
    if (connection->fd.valid())
        (void)::send(connection->fd.get(), line.constData(), size_t(line.size()),
                     MSG_NOSIGNAL | MSG_DONTWAIT);
    close(connection);
}

void RequestServer::refuse(Connection *connection, Fault fault, const QString &why)
{
    logOnce(fault, why);
    answer(connection, RemoteReply::refusal(why));
}

void RequestServer::close(Connection *connection)
{
    const auto it = std::find(m_connections.begin(), m_connections.end(), connection);
    if (it == m_connections.end())
        return;
    m_connections.erase(it);
    m_buffered -= connection->size;
    connection->shut();
    // Maybe called from the connection's own notifier or timer.
    connection->deleteLater();
    emit connectionClosed();
}

void RequestServer::logOnce(Fault fault, const QString &what)
{
    // A client that keeps getting it wrong would otherwise fill the log; it is told each time.
    if (!m_logged.insert(fault).second)
        return;
    printLine(QStringLiteral("Refused a request on the command channel: %1 (more like it are "
                             "refused without a word here)")
                  .arg(what));
}
