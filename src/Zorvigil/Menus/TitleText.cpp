/*
 * Draws text as large block letters made of filled squares on an ImGui draw list, using a fixed
 * 7-by-5 pattern for each supported letter. BlockTitleWidth measures a string in cells, and
 * DrawBlockTitle uses that width to centre the text. DrawBlockTitle walks the string twice: once
 * for a dark offset shadow, then once for the coloured letters. Each pass adds one rectangle for
 * every '#' in a glyph's rows.
 */
#include "TitleText.h"

#include <cstring>

namespace Zorva
{
    namespace
    {
        constexpr int GlyphRows = 7;
        constexpr int GlyphColumns = 5;

        // Each row string holds GlyphColumns characters; '#' is a filled square and any other
        // character is empty.
        struct Glyph
        {
            char letter;
            const char* rows[GlyphRows];
        };

        const Glyph s_glyphs[] = {
            {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
            {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
            {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
            {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
            {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
            {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
            {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        };

        // A linear search that returns the first entry for the letter. It returns null for any
        // character without a glyph, and the match is case-sensitive.
        const Glyph* Find(char letter)
        {
            for (const Glyph& glyph : s_glyphs)
                if (glyph.letter == letter)
                    return &glyph;
            return nullptr;
        }

        // One letter's advance: its five columns and one of space.
        constexpr float Advance = GlyphColumns + 1.0f;
    }

    float BlockTitleWidth(const char* text)
    {
        const size_t n = std::strlen(text);
        // Every character counts, drawn or not, because DrawBlockTitle also advances over skipped
        // ones. The last letter's spacing column is dropped: 7 characters give 7 × 6 − 1 = 41
        // cells.
        return n == 0 ? 0.0f : static_cast<float>(n) * Advance - 1.0f;
    }

    float DrawBlockTitle(ImDrawList* pDrawList, const char* text, float centreX, float top, float cell)
    {
        const float left = centreX - BlockTitleWidth(text) * cell * 0.5f;
        // The shadow is drawn in pass 0 so the letters of pass 1 cover it. It sits 0.35 of a cell
        // right and down.
        const float shadow = cell * 0.35f;
        // Shadow first, then the letters shaded from cyan at the top to violet at the bottom.
        for (int pass = 0; pass < 2; ++pass)
        {
            float x = left;
            for (const char* c = text; *c != '\0'; ++c, x += Advance * cell)
            {
                const Glyph* pGlyph = Find(*c);
                if (pGlyph == nullptr)
                    continue;
                for (int row = 0; row < GlyphRows; ++row)
                {
                    // t runs from 0 on the top row to 1 on the bottom row, so red goes 0.35 → 0.8,
                    // green goes 0.9 → 0.45, and blue stays 1.
                    const float t = static_cast<float>(row) / (GlyphRows - 1);
                    const ImU32 colour = pass == 0 ? IM_COL32(0, 0, 0, 170)
                                                   : ImGui::ColorConvertFloat4ToU32(ImVec4(
                                                         0.35f + 0.45f * t, 0.9f - 0.45f * t, 1.0f, 1.0f));
                    const float offset = pass == 0 ? shadow : 0.0f;
                    for (int column = 0; column < GlyphColumns; ++column)
                    {
                        if (pGlyph->rows[row][column] != '#')
                            continue;
                        const ImVec2 a(x + column * cell + offset, top + row * cell + offset);
                        pDrawList->AddRectFilled(a, ImVec2(a.x + cell, a.y + cell), colour);
                    }
                }
            }
        }
        // The height excludes the shadow's extra 0.35 cell below the letters.
        return GlyphRows * cell;
    }
}
