#include "PhysicsEngine.h"

#include <cfloat>
#include <cmath>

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

        float ManhattanDistance(const glm::vec3& a, const glm::vec3& b)
        {
            return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
        }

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

    void PhysicsEngine::Update(float dt, int pass)
    {
        if (m_objectCount == 0)
            return;

        glm::vec3 lo(FLT_MAX);
        glm::vec3 hi(-FLT_MAX);
        Integrate(dt, lo, hi);
        Build(lo, hi);
        RefreshNeighbours();
        DetectCollisions();
        OnStepEnd(pass);
    }

    void PhysicsEngine::Integrate(float dt, glm::vec3& lo, glm::vec3& hi)
    {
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
            b.m_pLastInCell = nullptr;
            b.m_pPrevContact = nullptr;
            b.m_pRingParent = nullptr;

            // The force is a running sum that is never cleared.
            b.m_velocity += b.m_force * b.m_inverseMass * dt;
            b.m_previousPosition = b.m_position;
            b.m_position += b.m_velocity * dt;
            b.m_reach = ManhattanDistance(b.m_position, b.m_previousPosition) + b.m_radius * REACH_RADII;

            if (!IsTracked(b))
                continue;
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
    }

    void PhysicsEngine::Build(const glm::vec3& lo, const glm::vec3& hi)
    {
        ZORVA_ASSERT(m_pFirst != nullptr);

        // The root is the list head, or the first body after it that can be placed.
        PhysicsObject* pRoot = m_pFirst;
        while (pRoot != nullptr && !IsTracked(*pRoot))
            pRoot = pRoot->m_pNext;
        m_pRoot = pRoot;
        if (pRoot == nullptr)
            return;

        pRoot->m_cellMin = lo;
        pRoot->m_cellMax = hi;
        for (PhysicsObject* pObj = pRoot->m_pNext; pObj != nullptr; pObj = pObj->m_pNext)
        {
            if (IsTracked(*pObj))
                Insert(pObj, pRoot);
        }
    }

    void PhysicsEngine::Insert(PhysicsObject* pObj, PhysicsObject* pRoot)
    {
        PhysicsObject* pNode = pRoot;
        int axis = 0;
        for (int depth = 0;; ++depth)
        {
            if (depth == PhysicsConstants::MAX_KDTREE_DEPTH)
            {
                PhysicsObject* pLast = pNode->m_pLastInCell != nullptr ? pNode->m_pLastInCell : pNode;
                pObj->m_cellMin = pNode->m_cellMin;
                pObj->m_cellMax = pNode->m_cellMax;
                pLast->m_pNextInCell = pObj;
                pNode->m_pLastInCell = pObj;
                return;
            }
            ZORVA_ASSERT(depth < PhysicsConstants::MAX_KDTREE_DEPTH);

            const float c = pObj->m_position[axis];
            const float d = pNode->m_position[axis];
            PhysicsObject** ppChild;
            if (c <= d)
                ppChild = &pNode->m_pLeft;
            else if (c > d)
                ppChild = &pNode->m_pRight;
            else
                return; // not a number: neither side

            if (*ppChild == nullptr)
            {
                pObj->m_cellMin = pNode->m_cellMin;
                pObj->m_cellMax = pNode->m_cellMax;
                if (ppChild == &pNode->m_pLeft)
                    pObj->m_cellMax[axis] = d;
                else
                    pObj->m_cellMin[axis] = d;
                *ppChild = pObj;
                return;
            }
            pNode = *ppChild;
            axis = axis == 2 ? 0 : axis + 1;
        }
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

    // Searches only read the tree and each writes its own body's list, so their order does not
    // matter. Walking the tree keeps consecutive searches in the same region of space, where the
    // previous search has just brought the nodes into the cache.
    void PhysicsEngine::RefreshNeighbours()
    {
        for (PhysicsObject* pObj = m_pFirst; pObj != nullptr; pObj = pObj->m_pNext)
            pObj->m_neighbours.m_count = 0; // bodies outside the tree keep this

        auto refresh = [this](PhysicsObject* pObj) {
            QueryResult& neighbours = pObj->m_neighbours;
            neighbours.m_count = Query(pObj->m_position, pObj->m_reach, QueryResult::Capacity, neighbours.m_objects,
                                       neighbours.m_distances, pObj->m_mask);
        };
        if (m_pRoot == nullptr)
            return;
        PhysicsObject* stack[QUERY_STACK_SIZE];
        int top = 0;
        stack[top++] = m_pRoot;
        while (top > 0)
        {
            PhysicsObject* pNode = stack[--top];
            refresh(pNode);
            for (PhysicsObject* pChained = pNode->m_pNextInCell; pChained != nullptr; pChained = pChained->m_pNextInCell)
                refresh(pChained);
            if (pNode->m_pRight != nullptr)
                stack[top++] = pNode->m_pRight;
            if (pNode->m_pLeft != nullptr)
                stack[top++] = pNode->m_pLeft;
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
