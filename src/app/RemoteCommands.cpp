#include "app/RemoteCommands.h"

#include "app/RemoteClient.h"
#include "app/SingleInstance.h"
#include "platform/SafeFile.h"

#include <QCommandLineParser>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

using Argument = RemoteRequest::Argument;

void printError(const QString &text)
{
    std::fprintf(stderr, "cuebrow: %s\n", qPrintable(text));
    std::fflush(stderr);
}

QString tooLarge()
{
    return QStringLiteral("the script is larger than %1 MiB, the most --load takes")
        .arg(RemoteRequest::maxScriptBytes / (1024 * 1024));
}

// Standard input up to one byte past the limit: a device that never ends is cut off there.
std::optional<QByteArray> readStandardInput(QString *error)
{
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = QStringLiteral("could not read standard input: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
        if (bytes.size() + got > RemoteRequest::maxScriptBytes) {
            *error = tooLarge();
            return std::nullopt;
        }
        bytes.append(buffer, got);
    }
}

} // namespace

void RemoteCommands::addOptions(QCommandLineParser &parser)
{
    for (const RemoteRequest::CommandInfo &command : RemoteRequest::commands()) {
        QCommandLineOption option(QString::fromLatin1(command.word),
                                  QString::fromLatin1(command.help));
        if (command.argument == Argument::number)
            option.setValueName(QStringLiteral("words"));
        else if (command.argument == Argument::script)
            option.setValueName(QStringLiteral("file"));
        else if (command.argument == Argument::onOff)
            option.setValueName(QStringLiteral("on|off"));
        parser.addOption(option);
    }
}

bool RemoteCommands::anyGiven(const QCommandLineParser &parser)
{
    for (const RemoteRequest::CommandInfo &command : RemoteRequest::commands())
        if (parser.isSet(QString::fromLatin1(command.word)))
            return true;
    return false;
}

std::optional<QString> RemoteCommands::readScript(const QString &path, QString *error)
{
    QByteArray bytes;
    if (path == QLatin1String("-")) {
        std::optional<QByteArray> read = readStandardInput(error);
        if (!read)
            return std::nullopt;
        bytes = std::move(*read);
    } else {
        // A pipe or a device named as the file is refused, never waited on or read without end.
        const SafeFile::ReadResult file =
            SafeFile::readRegularFile(path, RemoteRequest::maxScriptBytes);
        if (file.tooLarge) {
            *error = tooLarge();
            return std::nullopt;
        }
        if (file.status == SafeFile::ReadResult::Status::missing) {
            *error = QStringLiteral("%1: no such file").arg(path);
            return std::nullopt;
        }
        if (!file.ok()) {
            *error = QStringLiteral("%1: %2").arg(path, file.error);
            return std::nullopt;
        }
        bytes = file.bytes;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        *error = QStringLiteral("the script is not UTF-8 text");
        return std::nullopt;
    }
    if (text.isEmpty()) {
        *error = QStringLiteral("the script is empty; nothing was loaded");
        return std::nullopt;
    }
    return text;
}

int RemoteCommands::run(const QCommandLineParser &parser)
{
    const RemoteRequest::CommandInfo *chosen = nullptr;
    for (const RemoteRequest::CommandInfo &command : RemoteRequest::commands()) {
        if (!parser.isSet(QString::fromLatin1(command.word)))
            continue;
        if (chosen) {
            printError(
                QStringLiteral("give one command at a time (--%1 and --%2)")
                    .arg(QString::fromLatin1(chosen->word), QString::fromLatin1(command.word)));
            return wrongUse;
        }
        chosen = &command;
    }
    if (!chosen)
        return wrongUse;

    RemoteRequest request;
    request.command = chosen->command;
    const QString value = parser.value(QString::fromLatin1(chosen->word));
    if (chosen->argument == Argument::number) {
        bool ok = false;
        request.number = value.toInt(&ok);
        if (!ok || value.startsWith(u'+') || value.trimmed() != value) {
            printError(QStringLiteral("--%1 takes a whole number, not \"%2\"")
                           .arg(QString::fromLatin1(chosen->word), value));
            return wrongUse;
        }
    } else if (chosen->argument == Argument::script) {
        QString error;
        std::optional<QString> script = readScript(value, &error);
        if (!script) {
            printError(error);
            return refused;
        }
        request.script = std::move(*script);
    } else if (chosen->argument == Argument::onOff) {
        if (value != QLatin1String("on") && value != QLatin1String("off")) {
            printError(QStringLiteral("--%1 takes on or off, not \"%2\"")
                           .arg(QString::fromLatin1(chosen->word), value));
            return wrongUse;
        }
        request.on = value == QLatin1String("on");
    }

    const QString socket = SingleInstance::sessionName();
    const RemoteClient::Result result = RemoteClient::send(socket, request.encode());
    const QString display = SingleInstance::currentDisplay();
    switch (result.outcome) {
    case RemoteClient::Result::Outcome::noInstance:
        printError(QStringLiteral("Cuebrow is not running on display %1")
                       .arg(display.isEmpty() ? QStringLiteral("(none)") : display));
        return notRunning;
    case RemoteClient::Result::Outcome::noAnswer:
        printError(QStringLiteral("Cuebrow on display %1 does not answer").arg(display));
        return notRunning;
    case RemoteClient::Result::Outcome::answered:
        break;
    }
    if (!result.reply) {
        printError(QStringLiteral("Cuebrow on display %1 did not understand the request (an "
                                  "older version?)")
                       .arg(display));
        return refused;
    }
    if (!result.reply->ok) {
        printError(result.reply->text);
        return refused;
    }
    if (!result.reply->text.isEmpty()) {
        std::printf("%s\n", result.reply->text.toUtf8().constData());
        std::fflush(stdout);
    }
    return done;
}
