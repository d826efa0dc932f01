#pragma once

#include "app/RemoteRequest.h"
#include "platform/linux/UniqueFd.h"

#include <QObject>

#include <functional>
#include <list>
#include <memory>
#include <set>

// The listening end of the command channel: reads each connection's one request line and answers
// it. Nothing here ever waits on a client: every read and write is non-blocking and driven by the
// event loop, each line is bounded (a load's longer than the rest), a connection that does not
// finish its line in time is dropped, and so is the oldest one when too many are open at once, so
// that a flood of silent clients cannot keep a real one out for long. What is refused is answered
// with why, and each kind of fault is logged once.
class RequestServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<RemoteReply(const RemoteRequest &)>;

    explicit RequestServer(Handler handler, QObject *parent = nullptr);
    ~RequestServer() override;

    // Takes over a connected, non-blocking descriptor.
    void serve(UniqueFd fd);
    int connectionCount() const { return int(m_connections.size()); }

    static constexpr int maxConnections = 32;
    // A connection that sends nothing for this long is dropped.
    static constexpr int idleTimeoutMs = 2000;
    // ...and one that has not sent its whole line in this long.
    static constexpr int requestTimeoutMs = 20000;

signals:
    // A connection was answered or dropped; for tests.
    void connectionClosed();

private:
    class Connection;
    enum class Fault {
        malformed,
        otherVersion,
        unknownCommand,
        badArgument,
        tooLong,
        scriptTooLarge,
        silent,
        busy,
    };

    void readFrom(Connection *connection);
    void carryOut(Connection *connection, const RemoteRequest::Parsed &parsed);
    void answer(Connection *connection, const RemoteReply &reply);
    void refuse(Connection *connection, Fault fault, const QString &why);
    void close(Connection *connection);
    void logOnce(Fault fault, const QString &what);

    Handler m_handler;
    std::list<Connection *> m_connections;
    // Bytes held in all connections' buffers: two loads' worth at most.
    qint64 m_buffered = 0;
    quint64 m_lastId = 0;
    std::set<Fault> m_logged;
    // Gone with the server, so that a script decoded beside the main thread finds out.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
