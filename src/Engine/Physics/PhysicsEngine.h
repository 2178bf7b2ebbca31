#pragma once

#include "Engine/Core/Assert.h"
#include "Engine/Core/Type.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <glm/vec3.hpp>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace Zorva
{
    struct PhysicsConstants
    {
        static constexpr int MaxKdTreeDepth = 50;
    };

    class PhysicsEngine;
    class PhysicsObject;

    // Bodies near a searcher, nearest first.
    struct QueryResult
    {
        static constexpr int Capacity = 10;

        int Count() const { return m_count; }
        PhysicsObject* Get(int i) const
        {
            ZORVA_ASSERT(i >= 0 && i < m_count && m_objects[i] != nullptr);
            return m_objects[i];
        }

        int m_count = 0;
        PhysicsObject* m_objects[Capacity] = {};
        float m_distances[Capacity] = {};
    };

    // A sphere body, a member of its owning record. Registers itself with the engine on
    // construction and unregisters on destruction.
    class PhysicsObject
    {
    public:
        explicit PhysicsObject(PhysicsEngine* pEngine);
        ~PhysicsObject();

        PhysicsObject(const PhysicsObject&) = delete;
        PhysicsObject& operator=(const PhysicsObject&) = delete;

        void SetPosition(const glm::vec3& position)
        {
            m_position = position;
            m_previousPosition = position;
        }
        void SetVelocity(const glm::vec3& velocity) { m_velocity = velocity; }
        // For taking a kept body up again as it was: after SetPosition, which sets both.
        void SetPreviousPosition(const glm::vec3& position) { m_previousPosition = position; }
        void SetForce(const glm::vec3& force) { m_force = force; }
        void SetRadius(float radius) { m_radius = radius; }
        void SetCategory(uint32_t category) { m_category = category; }
        void SetMask(uint32_t mask) { m_mask = mask; }
        void SetMass(float mass)
        {
            m_mass = mass;
            m_inverseMass = mass != 0.0f ? 1.0f / mass : 0.0f;
        }

        template <typename T>
        void SetUserData(T* pRecord)
        {
            m_userDataType = Type<T>::Id();
            m_pUserData = pRecord;
        }
        template <typename T>
        T* GetUserData() const
        {
            ZORVA_ASSERT(m_userDataType == Type<T>::Id());
            return static_cast<T*>(m_pUserData);
        }
        uint64_t GetUserDataType() const { return m_userDataType; }

        const glm::vec3& GetPosition() const { return m_position; }
        const glm::vec3& GetPreviousPosition() const { return m_previousPosition; }
        const glm::vec3& GetVelocity() const { return m_velocity; }
        float GetRadius() const { return m_radius; }

        // Read-only views of the settings, the engine list and the last step (tests, debug drawing).
        float GetInverseMass() const { return m_inverseMass; }
        float GetMass() const { return m_mass; }
        const glm::vec3& GetForce() const { return m_force; }
        uint32_t GetCategory() const { return m_category; }
        uint32_t GetMask() const { return m_mask; }
        uint32_t GetCollisionFlags() const { return m_collisionFlags; }
        float GetReach() const { return m_reach; }
        PhysicsObject* GetNext() const { return m_pNext; }
        const glm::vec3& GetCellMin() const { return m_cellMin; }
        const glm::vec3& GetCellMax() const { return m_cellMax; }
        PhysicsObject* GetLeft() const { return m_pLeft; }
        PhysicsObject* GetRight() const { return m_pRight; }
        PhysicsObject* GetNextInCell() const { return m_pNextInCell; }

        // Forces accumulate for the body's whole life: nothing clears the sum.
        void AddForce(const glm::vec3& force) { m_force += force; }
        bool HasCollision(uint32_t bits) const { return (bits & m_collisionFlags) != 0; }
        const QueryResult& GetNeighbours() const { return m_neighbours; }
        PhysicsObject* GetNextContact() const { return m_pNextContact; }

    private:
        friend class PhysicsEngine;

        PhysicsEngine* m_pEngine = nullptr;
        glm::vec3 m_previousPosition{0.0f};
        glm::vec3 m_position{0.0f};
        glm::vec3 m_velocity{0.0f};
        glm::vec3 m_force{0.0f};
        float m_radius = 1.0f;
        float m_mass = 1.0f;
        float m_inverseMass = 1.0f;
        uint32_t m_category = 0;
        uint32_t m_mask = 0xFFFFFFFFu;
        uint32_t m_collisionFlags = 0;
        void* m_pUserData = nullptr;
        uint64_t m_userDataType = 0;
        PhysicsObject* m_pNext = nullptr;
        PhysicsObject* m_pNextInCell = nullptr;
        glm::vec3 m_cellMin{0.0f};
        glm::vec3 m_cellMax{0.0f};
        PhysicsObject* m_pLeft = nullptr;
        PhysicsObject* m_pRight = nullptr;
        QueryResult m_neighbours;
        float m_reach = 1.0f;
        PhysicsObject* m_pNextContact = nullptr;

        // Step bookkeeping, so that no ring is ever walked to find a member: the ring predecessor
        // (null when alone), and a union-find parent whose root names the ring (null for a root).
        PhysicsObject* m_pPrevContact = nullptr;
        PhysicsObject* m_pRingParent = nullptr;
        // The body before this one in the engine's list (null for the head), so that a body
        // leaves the list without a walk: the pools destroy many bodies every frame.
        PhysicsObject* m_pPrev = nullptr;
        // The last step's search handed over to the walk (few bodies qualified near it): the
        // next one starts there. Either way gives the same list.
        bool m_walkFirst = false;
    };

    // Euler integration, a kd-tree rebuilt every step, neighbour lists, collision flags
    // and contact rings. No collision response. Allocates nothing.
    class PhysicsEngine
    {
    public:
        PhysicsEngine() = default;
        ~PhysicsEngine();
        PhysicsEngine(const PhysicsEngine&) = delete;
        PhysicsEngine& operator=(const PhysicsEngine&) = delete;

        void AddObject(PhysicsObject* pObj);
        void RemoveObject(PhysicsObject* pObj);
        // One step. A body whose position or reach is not finite takes no part in it: it stays
        // out of the tree and gets no flags, neighbours or ring, and nobody finds it.
        void Update(float dt, int pass);
        // Keeps in the arrays the maxCount bodies nearest to point (sum of the coordinate
        // differences) among those whose category shares a bit with mask and whose tree cells
        // meet the cube of half-size radius + their reach; returns how many of them, from the
        // nearest, have reach spheres overlapping the sphere of radius around point. Entries
        // past that count stay in the arrays.
        int Query(const glm::vec3& point, float radius, int maxCount, PhysicsObject** objects, float* distances,
                  uint32_t mask);

        int GetObjectCount() const { return m_objectCount; }
        PhysicsObject* GetFirst() const { return m_pFirst; }
        // Null until a step has built a tree, after any removal, and while no body has a
        // finite position.
        PhysicsObject* GetRoot() const { return m_pRoot; }

        // Sizes the step's working arrays for this many bodies, so that steps allocate nothing.
        // A step with more bodies grows them itself.
        void Reserve(int bodies);
        // Extra threads that share the neighbour searches of each step (0 by default, at most
        // MaxWorkerThreads). Every search writes only its own body's list, so the results do not
        // depend on how many there are.
        void SetWorkerThreads(int count);
        int GetWorkerThreads() const { return int(m_workers.size()); }
        static constexpr int MaxWorkerThreads = 7;

    private:
        // One kd-tree node in pre-order: what the walk reads of a node, in one cache line, as four
        // lanes each so that the cube and box tests run on whole rows. The position sits in the
        // fourth lanes of the last three rows.
        struct alignas(64) SearchNode
        {
            float low[4];        // cell minimum, reach
            float high[4];       // cell maximum, position x
            float boundsLow[4];  // minimum of the positions of the node, its chain and its subtrees, position y
            float boundsHigh[4]; // their maximum, position z

            float Reach() const { return low[3]; }
        };
        // What a walk reads of an entered node besides its line, four to a cache line.
        struct SearchLinks
        {
            uint32_t category;
            int left;    // index, or -1
            int right;   // index, or -1
            int chained; // bodies chained after this node; they follow it in the layout
            uint32_t below; // categories of the node, its chain and its subtrees
        };
        // The rest, read once per search.
        struct SearchBody
        {
            PhysicsObject* pObj;
            uint32_t mask;
            int axis;
        };
        // The nearest searches run on a second, balanced tree over the same positions: buckets of
        // a few points split at the median of their longest side. A body's layout index comes
        // with its position; its category, first cell and the smallest reach on its kd-tree path
        // are read only for bodies near enough to enter a list.
        struct SearchPoint
        {
            float x, y, z;
            uint32_t index; // layout index
        };
        struct SearchPointInfo
        {
            float cellLow[3]; // the cell of the node where the walk tests the body's path first
            float pathReach;
            float cellHigh[3];
            uint32_t category;
        };
        // Points a leaf bucket holds at most (PhysicsSearchTree::BucketSize).
        static constexpr int BucketLanes = 8;
        struct alignas(16) Bucket
        {
            float low[4];  // box of the bucket's positions
            float high[4];
            int begin;     // a leaf's points
            int end;
            int right;     // an inner bucket's second child (the first follows it), -1 for a leaf
            int leaf;      // a leaf's place in m_leafLanes
        };
        // A leaf's coordinates lane by lane, so that its distances are computed four at a time;
        // lanes past its points hold NaN, which fails every compare.
        struct alignas(16) LeafLanes
        {
            float x[BucketLanes];
            float y[BucketLanes];
            float z[BucketLanes];
        };

#if defined(__SSE2__)
        using Lanes = __m128;
        static Lanes LoadPoint(const glm::vec3& p) { return _mm_setr_ps(p.x, p.y, p.z, 0.0f); }
#else
        struct Lanes
        {
            float v[3];
        };
        static Lanes LoadPoint(const glm::vec3& p) { return {{p.x, p.y, p.z}}; }
#endif
        // Verdicts of one search on whole paths (node to root), one per slot.
        struct PathMemo
        {
            static constexpr int Size = 64;
            int node[Size];
            bool meets[Size];
        };
        static float BoxGap(const Bucket& bucket, const Lanes& p);
        static float Gap(const SearchNode& node, const Lanes& p, float queryRadius);
        // The two ways to the same ten keys (distance bits, layout index), nearest first; each
        // returns how many it found. The bucket search gives up (-1) when few bodies qualify.
        int BucketSearch(int self, uint64_t* keys, uint32_t mask) const;
        int WalkSearch(int self, uint64_t* keys, uint32_t mask) const;
        static bool CellInCube(const SearchPointInfo& info, const Lanes& p4, float r);
        bool MeetsPathCubes(int index, const Lanes& p4, float queryRadius, PathMemo& memo) const;
        int BuildBuckets(int begin, int end);

        void Integrate(float dt, glm::vec3& lo, glm::vec3& hi);
        void Build(const glm::vec3& lo, const glm::vec3& hi);
        void LayOut();
        void BuildSearchTree();
        void RefreshNeighbours();
        void RefreshShare();
        void WorkerLoop(uint64_t seen);
        int Search(int self, PhysicsObject** objects, float* distances, uint32_t mask, bool& walkFirst) const;
        void DetectCollisions();
        static PhysicsObject* FindRing(PhysicsObject* pObj);
        static void Link(PhysicsObject* p, PhysicsObject* q);
        static bool IsTracked(const PhysicsObject& obj);
        // Runs last in every step; nothing uses it yet.
        void OnStepEnd(int pass) { (void)pass; }

        int m_objectCount = 0;
        PhysicsObject* m_pFirst = nullptr;
        PhysicsObject* m_pRoot = nullptr;

        // Working arrays of a step, kept between steps. The bodies in the tree in list order
        // (the insertion build works on compact copies of their positions), then the tree in
        // pre-order for the searches.
        int m_trackedCount = 0;
        std::vector<PhysicsObject*> m_tracked;
        std::vector<glm::vec3> m_buildPosition;
        std::vector<glm::vec3> m_buildCellMin;
        std::vector<glm::vec3> m_buildCellMax;
        std::vector<int> m_buildLeft;
        std::vector<int> m_buildRight;
        std::vector<int> m_buildNextInCell;
        std::vector<int> m_buildLastInCell;
        std::vector<SearchNode> m_nodes;
        std::vector<glm::vec3> m_positions;
        std::vector<SearchLinks> m_links;
        std::vector<SearchBody> m_bodies;
        std::vector<int> m_parent;    // layout index of the parent node, -1 for the root
        std::vector<int> m_pathStart; // the node itself, or for a chained body the node it is chained to
        std::vector<float> m_pathReach;
        // Every tracked body has a radius of at least zero: then the root cell holds every position
        // and each cell lies in its parent's, which the quick path test relies on.
        bool m_cellsNest = true;
        std::vector<SearchPoint> m_points;
        std::vector<SearchPointInfo> m_pointInfo;
        std::vector<Bucket> m_buckets;
        int m_bucketCount = 0;
        std::vector<LeafLanes> m_leafLanes;
        int m_leafCount = 0;

        // The worker threads and their hand-over: a new generation starts a share of the searches
        // for each, busy counts the workers whose share is not done yet. Searches are taken in
        // chunks from m_nextChunk.
        std::vector<std::thread> m_workers;
        std::mutex m_workerMutex;
        std::condition_variable m_workerWake;
        std::condition_variable m_workerDone;
        uint64_t m_workerGeneration = 0;
        int m_workersBusy = 0;
        bool m_workerQuit = false;
        std::atomic<int> m_nextChunk{0};
    };
}
