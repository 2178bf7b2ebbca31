// What ships beside the game: the third-party list names every library the credits name.

#include "Zorvigil/Game/ThirdPartyCredits.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace Zorva;

TEST(Packaging, ThirdPartyListHasARowForEveryLibraryTheCreditsName)
{
    std::ifstream file(std::string(ZORVA_SOURCE_DIR) + "/dist/THIRD-PARTY.md");
    ASSERT_TRUE(file) << "dist/THIRD-PARTY.md is missing";
    std::string line;
    std::ostringstream table;
    while (std::getline(file, line))
    {
        if (line.rfind("| ", 0) == 0)
            table << line << '\n';
    }
    const std::string text = table.str();
    for (const ThirdPartyCredit& credit : ThirdPartyCredits)
    {
        const std::string row = std::string("| ") + credit.name + " | " + credit.licence + " |";
        EXPECT_NE(text.find(row), std::string::npos) << "no row starting " << row;
    }
}
