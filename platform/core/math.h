// Small value types shared by the engine and the game: vectors, colours, 2D affine transforms.
#pragma once
#include <cmath>
#include <cstdint>

namespace gp {

struct Vec2 {
    float x = 0, y = 0;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vec3&) const = default;
};

// Colour with components 0..1, as the game code writes tints (r, g, b, a).
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static Color rgba8(int r, int g, int b, int a = 255) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
    uint8_t r8() const { return to8(r); }
    uint8_t g8() const { return to8(g); }
    uint8_t b8() const { return to8(b); }
    uint8_t a8() const { return to8(a); }
    bool operator==(const Color&) const = default;
private:
    static uint8_t to8(float v) { return (uint8_t)std::lround(std::fmin(1.f, std::fmax(0.f, v)) * 255.f); }
};

// 2D affine map p' = M p + t, with M = [a c; b d].
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 applyVec(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverse() const {
        float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Length of the x and y axes after the map (the visible scale).
    float scaleX() const { return std::sqrt(a * a + b * b); }
    float scaleY() const { return std::sqrt(c * c + d * d); }
    float rotationDeg() const { return std::atan2(b, a) * 57.2957795f; }
};

inline constexpr float kPi = 3.14159265358979f;

}  // namespace gp
