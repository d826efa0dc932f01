#include "app/RemoteRequest.h"

#include <gtest/gtest.h>

namespace {

using Command = RemoteRequest::Command;
using Fault = RemoteRequest::Fault;

QByteArray withoutLineFeed(QByteArray line)
{
    EXPECT_TRUE(line.endsWith('\n'));
    line.chop(1);
    return line;
}

} // namespace

TEST(RemoteRequest, EveryCommandGoesOverTheLineAndBack)
{
    for (const RemoteRequest::CommandInfo &info : RemoteRequest::commands()) {
        SCOPED_TRACE(info.word);
        RemoteRequest request;
        request.command = info.command;
        if (info.argument == RemoteRequest::Argument::number)
            request.number = 145;
        if (info.argument == RemoteRequest::Argument::script)
            request.script = QStringLiteral("# Talk\n\nLine one — «quoted»\r\n\tend 🎤 \n");
        request.on = info.argument == RemoteRequest::Argument::onOff;
        const QByteArray line = request.encode();
        EXPECT_EQ(line.count('\n'), 1) << "one line, whatever the script holds";
        EXPECT_TRUE(line.startsWith("cuebrow/1 "));
        const RemoteRequest::Parsed parsed = RemoteRequest::parse(withoutLineFeed(line));
        ASSERT_TRUE(parsed.request) << parsed.error.toStdString();
        EXPECT_EQ(parsed.request->command, info.command);
        EXPECT_EQ(parsed.request->number, request.number);
        EXPECT_EQ(parsed.request->script, request.script);
        EXPECT_EQ(parsed.request->on, request.on);
    }
    RemoteRequest off;
    off.command = Command::follow;
    EXPECT_EQ(off.encode(), "cuebrow/1 follow off\n");
    const RemoteRequest::Parsed parsed = RemoteRequest::parse("cuebrow/1 follow off");
    ASSERT_TRUE(parsed.request);
    EXPECT_FALSE(parsed.request->on);
}

TEST(RemoteRequest, LinesThatAreNoRequestAreRefusedWithWhy)
{
    const struct
    {
        QByteArray line;
        Fault fault;
        const char *why;
    } cases[] = {
        {"", Fault::malformed, "does not start with cuebrow/1"},
        {"show", Fault::malformed, "does not start with cuebrow/1"},
        {"cuebrow/1x show", Fault::otherVersion, "not cuebrow/1x"},
        {QByteArray("cuebrow/1 show\0", 15), Fault::malformed, "not a line of text"},
        {"\x89PNG\r\n\x1a", Fault::malformed, "not a line of text"},
        {"cuebrow/1 toggle\r", Fault::malformed, "not a line of text"},
        {"cuebrow/1 st\xc3\xa4rt", Fault::malformed, "not a line of text"},
        {"cuebrow/2 show", Fault::otherVersion,
         "speaks cuebrow/1 of the command channel, not "
         "cuebrow/2"},
        {"cuebrow/1", Fault::unknownCommand, "\"\" is no command"},
        {"cuebrow/1 dance", Fault::unknownCommand, "\"dance\" is no command"},
        {"cuebrow/1 Toggle", Fault::unknownCommand, "\"Toggle\" is no command"},
        {"cuebrow/1  toggle", Fault::unknownCommand, "\"\" is no command"},
        {"cuebrow/1 toggle now", Fault::badArgument, "toggle takes no argument"},
        {"cuebrow/1 status ", Fault::badArgument, "status takes no argument"},
        {"cuebrow/1 pace", Fault::badArgument, "pace takes a whole number"},
        {"cuebrow/1 pace ", Fault::badArgument, "pace takes a whole number"},
        {"cuebrow/1 pace -140", Fault::badArgument, "pace takes a whole number"},
        {"cuebrow/1 pace +140", Fault::badArgument, "pace takes a whole number"},
        {"cuebrow/1 pace 1e2", Fault::badArgument, "pace takes a whole number"},
        {"cuebrow/1 pace 0x8c", Fault::badArgument, "pace takes a whole number"},
        {"cuebrow/1 pace 140 wpm", Fault::badArgument, "pace takes a whole number"},
        {"cuebrow/1 pace 99999999999", Fault::badArgument, "pace takes a whole number"},
        {"cuebrow/1 follow", Fault::badArgument, "follow takes on or off"},
        {"cuebrow/1 follow yes", Fault::badArgument, "follow takes on or off"},
        {"cuebrow/1 follow On", Fault::badArgument, "follow takes on or off"},
        {"cuebrow/1 follow on off", Fault::badArgument, "follow takes on or off"},
        {"cuebrow/1 load #Talk", Fault::badArgument, "not in base64"},
        {"cuebrow/1 load " + QByteArray("\xff\xfe\x00", 3).toBase64(), Fault::badArgument,
         "not UTF-8 text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toPercentEncoding(" /").toStdString());
        const RemoteRequest::Parsed parsed = RemoteRequest::parse(c.line);
        EXPECT_FALSE(parsed.request);
        EXPECT_EQ(parsed.fault, c.fault);
        EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.why))) << parsed.error.toStdString();
    }
}

// The limit is the script's size in UTF-8; the line the largest one makes is what the
// listening end allows a load, and a byte more is refused.
TEST(RemoteRequest, AScriptUpToTheLimitLoadsAndOneByteMoreIsRefused)
{
    RemoteRequest request;
    request.command = Command::load;
    request.script = QString(RemoteRequest::maxScriptBytes, u'a');
    const QByteArray line = request.encode();
    EXPECT_EQ(line.size(), RemoteRequest::maxLineBytes());
    const RemoteRequest::Parsed largest = RemoteRequest::parse(withoutLineFeed(line));
    ASSERT_TRUE(largest.request) << largest.error.toStdString();
    EXPECT_EQ(largest.request->script.size(), RemoteRequest::maxScriptBytes);

    request.script += u'a';
    const RemoteRequest::Parsed tooLarge = RemoteRequest::parse(withoutLineFeed(request.encode()));
    EXPECT_FALSE(tooLarge.request);
    EXPECT_TRUE(tooLarge.error.contains("larger than 8 MiB")) << tooLarge.error.toStdString();
}

TEST(RemoteReply, IsOneLineWhateverItSays)
{
    EXPECT_EQ(RemoteReply::success().encode(), "ok\n");
    EXPECT_EQ(RemoteReply::success(R"({"running":true})").encode(), "ok {\"running\":true}\n");
    EXPECT_EQ(RemoteReply::refusal("two\nlines\r").encode(), "error two lines \n");

    const std::optional<RemoteReply> status = RemoteReply::parse(R"(ok {"a":1})");
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->ok);
    EXPECT_EQ(status->text, R"({"a":1})");
    const std::optional<RemoteReply> refusal = RemoteReply::parse("error the pace is 60 to 250");
    ASSERT_TRUE(refusal);
    EXPECT_FALSE(refusal->ok);
    EXPECT_EQ(refusal->text, "the pace is 60 to 250");
    for (const char *line : {"", "okay", "OK", "fine thanks"})
        EXPECT_FALSE(RemoteReply::parse(line)) << line;
}
