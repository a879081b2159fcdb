#include "shapes/shape_geometry.h"

#include <algorithm>

namespace {

// Twice the signed area of a, b, c: above 0 when c lies right of a -> b with y downward.
double orient(KX_POINT_F a, KX_POINT_F b, KX_POINT_F c) {
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
           (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

int signOf(double value) { return (value > 0) - (value < 0); }

bool onSegment(KX_POINT_F a, KX_POINT_F b, KX_POINT_F p) {
    if (orient(a, b, p) != 0.0) return false;
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

double signedArea(const KX_POINT_F* points, size_t count) {
    double area = 0;
    for (size_t i = 0, j = count - 1; i < count; j = i++)
        area += static_cast<double>(points[j].x) * points[i].y -
                static_cast<double>(points[i].x) * points[j].y;
    return area;
}

// Inside or on the triangle a, b, c of either orientation.
bool inTriangle(KX_POINT_F a, KX_POINT_F b, KX_POINT_F c, KX_POINT_F p) {
    const int s1 = signOf(orient(a, b, p)), s2 = signOf(orient(b, c, p)),
              s3 = signOf(orient(c, a, p));
    const bool anyPositive = s1 > 0 || s2 > 0 || s3 > 0;
    const bool anyNegative = s1 < 0 || s2 < 0 || s3 < 0;
    return !(anyPositive && anyNegative);
}

}  // namespace

ShapeBounds boundsOf(const KX_POINT_F* points, size_t count) {
    ShapeBounds bounds{points[0].x, points[0].y, points[0].x, points[0].y};
    for (size_t i = 1; i < count; ++i) {
        bounds.left = std::min(bounds.left, points[i].x);
        bounds.right = std::max(bounds.right, points[i].x);
        bounds.top = std::min(bounds.top, points[i].y);
        bounds.bottom = std::max(bounds.bottom, points[i].y);
    }
    return bounds;
}

bool pointInZone(const KX_POINT_F* points, size_t count, KX_POINT_F point) {
    bool inside = false;
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const KX_POINT_F a = points[j], b = points[i];
        if (onSegment(a, b, point)) return true;
        if ((a.y > point.y) == (b.y > point.y)) continue;
        // The edge meets the point's row right of the point, compared without a division: the
        // meeting's x minus the point's has the sign of this product.
        const double right = orient(a, b, point) * (b.y > a.y ? 1.0 : -1.0);
        if (right > 0) inside = !inside;
    }
    return inside;
}

Crossing crossingOf(KX_POINT_F a, KX_POINT_F b, KX_POINT_F from, KX_POINT_F to) {
    const int fromSide = signOf(orient(a, b, from));
    const int toSide = signOf(orient(a, b, to));
    if (fromSide == 0 || toSide == 0 || fromSide == toSide) return Crossing::None;
    const int aSide = signOf(orient(from, to, a));
    const int bSide = signOf(orient(from, to, b));
    if (aSide == 0 || bSide == 0 || aSide == bSide) return Crossing::None;
    return fromSide > 0 ? Crossing::In : Crossing::Out;
}

std::vector<uint32_t> triangulateZone(const KX_POINT_F* points, size_t count) {
    std::vector<uint32_t> triangles;
    if (count < 3) return triangles;
    // The ring in counter-clockwise order as seen on screen: every ear then turns the same way.
    std::vector<uint32_t> ring(count);
    for (size_t i = 0; i < count; ++i) ring[i] = static_cast<uint32_t>(i);
    if (signedArea(points, count) > 0) std::reverse(ring.begin(), ring.end());
    triangles.reserve(3 * (count - 2));
    size_t at = 0, sinceEar = 0;
    while (ring.size() > 3 && sinceEar < ring.size()) {
        const size_t n = ring.size();
        const uint32_t ia = ring[(at + n - 1) % n], ib = ring[at % n], ic = ring[(at + 1) % n];
        const KX_POINT_F a = points[ia], b = points[ib], c = points[ic];
        bool ear = orient(a, b, c) < 0;
        for (size_t k = 0; ear && k < n; ++k) {
            const uint32_t other = ring[k];
            if (other == ia || other == ib || other == ic) continue;
            const KX_POINT_F p = points[other];
            // A vertex on the ear's corners (a repeated point) does not stop it.
            if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y) ||
                (p.x == c.x && p.y == c.y))
                continue;
            ear = !inTriangle(a, b, c, p);
        }
        if (!ear) {
            at = (at + 1) % n;
            ++sinceEar;
            continue;
        }
        triangles.insert(triangles.end(), {ia, ib, ic});
        const size_t clipped = at % n;
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(clipped));
        at = (clipped + n - 2) % (n - 1);  // the vertex before the clipped one, tried again
        sinceEar = 0;
    }
    if (ring.size() == 3 && orient(points[ring[0]], points[ring[1]], points[ring[2]]) != 0)
        triangles.insert(triangles.end(), {ring[0], ring[1], ring[2]});
    return triangles;
}
