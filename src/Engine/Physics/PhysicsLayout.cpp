#include "PhysicsEngine.h"
#include "PhysicsSearchTree.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

// After each insertion build, the tree is laid out again for searching: in pre-order with each
// node's path and box, and as a balanced tree of small buckets over the same positions.

namespace Zorva
{
    using namespace PhysicsSearchTree;

    // The tree again in pre-order (node, its chain, left subtree, right subtree), which is the
    // order the plain walk of the insertion tree meets the bodies in: a body's index is its place in that walk.
    // Each body also gets the smallest reach on its path from the root, for the quick path test.
    void PhysicsEngine::LayOut()
    {
        const int n = m_trackedCount;
        if (n == 0)
            return;
        SearchNode* nodes = m_nodes.data();
        SearchLinks* links = m_links.data();
        SearchBody* bodies = m_bodies.data();
        auto place = [&](int i, int k, int axis, int parent, int pathStart) {
            const PhysicsObject& b = *m_tracked[size_t(k)];
            const glm::vec3& cellMin = m_buildCellMin[size_t(k)];
            const glm::vec3& cellMax = m_buildCellMax[size_t(k)];
            SearchNode& node = nodes[i];
            for (int axis = 0; axis < 3; ++axis)
            {
                node.low[axis] = cellMin[axis];
                node.high[axis] = cellMax[axis];
            }
            node.low[3] = b.m_reach;
            node.high[3] = b.m_position.x;
            node.boundsLow[3] = b.m_position.y;
            node.boundsHigh[3] = b.m_position.z;
            m_positions[size_t(i)] = b.m_position;
            links[i] = {b.m_category, -1, -1, 0, b.m_category};
            bodies[i] = {m_tracked[size_t(k)], b.m_mask, axis};
            m_parent[size_t(i)] = parent;
            m_pathStart[size_t(i)] = pathStart;
        };

        // Pending right subtrees along the current path: one per level at most.
        struct Pending
        {
            int k;
            int parent; // layout index of the parent, -1 for the root
            int side;   // 0 left, 1 right
        };
        Pending stack[QueryStackSize];
        int top = 0;
        stack[top++] = {0, -1, 0};
        int next = 0;
        while (top > 0)
        {
            const Pending pending = stack[--top];
            const int i = next++;
            int axis = 0;
            float pathReach = m_tracked[size_t(pending.k)]->m_reach;
            if (pending.parent >= 0)
            {
                SearchLinks& parent = links[pending.parent];
                (pending.side == 0 ? parent.left : parent.right) = i;
                axis = bodies[pending.parent].axis == 2 ? 0 : bodies[pending.parent].axis + 1;
                pathReach = std::min(pathReach, m_pathReach[size_t(pending.parent)]);
            }
            const int k = pending.k;
            place(i, k, axis, pending.parent, i);
            m_pathReach[size_t(i)] = pathReach;
            for (int c = m_buildNextInCell[size_t(k)]; c >= 0; c = m_buildNextInCell[size_t(c)])
            {
                // A chain is found or missed with its node: the node's path is its path.
                const int j = next++;
                place(j, c, 0, i, i);
                m_pathReach[size_t(j)] = pathReach;
                ++links[i].chained;
            }
            if (m_buildRight[size_t(k)] >= 0)
                stack[top++] = {m_buildRight[size_t(k)], i, 1};
            if (m_buildLeft[size_t(k)] >= 0)
                stack[top++] = {m_buildLeft[size_t(k)], i, 0};
        }

        // Children and chains come after their node, so one backward pass fills the boxes and the
        // categories below each node.
        for (int i = n - 1; i >= 0; --i)
        {
            SearchNode& node = nodes[i];
            glm::vec3 boundsMin = m_positions[size_t(i)];
            glm::vec3 boundsMax = boundsMin;
            auto include = [&](int j) {
                for (int axis = 0; axis < 3; ++axis)
                {
                    boundsMin[axis] = std::min(boundsMin[axis], nodes[j].boundsLow[axis]);
                    boundsMax[axis] = std::max(boundsMax[axis], nodes[j].boundsHigh[axis]);
                }
                links[i].below |= links[j].below;
            };
            for (int j = i + 1; j <= i + links[i].chained; ++j)
                include(j);
            if (links[i].left >= 0)
                include(links[i].left);
            if (links[i].right >= 0)
                include(links[i].right);
            for (int axis = 0; axis < 3; ++axis)
            {
                node.boundsLow[axis] = boundsMin[axis];
                node.boundsHigh[axis] = boundsMax[axis];
            }
        }
    }

    // The balanced search tree over the laid-out positions.
    void PhysicsEngine::BuildSearchTree()
    {
        const int n = m_trackedCount;
        m_bucketCount = 0;
        m_leafCount = 0;
        if (n == 0)
            return;
        for (int i = 0; i < n; ++i)
        {
            const glm::vec3& p = m_positions[size_t(i)];
            m_points[size_t(i)] = {p.x, p.y, p.z, uint32_t(i)};
        }
        BuildBuckets(0, n);
        for (int s = 0; s < n; ++s)
        {
            const uint32_t i = m_points[size_t(s)].index;
            const SearchNode& cell = m_nodes[size_t(m_pathStart[i])];
            m_pointInfo[size_t(s)] = {{cell.low[0], cell.low[1], cell.low[2]},
                                      m_pathReach[i],
                                      {cell.high[0], cell.high[1], cell.high[2]},
                                      m_links[i].category};
        }
    }

    int PhysicsEngine::BuildBuckets(int begin, int end)
    {
        const int index = m_bucketCount++;
        ZORVA_ASSERT(size_t(index) < m_buckets.size());
        SearchPoint* points = m_points.data();
        float low[3] = {points[begin].x, points[begin].y, points[begin].z};
        float high[3] = {low[0], low[1], low[2]};
        for (int s = begin + 1; s < end; ++s)
        {
            const float p[3] = {points[s].x, points[s].y, points[s].z};
            for (int axis = 0; axis < 3; ++axis)
            {
                low[axis] = std::min(low[axis], p[axis]);
                high[axis] = std::max(high[axis], p[axis]);
            }
        }
        Bucket& bucket = m_buckets[size_t(index)];
        bucket = {{low[0], low[1], low[2], 0.0f}, {high[0], high[1], high[2], 0.0f}, begin, end, -1, -1};
        if (end - begin <= BucketSize)
        {
            bucket.leaf = m_leafCount++;
            ZORVA_ASSERT(size_t(bucket.leaf) < m_leafLanes.size());
            LeafLanes& lanes = m_leafLanes[size_t(bucket.leaf)];
            for (int lane = 0; lane < BucketLanes; ++lane)
            {
                const bool point = lane < end - begin;
                lanes.x[lane] = point ? points[begin + lane].x : NAN;
                lanes.y[lane] = point ? points[begin + lane].y : NAN;
                lanes.z[lane] = point ? points[begin + lane].z : NAN;
            }
            return index;
        }

        // The longest side; a difference that overflows still compares as the longest.
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (high[a] - low[a] > high[axis] - low[axis])
                axis = a;
        const int middle = begin + (end - begin) / 2;
        auto coordinate = [axis](const SearchPoint& q) { return axis == 0 ? q.x : axis == 1 ? q.y : q.z; };
        std::nth_element(points + begin, points + middle, points + end,
                         [&](const SearchPoint& a, const SearchPoint& b) { return coordinate(a) < coordinate(b); });
        BuildBuckets(begin, middle);
        const int right = BuildBuckets(middle, end);
        m_buckets[size_t(index)].right = right;
        return index;
    }
}
