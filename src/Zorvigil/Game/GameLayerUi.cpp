// The game layer's user interface: the upgrade menu, the heads-up display, the minimap and
// the boss health bar. Drawn with Dear ImGui between the debug drawer's NewFrame and Render.
// The operations behind the buttons live in GameLayerTowers.cpp.

#include "GameLayer.h"

namespace Zorva
{
    void GameLayer::DrawUpgradeMenu(float) {}

    void GameLayer::DrawHud(float) {}

    void GameLayer::DrawMinimap(float) {}

    void GameLayer::DrawBossHealth(const Ship&) {}
}
