#include "PhysicsEngine.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include <algorithm>

#include <glm/common.hpp>

// One step: integrate every body, rebuild the kd-tree by plain insertion in list order, give
// every body its neighbour list, then flag overlapping pairs and join them into contact rings.
// Everything is threaded through the bodies; nothing is allocated.

namespace Zorva
{
    namespace
    {
        // Search radius of a body: how far it moved in the step plus this many radii.
        constexpr float REACH_RADII = 10.0f;

        // A tree path visits one node per level and leaves at most one sibling pending per
        // level, so an explicit stack this deep never overflows.
        constexpr int QUERY_STACK_SIZE = 64;
        static_assert(PhysicsConstants::MAX_KDTREE_DEPTH + 2 <= QUERY_STACK_SIZE);

        // Points per leaf of the search tree. Halving at the median keeps it at most 32 levels
        // deep for any int count, so a stack of QUERY_STACK_SIZE holds every pending sibling.
        constexpr int BUCKET_SIZE = 8;
        // Leaves a bucket search scans with its list not yet full before it hands over to the walk.
        constexpr int BUCKET_PATIENCE = 12;

        float ManhattanDistance(const glm::vec3& a, const glm::vec3& b)
        {
            return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
        }

        float DistanceOf(uint64_t key)
        {
            const uint32_t bits = uint32_t(key >> 32);
            float distance;
            std::memcpy(&distance, &bits, sizeof distance);
            return distance;
        }

        // The nearest keys so far, sorted: (distance bits, layout index). A distance here is a sum
        // of absolute values, never negative or NaN, so its bits order as it does. Until the list
        // is full, every wanted body enters: the tenth key is above every key then.
        struct NearestKeys
        {
            static constexpr int K = QueryResult::Capacity;

            void Insert(uint64_t key)
            {
                int slot = found < K ? found++ : K - 1;
                for (; slot > 0 && keys[slot - 1] > key; --slot)
                    keys[slot] = keys[slot - 1];
                keys[slot] = key;
                if (found == K)
                {
                    farthestKey = keys[K - 1];
                    farthest = DistanceOf(farthestKey);
                }
            }

            uint64_t* keys;
            int found = 0;
            uint64_t farthestKey = UINT64_MAX;
            float farthest = INFINITY;
        };

        float DistanceSquared(const glm::vec3& a, const glm::vec3& b)
        {
            const glm::vec3 d = a - b;
            return d.x * d.x + d.y * d.y + d.z * d.z;
        }
    }

    PhysicsObject::PhysicsObject(PhysicsEngine* pEngine) : m_pEngine(pEngine)
    {
        if (m_pEngine != nullptr)
            m_pEngine->AddObject(this);
    }

    PhysicsObject::~PhysicsObject()
    {
        if (m_pEngine != nullptr)
            m_pEngine->RemoveObject(this);
    }

    void PhysicsEngine::AddObject(PhysicsObject* pObj)
    {
        ZORVA_ASSERT(pObj != nullptr);
        if (pObj == nullptr)
            return;
        pObj->m_pPrev = nullptr;
        pObj->m_pNext = m_pFirst;
        if (m_pFirst != nullptr)
            m_pFirst->m_pPrev = pObj;
        m_pFirst = pObj;
        ++m_objectCount;
    }

    void PhysicsEngine::RemoveObject(PhysicsObject* pObj)
    {
        ZORVA_ASSERT(pObj != nullptr);
        if (pObj == nullptr)
            return;
        bool isHead = pObj == m_pFirst;
        bool isLinked = pObj->m_pPrev != nullptr && pObj->m_pPrev->m_pNext == pObj;
        if (!isHead && !isLinked)
            return; // not in this list: nothing changes

        if (isHead)
            m_pFirst = pObj->m_pNext;
        else
            pObj->m_pPrev->m_pNext = pObj->m_pNext;
        if (pObj->m_pNext != nullptr)
            pObj->m_pNext->m_pPrev = pObj->m_pPrev;
        pObj->m_pPrev = nullptr;
        --m_objectCount;
        // The tree may hold the body; a search before the next step must not reach it.
        m_pRoot = nullptr;
    }

    // A body goes into the tree, the bounds and the searches only with a finite position and
    // reach: one NaN coordinate would otherwise make every comparison on its path false.
    bool PhysicsEngine::IsTracked(const PhysicsObject& obj)
    {
        return std::isfinite(obj.m_position.x) && std::isfinite(obj.m_position.y) &&
               std::isfinite(obj.m_position.z) && std::isfinite(obj.m_reach);
    }

    void PhysicsEngine::Reserve(int bodies)
    {
        const size_t n = size_t(bodies > 0 ? bodies : 0);
        if (m_tracked.size() >= n)
            return;
        m_tracked.resize(n);
        m_buildPosition.resize(n);
        m_buildCellMin.resize(n);
        m_buildCellMax.resize(n);
        m_buildLeft.resize(n);
        m_buildRight.resize(n);
        m_buildNextInCell.resize(n);
        m_buildLastInCell.resize(n);
        m_nodes.resize(n);
        m_positions.resize(n);
        m_links.resize(n);
        m_bodies.resize(n);
        m_parent.resize(n);
        m_pathStart.resize(n);
        m_pathReach.resize(n);
        m_points.resize(n);
        m_pointInfo.resize(n);
        // Buckets split only above BUCKET_SIZE points, into halves of at least half that many.
        const size_t leaves = n / size_t((BUCKET_SIZE + 1) / 2) + 1;
        m_buckets.resize(2 * leaves);
    }

    void PhysicsEngine::Update(float dt, int pass)
    {
        if (m_objectCount == 0)
            return;

        if (size_t(m_objectCount) > m_tracked.size())
            Reserve(m_objectCount + m_objectCount / 2);
        glm::vec3 lo(FLT_MAX);
        glm::vec3 hi(-FLT_MAX);
        Integrate(dt, lo, hi);
        Build(lo, hi);
        LayOut();
        BuildSearchTree();
        RefreshNeighbours();
        DetectCollisions();
        OnStepEnd(pass);
    }

    void PhysicsEngine::Integrate(float dt, glm::vec3& lo, glm::vec3& hi)
    {
        int tracked = 0;
        bool cellsNest = true;
        for (PhysicsObject* pObj = m_pFirst; pObj != nullptr; pObj = pObj->m_pNext)
        {
            PhysicsObject& b = *pObj;
            b.m_collisionFlags = 0;
            b.m_pNextInCell = nullptr;
            b.m_cellMin = glm::vec3(0.0f);
            b.m_cellMax = glm::vec3(0.0f);
            b.m_pLeft = nullptr;
            b.m_pRight = nullptr;
            b.m_pNextContact = nullptr;
            b.m_pPrevContact = nullptr;
            b.m_pRingParent = nullptr;

            // The force is a running sum that is never cleared.
            b.m_velocity += b.m_force * b.m_inverseMass * dt;
            b.m_previousPosition = b.m_position;
            b.m_position += b.m_velocity * dt;
            b.m_reach = ManhattanDistance(b.m_position, b.m_previousPosition) + b.m_radius * REACH_RADII;

            if (!IsTracked(b))
            {
                b.m_neighbours.m_count = 0; // the rest of its list stays as it was
                continue;
            }
            cellsNest &= b.m_radius >= 0.0f;
            m_tracked[size_t(tracked)] = pObj;
            m_buildPosition[size_t(tracked)] = b.m_position;
            ++tracked;
            const glm::vec3 low = b.m_position - b.m_radius;
            const glm::vec3 high = b.m_position + b.m_radius;
            for (int axis = 0; axis < 3; ++axis)
            {
                if (low[axis] < lo[axis])
                    lo[axis] = low[axis];
                if (high[axis] > hi[axis])
                    hi[axis] = high[axis];
            }
        }
        m_trackedCount = tracked;
        m_cellsNest = cellsNest;
    }

    // Plain insertion in list order, on compact copies of the positions (the bodies themselves
    // are large and scattered over the pools); the links and cells are then written to the bodies.
    // The root is the list head, or the first body after it that can be placed.
    void PhysicsEngine::Build(const glm::vec3& lo, const glm::vec3& hi)
    {
        ZORVA_ASSERT(m_pFirst != nullptr);
        const int n = m_trackedCount;
        m_pRoot = n > 0 ? m_tracked[0] : nullptr;
        if (n == 0)
            return;

        const glm::vec3* position = m_buildPosition.data();
        glm::vec3* cellMin = m_buildCellMin.data();
        glm::vec3* cellMax = m_buildCellMax.data();
        int* left = m_buildLeft.data();
        int* right = m_buildRight.data();
        int* nextInCell = m_buildNextInCell.data();
        int* lastInCell = m_buildLastInCell.data();
        for (int k = 0; k < n; ++k)
        {
            left[k] = -1;
            right[k] = -1;
            nextInCell[k] = -1;
            lastInCell[k] = -1;
        }
        cellMin[0] = lo;
        cellMax[0] = hi;

        for (int k = 1; k < n; ++k)
        {
            int node = 0;
            int axis = 0;
            for (int depth = 0;; ++depth)
            {
                if (depth == PhysicsConstants::MAX_KDTREE_DEPTH)
                {
                    const int last = lastInCell[node] >= 0 ? lastInCell[node] : node;
                    cellMin[k] = cellMin[node];
                    cellMax[k] = cellMax[node];
                    nextInCell[last] = k;
                    lastInCell[node] = k;
                    break;
                }
                ZORVA_ASSERT(depth < PhysicsConstants::MAX_KDTREE_DEPTH);

                // Positions here are finite, so one of the two comparisons holds.
                const float d = position[node][axis];
                const bool toLeft = position[k][axis] <= d;
                int& child = toLeft ? left[node] : right[node];
                if (child < 0)
                {
                    cellMin[k] = cellMin[node];
                    cellMax[k] = cellMax[node];
                    if (toLeft)
                        cellMax[k][axis] = d;
                    else
                        cellMin[k][axis] = d;
                    child = k;
                    break;
                }
                node = child;
                axis = axis == 2 ? 0 : axis + 1;
            }
        }

        PhysicsObject* const* tracked = m_tracked.data();
        for (int k = 0; k < n; ++k)
        {
            PhysicsObject& b = *tracked[k];
            b.m_cellMin = cellMin[k];
            b.m_cellMax = cellMax[k];
            b.m_pLeft = left[k] >= 0 ? tracked[left[k]] : nullptr;
            b.m_pRight = right[k] >= 0 ? tracked[right[k]] : nullptr;
            b.m_pNextInCell = nextInCell[k] >= 0 ? tracked[nextInCell[k]] : nullptr;
        }
    }

    // The tree again in pre-order (node, its chain, left subtree, right subtree), which is the
    // order the prescribed walk meets the bodies in: a body's index is its place in that walk.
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
            links[i] = {b.m_category, -1, -1, 0};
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
        Pending stack[QUERY_STACK_SIZE];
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

        // Children and chains come after their node, so one backward pass fills the boxes.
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
        bucket = {{low[0], low[1], low[2], 0.0f}, {high[0], high[1], high[2], 0.0f}, begin, end, -1, 0};
        if (end - begin <= BUCKET_SIZE)
            return index;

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

    int PhysicsEngine::Query(const glm::vec3& point, float radius, int maxCount, PhysicsObject** objects,
                             float* distances, uint32_t mask)
    {
        // With no category wanted nothing can be found; with no room nothing can be kept.
        if (m_pRoot == nullptr || maxCount <= 0 || mask == 0)
            return 0;

        // Local copies: the result arrays may belong to the searching body itself.
        const glm::vec3 p = point;
        const float queryRadius = radius;

        // The nearest maxCount, sorted. An equal distance goes after the entries already held,
        // which is what bubble-sorting with strict swaps after each change gives.
        int found = 0;
        float farthest = 0.0f; // of the full list
        auto insert = [&](int slot, PhysicsObject* pObj, float distance) {
            while (slot > 0 && distances[slot - 1] > distance)
            {
                objects[slot] = objects[slot - 1];
                distances[slot] = distances[slot - 1];
                --slot;
            }
            objects[slot] = pObj;
            distances[slot] = distance;
        };
        auto consider = [&](PhysicsObject* pObj) {
            const bool wanted = (mask & pObj->m_category) != 0;
            const float distance = ManhattanDistance(p, pObj->m_position);
            if (found < maxCount)
            {
                if (wanted)
                {
                    insert(found++, pObj, distance);
                    farthest = distances[found - 1];
                }
            }
            else if (wanted & (farthest > distance)) // one branch, nearly always not taken
            {
                insert(found - 1, pObj, distance);
                farthest = distances[found - 1];
            }
        };

        // Pre-order walk: node, its chain, left subtree, right subtree. Only depth-limit nodes
        // carry a chain and only shallower nodes have children, so no depth is needed. Branches
        // here follow the data and predict badly, hence the plain & and the unconditional stores.
        PhysicsObject* stack[QUERY_STACK_SIZE];
        int top = 0;
        stack[top++] = m_pRoot;
        while (top > 0)
        {
            PhysicsObject* pNode = stack[--top];
            const float r = queryRadius + pNode->m_reach;
            const glm::vec3& cellMin = pNode->m_cellMin;
            const glm::vec3& cellMax = pNode->m_cellMax;
            if (!((p.x + r > cellMin.x) & (cellMax.x > p.x - r) & (p.y + r > cellMin.y) & (cellMax.y > p.y - r) &
                  (p.z + r > cellMin.z) & (cellMax.z > p.z - r)))
                continue;

            consider(pNode);
            for (PhysicsObject* pChained = pNode->m_pNextInCell; pChained != nullptr;
                 pChained = pChained->m_pNextInCell)
                consider(pChained);

            // Start loading the children's reach and cell now: a large search is mostly waiting
            // for them. A missing child prefetches this node again, which costs nothing.
            PhysicsObject* pRight = pNode->m_pRight;
            PhysicsObject* pLeft = pNode->m_pLeft;
            const PhysicsObject* pLeftOrSelf = pLeft != nullptr ? pLeft : pNode;
            const PhysicsObject* pRightOrSelf = pRight != nullptr ? pRight : pNode;
            __builtin_prefetch(&pLeftOrSelf->m_reach);
            __builtin_prefetch(&pLeftOrSelf->m_cellMin);
            __builtin_prefetch(&pRightOrSelf->m_reach);
            __builtin_prefetch(&pRightOrSelf->m_cellMin);
            stack[top] = pRight;
            top += pRight != nullptr;
            stack[top] = pLeft;
            top += pLeft != nullptr;
        }

        // Count the nearest entries up to the first whose reach sphere misses the query sphere.
        int count = 0;
        for (; count < found; ++count)
        {
            const PhysicsObject* pObj = objects[count];
            ZORVA_ASSERT(pObj != nullptr);
            const float limit = pObj->m_reach + queryRadius;
            if (!(DistanceSquared(p, pObj->m_position) <= limit * limit))
                break;
        }
        return count;
    }

    // The distance from p to the bucket's box. Lane by lane these are the same float operations
    // as a body's distance, and rounding is monotonic, so it never exceeds the distance of a body
    // in the box.
    float PhysicsEngine::BoxGap(const Bucket& bucket, const Lanes& p)
    {
#if defined(__SSE2__)
        // max(max(low - p, p - high), 0): the operand order of std::max differs only for equal
        // values, where it can pick the other zero sign; the sum compares the same.
        const __m128 d = _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_load_ps(bucket.low), p),
                                               _mm_sub_ps(p, _mm_load_ps(bucket.high))),
                                    _mm_setzero_ps());
        // (x + y) + z, the order of the scalar sum.
        return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(d, _mm_shuffle_ps(d, d, 1)), _mm_movehl_ps(d, d)));
#else
        float gap = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
            gap += std::max(std::max(bucket.low[axis] - p.v[axis], p.v[axis] - bucket.high[axis]), 0.0f);
        return gap;
#endif
    }

    // Whether the cell where the walk first tests the body's path meets the cube of half-size r
    // around p. When cells nest, every cell further up the path holds that one, and with r from the
    // path's smallest reach every cube test on the path then passes (rounding is monotonic).
    bool PhysicsEngine::CellInCube(const SearchPointInfo& info, const Lanes& p4, float r)
    {
#if defined(__SSE2__)
        // The fourth lanes hold the reach and the category; only the first three count.
        const __m128 r4 = _mm_set1_ps(r);
        const __m128 inside = _mm_and_ps(_mm_cmpgt_ps(_mm_add_ps(p4, r4), _mm_loadu_ps(info.cellLow)),
                                         _mm_cmpgt_ps(_mm_loadu_ps(info.cellHigh), _mm_sub_ps(p4, r4)));
        return (_mm_movemask_ps(inside) & 7) == 7;
#else
        bool inside = true;
        for (int axis = 0; axis < 3; ++axis)
            inside &= (p4.v[axis] + r > info.cellLow[axis]) & (info.cellHigh[axis] > p4.v[axis] - r);
        return inside;
#endif
    }

    // Whether the prescribed walk reaches the body at layout index: the cell of every node on its
    // path meets the cube of half-size queryRadius + that node's reach around p, tested from the
    // body up. The memo keeps the verdicts of the paths above nodes already tested in this search,
    // so shared ancestors are tested about once.
    bool PhysicsEngine::MeetsPathCubes(int index, const Lanes& p4, float queryRadius, PathMemo& memo) const
    {
#if defined(__SSE2__)
        auto inCube = [&](const SearchNode& cell) {
            const __m128 r4 = _mm_set1_ps(queryRadius + cell.low[3]);
            const __m128 inside = _mm_and_ps(_mm_cmpgt_ps(_mm_add_ps(p4, r4), _mm_loadu_ps(cell.low)),
                                             _mm_cmpgt_ps(_mm_loadu_ps(cell.high), _mm_sub_ps(p4, r4)));
            return (_mm_movemask_ps(inside) & 7) == 7;
        };
#else
        auto inCube = [&](const SearchNode& cell) {
            const float r = queryRadius + cell.low[3];
            bool inside = true;
            for (int axis = 0; axis < 3; ++axis)
                inside &= (p4.v[axis] + r > cell.low[axis]) & (cell.high[axis] > p4.v[axis] - r);
            return inside;
        };
#endif
        int visited[PhysicsConstants::MAX_KDTREE_DEPTH + 1];
        int count = 0;
        bool meets = true;
        for (int a = m_pathStart[size_t(index)]; a >= 0; a = m_parent[size_t(a)])
        {
            const int slot = a & (PathMemo::Size - 1);
            if (memo.node[slot] == a)
            {
                meets = memo.meets[slot];
                break;
            }
            ZORVA_ASSERT(count <= PhysicsConstants::MAX_KDTREE_DEPTH);
            visited[count++] = a;
            if (!inCube(m_nodes[size_t(a)]))
            {
                meets = false;
                break;
            }
        }
        for (int v = 0; v < count; ++v)
        {
            const int slot = visited[v] & (PathMemo::Size - 1);
            memo.node[slot] = visited[v];
            memo.meets[slot] = meets;
        }
        return meets;
    }

    // The distance from p to the box of the positions below node, or NaN when the node's cell
    // misses the cube of half-size queryRadius + its reach around p. Lane by lane these are the
    // same float operations as the scalar tests.
    float PhysicsEngine::Gap(const SearchNode& node, const Lanes& p, float queryRadius)
    {
        const float r = queryRadius + node.Reach();
#if defined(__SSE2__)
        const __m128 r4 = _mm_set1_ps(r);
        const __m128 inCube = _mm_and_ps(_mm_cmpgt_ps(_mm_add_ps(p, r4), _mm_load_ps(node.low)),
                                         _mm_cmpgt_ps(_mm_load_ps(node.high), _mm_sub_ps(p, r4)));
        // max(max(low - p, p - high), 0): the operand order of std::max differs only for equal
        // values, where it can pick the other zero sign; the sum compares the same.
        const __m128 d = _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_load_ps(node.boundsLow), p),
                                               _mm_sub_ps(p, _mm_load_ps(node.boundsHigh))),
                                    _mm_setzero_ps());
        alignas(16) float gap[4];
        _mm_store_ps(gap, d);
        return (_mm_movemask_ps(inCube) & 7) == 7 ? gap[0] + gap[1] + gap[2] : NAN;
#else
        bool inside = true;
        float gap = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            inside &= (p.v[axis] + r > node.low[axis]) & (node.high[axis] > p.v[axis] - r);
            gap += std::max(std::max(node.boundsLow[axis] - p.v[axis], p.v[axis] - node.boundsHigh[axis]), 0.0f);
        }
        return inside ? gap : NAN;
#endif
    }

    // The neighbour search of the body at layout index self, with the result of the prescribed
    // walk: among the bodies whose kd-tree nodes and every ancestor meet the search cube, the ten
    // nearest, equal distances in walk order (the layout index). The set and its order do not
    // depend on how it is searched. The bucket search finds them fast where enough bodies qualify
    // near the searcher; where few do, it would scan far, and the walk of the kd-tree, which
    // prunes by the cubes themselves, takes over.
    int PhysicsEngine::Search(int self, PhysicsObject** objects, float* distances, uint32_t mask) const
    {
        if (mask == 0)
            return 0;
        uint64_t keys[QueryResult::Capacity];
        int found = BucketSearch(self, keys, mask);
        if (found < 0)
            found = WalkSearch(self, keys, mask);

        for (int k = 0; k < found; ++k)
        {
            objects[k] = m_bodies[uint32_t(keys[k])].pObj;
            distances[k] = DistanceOf(keys[k]);
        }

        // Count the nearest entries up to the first whose reach sphere misses the query sphere.
        const glm::vec3 p = m_positions[size_t(self)];
        const float queryRadius = m_nodes[size_t(self)].Reach();
        int count = 0;
        for (; count < found; ++count)
        {
            const uint32_t entry = uint32_t(keys[count]);
            const float limit = m_nodes[entry].Reach() + queryRadius;
            if (!(DistanceSquared(p, m_positions[entry]) <= limit * limit))
                break;
        }
        return count;
    }

    // Nearer bucket first, a bucket farther than the tenth entry skipped, and the cube tests only
    // for bodies near enough to enter the list.
    int PhysicsEngine::BucketSearch(int self, uint64_t* keys, uint32_t mask) const
    {
        constexpr int K = QueryResult::Capacity;
        const Bucket* buckets = m_buckets.data();
        const SearchPoint* points = m_points.data();
        const SearchPointInfo* infos = m_pointInfo.data();
        const glm::vec3 p = m_positions[size_t(self)];
        const float queryRadius = m_nodes[size_t(self)].Reach();

        NearestKeys list{keys};
        // Leaves scanned without filling the list before the walk takes over.
        int patience = BUCKET_PATIENCE;

        struct Pending
        {
            int bucket;
            float gap;
        };
        const Lanes p4 = LoadPoint(p);
        PathMemo memo;
        std::fill(std::begin(memo.node), std::end(memo.node), -1);
        Pending stack[QUERY_STACK_SIZE];
        int top = 0;
        stack[top++] = {0, BoxGap(buckets[0], p4)};
        while (top > 0)
        {
            const Pending pending = stack[--top];
            if (!(pending.gap <= list.farthest))
                continue;
            const Bucket& bucket = buckets[pending.bucket];
            if (bucket.right < 0)
            {
                if (list.found < K && --patience < 0)
                    return -1;
                for (int s = bucket.begin; s < bucket.end; ++s)
                {
                    const SearchPoint& point = points[s];
                    const float distance =
                        std::fabs(p.x - point.x) + std::fabs(p.y - point.y) + std::fabs(p.z - point.z);
                    uint32_t bits;
                    std::memcpy(&bits, &distance, sizeof bits);
                    const uint64_t key = uint64_t(bits) << 32 | point.index;
                    if (!(key < list.farthestKey))
                        continue;
                    const SearchPointInfo& info = infos[s];
                    if ((mask & info.category) == 0)
                        continue;
                    if (!(m_cellsNest && CellInCube(info, p4, queryRadius + info.pathReach)) &&
                        !MeetsPathCubes(int(point.index), p4, queryRadius, memo))
                        continue;
                    list.Insert(key);
                }
                continue;
            }
            Pending first{pending.bucket + 1, BoxGap(buckets[pending.bucket + 1], p4)};
            Pending second{bucket.right, BoxGap(buckets[bucket.right], p4)};
            if (second.gap < first.gap)
                std::swap(first, second);
            stack[top] = second;
            top += second.gap <= list.farthest;
            stack[top] = first;
            top += first.gap <= list.farthest;
        }

        return list.found;
    }

    // The prescribed walk in pre-order, near child first: a node is tested once, from its parent,
    // and stacked with the distance to the box of the positions below it only if its cell meets
    // the cube; a subtree farther than the tenth entry is skipped.
    int PhysicsEngine::WalkSearch(int self, uint64_t* keys, uint32_t mask) const
    {
        const SearchNode* nodes = m_nodes.data();
        const SearchLinks* links = m_links.data();
        const glm::vec3 p = m_positions[size_t(self)];
        const float queryRadius = nodes[self].Reach();

        NearestKeys list{keys};
        auto consider = [&](int j) {
            const SearchNode& node = nodes[j];
            const float distance = std::fabs(p.x - node.high[3]) + std::fabs(p.y - node.boundsLow[3]) +
                                   std::fabs(p.z - node.boundsHigh[3]);
            uint32_t bits;
            std::memcpy(&bits, &distance, sizeof bits);
            const uint64_t key = uint64_t(bits) << 32 | uint32_t(j);
            if (!(((mask & links[j].category) != 0) & (key < list.farthestKey)))
                return;
            list.Insert(key);
        };

        // A node is tested once, when its parent is entered: nodes whose cell misses the cube are
        // never stacked, and the rest wait with their box distance, so that one compare drops
        // those the shrinking list has put out of reach without loading them again. The child
        // with the nearer box goes first.
        struct Pending
        {
            int node;
            float gap;
        };
        const Lanes p4 = LoadPoint(p);
        Pending stack[QUERY_STACK_SIZE];
        int top = 0;
        stack[top++] = {0, Gap(nodes[0], p4, queryRadius)};
        while (top > 0)
        {
            const Pending pending = stack[--top];
            if (!(pending.gap <= list.farthest))
                continue;

            const int i = pending.node;
            const SearchLinks& link = links[i];
            consider(i);
            for (int j = i + 1; j <= i + link.chained; ++j)
                consider(j);
            Pending left{link.left, NAN};
            Pending right{link.right, NAN};
            if (left.node >= 0)
                left.gap = Gap(nodes[left.node], p4, queryRadius);
            if (right.node >= 0)
                right.gap = Gap(nodes[right.node], p4, queryRadius);
            // A child out of the cube has a NaN gap, which fails every compare.
            const bool leftFirst = !(right.gap < left.gap);
            const Pending& first = leftFirst ? left : right;
            const Pending& second = leftFirst ? right : left;
            stack[top] = second;
            top += second.gap <= list.farthest;
            stack[top] = first;
            top += first.gap <= list.farthest;
        }

        return list.found;
    }

    PhysicsEngine::~PhysicsEngine()
    {
        SetWorkerThreads(0);
    }

    void PhysicsEngine::SetWorkerThreads(int count)
    {
        if ((count > 0) == m_worker.joinable())
            return;
        if (count > 0)
        {
            m_workerQuit = false;
            // The generation is read here, before any step can start one the worker must see.
            m_worker = std::thread([this, seen = m_workerGeneration] { WorkerLoop(seen); });
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_workerMutex);
            m_workerQuit = true;
        }
        m_workerWake.notify_one();
        m_worker.join();
    }

    void PhysicsEngine::WorkerLoop(uint64_t seen)
    {
        std::unique_lock<std::mutex> lock(m_workerMutex);
        for (;;)
        {
            m_workerWake.wait(lock, [&] { return m_workerQuit || m_workerGeneration != seen; });
            if (m_workerQuit)
                return;
            seen = m_workerGeneration;
            lock.unlock();
            RefreshShare();
            lock.lock();
            m_workerBusy = false;
            m_workerDone.notify_one();
        }
    }

    // Each search only reads the layout and writes its own body's list, so any thread may take
    // any chunk: the lists come out the same.
    void PhysicsEngine::RefreshShare()
    {
        constexpr int CHUNK = 64;
        const int n = m_trackedCount;
        for (;;)
        {
            const int begin = m_nextChunk.fetch_add(CHUNK, std::memory_order_relaxed);
            if (begin >= n)
                return;
            const int end = std::min(begin + CHUNK, n);
            for (int i = begin; i < end; ++i)
            {
                const SearchBody& body = m_bodies[size_t(i)];
                QueryResult& neighbours = body.pObj->m_neighbours;
                neighbours.m_count = Search(i, neighbours.m_objects, neighbours.m_distances, body.mask);
            }
        }
    }

    void PhysicsEngine::RefreshNeighbours()
    {
        m_nextChunk.store(0, std::memory_order_relaxed);
        // Small steps are not worth waking the worker for.
        const bool shared = m_worker.joinable() && m_trackedCount >= 256;
        if (shared)
        {
            {
                std::lock_guard<std::mutex> lock(m_workerMutex);
                ++m_workerGeneration;
                m_workerBusy = true;
            }
            m_workerWake.notify_one();
        }
        RefreshShare();
        if (shared)
        {
            std::unique_lock<std::mutex> lock(m_workerMutex);
            m_workerDone.wait(lock, [&] { return !m_workerBusy; });
        }
    }

    void PhysicsEngine::DetectCollisions()
    {
        for (PhysicsObject* p = m_pFirst; p != nullptr; p = p->m_pNext)
        {
            const QueryResult& neighbours = p->m_neighbours;
            for (int i = 0; i < neighbours.m_count; ++i)
            {
                PhysicsObject* q = neighbours.m_objects[i];
                if (q == p || (p->m_mask & q->m_mask) == 0)
                    continue;
                const float contact = p->m_radius + q->m_radius;
                if (!(DistanceSquared(p->m_position, q->m_position) <= contact * contact))
                    continue;

                p->m_collisionFlags |= q->m_category;
                q->m_collisionFlags |= p->m_category;

                PhysicsObject* pRingP = FindRing(p);
                PhysicsObject* pRingQ = FindRing(q);
                if (pRingP != pRingQ)
                {
                    Link(p, q);
                    pRingP->m_pRingParent = pRingQ;
                }
            }
        }
    }

    PhysicsObject* PhysicsEngine::FindRing(PhysicsObject* pObj)
    {
        // Path halving keeps the union-find trees flat.
        while (PhysicsObject* pParent = pObj->m_pRingParent)
        {
            PhysicsObject* pGrandParent = pParent->m_pRingParent;
            if (pGrandParent == nullptr)
                return pParent;
            pObj->m_pRingParent = pGrandParent;
            pObj = pGrandParent;
        }
        return pObj;
    }

    // Joins the rings of p and q (each may be alone): p's predecessor now leads to q and q's
    // predecessor to p, so one ring runs p ... pp, q ... pq. A body alone acts as its own
    // predecessor, which gives the two-body ring and the insertions of a lone body.
    void PhysicsEngine::Link(PhysicsObject* p, PhysicsObject* q)
    {
        PhysicsObject* pp = p->m_pPrevContact != nullptr ? p->m_pPrevContact : p;
        PhysicsObject* pq = q->m_pPrevContact != nullptr ? q->m_pPrevContact : q;
        pp->m_pNextContact = q;
        q->m_pPrevContact = pp;
        pq->m_pNextContact = p;
        p->m_pPrevContact = pq;
    }
}
