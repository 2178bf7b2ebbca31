// Console lines that quote a file a player can replace: control bytes shown escaped, never sent to
// the terminal (an escape sequence would clear it or retitle its window, a carriage return rewrite
// the line, a NUL cut it), and the quote cut short. The helper itself, then every reader that
// reports a damaged file, fed the same hostile bytes.
#include "Engine/Core/ConsoleText.h"
#include "Engine/ObjReader.h"
#include "Zorvigil/Match/Journal.h"
#include "Zorvigil/Match/SavedMatch.h"
#include "Zorvigil/User/EndlessRecords.h"
#include "Zorvigil/User/ReplayStore.h"
#include "Zorvigil/User/UserSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Zorva;
using namespace std::string_literals;

namespace
{
    struct QuoteCase
    {
        const char* name;
        std::string bytes;
        std::string shown;
    };

    TEST(ConsoleQuote, ShowsEveryByteThatIsNotPrintableEscaped)
    {
        // The NUL case needs the s suffix, because a plain literal would end at the NUL. A
        // backslash is doubled, so the four characters \x1b in a file show as \\x1b and cannot be
        // mistaken for an escaped ESC byte. High bytes from 0x7f up are escaped too.
        const std::vector<QuoteCase> cases = {
            {"plain", "format 2", "format 2"},
            {"clear screen", "\x1b[2J", "\\x1b[2J"},
            {"window title", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
            {"carriage return", "1\r", "1\\r"},
            {"line break and tab", "a\nb\tc", "a\\nb\\tc"},
            {"NUL", "1\0x"s, "1\\x00x"},
            {"delete and high bytes", "\x7f\x9b\xff", "\\x7f\\x9b\\xff"},
            {"a backslash stays readable", "\\x1b", "\\\\x1b"},
            {"empty", "", ""},
        };
        for (const QuoteCase& c : cases)
            EXPECT_EQ(ConsoleQuote(c.bytes), c.shown) << c.name;
    }

    TEST(ConsoleQuote, CutsLongQuotesAndCountsTheLinesLeftOut)
    {
        // A quote of exactly MaxQuotedBytes is kept whole; one byte more is cut to MaxQuotedBytes
        // and gets "..." appended.
        EXPECT_EQ(ConsoleQuote(std::string(MaxQuotedBytes, 'a')), std::string(MaxQuotedBytes, 'a'));
        EXPECT_EQ(ConsoleQuote(std::string(MaxQuotedBytes + 1, 'a')), std::string(MaxQuotedBytes, 'a') + "...");
        // Escapes grow a byte to four characters at most.
        EXPECT_EQ(ConsoleQuote(std::string(100000, '\x1b')).size(), 4 * MaxQuotedBytes + 3);

        // A final line break adds no empty line, and two lines under a limit of eight need no
        // count.
        EXPECT_EQ(ConsoleQuoteLines("one\ntwo\n", 8), "one\ntwo");
        // With a limit of two, the kept lines are still escaped one by one. The remaining two are
        // counted as "and 2 more lines".
        EXPECT_EQ(ConsoleQuoteLines("a\x1b\nb\nc\nd\n", 2), "a\\x1b\nb\nand 2 more lines");
        // A last line without a line break still counts, and a count of one takes the singular
        // "line".
        EXPECT_EQ(ConsoleQuoteLines("a\nb\nc", 2), "a\nb\nand 1 more line");
    }

    // [SECTION] Every reader of a file a player can replace

    struct TempDir
    {
        TempDir()
        {
            char pattern[] = "/tmp/zorvigil-quote-XXXXXX";
            // mkdtemp fills the XXXXXX in the local buffer in place, so its result is copied into
            // the string at once.
            path = mkdtemp(pattern);
        }
        ~TempDir()
        {
            std::error_code error;
            // The error_code overload keeps the destructor from throwing when removal fails.
            std::filesystem::remove_all(path, error);
        }
        std::string Write(const std::string& name, const std::string& bytes) const
        {
            // Binary mode writes the bytes unchanged, so a \r or \0 reaches the reader as given.
            std::ofstream(path + "/" + name, std::ios::binary) << bytes;
            return path + "/" + name;
        }
        std::string path;
    };

    // What the reader prints (or hands to the line that prints it) for these bytes.
    using Reader = std::function<std::string(const TempDir& dir, const std::string& bytes)>;

    // The reason fills only on failure, so each helper also checks that the parse was refused.
    std::string SavedMatchReason(const TempDir&, const std::string& bytes)
    {
        SavedMatch saved;
        std::string why;
        EXPECT_FALSE(ParseSavedMatch(bytes, saved, why));
        return why;
    }

    std::string JournalReason(const TempDir&, const std::string& bytes)
    {
        Journal journal;
        std::string why;
        EXPECT_FALSE(ParseJournal(bytes, journal, why));
        return why;
    }

    std::string ScriptReason(const TempDir&, const std::string& bytes)
    {
        std::vector<TimedCommand> script;
        std::string why;
        EXPECT_FALSE(ParseScript(bytes, script, why));
        return why;
    }

    std::string ReplayReason(const TempDir&, const std::string& bytes)
    {
        const ReplaySummary summary = SummarizeReplay(bytes);
        EXPECT_FALSE(summary.playable);
        return summary.reason;
    }

    // These loaders read from a path, so the bytes go to a file in the case's folder first.
    // Anything but Loaded counts as reporting the damage.
    std::string SettingsReport(const TempDir& dir, const std::string& bytes)
    {
        UserSettings settings;
        std::string error;
        EXPECT_NE(LoadUserSettings(dir.Write("settings.ini", bytes), &settings, &error), FileLoad::Loaded);
        return error;
    }

    std::string RecordsReport(const TempDir& dir, const std::string& bytes)
    {
        EndlessRecords records;
        std::string error;
        EXPECT_NE(records.Load(dir.Write("records.txt", bytes), &error), FileLoad::Loaded);
        return error;
    }

    // The model's console output; bytes are the OBJ, with "#--mtl--" and its material after.
    std::string ModelConsole(const TempDir& dir, const std::string& bytes)
    {
        // The eight characters of the marker are skipped, and the rest becomes m.mtl beside the
        // OBJ, where "mtllib m.mtl" finds it. Without a marker, substr(0, npos) writes the whole
        // text as the OBJ.
        const size_t split = bytes.find("#--mtl--");
        if (split != std::string::npos)
            dir.Write("m.mtl", bytes.substr(split + 8));
        const std::string path = dir.Write("m.obj", bytes.substr(0, split));
        // The model loader reports on stdout and stderr rather than returning a reason, so both
        // are captured and joined.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ObjMesh mesh;
        ReadObj(path, &mesh);
        return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    }

    struct ReaderCase
    {
        const char* name;
        Reader read;
        std::string bytes;
        std::string shows; // the escaped quote it must show; empty when it quotes nothing
    };

    const std::string JournalHead = "zorvigil-journal 1\nsimulation 1\nwaves 3\nportals 16\nseed 1\n";
    const std::string Face = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

    // The loader warns once per face whose material is missing.
    std::string ManyUnknownMaterials()
    {
        // A thousand faces, each naming a different unknown material with escape bytes. The
        // per-face warnings must therefore be cut to a few lines that end with a count of "more
        // lines".
        std::string text = Face;
        for (int i = 0; i < 1000; ++i)
            text += "usemtl \x1b[2J" + std::to_string(i) + "\nf 1 2 3\n";
        return text;
    }

    TEST(ConsoleQuote, EveryReaderShowsAHostileFileEscapedAndShort)
    {
        // Five thousand bytes, far past the 400-byte line limit checked below, for the cases that
        // quote a long key or value.
        const std::string longKey(5000, 'k');
        const std::vector<ReaderCase> cases = {
            {"saved match: escape sequences in the version", SavedMatchReason,
             "zorvigil-saved-match \x1b[2J\x1b]0;t\x07\n", "\\x1b[2J\\x1b]0;t\\x07"},
            {"saved match: a carriage return", SavedMatchReason, "zorvigil-saved-match 1\r\n", "version 1\\r;"},
            {"saved match: a NUL", SavedMatchReason, "zorvigil-saved-match 1\0\n"s, "1\\x00"},
            {"journal: escapes in a command", JournalReason, JournalHead + "0 \x1b[2Jplace archer 8 1\n", ""},
            {"journal: escapes in the header", JournalReason, "zorvigil-journal \x1b]0;t\x07\n", ""},
            {"replay", ReplayReason, JournalHead + "0 place \x1b[2J 8 1\n", ""},
            {"script", ScriptReason, "0 place archer\r\x1b[2J 8 1\n", ""},
            {"settings: escapes", SettingsReport, "music_volume = \x1b[2J\nfull\x1bscreen = 1\n", ""},
            {"settings: a value far too long", SettingsReport, "music_volume = " + longKey + "\x1b\n", ""},
            {"bindings", SettingsReport, "key_pause = \x1b]0;t\x07\npad_sell = \r\r\n", ""},
            {"records", RecordsReport, "endless_best_wave \x1b[2J 3\n" + longKey + " 1 2 x\n", ""},
            {"model: a material name", ModelConsole, Face + "usemtl \x1b[2J\x1b]0;t\x07\nf 1 2 3\n", "\\x1b[2J\\x1b]0;t\\x07"},
            {"model: a material file name", ModelConsole, "mtllib \x1b[2J.mtl\n" + Face, "\\x1b[2J.mtl"},
            {"material", ModelConsole, "mtllib m.mtl\n" + Face + "#--mtl--newmtl \x1b]0;t\x07\nd 0.5\nTr 0.5\n",
             "\\x1b]0;t\\x07"},
            {"model: a warning per face", ModelConsole, ManyUnknownMaterials(),
             "more lines"},
        };
        for (const ReaderCase& c : cases)
        {
            // A fresh folder per case, so files written by one case never reach another.
            TempDir dir;
            const std::string shown = c.read(dir, c.bytes);
            // An empty report would pass every check below, so silence is itself a failure.
            EXPECT_FALSE(shown.empty()) << c.name << ": says nothing";
            size_t lineStart = 0;
            int lines = 1;
            for (size_t i = 0; i < shown.size(); ++i)
            {
                const unsigned char byte = static_cast<unsigned char>(shown[i]);
                // Only printable ASCII and line breaks may appear. The message quotes the output
                // through ConsoleQuote, so the failure text itself carries no raw byte. Being an
                // ASSERT, it ends the whole test, including any remaining cases.
                ASSERT_TRUE(shown[i] == '\n' || (byte >= 0x20 && byte < 0x7f))
                    << c.name << ": a raw byte " << int(byte) << " at " << i << " of " << ConsoleQuote(shown, 400);
                if (shown[i] == '\n')
                {
                    EXPECT_LE(i - lineStart, 400u) << c.name << ": a line of " << i - lineStart << " bytes";
                    lineStart = i + 1;
                    ++lines;
                }
            }
            // The last line has no line break after it, so its length is checked once the loop
            // ends.
            EXPECT_LE(shown.size() - lineStart, 400u) << c.name << ": a line of " << shown.size() - lineStart << " bytes";
            // The count starts at one, so twelve lines means at most eleven line breaks.
            EXPECT_LE(lines, 12) << c.name;
            // An empty shows field means the case checks only the escaping and the limits, not a
            // particular quote.
            if (!c.shows.empty())
            {
                EXPECT_NE(shown.find(c.shows), std::string::npos) << c.name << ": " << shown;
            }
        }
    }
}
