#include "PhysicsEngine.h"
#include "PhysicsSearchTree.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include <algorithm>

#include <glm/common.hpp>

// One step: integrate every body, rebuild the kd-tree by plain insertion in list order, give
// every body its neighbour list, then flag overlapping pairs and join them into contact rings.
// Everything is threaded through the bodies; nothing is allocated.
//
// This file holds the bodies, the step, the insertion build, the worker thread and the contacts.
// The search structures laid out after the build are in PhysicsLayout.cpp, the neighbour
// searches on them in PhysicsSearch.cpp.

namespace Zorva
{
    namespace
    {
        // Search radius of a body: how far it moved in the step plus this many radii.
        constexpr float ReachRadii = 10.0f;
    }

    using PhysicsSearchTree::BucketSize;
    static_assert(BucketSize <= 8, "a leaf's points fit its lanes");
    using PhysicsSearchTree::DistanceSquared;
    using PhysicsSearchTree::ManhattanDistance;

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
        // Buckets split only above BucketSize points, into halves of at least half that many.
        const size_t leaves = n / size_t((BucketSize + 1) / 2) + 1;
        m_buckets.resize(2 * leaves);
        m_leafLanes.resize(leaves);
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
            b.m_reach = ManhattanDistance(b.m_position, b.m_previousPosition) + b.m_radius * ReachRadii;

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
                if (depth == PhysicsConstants::MaxKdTreeDepth)
                {
                    const int last = lastInCell[node] >= 0 ? lastInCell[node] : node;
                    cellMin[k] = cellMin[node];
                    cellMax[k] = cellMax[node];
                    nextInCell[last] = k;
                    lastInCell[node] = k;
                    break;
                }
                ZORVA_ASSERT(depth < PhysicsConstants::MaxKdTreeDepth);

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

    PhysicsEngine::~PhysicsEngine()
    {
        SetWorkerThreads(0);
    }

    void PhysicsEngine::SetWorkerThreads(int count)
    {
        count = std::clamp(count, 0, MaxWorkerThreads);
        if (count == GetWorkerThreads())
            return;
        if (!m_workers.empty())
        {
            {
                std::lock_guard<std::mutex> lock(m_workerMutex);
                m_workerQuit = true;
            }
            m_workerWake.notify_all();
            for (std::thread& worker : m_workers)
                worker.join();
            m_workers.clear();
        }
        m_workerQuit = false;
        m_workers.reserve(size_t(count));
        // The generation is read here, before any step can start one the workers must see.
        for (int i = 0; i < count; ++i)
            m_workers.emplace_back([this, seen = m_workerGeneration] { WorkerLoop(seen); });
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
            if (--m_workersBusy == 0)
                m_workerDone.notify_one();
        }
    }

    // Each search only reads the layout and writes its own body's list, so any thread may take
    // any chunk: the lists come out the same.
    void PhysicsEngine::RefreshShare()
    {
        constexpr int Chunk = 64;
        const int n = m_trackedCount;
        for (;;)
        {
            const int begin = m_nextChunk.fetch_add(Chunk, std::memory_order_relaxed);
            if (begin >= n)
                return;
            const int end = std::min(begin + Chunk, n);
            for (int i = begin; i < end; ++i)
            {
                const SearchBody& body = m_bodies[size_t(i)];
                QueryResult& neighbours = body.pObj->m_neighbours;
                neighbours.m_count =
                    Search(i, neighbours.m_objects, neighbours.m_distances, body.mask, body.pObj->m_walkFirst);
            }
        }
    }

    void PhysicsEngine::RefreshNeighbours()
    {
        m_nextChunk.store(0, std::memory_order_relaxed);
        // Small steps are not worth waking the workers for.
        const bool shared = !m_workers.empty() && m_trackedCount >= 256;
        if (shared)
        {
            {
                std::lock_guard<std::mutex> lock(m_workerMutex);
                ++m_workerGeneration;
                m_workersBusy = int(m_workers.size());
            }
            m_workerWake.notify_all();
        }
        RefreshShare();
        if (shared)
        {
            std::unique_lock<std::mutex> lock(m_workerMutex);
            m_workerDone.wait(lock, [&] { return m_workersBusy == 0; });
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
