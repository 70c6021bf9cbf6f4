/*
 * Parses the composite values used by the codecs: fixed-length float lists, hex colours and
 * rotations.
 */
#include "engine/scene/Fields.h"

#include <cstdlib>

namespace bl {

// Stops at the first bad element, whose index is added to the error path. Elements before it have
// already been written to `out`, which must have room for n floats.
bool ReadFloats(const Json& j, float* out, int n, LoadContext& ctx, const std::string& path) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        ctx.Error(path, "expected a list of " + std::to_string(n) + " numbers");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            ctx.Error(path + "/" + std::to_string(i), "expected a number");
            return false;
        }
        if (!FitsFloat<float>(j[i])) {
            ctx.Error(path + "/" + std::to_string(i), "number out of range");
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

// Leaves `out` untouched on failure. "#FF8000" gives about (1, 0.502, 0, 1): two digits per
// channel divided by 255, with alpha 1 when it is not written.
bool ParseHexColor(const std::string& text, Vec4& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    auto byte = [&](size_t at) { return std::strtol(text.substr(at, 2).c_str(), nullptr, 16) / 255.0f; };
    out = Vec4(byte(1), byte(3), byte(5), text.size() == 9 ? byte(7) : 1.0f);
    return true;
}

bool FieldCodec<Quat>::Read(Quat& out, const Json& j, LoadContext& ctx, const std::string& path, GameObject&) {
    if (j.is_object() && j.contains("quat")) {
        float q[4];
        if (!ReadFloats(j["quat"], q, 4, ctx, path + "/quat")) return false;
        // The file lists w last but the constructor takes it first. Normalising makes [0, 0, 0, 2]
        // the identity rotation.
        out = glm::normalize(Quat(q[3], q[0], q[1], q[2]));
        return true;
    }
    float e[3];
    if (!ReadFloats(j, e, 3, ctx, path)) return false;
    out = EulerToQuat(Vec3(e[0], e[1], e[2]));
    return true;
}

} // namespace bl
