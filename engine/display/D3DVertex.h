#pragma once
// Vertex lists of the Direct3D drawing and the polygon clipper
// (Sutherland–Hodgman, one axis-aligned bound at a time) that trims polygons
// to a clip rectangle and textured polygons to one texture piece.
#include "engine/images/Color.h"
#include "platform/d3d.h"

#include <cstdint>

namespace Vivra {

class D3DInterface;

// Vertices with room for 100 inside the object; more move to the heap, the
// capacity doubling.
class D3DVertexList {
public:
    static constexpr int32_t kInlineCapacity = 100;

    D3DVertexList() = default;
    D3DVertexList(const D3DVertexList&) = delete;
    D3DVertexList& operator=(const D3DVertexList&) = delete;
    ~D3DVertexList() { delete[] m_heap; }

    void Reserve(int32_t count);
    void Add(const platform::D3DTLVERTEX& vertex);
    void Clear() { m_count = 0; }
    // Replaces the contents with other's.
    void CopyFrom(const D3DVertexList& other);

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    bool OnHeap() const { return m_heap != nullptr; }
    platform::D3DTLVERTEX* Data() { return m_data; }
    const platform::D3DTLVERTEX* Data() const { return m_data; }
    platform::D3DTLVERTEX& operator[](int32_t i) { return m_data[i]; }
    const platform::D3DTLVERTEX& operator[](int32_t i) const { return m_data[i]; }

private:
    platform::D3DTLVERTEX m_inline[kInlineCapacity];
    platform::D3DTLVERTEX* m_heap = nullptr;
    platform::D3DTLVERTEX* m_data = m_inline;
    int32_t m_count = 0;
    int32_t m_capacity = kInlineCapacity;
};

// Component of a vertex: 0 x, 1 y, 2 z, 3 u, 4 v; any other index 0.
float D3DVertexComponent(const platform::D3DTLVERTEX& vertex, int32_t index);
// a + (b − a) × t for x, y, u and v; when the colours differ, each channel
// likewise, truncated; z, rhw and specular stay a's.
platform::D3DTLVERTEX InterpolateD3DVertex(const platform::D3DTLVERTEX& a, const platform::D3DTLVERTEX& b, float t);
// One clip stage, appending to output: keeps component ≥ bound (Min) or
// component < bound (Max, so a vertex on the bound is outside). Fewer than
// two input vertices give nothing.
void ClipPolygonToMin(int32_t component, float bound, const D3DVertexList& input, D3DVertexList& output);
void ClipPolygonToMax(int32_t component, float bound, const D3DVertexList& input, D3DVertexList& output);
// The polygon clipped to the rectangle and drawn as a fan when three or more
// vertices remain.
void DrawClippedPolygon(D3DInterface& d3d, const D3DVertexList& polygon, const IntRect& clip);
// In place: 0 ≤ u < 1 and 0 ≤ v < 1.
void ClipPolygonToUnitUV(D3DVertexList& polygon);

} // namespace Vivra
