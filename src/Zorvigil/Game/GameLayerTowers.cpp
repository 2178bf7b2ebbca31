// Tower placement, purchase, selection, upgrade and sale, and the player commands that ask for them.

#include "GameLayer.h"

#include "MapGrid.h"
#include "TowerShop.h"

#include "Zorvigil/Resources.h"

#include "Engine/Application.h"
#include "Engine/AudioEngine.h"
#include "Engine/Graphics/GraphicsEngine.h"

#include <imgui.h>

#include <vector>

namespace Zorva
{
    namespace
    {
        // Build and upgrade sound volumes, and the uniform scale and gun lift for the placement
        // preview.
        constexpr float BuildVolume = 0.5f;
        constexpr float UpgradeVolume = 1.0f;
        constexpr float PreviewScale = 30.0f;
        constexpr float PreviewGunHeight = 60.0f;
        // The upgrade menu is anchored at the bottom left: its y is the display height minus this
        // value.
        constexpr float UpgradeMenuHeight = 191.0f;
        const glm::vec4 Red(1.0f, 0.0f, 0.0f, 1.0f);
        const glm::vec4 White(1.0f, 1.0f, 1.0f, 1.0f);
    }

    // gunModel is a member pointer into the resources. A kind without a shop entry falls back to
    // the Archer entry's mesh.
    uint32_t GameLayer::GunMesh(int kind) const
    {
        const TowerShopEntry* pEntry = FindTowerShopEntry(kind);
        return m_pResources->*(pEntry ? pEntry : &TowerShop[TowerKind::Archer])->gunModel;
    }

    // The price is a member pointer into m_world, so each kind's live price is kept in the world
    // and changes as towers are bought and sold. An unknown kind gives 0, which Apply treats as
    // not buyable.
    float GameLayer::GetTowerPrice(int kind) const
    {
        const TowerShopEntry* pEntry = FindTowerShopEntry(kind);
        return pEntry ? m_world.*pEntry->price : 0.0f;
    }

    // With no ImGui context this returns false. Otherwise, in gamepad mode the right shoulder
    // (FocusNext) keeps placement going, and for the mouse it is Shift.
    bool GameLayer::KeepPlacingHeld() const
    {
        if (ImGui::GetCurrentContext() == nullptr)
            return false;
        const ImGuiIO& io = ImGui::GetIO();
        return m_world.gamepadMode ? io.NavInputs[ImGuiNavInput_FocusNext] != 0.0f : io.KeyShift;
    }

    // Builds on the hovered cell, with the hold state read now.
    void GameLayer::PlaceTower(int kind) { PlaceTower(kind, m_hoveredCell, KeepPlacingHeld()); }

    // The price is read before PayForTower doubles it, so price * 2 is the next tower's price.
    // Starting at price 100 with 350 coins, 250 is left and the next price of 200 fits, so
    // placement goes on if held. Starting with 250 coins, 150 is left, 200 is more than that, and
    // placement stops.
    void GameLayer::PlaceTower(int kind, GridCell cell, bool keepPlacing)
    {
        m_world.towersPlaced += 1;
        float price = GetTowerPrice(kind);

        Handle<Tower> newTower = m_world.towers.Add();
        if (newTower.IsValid())
        {
            newTower->Init(cell, kind, static_cast<int>(GunMesh(kind)));
            m_pApplication->GetAudioEngine()->Play(m_pResources->towerBuildSound, BuildVolume, false);
            PayForTower(kind);
        }
        else
        {
            // The count was raised before the pool was tried, so it is lowered again when nothing
            // was added.
            m_world.towersPlaced -= 1; // full tower pool: nothing built, nothing paid
        }

        // Placement goes on only while the next tower of the kind is affordable and the
        // player asks for more: Shift held, or the right shoulder button in gamepad mode.
        if (price * 2.0f > m_world.coins || !keepPlacing)
            m_placingKind = 0;
        else
            m_placingKind = kind;
    }

    // Commands whose step has come are gathered in arrival order. Later ones are compacted to the
    // front of m_commands, also in order. With steps 3, 5, 4 queued at step 4, commands 3 and 4
    // are applied and 5 stays.
    void GameLayer::ApplyCommands()
    {
        // Due commands leave the queue in the order they came; later ones stay.
        std::vector<QueuedCommand> due;
        size_t kept = 0;
        for (const QueuedCommand& queued : m_commands)
        {
            if (queued.step <= m_stepCount)
                due.push_back(queued);
            else
                m_commands[kept++] = queued;
        }
        // The compacted queue is trimmed before any command is applied.
        m_commands.resize(kept);
        for (const QueuedCommand& queued : due)
            Apply(queued.command);
    }

    // The price lookup runs for every command; kinds with no entry give 0, which Buy and Place
    // reject. Buy and Place check the coins again here, because the world may have changed between
    // submitting a command and applying it.
    void GameLayer::Apply(const PlayerCommand& command)
    {
        using Type = PlayerCommand::Type;
        const float price = GetTowerPrice(command.kind);
        switch (command.type)
        {
        case Type::Buy:
            if (price > 0.0f && m_world.coins >= price)
                m_placingKind = command.kind;
            break;
        case Type::Place:
            if (price > 0.0f && m_world.coins >= price && IsCellBuildable(m_world, command.cell))
                PlaceTower(command.kind, command.cell, command.keepPlacing);
            break;
        case Type::Sell:
            SellTowerAt(command.cell);
            break;
        case Type::Upgrade:
            UpgradeTowerAt(command.cell);
            break;
        case Type::Select:
            SelectTowerAt(command.cell);
            break;
        case Type::Deselect:
            Deselect();
            break;
        case Type::Cancel:
            m_placingKind = 0;
            break;
        }
    }

    // When the cell was not selected it is selected first; if there is no tower there, nothing
    // happens. The upgrade is then applied, and the selection is dropped again afterwards.
    void GameLayer::UpgradeTowerAt(GridCell cell)
    {
        // A tower upgraded without its menu open (a script) leaves no menu open.
        const bool wasSelected = m_selectedTowerCell == cell;
        if (!wasSelected && !SelectTowerAt(cell))
            return;
        UpgradeSelectedTower();
        if (!wasSelected)
            Deselect();
    }

    // SellSelectedTower already clears the selection fields. The following Deselect then finds no
    // tower on the removed cell and resets the fields once more.
    void GameLayer::SellTowerAt(GridCell cell)
    {
        if (m_selectedTowerCell != cell && !SelectTowerAt(cell))
            return;
        SellSelectedTower();
        Deselect();
    }

    // Charges the kind's current price, then doubles it: buying at 100 makes the next one cost
    // 200.
    void GameLayer::PayForTower(int kind)
    {
        if (const TowerShopEntry* pEntry = FindTowerShopEntry(kind))
        {
            m_world.coins -= m_world.*pEntry->price;
            m_world.*pEntry->price *= 2.0f;
        }
    }

    // m_placementBlocked is set afresh on every call; a buildable cell gets the white preview.
    void GameLayer::UpdatePlacementPreview()
    {
        m_placementBlocked = false;
        glm::vec3 pos = CellToWorld(m_hoveredCell);
        if (IsCellBuildable(m_world, m_hoveredCell))
        {
            SubmitPreview(pos, White);
            return;
        }

        m_placementBlocked = true;
        // A tower on the cell is tinted red for its next draw instead of showing a preview;
        // a block from the core or a portal shows the preview in red.
        for (Handle<Tower> tower : m_world.towers)
        {
            if (tower->gridCell == m_hoveredCell)
            {
                // The tower itself is tinted red, and no preview is drawn over it.
                tower->color = Red;
                return;
            }
        }
        SubmitPreview(pos, Red);
    }

    // The preview is two draws: the gun for the kind being placed, 60 units above the cell, and
    // the turret base on the cell. Both are translated, then scaled by 30, so the scaling happens
    // about each mesh's own origin.
    void GameLayer::SubmitPreview(const glm::vec3& position, const glm::vec4& color)
    {
        GraphicsEngine* pGraphics = m_pApplication->GetGraphicsEngine();
        const glm::vec3 scale(PreviewScale);

        RenderCommand gun;
        gun.meshId = GunMesh(m_placingKind);
        gun.model = glm::scale(glm::translate(glm::mat4(1.0f), position + glm::vec3(0.0f, PreviewGunHeight, 0.0f)), scale);
        gun.view = m_world.camera.view;
        gun.projection = m_world.camera.projection;
        gun.color = color;
        pGraphics->Submit(gun);

        RenderCommand base;
        base.meshId = m_pResources->turretBaseModel;
        base.model = glm::scale(glm::translate(glm::mat4(1.0f), position), scale);
        base.view = m_world.camera.view;
        base.projection = m_world.camera.projection;
        base.color = color;
        pGraphics->Submit(base);
    }

    // A right-button release or the pad's Cancel stops placing. A left-button release places, for
    // the mouse only, and captures the hold state at submit time rather than at apply time.
    void GameLayer::UpdatePlacementInput()
    {
        const ImGuiIO& io = ImGui::GetIO();
        if (m_placingKind == 0 || (io.WantCaptureMouse && !m_world.gamepadMode))
            return;
        if (io.MouseReleased[1] || io.NavInputs[ImGuiNavInput_Cancel] != 0.0f)
            Submit(PlayerCommand{PlayerCommand::Type::Cancel});
        else if (io.MouseReleased[0] && !m_world.gamepadMode)
            Submit(PlayerCommand{PlayerCommand::Type::Place, m_placingKind, m_hoveredCell, KeepPlacingHeld()});
    }

    // Returns false when no tower is on the cell or the cell is already selected. Any earlier
    // selection is cleared first, so only one tower carries the selected flag. m_selectedTower is
    // a copy of the tower taken at the moment of selection. Without an ImGui context the height is
    // 0, which puts the menu at y -191.
    bool GameLayer::SelectTowerAt(GridCell cell)
    {
        for (Handle<Tower> tower : m_world.towers)
        {
            if (tower->gridCell != cell)
                continue;
            if (m_selectedTowerCell == cell)
                return false;
            if (m_selectedTowerCell != GridCell{0, 0})
                Deselect();
            m_selectedTowerCell = cell;
            float displayHeight = ImGui::GetCurrentContext() != nullptr ? ImGui::GetIO().DisplaySize.y : 0.0f;
            m_upgradeMenuPos = glm::vec2(0.0f, displayHeight - UpgradeMenuHeight);
            tower->selected = true;
            m_selectedTower = *tower;
            return true;
        }
        return false;
    }

    // The return value says whether the upgrade menu should be drawn this frame. A cell of {0, 0}
    // means no selection.
    bool GameLayer::UpdateSelection()
    {
        const ImGuiIO& io = ImGui::GetIO();
        // A click on a window is the window's: picking follows the mouse under windows too, so
        // without this a click on "Sell Tower" over another tower would select and sell that one.
        if (io.MouseReleased[0] && m_placingKind == 0 && !io.WantCaptureMouse)
        {
            // A click on a tower selects it; a click on the map away from towers and windows
            // closes the menu.
            bool onTower = false;
            for (Handle<Tower> tower : m_world.towers)
                onTower |= tower->gridCell == m_hoveredCell;
            if (onTower)
            {
                if (m_selectedTowerCell != m_hoveredCell)
                    Submit(PlayerCommand{PlayerCommand::Type::Select, 0, m_hoveredCell});
            }
            else if (m_selectedTowerCell != GridCell{0, 0} && m_selectedTowerCell != m_hoveredCell)
            {
                Submit(PlayerCommand{PlayerCommand::Type::Deselect});
                return false;
            }
        }

        if (m_selectedTowerCell == GridCell{0, 0})
            return false;
        // A right-button release, starting a placement, or a moving camera closes the menu.
        if (io.MouseReleased[1] || m_placingKind != 0 || m_world.camera.moving)
        {
            Submit(PlayerCommand{PlayerCommand::Type::Deselect});
            return false;
        }
        // A menu closed by a command still in the queue is not drawn again.
        for (const QueuedCommand& queued : m_commands)
        {
            // Any queued Deselect or Sell counts, even one due at a later step.
            const PlayerCommand::Type type = queued.command.type;
            if (type == PlayerCommand::Type::Deselect || type == PlayerCommand::Type::Sell)
                return false;
        }
        return true;
    }

    // Clears the flag on the tower that was selected and resets both the selected cell and the
    // tower copy.
    void GameLayer::Deselect()
    {
        for (Handle<Tower> tower : m_world.towers)
        {
            if (tower->gridCell == m_selectedTowerCell)
            {
                tower->selected = false;
                break;
            }
        }
        m_selectedTowerCell = GridCell{0, 0};
        m_selectedTower = Tower();
    }

    // Level 1 asks the level-2 cost and level 2 asks the level-3 cost; level 3, or no selection,
    // gives 0. The price comes from the copy, which is why the upgrade refreshes that copy.
    float GameLayer::GetUpgradePrice() const
    {
        if (m_selectedTowerCell == GridCell{0, 0} || m_selectedTower.level >= 3)
            return 0.0f;
        return m_selectedTower.level == 1 ? m_selectedTower.upgradeCostLevel2 : m_selectedTower.upgradeCostLevel3;
    }

    // Coins are checked against the price before any change. The tower copy is then refreshed, so
    // the next price reflects the new level.
    bool GameLayer::UpgradeSelectedTower()
    {
        if (m_selectedTowerCell == GridCell{0, 0} || m_selectedTower.level >= 3)
            return false;
        float price = GetUpgradePrice();
        if (m_world.coins < price)
            return false;
        for (Handle<Tower> tower : m_world.towers)
        {
            if (tower->gridCell != m_selectedTowerCell)
                continue;
            m_world.coins -= price;
            tower->Upgrade();
            m_pApplication->GetAudioEngine()->Play(m_pResources->towerUpgradeSound, UpgradeVolume, false);
            m_selectedTower = *tower;
        }
        return true;
    }

    // With the kind's price now at 200 and a level-2 tower whose level-2 cost was 150, the refund
    // is 100 + 150 = 250. The player gets half of that, 125, and the kind's price drops to 100.
    bool GameLayer::SellSelectedTower()
    {
        if (m_selectedTowerCell == GridCell{0, 0})
            return false;
        for (Handle<Tower> tower : m_world.towers)
        {
            if (tower->gridCell != m_selectedTowerCell)
                continue;

            // The purchase part is half the kind's current price (the latest purchase), not
            // what this tower cost: selling undoes one doubling.
            float refund = 0.0f;
            if (const TowerShopEntry* pEntry = FindTowerShopEntry(tower->kind))
            {
                refund += m_world.*pEntry->price / 2.0f;
                m_world.*pEntry->price /= 2.0f;
            }
            if (tower->level == 3)
                refund += tower->upgradeCostLevel3 + tower->upgradeCostLevel2;
            else if (tower->level == 2)
                refund += tower->upgradeCostLevel2;
            m_world.coins += refund / 2.0f;

            // The function returns right after removing the tower, so the loop does not go on over
            // the changed pool.
            m_world.towers.Remove(tower);
            m_selectedTowerCell = GridCell{0, 0};
            m_selectedTower = Tower();
            return true;
        }
        return false;
    }
}
