#include "analytics/Analytics.h"

#include "analytics/TelemetryDeckClient.h"
#include "platform/BundleInfo.h"
#include "platform/SafeFile.h"
#include "platform/SystemInfo.h"
#include "settings/AppSettings.h"
#include "settings/AppSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <cmath>

Q_LOGGING_CATEGORY(lcAnalytics, "app.cuebrow.Cuebrow.analytics")

namespace {
// Thirty days of events are a few megabytes at most; anything far larger is not our log.
constexpr qint64 maxLogBytes = 64 * 1024 * 1024;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Whole numbers toward zero, as text; values no integer can hold are clamped.
QString truncatedText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("0");
    const double truncated = std::trunc(value);
    if (truncated >= 9.2e18)
        return QString::number(std::numeric_limits<qint64>::max());
    if (truncated <= -9.2e18)
        return QString::number(std::numeric_limits<qint64>::min());
    return QString::number(qint64(truncated));
}
// The log's own date form: date and time to the second with a zone ("Z" or "+09:00"). Qt's ISO
// reader also takes fractions, a date alone, lower case or no zone at all (read as local time,
// which moves the event by the zone's offset); such a log is not ours and is rejected.
QDateTime logTimestamp(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:Z|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return {};
    const auto number = [&](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    if (!date.isValid() || !time.isValid())
        return {};
    int offsetSeconds = 0;
    if (match.capturedLength(7) > 0) {
        if (number(8) > 23 || number(9) > 59)
            return {};
        offsetSeconds = (number(8) * 60 + number(9)) * 60;
        if (match.capturedView(7) == u'-')
            offsetSeconds = -offsetSeconds;
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}
} // namespace

Analytics &Analytics::shared()
{
    // Never destroyed: events may be recorded until the very end of the process.
    static Analytics *instance = new Analytics(Options{});
    return *instance;
}

Analytics::Analytics(Options options)
    : m_options(std::move(options))
    , m_sessionId(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
    , m_sessionStart(QDateTime::currentDateTimeUtc())
{
    loadExistingEvents();
    if (m_options.startTimer) {
        m_flushTimer = std::make_unique<QTimer>();
        m_flushTimer->setInterval(flushIntervalMs);
        QObject::connect(m_flushTimer.get(), &QTimer::timeout, m_flushTimer.get(),
                         [this] { flush(); });
        m_flushTimer->start();
    }
}

Analytics::~Analytics()
{
    m_flushTimer.reset();
    flush();
}

TelemetryDeckClient &Analytics::client() const
{
    return m_options.client ? *m_options.client : TelemetryDeckClient::shared();
}

QString Analytics::eventLogPath() const
{
    return m_options.logPath.isEmpty()
               ? AppSupport::filePath(AppSupport::Folder::data, QStringLiteral("analytics.json"))
               : m_options.logPath;
}

QList<AnalyticsEvent> Analytics::events() const
{
    std::lock_guard lock(m_bufferLock);
    return m_eventBuffer;
}

QByteArray Analytics::encode(const QList<AnalyticsEvent> &events)
{
    QJsonArray array;
    for (const AnalyticsEvent &event : events) {
        QJsonObject properties;
        for (auto it = event.properties.cbegin(); it != event.properties.cend(); ++it)
            properties.insert(it.key(), it.value());
        array.append(QJsonObject{
            {QStringLiteral("name"), event.name},
            {QStringLiteral("timestamp"), event.timestamp.toUTC().toString(Qt::ISODate)},
            {QStringLiteral("properties"), properties},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

std::optional<QList<AnalyticsEvent>> Analytics::decode(const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<QList<AnalyticsEvent>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Qt's parser bounds its nesting, so a hostile file cannot exhaust the stack.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(
            QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!document.isArray())
        return fail(QStringLiteral("The log is not a JSON array."));

    QList<AnalyticsEvent> events;
    const QJsonArray array = document.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString where = QStringLiteral("Event %1: ").arg(i);
        if (!array.at(i).isObject())
            return fail(where + QStringLiteral("not an object."));
        const QJsonObject object = array.at(i).toObject();
        const QJsonValue name = object.value(QStringLiteral("name"));
        const QJsonValue timestamp = object.value(QStringLiteral("timestamp"));
        const QJsonValue properties = object.value(QStringLiteral("properties"));
        if (!name.isString())
            return fail(where + QStringLiteral("\"name\" is missing or not a string."));
        if (!timestamp.isString())
            return fail(where + QStringLiteral("\"timestamp\" is missing or not a string."));
        if (!properties.isObject())
            return fail(where + QStringLiteral("\"properties\" is missing or not an object."));
        AnalyticsEvent event;
        event.name = name.toString();
        event.timestamp = logTimestamp(timestamp.toString());
        if (!event.timestamp.isValid())
            return fail(where + QStringLiteral("\"timestamp\" is not an ISO 8601 date."));
        const QJsonObject propertyObject = properties.toObject();
        for (auto it = propertyObject.constBegin(); it != propertyObject.constEnd(); ++it) {
            if (!it.value().isString())
                return fail(where +
                            QStringLiteral("property \"%1\" is not a string.").arg(it.key()));
            event.properties.insert(it.key(), it.value().toString());
        }
        events.append(std::move(event));
    }
    return events;
}

void Analytics::loadExistingEvents()
{
    const QString path = eventLogPath();
    const SafeFile::ReadResult read = SafeFile::readRegularFile(path, maxLogBytes);
    if (read.status == SafeFile::ReadResult::Status::missing)
        return;
    QString error = read.error;
    std::optional<QList<AnalyticsEvent>> events;
    if (read.ok())
        events = decode(read.bytes, &error);
    if (!events) {
        qCCritical(lcAnalytics).noquote() << "Failed to load analytics history:" << error;
        return;
    }

    QDateTime cutoff = QDateTime::currentDateTime().addDays(-historyDays);
    if (!cutoff.isValid())
        cutoff = QDateTime::currentDateTime();
    QList<AnalyticsEvent> kept;
    for (AnalyticsEvent &event : *events) {
        if (event.timestamp >= cutoff)
            kept.append(std::move(event));
    }
    std::lock_guard lock(m_bufferLock);
    m_eventBuffer = std::move(kept);
}

void Analytics::flush()
{
    QList<AnalyticsEvent> copy;
    {
        std::lock_guard lock(m_bufferLock);
        copy = m_eventBuffer;
    }
    if (copy.isEmpty())
        return;
    const SafeFile::WriteResult written = SafeFile::writeAtomically(eventLogPath(), encode(copy));
    if (!written.ok)
        qCCritical(lcAnalytics).noquote() << "Failed to flush analytics:" << written.error;
}

void Analytics::record(const QString &name, const Properties &properties)
{
    {
        std::lock_guard lock(m_bufferLock);
        m_eventBuffer.append({name, QDateTime::currentDateTimeUtc(), properties});
        ++m_sessionEventCount;
    }
    QStringList pairs;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value();
    qCInfo(lcAnalytics).noquote() << QStringLiteral("[%1] %2").arg(
        name, pairs.join(QStringLiteral(", ")));
    client().signal(name, properties);
}

void Analytics::trackAppLaunch()
{
    record(QStringLiteral("app_launch"),
           {{QStringLiteral("session_id"), m_sessionId},
            {QStringLiteral("os_version"), SystemInfo::operatingSystemVersionString()},
            {QStringLiteral("app_version"), BundleInfo::text(BundleInfo::versionKey)},
            {QStringLiteral("build_number"), BundleInfo::text(BundleInfo::buildNumberKey)}});
    qCInfo(lcAnalytics).noquote() << QStringLiteral("App launched — session %1").arg(m_sessionId);
}

void Analytics::trackEnvironmentSnapshot(const AppSettings &settings, const EnvironmentFacts &facts)
{
    const bool obsidianAppInstalled = facts.obsidianAppInstalled;
    const bool obsidianEnabled = settings.enabledSourceTypes.contains(SourceType::obsidian);
    const bool vaultFound = facts.obsidianVaultFound;
    const bool pluginInstalled = facts.obsidianPluginInstalled;
    const bool pluginActive = facts.obsidianPluginActive;

    QStringList enabled;
    for (SourceType type : settings.getEnabledSources())
        enabled << rawValue(type);

    record(QStringLiteral("environment_snapshot"),
           {{QStringLiteral("obsidian_app_installed"), boolText(obsidianAppInstalled)},
            {QStringLiteral("obsidian_vault_found"), boolText(vaultFound)},
            {QStringLiteral("obsidian_plugin_installed"), boolText(pluginInstalled)},
            {QStringLiteral("obsidian_plugin_active"), boolText(pluginActive)},
            {QStringLiteral("obsidian_source_enabled"), boolText(obsidianEnabled)},
            {QStringLiteral("active_source"), rawValue(settings.activeSourceType)},
            {QStringLiteral("enabled_sources"), enabled.join(QLatin1Char(','))},
            {QStringLiteral("accessibility_granted"), boolText(facts.accessibilityGranted)},
            {QStringLiteral("onboarding_completed"), boolText(settings.hasCompletedOnboarding)},
            {QStringLiteral("screen_count"), QString::number(facts.screenCount)},
            {QStringLiteral("scroll_rate"), rawValue(settings.scrollRate)},
            {QStringLiteral("font_size"), truncatedText(settings.fontSize)},
            {QStringLiteral("window_width"), truncatedText(settings.width)},
            {QStringLiteral("window_height"), truncatedText(settings.height)}});
    qCInfo(lcAnalytics).noquote()
        << QStringLiteral("Environment: obsidian_app=%1 plugin=%2 active=%3 source=%4")
               .arg(obsidianAppInstalled ? QStringLiteral("installed")
                                         : QStringLiteral("not_installed"),
                    pluginInstalled ? QStringLiteral("installed") : QStringLiteral("not_installed"),
                    pluginActive ? QStringLiteral("active") : QStringLiteral("inactive"),
                    rawValue(settings.activeSourceType));
}

void Analytics::trackPermissionStatus(const QString &type, bool granted)
{
    record(QStringLiteral("permission_status"), {{QStringLiteral("permission_type"), type},
                                                 {QStringLiteral("granted"), boolText(granted)}});
}

void Analytics::trackAppTerminate()
{
    const double duration = double(m_sessionStart.msecsTo(QDateTime::currentDateTimeUtc())) / 1000;
    qint64 before = 0;
    {
        std::lock_guard lock(m_bufferLock);
        before = m_sessionEventCount;
    }
    record(QStringLiteral("app_terminate"),
           {{QStringLiteral("session_id"), m_sessionId},
            {QStringLiteral("session_duration_seconds"), QString::asprintf("%.0f", duration)},
            {QStringLiteral("session_event_count"), QString::number(before)}});
    flush();
    qint64 after = 0;
    {
        std::lock_guard lock(m_bufferLock);
        after = m_sessionEventCount;
    }
    qCInfo(lcAnalytics).noquote() << QStringLiteral(
                                         "App terminating — session %1 duration %2s, %3 events")
                                         .arg(m_sessionId, QString::asprintf("%.0f", duration),
                                              QString::number(after));
}

void Analytics::trackOnboardingStarted()
{
    record(QStringLiteral("onboarding_started"), {});
    qCInfo(lcAnalytics) << "Onboarding started";
}

void Analytics::trackOnboardingCompleted(bool accessibilityGranted, bool obsidianEnabled)
{
    record(QStringLiteral("onboarding_completed"),
           {{QStringLiteral("accessibility_granted"), boolText(accessibilityGranted)},
            {QStringLiteral("obsidian_enabled"), boolText(obsidianEnabled)}});
    qCInfo(lcAnalytics).noquote()
        << QStringLiteral("Onboarding completed — accessibility=%1, obsidian=%2")
               .arg(accessibilityGranted ? QStringLiteral("granted") : QStringLiteral("denied"),
                    obsidianEnabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
}

void Analytics::trackSourceChanged(SourceType to)
{
    record(QStringLiteral("source_changed"), {{QStringLiteral("source_type"), rawValue(to)}});
    qCInfo(lcAnalytics).noquote() << QStringLiteral("Source changed to %1").arg(rawValue(to));
}

void Analytics::trackContentLoaded(SourceType source, qint64 wordCount)
{
    record(QStringLiteral("content_loaded"),
           {{QStringLiteral("source_type"), rawValue(source)},
            {QStringLiteral("word_count"), QString::number(wordCount)}});
}

void Analytics::trackContentPasted(qint64 wordCount)
{
    record(QStringLiteral("content_pasted"),
           {{QStringLiteral("word_count"), QString::number(wordCount)}});
    qCInfo(lcAnalytics).noquote() << QStringLiteral("Content pasted — %1 words").arg(wordCount);
}

void Analytics::trackAutoScrollToggled(bool enabled, ScrollRate scrollRate)
{
    record(QStringLiteral("auto_scroll_toggled"),
           {{QStringLiteral("enabled"), boolText(enabled)},
            {QStringLiteral("scroll_rate"), rawValue(scrollRate)}});
    qCInfo(lcAnalytics).noquote() << QStringLiteral("Auto-scroll %1 — rate=%2")
                                         .arg(enabled ? QStringLiteral("started")
                                                      : QStringLiteral("stopped"),
                                              rawValue(scrollRate));
}

void Analytics::trackSettingChanged(const QString &name, const QString &value)
{
    record(QStringLiteral("setting_changed"),
           {{QStringLiteral("setting_name"), name}, {QStringLiteral("setting_value"), value}});
}

void Analytics::trackScreenChanged(int screenIndex)
{
    record(QStringLiteral("screen_changed"),
           {{QStringLiteral("screen_index"), QString::number(screenIndex)}});
}

void Analytics::trackObsidianPluginInstalled(bool success)
{
    record(QStringLiteral("obsidian_plugin_installed"),
           {{QStringLiteral("success"), boolText(success)}});
}

void Analytics::track(const QString &name, const Properties &properties)
{
    record(name, properties);
}
