#pragma once

// Values as bytes and back, in this machine's byte order, for a format that lists its fields
// once and runs the same list to write and to read. The writer puts every value as it lies in
// memory; the reader checks each value it takes (a range, a finite number) and keeps the first
// failure, after which every read gives zeros. A format adds its own kinds of field by deriving.

#include "FloatParts.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Zorva
{
    // What a field function is handed: read-only when writing, written when reading.
    template <class Archive, class T>
    using ArchiveField = std::conditional_t<Archive::Saving, const T, T>;

    class BinaryWriter
    {
    public:
        static constexpr bool Saving = true;

        explicit BinaryWriter(std::string& out) : m_out(out) {}

        template <typename T>
        void Raw(const T& value)
        {
            char bytes[sizeof(T)];
            std::memcpy(bytes, &value, sizeof(T));
            m_out.append(bytes, sizeof(T));
        }
        void Float(float v) { Raw(v); }

        // The checks that come with a field are the reader's.
        void Require(bool, const char*) {}

        void Put(int32_t v) { Raw(v); }
        void Put(int64_t v) { Raw(v); }
        void Put(uint32_t v) { Raw(v); }
        void Put(uint64_t v) { Raw(v); }
        void Put(float v) { Raw(v); }
        void Put(bool v) { Raw(static_cast<uint8_t>(v ? 1 : 0)); }
        void Put(const glm::vec3& v) { PutFloats(*this, v); }
        void Put(const glm::vec4& v) { PutFloats(*this, v); }
        void Put(const glm::quat& q) { PutFloats(*this, q); }

    private:
        std::string& m_out;
    };

    class BinaryReader
    {
    public:
        static constexpr bool Saving = false;

        // maxMagnitude: the largest number a float field may hold.
        BinaryReader(std::string_view bytes, float maxMagnitude) : m_bytes(bytes), m_maxMagnitude(maxMagnitude) {}

        bool Failed() const { return m_failed; }
        const std::string& Why() const { return m_why; }
        bool AtEnd() const { return m_pos == m_bytes.size(); }
        bool Fail(const std::string& why)
        {
            if (!m_failed)
            {
                m_failed = true;
                m_why = why;
            }
            return false;
        }
        void Require(bool ok, const char* why)
        {
            if (!m_failed && !ok)
                Fail(why);
        }

        template <typename T>
        T Raw()
        {
            T value{};
            if (m_failed)
                return value;
            if (m_bytes.size() - m_pos < sizeof(T))
            {
                Fail("cut short");
                return value;
            }
            std::memcpy(&value, m_bytes.data() + m_pos, sizeof(T));
            m_pos += sizeof(T);
            return value;
        }

        void operator()(int32_t& v) { v = Raw<int32_t>(); }
        void operator()(uint32_t& v) { v = Raw<uint32_t>(); }
        void operator()(uint64_t& v) { v = Raw<uint64_t>(); }
        void operator()(int32_t& v, int32_t min, int32_t max, const char* what) { v = InRange(min, max, what); }
        void operator()(int64_t& v, int64_t min, int64_t max, const char* what) { v = InRange(min, max, what); }
        void operator()(bool& v, const char* what)
        {
            const int byte = Raw<uint8_t>();
            if (byte > 1)
                Fail(std::string(what) + " is out of range");
            v = byte == 1;
        }
        void operator()(float& v, const char* what)
        {
            v = Raw<float>();
            if (!std::isfinite(v) || std::fabs(v) > m_maxMagnitude)
            {
                Fail(std::string(what) + " is not a finite number in range");
                v = 0.0f;
            }
        }
        void operator()(glm::vec3& v, const char* what)
        {
            for (int i = 0; i < 3; ++i)
                (*this)(v[i], what);
        }
        void operator()(glm::vec4& v, const char* what)
        {
            for (int i = 0; i < 4; ++i)
                (*this)(v[i], what);
        }
        void operator()(glm::quat& q, const char* what)
        {
            (*this)(q.x, what);
            (*this)(q.y, what);
            (*this)(q.z, what);
            (*this)(q.w, what);
        }

        template <typename T>
        T InRange(T min, T max, const char* what)
        {
            const T v = Raw<T>();
            if (v < min || v > max)
            {
                Fail(std::string(what) + " is out of range");
                return min;
            }
            return v;
        }

    private:
        std::string_view m_bytes;
        size_t m_pos = 0;
        float m_maxMagnitude;
        bool m_failed = false;
        std::string m_why;
    };
}
