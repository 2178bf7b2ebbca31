#include "MenuWindow.h"

#include "Zorvigil/Controls/InputKeys.h"

#include <imgui_internal.h>

namespace Zorva
{
    void UpdateMenuNavigation()
    {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        if ((g.IO.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) == 0 || g.NavId == 0)
            return;
        // A menu opens with its first item focused but not shown: the first arrow or d-pad
        // press shows where the focus is instead of moving it past that item.
        if (g.NavDisableHighlight && g.NavMoveSubmitted)
        {
            ImGui::NavMoveRequestCancel();
            g.NavDisableHighlight = false;
            return;
        }
        if (g.NavDisableHighlight || !ImGui::IsKeyPressed(InputKeys::Enter, false))
            return;
        // What the library's own navigation sets for a press of the activate input.
        g.NavActivateId = g.NavId;
        g.NavActivateDownId = g.NavId;
        g.NavActivatePressedId = g.NavId;
    }

    void ShowNavigationFocus()
    {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        g.NavDisableHighlight = false;
        g.NavDisableMouseHover = true;
    }
}
