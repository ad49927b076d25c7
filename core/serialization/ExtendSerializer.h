/*
 * Writes and reads small vectors and quaternions as bare runs of floats on the shared bit stream.
 * No count, tag or length goes with them, so the reader must call the matching read at the same
 * point in the sequence; a mismatch shifts every value that follows.
 */
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include "core/math/Vector2.h"
#include "core/serialization/Deserializer.h"
#include "core/serialization/Serializer.h"

namespace Velmor::Serialization {

// Vector and rotation forms: their float components in order, x first.
struct ExtendSerializer {
    static void AddVector2(Serializer& s, Vector2 v) {
        s.AddFloat(v.x);
        s.AddFloat(v.y);
    }
    // Takes 96 bits: the fourth float that btVector3 holds for padding is not written.
    static void AddVector3(Serializer& s, const btVector3& v) {
        s.AddFloat(v.x());
        s.AddFloat(v.y());
        s.AddFloat(v.z());
    }
    // Takes 128 bits with w last, the order ReadQuaternion expects; nothing is normalised on
    // either side.
    static void AddQuaternion(Serializer& s, const btQuaternion& q) {
        s.AddFloat(q.x());
        s.AddFloat(q.y());
        s.AddFloat(q.z());
        s.AddFloat(q.w());
    }
};

struct ExtendDeserializer {
    static Vector2 ReadVector2(Deserializer& d) {
        const float x = d.ReadFloat();
        const float y = d.ReadFloat();
        return {x, y};
    }
    static btVector3 ReadVector3(Deserializer& d) {
        const float x = d.ReadFloat();
        const float y = d.ReadFloat();
        const float z = d.ReadFloat();
        return {x, y, z};
    }
    static btQuaternion ReadQuaternion(Deserializer& d) {
        const float x = d.ReadFloat();
        const float y = d.ReadFloat();
        const float z = d.ReadFloat();
        const float w = d.ReadFloat();
        return {x, y, z, w};
    }
};

}  // namespace Velmor::Serialization
