/*
 * Steps a list of bodies in the simplest form: each step integrates every body, builds a kd-tree
 * over the tracked bodies, searches up to ten neighbours for each one, and links overlapping pairs
 * into contact rings. The order inside Update matters, because the searches read the tree and the
 * contact pass reads the search results. Per-step fields are cleared at the start of Update, so
 * the tree, neighbour lists, flags and rings describe only the latest step. A contact ring is a
 * circular list through nextContact, kept by Predecessor, SameRing and Link.
 */
#include "PhysicsReference.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace Zorva::Test::PhysicsReference
{
    bool Tracked(const Body& b)
    {
        // Non-finite coordinates would break the bounds and the tree comparisons, so such bodies
        // are left out.
        return std::isfinite(b.position.x) && std::isfinite(b.position.y) && std::isfinite(b.position.z) &&
               std::isfinite(b.reach);
    }

    void World::Remove(Body* b)
    {
        // Clearing root means a Query made before the next Update finds nothing, rather than
        // walking a tree that still holds the removed body.
        std::erase(list, b);
        root = nullptr;
    }

    void World::Update(float dt)
    {
        // An empty list leaves every field, root included, as it was.
        if (list.empty())
            return;
        glm::vec3 lo(FLT_MAX), hi(-FLT_MAX);
        for (Body* b : list)
        {
            b->collisionFlags = 0;
            b->nextInCell = nullptr;
            b->cellMin = b->cellMax = glm::vec3(0.0f);
            b->left = b->right = nullptr;
            b->nextContact = nullptr;
            // Explicit Euler: velocity is updated first and then used to move the position.
            b->velocity += b->force * b->inverseMass * dt;
            b->previousPosition = b->position;
            b->position += b->velocity * dt;
            // Reach is the Manhattan displacement plus ten radii: a move of (3, 4, 0) with radius
            // 0.5 gives 3 + 4 + 0 + 5 = 12.
            b->reach = std::fabs(b->position.x - b->previousPosition.x) +
                       std::fabs(b->position.y - b->previousPosition.y) +
                       std::fabs(b->position.z - b->previousPosition.z) + b->radius * 10.0f;
            if (!Tracked(*b))
                continue;
            lo = glm::min(lo, b->position - b->radius);
            hi = glm::max(hi, b->position + b->radius);
        }

        // The first tracked body becomes the root, and its cell is the padded bounds of all
        // tracked bodies. When no body is tracked, root stays null and every search returns 0.
        root = nullptr;
        size_t first = 0;
        while (first < list.size() && !Tracked(*list[first]))
            ++first;
        if (first < list.size())
        {
            root = list[first];
            root->cellMin = lo;
            root->cellMax = hi;
            for (size_t i = first + 1; i < list.size(); ++i)
                if (Tracked(*list[i]))
                    Insert(list[i], root, 0);
        }

        for (Body* b : list)
            b->count = Tracked(*b) ? Query(b->position, b->reach, 10, b->objects, b->distances, b->mask) : 0;

        for (Body* p : list)
        {
            for (int i = 0; i < p->count; ++i)
            {
                Body* q = p->objects[i];
                if (q == p || (p->mask & q->mask) == 0)
                    continue;
                const glm::vec3 d = p->position - q->position;
                const float r = p->radius + q->radius;
                // The negated comparison makes a NaN distance count as no contact. Each pair can
                // be seen from both ends; the flags are OR-ed, which makes repeats harmless, and
                // SameRing stops a second link.
                if (!(d.x * d.x + d.y * d.y + d.z * d.z <= r * r))
                    continue;
                p->collisionFlags |= q->category;
                q->collisionFlags |= p->category;
                if (!SameRing(p, q))
                    Link(p, q);
            }
        }
    }

    void World::Insert(Body* b, Body* node, int depth)
    {
        // At depth 50 the body joins the node's nextInCell chain and shares its cell instead of
        // splitting further.
        if (depth == 50)
        {
            Body* last = node;
            while (last->nextInCell != nullptr)
                last = last->nextInCell;
            b->cellMin = node->cellMin;
            b->cellMax = node->cellMax;
            last->nextInCell = b;
            return;
        }
        // The split axis cycles x, y, z. A child's cell is the parent's cell cut at the parent's
        // coordinate: a root at x = 5 over [0, 10] gives a left child the range [0, 5]. Equal
        // coordinates go left.
        const int axis = depth % 3;
        const float c = b->position[axis];
        const float d = node->position[axis];
        if (c <= d)
        {
            if (node->left == nullptr)
            {
                b->cellMin = node->cellMin;
                b->cellMax = node->cellMax;
                b->cellMax[axis] = d;
                node->left = b;
            }
            else
                Insert(b, node->left, depth + 1);
        }
        else if (c > d)
        {
            if (node->right == nullptr)
            {
                b->cellMin = node->cellMin;
                b->cellMax = node->cellMax;
                b->cellMin[axis] = d;
                node->right = b;
            }
            else
                Insert(b, node->right, depth + 1);
        }
    }

    int World::Query(glm::vec3 point, float radius, int maxCount, Body** objects, float* distances, uint32_t mask)
    {
        int found = 0;
        if (root == nullptr)
            return 0;
        // Filters by category and keeps the results sorted by Manhattan distance. When the list is
        // full, a closer body replaces the farthest one, and the bubble sort puts it back in
        // order.
        auto consider = [&](Body* b) {
            if ((mask & b->category) == 0)
                return;
            const float distance = std::fabs(point.x - b->position.x) + std::fabs(point.y - b->position.y) +
                                   std::fabs(point.z - b->position.z);
            if (found < maxCount)
            {
                objects[found] = b;
                distances[found] = distance;
                ++found;
            }
            else if (distances[found - 1] > distance)
            {
                objects[found - 1] = b;
                distances[found - 1] = distance;
            }
            else
                return;
            for (int pass = 0; pass < found; ++pass)
                for (int i = 0; i + 1 < found - pass; ++i)
                    if (distances[i] > distances[i + 1])
                    {
                        std::swap(distances[i], distances[i + 1]);
                        std::swap(objects[i], objects[i + 1]);
                    }
        };
        auto collect = [&](auto& self, Body* node, int depth) -> void {
            if (node == nullptr)
                return;
            // A subtree is pruned when the node's cell, widened by the search radius plus the
            // node's own reach, misses the point on any axis.
            const float r = radius + node->reach;
            for (int axis = 0; axis < 3; ++axis)
                if (!(point[axis] + r > node->cellMin[axis] && node->cellMax[axis] > point[axis] - r))
                    return;
            consider(node);
            if (depth == 50)
            {
                for (Body* b = node->nextInCell; b != nullptr; b = b->nextInCell)
                    consider(b);
                return;
            }
            self(self, node->left, depth + 1);
            self(self, node->right, depth + 1);
        };
        collect(collect, root, 0);

        int count = 0;
        // Keeps only the leading results whose Euclidean distance is within their reach plus the
        // radius. Stepping stops at the first one that fails, so later results are dropped even if
        // they would pass.
        while (count < found)
        {
            const Body* e = objects[count];
            const glm::vec3 d = point - e->position;
            const float r = e->reach + radius;
            if (!(d.x * d.x + d.y * d.y + d.z * d.z <= r * r))
                break;
            ++count;
        }
        return count;
    }

    bool World::SameRing(Body* p, Body* q)
    {
        for (Body* b = p->nextContact; b != nullptr && b != p; b = b->nextContact)
            if (b == q)
                return true;
        return false;
    }

    Body* World::Predecessor(Body* x)
    {
        // Walks x's ring to the body that points back to x. It returns null when x is in no ring,
        // because nextContact is null.
        for (Body* b = x->nextContact; b != nullptr && b != x; b = b->nextContact)
            if (b->nextContact == x)
                return b;
        return nullptr;
    }

    void World::Link(Body* p, Body* q)
    {
        Body* pp = Predecessor(p);
        Body* pq = Predecessor(q);
        // With neither body in a ring, the two form a ring of two. With one in a ring, the other
        // is inserted before it: ring q→a gives a→p→q→a. With both in rings, the two rings are
        // spliced into one: p→x and q→y give x→q→y→p→x.
        if (pp == nullptr && pq == nullptr)
        {
            p->nextContact = q;
            q->nextContact = p;
        }
        else if (pp == nullptr)
        {
            p->nextContact = q;
            pq->nextContact = p;
        }
        else if (pq == nullptr)
        {
            pp->nextContact = q;
            q->nextContact = p;
        }
        else
        {
            pp->nextContact = q;
            pq->nextContact = p;
        }
    }
}
