/*
 * Plays a recorded journal back through the game layer's match, with a panel to pause, change
 * speed and jump to a wave. Enter reads the replay file, and Watch resets the game into viewing
 * mode before playback begins. Each Update paces steps with the game's pacer and feeds them
 * through the playback; Render draws the match, the panel and the optional charts. Wave jumps
 * clicked in the panel wait for the next Update, and Close, run by Leave, returns the game layer
 * to its normal mode.
 */
#include "ReplayViewerLayer.h"

#include "GameLayer.h"

#include "Zorvigil/Hud/HudLayout.h"
#include "Zorvigil/Controls/ControlInput.h"
#include "Zorvigil/Layers/LayerState.h"
#include "Zorvigil/Ui/MenuWindow.h"
#include "Zorvigil/User/ReplayStore.h"

#include "Engine/Application.h"
#include "Engine/AudioEngine.h"
#include "Engine/Core/Log.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include <imgui.h>

namespace Zorva
{
    namespace
    {
        constexpr int Speeds[] = {1, 2, 3, 10};
        // Caps the wave buttons per row even when the room would fit more.
        constexpr int MaxWaveButtonsPerRow = 10;
        // The panel's distance from the display's bottom edge.
        constexpr float PanelMargin = 8.0f;
        constexpr float WaveButtonWidth = 40.0f;
        constexpr float WideButtonWidth = 150.0f;
        const ImVec4 DifferenceColour(1.0f, 0.55f, 0.45f, 1.0f);
    }

    // Decides, from the room right of left, whether the buttons wrap to two rows, how many wave
    // buttons share a row and where the panel's bottom centre goes; width is the panel's width
    // from the last frame.
    ReplayViewerLayer::PanelLayout ReplayViewerLayer::LayOutPanel(ImVec2 display, float left, float width)
    {
        const ImGuiStyle& style = ImGui::GetStyle();
        const float spacing = style.ItemSpacing.x;
        const float padding = 2.0f * style.WindowPadding.x;
        const float room = std::max(display.x - left, 0.0f);
        // Pause and the four speeds, then the statistics and back buttons: on one row where the
        // room allows, else on two.
        const float controls = Scaled(WideButtonWidth / 2.0f) + 4.0f * (Scaled(WaveButtonWidth) + spacing);
        const float links = 2.0f * Scaled(WideButtonWidth) + spacing;
        PanelLayout layout;
        // With Scaled leaving widths as they are and 8 pixels of spacing and padding, one row
        // needs 267 + 8 + 308 + 16 = 599 pixels; less room wraps it.
        layout.wrapped = controls + spacing + links + padding > room;
        // n buttons take n widths and n - 1 spacings, hence the added spacing: 500 pixels of room
        // with those values give 492 / 48 = 10.25, so 10 per row.
        const float fit = (room - padding + spacing) / (Scaled(WaveButtonWidth) + spacing);
        layout.waveButtonsPerRow = std::clamp(static_cast<int>(fit), 1, MaxWaveButtonsPerRow);

        // Centred in the room the charts leave, moved left of the minimap while it fits there,
        // else over the minimap; never past the room's edges.
        const MinimapFrame minimap = MinimapFrame::For(display.x, display.y);
        const float besideMinimap = minimap.pos.x - HudGap;
        float centre = (left + display.x) / 2.0f;
        float bottom = display.y - PanelMargin;
        // The panel sits left of the minimap only when all of it fits there; otherwise it rises
        // above the minimap.
        if (left + width <= besideMinimap)
            centre = std::min(centre, besideMinimap - width / 2.0f);
        else
            bottom = minimap.pos.y - HudGap;
        // Applied last, the left bound wins when the panel is wider than the room.
        centre = std::max(std::min(centre, display.x - width / 2.0f), left + width / 2.0f);
        layout.bottomCentre = ImVec2(centre, bottom);
        return layout;
    }

    ReplayViewerLayer::ReplayViewerLayer(Application* pApplication, LayerState* pLayerState, GameLayer* pGame)
        : Layer(pLayerState), m_pApplication(pApplication), m_pGame(pGame)
    {
    }

    void ReplayViewerLayer::Enter(const LayerSwitch& change)
    {
        Log(nullptr, "Switched to ReplayViewerLayer");
        // Only the records screen is returned to as such; any other origin goes back to the replay
        // list.
        m_backTo = change.from == Records ? Records : ReplayList;
        Journal journal;
        std::string why;
        if (!ReadReplay(change.replayPath, journal, why))
        {
            LogError(nullptr, "Replay: %s: %s", change.replayPath.c_str(), why.c_str());
            // A replay that cannot be read is never watched: the layer leaves at once.
            m_pLayerState->SetState(m_backTo);
            return;
        }
        // The shown name is the part after the last slash, or the whole path when there is none.
        const size_t slash = change.replayPath.find_last_of('/');
        Watch(journal, slash == std::string::npos ? change.replayPath : change.replayPath.substr(slash + 1));
    }

    // Clears the view state of any earlier replay, then resets the game and puts it in viewing
    // mode before playback begins on its match.
    void ReplayViewerLayer::Watch(const Journal& journal, const std::string& name)
    {
        m_name = name;
        m_paused = false;
        m_pendingJump = 0;
        m_endReported = false;
        m_differenceLine.clear();
        m_charts.ClearSelection();
        m_watching = true;
        m_pGame->Reset();
        m_pGame->SetViewing(true);
        m_playback.Begin(journal, m_pGame->GetMatch());
    }

    void ReplayViewerLayer::Leave(LayerSwitch& change)
    {
        // "Play this match": the replay's settings and seed, played from the start.
        if (change.to == Game && m_watching)
        {
            // The settings are read before Close resets the game, and only while a replay is open.
            change.settings = m_playback.GetJournal().settings;
            change.seedGiven = true;
        }
        Close();
    }

    void ReplayViewerLayer::Close()
    {
        // Returns at once when nothing is watched, so a second call resets nothing.
        if (!m_watching)
            return;
        m_watching = false;
        m_pGame->SetHudLeft(0.0f);
        m_pGame->Reset();
        m_pGame->SetViewing(false);
    }

    bool ReplayViewerLayer::IsFinished() const
    {
        return m_watching && !m_playback.IsStepDue(m_pGame->GetMatch());
    }

    bool ReplayViewerLayer::JumpToWave(int wave)
    {
        if (!m_watching)
            return false;
        // Re-simulated steps would fire every sound of the waves skipped at once; the music
        // keeps its volume, as the match restarts it when it starts over.
        AudioEngine* pAudio = m_pApplication->GetAudioEngine();
        // The effects volume is restored whether or not the jump succeeded.
        const float effects = pAudio->GetEffectsVolume();
        pAudio->SetVolumes(pAudio->GetMusicVolume(), 0.0f);
        std::string why;
        const bool jumped = m_playback.JumpToWave(m_pGame->GetMatch(), wave, why);
        pAudio->SetVolumes(pAudio->GetMusicVolume(), effects);
        // The match lands on a step of its own: drawn as it stands until it steps again.
        m_pGame->SetStepFraction(1.0f);
        if (jumped)
            Log(nullptr, "Replay: at the start of wave %d (step %lld)", wave,
                static_cast<long long>(m_pGame->GetMatch().GetStepCount()));
        else
            LogError(nullptr, "Replay: %s: %s", m_name.c_str(), why.c_str());
        // A jump can move away from the end, so the end is logged again when it is reached anew.
        m_endReported = false;
        return jumped;
    }

    void ReplayViewerLayer::GoBack()
    {
        m_pLayerState->SetState(m_backTo);
    }

    void ReplayViewerLayer::Update(float frameTime)
    {
        if (!m_watching)
            return;
        m_pGame->UpdateFrame(frameTime);

        const ImGuiIO& io = ImGui::GetIO();
        // Escape or the gamepad's B goes back; Space or the pause button pauses.
        if (BackPressed())
            GoBack();
        // Space is ignored while a text field has the keyboard; the latch makes a held key toggle
        // pause only once.
        const bool space = io.KeysDown[InputKeys::Space] && !io.WantTextInput;
        if ((space && !m_spaceLatch) || ControlInput::PadPressed(m_pGame->GetControls().Get(ControlAction::Pause).pad))
            m_paused = !m_paused;
        m_spaceLatch = space;

        // A wave button clicked during the last Render is carried out here, before this frame's
        // steps.
        if (m_pendingJump > 0)
        {
            JumpToWave(m_pendingJump);
            m_pendingJump = 0;
        }

        StepPacer& pacer = m_pGame->GetPacer();
        Match& match = m_pGame->GetMatch();
        // Paused or at the end, no frame is measured: the speed reached would read as zero.
        if (!m_paused && m_playback.IsStepDue(match))
        {
            pacer.BeginFrame(frameTime);
            int steps = 0;
            // TakeStep is asked first, so playback steps only when the pacer grants a step;
            // AfterStep runs for each step played.
            while (pacer.TakeStep(steps, match.GetStepCount()) && m_playback.Step(match))
            {
                m_pGame->AfterStep();
                ++steps;
            }
            pacer.EndFrame(frameTime, steps);
            // Once the replay has no step due, the last step is drawn in full rather than between
            // steps.
            m_pGame->SetStepFraction(m_playback.IsStepDue(match) ? pacer.GetStepFraction() : 1.0f);
        }

        // Said once, and the replay plays on: what it shows from there is this version's match.
        if (m_differenceLine.empty())
        {
            // Checked each frame until a differing wave is found; Watch clears the line for the
            // next replay.
            if (const int wave = m_playback.GetFirstDifferingWave(match); wave > 0)
            {
                m_differenceLine = "This replay was recorded by another version; from wave " + std::to_string(wave) +
                                   " it differs";
                Log(nullptr, "Replay: %s: %s", m_name.c_str(), m_differenceLine.c_str());
            }
        }

        // The end is logged once, with whether it matches the recorded ending.
        if (IsFinished() && !m_endReported)
        {
            m_endReported = true;
            Log(nullptr, "Replay: ended at step %lld, %s", static_cast<long long>(match.GetStepCount()),
                m_playback.EndMatchesRecording(match) ? "as recorded" : "not as recorded");
        }
    }

    void ReplayViewerLayer::Render(float dt)
    {
        if (!m_watching)
            return;
        // The heads-up windows keep clear of the charts on the left.
        m_pGame->SetHudLeft(m_showCharts ? MatchChartsPanel::For(ImGui::GetIO().DisplaySize).Right() : 0.0f);
        // Frozen while paused: no time passes for what is only seen.
        m_pGame->Render(m_paused || IsFinished() ? 0.0f : dt);
        DrawPanel();
        DrawCharts();
    }

    void ReplayViewerLayer::DrawCharts()
    {
        if (!m_showCharts)
            return;
        const MatchStatistics& statistics = m_pGame->GetMatch().GetStatistics();
        DrawMatchChartsWindow(statistics, m_charts);
        // A tower picked in the charts is highlighted on its grid cell in the match.
        if (const std::optional<GridCell> cell = SelectedTowerCell(statistics, m_charts))
            m_pGame->DrawTowerHighlight(*cell);
    }

    void ReplayViewerLayer::DrawPanel()
    {
        const Match& match = m_pGame->GetMatch();
        const Journal& journal = m_playback.GetJournal();
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        // m_panelWidth is last frame's width, as the window's size is known only after Begin.
        const PanelLayout layout = LayOutPanel(display, m_showCharts ? MatchChartsPanel::For(display).Right() : 0.0f,
                                               m_panelWidth);
        // Pivot (0.5, 1) pins the window's bottom centre to the computed point.
        ImGui::SetNextWindowPos(layout.bottomCentre, 0, ImVec2(0.5f, 1.0f));
        ImGui::Begin("Replay", nullptr, MenuWindowFlags);
        m_panelWidth = ImGui::GetWindowSize().x;

        // Each set bit among the low eight of portalLocations counts as one portal: 0x05 gives 2.
        const int portals = std::popcount(static_cast<unsigned>(journal.settings.portalLocations) & 0xFFu);
        // Elapsed match time against the recording's end step.
        ImGui::Text("Replay: %s, %d %s   %s / %s", MatchLengthText(journal.settings.winCondition).c_str(), portals,
                    portals == 1 ? "portal" : "portals", DurationText(match.GetStepCount()).c_str(),
                    DurationText(journal.endStep).c_str());

        if (!m_differenceLine.empty())
            ImGui::TextColored(DifferenceColour, "%s.", m_differenceLine.c_str());
        if (IsFinished())
        {
            const bool same = m_playback.EndMatchesRecording(match);
            ImGui::Text("The replay has ended: %s at wave %d.", ReplayResultText(journal.result), match.GetWorld().wave);
            if (!same)
                ImGui::TextColored(DifferenceColour, "It did not end as recorded.");
        }
        else if (m_paused)
            ImGui::TextUnformatted("Paused");

        StepPacer& pacer = m_pGame->GetPacer();
        // At the end there is nothing to pause until a wave button goes back.
        const bool ended = IsFinished();
        ImGui::BeginDisabled(ended);
        // The ### suffix keeps one widget ID while the label changes between Ended, Play and
        // Pause.
        if (ImGui::Button(ended ? "Ended###Pause" : m_paused ? "Play###Pause" : "Pause###Pause",
                          Scaled(WideButtonWidth / 2.0f, 0.0f)))
            m_paused = !m_paused;
        ImGui::EndDisabled();
        for (int speed : Speeds)
        {
            ImGui::SameLine();
            char label[16];
            std::snprintf(label, sizeof label, "x%d", speed);
            const bool current = pacer.GetSpeed() == speed;
            // The current speed borrows the active button colour; the pop below pairs with this
            // push.
            if (current)
                ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
            if (ImGui::Button(label, Scaled(WaveButtonWidth, 0.0f)))
                pacer.SetSpeed(speed);
            if (current)
                ImGui::PopStyleColor();
        }
        // When wrapped, the statistics and back buttons start a second row.
        if (!layout.wrapped)
            ImGui::SameLine();
        if (ImGui::Button(m_showCharts ? "Hide statistics" : "Statistics", Scaled(WideButtonWidth, 0.0f)))
            m_showCharts = !m_showCharts;
        ImGui::SameLine();
        if (ImGui::Button(m_backTo == Records ? "Back to records" : "Back to replays", Scaled(WideButtonWidth, 0.0f)))
            GoBack();

        // Switching to Game runs Leave, which hands this replay's settings and seed to the new
        // match.
        if (ImGui::Button("Play this match", Scaled(WideButtonWidth, 0.0f)))
            m_pLayerState->SetState(Game);
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("A new match with this one's length, portals and seed, from the start");
        // Wave buttons appear only when the journal records waves.
        if (m_playback.GetWaveCount() > 0)
        {
            ImGui::SameLine();
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted("Jump to the start of wave:");
            for (int i = 0; i < m_playback.GetWaveCount(); ++i)
            {
                const int wave = journal.waves[static_cast<size_t>(i)].wave;
                // With 10 per row, buttons 0, 10 and 20 begin rows, and the first sits on the line
                // below its label.
                if (i % layout.waveButtonsPerRow != 0)
                    ImGui::SameLine();
                char label[16];
                std::snprintf(label, sizeof label, "%d", wave);
                // The wave the match is in now is highlighted.
                const bool current = match.GetWorld().wave == wave;
                if (current)
                    ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
                // The jump waits for the next Update, where it runs before any step.
                if (ImGui::Button(label, Scaled(WaveButtonWidth, 0.0f)))
                    m_pendingJump = wave;
                if (current)
                    ImGui::PopStyleColor();
            }
        }
        ImGui::End();
    }
}
