#include "FirstMatchHints.h"

#include "Zorvigil/Layers/InputKeys.h"
#include "Zorvigil/Menus/MenuWindow.h"
#include "Zorvigil/User/UserSettings.h"

#include <cmath>

#include <imgui.h>

namespace Zorva
{
    namespace
    {
        constexpr int AllHints = (1 << HintCount) - 1;
        constexpr float HintWidth = 330.0f;
        // Below the top windows, not at the very edge.
        constexpr float HintTop = 40.0f;
        const ImVec4 HintBackground(0.08f, 0.12f, 0.22f, 0.94f);
        const ImVec4 HintBorder(0.55f, 0.8f, 1.0f, 1.0f);
    }

    bool FirstMatchHints::IsDue(int hint, const HintSituation& s)
    {
        switch (hint)
        {
        case BuyHint:
            return !s.placing && s.towers == 0;
        case PlaceHint:
            return s.placing;
        case WaveLineHint:
        case UpgradeHint:
            return !s.placing && s.towers > 0 && !s.hasSelection;
        case SpeedHint:
            return !s.placing && s.wave >= 1 && !s.hasSelection;
        default:
            return false;
        }
    }

    bool FirstMatchHints::IsDone(int hint, const HintSituation& s)
    {
        switch (hint)
        {
        case BuyHint:
            return s.placing;
        case PlaceHint:
            return !s.placing; // placed, or given up: either way the hint has had its moment
        case UpgradeHint:
            return s.hasSelection;
        case SpeedHint:
            return s.speed > 1;
        default:
            return false;
        }
    }

    const char* FirstMatchHints::Text(int hint, bool gamepad)
    {
        switch (hint)
        {
        case BuyHint:
            return gamepad ? "Buy a tower: move to \"Buy Archer Tower\"\nor \"Buy Canon Tower\" and press A."
                           : "Buy a tower: click \"Buy Archer Tower\"\nor \"Buy Canon Tower\" at the top left.";
        case PlaceHint:
            return gamepad ? "Steer the cursor with the left stick and\npress the buy button again to build.\n"
                             "A dashed, crossed ring: the cell is taken."
                           : "Click a free cell to build the tower.\nA dashed, crossed ring: the cell is taken.\n"
                             "Right click cancels.";
        case WaveLineHint:
            return "The line at the top tells when the next\nwave comes and how many ships it brings.";
        case UpgradeHint:
            return gamepad ? "Select a tower to upgrade or sell it."
                           : "Click a tower to upgrade or sell it.";
        case SpeedHint:
            return gamepad ? "\"Speed x1\" at the top right\nfast-forwards the match."
                           : "F or \"Speed x1\" at the top right\nfast-forwards the match.";
        default:
            return "";
        }
    }

    void FirstMatchHints::Reset()
    {
        m_showing = -1;
        m_shownFor = 0.0f;
        m_keyLatch = true;
        m_box = HudBox();
    }

    void FirstMatchHints::Retire(UserSettings& settings)
    {
        settings.hintsSeen |= 1 << m_showing;
        m_showing = -1;
        m_shownFor = 0.0f;
        // Every hint read: the option shows them as off, and turning it on brings them back.
        if ((settings.hintsSeen & AllHints) == AllHints)
            settings.showHints = false;
    }

    bool FirstMatchHints::Dismiss(UserSettings& settings)
    {
        if (m_showing < 0)
            return false;
        Retire(settings);
        return true;
    }

    bool FirstMatchHints::Update(const HintSituation& situation, UserSettings& settings, float dt)
    {
        bool changed = false;
        if (m_showing >= 0)
        {
            m_shownFor += dt;
            if (IsDone(m_showing, situation) || m_shownFor >= ShownSeconds)
            {
                Retire(settings);
                changed = true;
            }
            else if (!IsDue(m_showing, situation))
            {
                m_showing = -1; // its moment passed unread: it comes back with the next one
                m_shownFor = 0.0f;
            }
        }
        if (m_showing < 0 && settings.showHints)
        {
            for (int hint = 0; hint < HintCount; ++hint)
            {
                if ((settings.hintsSeen & (1 << hint)) == 0 && IsDue(hint, situation))
                {
                    m_showing = hint;
                    m_shownFor = 0.0f;
                    m_keyLatch = true;
                    break;
                }
            }
        }
        if (!settings.showHints)
            m_showing = -1;
        return changed;
    }

    bool FirstMatchHints::Draw(const HintSituation& situation, const HudBox* taken, int count)
    {
        m_box = HudBox();
        if (m_showing < 0)
            return false;

        const ImGuiIO& io = ImGui::GetIO();
        // Once per press: a key or button held from before the hint came up does nothing.
        const bool pressed = io.KeysDown[InputKeys::DismissHint] || io.NavInputs[ImGuiNavInput_Input] > 0.0f;
        const bool keyed = pressed && !m_keyLatch;
        m_keyLatch = pressed;

        const char* text = Text(m_showing, situation.gamepad);
        const ImGuiStyle& style = ImGui::GetStyle();
        const float width = std::fmax(HintWidth, ImGui::CalcTextSize(text).x + 2.0f * style.WindowPadding.x);
        const float height = ImGui::CalcTextSize(text).y + ImGui::GetFrameHeightWithSpacing() +
                             2.0f * style.WindowPadding.y + style.ItemSpacing.y;
        const glm::vec2 at = PlaceClearOf(io.DisplaySize.x, glm::vec2(width, height), HintTop, taken, count);

        ImGui::SetNextWindowPos(ImVec2(at.x, at.y), 0, ImVec2(0.0f, 0.0f));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, HintBackground);
        ImGui::PushStyleColor(ImGuiCol_Border, HintBorder);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
        ImGui::Begin("Hint", nullptr, MenuWindowFlags | ImGuiWindowFlags_NoNav);
        ImGui::TextUnformatted(text);
        const bool clicked = ImGui::Button(situation.gamepad ? "Got it (Y)" : "Got it (H)");
        m_box = HudBox::Of(glm::vec2(ImGui::GetWindowPos().x, ImGui::GetWindowPos().y),
                           glm::vec2(ImGui::GetWindowSize().x, ImGui::GetWindowSize().y));
        ImGui::End();
        ImGui::PopStyleVar();
        ImGui::PopStyleColor(2);
        return clicked || keyed;
    }
}
