/*
 * Runs one-time hints: at most one shows at a time, chosen as the lowest-numbered unseen hint that
 * is due. Update takes the current HintSituation and the user settings. It ages the shown hint,
 * retires it when it is done or has shown for ShownSeconds, marks as seen any hint whose action
 * the player took before it came up, and picks the next one. Seen hints are bits in
 * settings.hintsSeen. Draw lays out the showing hint clear of the given boxes and reports a click
 * or a fresh key press; Dismiss retires the hint.
 */
#include "FirstMatchHints.h"

#include "Zorvigil/Controls/Controls.h"
#include "Zorvigil/Controls/InputKeys.h"
#include "Zorvigil/Ui/MenuWindow.h"
#include "Zorvigil/User/UserSettings.h"

#include <cmath>

#include <imgui.h>

namespace Zorva
{
    namespace
    {
        // One bit per hint, bit n for hint n: with a HintCount of 5 this is 31.
        constexpr int AllHints = (1 << HintCount) - 1;
        // The minimum width; longer text widens the box.
        constexpr float HintWidth = 330.0f;
        // Below the top windows, not at the very edge.
        constexpr float HintTop = 40.0f;
        const ImVec4 HintBackground(0.08f, 0.12f, 0.22f, 0.94f);
        const ImVec4 HintBorder(0.55f, 0.8f, 1.0f, 1.0f);

        // The action's key, or its pad button, by name; empty when it has none.
        std::string BoundName(const Controls& controls, ControlAction action, HintInput input)
        {
            const Binding& binding = controls.Get(action);
            // Pad input names only the pad button. Keyboard and mouse both name the key, and a key
            // of 0 or one without a name gives an empty string.
            if (input == HintInput::Pad)
                return binding.pad == PadButton::None ? "" : PadButtonName(binding.pad);
            const char* key = binding.key != 0 ? KeyName(binding.key) : nullptr;
            return key ? key : "";
        }

        void MarkSeen(UserSettings& settings, int hint)
        {
            settings.hintsSeen |= 1 << hint;
            // Every hint read: the option shows them as off, and turning it on brings them back.
            if ((settings.hintsSeen & AllHints) == AllHints)
                settings.showHints = false;
        }
    }

    bool FirstMatchHints::IsDue(int hint, const HintSituation& s)
    {
        // WaveLineHint and UpgradeHint share one condition, so whichever has the lower number
        // shows first and the other follows once it is retired.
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
        // WaveLineHint has no case here, so it ends only by running out of time or being
        // dismissed.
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

    bool FirstMatchHints::DoneBeforeItsTurn(int hint, const HintSituation& s)
    {
        // Marks a hint seen without showing it once the player has already done what it teaches.
        // Unlike in IsDone, placing counts only once a tower exists, so a player who has not begun
        // placing still gets the hint; WaveLineHint never counts.
        switch (hint)
        {
        case BuyHint:
            return s.placing || s.towers > 0;
        case PlaceHint:
            return !s.placing && s.towers > 0;
        case UpgradeHint:
            return s.hasSelection;
        case SpeedHint:
            return s.speed > 1;
        default:
            return false;
        }
    }

    std::string FirstMatchHints::Text(int hint, HintInput input, const Controls& controls)
    {
        const bool mouse = input == HintInput::Mouse;
        const bool pad = input == HintInput::Pad;
        // An unbound action yields an empty name, and each text then falls back to wording without
        // a key.
        auto name = [&](ControlAction action) { return BoundName(controls, action, input); };
        switch (hint)
        {
        case BuyHint:
        {
            const std::string archer = name(ControlAction::BuyArcher);
            const std::string canon = name(ControlAction::BuyCanon);
            // The key wording is used only when both buy actions are bound; mouse input always
            // gets the button wording.
            if (!mouse && !archer.empty() && !canon.empty())
                return "Buy a tower: press " + archer + " for an Archer\nor " + canon + " for a Canon.";
            return pad ? "Buy a tower: move to \"Buy Archer Tower\"\nor \"Buy Canon Tower\" and press A."
                       : "Buy a tower: click \"Buy Archer Tower\"\nor \"Buy Canon Tower\" at the top left.";
        }
        case PlaceHint:
        {
            const std::string cancel = name(ControlAction::Cancel);
            // The cancel line is added only for a bound Cancel; the mouse text names the right
            // click instead.
            const std::string cancels = cancel.empty() ? "" : "\n" + cancel + " cancels.";
            if (pad)
                return "Steer the cursor with the left stick and\npress the buy button again to build.\n"
                       "A dashed, crossed ring: the cell is taken." + cancels;
            if (!mouse)
                return "Step the cursor with the arrow keys and\npress Enter to build.\n"
                       "A dashed, crossed ring: the cell is taken." + cancels;
            return "Click a free cell to build the tower.\nA dashed, crossed ring: the cell is taken.\n"
                   "Right click cancels.";
        }
        case WaveLineHint:
            return "The line at the top tells when the next\nwave comes and how many ships it brings.";
        case UpgradeHint:
        {
            if (mouse)
                return "Click a tower to upgrade or sell it.";
            const std::string next = name(ControlAction::NextTower);
            const std::string upgrade = name(ControlAction::Upgrade);
            const std::string sell = name(ControlAction::Sell);
            // Three tiers: without a selection key the text is generic, and with one but no
            // upgrade or sell key it names only the selection key.
            if (next.empty())
                return "Select a tower to upgrade or sell it.";
            if (upgrade.empty() || sell.empty())
                return next + " selects a tower to upgrade or sell it.";
            return next + " selects a tower: " + upgrade + " upgrades it,\n" + sell + " sells it.";
        }
        case SpeedHint:
        {
            const std::string speed = name(ControlAction::Speed);
            return (speed.empty() ? "" : speed + " or ") + "\"Speed x1\" at the top right\nfast-forwards the match.";
        }
        default:
            return "";
        }
    }

    void FirstMatchHints::Reset()
    {
        m_showing = -1;
        m_hidden = false;
        m_shownFor = 0.0f;
        // The latch starts set, so a dismiss key already held when this runs does not dismiss the
        // first hint.
        m_keyLatch = true;
        m_box = HudBox();
    }

    void FirstMatchHints::Retire(UserSettings& settings)
    {
        // Marking the hint seen may turn showHints off; clearing m_showing lets Update's next pass
        // pick another hint.
        MarkSeen(settings, m_showing);
        m_showing = -1;
        m_hidden = false;
        m_shownFor = 0.0f;
    }

    bool FirstMatchHints::Dismiss(UserSettings& settings)
    {
        // Nothing changes and false is returned when Showing() reports no hint.
        if (Showing() < 0)
            return false;
        Retire(settings);
        return true;
    }

    bool FirstMatchHints::Update(const HintSituation& situation, UserSettings& settings, float dt)
    {
        // True when hintsSeen, and possibly showHints, was altered during this call.
        bool changed = false;
        if (m_showing >= 0)
        {
            // Its time runs on while its moment is interrupted (an upgrade menu open), so it
            // does not come back long after the player has moved on.
            m_shownFor += dt;
            // A hint retired here leaves m_showing at -1, so the pick further down may bring up
            // the next due hint in this same call.
            if (IsDone(m_showing, situation) || m_shownFor >= ShownSeconds)
            {
                Retire(settings);
                changed = true;
            }
            else
                m_hidden = !IsDue(m_showing, situation);
        }
        if (settings.showHints)
        {
            for (int hint = 0; hint < HintCount; ++hint)
            {
                // The shown hint is skipped here; it ends through IsDone or its time, not by being
                // marked in advance.
                if (hint != m_showing && (settings.hintsSeen & (1 << hint)) == 0 &&
                    DoneBeforeItsTurn(hint, situation))
                {
                    MarkSeen(settings, hint);
                    changed = true;
                }
            }
        }
        if (m_showing < 0 && settings.showHints)
        {
            for (int hint = 0; hint < HintCount; ++hint)
            {
                // Hints that are not due now wait for a later call; the first due one in numbering
                // order wins.
                if ((settings.hintsSeen & (1 << hint)) == 0 && IsDue(hint, situation))
                {
                    m_showing = hint;
                    m_hidden = false;
                    m_shownFor = 0.0f;
                    // Set so a key held as the hint appears does not dismiss it at once.
                    m_keyLatch = true;
                    break;
                }
            }
        }
        // Once hints are off, including when MarkSeen has just marked the last one, any hint still
        // chosen is dropped without being marked.
        if (!settings.showHints)
            m_showing = -1;
        return changed;
    }

    bool FirstMatchHints::Draw(const HintSituation& situation, const Controls& controls, const HudBox* taken,
                               int count)
    {
        // Cleared first, so a call that shows no hint leaves an empty box.
        m_box = HudBox();
        if (Showing() < 0)
            return false;

        const ImGuiIO& io = ImGui::GetIO();
        // Once per press: a key or button held from before the hint came up does nothing.
        const bool pressed = io.KeysDown[InputKeys::DismissHint] || io.NavInputs[ImGuiNavInput_Input] > 0.0f;
        const bool keyed = pressed && !m_keyLatch;
        // Updated on every call that draws a hint, pressed or not.
        m_keyLatch = pressed;

        const std::string message = Text(m_showing, situation.input, controls);
        const char* text = message.c_str();
        const ImGuiStyle& style = ImGui::GetStyle();
        // The width is the text's plus both paddings, never below HintWidth; the height adds one
        // button row with its spacing.
        const float width = std::fmax(HintWidth, ImGui::CalcTextSize(text).x + 2.0f * style.WindowPadding.x);
        const float height = ImGui::CalcTextSize(text).y + ImGui::GetFrameHeightWithSpacing() +
                             2.0f * style.WindowPadding.y + style.ItemSpacing.y;
        // PlaceClearOf chooses the corner from the display width, this size, HintTop and the count
        // boxes in taken.
        const glm::vec2 at = PlaceClearOf(io.DisplaySize.x, glm::vec2(width, height), HintTop, taken, count);

        ImGui::SetNextWindowPos(ImVec2(at.x, at.y), 0, ImVec2(0.0f, 0.0f));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, HintBackground);
        ImGui::PushStyleColor(ImGuiCol_Border, HintBorder);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
        ImGui::Begin("Hint", nullptr, MenuWindowFlags | ImGuiWindowFlags_NoNav);
        ImGui::TextUnformatted(text);
        const bool clicked = ImGui::Button(situation.input == HintInput::Pad ? "Got it (Y)" : "Got it (H)");
        // Records the window's actual position and size after its contents are laid out.
        m_box = HudBox::Of(glm::vec2(ImGui::GetWindowPos().x, ImGui::GetWindowPos().y),
                           glm::vec2(ImGui::GetWindowSize().x, ImGui::GetWindowSize().y));
        ImGui::End();
        ImGui::PopStyleVar();
        // Pops the two colours and the one border size pushed above.
        ImGui::PopStyleColor(2);
        // Draw retires nothing itself; a true result only reports that dismissal was asked for.
        return clicked || keyed;
    }
}
