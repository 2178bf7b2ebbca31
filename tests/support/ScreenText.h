#pragma once

// Reads back what the user interface drew in the last frame: the texts with their screen
// boxes, and the solid rectangles (button frames) with their colours. Tests find a widget
// by the label a player would read and click the middle of it.
//
// Works with the default font (fixed width): a glyph is recognised by its texture
// coordinates, and the gap between two glyphs of one line tells how many spaces stood there.

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Zorva::Test
{
    struct ScreenTextRun
    {
        std::string text;
        ImVec2 min;
        ImVec2 max;

        ImVec2 Centre() const { return ImVec2((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f); }
    };

    struct ScreenRect
    {
        ImVec2 min;
        ImVec2 max;
        ImU32 colour;

        bool Contains(ImVec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
        float Width() const { return max.x - min.x; }
        float Height() const { return max.y - min.y; }
    };

    class ScreenText
    {
    public:
        // Call after ImGui::Render(), before the next NewFrame.
        void Read()
        {
            m_runs.clear();
            m_rects.clear();
            const ImDrawData* pData = ImGui::GetDrawData();
            if (pData == nullptr)
                return;
            ImFont* pFont = ImGui::GetIO().Fonts->Fonts[0];
            std::map<std::pair<float, float>, const ImFontGlyph*> glyphs;
            for (const ImFontGlyph& glyph : pFont->Glyphs)
                if (glyph.Visible)
                    glyphs[{glyph.U0, glyph.V0}] = &glyph;
            const float space = pFont->FindGlyph(' ')->AdvanceX;
            const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;

            for (int list = 0; list < pData->CmdListsCount; ++list)
            {
                const ImVector<ImDrawVert>& vtx = pData->CmdLists[list]->VtxBuffer;
                ScreenTextRun* pRun = nullptr;
                float nextPen = 0.0f;
                float runLine = 0.0f;
                for (int i = 0; i + 3 < vtx.Size; ++i)
                {
                    const ImDrawVert& v = vtx[i];
                    if (IsRect(vtx, i, white))
                    {
                        m_rects.push_back({v.pos, vtx[i + 2].pos, v.col});
                        i += 3;
                        continue;
                    }
                    auto it = glyphs.find({v.uv.x, v.uv.y});
                    if (it == glyphs.end())
                        continue;
                    const ImFontGlyph& g = *it->second;
                    if (vtx[i + 2].uv.x != g.U1 || vtx[i + 2].uv.y != g.V1)
                        continue;
                    const float pen = v.pos.x - g.X0;
                    const float line = v.pos.y - g.Y0;
                    int spaces = -1;
                    if (pRun && std::fabs(line - runLine) < 0.5f)
                    {
                        const float gap = (pen - nextPen) / space;
                        if (gap > -0.01f && gap < 32.5f && std::fabs(gap - std::round(gap)) < 0.01f)
                            spaces = static_cast<int>(std::round(gap));
                    }
                    if (spaces < 0)
                    {
                        m_runs.push_back({"", ImVec2(pen, line), ImVec2(pen, line + pFont->FontSize)});
                        pRun = &m_runs.back();
                        runLine = line;
                    }
                    else
                    {
                        pRun->text.append(static_cast<size_t>(spaces), ' ');
                    }
                    pRun->text.push_back(static_cast<char>(g.Codepoint));
                    nextPen = pen + g.AdvanceX;
                    pRun->max.x = nextPen;
                    i += 3;
                }
            }
        }

        const std::vector<ScreenTextRun>& Runs() const { return m_runs; }

        // The first run whose text is exactly `text`, or null.
        const ScreenTextRun* Find(const std::string& text) const
        {
            for (const ScreenTextRun& run : m_runs)
                if (run.text == text)
                    return &run;
            return nullptr;
        }

        bool Contains(const std::string& text) const { return Find(text) != nullptr; }

        // Every run with exactly this text, top to bottom, then left to right.
        std::vector<ScreenTextRun> FindAll(const std::string& text) const
        {
            std::vector<ScreenTextRun> found;
            for (const ScreenTextRun& run : m_runs)
                if (run.text == text)
                    found.push_back(run);
            std::sort(found.begin(), found.end(), [](const ScreenTextRun& a, const ScreenTextRun& b) {
                return a.min.y != b.min.y ? a.min.y < b.min.y : a.min.x < b.min.x;
            });
            return found;
        }

        // The smallest solid rectangle under a point (a button's frame under its label), or null.
        const ScreenRect* RectAt(ImVec2 p) const
        {
            const ScreenRect* pBest = nullptr;
            for (const ScreenRect& rect : m_rects)
                if (rect.Contains(p) && (!pBest || rect.Width() * rect.Height() < pBest->Width() * pBest->Height()))
                    pBest = &rect;
            return pBest;
        }

    private:
        // Axis-aligned solid quads are written as min, (max.x, min.y), max, (min.x, max.y).
        static bool IsRect(const ImVector<ImDrawVert>& vtx, int i, ImVec2 white)
        {
            for (int k = 0; k < 4; ++k)
                if (vtx[i + k].uv.x != white.x || vtx[i + k].uv.y != white.y || vtx[i + k].col != vtx[i].col)
                    return false;
            const ImVec2 a = vtx[i].pos;
            const ImVec2 c = vtx[i + 2].pos;
            return vtx[i + 1].pos.x == c.x && vtx[i + 1].pos.y == a.y && vtx[i + 3].pos.x == a.x &&
                   vtx[i + 3].pos.y == c.y && c.x > a.x && c.y > a.y;
        }

        std::vector<ScreenTextRun> m_runs;
        std::vector<ScreenRect> m_rects;
    };
}
