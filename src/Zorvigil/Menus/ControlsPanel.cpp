/*
 * Lets the player rebind each control action's key and gamepad button in a three-column table.
 * Clicking a cell starts a wait on that action. Each later Draw first calls TakeInput, which from
 * the second frame on polls the pad or the keyboard, asks Controls to bind the press, saves
 * through m_save and ends the wait with Finish and a status line. While waiting, and in the frame
 * a wait ends, button clicks and the back input are ignored, so the press that answers cannot also
 * act on the menu. m_keepFocusId carries the navigation focus across the wait.
 */
#include "ControlsPanel.h"

#include "Zorvigil/Ui/MenuWindow.h"

#include "Zorvigil/Controls/ControlInput.h"

#include <imgui_internal.h>

#include <cstdio>

namespace Zorva
{
    namespace
    {
        // The gamepad's Start and Back arrive in key slots of their own: not keys to wait for.
        bool IsKeyboardKey(int key) { return key < InputKeys::GamepadStart; }
    }

    void ControlsPanel::Open()
    {
        // Count means no action waits, and IsWaiting tests for it. m_waitFrames is left as it is,
        // since starting a wait resets it.
        m_waiting = ControlAction::Count;
        m_keepFocusId = 0;
        m_status.clear();
    }

    void ControlsPanel::Finish(const std::string& status)
    {
        // An empty status, as on a cancel, blanks the line under the table.
        m_waiting = ControlAction::Count;
        m_status = status;
    }

    void ControlsPanel::TakeInput(Controls& controls)
    {
        using namespace ControlInput;
        // The first call after a wait starts returns at once, so the Enter, click or pad press
        // that started the wait is not taken as its answer.
        if (m_waitFrames++ == 0)
            return;
        const char* label = ControlInfoFor(m_waiting).label;
        std::string refusal;
        if (m_waitingForPad)
        {
            // The keyboard's Escape gives up waiting for a button.
            if (KeyPressed(InputKeys::Escape))
                return Finish("");
            const PadButton pad = AnyPadPressed();
            if (pad == PadButton::None)
                return;
            // A refusal, such as a button already bound elsewhere, ends the wait with Controls'
            // reason and saves nothing.
            if (!controls.BindPad(m_waiting, pad, &refusal))
                return Finish(refusal);
            m_save();
            return Finish(std::string(label) + ": " + PadButtonName(pad));
        }

        // Any gamepad button gives up waiting for a key.
        if (AnyPadPressed() != PadButton::None)
            return Finish("");
        // Only the first pressed key found in the scan is taken, lowest code first. Slots from
        // GamepadStart up are skipped.
        for (int key = 1; key < 512; ++key)
        {
            if (!IsKeyboardKey(key) || !KeyPressed(key))
                continue;
            if (!controls.BindKey(m_waiting, key, &refusal))
                return Finish(refusal);
            m_save();
            return Finish(std::string(label) + ": " + KeyName(key));
        }
    }

    bool ControlsPanel::Draw(Controls& controls)
    {
        const bool wasWaiting = IsWaiting();
        if (wasWaiting)
            TakeInput(controls);

        BeginMenuWindow("ControlsMenu", 430.0f, 520.0f);
        // Puts the focus back on the waiting button whenever the navigation id is cleared. This
        // keeps working for one frame after the wait ends, because the Escape that cancels it
        // clears the focus in that same frame.
        if (m_keepFocusId != 0)
        {
            ImGuiContext& g = *ImGui::GetCurrentContext();
            if (g.NavId == 0)
            {
                ImGui::SetFocusID(m_keepFocusId, ImGui::GetCurrentWindow());
                g.NavDisableHighlight = false;
            }
            if (!wasWaiting)
                m_keepFocusId = 0;
        }
        ImGui::TextUnformatted("Controls:");
        MenuSeparator();
        if (ImGui::BeginTable("ControlsTable", 3, ImGuiTableFlags_SizingFixedFit))
        {
            ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthFixed, Scaled(150.0f));
            ImGui::TableSetupColumn("Key", ImGuiTableColumnFlags_WidthFixed, Scaled(110.0f));
            ImGui::TableSetupColumn("Gamepad", ImGuiTableColumnFlags_WidthFixed, Scaled(110.0f));
            // Plain headings: the library's header cells would take the navigation focus.
            ImGui::TableNextRow();
            for (const char* heading : {"Action", "Key", "Gamepad"})
            {
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(heading);
            }
            for (int i = 0; i < ControlActionCount; ++i)
            {
                const ControlAction action = static_cast<ControlAction>(i);
                const Binding& binding = controls.Get(action);
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::AlignTextToFramePadding();
                ImGui::TextUnformatted(ControlInfoFor(action).label);

                for (int pad = 0; pad < 2; ++pad)
                {
                    ImGui::TableNextColumn();
                    const bool waiting = m_waiting == action && m_waitingForPad == (pad == 1);
                    const char* key = KeyName(binding.key);
                    // A key with no name shows as None.
                    const char* shown = waiting ? "press..." : (pad ? PadButtonName(binding.pad) : (key ? key : "None"));
                    char label[64];
                    // The part after ### is the id, so each cell keeps one id while its text
                    // changes. For example, action 2's gamepad cell is "press...###pad2" while
                    // waiting and its button name plus "###pad2" otherwise.
                    std::snprintf(label, sizeof label, "%s###%s%d", shown, pad ? "pad" : "key", i);
                    if (ImGui::Button(label, ImVec2(-1.0f, 0.0f)) && !wasWaiting)
                    {
                        m_waiting = action;
                        m_waitingForPad = pad == 1;
                        m_waitFrames = 0;
                        // The focus is kept only when its highlight shows, that is under keyboard
                        // or gamepad navigation. A mouse click stores 0.
                        m_keepFocusId = ImGui::GetCurrentContext()->NavDisableHighlight ? 0 : ImGui::GetItemID();
                        m_status = std::string("Press a ") + (pad ? "gamepad button" : "key") + " for " +
                                   ControlInfoFor(action).label + (pad ? " (Escape cancels)" : " (a gamepad button cancels)");
                    }
                }
            }
            ImGui::EndTable();
        }
        ImGui::TextUnformatted(m_status.empty() ? " " : m_status.c_str());
        MenuSeparator();
        if (ImGui::Button("Reset to defaults", Scaled(200.0f, 40.0f)) && !wasWaiting)
        {
            // A default-constructed Controls holds the default bindings, and they are saved at
            // once like any single change.
            controls = Controls();
            m_save();
            Finish("Every binding is back to its default");
        }
        ImGui::SameLine();
        bool back = ImGui::Button("Go Back", Scaled(200.0f, 40.0f)) && !wasWaiting;
        ImGui::End();
        // Escape and B go back, unless they were the answer to a wait.
        back = back || (!wasWaiting && !IsWaiting() && BackPressed());
        // Open clears the status and any wait, so the next visit starts blank.
        if (back)
            Open();
        return back;
    }
}
