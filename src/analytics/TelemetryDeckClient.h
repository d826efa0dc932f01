#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <mutex>
#include <optional>
#include <vector>

class QTimer;

// One signal as the ingest service receives it.
struct TDSignal
{
    QDateTime receivedAt;
    QString appID;
    QString clientUser;
    QString sessionID;
    QString type;
    // Kept in insertion order: the defaults first, then what the caller added.
    std::vector<std::pair<QString, QString>> payload;
    bool isTestMode = false;
};

// Client of the analytics ingest service: buffers signals and posts them as one JSON array every
// ten seconds and at termination. An empty app id means no signal is ever recorded or sent.
class TelemetryDeckClient : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *userIdKey = "app.cuebrow.telemetry.userId";
    // Scheme, host and port of the ingest service; the path is always "/v2/".
    static constexpr const char *endpointKey = "app.cuebrow.telemetry.endpoint";
    static constexpr int flushIntervalMs = 10'000;

    struct Options
    {
        // User preferences file; empty means $XDG_CONFIG_HOME/cuebrow/cuebrow.conf.
        QString settingsFile;
        // Overrides the endpoint setting (tests).
        std::optional<QUrl> endpoint;
        bool startTimer = true;
    };

    static TelemetryDeckClient &shared();

    explicit TelemetryDeckClient(Options options, QObject *parent = nullptr);
    ~TelemetryDeckClient() override;

    QString appID() const;
    void setAppID(const QString &appID);
    QString sessionID() const { return m_sessionID; }
    // The endpoint in use; empty when the configured one was refused and nothing is sent.
    QUrl baseURL() const { return m_baseURL; }

    bool testMode = false;

    void signal(const QString &type, const QMap<QString, QString> &parameters = {});
    // Sends what is buffered now.
    void flush();
    // Flushes and gives the request a short while to leave before the process ends.
    void appWillTerminate();

    // Only https is accepted, or http to a loopback host; the path becomes "/v2/".
    static std::optional<QUrl> acceptedEndpoint(const QUrl &url);
    static QUrl defaultEndpoint();
    static QByteArray encode(const QList<TDSignal> &batch);
    static QString sha256(const QString &text);

signals:
    // A request finished, whatever its outcome (tests wait on it).
    void requestFinished();

private:
    std::vector<std::pair<QString, QString>> defaultPayload() const;
    QString userIdentifier();
    void send(const QList<TDSignal> &batch);
    // `status` is the HTTP status, or -1 when no answer came (then `error` says why).
    void handleReply(int status, const QString &error, const QList<TDSignal> &batch);

    Options m_options;
    QString m_appID;
    QUrl m_baseURL;
    std::optional<QString> m_userIdentifier;
    QString m_sessionID;
    QList<TDSignal> m_buffer;
    mutable std::mutex m_bufferLock;
    QTimer *m_flushTimer = nullptr;
    int m_inFlight = 0;
};
