/*
 * Reads and writes the text forms of player commands, command scripts and match journals.
 * ForEachLine applies the size limits, cuts '#' comments, splits each line into words and hands
 * every non-blank line to a lambda. ParseCommandWords turns a verb and its arguments into a
 * PlayerCommand for ParseCommand, ParseScript and ParseJournal alike, and FormatCommand writes the
 * same layout back. ParseJournal's lambda carries state from line to line (header lines seen, last
 * step, last wave, whether the end line came), so it checks order as well as form. Every parser
 * builds into a local value and assigns its output only on success.
 */
#include "Journal.h"

#include "Zorvigil/Entities/MatchLengths.h"

#include "Zorvigil/Entities/TargetPriority.h"
#include "Zorvigil/Entities/TowerKinds.h"

#include "Engine/Core/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace Zorva
{
    namespace
    {
        using CommandType = PlayerCommand::Type;

        // Splits a line into at most TMax words on spaces and tabs; false when there are more.
        template <size_t TMax>
        bool SplitWords(std::string_view line, std::string_view (&words)[TMax], size_t& count)
        {
            // Spaces, tabs and carriage returns all separate words, so a line ending in \r\n
            // splits the same as one ending in \n; words are never empty, and entries past count
            // are left as they were.
            count = 0;
            size_t i = 0;
            while (i < line.size())
            {
                while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
                    ++i;
                if (i == line.size())
                    break;
                const size_t start = i;
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                    ++i;
                // The limit is tested only once another word is found, so a line of exactly TMax
                // words succeeds and one of TMax + 1 fails.
                if (count == TMax)
                    return false;
                words[count++] = line.substr(start, i - start);
            }
            return true;
        }

        // A whole word as a decimal integer in [min, max]; no sign but '-', no spaces.
        bool ParseInteger(std::string_view word, int64_t min, int64_t max, int64_t& out)
        {
            int64_t value = 0;
            const char* end = word.data() + word.size();
            // from_chars takes no '+', no leading space and nothing after the digits: "12x" fails
            // on ptr, an empty word or "+5" fails on ec, and a value past int64 fails with
            // result_out_of_range.
            const auto [ptr, ec] = std::from_chars(word.data(), end, value);
            if (ec != std::errc() || ptr != end || value < min || value > max)
                return false;
            out = value;
            return true;
        }

        bool ParseHash(std::string_view word, std::string_view prefix, uint64_t& out)
        {
            if (word.substr(0, prefix.size()) != prefix)
                return false;
            word.remove_prefix(prefix.size());
            // Exactly sixteen hex digits, the width WriteJournal prints, so a short hash is
            // refused even though it would parse; sixteen digits always fit in uint64_t, and an
            // unsigned from_chars takes no sign.
            if (word.size() != 16)
                return false;
            const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out, 16);
            return ec == std::errc() && ptr == word.data() + word.size();
        }

        bool ParseCell(std::string_view x, std::string_view y, GridCell& cell)
        {
            constexpr int Reach = JournalLimits::MaxCellReach;
            int64_t cx = 0;
            int64_t cy = 0;
            // Both coordinates must lie within MaxCellReach of zero; cell is assigned only after
            // both pass, so it keeps its old value on failure.
            if (!ParseInteger(x, -Reach, Reach, cx) || !ParseInteger(y, -Reach, Reach, cy))
                return false;
            cell = GridCell{static_cast<int>(cx), static_cast<int>(cy)};
            return true;
        }

        int KindByName(std::string_view name)
        {
            // The search starts after None, so None's own word never names a kind and None is left
            // to mean no match.
            for (int kind = TowerKind::None + 1; kind < TowerKindCount; ++kind)
            {
                if (name == TowerKinds[kind].journalWord)
                    return kind;
            }
            return TowerKind::None;
        }

        int PriorityByName(std::string_view name)
        {
            for (int priority = 0; priority < TargetPriorityCount; ++priority)
            {
                if (name == TargetPriorities[priority].journalWord)
                    return priority;
            }
            // -1 when no entry's journalWord matches.
            return -1;
        }

        // A command of no known kind is written as the archer's, as the shop treats it.
        const char* KindName(int kind) { return TowerKindOrArcher(kind).journalWord; }

        // words start at the verb, with any step already stripped by the caller; the command is
        // built locally and copied to out only when every argument checks, so out is untouched on
        // failure.
        bool ParseCommandWords(const std::string_view* words, size_t count, PlayerCommand& out, std::string& why)
        {
            if (count == 0)
            {
                why = "a step without a command";
                return false;
            }
            const std::string_view verb = words[0];
            PlayerCommand command;
            bool ok = false;
            if (verb == "buy" || verb == "place")
            {
                command.type = verb == "buy" ? CommandType::Buy : CommandType::Place;
                // A missing kind word reads as None, which both branches below refuse.
                command.kind = count >= 2 ? KindByName(words[1]) : TowerKind::None;
                // buy takes exactly a kind; place takes a kind and a cell and may end with the
                // word shift, so "place archer 8 1 shift" passes and "place archer 8 1 now" fails.
                if (command.type == CommandType::Buy)
                    ok = count == 2 && command.kind != TowerKind::None;
                else
                    ok = (count == 4 || (count == 5 && words[4] == "shift")) && command.kind != TowerKind::None &&
                         ParseCell(words[2], words[3], command.cell);
                // Among accepted commands only the five-word place form reaches here with ok true,
                // so keepPlacing is true exactly for the shift form.
                command.keepPlacing = count == 5;
            }
            else if (verb == "sell" || verb == "upgrade" || verb == "select")
            {
                command.type = verb == "sell" ? CommandType::Sell : verb == "upgrade" ? CommandType::Upgrade : CommandType::Select;
                ok = count == 3 && ParseCell(words[1], words[2], command.cell);
            }
            else if (verb == "target")
            {
                command.type = CommandType::Target;
                command.priority = count == 4 ? PriorityByName(words[3]) : -1;
                // A target needs the cell, then one priority word; with any other count the
                // priority stays -1 and the line already fails on the count.
                ok = count == 4 && ParseCell(words[1], words[2], command.cell) && IsTargetPriority(command.priority);
            }
            else if (verb == "deselect" || verb == "cancel")
            {
                command.type = verb == "deselect" ? CommandType::Deselect : CommandType::Cancel;
                ok = count == 1;
            }
            else
            {
                why = "unknown command";
                return false;
            }
            if (!ok)
            {
                why = "bad arguments to \"" + std::string(verb) + "\"";
                return false;
            }
            out = command;
            return true;
        }

        std::string LineReason(size_t number, const std::string& why)
        {
            return "line " + std::to_string(number) + ": " + why;
        }

        // Room for the longest line any parser here accepts, a step plus the five words of a
        // shifted place, with one to spare; a line of more than seven words fails with "too many
        // words" before its content is looked at.
        constexpr size_t MaxWords = 7;

        // Walks the text line by line within the limits, each line without its comment and
        // split into words; blank lines are skipped. TVisit gets (words, count) and returns
        // false with a reason to stop.
        template <typename TVisit>
        bool ForEachLine(std::string_view text, std::string& why, TVisit visit)
        {
            // Checked on the whole text first, so an oversized file is refused before any line is
            // split.
            if (text.size() > JournalLimits::MaxFileBytes)
            {
                why = "larger than " + std::to_string(JournalLimits::MaxFileBytes) + " bytes";
                return false;
            }
            size_t number = 0;
            size_t start = 0;
            while (start < text.size())
            {
                // A last line without a newline still counts; a newline at the very end adds no
                // empty line, since start then equals the size and the loop ends.
                size_t end = text.find('\n', start);
                if (end == std::string_view::npos)
                    end = text.size();
                std::string_view line = text.substr(start, end - start);
                start = end + 1;
                // Every line is counted, blank and comment lines too, so the number in a reason is
                // the line an editor shows.
                ++number;
                // Length and NUL are checked before the comment is cut, so a long comment fails
                // its line as well.
                if (line.size() > JournalLimits::MaxLineBytes)
                {
                    why = LineReason(number, "longer than " + std::to_string(JournalLimits::MaxLineBytes) + " bytes");
                    return false;
                }
                if (line.find('\0') != std::string_view::npos)
                {
                    why = LineReason(number, "a NUL byte");
                    return false;
                }
                // A '#' anywhere starts a comment, even inside a word: "300 sell 8 1#x" reads as
                // "300 sell 8 1".
                const size_t hash = line.find('#');
                if (hash != std::string_view::npos)
                    line = line.substr(0, hash);
                std::string_view words[MaxWords];
                size_t count = 0;
                std::string lineWhy;
                // A line with too many words skips the visitor and fails with its own reason; a
                // line left with no words is skipped, so visit always gets a count of at least 1
                // and may read words[0].
                if (!SplitWords(line, words, count))
                    lineWhy = "too many words";
                else if (count == 0)
                    continue;
                if (!lineWhy.empty() || !visit(words, count, lineWhy))
                {
                    why = LineReason(number, lineWhy);
                    return false;
                }
            }
            return true;
        }

        bool ParseStep(std::string_view word, int64_t& step, std::string& why)
        {
            if (ParseInteger(word, 0, JournalLimits::MaxStep, step))
                return true;
            why = "the step is not a number from 0 to " + std::to_string(JournalLimits::MaxStep);
            return false;
        }

        bool Append(std::vector<TimedCommand>& commands, const TimedCommand& timed, std::string& why)
        {
            // The cap is tested before pushing, so a list never grows past MaxCommands entries.
            if (commands.size() == JournalLimits::MaxCommands)
            {
                why = "more than " + std::to_string(JournalLimits::MaxCommands) + " commands";
                return false;
            }
            commands.push_back(timed);
            return true;
        }
    }

    const OutcomeText& TextOf(MatchOutcome outcome)
    {
        // A linear scan of the three entries; a value matching none falls back to the first entry,
        // the text of Running.
        for (const OutcomeText& text : OutcomeTexts)
            if (text.outcome == outcome)
                return text;
        return OutcomeTexts[0];
    }

    const char* OutcomeName(MatchOutcome outcome) { return TextOf(outcome).name; }

    std::string FormatCommand(const PlayerCommand& command)
    {
        const std::string cell = std::to_string(command.cell.x) + " " + std::to_string(command.cell.y);
        // Each case writes words in the layout ParseCommandWords expects for that verb.
        switch (command.type)
        {
        case CommandType::Buy:
            return std::string("buy ") + KindName(command.kind);
        case CommandType::Place:
            return std::string("place ") + KindName(command.kind) + " " + cell + (command.keepPlacing ? " shift" : "");
        case CommandType::Sell:
            return "sell " + cell;
        case CommandType::Upgrade:
            return "upgrade " + cell;
        case CommandType::Select:
            return "select " + cell;
        case CommandType::Target:
            return "target " + cell + " " + TargetPriorityOf(command.priority).journalWord;
        case CommandType::Deselect:
            return "deselect";
        case CommandType::Cancel:
            break;
        }
        // Cancel breaks out to here, and so does any type value the switch does not list.
        return "cancel";
    }

    bool ParseCommand(std::string_view text, PlayerCommand& out, std::string& why)
    {
        // Five words is the longest command, "place archer 8 1 shift"; a sixth word fails here
        // rather than in ParseCommandWords.
        std::string_view words[5];
        size_t count = 0;
        if (!SplitWords(text, words, count))
        {
            why = "too many words";
            return false;
        }
        return ParseCommandWords(words, count, out, why);
    }

    bool ParseScript(std::string_view text, std::vector<TimedCommand>& out, std::string& why)
    {
        std::vector<TimedCommand> commands;
        // ForEachLine guarantees a count of at least 1, so words[0] is the step and count - 1
        // never wraps; steps may arrive in any order and are stored as written.
        const bool ok = ForEachLine(text, why, [&](const std::string_view* words, size_t count, std::string& lineWhy) {
            TimedCommand timed;
            return ParseStep(words[0], timed.step, lineWhy) &&
                   ParseCommandWords(words + 1, count - 1, timed.command, lineWhy) && Append(commands, timed, lineWhy);
        });
        // out is replaced only on success, so a failed parse leaves the caller's previous script
        // in place.
        if (ok)
            out = std::move(commands);
        return ok;
    }

    std::string WriteJournal(const Journal& journal)
    {
        std::string text;
        // A rough estimate of the header plus a short line per entry; it only saves regrowth and
        // does not bound the output.
        text.reserve(64 + 24 * (journal.commands.size() + journal.waves.size()));
        char line[128];
        std::snprintf(line, sizeof line, "zorvigil-journal %d\nsimulation %d\nwaves %d\nportals %d\nseed %u\n",
                      Journal::FormatVersion, journal.simulationVersion, journal.settings.winCondition,
                      journal.settings.portalLocations, journal.settings.seed);
        text += line;
        // Commands and wave marks merge in step order. A mark at step S is the state after S
        // steps, before the commands applied at the start of step S.
        size_t c = 0;
        size_t w = 0;
        while (c < journal.commands.size() || w < journal.waves.size())
        {
            // A command goes first only when its step is strictly lower, so at equal steps the
            // wave mark comes before the commands: commands at 0 and 300 with a mark at 300 give
            // "0 ...", "300 wave 1 ...", "300 ...".
            const bool command =
                w == journal.waves.size() ||
                (c < journal.commands.size() && journal.commands[c].step < journal.waves[w].step);
            if (command)
            {
                const TimedCommand& timed = journal.commands[c++];
                text += std::to_string(timed.step) + " " + FormatCommand(timed.command) + "\n";
            }
            else
            {
                const WaveMark& mark = journal.waves[w++];
                // The hash is printed as sixteen zero-padded lower-case hex digits, the exact
                // width ParseHash requires.
                std::snprintf(line, sizeof line, "%lld wave %d state=%016llx\n", static_cast<long long>(mark.step),
                              mark.wave, static_cast<unsigned long long>(mark.hash));
                text += line;
            }
        }
        // ParseJournal fails without an end line, so text written before the match ended does not
        // read back.
        if (journal.ended)
        {
            std::snprintf(line, sizeof line, "end %lld state=%016llx result=%s\n",
                          static_cast<long long>(journal.endStep), static_cast<unsigned long long>(journal.endHash),
                          OutcomeName(journal.result));
            text += line;
        }
        return text;
    }

    bool ParseJournal(std::string_view text, Journal& out, std::string& why)
    {
        // The first five non-blank lines must carry these keys in exactly this order, one value
        // each.
        static constexpr const char* Header[] = {"zorvigil-journal", "simulation", "waves", "portals", "seed"};
        Journal journal;
        size_t headerLines = 0;
        // Both start at 0, so the first wave line must be wave 1.
        int64_t lastStep = 0;
        int lastWave = 0;
        const bool ok = ForEachLine(text, why, [&](const std::string_view* words, size_t count, std::string& lineWhy) {
            // Once the end line is seen, any further non-blank line fails the parse.
            if (journal.ended)
            {
                lineWhy = "a line after the end line";
                return false;
            }
            if (headerLines < std::size(Header))
            {
                const char* key = Header[headerLines];
                int64_t value = 0;
                if (count != 2 || words[0] != key)
                {
                    // A wrong first line means the text is not a journal at all; a wrong later
                    // header line names the key it expected.
                    lineWhy = headerLines == 0 ? "not a journal" : std::string("expected \"") + key + " ...\"";
                    return false;
                }
                bool valid = true;
                // A version this game does not have: what it has instead.
                auto otherVersion = [&](const char* what, const char* verb, int own) {
                    lineWhy = std::string(what) + " version " + std::to_string(value) + "; this game " + verb +
                              " version " + std::to_string(own);
                    return false;
                };
                switch (headerLines)
                {
                case 0:
                    // A version is parsed, then compared; a different one gives a reason naming
                    // both, such as "format version 2; this game reads version 1".
                    valid = ParseInteger(words[1], 0, 1000000, value);
                    if (valid && value != Journal::FormatVersion)
                        return otherVersion("format", "reads", Journal::FormatVersion);
                    break;
                case 1:
                    valid = ParseInteger(words[1], 0, 1000000, value);
                    if (valid && value != Journal::SimulationVersion)
                        return otherVersion("simulation", "plays", Journal::SimulationVersion);
                    journal.simulationVersion = static_cast<int>(value);
                    break;
                case 2:
                    // Only a length the settings offer, written without leading zeros.
                    valid = ParseInteger(words[1], 1, MatchLength::Endless, value) && words[1][0] != '0' &&
                            FindMatchLength(static_cast<int>(value)) != nullptr;
                    journal.settings.winCondition = static_cast<int>(value);
                    break;
                case 3:
                    // Any nonzero value within eight bits passes; the bits are not checked
                    // further.
                    valid = ParseInteger(words[1], 1, 255, value);
                    journal.settings.portalLocations = static_cast<int>(value);
                    break;
                case 4:
                    // The full 32-bit unsigned range, so the cast keeps every accepted value.
                    valid = ParseInteger(words[1], 0, 4294967295LL, value);
                    journal.settings.seed = static_cast<unsigned>(value);
                    break;
                }
                if (!valid)
                {
                    lineWhy = std::string("a bad value for \"") + key + "\"";
                    return false;
                }
                ++headerLines;
                return true;
            }

            // The end line has no step word in front; it is recognised before any step is parsed.
            if (words[0] == "end")
            {
                journal.ended = true;
                const OutcomeText* named = nullptr;
                // The result is matched only on a four-word line, as "result=" plus a whole name;
                // on any other count named stays null and words[3] is never compared.
                for (const OutcomeText& text : OutcomeTexts)
                    if (count == 4 && words[3] == std::string("result=") + text.name)
                        named = &text;
                if (named == nullptr ||
                    !ParseInteger(words[1], 0, JournalLimits::MaxStep, journal.endStep) ||
                    !ParseHash(words[2], "state=", journal.endHash))
                {
                    lineWhy = "a damaged end line";
                    return false;
                }
                journal.result = named->outcome;
                // The end may share the last step but not precede it.
                if (journal.endStep < lastStep)
                {
                    lineWhy = "the end comes before step " + std::to_string(lastStep);
                    return false;
                }
                return true;
            }

            int64_t step = 0;
            if (!ParseStep(words[0], step, lineWhy))
                return false;
            // Steps of commands and wave marks together must never decrease; equal steps are
            // allowed, as WriteJournal writes them.
            if (step < lastStep)
            {
                lineWhy = "step " + std::to_string(step) + " comes after step " + std::to_string(lastStep);
                return false;
            }
            lastStep = step;
            if (count >= 2 && words[1] == "wave")
            {
                WaveMark mark;
                int64_t wave = 0;
                if (count != 4 || !ParseInteger(words[2], 1, 1000000, wave) || !ParseHash(words[3], "state=", mark.hash))
                {
                    lineWhy = "a damaged wave line";
                    return false;
                }
                // Waves must number 1, 2, 3 and so on, with no gap or repeat.
                if (wave != lastWave + 1)
                {
                    lineWhy = "wave " + std::to_string(wave) + " follows wave " + std::to_string(lastWave);
                    return false;
                }
                if (journal.waves.size() == JournalLimits::MaxWaves)
                {
                    lineWhy = "more than " + std::to_string(JournalLimits::MaxWaves) + " waves";
                    return false;
                }
                lastWave = static_cast<int>(wave);
                mark.wave = lastWave;
                mark.step = step;
                journal.waves.push_back(mark);
                return true;
            }
            // Any other line is a step followed by a command, counted against MaxCommands.
            TimedCommand timed;
            timed.step = step;
            return ParseCommandWords(words + 1, count - 1, timed.command, lineWhy) &&
                   Append(journal.commands, timed, lineWhy);
        });
        if (!ok)
            return false;
        // A text of only blank and comment lines reaches here with no header lines and is reported
        // as empty.
        if (headerLines < std::size(Header))
        {
            why = headerLines == 0 ? "empty" : "cut short in its header";
            return false;
        }
        if (!journal.ended)
        {
            why = "cut short: no end line";
            return false;
        }
        out = std::move(journal);
        return true;
    }

    bool ReadTextFile(const char* path, size_t maxBytes, std::string& out, std::string& why)
    {
        const FileRead result = ReadFileLimited(path, maxBytes, out, why);
        // A missing file gets this short reason in place of whatever why held; any result but Read
        // is a failure.
        if (result == FileRead::Missing)
            why = "no such file";
        return result == FileRead::Read;
    }
}
