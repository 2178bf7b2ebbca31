#include "MenuWindow.h"

#include "Zorvigil/Layers/InputKeys.h"

#include <imgui_internal.h>

namespace Zorva
{
    void ActivateFocusOnEnter()
    {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        if ((g.IO.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) == 0 || g.NavId == 0 || g.NavDisableHighlight ||
            !ImGui::IsKeyPressed(InputKeys::Enter, false))
            return;
        // What the library's own navigation sets for a press of the activate input.
        g.NavActivateId = g.NavId;
        g.NavActivateDownId = g.NavId;
        g.NavActivatePressedId = g.NavId;
    }
}
