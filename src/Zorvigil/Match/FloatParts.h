#pragma once

#include "Zorvigil/Entities/Entity.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Zorva
{
    // The floats of a vector, a rotation and a place in the one order that the snapshot's bytes
    // and the state hash both use. A sink takes them one by one through Float(float).
    template <class Sink>
    void PutFloats(Sink& sink, const glm::vec3& v)
    {
        sink.Float(v.x);
        sink.Float(v.y);
        sink.Float(v.z);
    }

    template <class Sink>
    void PutFloats(Sink& sink, const glm::vec4& v)
    {
        sink.Float(v.x);
        sink.Float(v.y);
        sink.Float(v.z);
        sink.Float(v.w);
    }

    // x, y, z, then w, whatever glm's own order of the four.
    template <class Sink>
    void PutFloats(Sink& sink, const glm::quat& q)
    {
        PutFloats(sink, glm::vec4(q.x, q.y, q.z, q.w));
    }

    template <class Sink>
    void PutFloats(Sink& sink, const Transform& t)
    {
        PutFloats(sink, t.position);
        PutFloats(sink, t.rotation);
        PutFloats(sink, t.scale);
    }
}
