#pragma once

#include <glm/vec3.hpp>

#include <cmath>

// Shared by the step (PhysicsEngine.cpp), the search structures it lays out
// (PhysicsLayout.cpp) and the neighbour searches on them (PhysicsSearch.cpp).

namespace Zorva::PhysicsSearchTree
{
    // A tree path visits one node per level and leaves at most one sibling pending per
    // level, so an explicit stack this deep never overflows.
    constexpr int QueryStackSize = 64;

    // Points per leaf of the search tree. Halving at the median keeps it at most 32 levels
    // deep for any int count, so a stack of QueryStackSize holds every pending sibling.
    constexpr int BucketSize = 8;
    // Leaves a bucket search scans with its list not yet full before it hands over to the walk.
    constexpr int BucketPatience = 12;

    // A body's reach and every neighbour distance: the sum of the absolute differences.
    inline float ManhattanDistance(const glm::vec3& a, const glm::vec3& b)
    {
        return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
    }

    inline float DistanceSquared(const glm::vec3& a, const glm::vec3& b)
    {
        const glm::vec3 d = a - b;
        return d.x * d.x + d.y * d.y + d.z * d.z;
    }
}
