// The listening end of the command channel against clients that get it wrong, on purpose or not:
// each is answered or dropped, nothing reaches the handler, and the next request is answered.
#include "app/RequestServer.h"

#include "support/Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// The client's end of a connection the server was handed.
class Client
{
public:
    explicit Client(RequestServer &server)
    {
        int ends[2];
        ok = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) == 0;
        if (!ok)
            return;
        m_fd = ends[1];
        server.serve(UniqueFd(ends[0]));
    }
    ~Client()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    // Sends all of `bytes` while the server's loop runs, unless it hangs up first.
    void send(const QByteArray &bytes)
    {
        qsizetype sent = 0;
        testwait::until([&] {
            while (sent < bytes.size()) {
                const ssize_t wrote = ::send(m_fd, bytes.constData() + sent,
                                             size_t(bytes.size() - sent), MSG_NOSIGNAL);
                if (wrote <= 0)
                    return wrote < 0 && errno != EAGAIN; // hung up: done sending
                sent += wrote;
            }
            return true;
        });
    }
    // What the server said before it hung up; waits for the hang-up.
    QByteArray answer()
    {
        testwait::until([&] { return hungUp(); });
        return m_received;
    }
    bool hungUp()
    {
        for (;;) {
            char buffer[4096];
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                m_received.append(buffer, got);
                continue;
            }
            return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }

    bool ok = false;

private:
    int m_fd = -1;
    QByteArray m_received;
};

struct Served
{
    int calls = 0;
    QString script;
    RequestServer server{[this](const RemoteRequest &request) {
        ++calls;
        script = request.script;
        return request.command == RemoteRequest::Command::status
                   ? RemoteReply::success(QStringLiteral("{\"running\":false}"))
                   : RemoteReply::refusal(QStringLiteral("not here"));
    }};

    QByteArray ask(const QByteArray &line)
    {
        Client client(server);
        EXPECT_TRUE(client.ok);
        client.send(line);
        return client.answer();
    }
};

} // namespace

TEST(RequestServer, AnswersEachRequestWithTheHandlersReply)
{
    Served served;
    EXPECT_EQ(served.ask("cuebrow/1 status\n"), "ok {\"running\":false}\n");
    EXPECT_EQ(served.ask("cuebrow/1 hide\n"), "error not here\n");
    EXPECT_EQ(served.calls, 2);

    // A large script is decoded beside the main thread and carried out once it is.
    RemoteRequest load;
    load.command = RemoteRequest::Command::load;
    for (int i = 0; i < 40000; ++i)
        load.script += QStringLiteral("Line %1 of a long talk.\n\n").arg(i);
    EXPECT_EQ(served.ask(load.encode()), "error not here\n");
    EXPECT_EQ(served.calls, 3);
    EXPECT_EQ(served.script, load.script);
    EXPECT_TRUE(testwait::until([&] { return served.server.connectionCount() == 0; }));
}

TEST(RequestServer, HostileRequestsAreRefusedAndTheNextOneIsAnswered)
{
    const struct
    {
        const char *name;
        QByteArray request;
        const char *answer;
    } cases[] = {
        {"a line of several megabytes", QByteArray(6 * 1024 * 1024, 'x'),
         "error the request is longer than 1024 bytes\n"},
        {"a load past the limit", "cuebrow/1 load " + QByteArray(12 * 1024 * 1024, 'A') + '\n',
         "error the script is larger than 8 MiB, the most a load takes\n"},
        {"binary garbage",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01\0\0\0\n",
                    11),
         "error the request is not a line of text\n"},
        {"an unknown command", "cuebrow/1 format-disk\n",
         "error \"format-disk\" is no command of Cuebrow\n"},
        {"another version", "cuebrow/7 toggle\n",
         "error this Cuebrow speaks cuebrow/1 of the command channel, not cuebrow/7\n"},
    };
    Served served;
    testing::internal::CaptureStdout();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(served.ask(c.request), c.answer);
        EXPECT_EQ(served.ask("cuebrow/1 status\n"), "ok {\"running\":false}\n");
    }
    // Each kind once more: told to the client, not written to the log again.
    for (const auto &c : cases)
        EXPECT_EQ(served.ask(c.request), c.answer) << c.name;
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(served.calls, int(std::size(cases)));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), qsizetype(std::size(cases))) << log;
    for (const char *logged : {"longer than 1024", "larger than 8 MiB", "not a line of text",
                               "\"format-disk\" is no command", "not cuebrow/7"})
        EXPECT_NE(log.find(logged), std::string::npos) << logged << " in " << log;
}

// A thousand clients connect and say nothing. The oldest are let go as new ones come, the rest
// once they have been silent too long; a real request among them is answered all the same.
TEST(RequestServer, SilentClientsCannotCrowdOutARealOne)
{
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit saved = limit;
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 2200)
        GTEST_SKIP() << "a thousand connections need more descriptors than may be had";

    {
        Served served;
        std::vector<std::unique_ptr<Client>> silent;
        for (int i = 0; i < 1000; ++i) {
            silent.push_back(std::make_unique<Client>(served.server));
            ASSERT_TRUE(silent.back()->ok);
        }
        EXPECT_LE(served.server.connectionCount(), RequestServer::maxConnections);
        EXPECT_EQ(served.ask("cuebrow/1 status\n"), "ok {\"running\":false}\n");

        const QByteArray busy = "error Cuebrow had too many connections at once; try again\n";
        EXPECT_EQ(silent.front()->answer(), busy) << "the oldest made room";
        EXPECT_EQ(silent.back()->answer(), "error the request did not come within 2 s\n");
        EXPECT_TRUE(testwait::until([&] { return served.server.connectionCount() == 0; }));
        for (const auto &client : silent)
            EXPECT_TRUE(client->hungUp());
        EXPECT_EQ(served.calls, 1);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

// Half a line, then nothing: the client is let go and nothing is carried out.
TEST(RequestServer, AClientThatStopsHalfWayIsDropped)
{
    Served served;
    Client client(served.server);
    client.send("cuebrow/1 sta");
    EXPECT_EQ(client.answer(), "error the request did not come within 2 s\n");
    EXPECT_EQ(served.calls, 0);
}
