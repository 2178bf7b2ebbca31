/*
 * Builds the replay list screen over a ReplayStore: Refresh copies the store's summaries into
 * m_rows, Render draws them as a table through DrawRow, and each row's buttons call Watch, Play,
 * ToggleKept or Delete. Watch and Play only record a choice and switch layers; Leave then turns
 * that choice into the switch's replay path or match settings. Keep and Delete change files
 * through the store, report a refusal in m_status and read the list again. m_pStore is
 * dereferenced throughout, so it must point to a live store for the layer's whole life.
 */
#include "ReplayListLayer.h"

#include "Zorvigil/Ui/MenuWindow.h"
#include "Zorvigil/Layers/LayerState.h"

#include "Engine/Core/Log.h"

#include <imgui.h>

#include <algorithm>

namespace Zorva
{
    namespace
    {
        constexpr float ListWidth = 808.0f;
        constexpr float ListHeight = 440.0f;
        constexpr int VisibleRows = 14;
        // A reason longer than this is cut in the row; the whole of it shows on hover.
        constexpr size_t ReasonChars = 46;
        // The figure columns a damaged file's reason runs over.
        constexpr float ReasonWidth = 330.0f;
        const ImVec4 DamagedColor(1.0f, 0.55f, 0.45f, 1.0f);
        const ImVec4 KeptColor(1.0f, 0.85f, 0.35f, 1.0f);
    }

    ReplayListLayer::ReplayListLayer(LayerState* pLayerState, ReplayStore* pStore)
        : Layer(pLayerState), m_pStore(pStore)
    {
    }

    void ReplayListLayer::Enter(const LayerSwitch&)
    {
        Log(nullptr, "Switched to ReplayListLayer");
        EnableMenuNavigation();
        // The choice, the pending delete confirmation and the last failure all start blank on each
        // entry, so none carries over from an earlier visit.
        m_chosen.clear();
        m_confirmDelete.clear();
        m_status.clear();
        Refresh();
    }

    void ReplayListLayer::Leave(LayerSwitch& change)
    {
        if (change.to == ReplayViewer && !m_chosen.empty())
            change.replayPath = m_pStore->GetFolder() + "/" + m_chosen;
        if (change.to == Game)
        {
            // Any switch into the game from here takes the settings last set by Play, and marks
            // their seed as given.
            change.settings = m_playSettings;
            change.seedGiven = true;
        }
    }

    void ReplayListLayer::Update(float)
    {
        // Here, not in Render: the list is drawn in the very frame the viewer asks for it, and
        // the Escape that left the viewer must not leave the list as well.
        if (BackPressed())
            m_pLayerState->SetState(MainMenu);
    }

    void ReplayListLayer::Refresh()
    {
        m_rows = m_pStore->List();
    }

    bool ReplayListLayer::Watch(size_t row)
    {
        // Unplayable files have no figures to watch or play, so both actions refuse them.
        if (row >= m_rows.size() || !m_rows[row].playable)
            return false;
        m_chosen = m_rows[row].fileName;
        m_pLayerState->SetState(ReplayViewer);
        return true;
    }

    bool ReplayListLayer::Play(size_t row)
    {
        if (row >= m_rows.size() || !m_rows[row].playable)
            return false;
        m_playSettings = m_rows[row].settings;
        m_pLayerState->SetState(Game);
        return true;
    }

    bool ReplayListLayer::ToggleKept(size_t row)
    {
        if (row >= m_rows.size())
            return false;
        std::string newName;
        std::string why;
        // Asks the store to flip the row's kept mark; why receives the store's reason when it
        // refuses.
        const bool done = m_pStore->SetKept(m_rows[row].fileName, !m_rows[row].kept, newName, why);
        if (!done)
        {
            m_status = "Cannot change " + m_rows[row].fileName + ": " + why;
            LogError(nullptr, "Replay: %s", m_status.c_str());
        }
        // Read again whether or not it worked, so the rows match the folder after the change.
        Refresh();
        return done;
    }

    bool ReplayListLayer::Delete(size_t row)
    {
        if (row >= m_rows.size())
            return false;
        std::string why;
        const bool done = m_pStore->Remove(m_rows[row].fileName, why);
        if (!done)
        {
            m_status = "Cannot delete " + m_rows[row].fileName + ": " + why;
            LogError(nullptr, "Replay: %s", m_status.c_str());
        }
        // The confirmation ends either way, so a failed delete must be asked twice again.
        m_confirmDelete.clear();
        Refresh();
        return done;
    }

    void ReplayListLayer::Render(float)
    {
        BeginMenuWindow("ReplayList", ListWidth, ListHeight);
        ImGui::TextUnformatted("Replays");
        ImGui::TextDisabled("The last %zu matches are kept, and every one marked Keep.", ReplayStore::KeepLast);
        MenuSeparator();

        if (m_rows.empty())
        {
            ImGui::TextUnformatted("No replays yet: every match you finish is kept here.");
            // With no rows, the folder in use is shown, or a note when the store has no folder.
            ImGui::TextDisabled("%s", m_pStore->GetFolder().empty() ? "(no folder for the player's data)"
                                                                       : m_pStore->GetFolder().c_str());
        }
        else
        {
            const float rowHeight = ImGui::GetFrameHeightWithSpacing();
            const size_t shown = m_rows.size() < size_t(VisibleRows) ? m_rows.size() : size_t(VisibleRows);
            // A header plus up to fourteen rows; any more scroll inside the table.
            const ImVec2 outer(Scaled(ListWidth - 16.0f), rowHeight * float(shown + 1) + Scaled(4.0f));
            const ImGuiTableFlags flags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg |
                                          ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_SizingFixedFit;
            if (ImGui::BeginTable("Replays", 8, flags, outer))
            {
                ImGui::TableSetupScrollFreeze(0, 1);
                ImGui::TableSetupColumn("Date", ImGuiTableColumnFlags_WidthFixed, Scaled(120.0f));
                ImGui::TableSetupColumn("Length", ImGuiTableColumnFlags_WidthFixed, Scaled(70.0f));
                ImGui::TableSetupColumn("Portals", ImGuiTableColumnFlags_WidthFixed, Scaled(55.0f));
                ImGui::TableSetupColumn("Result", ImGuiTableColumnFlags_WidthFixed, Scaled(50.0f));
                ImGui::TableSetupColumn("Wave", ImGuiTableColumnFlags_WidthFixed, Scaled(40.0f));
                ImGui::TableSetupColumn("Duration", ImGuiTableColumnFlags_WidthFixed, Scaled(60.0f));
                ImGui::TableSetupColumn("Kept", ImGuiTableColumnFlags_WidthFixed, Scaled(35.0f));
                ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthStretch);
                ImGui::TableHeadersRow();
                // Every row is drawn each frame; a button in DrawRow may refresh m_rows, and the
                // loop rereads its size on each pass.
                for (size_t row = 0; row < m_rows.size(); ++row)
                    DrawRow(row);
                ImGui::EndTable();
            }
        }

        if (!m_status.empty())
            ImGui::TextColored(DamagedColor, "%s", m_status.c_str());
        MenuSeparator();
        if (ImGui::Button("Go back", Scaled(ListWidth - 16.0f, 40.0f)))
            m_pLayerState->SetState(MainMenu);
        ImGui::End();
    }

    void ReplayListLayer::DrawRow(size_t row)
    {
        // Copied: a button below may refresh the rows.
        const ReplaySummary replay = m_rows[row];
        // The file name as ID keeps button states tied to the file even when a refresh reorders or
        // removes rows.
        ImGui::PushID(replay.fileName.c_str());
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        // Falls back to the file name when the date is empty; kept files are tinted either way.
        if (replay.kept)
            ImGui::TextColored(KeptColor, "%s", replay.date.empty() ? replay.fileName.c_str() : replay.date.c_str());
        else
            ImGui::TextUnformatted(replay.date.empty() ? replay.fileName.c_str() : replay.date.c_str());
        if (replay.date.empty() && ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", replay.fileName.c_str());

        ImGui::TableNextColumn();
        if (replay.playable)
        {
            ImGui::TextUnformatted(MatchLengthText(replay.winCondition).c_str());
            ImGui::TableNextColumn();
            ImGui::Text("%d", replay.portals);
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(ReplayResultText(replay.result));
            ImGui::TableNextColumn();
            ImGui::Text("%d", replay.waveReached);
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(DurationText(replay.steps).c_str());
        }
        else
        {
            std::string shown = "Cannot be played: " + replay.reason;
            // Cut to exactly ReasonChars: a 60-character line keeps its first 43 characters and
            // gains "...", 46 in all.
            if (shown.size() > ReasonChars)
                shown = shown.substr(0, ReasonChars - 3) + "...";
            // Over the empty figure columns: a column's own clip would cut the line at its edge.
            // Only its rows' stretch is the list's, though: a row scrolled out of view shows nothing.
            const ImVec2 at = ImGui::GetCursorScreenPos();
            ImDrawList* pDrawList = ImGui::GetWindowDrawList();
            const ImVec2 listMin = pDrawList->GetClipRectMin();
            const ImVec2 listMax = pDrawList->GetClipRectMax();
            // The clip starts at the row but no higher than the list's top, and runs ReasonWidth
            // wide and one frame high but no lower than its bottom; the max calls keep the corners
            // in order, so the rectangle collapses to nothing instead of inverting.
            const ImVec2 from(at.x, std::max(at.y, listMin.y));
            const ImVec2 to(std::max(from.x, at.x + Scaled(ReasonWidth)),
                            std::max(from.y, std::min(at.y + ImGui::GetFrameHeight(), listMax.y)));
            // Not intersected with the current clip, so the rectangle above is the text's only
            // bound.
            ImGui::PushClipRect(from, to, false);
            ImGui::TextColored(DamagedColor, "%s", shown.c_str());
            ImGui::PopClipRect();
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("%s: %s", replay.fileName.c_str(), replay.reason.c_str());
            // Jumps to Duration, so the next TableNextColumn lands in Kept, the same column the
            // playable branch reaches.
            ImGui::TableSetColumnIndex(5);
        }
        ImGui::TableNextColumn();
        if (replay.kept)
            ImGui::TextColored(KeptColor, "yes");

        ImGui::TableNextColumn();
        if (replay.playable)
        {
            if (ImGui::Button("Watch", Scaled(60.0f, 0.0f)))
                Watch(row);
            ImGui::SameLine();
            if (ImGui::Button("Play", Scaled(60.0f, 0.0f)))
                Play(row);
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("Play this match: its length, portals and seed, from the start");
            ImGui::SameLine();
        }
        else
        {
            // Takes the room of Watch and Play, so Keep and Delete stay in the same place on every
            // row.
            ImGui::Dummy(Scaled(128.0f, 0.0f));
            ImGui::SameLine();
        }
        if (ImGui::Button(replay.kept ? "Unkeep" : "Keep", Scaled(60.0f, 0.0f)))
            ToggleKept(row);
        ImGui::SameLine();
        // Delete asks twice: the first press stores this file's name, and only the row with that
        // name shows "Sure?"; pressing Delete on another row moves the question there.
        if (m_confirmDelete == replay.fileName)
        {
            ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.65f, 0.15f, 0.15f, 1.0f));
            if (ImGui::Button("Sure?", Scaled(60.0f, 0.0f)))
                Delete(row);
            ImGui::PopStyleColor();
        }
        else if (ImGui::Button("Delete", Scaled(60.0f, 0.0f)))
            m_confirmDelete = replay.fileName;
        ImGui::PopID();
    }
}
