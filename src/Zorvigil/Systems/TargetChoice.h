#pragma once

#include "Zorvigil/Entities/Ship.h"
#include "Zorvigil/Entities/TargetPriority.h"
#include "Zorvigil/Entities/Tower.h"

#include <glm/geometric.hpp>

namespace Zorva
{
    struct GameWorld;

    // A ship strictly inside a tower's range, as the tower's target search meets it.
    struct TargetCandidate
    {
        float distance2; // squared distance from the gun
        int order;       // place in the ships' pool order
        const Ship* pShip;
    };

    // Whether a tower of the given priority shoots `a` rather than `b`. Every priority falls back
    // to the nearest rule (the nearer ship, then the earlier in pool order), so the choice is a
    // strict order that does not depend on the order the search meets the ships in. Reads only
    // its arguments.
    inline bool PrefersTarget(int priority, const TargetCandidate& a, const TargetCandidate& b)
    {
        switch (priority)
        {
        case TargetPriority::First:
        {
            const Steering& sa = a.pShip->steering;
            const Steering& sb = b.pShip->steering;
            if (sa.waypointIndex != sb.waypointIndex)
                return sa.waypointIndex > sb.waypointIndex;
            const glm::vec3 da = sa.target - a.pShip->transform.position;
            const glm::vec3 db = sb.target - b.pShip->transform.position;
            const float leftA = glm::dot(da, da);
            const float leftB = glm::dot(db, db);
            if (leftA != leftB)
                return leftA < leftB;
            break;
        }
        case TargetPriority::Strongest:
            if (a.pShip->health != b.pShip->health)
                return a.pShip->health > b.pShip->health;
            break;
        case TargetPriority::Weakest:
            if (a.pShip->health != b.pShip->health)
                return a.pShip->health < b.pShip->health;
            break;
        default:
            break;
        }
        if (a.distance2 != b.distance2)
            return a.distance2 < b.distance2;
        return a.order < b.order;
    }

    // The ship the tower shoots under its priority, from a scan of every ship in pool order; null
    // when none is strictly inside the range. The tower system's grid search gives the same ship.
    const Ship* ChooseTarget(GameWorld& world, const Tower& tower, float range);
}
