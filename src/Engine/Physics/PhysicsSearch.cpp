#include "PhysicsEngine.h"
#include "PhysicsSearchTree.h"

#include <climits>
#include <cmath>
#include <cstring>

#include <algorithm>

#include <glm/common.hpp>

// The neighbour searches: Query on the kd-tree as built, and the search each body's list comes
// from, on the bucket tree first and the laid-out kd-tree walk where few bodies qualify. Both
// give the same ten as the plain walk of the insertion tree, ties in its order.

namespace Zorva
{
    using namespace PhysicsSearchTree;

    namespace
    {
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

        // Nodes waiting with the distance to their boxes, node and gap stacked apart so that each
        // load is one store. A push is always written and kept only when within reach: no branch.
        struct PendingNodes
        {
            int node[QueryStackSize];
            float gap[QueryStackSize];
            int top = 0;

            void PushWithin(int pending, float pendingGap, float reach)
            {
                node[top] = pending;
                gap[top] = pendingGap;
                top += pendingGap <= reach;
            }

            bool Pop(int& pending, float& pendingGap)
            {
                if (top == 0)
                    return false;
                --top;
                pending = node[top];
                pendingGap = gap[top];
                return true;
            }
        };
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
        PhysicsObject* stack[QueryStackSize];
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

    // Whether the plain walk reaches the body at layout index: the cell of every node on its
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
        int visited[PhysicsConstants::MaxKdTreeDepth + 1];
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
            ZORVA_ASSERT(count <= PhysicsConstants::MaxKdTreeDepth);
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

    // The neighbour search of the body at layout index self, with the result of the plain
    // walk: among the bodies whose kd-tree nodes and every ancestor meet the search cube, the ten
    // nearest, equal distances in walk order (the layout index). The set and its order do not
    // depend on how it is searched. The bucket search finds them fast where enough bodies qualify
    // near the searcher; where few do, it would scan far, and the walk of the kd-tree, which
    // prunes by the cubes themselves, takes over.
    //
    // A body whose last search ended in the walk starts with the walk (bodies move little in a
    // step); it goes back to the buckets once its list fills.
    int PhysicsEngine::Search(int self, PhysicsObject** objects, float* distances, uint32_t mask,
                              bool& walkFirst) const
    {
        if (mask == 0)
            return 0;
        uint64_t keys[QueryResult::Capacity];
        int found = walkFirst ? -1 : BucketSearch(self, keys, mask);
        if (found < 0)
        {
            found = WalkSearch(self, keys, mask);
            walkFirst = found < QueryResult::Capacity;
        }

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
        int patience = BucketPatience;

        const Lanes p4 = LoadPoint(p);
#if defined(__SSE2__)
        const __m128 px = _mm_set1_ps(p.x);
        const __m128 py = _mm_set1_ps(p.y);
        const __m128 pz = _mm_set1_ps(p.z);
#endif
        PathMemo memo;
        std::fill(std::begin(memo.node), std::end(memo.node), -1);
        // The nearer child is entered at once and the other stacked: the order of a stack that
        // takes both, nearer on top.
        PendingNodes pending;
        int node = 0;
        float gap = BoxGap(buckets[0], p4);
        for (;;)
        {
            if (gap <= list.farthest)
            {
                const Bucket& bucket = buckets[node];
                if (bucket.right >= 0)
                {
                    const float leftGap = BoxGap(buckets[node + 1], p4);
                    const float rightGap = BoxGap(buckets[bucket.right], p4);
                    // Which child is nearer follows the data: selects, not a branch that
                    // mispredicts half the time.
                    const bool rightFirst = rightGap < leftGap;
                    const int first = rightFirst ? bucket.right : node + 1;
                    const int second = rightFirst ? node + 1 : bucket.right;
#if defined(__SSE2__)
                    const float firstGap = _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(rightGap), _mm_set_ss(leftGap)));
                    const float secondGap = _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(leftGap), _mm_set_ss(rightGap)));
#else
                    const float firstGap = rightFirst ? rightGap : leftGap;
                    const float secondGap = rightFirst ? leftGap : rightGap;
#endif
                    pending.PushWithin(second, secondGap, list.farthest);
                    node = first;
                    gap = firstGap;
                    continue;
                }
                if (list.found < K && --patience < 0)
                    return -1;
#if defined(__SSE2__)
                // Only points no farther than the tenth entry can enter: the lanes pick them out
                // with the same float operations, the loop below takes them in order.
                const LeafLanes& lanes = m_leafLanes[size_t(bucket.leaf)];
                const __m128 farthest = _mm_set1_ps(list.farthest);
                const __m128 sign = _mm_set1_ps(-0.0f);
                auto near = [&](int lane) {
                    const __m128 dx = _mm_andnot_ps(sign, _mm_sub_ps(px, _mm_load_ps(lanes.x + lane)));
                    const __m128 dy = _mm_andnot_ps(sign, _mm_sub_ps(py, _mm_load_ps(lanes.y + lane)));
                    const __m128 dz = _mm_andnot_ps(sign, _mm_sub_ps(pz, _mm_load_ps(lanes.z + lane)));
                    return unsigned(_mm_movemask_ps(_mm_cmple_ps(_mm_add_ps(_mm_add_ps(dx, dy), dz), farthest)));
                };
                for (unsigned candidates = near(0) | near(4) << 4; candidates != 0; candidates &= candidates - 1)
                {
                    const int s = bucket.begin + __builtin_ctz(candidates);
#else
                for (int s = bucket.begin; s < bucket.end; ++s)
                {
#endif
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
            }
            if (!pending.Pop(node, gap))
                break;
        }

        return list.found;
    }

    // The plain walk in pre-order, near child first: a node is tested once, from its parent,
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
        const Lanes p4 = LoadPoint(p);
        // The nearer child is entered at once.
        PendingNodes pending;
        int i = 0;
        float gap = Gap(nodes[0], p4, queryRadius);
        for (;;)
        {
            if (gap <= list.farthest)
            {
                const SearchLinks& link = links[i];
                consider(i);
                for (int j = i + 1; j <= i + link.chained; ++j)
                    consider(j);
                int left = link.left;
                int right = link.right;
                float leftGap = NAN;
                float rightGap = NAN;
                // A subtree holding no wanted category has nothing to offer: it keeps its NaN gap.
                if (left >= 0 && (links[left].below & mask) != 0)
                    leftGap = Gap(nodes[left], p4, queryRadius);
                if (right >= 0 && (links[right].below & mask) != 0)
                    rightGap = Gap(nodes[right], p4, queryRadius);
                // A child out of the cube has a NaN gap, which fails every compare.
                const bool leftFirst = !(rightGap < leftGap);
                pending.PushWithin(leftFirst ? right : left, leftFirst ? rightGap : leftGap, list.farthest);
                i = leftFirst ? left : right;
                gap = leftFirst ? leftGap : rightGap;
                continue;
            }
            if (!pending.Pop(i, gap))
                break;
        }

        return list.found;
    }
}
