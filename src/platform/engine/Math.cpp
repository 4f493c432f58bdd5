/*
 * Builds rotations and 4x4 matrices and applies them to points and directions. Angles arrive in
 * degrees, become unit quaternions through AngleAxis and Euler, and enter a matrix through TRS;
 * projection and view matrices are then multiplied on its left. Points go through Multiply with w
 * = 1 and directions with w = 0. The functions share no state, but the rotation formulas assume
 * unit quaternions, and near-zero lengths or determinants fall back to a fixed result instead of
 * dividing.
 */
#include "platform/engine/Math.h"

namespace qb {

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
  // q = qy * qx * qz: z first, then x, then y.
  Quaternion qx = AngleAxis(ex, Vector3::right());
  Quaternion qy = AngleAxis(ey, Vector3::up());
  Quaternion qz = AngleAxis(ez, Vector3::forward());
  return (qy * qx * qz).normalized();
}

// A quaternion holds the sine and cosine of half the angle: 90 degrees about up gives h = 45
// degrees and about (0, 0.707, 0, 0.707).
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 a = axis.normalized();
  float h = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quaternion Quaternion::normalized() const {
  float n = std::sqrt(x * x + y * y + z * z + w * w);
  // Too short to carry a direction: no rotation is returned rather than infinities or NaN.
  if (n < 1e-9f) return identity();
  return {x / n, y / n, z / n, w / n};
}

// The product q * v * inverse(q) multiplied out into two cross products. This holds for a unit
// quaternion only; another length would distort the vector as well as turn it.
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

// Brings an angle into [0, 360): fmod keeps the sign, so -450 becomes -90 and then 270.
static float Wrap360(float d) {
  float r = std::fmod(d, 360.0f);
  if (r < 0) r += 360.0f;
  // Adding 360 to a tiny negative remainder can round to 360 itself, and rounding noise just below
  // a full turn would read as 359.9999; both become 0.
  if (r >= 359.9995f) r = 0;
  return r;
}

Vector3 Quaternion::eulerAngles() const {
  // Inverse of Euler(): R = Ry * Rx * Rz.
  Quaternion q = normalized();
  float sinx = 2.0f * (q.w * q.x - q.y * q.z);
  // Rounding can push the value slightly past 1, where asin returns NaN.
  sinx = Mathf::Clamp(sinx, -1.0f, 1.0f);
  float ex = std::asin(sinx);
  float ey, ez;
  // Away from straight up or down, y and z are independent and each comes from its own pair of
  // rotation matrix entries.
  if (std::fabs(sinx) < 0.9999f) {
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  } else {
    // With x near 90 or -90 degrees, y and z turn about the same line and only their combination
    // is known. All of it goes into y and z is set to 0, so the angles may differ from those given
    // to Euler while the rotation is the same.
    ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    ez = 0;
  }
  return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

// Writes the product translation * rotation * scale directly, so a point is scaled first, then
// turned, then moved. Each rotation column is multiplied by its own axis scale; r must be of unit
// length.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  Matrix4x4 out;
  float x = r.x, y = r.y, z = r.z, w = r.w;
  float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
  out.m[0] = (1 - 2 * (yy + zz)) * s.x;
  out.m[1] = (2 * (xy + wz)) * s.x;
  out.m[2] = (2 * (xz - wy)) * s.x;
  out.m[3] = 0;
  out.m[4] = (2 * (xy - wz)) * s.y;
  out.m[5] = (1 - 2 * (xx + zz)) * s.y;
  out.m[6] = (2 * (yz + wx)) * s.y;
  out.m[7] = 0;
  out.m[8] = (2 * (xz + wy)) * s.z;
  out.m[9] = (2 * (yz - wx)) * s.z;
  out.m[10] = (1 - 2 * (xx + yy)) * s.z;
  out.m[11] = 0;
  out.m[12] = t.x;
  out.m[13] = t.y;
  out.m[14] = t.z;
  out.m[15] = 1;
  return out;
}

// Maps view depth -n to -1 and -f to 1 after the divide by w. With n = 1 and f = 3, m[10] is -2
// and m[14] is -3: z = -3 gives (6 - 3) / 3 = 1. Needs n and f to differ and a nonzero aspect.
Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float n, float f) {
  Matrix4x4 o;
  float t = 1.0f / std::tan(fovY * kDeg2Rad * 0.5f);
  // Clears the default identity, whose m[15] = 1 would otherwise be added to w.
  for (float& v : o.m) v = 0;
  o.m[0] = t / aspect;
  o.m[5] = t;
  o.m[10] = (f + n) / (n - f);
  // Makes w equal to -z, the distance ahead of the eye, which the later divide uses to shrink far
  // things.
  o.m[11] = -1;
  o.m[14] = 2 * f * n / (n - f);
  return o;
}

// Maps the box to -1..1 on each axis, with no divide needed: l = 0 and r = 800 give x * 2 / 800 -
// 1. Entries not written keep their identity values, including m[15] = 1.
Matrix4x4 Matrix4x4::Orthographic(float l, float r, float b, float t, float n, float f) {
  Matrix4x4 o;
  o.m[0] = 2 / (r - l);
  o.m[5] = 2 / (t - b);
  o.m[10] = -2 / (f - n);
  o.m[12] = -(r + l) / (r - l);
  o.m[13] = -(t + b) / (t - b);
  o.m[14] = -(f + n) / (f - n);
  return o;
}

// The axes fill the rows, not the columns, which inverts the eye's rotation; this is right only
// while they are unit length and perpendicular.
Matrix4x4 Matrix4x4::FromViewAxes(Vector3 right, Vector3 up, Vector3 forward, Vector3 eye) {
  Matrix4x4 o;
  o.m[0] = right.x;
  o.m[4] = right.y;
  o.m[8] = right.z;
  o.m[1] = up.x;
  o.m[5] = up.y;
  o.m[9] = up.z;
  o.m[2] = -forward.x;
  o.m[6] = -forward.y;
  o.m[10] = -forward.z;
  // Moves the eye to the origin, measured along each axis. The forward term is positive because
  // the axis and the offset are both negated.
  o.m[12] = -Vector3::Dot(right, eye);
  o.m[13] = -Vector3::Dot(up, eye);
  o.m[14] = Vector3::Dot(forward, eye);
  return o;
}

// Target must differ from eye and up must not be parallel to the view direction, or the cross
// product vanishes and the right and up rows become zero.
Matrix4x4 Matrix4x4::LookAt(Vector3 eye, Vector3 target, Vector3 up) {
  Vector3 f = (target - eye).normalized();
  Vector3 s = Vector3::Cross(f, up).normalized();
  // Already unit length, since s and f are perpendicular unit vectors.
  Vector3 u = Vector3::Cross(s, f);
  return FromViewAxes(s, u, f, eye);
}

// Column vectors are used, so a * b applies b first and then a.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

Vector4 Matrix4x4::Multiply(Vector4 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
          m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = Multiply({p.x, p.y, p.z, 1});
  // A w near zero has no finite projected point; the coordinates are then returned undivided.
  float w = std::fabs(r.w) > 1e-9f ? r.w : 1.0f;
  return {r.x / w, r.y / w, r.z / w};
}

// Skips the divide, so it suits matrices whose last row is 0, 0, 0, 1, such as those from TRS.
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
  Vector4 r = Multiply({p.x, p.y, p.z, 1});
  return {r.x, r.y, r.z};
}

// With w = 0 the translation column drops out; rotation and scale still apply, so a unit vector
// may change length.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  Vector4 r = Multiply({v.x, v.y, v.z, 0});
  return {r.x, r.y, r.z};
}

// Fills inv with the transposed cofactors, then divides by the determinant. It works for
// projections too, not just for rigid transforms.
Matrix4x4 Matrix4x4::inverse() const {
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  // Reuses the cofactors just computed, so the determinant costs four more products.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4x4 r;
  // A matrix that cannot be inverted, such as one with a scale of 0 on an axis, yields the
  // identity that r starts as.
  if (std::fabs(det) < 1e-12f) return r;
  det = 1.0f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
  return r;
}

}  // namespace qb
