#include "app/RemoteRequest.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace {

using Command = RemoteRequest::Command;
using Argument = RemoteRequest::Argument;

constexpr std::array<RemoteRequest::CommandInfo, 16> table{{
    {Command::toggle, "toggle", Argument::none, "Starts auto-scroll, or stops it when it runs."},
    {Command::start, "start", Argument::none, "Starts auto-scroll."},
    {Command::stop, "stop", Argument::none, "Stops auto-scroll."},
    {Command::faster, "faster", Argument::none, "Reads faster by one step of words per minute."},
    {Command::slower, "slower", Argument::none, "Reads slower by one step of words per minute."},
    {Command::pace, "pace", Argument::number, "Reads at <words> per minute (60 to 250)."},
    {Command::nextSection, "next-section", Argument::none, "Goes to the next heading."},
    {Command::previousSection, "previous-section", Argument::none, "Goes to the previous heading."},
    {Command::top, "top", Argument::none, "Goes back to the start of the script."},
    {Command::show, "show", Argument::none, "Shows the prompter."},
    {Command::hide, "hide", Argument::none, "Hides the prompter."},
    {Command::collapse, "collapse", Argument::none, "Collapses the prompter to its top band."},
    {Command::expand, "expand", Argument::none, "Expands the collapsed prompter."},
    {Command::load, "load", Argument::script,
     "Makes the text of <file> (- for standard input, at most 8 MiB) the pasted script."},
    {Command::follow, "follow", Argument::onOff,
     "Turns following your voice on or off (the microphone opens or closes)."},
    {Command::status, "status", Argument::none, "Prints the prompter's state as one line of JSON."},
}};

// Printable ASCII: what every part of a request but a script's base64 is made of, and base64 too.
bool isPrintableAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

RemoteRequest::Parsed refused(RemoteRequest::Fault fault, QString why)
{
    return {std::nullopt, fault, std::move(why)};
}

} // namespace

std::span<const RemoteRequest::CommandInfo> RemoteRequest::commands()
{
    return table;
}

const RemoteRequest::CommandInfo &RemoteRequest::info(Command command)
{
    return *std::find_if(table.begin(), table.end(),
                         [command](const CommandInfo &info) { return info.command == command; });
}

qint64 RemoteRequest::maxLineBytes()
{
    return loadPrefix().size() + (maxScriptBytes + 2) / 3 * 4 + 1;
}

QByteArray RemoteRequest::loadPrefix()
{
    return versionWord.toByteArray() + " load ";
}

QByteArray RemoteRequest::encode() const
{
    const CommandInfo &command = info(this->command);
    QByteArray line = versionWord.toByteArray() + ' ' + command.word;
    switch (command.argument) {
    case Argument::none:
        break;
    case Argument::number:
        line += ' ' + QByteArray::number(number);
        break;
    case Argument::script:
        line += ' ' + script.toUtf8().toBase64();
        break;
    case Argument::onOff:
        line += on ? " on" : " off";
        break;
    }
    return line + '\n';
}

RemoteRequest::Parsed RemoteRequest::parse(QByteArrayView line)
{
    if (!isPrintableAscii(line))
        return refused(Fault::malformed, QStringLiteral("the request is not a line of text"));
    const qsizetype firstSpace = line.indexOf(' ');
    const QByteArrayView version = firstSpace < 0 ? line : line.first(firstSpace);
    if (version != versionWord) {
        if (version.startsWith("cuebrow/"))
            return refused(
                Fault::otherVersion,
                QStringLiteral("this Cuebrow speaks %1 of the command channel, not %2")
                    .arg(QString::fromLatin1(versionWord), QString::fromLatin1(version)));
        return refused(Fault::malformed, QStringLiteral("the request does not start with %1")
                                             .arg(QString::fromLatin1(versionWord)));
    }
    const QByteArrayView rest = firstSpace < 0 ? QByteArrayView() : line.sliced(firstSpace + 1);
    const qsizetype secondSpace = rest.indexOf(' ');
    const QByteArrayView word = secondSpace < 0 ? rest : rest.first(secondSpace);
    const auto found = std::find_if(table.begin(), table.end(),
                                    [word](const CommandInfo &info) { return word == info.word; });
    if (found == table.end())
        return refused(
            Fault::unknownCommand,
            QStringLiteral("\"%1\" is no command of Cuebrow")
                .arg(QString::fromLatin1(word.first(std::min<qsizetype>(word.size(), 64)))));
    const bool hasArgument = secondSpace >= 0;
    const QByteArrayView argument = hasArgument ? rest.sliced(secondSpace + 1) : QByteArrayView();

    RemoteRequest request;
    request.command = found->command;
    const QString name = QString::fromLatin1(found->word);
    switch (found->argument) {
    case Argument::none:
        if (hasArgument)
            return refused(Fault::badArgument, QStringLiteral("%1 takes no argument").arg(name));
        break;
    case Argument::number: {
        bool ok = false;
        // Digits only, and few of them: no sign, no spaces, no hexadecimal.
        const bool digits = !argument.isEmpty() && argument.size() <= 6 &&
                            std::all_of(argument.begin(), argument.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
        request.number = digits ? argument.toInt(&ok) : 0;
        if (!ok)
            return refused(Fault::badArgument, QStringLiteral("%1 takes a whole number").arg(name));
        break;
    }
    case Argument::script: {
        const qsizetype encodedLimit = (maxScriptBytes + 2) / 3 * 4;
        if (argument.size() > encodedLimit)
            return refused(Fault::badArgument,
                           QStringLiteral("the script is larger than %1 MiB, the most a load takes")
                               .arg(maxScriptBytes / (1024 * 1024)));
        const QByteArray::FromBase64Result bytes = QByteArray::fromBase64Encoding(
            argument.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            return refused(Fault::badArgument, QStringLiteral("the script is not in base64"));
        if (bytes.decoded.size() > maxScriptBytes)
            return refused(Fault::badArgument,
                           QStringLiteral("the script is larger than %1 MiB, the most a load takes")
                               .arg(maxScriptBytes / (1024 * 1024)));
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        request.script = decoder.decode(bytes.decoded);
        if (decoder.hasError())
            return refused(Fault::badArgument, QStringLiteral("the script is not UTF-8 text"));
        break;
    }
    case Argument::onOff:
        if (argument != "on" && argument != "off")
            return refused(Fault::badArgument, QStringLiteral("%1 takes on or off").arg(name));
        request.on = argument == "on";
        break;
    }
    return {std::move(request), Fault::none, {}};
}

QByteArray RemoteReply::encode() const
{
    // One line whatever the text holds.
    QString flat = text;
    flat.replace(u'\n', u' ').replace(u'\r', u' ');
    QByteArray line = ok ? QByteArray("ok") : QByteArray("error");
    if (!flat.isEmpty())
        line += ' ' + flat.toUtf8();
    return line + '\n';
}

std::optional<RemoteReply> RemoteReply::parse(QByteArrayView line)
{
    const qsizetype space = line.indexOf(' ');
    const QByteArrayView word = space < 0 ? line : line.first(space);
    const QString text = space < 0 ? QString() : QString::fromUtf8(line.sliced(space + 1));
    if (word == "ok")
        return success(text);
    if (word == "error")
        return refusal(text);
    return std::nullopt;
}
