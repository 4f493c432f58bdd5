/*
 * Small structs passed around mostly by value, with the light arithmetic inline here and the
 * longer rotation and matrix work in Math.cpp. Orientation is kept as a Quaternion, made from
 * Euler degrees, and combined with a position and scale into a Matrix4x4 by TRS. Operators return
 * new values, apart from the compound assignments, which change their left side. Nothing here
 * checks its input beyond a few guards against near-zero lengths, so unit-length rotations are the
 * caller's duty.
 */
#pragma once
// Value types shared by every engine module: vectors, rotations, matrices and colours.
// +z is forward, x across, y up; rotations are in degrees at the API, as the game writes them.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qb {

constexpr float kPi = 3.14159265358979323846f;
// Multiply by these on the way into and out of the standard trigonometric functions, which work in
// radians.
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  // Exact comparison of each component with no tolerance, so results that differ by rounding are
  // unequal. The other types here compare the same way.
  constexpr bool operator==(const Vector2&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vector3& operator-=(Vector3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vector3&) const = default;
  // Enough for comparing lengths, as it avoids the square root.
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Below a length of about 1e-6 the result is the zero vector, not a unit one, so callers that
  // need a direction must allow for that.
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-6f ? *this / m : Vector3{};
  }
  // Multiplies component by component, unlike Dot, which sums those products.
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Perpendicular to both inputs, and its sign depends on their order: right x up gives forward
  // (0, 0, 1), while up x right gives back.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  // Does not clamp t, unlike Mathf::Lerp: t = 1.5 goes half the distance beyond b.
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Homogeneous coordinates for Matrix4x4::Multiply. As w defaults to 0, a point needs w = 1 set
// explicitly or translation will not move it.
struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
};

struct Quaternion {
  // Defaults to no rotation; w is the cosine of half the angle, so all zeros would not be a
  // rotation.
  float x = 0, y = 0, z = 0, w = 1;
  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  // Rotation by Euler angles in degrees: about z, then x, then y (the usual engine order).
  static Quaternion Euler(float ex, float ey, float ez);
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  Vector3 eulerAngles() const;  // degrees, each in [0, 360)
  // Applies q first and then this one, which makes the order matter: Euler relies on it when it
  // multiplies y * x * z.
  Quaternion operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  Vector3 operator*(Vector3 v) const;
  // Flipping the vector part reverses the turn. This is the true inverse only at unit length;
  // normalize first if the value may have drifted.
  Quaternion inverse() const { return {-x, -y, -z, w}; }
  Quaternion normalized() const;
  // Compares components, so q and -q are unequal although they turn a vector identically.
  bool operator==(const Quaternion&) const = default;
};

// Column-major 4x4 matrix (m[column*4 + row]), as OpenGL takes it.
struct Matrix4x4 {
  // Starts as the identity. Orthographic and FromViewAxes write only some entries and rely on
  // these defaults for the rest.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  static Matrix4x4 Orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
  // View matrix of an eye at `eye` looking toward `target` (right-handed view space, -z ahead).
  static Matrix4x4 LookAt(Vector3 eye, Vector3 target, Vector3 up);
  // View matrix of an eye at `eye` whose unit axes are `right`, `up` and `forward` (ahead, drawn
  // as -z): the one layout every view matrix of ours shares.
  static Matrix4x4 FromViewAxes(Vector3 right, Vector3 up, Vector3 forward, Vector3 eye);
  // Takes the row first although storage goes by column: at(0, 3) is m[12], the x translation.
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;  // with perspective divide
  Vector3 MultiplyPoint3x4(const Vector3& p) const;  // by reference: see Template.cpp
  Vector3 MultiplyVector(Vector3 v) const;
  Vector4 Multiply(Vector4 v) const;
  Matrix4x4 inverse() const;
};

struct Color {
  // Defaults to opaque white, which leaves another colour unchanged when multiplied with it.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  // From 0xRRGGBB (opaque).
  static constexpr Color Hex(uint32_t rgb, float a = 1) {
    // Each byte is shifted down and scaled to 0..1: 0xFF8000 gives r = 1, g = 128 / 255 = 0.502
    // and b = 0. Bits above the low 24 are ignored; alpha comes only from the argument.
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, a};
  }
  // Tints channel by channel, alpha included, so two half-transparent colours give an alpha of
  // 0.25.
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
};

namespace Mathf {
// Expects lo <= hi; with the bounds swapped the upper bound is applied last and wins.
inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
// Clamps t, so the result stays between a and b whatever t is, up to rounding.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float Abs(float v) { return std::fabs(v); }
// Takes radians, as does Cos, while the rotation functions above take degrees.
inline float Sin(float v) { return std::sin(v); }
inline float Cos(float v) { return std::cos(v); }
// Steps by at most maxDelta and lands exactly on the target: from 0 toward 10 by 3, repeated calls
// give 3, 6, 9, 10.
inline float MoveTowards(float cur, float target, float maxDelta) {
  // Returning the target itself prevents overshooting and then swinging back and forth around it.
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
}  // namespace Mathf

}  // namespace qb
