// Picking, the input-mode switch and the gamepad cursor. Until picking lands the hovered cell
// stays where it was set (construction, or the layer's SetHoveredCell).

#include "GameLayer.h"

namespace Zorva
{
    void GameLayer::UpdatePicking() {}

    void GameLayer::UpdateInputMode() {}

    void GameLayer::UpdateGamepadCursor() {}
}
