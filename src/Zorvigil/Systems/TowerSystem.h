#pragma once

#include "MatchSystem.h"
#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/Tower.h"

#include <glm/vec3.hpp>

#include <vector>

namespace Zorva
{
    struct Ship;

    // Every tower targets the ship in range its target priority prefers (the nearest unless the
    // player chose otherwise), runs its cooldown while it has one and fires a bullet led onto
    // where the ship will be.
    class TowerSystem : public MatchSystem<Tower, GameWorld::TowerCapacity, &GameWorld::towers>
    {
    public:
        using MatchSystem::MatchSystem;

        // The update pass sorts the ships into a coarse grid first, for the towers' targeting.
        void BeginUpdate() override;
        void EndUpdate() override;
        void UpdateItem(float dt, Handle<Tower>& handle) override;

        static constexpr float BulletSpeed = 1500.0f;

    private:
        struct Target
        {
            glm::vec3 offset;   // ship position - tower position
            glm::vec3 velocity;
            const Ship* pShip;
        };
        // The ship strictly inside the range that the tower's priority prefers (PrefersTarget).
        bool FindTarget(const Tower& tower, float range, Target& target) const;
        bool FindTargetInGrid(const Tower& tower, float range, Target& target) const;
        void BuildShipGrid();
        int CellOf(const glm::vec3& position) const;
        static constexpr int MaxGridCells = 1 << 16;

        // Ships by cell during the update pass: m_cellStart[c] .. m_cellStart[c + 1] index
        // m_gridShips, which keeps each ship's pool order. Sized once; rebuilt every pass.
        struct GridShip
        {
            glm::vec3 position;
            int order; // place in pool order
            const Ship* pShip;
        };
        bool m_gridValid = false;
        glm::vec3 m_gridOrigin{0.0f};
        float m_cellSize = 1.0f;
        int m_gridDims[3] = {0, 0, 0};
        std::vector<int> m_cellStart;
        std::vector<int> m_shipCell;
        std::vector<GridShip> m_gridShips;
        std::vector<GridShip> m_scratch;

    };
}
