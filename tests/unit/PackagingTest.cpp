// What ships beside the game: the third-party list names every library the credits name, and the
// manual page documents the options --help prints.

#include "Zorvigil/Menus/ThirdPartyCredits.h"
#include "Zorvigil/User/CommandLine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Zorva;

TEST(Packaging, ThirdPartyListHasARowForEveryLibraryTheCreditsName)
{
    // Reads the list from the source tree under ZORVA_SOURCE_DIR; a missing file stops this test
    // before any credit is checked.
    std::ifstream file(std::string(ZORVA_SOURCE_DIR) + "/dist/THIRD-PARTY.md");
    ASSERT_TRUE(file) << "dist/THIRD-PARTY.md is missing";
    std::string line;
    std::ostringstream table;
    while (std::getline(file, line))
    {
        // Keeps only the table rows (lines starting with "| "), so a library named only in prose
        // does not satisfy the check.
        if (line.rfind("| ", 0) == 0)
            table << line << '\n';
    }
    const std::string text = table.str();
    for (const ThirdPartyCredit& credit : ThirdPartyCredits)
    {
        // The name and the licence must be the row's first two cells, in that order; a row with
        // the right name but another licence fails.
        const std::string row = std::string("| ") + credit.name + " | " + credit.licence + " |";
        EXPECT_NE(text.find(row), std::string::npos) << "no row starting " << row;
    }
}

namespace
{
    // "--size WxH" from the usage line "  --size WxH        window size ...".
    std::set<std::string> HelpOptions()
    {
        std::set<std::string> options;
        std::istringstream usage(CommandLineUsage());
        std::string line;
        while (std::getline(usage, line))
        {
            // Option lines start with two spaces and a dash; headings, prose and blank lines are
            // skipped.
            if (line.rfind("  -", 0) != 0)
                continue;
            line = line.substr(2);
            // With the indent removed, the option and its argument run to the first double space:
            // "--size WxH        window size" gives "--size WxH". A line without a double space is
            // kept whole, because find returns npos.
            options.insert(line.substr(0, line.find("  ")));
        }
        return options;
    }

    // A roff request's arguments joined as a font-alternating macro prints them: ".BI \-\-size " W" x H"
    // is "--size WxH".
    std::string RoffText(const std::string& request)
    {
        std::string text;
        bool quoted = false;
        // Starts at the first space, which skips the macro name; a request without a space gives
        // empty text.
        for (size_t i = request.find(' '); i != std::string::npos && i < request.size(); ++i)
        {
            const char c = request[i];
            // Quotes are dropped and only toggle the state. Unquoted spaces separate arguments and
            // are dropped, while quoted ones are kept. Traced: \-\-size, " W", x and H join to
            // "--size WxH".
            if (c == '"')
                quoted = !quoted;
            else if (c == '\\' && i + 1 < request.size() && request[i + 1] == '-')
            {
                text += '-';
                ++i;
            }
            else if (c != ' ' || quoted)
                text += c;
        }
        return text;
    }

    struct ManualPage
    {
        std::set<std::string> options; // the tagged paragraphs of OPTIONS
        std::string synopsis;          // the text of SYNOPSIS
    };

    ManualPage ReadManualPage()
    {
        ManualPage page;
        std::ifstream file(std::string(ZORVA_SOURCE_DIR) + "/dist/zorvigil.6");
        std::string line, section;
        bool tag = false;
        while (std::getline(file, line))
        {
            // Section headers only switch the state and add no text of their own.
            if (line.rfind(".SH ", 0) == 0)
                section = line.substr(4);
            else if (section == "SYNOPSIS")
                page.synopsis += RoffText(line) + ' ';
            else if (section == "OPTIONS" && tag)
                page.options.insert(RoffText(line));
            // Set after the line is handled, so only the line directly after ".TP" (the
            // paragraph's tag) counts as an option.
            tag = line == ".TP";
        }
        return page;
    }
}

TEST(Packaging, ManualPageDocumentsEveryOptionOfHelpAndNoOther)
{
    const std::set<std::string> help = HelpOptions();
    const ManualPage page = ReadManualPage();
    // These guards keep the loops below from passing with nothing to compare.
    ASSERT_FALSE(help.empty()) << "no option lines in the usage text";
    ASSERT_FALSE(page.options.empty()) << "dist/zorvigil.6 is missing or has no OPTIONS section";
    for (const std::string& option : help)
    {
        EXPECT_TRUE(page.options.count(option)) << "the manual page's OPTIONS do not describe " << option;
        const size_t at = page.synopsis.find(option);
        // Each synopsis line gets a trailing space, so the character after a found option always
        // exists. Requiring a space or ']' rejects a match that is only the start of a longer
        // option.
        const char after = at == std::string::npos ? '\0' : page.synopsis[at + option.size()];
        EXPECT_TRUE(after == ' ' || after == ']') << "the manual page's SYNOPSIS lacks " << option;
    }
    // The reverse direction: the manual page names nothing that --help leaves out.
    for (const std::string& option : page.options)
        EXPECT_TRUE(help.count(option)) << "the manual page describes " << option << ", which --help does not list";
}

TEST(Packaging, EveryOptionOfHelpIsAccepted)
{
    for (const std::string& option : HelpOptions())
    {
        // Only the option's name goes in the first argument. An option with an argument gets a
        // sample value: a size for WxH, a path otherwise.
        std::vector<std::string> args{option.substr(0, option.find(' '))};
        if (option.find(' ') != std::string::npos)
            args.push_back(option.ends_with("WxH") ? "1280x720" : "/srv/zorvigil");
        // An empty error means the parser accepted the option.
        EXPECT_EQ(ParseCommandLine(args).error, "") << option;
    }
}
