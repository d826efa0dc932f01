#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <span>

// One request of the command channel, the user-only socket a running Cuebrow listens on: one
// line, "cuebrow/1 <command> [argument]", answered by one line, "ok[ <text>]" or
// "error <text>". The version word lets a later Cuebrow change the requests without an older
// one mistaking them.
struct RemoteRequest
{
    enum class Command {
        show,
        hide,
        collapse,
        expand,
        toggle,
        start,
        stop,
        faster,
        slower,
        pace,
        nextSection,
        previousSection,
        top,
        load,
        follow,
        status,
    };
    // What follows the command's word. A command with a word of its own adds a kind here and its
    // parsing in parse().
    enum class Argument {
        none,
        number, // a whole number, such as words per minute
        script, // the script's UTF-8 text, in base64 so that the line stays one line
        onOff,  // "on" or "off"
    };
    struct CommandInfo
    {
        Command command;
        const char *word; // on the line, and the command line's option ("next-section")
        Argument argument;
        const char *help; // the command line's description of the option
    };
    static std::span<const CommandInfo> commands();
    static const CommandInfo &info(Command command);

    static constexpr QByteArrayView versionWord = "cuebrow/1";
    // A loaded script is at most this many bytes of UTF-8: far more than any talk.
    static constexpr qint64 maxScriptBytes = 8 * 1024 * 1024;
    // Any other request fits this, line feed included.
    static constexpr qint64 maxShortLineBytes = 1024;
    // A load's line at the largest script, line feed included.
    static qint64 maxLineBytes();
    // The words every load's line starts with, which allow it past maxShortLineBytes.
    static QByteArray loadPrefix();

    Command command = Command::status;
    int number = 0;
    QString script;
    bool on = false;

    // The line, line feed included.
    QByteArray encode() const;

    // Why a line is no request; the kinds are logged apart.
    enum class Fault { none, malformed, otherVersion, unknownCommand, badArgument };
    struct Parsed;
    // `line` without its line feed.
    static Parsed parse(QByteArrayView line);
};

struct RemoteRequest::Parsed
{
    std::optional<RemoteRequest> request;
    Fault fault = Fault::none;
    QString error; // for the client, when there is no request
};

// The answer to one request.
struct RemoteReply
{
    bool ok = true;
    QString text; // ok: what the client prints (may be empty); error: why, for the user

    static RemoteReply success(QString text = {}) { return {true, std::move(text)}; }
    static RemoteReply refusal(QString why) { return {false, std::move(why)}; }

    // The line, line feed included; never more than one line.
    QByteArray encode() const;
    // `line` without its line feed; nullopt when it is no answer of this channel.
    static std::optional<RemoteReply> parse(QByteArrayView line);
};
