#pragma once

#include <imgui.h>

namespace Zorva
{
    // The game's name in large block letters built from squares (crisp at any size, unlike a
    // scaled-up bitmap font), centred on `centreX` with its top at `top`; `cell` is the side of
    // one square. Returns the height drawn. Letters other than those of the name are skipped.
    float DrawBlockTitle(ImDrawList* pDrawList, const char* text, float centreX, float top, float cell);

    // The width DrawBlockTitle takes for `text` at one cell per square.
    float BlockTitleWidth(const char* text);
}
