#include "TowerSystem.h"

#include "TargetChoice.h"

#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/Resources.h"


#include <algorithm>
#include <cfloat>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace Zorva
{
    void TowerSystem::BeginUpdate()
    {
        // Towers only add bullets while they update: the ships stay where the grid has them.
        BuildShipGrid();
        m_gridValid = true;
    }

    void TowerSystem::EndUpdate() { m_gridValid = false; }

    bool TowerSystem::FindTarget(const Tower& tower, float range, Target& target) const
    {
        const Ship* pShip = ChooseTarget(*m_context.pWorld, tower, range);
        if (pShip == nullptr)
            return false;
        target = {pShip->transform.position - tower.transform.position, pShip->physics.GetVelocity(), pShip};
        return true;
    }

    void TowerSystem::BuildShipGrid()
    {
        const size_t capacity = size_t(m_context.pWorld->ships.Capacity());
        if (m_gridShips.size() < capacity)
        {
            m_gridShips.resize(capacity);
            m_shipCell.resize(capacity);
            m_cellStart.resize(size_t(MaxGridCells) + 1);
            m_scratch.reserve(capacity);
        }

        // Bounds of the ships that can be targeted at all (a non-finite position never is),
        // and the cell size: half the longest tower range, so a search spans a few cells.
        glm::vec3 lo(FLT_MAX), hi(-FLT_MAX);
        int count = 0;
        for (Handle<Ship> ship : m_context.pWorld->ships)
        {
            const glm::vec3& p = ship->transform.position;
            if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)))
                continue;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            ++count;
        }
        float longestRange = 0.0f;
        for (Handle<Tower> tower : m_context.pWorld->towers)
            longestRange = std::max(longestRange, tower->stats[0].range);
        if (count == 0)
        {
            m_gridDims[0] = m_gridDims[1] = m_gridDims[2] = 0;
            return;
        }
        const glm::vec3 extent = hi - lo;
        float cell = std::max(longestRange * 0.5f, 1.0f);
        // Keep the grid within its fixed storage on a very spread-out field.
        while (true)
        {
            double total = 1.0;
            for (int axis = 0; axis < 3; ++axis)
                total *= std::floor(double(extent[axis]) / double(cell)) + 1.0;
            if (total <= double(MaxGridCells))
                break;
            cell *= 2.0f;
        }
        m_cellSize = cell;
        m_gridOrigin = lo;
        for (int axis = 0; axis < 3; ++axis)
            m_gridDims[axis] = int(std::floor(double(extent[axis]) / double(cell))) + 1;
        const int cells = m_gridDims[0] * m_gridDims[1] * m_gridDims[2];

        // Counting sort by cell; ships keep their pool order within a cell.
        std::fill(m_cellStart.begin(), m_cellStart.begin() + cells + 1, 0);
        int order = 0;
        int n = 0;
        for (Handle<Ship> ship : m_context.pWorld->ships)
        {
            const glm::vec3& p = ship->transform.position;
            const int place = order++;
            if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)))
                continue;
            const int c = CellOf(p);
            m_shipCell[size_t(n)] = c;
            m_gridShips[size_t(n)] = {p, place, &*ship};
            ++m_cellStart[size_t(c) + 1];
            ++n;
        }
        for (int c = 0; c < cells; ++c)
            m_cellStart[size_t(c) + 1] += m_cellStart[size_t(c)];
        // Scatter through a running cursor per cell, kept in the shifted starts.
        m_scratch.assign(m_gridShips.begin(), m_gridShips.begin() + n);
        for (int i = 0; i < n; ++i)
        {
            const int c = m_shipCell[size_t(i)];
            m_gridShips[size_t(m_cellStart[size_t(c)]++)] = m_scratch[size_t(i)];
        }
        for (int c = cells; c > 0; --c)
            m_cellStart[size_t(c)] = m_cellStart[size_t(c) - 1];
        m_cellStart[0] = 0;
    }

    bool TowerSystem::FindTargetInGrid(const Tower& tower, float range, Target& target) const
    {
        const glm::vec3& t = tower.transform.position;
        const float range2 = range * range;
        if (!(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z) && std::isfinite(range2)))
            return FindTarget(tower, range, target);
        if (m_gridDims[0] == 0)
            return false;

        // A ship can win only with |ship - tower| < range on every axis (rounding is monotonic,
        // so a larger coordinate difference never gives a smaller squared distance); one cell
        // more on each side covers the rounding of the cell index.
        const float reach = std::fabs(range);
        int from[3], to[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            const float low = (t[axis] - reach - m_gridOrigin[axis]) / m_cellSize;
            const float high = (t[axis] + reach - m_gridOrigin[axis]) / m_cellSize;
            if (high < -1.0f || low > float(m_gridDims[axis]))
                return false;
            from[axis] = std::max(int(std::floor(std::max(low, -2.0f))) - 1, 0);
            to[axis] = std::min(int(std::floor(std::min(high, float(m_gridDims[axis]) + 1.0f))) + 1, m_gridDims[axis] - 1);
        }

        TargetCandidate best{0.0f, -1, nullptr};
        for (int z = from[2]; z <= to[2]; ++z)
            for (int y = from[1]; y <= to[1]; ++y)
            {
                const int row = (z * m_gridDims[1] + y) * m_gridDims[0];
                const int begin = m_cellStart[size_t(row + from[0])];
                const int end = m_cellStart[size_t(row + to[0] + 1)];
                for (int i = begin; i < end; ++i)
                {
                    const GridShip& ship = m_gridShips[size_t(i)];
                    const glm::vec3 d = ship.position - t;
                    const TargetCandidate candidate{glm::dot(d, d), ship.order, ship.pShip};
                    if (candidate.distance2 < range2 &&
                        (best.pShip == nullptr || PrefersTarget(tower.targetPriority, candidate, best)))
                        best = candidate;
                }
            }
        if (best.pShip == nullptr)
            return false;
        target = {best.pShip->transform.position - t, best.pShip->physics.GetVelocity(), best.pShip};
        return true;
    }

    int TowerSystem::CellOf(const glm::vec3& p) const
    {
        int index[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            // Ships lie inside the bounds, so the value is never negative.
            const float v = (p[axis] - m_gridOrigin[axis]) / m_cellSize;
            index[axis] = v >= float(m_gridDims[axis] - 1) ? m_gridDims[axis] - 1 : std::max(int(v), 0);
        }
        return (index[2] * m_gridDims[1] + index[1]) * m_gridDims[0] + index[0];
    }

    void TowerSystem::UpdateItem(float dt, Handle<Tower>& handle)
    {
        Tower& tower = *handle;
        TowerStats& s = tower.stats[0];

        Target target{};
        const bool found = m_gridValid ? FindTargetInGrid(tower, s.range, target) : FindTarget(tower, s.range, target);
        if (!found)
            return; // the cooldown only runs with a target
        const glm::vec3 targetPos = target.offset;
        const glm::vec3 targetVel = target.velocity;

        s.cooldown -= dt;
        if (s.cooldown > 0.0f)
            return;

        // With the pool full the shot waits (the cooldown stays run down) for a slot.
        Handle<Bullet> newBullet = m_context.pWorld->bullets.TryAdd(m_context.pPhysics);
        if (!newBullet.IsValid())
            return;

        // The overshoot carries over; at most one shot per step.
        s.cooldown += s.fireInterval;
        m_context.pWorld->shots += 1;

        // First-order lead: where the ship will be after the time a bullet needs to cover the
        // current distance, assuming straight motion.
        float t = glm::length(targetPos) / BulletSpeed;
        glm::vec3 lead = targetPos + targetVel * t;
        glm::vec3 velocity(0.0f);
        // A ship standing exactly on the gun gives no direction: keep the last aim and leave
        // the bullet where it is, touching the ship.
        if (glm::dot(lead, lead) > 0.0f)
        {
            tower.aim = glm::normalize(lead);
            velocity = glm::normalize(tower.aim) * BulletSpeed;
        }
        newBullet->Init(tower.transform.position, velocity, s.damage, tower.kind);
        newBullet->tower = tower.statistics;
        if (TowerStatistics* pLine = m_context.pWorld->statistics.Tower(tower.statistics))
            pLine->shots += 1;
        // Guns grow with their level (scale 30, 40, 54); the flash sits at the muzzle.
        m_context.pWorld->events.Record(MatchEvent::TowerFired, tower.transform.position, tower.aim, tower.transform.scale.x / 3.0f);
    }
}
