// Feeds arbitrary osascript output to the note-list parser: every entry must have a non-empty
// id, neither part may hold a tab or a line feed or start or end with a blank, and there is at
// most one entry per line, in the order of the lines.
//
//   ninja -C build-fuzz fuzz_note_list              (configured as in fuzz/markdown.cpp)
//   cp -r fuzz/corpus/note_list build-fuzz/corpus-notes
//   build-fuzz/bin/fuzz_note_list -max_total_time=600 -timeout=5 -max_len=4096 \
//       build-fuzz/corpus-notes

#include "sources/applenotes/AppleNotesSource.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

void checkPart(const QString &part)
{
    if (part.contains(u'\t') || part.contains(u'\n'))
        fail("a tab or line feed inside a part");
    if (!part.isEmpty() && (isBlank(part.front()) || isBlank(part.back())))
        fail("a blank left at an end of a part");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString output =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto notes = AppleNotesSource::parseNoteList(output);

    const qsizetype lines = output.count(u'\n') + 1;
    if (static_cast<qsizetype>(notes.size()) > lines)
        fail("more entries than lines");
    qsizetype searchFrom = 0;
    for (const AppleNotesSource::NoteListEntry &note : notes) {
        if (note.id.isEmpty())
            fail("an entry with an empty id");
        checkPart(note.id);
        checkPart(note.name);
        // Entries follow the lines: each id is found after the previous one.
        const qsizetype at = output.indexOf(note.id, searchFrom);
        if (at < 0)
            fail("an id out of order or not in the output");
        searchFrom = at + note.id.size();
    }
    return 0;
}
