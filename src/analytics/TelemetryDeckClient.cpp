#include "analytics/TelemetryDeckClient.h"

#include "platform/BundleInfo.h"
#include "platform/RuntimeModule.h"
#include "platform/SystemInfo.h"
#include "settings/AppSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSettings>
#include <QTimer>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>

namespace {
constexpr int terminationWaitMs = 2000;

// Whether an address host of a URL is this machine: 127.0.0.0/8, ::1, or 127/8 mapped into
// IPv6. QUrl writes every address host in one form (dotted quad, compressed lower-case IPv6).
bool isLoopbackAddress(const QString &host)
{
    if (host == QLatin1String("::1"))
        return true;
    const QStringView v4 =
        host.startsWith(QLatin1String("::ffff:")) ? QStringView(host).mid(7) : QStringView(host);
    const QList<QStringView> parts = v4.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QStringView part : parts) {
        bool number = false;
        const int value = part.toInt(&number);
        if (!number || value < 0 || value > 255)
            return false;
    }
    return parts.front().toInt() == 127;
}

std::unique_ptr<QSettings> openSettings(const QString &file)
{
    // Beside config.json rather than in Qt's default place, so that all settings share a folder.
    return std::make_unique<QSettings>(
        file.isEmpty()
            ? AppSupport::filePath(AppSupport::Folder::config, QStringLiteral("cuebrow.conf"))
            : file,
        QSettings::IniFormat);
}

void logLine(const QString &line)
{
    std::fprintf(stderr, "[TelemetryDeck] %s\n", qPrintable(line));
    std::fflush(stderr);
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}
} // namespace

TelemetryDeckClient &TelemetryDeckClient::shared()
{
    // Never destroyed: signals may still arrive while the application object goes away.
    static TelemetryDeckClient *instance = new TelemetryDeckClient(Options{});
    return *instance;
}

TelemetryDeckClient::TelemetryDeckClient(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_sessionID(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    QUrl configured = defaultEndpoint();
    if (m_options.endpoint) {
        configured = *m_options.endpoint;
    } else {
        const auto settings = openSettings(m_options.settingsFile);
        const QString stored = settings->value(QString::fromLatin1(endpointKey)).toString();
        if (!stored.isEmpty())
            configured = QUrl(stored);
    }
    if (const std::optional<QUrl> accepted = acceptedEndpoint(configured)) {
        m_baseURL = *accepted;
    } else {
        // Signals name the user's sessions: they travel encrypted or stay on this machine.
        logLine(QStringLiteral("Refusing endpoint %1: only https (or http to this machine) is "
                               "allowed; nothing will be sent")
                    .arg(configured.toString()));
    }

    if (m_options.startTimer) {
        m_flushTimer = new QTimer(this);
        m_flushTimer->setInterval(flushIntervalMs);
        connect(m_flushTimer, &QTimer::timeout, this, &TelemetryDeckClient::flush);
        m_flushTimer->start();
    }
    if (QCoreApplication::instance()) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &TelemetryDeckClient::appWillTerminate);
    }
}

TelemetryDeckClient::~TelemetryDeckClient() = default;

QUrl TelemetryDeckClient::defaultEndpoint()
{
    return QUrl(QStringLiteral("https://nom.telemetrydeck.com/v2/"));
}

std::optional<QUrl> TelemetryDeckClient::acceptedEndpoint(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    bool accepted = scheme == QLatin1String("https");
    if (scheme == QLatin1String("http")) {
        const QString host = url.host().toLower();
        accepted = host == QLatin1String("localhost") || isLoopbackAddress(host);
    }
    if (!accepted)
        return std::nullopt;
    QUrl result;
    result.setScheme(scheme);
    result.setHost(url.host());
    result.setPort(url.port());
    result.setPath(QStringLiteral("/v2/"));
    return result;
}

QString TelemetryDeckClient::appID() const
{
    std::lock_guard lock(m_bufferLock);
    return m_appID;
}

void TelemetryDeckClient::setAppID(const QString &appID)
{
    std::lock_guard lock(m_bufferLock);
    m_appID = appID;
}

QString TelemetryDeckClient::sha256(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString TelemetryDeckClient::userIdentifier()
{
    if (!m_userIdentifier) {
        const auto settings = openSettings(m_options.settingsFile);
        QString stored = settings->value(QString::fromLatin1(userIdKey)).toString();
        if (stored.isEmpty()) {
            stored = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            settings->setValue(QString::fromLatin1(userIdKey), stored);
            settings->sync();
        }
        m_userIdentifier = stored;
    }
    return *m_userIdentifier;
}

std::vector<std::pair<QString, QString>> TelemetryDeckClient::defaultPayload() const
{
    const SystemInfo::Version os = SystemInfo::operatingSystemVersion();
    const QString debug = testMode ? QStringLiteral("true") : QStringLiteral("false");
    return {
        {QStringLiteral("TelemetryDeck.AppInfo.version"), BundleInfo::text(BundleInfo::versionKey)},
        {QStringLiteral("TelemetryDeck.AppInfo.buildNumber"),
         BundleInfo::text(BundleInfo::buildNumberKey)},
        {QStringLiteral("TelemetryDeck.Device.operatingSystem"), SystemInfo::operatingSystemName()},
        {QStringLiteral("TelemetryDeck.Device.platform"), SystemInfo::operatingSystemName()},
        {QStringLiteral("TelemetryDeck.Device.systemVersion"),
         QStringLiteral("%1.%2.%3").arg(os.major).arg(os.minor).arg(os.patch)},
        {QStringLiteral("TelemetryDeck.Device.systemMajorVersion"), QString::number(os.major)},
        {QStringLiteral("TelemetryDeck.RunContext.isDebug"), debug},
        {QStringLiteral("TelemetryDeck.RunContext.isTestFlight"), QStringLiteral("false")},
        {QStringLiteral("TelemetryDeck.RunContext.isAppStore"), QStringLiteral("false")},
        {QStringLiteral("TelemetryDeck.SDK.name"), QStringLiteral("CuebrowCustomClient")},
        {QStringLiteral("TelemetryDeck.SDK.version"), QStringLiteral("1.0.0")},
    };
}

void TelemetryDeckClient::signal(const QString &type, const QMap<QString, QString> &parameters)
{
    const QString appId = appID();
    if (appId.isEmpty())
        return;

    TDSignal signal;
    signal.receivedAt = QDateTime::currentDateTimeUtc();
    signal.appID = appId;
    signal.clientUser = sha256(userIdentifier());
    signal.sessionID = m_sessionID;
    signal.type = type;
    signal.payload = defaultPayload();
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        auto existing = std::find_if(signal.payload.begin(), signal.payload.end(),
                                     [&](const auto &entry) { return entry.first == it.key(); });
        if (existing != signal.payload.end())
            existing->second = it.value();
        else
            signal.payload.emplace_back(it.key(), it.value());
    }
    signal.isTestMode = testMode;

    std::lock_guard lock(m_bufferLock);
    m_buffer.append(std::move(signal));
}

QByteArray TelemetryDeckClient::encode(const QList<TDSignal> &batch)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const TDSignal &signal : batch) {
        nlohmann::ordered_json payload = nlohmann::ordered_json::object();
        for (const auto &[key, value] : signal.payload)
            payload[utf8(key)] = utf8(value);
        nlohmann::ordered_json object;
        object["receivedAt"] = utf8(signal.receivedAt.toUTC().toString(Qt::ISODate));
        object["appID"] = utf8(signal.appID);
        object["clientUser"] = utf8(signal.clientUser);
        object["sessionID"] = utf8(signal.sessionID);
        object["type"] = utf8(signal.type);
        object["payload"] = std::move(payload);
        object["isTestMode"] = signal.isTestMode ? "true" : "false";
        array.push_back(std::move(object));
    }
    // Invalid UTF-16 in a text becomes U+FFFD rather than failing the batch.
    const std::string text = array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

void TelemetryDeckClient::flush()
{
    QList<TDSignal> batch;
    {
        std::lock_guard lock(m_bufferLock);
        batch.swap(m_buffer);
    }
    if (!batch.isEmpty())
        send(batch);
}

void TelemetryDeckClient::send(const QList<TDSignal> &batch)
{
    if (m_baseURL.isEmpty())
        return;
    using Post = void (*)(QObject *, const QUrl &, const QByteArray &, int,
                          const std::function<void(int, const QString &)> &);
    const RuntimeModule::Symbol post =
        RuntimeModule::resolve(RuntimeModule::network, "cuebrowPostJson");
    ++m_inFlight;
    if (!post.address) {
        // As a request that found no server: the batch waits for the next flush.
        QMetaObject::invokeMethod(
            this, [this, batch, problem = post.problem] { handleReply(-1, problem, batch); },
            Qt::QueuedConnection);
        return;
    }
    reinterpret_cast<Post>(post.address)(
        this, m_baseURL, encode(batch), 60'000,
        [this, batch](int status, const QString &error) { handleReply(status, error, batch); });
}

void TelemetryDeckClient::handleReply(int status, const QString &error,
                                      const QList<TDSignal> &batch)
{
    --m_inFlight;
    if (status < 0) {
        // No answer from the server: the batch goes back in front of what came meanwhile.
        {
            std::lock_guard lock(m_bufferLock);
            m_buffer = batch + m_buffer;
        }
        logLine(QStringLiteral("Send failed: ") + error);
    } else if (status < 200 || status > 299) {
        logLine(QStringLiteral("Server returned ") + QString::number(status));
    }
    emit requestFinished();
}

void TelemetryDeckClient::appWillTerminate()
{
    flush();
    // The event loop is about to end; without a short wait the request would never leave.
    QElapsedTimer waited;
    waited.start();
    while (m_inFlight > 0 && waited.elapsed() < terminationWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
