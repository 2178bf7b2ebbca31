// The match's generator draws exactly what glm's random functions draw on the C library's
// rand() from the same seed, so seeded matches play as they did before it existed.

#include "Zorvigil/Entities/MatchRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <glm/gtc/random.hpp>

using Zorva::MatchRandom;

namespace
{
    struct Draw
    {
        const char* name;
        std::function<glm::vec3(MatchRandom&)> ours;
        std::function<glm::vec3()> reference;
    };

    const Draw Draws[] = {
        {"rand", [](MatchRandom& r) { return glm::vec3(static_cast<float>(r.Next())); },
         [] { return glm::vec3(static_cast<float>(std::rand())); }},
        {"float range", [](MatchRandom& r) { return glm::vec3(r.Range(-30.0f, 30.0f)); },
         [] { return glm::vec3(glm::linearRand(-30.0f, 30.0f)); }},
        {"int range", [](MatchRandom& r) { return glm::vec3(static_cast<float>(r.Range(5, 10))); },
         [] { return glm::vec3(static_cast<float>(glm::linearRand(5, 10))); }},
        {"percent", [](MatchRandom& r) { return glm::vec3(static_cast<float>(r.Range(0, 100))); },
         [] { return glm::vec3(static_cast<float>(glm::linearRand(0, 100))); }},
        {"vector range",
         [](MatchRandom& r) { return r.Range(glm::vec3(-10.0f, 0.0f, -10.0f), glm::vec3(10.0f, 0.0f, 10.0f)); },
         [] { return glm::linearRand(glm::vec3(-10.0f, 0.0f, -10.0f), glm::vec3(10.0f, 0.0f, 10.0f)); }},
        {"disk", [](MatchRandom& r) { return glm::vec3(r.Disk(1200.0f), 0.0f); },
         [] { return glm::vec3(glm::diskRand(1200.0f), 0.0f); }},
    };
}

TEST(GameRandom, DrawsWhatGlmDrawsOnTheCLibraryGenerator)
{
#if defined(__clang__) || !defined(__GNUC__)
    // glm joins the draws of one number in an expression whose operands the compiler may evaluate in
    // either order; the match's generator keeps the order GCC gives, which other compilers need not.
    GTEST_SKIP() << "glm's draws depend on the compiler; the reference is GCC's";
#endif
    for (unsigned seed : {0u, 1u, 31u, 2024u, 4000000000u})
    {
        MatchRandom ours(seed);
        std::srand(seed);
        // Interleaved, so a draw that takes one word too many or too few shows in the next kind.
        for (int round = 0; round < 200; ++round)
        {
            for (const Draw& draw : Draws)
            {
                const glm::vec3 a = draw.ours(ours);
                const glm::vec3 b = draw.reference();
                ASSERT_EQ(b.x, a.x) << draw.name << " seed " << seed << " round " << round;
                ASSERT_EQ(b.y, a.y) << draw.name << " seed " << seed << " round " << round;
                ASSERT_EQ(b.z, a.z) << draw.name << " seed " << seed << " round " << round;
            }
        }
    }
}

TEST(GameRandom, TwoGeneratorsDoNotShareASequence)
{
    MatchRandom a(7);
    MatchRandom b(7);
    const int first = a.Next();
    MatchRandom other(8);
    for (int i = 0; i < 100; ++i)
        other.Next(); // draws elsewhere leave this match's sequence alone
    EXPECT_EQ(first, b.Next());
    EXPECT_EQ(a.Next(), b.Next());
    a.Seed(7);
    EXPECT_EQ(first, a.Next());
}
