#pragma once

// Finds what a player would see cut off in the frame just rendered: a window reaching past the
// display, or text cut by a clip rectangle (a label wider than its button or column, a line
// wider than its window). The tests call it on a headless frame; the game writes what it finds
// to a file when ZORVA_UI_LAYOUT_LOG names one, for the end-to-end tests.
//
// A glyph is cut either on the processor (it keeps only part of its texture rectangle) or by its
// draw command's clip rectangle (it reaches past it). Windows with a scroll bar are left out:
// their rows are cut at the edges on purpose.

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace Zorva
{
    struct LayoutFault
    {
        enum class Kind
        {
            Outside, // the window reaches past the display
            Clipped, // a glyph of its text is cut
        };
        Kind kind;
        std::string window;
        ImVec2 min; // the window's rectangle, or the cut glyph's
        ImVec2 max;
        char glyph = 0;
        ImVec4 clip = ImVec4(0.0f, 0.0f, 0.0f, 0.0f); // what cut the glyph
    };

    namespace LayoutDetail
    {
        inline bool SameUv(ImVec2 a, ImVec2 b) { return a.x == b.x && a.y == b.y; }

        // The four corners PrimRectUV writes: min, (max.x, min.y), max, (min.x, max.y).
        inline bool IsTexturedQuad(const ImVector<ImDrawVert>& vtx, int i, ImVec2 white)
        {
            const ImDrawVert* v = &vtx[i];
            if (SameUv(v[0].uv, white) || SameUv(v[2].uv, white))
                return false;
            return v[1].pos.x == v[2].pos.x && v[1].pos.y == v[0].pos.y && v[3].pos.x == v[0].pos.x &&
                   v[3].pos.y == v[2].pos.y && v[1].uv.x == v[2].uv.x && v[1].uv.y == v[0].uv.y &&
                   v[3].uv.x == v[0].uv.x && v[3].uv.y == v[2].uv.y && v[2].pos.x > v[0].pos.x &&
                   v[2].pos.y > v[0].pos.y;
        }

        inline ImGuiWindow* OwnerOf(const ImDrawList* pList)
        {
            for (ImGuiWindow* pWindow : ImGui::GetCurrentContext()->Windows)
                if (pWindow->DrawList == pList)
                    return pWindow;
            return nullptr;
        }
    }

    // Call after ImGui::Render(), before the next frame.
    inline std::vector<LayoutFault> FindLayoutFaults()
    {
        using namespace LayoutDetail;
        std::vector<LayoutFault> faults;
        ImGuiContext& g = *ImGui::GetCurrentContext();
        const ImVec2 display = g.IO.DisplaySize;
        // A pixel: positions are rounded to whole pixels, and a glyph's box has a little room
        // around its ink.
        constexpr float Slack = 1.0f;
        for (ImGuiWindow* pWindow : g.Windows)
        {
            if (!pWindow->Active || pWindow->Hidden || (pWindow->Flags & ImGuiWindowFlags_ChildWindow) != 0)
                continue;
            const ImVec2 min = pWindow->Pos;
            const ImVec2 max(min.x + pWindow->Size.x, min.y + pWindow->Size.y);
            if (min.x < -Slack || min.y < -Slack || max.x > display.x + Slack || max.y > display.y + Slack)
                faults.push_back({LayoutFault::Kind::Outside, pWindow->Name, min, max});
        }

        const ImDrawData* pData = ImGui::GetDrawData();
        ImFontAtlas* pAtlas = g.IO.Fonts;
        if (pData == nullptr || pAtlas->Fonts.empty())
            return faults;
        const ImFont& font = *pAtlas->Fonts[0];
        const ImVec2 white = pAtlas->TexUvWhitePixel;
        auto cut = [&](const ImDrawVert* v, const ImVec4& clip) -> const ImFontGlyph* {
            const ImVec2 uv0 = v[0].uv;
            const ImVec2 uv1 = v[2].uv;
            for (const ImFontGlyph& glyph : font.Glyphs)
            {
                if (!glyph.Visible || uv0.x < glyph.U0 || uv0.y < glyph.V0 || uv1.x > glyph.U1 || uv1.y > glyph.V1)
                    continue;
                // Cut on the processor (part of its texture), or by the clip rectangle when drawn.
                const bool whole = uv0.x == glyph.U0 && uv0.y == glyph.V0 && uv1.x == glyph.U1 && uv1.y == glyph.V1;
                const bool inClip = v[2].pos.x <= clip.z + Slack && v[2].pos.y <= clip.w + Slack &&
                                    v[0].pos.x >= clip.x - Slack && v[0].pos.y >= clip.y - Slack;
                const bool outOfClip = v[0].pos.x >= clip.z || v[0].pos.y >= clip.w || v[2].pos.x <= clip.x ||
                                       v[2].pos.y <= clip.y;
                return whole && (inClip || outOfClip) ? nullptr : &glyph;
            }
            return nullptr;
        };
        for (int list = 0; list < pData->CmdListsCount; ++list)
        {
            const ImDrawList* pList = pData->CmdLists[list];
            const ImGuiWindow* pOwner = OwnerOf(pList);
            if (pOwner != nullptr && (pOwner->ScrollbarX || pOwner->ScrollbarY))
                continue;
            const ImVector<ImDrawVert>& vtx = pList->VtxBuffer;
            const ImVector<ImDrawIdx>& idx = pList->IdxBuffer;
            for (const ImDrawCmd& cmd : pList->CmdBuffer)
            {
                if (cmd.UserCallback != nullptr)
                    continue;
                // Triangles, two to a quad: a, a+1, a+2 then a, a+2, a+3.
                const unsigned int end = cmd.IdxOffset + cmd.ElemCount;
                for (unsigned int k = cmd.IdxOffset; k + 2 < end; k += 3)
                {
                    if (k + 5 >= end)
                        break;
                    const unsigned int a = idx[k];
                    if (idx[k + 1] != a + 1 || idx[k + 2] != a + 2 || idx[k + 3] != a || idx[k + 4] != a + 2 ||
                        idx[k + 5] != a + 3)
                        continue;
                    const int first = static_cast<int>(a + cmd.VtxOffset);
                    if (first + 3 >= vtx.Size || !IsTexturedQuad(vtx, first, white))
                        continue;
                    if (const ImFontGlyph* pGlyph = cut(&vtx[first], cmd.ClipRect))
                        faults.push_back({LayoutFault::Kind::Clipped, pOwner ? pOwner->Name : pList->_OwnerName,
                                          vtx[first].pos, vtx[first + 2].pos, static_cast<char>(pGlyph->Codepoint),
                                          cmd.ClipRect});
                    k += 3;
                }
            }
        }
        return faults;
    }

    // "outside: <window> at x,y to x,y" or "clipped: <window> 'c' at x,y to x,y, clip x,y to x,y".
    inline std::string DescribeLayoutFault(const LayoutFault& fault)
    {
        char text[160];
        if (fault.kind == LayoutFault::Kind::Outside)
            std::snprintf(text, sizeof text, " at %.0f,%.0f to %.0f,%.0f", fault.min.x, fault.min.y, fault.max.x,
                          fault.max.y);
        else
            std::snprintf(text, sizeof text, " '%c' at %.0f,%.0f to %.0f,%.0f, clip %.0f,%.0f to %.0f,%.0f", fault.glyph,
                          fault.min.x, fault.min.y, fault.max.x, fault.max.y, fault.clip.x, fault.clip.y, fault.clip.z,
                          fault.clip.w);
        return std::string(fault.kind == LayoutFault::Kind::Outside ? "outside: " : "clipped: ") + fault.window + text;
    }
}
