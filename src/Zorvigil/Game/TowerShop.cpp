/*
 * Turns player commands into tower purchases, placements, upgrades and sales, paid from the
 * world's coins at per-kind prices, and keeps one selected tower for the upgrade menu. Apply is
 * the entry point: Buy only enters placement mode, Place builds through PlaceTower, and Sell and
 * Upgrade first select the tower on the given cell. The selection is a cell plus a copy of the
 * tower; cell (0, 0) means none. Prices are GameWorld fields reached through each entry's member
 * pointer; a build doubles a kind's price and a sale halves it.
 */
#include "TowerShop.h"

#include "MapGrid.h"

#include "Engine/AudioEngine.h"
#include "Engine/Graphics/GraphicsEngine.h"

#include <imgui.h>

namespace Zorva
{
    namespace
    {
        constexpr float BuildVolume = 0.5f;
        constexpr float UpgradeVolume = 1.0f;
        constexpr float PreviewScale = 30.0f;
        constexpr float PreviewGunHeight = 60.0f;
        // Subtracted from the display height, so the upgrade menu's top sits this far above the
        // bottom edge.
        constexpr float UpgradeMenuHeight = 191.0f;
        const glm::vec4 Red(1.0f, 0.0f, 0.0f, 1.0f);
        const glm::vec4 White(1.0f, 1.0f, 1.0f, 1.0f);
    }

    TowerShop::TowerShop(const MatchContext& context)
        : m_context(context),
          m_selectedTower()
    {
    }

    void TowerShop::Reset()
    {
        m_placingKind = 0;
        Deselect();
    }

    uint32_t TowerShop::GunMesh(int kind) const
    {
        // The entry's member pointer picks which Resources mesh field is read. A kind outside the
        // table falls back to the archer's gun, so the preview has a mesh even while no kind is
        // being placed.
        return m_context.pResources->*TowerShopEntryOrArcher(kind).gunModel;
    }

    float TowerShop::GetTowerPrice(int kind) const
    {
        const TowerShopEntry* pEntry = FindTowerShopEntry(kind);
        // A kind of 0 or out of range costs 0, and Apply treats a price of 0 as a kind that is not
        // for sale.
        return pEntry ? m_context.pWorld->*pEntry->price : 0.0f;
    }

    void TowerShop::PayForTower(int kind)
    {
        if (const TowerShopEntry* pEntry = FindTowerShopEntry(kind))
        {
            GameWorld& world = *m_context.pWorld;
            // Pays the current price, then doubles it: at price 100 with 300 coins, coins become
            // 200 and the next tower costs 200.
            world.coins -= world.*pEntry->price;
            world.*pEntry->price *= 2.0f;
        }
    }

    void TowerShop::PlaceTower(int kind, GridCell cell, bool keepPlacing)
    {
        GameWorld& world = *m_context.pWorld;
        world.towersPlaced += 1;
        // Read before PayForTower doubles it, so price * 2 below is the next tower's price.
        // Example: price 100 with 250 coins leaves 150 after paying; the next tower costs 200, so
        // placement ends even with keepPlacing.
        float price = GetTowerPrice(kind);

        Handle<Tower> newTower = world.towers.Add();
        if (newTower.IsValid())
        {
            // The sound plays and payment happens only for a tower that got a slot in the pool.
            newTower->Init(cell, kind, static_cast<int>(GunMesh(kind)));
            m_context.pApplication->GetAudioEngine()->Play(m_context.pResources->towerBuildSound, BuildVolume, false);
            PayForTower(kind);
        }
        else
        {
            world.towersPlaced -= 1; // full tower pool: nothing built, nothing paid
        }

        // Placement goes on only while the next tower of the kind is affordable and the
        // player asks for more: Shift held, or the right shoulder button in gamepad mode.
        if (price * 2.0f > world.coins || !keepPlacing)
            m_placingKind = 0;
        else
            m_placingKind = kind;
    }

    void TowerShop::Apply(const PlayerCommand& command)
    {
        using Type = PlayerCommand::Type;
        GameWorld& world = *m_context.pWorld;
        // Computed for every command, but only Buy and Place use it.
        const float price = GetTowerPrice(command.kind);
        switch (command.type)
        {
        case Type::Buy:
            // Buy needs enough coins for one tower but builds nothing. Place repeats the coin
            // check and also tests the cell before PlaceTower, which checks neither.
            if (price > 0.0f && world.coins >= price)
                m_placingKind = command.kind;
            break;
        case Type::Place:
            if (price > 0.0f && world.coins >= price && IsCellBuildable(world, command.cell))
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

    void TowerShop::UpgradeTowerAt(GridCell cell)
    {
        // A tower upgraded without its menu open (a script) leaves no menu open.
        const bool wasSelected = m_selectedTowerCell == cell;
        // Skipped when the cell is already selected, since SelectTowerAt returns false for that
        // case too; otherwise a missing tower ends the call.
        if (!wasSelected && !SelectTowerAt(cell))
            return;
        UpgradeSelectedTower();
        if (!wasSelected)
            Deselect();
    }

    void TowerShop::SellTowerAt(GridCell cell)
    {
        // Selects the tower on cell unless it already is. Deselect then runs after the sale, so no
        // selection is left either way.
        if (m_selectedTowerCell != cell && !SelectTowerAt(cell))
            return;
        SellSelectedTower();
        Deselect();
    }

    // [SECTION] Placement preview

    void TowerShop::DrawPlacementPreview(GridCell cell)
    {
        // Reset on every call, so IsPlacementBlocked reflects the cell given to the latest
        // preview.
        m_placementBlocked = false;
        glm::vec3 pos = CellToWorld(cell);
        if (IsCellBuildable(*m_context.pWorld, cell))
        {
            SubmitPreview(pos, White);
            return;
        }

        m_placementBlocked = true;
        // A tower on the cell is tinted red for its next draw instead of showing a preview;
        // a block from the core or a portal shows the preview in red.
        for (Handle<Tower> tower : m_context.pWorld->towers)
        {
            if (tower->gridCell == cell)
            {
                tower->color = Red;
                return;
            }
        }
        SubmitPreview(pos, Red);
    }

    void TowerShop::SubmitPreview(const glm::vec3& position, const glm::vec4& color)
    {
        GraphicsEngine* pGraphics = m_context.pApplication->GetGraphicsEngine();
        const Camera& camera = m_context.pWorld->camera;
        const glm::vec3 scale(PreviewScale);

        RenderCommand gun;
        // The gun is the mesh of the kind being placed, or the archer's when no kind is (see
        // GunMesh).
        gun.meshId = GunMesh(m_placingKind);
        // Gun and base share one scale; the gun is lifted PreviewGunHeight above the cell's
        // position and the base sits on it.
        gun.model = glm::scale(glm::translate(glm::mat4(1.0f), position + glm::vec3(0.0f, PreviewGunHeight, 0.0f)), scale);
        gun.view = camera.view;
        gun.projection = camera.projection;
        gun.color = color;
        pGraphics->Submit(gun);

        RenderCommand base;
        base.meshId = m_context.pResources->turretBaseModel;
        base.model = glm::scale(glm::translate(glm::mat4(1.0f), position), scale);
        base.view = camera.view;
        base.projection = camera.projection;
        base.color = color;
        pGraphics->Submit(base);
    }

    // [SECTION] Selection, upgrade and sale

    bool TowerShop::SelectTowerAt(GridCell cell)
    {
        for (Handle<Tower> tower : m_context.pWorld->towers)
        {
            if (tower->gridCell != cell)
                continue;
            // Choosing the tower that is already selected changes nothing and returns false.
            if (m_selectedTowerCell == cell)
                return false;
            // Only one tower carries the selected flag at a time, so the previous one is cleared
            // first.
            if (HasSelection())
                Deselect();
            m_selectedTowerCell = cell;
            // Without an ImGui context the height counts as 0, and the menu's y comes out at -191.
            float displayHeight = ImGui::GetCurrentContext() != nullptr ? ImGui::GetIO().DisplaySize.y : 0.0f;
            m_upgradeMenuPos = glm::vec2(0.0f, displayHeight - UpgradeMenuHeight);
            tower->selected = true;
            // A copy: the menu reads this snapshot, and UpgradeSelectedTower refreshes it after
            // each upgrade.
            m_selectedTower = *tower;
            return true;
        }
        return false;
    }

    void TowerShop::Deselect()
    {
        // Clears the flag on the selected tower before the cell is reset. With no selection it
        // looks for a tower on (0, 0), where none stands.
        for (Handle<Tower> tower : m_context.pWorld->towers)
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

    float TowerShop::GetUpgradePrice() const
    {
        if (!HasSelection() || m_selectedTower.level >= 3)
            return 0.0f;
        // A level-1 tower pays the level-2 cost and a level-2 tower the level-3 cost; both costs
        // come from the snapshot.
        return m_selectedTower.level == 1 ? m_selectedTower.upgradeCostLevel2 : m_selectedTower.upgradeCostLevel3;
    }

    bool TowerShop::UpgradeSelectedTower()
    {
        if (!HasSelection() || m_selectedTower.level >= 3)
            return false;
        GameWorld& world = *m_context.pWorld;
        float price = GetUpgradePrice();
        // Coins are checked once, before the loop, against the snapshot's price.
        if (world.coins < price)
            return false;
        for (Handle<Tower> tower : world.towers)
        {
            if (tower->gridCell != m_selectedTowerCell)
                continue;
            world.coins -= price;
            tower->Upgrade();
            m_context.pApplication->GetAudioEngine()->Play(m_context.pResources->towerUpgradeSound, UpgradeVolume,
                                                           false);
            m_selectedTower = *tower;
        }
        return true;
    }

    bool TowerShop::SellSelectedTower()
    {
        if (!HasSelection())
            return false;
        GameWorld& world = *m_context.pWorld;
        for (Handle<Tower> tower : world.towers)
        {
            if (tower->gridCell != m_selectedTowerCell)
                continue;

            // The purchase part is half the kind's current price (the latest purchase), not
            // what this tower cost: selling undoes one doubling.
            float refund = 0.0f;
            if (const TowerShopEntry* pEntry = FindTowerShopEntry(tower->kind))
            {
                refund += world.*pEntry->price / 2.0f;
                world.*pEntry->price /= 2.0f;
            }
            // Paid upgrades are added in full and the whole sum is then halved. A kind priced at
            // 400 and a level-3 tower with upgrade costs 50 and 80 give 200 + 130 = 330, so 165
            // coins are returned and the kind's price drops to 200.
            if (tower->level == 3)
                refund += tower->upgradeCostLevel3 + tower->upgradeCostLevel2;
            else if (tower->level == 2)
                refund += tower->upgradeCostLevel2;
            world.coins += refund / 2.0f;

            // The function returns right after the removal, so the loop never moves past the
            // removed handle. The selection is cleared directly, without Deselect's search,
            // because the tower is gone.
            world.towers.Remove(tower);
            m_selectedTowerCell = GridCell{0, 0};
            m_selectedTower = Tower();
            return true;
        }
        return false;
    }
}
