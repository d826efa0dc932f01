// The X client of bench/paired.sh: one user act done to two programs at the same moment, each on
// its own X server, and for each the time from the act to the frame that shows its result, and
// the longest stall of its main thread meanwhile.
//
// The act is a file written, keys pressed (XTEST, as a keyboard does) or the program started.
// The frame that shows the result is the first of the last run of identical pictures of the
// given area, once the area has not changed for SETTLE ms: a frame of old line breaks
// stretched to a new width is not the result, and neither is a black window. Pictures are read
// with GetImage every 3 ms, which loads the X server but not the program.
//
// Stalls come from _NET_WM_PING, which Qt answers on its main thread: one ping at a time, sent
// 5 ms after the last answer, so that the probe adds some 200 tiny events a second and never a
// queue of them. A ping's wait is how long the thread could not answer (to within the 5 ms).
//
// bench_paired_probe ACT SETTLE_MS TIMEOUT_S SIDE SIDE
//   ACT:  write:FILE_A,FILE_B,CONTENT   keys:KEYS   start:COMMAND_A|COMMAND_B
//         (KEYS: keys by X name joined by spaces, "ctrl+v", "Prior", "Right"; "*N" repeats,
//          "@MS" pauses between keys, e.g. "Prior*5@30")
//   SIDE: DISPLAY:WINDOW:X,Y,W,H   (WINDOW: an id, or name=TITLE to be found once it maps)
// Sides act in the order given (the script alternates it). Prints one line per side:
//   shown_ms first_change_ms longest_stall_ms stalls_over_16.7ms pings
#include "XProbe.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using namespace xprobe;

std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        parts.push_back(part);
    return parts;
}

struct Side
{
    std::string display;
    std::string windowName;
    int x = 0, y = 0, w = 0, h = 0;

    Pinger pinger;
    xcb_connection_t *c = nullptr;
    xcb_window_t window = 0;
    xcb_key_symbols_t *keys = nullptr;

    Clock::time_point act;
    // Pictures: the time each new one was first seen, and its hash.
    std::vector<std::pair<Clock::time_point, size_t>> pictures;
    std::optional<size_t> before;
    Clock::time_point lastChange;
    // Pings.
    std::optional<Clock::time_point> outstanding;
    Clock::time_point lastAnswer;
    std::vector<double> waits;
    bool done = false;

    bool connect()
    {
        // The windows that map are seen too, for a window to be found by its title.
        if (!pinger.connect(display.c_str(),
                            XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY))
            return false;
        c = pinger.c;
        keys = xcb_key_symbols_alloc(c);
        if (windowName.rfind("name=", 0) != 0)
            window = xcb_window_t(std::strtoul(windowName.c_str(), nullptr, 0));
        return true;
    }

    // A mapped top-level window titled as asked, or 0.
    xcb_window_t findWindow()
    {
        const std::string title = windowName.substr(5);
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(c, xcb_query_tree(c, pinger.root), nullptr);
        if (!tree)
            return 0;
        xcb_window_t found = 0;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            xcb_get_property_reply_t *name =
                xcb_get_property_reply(c,
                                       xcb_get_property(c, 0, children[i], XCB_ATOM_WM_NAME,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                       nullptr);
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                c, xcb_get_window_attributes(c, children[i]), nullptr);
            if (name && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                std::string_view(static_cast<const char *>(xcb_get_property_value(name)),
                                 size_t(xcb_get_property_value_length(name))) == title)
                found = children[i];
            std::free(name);
            std::free(attributes);
        }
        std::free(tree);
        return found;
    }

    std::optional<size_t> picture()
    {
        if (!window)
            return std::nullopt;
        return pictureHash(c, window, x, y, w, h);
    }

    void sendPing()
    {
        pinger.send(window);
        outstanding = Clock::now();
    }

    // Reads the events waiting; true when the outstanding ping was answered.
    bool readAnswers()
    {
        bool answered = false;
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            if (pinger.isAnswer(e) && outstanding) {
                lastAnswer = Clock::now();
                if (lastAnswer >= act)
                    waits.push_back(msBetween(*outstanding, lastAnswer));
                outstanding.reset();
                answered = true;
            }
            std::free(e);
        }
        return answered;
    }

    void key(const std::string &name, bool press)
    {
        xcb_keysym_t symbol = 0;
        static const std::pair<const char *, xcb_keysym_t> named[] = {
            {"ctrl", 0xffe3},  {"shift", 0xffe1}, {"Prior", 0xff55}, {"Next", 0xff56},
            {"Right", 0xff53}, {"Left", 0xff51},  {"Tab", 0xff09},   {"v", 'v'},
        };
        for (const auto &[n, s] : named) {
            if (name == n)
                symbol = s;
        }
        if (!symbol && name.size() == 1)
            symbol = xcb_keysym_t(name[0]);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(keys, symbol);
        if (!codes || !*codes) {
            std::fprintf(stderr, "no key for %s\n", name.c_str());
            std::free(codes);
            return;
        }
        xcb_test_fake_input(c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        std::free(codes);
    }

    // "ctrl+v": the modifiers held around the key.
    void chord(const std::string &given)
    {
        const std::vector<std::string> parts = split(given, '+');
        for (const std::string &part : parts)
            key(part, true);
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            key(*it, false);
        xcb_flush(c);
    }
};

// The ping and picture loop of both sides until each has settled.
void watch(std::vector<Side> &sides, double settleMs, double timeoutMs, Clock::time_point start)
{
    Clock::time_point lastLook = Clock::time_point();
    while (true) {
        const Clock::time_point now = Clock::now();
        bool all = true;
        for (Side &side : sides) {
            if (side.done)
                continue;
            if (!side.window && side.windowName.rfind("name=", 0) == 0)
                side.window = side.findWindow();
            side.readAnswers();
            if (side.window && !side.outstanding && msBetween(side.lastAnswer, now) >= 5)
                side.sendPing();
            const bool changed = !side.pictures.empty();
            const bool quiet = changed && msBetween(side.lastChange, now) >= settleMs;
            // Settled, and the thread answers: nothing is pending that could still change it.
            if ((quiet && !side.outstanding) || msBetween(start, now) > timeoutMs) {
                // A ping still waiting at the end is a stall still going on.
                if (side.outstanding)
                    side.waits.push_back(msBetween(*side.outstanding, now));
                side.done = true;
                continue;
            }
            all = false;
        }
        if (all)
            return;
        if (msBetween(lastLook, now) >= 3) {
            lastLook = now;
            for (Side &side : sides) {
                if (side.done)
                    continue;
                const std::optional<size_t> p = side.picture();
                if (!p)
                    continue;
                const size_t last =
                    side.pictures.empty() ? side.before.value_or(0) : side.pictures.back().second;
                if (*p != last || (side.pictures.empty() && !side.before)) {
                    side.pictures.emplace_back(Clock::now(), *p);
                    side.lastChange = Clock::now();
                }
            }
        }
        std::vector<pollfd> fds;
        for (Side &side : sides)
            fds.push_back({xcb_get_file_descriptor(side.c), POLLIN, 0});
        ::poll(fds.data(), nfds_t(fds.size()), 1);
    }
}

pid_t spawn(const std::string &command, const std::string &display)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    }
    env.push_back("DISPLAY=" + display);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string shell = "/bin/sh", dashC = "-c", cmd = "exec " + command + " >/dev/null 2>&1";
    char *argv[] = {shell.data(), dashC.data(), cmd.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    return pid;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s ACT SETTLE_MS TIMEOUT_S SIDE [SIDE]\n", argv[0]);
        return 2;
    }
    const std::string act = argv[1];
    const double settleMs = std::atof(argv[2]);
    const double timeoutMs = std::atof(argv[3]) * 1000;
    std::vector<Side> sides;
    for (int i = 4; i < argc; ++i) {
        const std::string given = argv[i];
        // DISPLAY:WINDOW:X,Y,W,H, the display itself holding a colon (":12").
        const size_t area = given.rfind(':');
        const size_t window = given.rfind(':', area - 1);
        Side side;
        side.display = given.substr(0, window);
        side.windowName = given.substr(window + 1, area - window - 1);
        const std::vector<std::string> r = split(given.substr(area + 1), ',');
        if (r.size() != 4)
            return 2;
        side.x = std::atoi(r[0].c_str());
        side.y = std::atoi(r[1].c_str());
        side.w = std::atoi(r[2].c_str());
        side.h = std::atoi(r[3].c_str());
        if (!side.connect()) {
            std::fprintf(stderr, "cannot connect to %s\n", side.display.c_str());
            return 1;
        }
        sides.push_back(std::move(side));
    }

    const bool starting = act.rfind("start:", 0) == 0;
    if (!starting) {
        // Both answer, and then stay still for a while: the picture to compare with.
        for (Side &side : sides) {
            side.sendPing();
            while (side.outstanding) {
                side.readAnswers();
                ::usleep(1000);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        for (Side &side : sides) {
            side.before = side.picture();
            side.readAnswers();
        }
    }

    const std::string what = act.substr(act.find(':') + 1);
    // The programs this probe started, ended with it: the next round starts them afresh.
    std::vector<pid_t> started;
    if (act.rfind("write:", 0) == 0) {
        const std::vector<std::string> files = split(what, ',');
        if (files.size() != sides.size() + 1)
            return 2;
        std::ifstream in(files.back(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        for (size_t i = 0; i < sides.size(); ++i) {
            sides[i].act = Clock::now();
            std::ofstream out(files[i], std::ios::binary | std::ios::trunc);
            out << content;
        }
    } else if (act.rfind("keys:", 0) == 0) {
        // Each key goes to both sides before the next, so that both get the same rhythm.
        for (const std::string &step : split(what, ' ')) {
            std::string chord = step;
            int pause = 0;
            int times = 1;
            if (const size_t at = chord.find('@'); at != std::string::npos) {
                pause = std::atoi(chord.c_str() + at + 1);
                chord.resize(at);
            }
            if (const size_t star = chord.find('*'); star != std::string::npos) {
                times = std::atoi(chord.c_str() + star + 1);
                chord.resize(star);
            }
            for (int t = 0; t < times; ++t) {
                for (Side &side : sides) {
                    if (side.act == Clock::time_point())
                        side.act = Clock::now();
                    side.chord(chord);
                }
                if (pause > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            }
        }
    } else if (starting) {
        const std::vector<std::string> commands = split(what, '|');
        if (commands.size() != sides.size())
            return 2;
        for (size_t i = 0; i < sides.size(); ++i) {
            sides[i].act = Clock::now();
            const pid_t pid = spawn(commands[i], sides[i].display);
            if (pid < 0)
                return 1;
            started.push_back(pid);
        }
    } else {
        return 2;
    }

    const Clock::time_point start = Clock::now();
    watch(sides, settleMs, timeoutMs, start);
    for (const pid_t pid : started) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }

    int status = 0;
    for (Side &side : sides) {
        if (side.pictures.empty()) {
            std::printf("-1 -1 -1 0 0\n");
            status = 3;
            continue;
        }
        // The first of the last run of the final picture.
        const size_t final = side.pictures.back().second;
        size_t first = side.pictures.size() - 1;
        while (first > 0 && side.pictures[first - 1].second == final)
            --first;
        const double shown = msBetween(side.act, side.pictures[first].first);
        const double change = msBetween(side.act, side.pictures.front().first);
        const double worst =
            side.waits.empty() ? 0 : *std::max_element(side.waits.begin(), side.waits.end());
        const auto over =
            std::count_if(side.waits.begin(), side.waits.end(), [](double v) { return v > 16.7; });
        std::printf("%.1f %.1f %.1f %ld %zu\n", shown, change, worst, long(over),
                    side.waits.size());
        xcb_key_symbols_free(side.keys);
        xcb_disconnect(side.c);
    }
    std::fflush(stdout);
    return status;
}
