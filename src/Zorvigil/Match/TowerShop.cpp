/*
 * Carries out the tower commands a match journals. Apply checks price, coins and cell, then hands
 * the command on to placement, sale, upgrade, selection or target changes. Each kind's price is a
 * float member of GameWorld, reached through a pointer-to-member in the kind table; a purchase
 * doubles it and a sale halves it. The selection is held twice, as a cell where (0, 0) means none
 * and as a copy of the tower for the menu, and that copy is refreshed after upgrades and target
 * changes. Each tower stores the index of its statistics row, and that row follows its level,
 * target and sale.
 */
#include "TowerShop.h"

#include "Zorvigil/Entities/MapGrid.h"

#include "Engine/AudioEngine.h"

namespace Zorva
{
    namespace
    {
        constexpr float BuildVolume = 0.5f;
        constexpr float UpgradeVolume = 1.0f;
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

    float TowerShop::GetTowerPrice(int kind) const
    {
        const TowerKindInfo* pEntry = FindTowerKind(kind);
        // The price belongs to the world, so it is the current price after every earlier purchase
        // and sale.
        return pEntry ? m_context.pWorld->*pEntry->price : 0.0f;
    }

    void TowerShop::PayForTower(int kind)
    {
        if (const TowerKindInfo* pEntry = FindTowerKind(kind))
        {
            GameWorld& world = *m_context.pWorld;
            world.coins -= world.*pEntry->price;
            world.statistics.Current().coinsSpent += world.*pEntry->price;
            // E.g. a kind at 100 costs 100 now and 200 next time.
            world.*pEntry->price *= 2.0f;
        }
    }

    void TowerShop::PlaceTower(int kind, GridCell cell, bool keepPlacing, int64_t step)
    {
        GameWorld& world = *m_context.pWorld;
        // Counted before the pool is tried and taken back in the else branch when no tower could
        // be added.
        world.towersPlaced += 1;
        // Read before PayForTower doubles it, so price * 2 below is what the next tower of the
        // kind costs.
        float price = GetTowerPrice(kind);

        Handle<Tower> newTower = world.towers.TryAdd();
        if (newTower.IsValid())
        {
            newTower->Init(cell, kind, static_cast<int>(m_context.pResources->*TowerKindOrArcher(kind).gunModel));
            m_context.pAudio->Play(m_context.pResources->towerBuildSound, BuildVolume, false);
            PayForTower(kind);
            TowerStatistics line;
            line.kind = kind;
            line.cell = cell;
            line.builtStep = step;
            // Taken before push_back, so it is the index of the row pushed next.
            newTower->statistics = static_cast<int>(world.statistics.towers.size());
            world.statistics.towers.push_back(line);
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

    void TowerShop::Apply(const PlayerCommand& command, int64_t step)
    {
        using Type = PlayerCommand::Type;
        GameWorld& world = *m_context.pWorld;
        const float price = GetTowerPrice(command.kind);
        switch (command.type)
        {
        case Type::Buy:
            // Buy only enters placement mode; nothing is paid until a Place command.
            if (price > 0.0f && world.coins >= price)
                m_placingKind = command.kind;
            break;
        case Type::Place:
            // An unknown kind has price 0 and is refused here, as it is for Buy.
            if (price > 0.0f && world.coins >= price && IsCellBuildable(world, command.cell))
                PlaceTower(command.kind, command.cell, command.keepPlacing, step);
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
        case Type::Target:
            SetTargetPriorityAt(command.cell, command.priority);
            break;
        }
    }

    void TowerShop::SetTargetPriorityAt(GridCell cell, int priority)
    {
        if (!IsTargetPriority(priority))
            return;
        GameWorld& world = *m_context.pWorld;
        for (Handle<Tower> tower : world.towers)
        {
            if (tower->gridCell != cell)
                continue;
            tower->targetPriority = priority;
            if (TowerStatistics* pLine = world.statistics.Tower(tower->statistics))
                pLine->targetPriority = priority;
            if (m_selectedTowerCell == cell)
                m_selectedTower.targetPriority = priority;
            return;
        }
    }

    void TowerShop::UpgradeTowerAt(GridCell cell)
    {
        // A tower upgraded without its menu open (a script) leaves no menu open.
        const bool wasSelected = m_selectedTowerCell == cell;
        // SelectTowerAt refuses the cell that is already selected, which is why that case is
        // checked first.
        if (!wasSelected && !SelectTowerAt(cell))
            return;
        UpgradeSelectedTower();
        if (!wasSelected)
            Deselect();
    }

    void TowerShop::SellTowerAt(GridCell cell)
    {
        // The sale clears the selection itself; Deselect then resets the menu's copy either way.
        if (m_selectedTowerCell != cell && !SelectTowerAt(cell))
            return;
        SellSelectedTower();
        Deselect();
    }

    // [SECTION] Selection, upgrade and sale

    bool TowerShop::SelectTowerAt(GridCell cell)
    {
        for (Handle<Tower> tower : m_context.pWorld->towers)
        {
            if (tower->gridCell != cell)
                continue;
            // Selecting the selected tower again reports false and changes nothing.
            if (m_selectedTowerCell == cell)
                return false;
            // Clears the previous tower's flag before the new one is flagged.
            if (HasSelection())
                Deselect();
            m_selectedTowerCell = cell;
            tower->selected = true;
            m_selectedTower = *tower;
            return true;
        }
        return false;
    }

    void TowerShop::Deselect()
    {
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
        // Level 1 pays upgradeCostLevel2 to reach 2, level 2 pays upgradeCostLevel3 to reach 3.
        if (!HasSelection() || m_selectedTower.level >= 3)
            return 0.0f;
        return m_selectedTower.level == 1 ? m_selectedTower.upgradeCostLevel2 : m_selectedTower.upgradeCostLevel3;
    }

    bool TowerShop::UpgradeSelectedTower()
    {
        if (!HasSelection() || m_selectedTower.level >= 3)
            return false;
        GameWorld& world = *m_context.pWorld;
        float price = GetUpgradePrice();
        // Coins are checked once against the copy's price, before the world's tower is touched.
        if (world.coins < price)
            return false;
        for (Handle<Tower> tower : world.towers)
        {
            if (tower->gridCell != m_selectedTowerCell)
                continue;
            world.coins -= price;
            world.statistics.Current().coinsSpent += price;
            tower->Upgrade();
            if (TowerStatistics* pLine = world.statistics.Tower(tower->statistics))
                pLine->level = tower->level;
            m_context.pAudio->Play(m_context.pResources->towerUpgradeSound, UpgradeVolume, false);
            // Refreshes the menu's copy with the new level and costs.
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
            if (const TowerKindInfo* pEntry = FindTowerKind(tower->kind))
            {
                // E.g. after buys at 100 and 200 the price is 400: the sale credits 200 and sets
                // the price back to 200; with level 3 costs of 50 and 80 the refund is 330 and the
                // player gets 165.
                refund += world.*pEntry->price / 2.0f;
                world.*pEntry->price /= 2.0f;
            }
            if (tower->level == 3)
                refund += tower->upgradeCostLevel3 + tower->upgradeCostLevel2;
            else if (tower->level == 2)
                refund += tower->upgradeCostLevel2;
            world.coins += refund / 2.0f;
            world.statistics.Current().coinsRefunded += refund / 2.0f;
            if (TowerStatistics* pLine = world.statistics.Tower(tower->statistics))
                pLine->sold = true;

            // The loop returns straight after removing, so the range is not walked on.
            world.towers.Remove(tower);
            m_selectedTowerCell = GridCell{0, 0};
            m_selectedTower = Tower();
            return true;
        }
        return false;
    }
}
