#include "settings/AppSettings.h"

#include "base/JsonFile.h"
#include "base/StandardOutput.h"
#include "platform/SafeFile.h"
#include "settings/AppSupport.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>
#include <variant>

#include <cstdio>

using Json = nlohmann::ordered_json;

namespace {

// A key of the file that fails to decode fails the whole file; the message names it.
struct DecodeError
{
    QString description;
};

QString keyText(const char *key)
{
    return QStringLiteral("\"%1\"").arg(QLatin1String(key));
}

// Each reader returns nullopt for an absent or null key and throws DecodeError for a wrong type.
const Json *member(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString toQString(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// The value at `key` when `holds` says it is of the type `what` names; nullopt when absent.
template<typename Read>
auto readTyped(const Json &object, const char *key, bool (Json::*holds)() const noexcept,
               const char *what, Read read) -> std::optional<decltype(read(object))>
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!(value->*holds)())
        throw DecodeError{
            QStringLiteral("The value of %1 is not %2.").arg(keyText(key), QLatin1String(what))};
    return read(*value);
}

std::optional<QString> readString(const Json &object, const char *key)
{
    return readTyped(object, key, &Json::is_string, "a string", toQString);
}

std::optional<double> readNumber(const Json &object, const char *key)
{
    return readTyped(object, key, &Json::is_number, "a number",
                     [](const Json &value) { return value.get<double>(); });
}

std::optional<bool> readBool(const Json &object, const char *key)
{
    return readTyped(object, key, &Json::is_boolean, "true or false",
                     [](const Json &value) { return value.get<bool>(); });
}

SourceType sourceTypeOf(const Json &value, const char *key)
{
    if (!value.is_string())
        throw DecodeError{QStringLiteral("A value of %1 is not a string.").arg(keyText(key))};
    const QString raw = toQString(value);
    if (const auto type = sourceTypeFromRawValue(raw))
        return *type;
    throw DecodeError{
        QStringLiteral("%1 is not a known source type (in %2).").arg(raw, keyText(key))};
}

// Settings read as they are, kept at their value when absent and written back as they are; each
// table stands where its keys stand in the file.
template<typename T> struct PlainSetting
{
    const char *key;
    T AppSettings::*member;
};

constexpr PlainSetting<double> sizeSettings[] = {{"fontSize", &AppSettings::fontSize},
                                                 {"width", &AppSettings::width},
                                                 {"height", &AppSettings::height},
                                                 {"xOffset", &AppSettings::xOffset}};
constexpr PlainSetting<bool> switchSettings[] = {
    {"paceShortcutsEnabled", &AppSettings::paceShortcutsEnabled},
    {"paceWheelEnabled", &AppSettings::paceWheelEnabled},
    {"presenterRemoteEnabled", &AppSettings::presenterRemoteEnabled},
    {"sectionShortcutsEnabled", &AppSettings::sectionShortcutsEnabled},
    {"countdownEnabled", &AppSettings::countdownEnabled},
    {"readingLineShown", &AppSettings::readingLineShown},
    {"followVoice", &AppSettings::followVoice}};
constexpr PlainSetting<QString> voiceSettings[] = {
    {"voiceInputDevice", &AppSettings::voiceInputDevice},
    {"voiceModelFolder", &AppSettings::voiceModelFolder}};

template<typename T, std::size_t N> using PlainValues = std::array<std::optional<T>, N>;

template<typename T, std::size_t N, typename Read>
PlainValues<T, N> readPlain(const Json &root, const PlainSetting<T> (&settings)[N], Read read)
{
    PlainValues<T, N> values;
    for (std::size_t i = 0; i < N; ++i)
        values[i] = read(root, settings[i].key);
    return values;
}

template<typename T, std::size_t N>
void applyPlain(AppSettings &to, const PlainSetting<T> (&settings)[N],
                const PlainValues<T, N> &values)
{
    for (std::size_t i = 0; i < N; ++i)
        to.*settings[i].member = values[i].value_or(to.*settings[i].member);
}

template<typename T, std::size_t N>
void writePlain(Json &root, const AppSettings &from, const PlainSetting<T> (&settings)[N])
{
    for (const PlainSetting<T> &setting : settings) {
        if constexpr (std::is_same_v<T, QString>)
            root[setting.key] = (from.*setting.member).toStdString();
        else
            root[setting.key] = from.*setting.member;
    }
}

struct DecodedSettings
{
    std::optional<QString> notePath;
    PlainValues<double, std::size(sizeSettings)> sizes;
    std::optional<double> scrollSpeed, lastNonZeroScrollSpeed;
    std::optional<bool> autoScrollEnabled;
    std::optional<ScrollRate> scrollRate;
    std::optional<bool> hasCompletedOnboarding;
    std::optional<SourceType> activeSourceType;
    std::optional<AppleNotesConfiguration> appleNotesConfig;
    std::optional<std::set<SourceType>> enabledSourceTypes;
    std::optional<QByteArray> obsidianBookmarkData;
    std::optional<std::uint32_t> preferredDisplayID;
    std::optional<bool> paceInWordsPerMinute;
    std::optional<double> wordsPerMinute;
    PlainValues<bool, std::size(switchSettings)> switches;
    PlainValues<QString, std::size(voiceSettings)> voice;
};

DecodedSettings decodeSettings(const QByteArray &bytes)
{
    QString error;
    const std::optional<Json> parsed = JsonFile::parse(bytes, &error);
    if (!parsed)
        throw DecodeError{error};
    const Json &root = *parsed;
    if (!root.is_object())
        throw DecodeError{QStringLiteral("The file does not hold a JSON object.")};

    DecodedSettings d;
    d.notePath = readString(root, "notePath");
    d.sizes = readPlain(root, sizeSettings, readNumber);
    d.scrollSpeed = readNumber(root, "scrollSpeed");
    d.lastNonZeroScrollSpeed = readNumber(root, "lastNonZeroScrollSpeed");
    d.autoScrollEnabled = readBool(root, "autoScrollEnabled");
    if (const auto raw = readString(root, "scrollRate")) {
        d.scrollRate = scrollRateFromRawValue(*raw);
        if (!d.scrollRate)
            throw DecodeError{QStringLiteral("%1 is not a known scroll rate.").arg(*raw)};
    }
    d.hasCompletedOnboarding = readBool(root, "hasCompletedOnboarding");
    if (const Json *value = member(root, "activeSourceType"))
        d.activeSourceType = sourceTypeOf(*value, "activeSourceType");

    if (const Json *value = member(root, "appleNotesConfig")) {
        if (!value->is_object())
            throw DecodeError{
                QStringLiteral("The value of \"appleNotesConfig\" is not an object.")};
        const auto noteId = readString(*value, "noteId");
        const auto noteName = readString(*value, "noteName");
        if (!noteId || !noteName)
            throw DecodeError{
                QStringLiteral("\"appleNotesConfig\" lacks \"noteId\" or \"noteName\".")};
        d.appleNotesConfig = AppleNotesConfiguration{*noteId, *noteName};
    }

    if (const Json *value = member(root, "enabledSourceTypes")) {
        if (!value->is_array())
            throw DecodeError{
                QStringLiteral("The value of \"enabledSourceTypes\" is not an array.")};
        std::set<SourceType> types;
        for (const Json &entry : *value)
            types.insert(sourceTypeOf(entry, "enabledSourceTypes"));
        d.enabledSourceTypes = types;
    }

    if (const auto text = readString(root, "obsidianBookmarkData")) {
        auto result = QByteArray::fromBase64Encoding(text->toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
        if (!result || text->toLatin1() != text->toUtf8())
            throw DecodeError{QStringLiteral("\"obsidianBookmarkData\" is not Base64 text.")};
        d.obsidianBookmarkData = *result;
    }

    if (const Json *value = member(root, "preferredDisplayID")) {
        const auto number = value->is_number() ? value->get<double>() : -1.0;
        if (!value->is_number() || number < 0 ||
            number > std::numeric_limits<std::uint32_t>::max() || std::floor(number) != number)
            throw DecodeError{QStringLiteral(
                "The value of \"preferredDisplayID\" is not an unsigned 32-bit number.")};
        d.preferredDisplayID = static_cast<std::uint32_t>(number);
    }
    d.paceInWordsPerMinute = readBool(root, "paceInWordsPerMinute");
    d.wordsPerMinute = readNumber(root, "wordsPerMinute");
    d.switches = readPlain(root, switchSettings, readBool);
    d.voice = readPlain(root, voiceSettings, readString);
    return d;
}

} // namespace

AppSettings::AppSettings()
    : notePath(defaultNotePath())
{
    loadSettings();
}

AppSettings::AppSettings(const QString &testConfigPath)
    : notePath(defaultNotePath())
    , testConfigURL(testConfigPath)
{
    loadSettings();
}

QString AppSettings::defaultNotePath()
{
    return AppSupport::homeFolder() +
           QStringLiteral("/Library/Mobile Documents/com~apple~CloudDocs/Obsidian/notch.md");
}

QString AppSettings::standardConfigPath()
{
    return AppSupport::filePath(AppSupport::Folder::config, QStringLiteral("config.json"));
}

QString AppSettings::configPath() const
{
    return testConfigURL ? *testConfigURL : standardConfigPath();
}

void AppSettings::loadSettings()
{
    const QString path = configPath();
    // A pipe, a device or a huge file is refused, never waited on or read into memory.
    const SafeFile::ReadResult file = SafeFile::readRegularFile(path, SafeFile::maxJsonBytes);
    // A dangling link counts as no file, as it would for any program writing through it.
    if (file.status == SafeFile::ReadResult::Status::missing) {
        save();
        return;
    }

    DecodedSettings d;
    try {
        if (!file.ok())
            throw DecodeError{file.error};
        d = decodeSettings(file.bytes);
    } catch (const DecodeError &error) {
        printLine(QStringLiteral("⚠️ Failed to load config: ") + error.description);
        // The next save replaces the file with the defaults: a copy keeps what the user had,
        // so that a hand edit gone wrong costs one typo, not every setting.
        const QString kept = path + QStringLiteral(".invalid");
        if (file.ok()) {
            if (SafeFile::writeAtomically(kept, file.bytes).ok)
                printLine(QStringLiteral("   The unreadable file is kept as ") + kept);
        } else if (QFileInfo(path).isFile()) {
            // A file that cannot be read (no permission, too large) cannot be copied either: it
            // is moved aside whole, and when even that fails no save may overwrite it.
            if (::rename(QFile::encodeName(path).constData(),
                         QFile::encodeName(kept).constData()) == 0) {
                printLine(QStringLiteral("   The unreadable file is kept as ") + kept);
            } else {
                m_keepUnreadableFile = true;
                printLine(QStringLiteral("   The unreadable file stays as it is; settings will "
                                         "not be saved over it."));
            }
        }
        return;
    }

    // Files written before "enabledSourceTypes" existed name their non-clipboard source only as
    // the active one, so that one is kept switched on.
    std::set<SourceType> enabled{SourceType::clipboard};
    if (d.enabledSourceTypes) {
        enabled.insert(d.enabledSourceTypes->begin(), d.enabledSourceTypes->end());
    } else if (d.activeSourceType && *d.activeSourceType != SourceType::clipboard) {
        enabled.insert(*d.activeSourceType);
    }
    const SourceType candidate = d.activeSourceType.value_or(SourceType::clipboard);

    notePath = d.notePath.value_or(defaultNotePath());
    applyPlain(*this, sizeSettings, d.sizes);
    scrollSpeed = std::min(d.scrollSpeed.value_or(scrollSpeed), maxScrollSpeed);
    lastNonZeroScrollSpeed =
        std::min(d.lastNonZeroScrollSpeed.value_or(lastNonZeroScrollSpeed), maxScrollSpeed);
    autoScrollEnabled = d.autoScrollEnabled.value_or(autoScrollEnabled);
    scrollRate = d.scrollRate.value_or(scrollRate);
    hasCompletedOnboarding = d.hasCompletedOnboarding.value_or(hasCompletedOnboarding);
    activeSourceType = enabled.contains(candidate) ? candidate : SourceType::clipboard;
    appleNotesConfig = d.appleNotesConfig;
    enabledSourceTypes = enabled;
    obsidianBookmarkData = d.obsidianBookmarkData;
    preferredDisplayID = d.preferredDisplayID;
    paceInWordsPerMinute = d.paceInWordsPerMinute.value_or(paceInWordsPerMinute);
    wordsPerMinute = validWordsPerMinute(d.wordsPerMinute.value_or(wordsPerMinute));
    applyPlain(*this, switchSettings, d.switches);
    applyPlain(*this, voiceSettings, d.voice);

    if (scrollSpeed > 0)
        lastNonZeroScrollSpeed = scrollSpeed;
    else if (lastNonZeroScrollSpeed <= 0)
        lastNonZeroScrollSpeed = 2;
}

QByteArray AppSettings::encode() const
{
    Json root;
    root["notePath"] = notePath.toStdString();
    writePlain(root, *this, sizeSettings);
    root["scrollSpeed"] = scrollSpeed;
    root["lastNonZeroScrollSpeed"] = lastNonZeroScrollSpeed;
    root["autoScrollEnabled"] = autoScrollEnabled;
    root["scrollRate"] = rawValue(scrollRate).toStdString();
    root["hasCompletedOnboarding"] = hasCompletedOnboarding;
    root["activeSourceType"] = rawValue(activeSourceType).toStdString();
    if (appleNotesConfig) {
        root["appleNotesConfig"] = Json{{"noteId", appleNotesConfig->noteId.toStdString()},
                                        {"noteName", appleNotesConfig->noteName.toStdString()}};
    }
    Json enabled = Json::array();
    for (SourceType type : enabledSourceTypes)
        enabled.push_back(rawValue(type).toStdString());
    root["enabledSourceTypes"] = enabled;
    if (obsidianBookmarkData)
        root["obsidianBookmarkData"] = obsidianBookmarkData->toBase64().toStdString();
    if (preferredDisplayID)
        root["preferredDisplayID"] = *preferredDisplayID;
    root["paceInWordsPerMinute"] = paceInWordsPerMinute;
    root["wordsPerMinute"] = wordsPerMinute;
    writePlain(root, *this, switchSettings);
    writePlain(root, *this, voiceSettings);
    return QByteArray::fromStdString(root.dump(2));
}

void AppSettings::save()
{
    const QString path = configPath();
    if (m_keepUnreadableFile) {
        printLine(QStringLiteral("❌ Failed to save config: %1 could not be read and is kept as it "
                                 "is.")
                      .arg(path));
        return;
    }
    // Non-finite numbers have no JSON form; the JSON writer would put null, which reads back as
    // "absent" and silently resets the value, so such a value fails the encoding instead.
    for (double value : {fontSize, width, height, xOffset, scrollSpeed, lastNonZeroScrollSpeed}) {
        if (!std::isfinite(value)) {
            printLine(QStringLiteral("❌ Failed to save config: A number is not finite and has no "
                                     "JSON form."));
            return;
        }
    }
    // Replaced as a whole, never written over in place: a crash or a full disk mid-write must
    // not leave a truncated config.json behind, which would reset every setting at next start.
    const SafeFile::WriteResult written = SafeFile::writeAtomically(path, encode());
    if (!written.ok)
        printLine(QStringLiteral("❌ Failed to save config: ") + written.error);
}

int AppSettings::validWordsPerMinute(double wordsPerMinute)
{
    if (std::isnan(wordsPerMinute))
        return defaultWordsPerMinute;
    const double clamped =
        std::clamp(wordsPerMinute, double(minWordsPerMinute), double(maxWordsPerMinute));
    return int(std::lround(clamped / wordsPerMinuteStep)) * wordsPerMinuteStep;
}

void AppSettings::setSourceEnabled(SourceType type, bool enabled)
{
    if (type == SourceType::clipboard) {
        enabledSourceTypes.insert(SourceType::clipboard);
        return;
    }
    if (enabled) {
        enabledSourceTypes.insert(type);
    } else {
        enabledSourceTypes.erase(type);
        if (activeSourceType == type)
            activeSourceType = SourceType::clipboard;
    }
    save();
}

std::vector<SourceType> AppSettings::getEnabledSources() const
{
    std::vector<SourceType> result;
    for (SourceType type : availableSources) {
        if (enabledSourceTypes.contains(type))
            result.push_back(type);
    }
    return result;
}
