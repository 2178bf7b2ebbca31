/*
 * Builds the records screen: Refresh turns the profile's daily and per-match records into rows of
 * display text, each carrying its replay's path when the store holds one, and Render lays them out
 * as a scrolling table. A row's Watch stores that path in m_chosen and switches to the replay
 * viewer, and Leave then hands the path over in the switch. Enter resets the choice and reads the
 * rows again, so the list matches the records each time the screen opens.
 */
#include "RecordsLayer.h"

#include "Zorvigil/Layers/LayerState.h"
#include "Zorvigil/Ui/MenuWindow.h"
#include "Zorvigil/User/ReplayStore.h"
#include "Zorvigil/User/UserProfile.h"

#include "Engine/Core/Log.h"

#include <imgui.h>

#include <cstdio>

namespace Zorva
{
    namespace
    {
        constexpr float ListWidth = 660.0f;
        constexpr float ListHeight = 420.0f;
        constexpr int VisibleRows = 12;

        // Formats a record's best result into a 96-char buffer, which cuts rather than overruns a
        // long line. A win reads as lives left and duration, with "life" for exactly 1; a loss
        // reads as the wave reached, worded "Reached wave" when endless is set.
        std::string ResultText(const MatchRecord& record, bool endless)
        {
            char text[96];
            if (record.won)
                std::snprintf(text, sizeof text, "Won: %d %s left, %s", record.lives, record.lives == 1 ? "life" : "lives",
                              DurationText(record.steps).c_str());
            else
                std::snprintf(text, sizeof text, endless ? "Reached wave %d" : "Lost at wave %d", record.wave);
            return text;
        }
    }

    RecordsLayer::RecordsLayer(LayerState* pLayerState, ReplayStore* pStore) : Layer(pLayerState), m_pStore(pStore)
    {
    }

    void RecordsLayer::Enter(const LayerSwitch&)
    {
        Log(nullptr, "Switched to RecordsLayer");
        EnableMenuNavigation();
        // Cleared first so a replay picked on an earlier visit is never handed to the viewer by a
        // later leave.
        m_chosen.clear();
        Refresh();
    }

    void RecordsLayer::Leave(LayerSwitch& change)
    {
        // With nothing chosen, the switch's replay path is left as it was.
        if (change.to == ReplayViewer && !m_chosen.empty())
            change.replayPath = m_chosen;
    }

    void RecordsLayer::Update(float)
    {
        if (BackPressed())
            m_pLayerState->SetState(MainMenu);
    }

    void RecordsLayer::Refresh()
    {
        m_rows.clear();
        // Without a profile the list stays empty and Render shows the "No records yet" line.
        if (m_pProfile == nullptr)
            return;
        // Yields the record's replay path, or an empty string when there is no store or no replay
        // under that record name; an empty path greys out the row's Watch.
        auto replayOf = [this](const std::string& recordName) {
            return m_pStore != nullptr && m_pStore->HasRecordReplay(recordName) ? m_pStore->RecordReplayPath(recordName)
                                                                                : std::string();
        };
        const auto& daily = m_pProfile->GetDailyRecords().All();
        // Walked from the container's end, so the daily rows come first and in reverse of their
        // stored order; the key serves as both the row's name and its date.
        for (auto it = daily.rbegin(); it != daily.rend(); ++it)
            m_rows.push_back(
                Row{"Daily challenge " + it->first, ResultText(it->second, false), it->first, replayOf(DailyRecordName(it->first))});
        for (const auto& [key, entry] : m_pProfile->GetMatchRecords().All())
        {
            // Only match records can take the "Reached wave" wording; daily rows always pass
            // false.
            const bool endless = key.first == MatchLength::Endless;
            m_rows.push_back(Row{MatchLengthText(key.first) + ", " + PortalPlacesText(key.second),
                                 ResultText(entry.record, endless), entry.date,
                                 replayOf(MatchRecordName(key.first, key.second))});
        }
    }

    bool RecordsLayer::Watch(size_t row)
    {
        // Out-of-range rows and rows without a replay are refused before anything changes.
        if (row >= m_rows.size() || m_rows[row].replayPath.empty())
            return false;
        m_chosen = m_rows[row].replayPath;
        m_pLayerState->SetState(ReplayViewer);
        return true;
    }

    void RecordsLayer::Render(float)
    {
        BeginMenuWindow("RecordsMenu", ListWidth, ListHeight);
        ImGui::TextUnformatted("Records");
        ImGui::TextDisabled("Won: most lives left, then the shortest match. Lost or endless: the furthest wave.");
        MenuSeparator();
        if (m_rows.empty())
        {
            ImGui::TextUnformatted("No records yet: every match you finish can set one.");
        }
        else
        {
            const float rowHeight = ImGui::GetFrameHeightWithSpacing();
            // The table is a header plus up to twelve rows tall: with 30 rows, shown is 12 and the
            // height is 13 row heights plus a small margin, the rest reached by scrolling.
            const size_t shown = m_rows.size() < size_t(VisibleRows) ? m_rows.size() : size_t(VisibleRows);
            const ImVec2 outer(Scaled(ListWidth - 16.0f), rowHeight * float(shown + 1) + Scaled(4.0f));
            const ImGuiTableFlags flags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg |
                                          ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_SizingFixedFit;
            if (ImGui::BeginTable("Records", 4, flags, outer))
            {
                // Keeps the header row in place while the rows scroll.
                ImGui::TableSetupScrollFreeze(0, 1);
                ImGui::TableSetupColumn("Match", ImGuiTableColumnFlags_WidthFixed, Scaled(230.0f));
                ImGui::TableSetupColumn("Best", ImGuiTableColumnFlags_WidthFixed, Scaled(190.0f));
                ImGui::TableSetupColumn("Date", ImGuiTableColumnFlags_WidthFixed, Scaled(80.0f));
                ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthStretch);
                ImGui::TableHeadersRow();
                // Up to ten years of daily challenges: only the rows in view are drawn.
                ImGuiListClipper clipper;
                clipper.Begin(int(m_rows.size()), rowHeight);
                while (clipper.Step())
                {
                    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row)
                    {
                        const Row& record = m_rows[size_t(row)];
                        // The row index as ID keeps each row's "Watch" button apart from the
                        // others with the same label.
                        ImGui::PushID(row);
                        ImGui::TableNextRow();
                        ImGui::TableNextColumn();
                        ImGui::AlignTextToFramePadding();
                        ImGui::TextUnformatted(record.match.c_str());
                        ImGui::TableNextColumn();
                        ImGui::TextUnformatted(record.result.c_str());
                        ImGui::TableNextColumn();
                        ImGui::TextUnformatted(record.date.c_str());
                        ImGui::TableNextColumn();
                        ImGui::BeginDisabled(record.replayPath.empty());
                        if (ImGui::Button("Watch", Scaled(60.0f, 0.0f)))
                            Watch(size_t(row));
                        ImGui::EndDisabled();
                        // Checks the Watch button just drawn; the flag lets a greyed button still
                        // report the hover, so its tooltip can say why it is disabled.
                        if (record.replayPath.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
                            ImGui::SetTooltip("Its replay is not kept");
                        ImGui::PopID();
                    }
                }
                ImGui::EndTable();
            }
        }
        MenuSeparator();
        if (ImGui::Button("Go back", Scaled(ListWidth - 16.0f, 40.0f)))
            m_pLayerState->SetState(MainMenu);
        ImGui::End();
    }
}
