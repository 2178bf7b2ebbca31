#pragma once

// A literal transcription of the physics step: plain insertion into a kd-tree, a recursive
// pre-order search with bubble-sorted results, rings found by walking them. Slow and obvious on
// purpose: PhysicsEngineTest compares every field the engine's step writes with it.

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace Zorva::Test::PhysicsReference
{
    struct Body
    {
        int id = 0;
        glm::vec3 previousPosition{0.0f};
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        glm::vec3 force{0.0f};
        float radius = 1.0f;
        float inverseMass = 1.0f;
        uint32_t category = 0;
        uint32_t mask = 0xFFFFFFFFu;
        uint32_t collisionFlags = 0;
        Body* nextInCell = nullptr;
        glm::vec3 cellMin{0.0f};
        glm::vec3 cellMax{0.0f};
        Body* left = nullptr;
        Body* right = nullptr;
        int count = 0;
        Body* objects[10] = {};
        float distances[10] = {};
        float reach = 1.0f;
        Body* nextContact = nullptr;
    };

    // A body with a non-finite position or reach takes no part in a step: it stays out of the
    // bounds, the tree and every search, and keeps an empty neighbour list.
    bool Tracked(const Body& b);

    struct World
    {
        std::vector<Body*> list; // head first
        Body* root = nullptr;

        void Remove(Body* b);
        void Update(float dt);
        int Query(glm::vec3 point, float radius, int maxCount, Body** objects, float* distances, uint32_t mask);

        static void Insert(Body* b, Body* node, int depth);
        static bool SameRing(Body* p, Body* q);
        static Body* Predecessor(Body* x);
        static void Link(Body* p, Body* q);
    };
}
