/*
 * Holds the GLSL text of three vertex and fragment pairs: lit scene surfaces, depth-only drawing
 * and the screen-space overlay. Within a pair, the vertex stage's out variables must match the
 * fragment stage's in variables by name and type, or the program will not link. The lit pair hands
 * over world and light-space positions, so fog and shadows are worked out per pixel. GLSL ES
 * requires the version directive before anything else, so defines such as SEE_THROUGH must be
 * inserted after that line.
 */
#pragma once
// GLSL ES 3.00 sources of the built-in shaders. Internal to the GL renderer.

namespace bl::GlesShaders {

// The flip comes after tiling and offset, so it mirrors the final coordinate: v 0.25 tiled by 2
// and offset by 0.1 gives 0.6, then 0.4 when flipped. The normal leaves here unnormalised, and the
// fragment stage restores its length after interpolation.
inline constexpr const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat4 u_lightViewProj;
uniform mat3 u_normalMat;
uniform vec4 u_mainTexST;
uniform vec4 u_offset;
uniform float u_flipV;
out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shadowPos;
void main() {
    vec4 wp = u_model * vec4(a_pos, 1.0);
    v_worldPos = wp.xyz;
    v_normal = u_normalMat * a_normal;
    vec2 uv = a_uv * u_mainTexST.xy + u_mainTexST.zw + u_offset.xy;
    // Images are uploaded top row first; mesh UVs have v = 0 at the bottom.
    v_uv = u_flipV > 0.5 ? vec2(uv.x, 1.0 - uv.y) : uv;
    v_color = a_color;
    v_shadowPos = u_lightViewProj * wp;
    gl_Position = u_viewProj * wp;
}
)";

// Dither keeps Bayer values from 0.5 up: entry 7 gives 7.5/16 and is dropped, entry 8 gives 8.5/16
// and stays. Shadow taps need linear filtering with depth comparison on the map. With f = 0.25 the
// weights are 1.75 and 1.25 per axis; they sum to 3, hence the division by 9. Points outside the
// map count as lit, and the bias grows up to fourfold at grazing sun. u_toSun must be unit length.
// Emission is added after lighting but before fog, so distance hides glow too; the 0.001 floor
// avoids dividing by zero when fog start equals fog end.
inline constexpr const char* kLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shadowPos;
uniform sampler2D u_mainTex;
uniform sampler2DShadow u_shadowMap;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform vec3 u_toSun;
uniform vec3 u_sunColor;
uniform vec3 u_ambSky;
uniform vec3 u_ambGround;
uniform float u_lit;
uniform float u_receiveShadows;
uniform float u_shadowOn;
uniform float u_shadowStrength;
uniform float u_shadowBias;
uniform vec2 u_shadowTexel;
uniform float u_dither;
uniform vec3 u_camPos;
uniform vec4 u_fog;
uniform vec3 u_fogColor;
out vec4 o_color;

float Bayer4(vec2 p) {
    ivec2 i = ivec2(mod(p, 4.0));
    const float m[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
    return (m[i.x + i.y * 4] + 0.5) / 16.0;
}

float Shadow(vec3 n) {
    vec3 p = v_shadowPos.xyz / v_shadowPos.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float slope = 1.0 - max(dot(n, u_toSun), 0.0);
    float ref = p.z - u_shadowBias * (1.0 + 3.0 * slope);
    // 3x3 bilinear PCF taps one texel apart weigh the 4x4 texels around p by
    // (1-f, 1, 1, f) per axis. The same sum from 4 bilinear taps: each pair of
    // columns/rows is one tap placed between them by its weights (a software
    // rasteriser pays per tap).
    vec2 t = p.xy / u_shadowTexel - 0.5;
    vec2 b = floor(t);
    vec2 f = t - b;
    vec2 wa = 2.0 - f, wb = 1.0 + f;
    vec2 ua = (b - 0.5 + 1.0 / wa) * u_shadowTexel;
    vec2 ub = (b + 1.5 + f / wb) * u_shadowTexel;
    float s = wa.x * wa.y * texture(u_shadowMap, vec3(ua.x, ua.y, ref)) +
              wb.x * wa.y * texture(u_shadowMap, vec3(ub.x, ua.y, ref)) +
              wa.x * wb.y * texture(u_shadowMap, vec3(ua.x, ub.y, ref)) +
              wb.x * wb.y * texture(u_shadowMap, vec3(ub.x, ub.y, ref));
    return s / 9.0;
}

void main() {
    // See-through: drop half the pixels in a fixed screen pattern, so what is behind
    // shows without sorting or blending.
    // Only the SEE_THROUGH build has the discard: a shader that may discard makes a
    // software rasteriser test depth after shading, so every hidden fragment pays the
    // full lighting and shadow cost.
#ifdef SEE_THROUGH
    if (u_dither > 0.5 && Bayer4(gl_FragCoord.xy) < 0.5) discard;
#endif
#ifdef UNTEXTURED
    // Drawn with no texture: the white texel would multiply by one.
    vec4 base = u_color * v_color;
#else
    vec4 base = texture(u_mainTex, v_uv) * u_color * v_color;
#endif
    vec3 col = base.rgb;
    if (u_lit > 0.5) {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        float ndl = max(dot(n, u_toSun), 0.0);
        float sh = 1.0;
        if (u_shadowOn > 0.5 && u_receiveShadows > 0.5 && ndl > 0.0) sh = mix(1.0, Shadow(n), u_shadowStrength);
        vec3 amb = mix(u_ambGround, u_ambSky, n.y * 0.5 + 0.5);
        col = base.rgb * (amb + u_sunColor * ndl * sh);
    }
    col += u_emission;
    if (u_fog.z > 0.5) {
        float d = distance(v_worldPos, u_camPos);
        float f = clamp((d - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
        col = mix(col, u_fogColor, f);
    }
    o_color = vec4(col, base.a);
}
)";

// Takes only the position, at the same location as in the lit vertex shader, so one vertex layout
// can feed both.
inline constexpr const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_pos, 1.0); }
)";

// Writes no colour; depth comes from rasterisation alone, so texture alpha cannot cut holes in
// what is drawn.
inline constexpr const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Maps pixels with y down to clip space with y up: on an 800x600 screen, (400, 150) becomes (0,
// 0.5). Flat outputs take one vertex's value for the whole triangle, so every corner of a shape
// should carry the same a_shape and a_mode.
inline constexpr const char* kOverlayVertex = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec4 a_shape;
layout(location = 5) in float a_mode;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
flat out vec4 v_shape;
flat out float v_mode;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_local = a_local;
    v_shape = a_shape;
    v_mode = a_mode;
    gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// Adding 4 to a mode swaps the texel for white, so 6 draws as an untextured 2. Mode 1 reads red as
// coverage; 2 and 3 cut a rounded box with half size xy, radius z and, if w is above 0, an inner
// border that wide. For half size 50x20 and radius 8, the point (50, 0) gives d = 0 and half
// alpha, the middle of a one-unit soft edge.
inline constexpr const char* kOverlayFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
flat in vec4 v_shape;
flat in float v_mode;
uniform sampler2D u_tex;
out vec4 o_color;
void main() {
    vec4 t = texture(u_tex, v_uv);
    float mode = v_mode;
    // Untextured quads share runs with textured ones; see OverlayBatch.
    if (mode > 3.5) {
        t = vec4(1.0);
        mode -= 4.0;
    }
    if (mode > 0.5 && mode < 1.5) t = vec4(1.0, 1.0, 1.0, t.r);
    vec4 c = v_color * t;
    if (mode > 1.5) {
        vec2 q = abs(v_local) - v_shape.xy + vec2(v_shape.z);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.z;
        if (v_shape.w > 0.0) d = abs(d + v_shape.w * 0.5) - v_shape.w * 0.5;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    if (c.a <= 0.0) discard;
    o_color = c;
}
)";

} // namespace bl::GlesShaders
