#include "analytics/TelemetryDeckClient.h"

#include "analytics/LoopbackHttpServer.h"
#include "support/ScopedEnv.h"
#include "support/Wait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QJsonArray parseBody(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).array();
}

QString payload(const QJsonValue &signal, const QString &key)
{
    return signal.toObject().value(QStringLiteral("payload")).toObject().value(key).toString();
}

struct ClientFixture
{
    QTemporaryDir dir;
    QString settingsFile() const { return dir.filePath(QStringLiteral("prefs.ini")); }

    std::unique_ptr<TelemetryDeckClient> make(const QUrl &endpoint, const QString &appId = "APP")
    {
        TelemetryDeckClient::Options options;
        options.settingsFile = settingsFile();
        options.endpoint = endpoint;
        options.startTimer = false;
        auto client = std::make_unique<TelemetryDeckClient>(options);
        client->setAppID(appId);
        return client;
    }
};

// An address on this machine where nobody listens: a transport failure.
QUrl deadEndpoint()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/v2/").arg(port));
}
} // namespace

TEST(TelemetryDeckClient, SignalsGoAsOneArrayInCallOrderWithTheWrittenShape)
{
    LoopbackHttpServer server;
    ClientFixture fixture;
    auto client = fixture.make(server.url());
    QSignalSpy finished(client.get(), &TelemetryDeckClient::requestFinished);

    client->signal(QStringLiteral("first"), {{QStringLiteral("word_count"), QStringLiteral("3")}});
    client->signal(QStringLiteral("second"),
                   {{QStringLiteral("TelemetryDeck.SDK.version"), QStringLiteral("9.9")}});
    client->flush();
    ASSERT_TRUE(testwait::forSignal(finished));

    ASSERT_EQ(server.bodies.size(), 1);
    EXPECT_TRUE(server.heads.at(0).startsWith("POST /v2/ HTTP/1.1"));
    EXPECT_TRUE(server.heads.at(0).toLower().contains("content-type: application/json"));
    const QByteArray body = server.bodies.at(0);
    const QJsonArray sent = parseBody(body);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0)[QStringLiteral("type")].toString(), "first");
    EXPECT_EQ(sent.at(1)[QStringLiteral("type")].toString(), "second");

    // Keys in the written order, "isTestMode" a string, no "floatValue".
    const QByteArray first = body.mid(1, body.indexOf("},{") + 1);
    const QList<QByteArray> order{"\"receivedAt\"", "\"appID\"", "\"clientUser\"",
                                  "\"sessionID\"",  "\"type\"",  "\"payload\"",
                                  "\"isTestMode\""};
    qsizetype previous = -1;
    for (const QByteArray &key : order) {
        const qsizetype at = first.indexOf(key);
        EXPECT_GT(at, previous) << key.constData();
        previous = at;
    }
    EXPECT_FALSE(body.contains("floatValue"));
    EXPECT_EQ(sent.at(0)[QStringLiteral("isTestMode")], QJsonValue(QStringLiteral("false")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(sent.at(0)[QStringLiteral("receivedAt")].toString())
                    .hasMatch());
    EXPECT_EQ(sent.at(0)[QStringLiteral("appID")].toString(), "APP");

    EXPECT_EQ(payload(sent.at(0), QStringLiteral("TelemetryDeck.SDK.version")), "1.0.0");
    EXPECT_EQ(payload(sent.at(1), QStringLiteral("TelemetryDeck.SDK.version")), "9.9");
    EXPECT_EQ(payload(sent.at(0), QStringLiteral("word_count")), "3");
    EXPECT_EQ(payload(sent.at(0), QStringLiteral("TelemetryDeck.SDK.name")), "CuebrowCustomClient");
    EXPECT_EQ(payload(sent.at(0), QStringLiteral("TelemetryDeck.Device.operatingSystem")), "Linux");
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
            .match(payload(sent.at(0), QStringLiteral("TelemetryDeck.Device.systemVersion")))
            .hasMatch());
    EXPECT_EQ(sent.at(0)[QStringLiteral("payload")].toObject().size(), 12);
}

TEST(TelemetryDeckClient, TheUserIsStableAcrossRunsAndTheSessionIsNot)
{
    LoopbackHttpServer server;
    ClientFixture fixture;
    QStringList users;
    QStringList sessions;
    for (int run = 0; run < 2; ++run) {
        auto client = fixture.make(server.url());
        QSignalSpy finished(client.get(), &TelemetryDeckClient::requestFinished);
        client->signal(QStringLiteral("app_launch"));
        client->flush();
        ASSERT_TRUE(testwait::forSignal(finished));
        const QJsonObject signal = parseBody(server.bodies.last()).at(0).toObject();
        users << signal[QStringLiteral("clientUser")].toString();
        sessions << signal[QStringLiteral("sessionID")].toString();
    }
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(users[0]).hasMatch());
    EXPECT_EQ(users[0], users[1]);
    EXPECT_NE(sessions[0], sessions[1]);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F-]{36}$")).match(sessions[0]).hasMatch());
    // Only the digest leaves the machine.
    QSettings prefs(fixture.settingsFile(), QSettings::IniFormat);
    const QString stored = prefs.value(TelemetryDeckClient::userIdKey).toString();
    EXPECT_EQ(TelemetryDeckClient::sha256(stored), users[0]);
    EXPECT_FALSE(server.bodies.last().contains(stored.toUtf8()));
}

TEST(TelemetryDeckClient, AFailedBatchGoesFirstInTheNextRequest)
{
    ClientFixture fixture;
    const QUrl endpoint = deadEndpoint();
    auto client = fixture.make(endpoint);
    QSignalSpy finished(client.get(), &TelemetryDeckClient::requestFinished);
    client->signal(QStringLiteral("old"));
    client->flush();
    ASSERT_TRUE(testwait::forSignal(finished));

    client->signal(QStringLiteral("new1"));
    client->signal(QStringLiteral("new2"));
    LoopbackHttpServer server(quint16(endpoint.port()));
    ASSERT_TRUE(server.isListening());
    client->flush();
    ASSERT_TRUE(testwait::forSignal(finished));

    ASSERT_EQ(server.bodies.size(), 1);
    const QJsonArray sent = parseBody(server.bodies.at(0));
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.at(0)[QStringLiteral("type")].toString(), "old");
    EXPECT_EQ(sent.at(1)[QStringLiteral("type")].toString(), "new1");
    EXPECT_EQ(sent.at(2)[QStringLiteral("type")].toString(), "new2");
}

TEST(TelemetryDeckClient, ServerErrorsAreDroppedAndAnEmptyAppIdSendsNothing)
{
    LoopbackHttpServer server;
    server.status = 500;
    ClientFixture fixture;
    auto client = fixture.make(server.url());
    QSignalSpy finished(client.get(), &TelemetryDeckClient::requestFinished);
    client->signal(QStringLiteral("rejected"));
    client->flush();
    ASSERT_TRUE(testwait::forSignal(finished));
    client->flush();
    EXPECT_FALSE(finished.wait(300));
    EXPECT_EQ(server.bodies.size(), 1);

    auto silent = fixture.make(server.url(), QString());
    QSignalSpy none(silent.get(), &TelemetryDeckClient::requestFinished);
    silent->signal(QStringLiteral("discarded"));
    silent->flush();
    EXPECT_FALSE(none.wait(300));
    EXPECT_EQ(server.bodies.size(), 1);
}

// Sending is a module loaded on the first request; when it cannot be loaded, nothing is lost:
// the batch waits, as for a server that does not answer, and goes first once one is sent.
TEST(TelemetryDeckClient, WithoutItsNetworkModuleABatchWaitsForTheNextRequest)
{
    LoopbackHttpServer server;
    ClientFixture fixture;
    auto client = fixture.make(server.url());
    QSignalSpy finished(client.get(), &TelemetryDeckClient::requestFinished);
    {
        QTemporaryDir empty;
        const ScopedEnv folder("CUEBROW_MODULE_DIR", QFile::encodeName(empty.path()));
        client->signal(QStringLiteral("old"));
        client->flush();
        ASSERT_TRUE(testwait::forSignal(finished));
    }
    EXPECT_TRUE(server.bodies.isEmpty());

    client->signal(QStringLiteral("new"));
    client->flush();
    ASSERT_TRUE(testwait::forSignal(finished));
    ASSERT_EQ(server.bodies.size(), 1);
    const QJsonArray sent = parseBody(server.bodies.at(0));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0)[QStringLiteral("type")].toString(), "old");
    EXPECT_EQ(sent.at(1)[QStringLiteral("type")].toString(), "new");
}

TEST(TelemetryDeckClient, OnlyEncryptedOrLoopbackEndpointsAreAccepted)
{
    const struct
    {
        const char *url;
        const char *accepted; // nullptr: refused
    } cases[] = {
        {"https://nom.telemetrydeck.com/v2/", "https://nom.telemetrydeck.com/v2/"},
        {"https://example.org", "https://example.org/v2/"},
        {"https://example.org:8443/other?x=1", "https://example.org:8443/v2/"},
        {"http://127.0.0.1:8080/v2/", "http://127.0.0.1:8080/v2/"},
        {"http://localhost:9/", "http://localhost:9/v2/"},
        {"http://[::1]:9/", "http://[::1]:9/v2/"},
        {"http://127.1.2.3:9/", "http://127.1.2.3:9/v2/"},
        {"http://[0:0:0:0:0:0:0:1]:9/", "http://[::1]:9/v2/"},
        {"http://[::ffff:127.0.0.1]:9/", "http://[::ffff:127.0.0.1]:9/v2/"},
        {"http://[::2]/v2/", nullptr},
        {"http://[::ffff:10.0.0.1]/v2/", nullptr},
        {"http://128.0.0.1/v2/", nullptr},
        {"http://127.example.org/v2/", nullptr},
        {"http://example.org/v2/", nullptr},
        {"http://10.0.0.1/v2/", nullptr},
        {"ftp://example.org/", nullptr},
        {"not a url", nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<QUrl> accepted =
            TelemetryDeckClient::acceptedEndpoint(QUrl(QString::fromLatin1(c.url)));
        if (c.accepted) {
            ASSERT_TRUE(accepted) << c.url;
            EXPECT_EQ(accepted->toString(), QString::fromLatin1(c.accepted)) << c.url;
        } else {
            EXPECT_FALSE(accepted) << c.url;
        }
    }

    ClientFixture fixture;
    auto refused = fixture.make(QUrl(QStringLiteral("http://example.org/v2/")));
    EXPECT_TRUE(refused->baseURL().isEmpty());
    QSignalSpy none(refused.get(), &TelemetryDeckClient::requestFinished);
    refused->signal(QStringLiteral("kept local"));
    refused->flush();
    EXPECT_FALSE(none.wait(300));
}
