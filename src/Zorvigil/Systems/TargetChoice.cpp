/*
 * Scans every ship in pool order, numbering each by its place there, and keeps the in-range ship
 * that PrefersTarget ranks above the best so far.
 */
#include "TargetChoice.h"

#include "Zorvigil/Entities/GameWorld.h"

namespace Zorva
{
    const Ship* ChooseTarget(GameWorld& world, const Tower& tower, float range)
    {
        const float range2 = range * range;
        // A null pShip means no candidate yet, so the first ship in range takes the place
        // outright.
        TargetCandidate best{0.0f, -1, nullptr};
        int order = 0;
        for (Handle<Ship> ship : world.ships)
        {
            const glm::vec3 d = ship->transform.position - tower.transform.position;
            const TargetCandidate candidate{glm::dot(d, d), order++, &*ship};
            if (candidate.distance2 < range2 &&
                (best.pShip == nullptr || PrefersTarget(tower.targetPriority, candidate, best)))
                best = candidate;
        }
        return best.pShip;
    }
}
