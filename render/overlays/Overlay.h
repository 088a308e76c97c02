// Overlays: simple textured quads drawn over or into the 3-D scene for tools. Camera-facing lines
// between two world points, camera-facing billboards showing one frame of a texture grid,
// textured planes, and a box made of lines and planes. Each overlay belongs to at most one
// OverlayBatch, which keeps its overlays sorted by a state key (texture, filtering, blending) and
// draws them through one dynamic vertex buffer and one dynamic index buffer, one indexed draw per
// run of overlays sharing a key.
//
// The owner deletes its overlays; a batch that goes first only detaches those still in it.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "core/InternedName.h"
#include "platform/math/Math.h"
#include "render/scene/RenBounds.h"
#include "render/textures/TextureHandle.h"

class OverlayBatch;
class RenIndexBuffer;
class RenVertexBuffer;
struct OverlayDrawRecord;

// The vertex every overlay writes (24 bytes; position, diffuse colour, one coordinate set).
struct OverlayVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(OverlayVertex) == 24);
inline constexpr uint32_t kOverlayFVF = 322;  // position | diffuse | one texture coordinate set

class Overlay {
public:
    // Joins the batch when there is one.
    Overlay(OverlayBatch* batch, const InternedName& key);
    virtual ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // Leaves the batch it is in (if any) and joins the new one (if not null).
    void SetBatch(OverlayBatch* batch);
    OverlayBatch* GetBatch() const { return m_Batch; }
    const InternedName& GetKey() const { return m_Key; }

    // Device state for the run of overlays drawn after it.
    virtual void SetState() = 0;
    // Writes four vertices and six indices when there is room (more than 96 bytes of vertices
    // and 12 of indices left), advancing both cursors and the record; false, writing nothing,
    // when the buffers are full.
    virtual bool WriteGeometry(uint8_t*& vertexCursor, const uint8_t* vertexEnd, uint8_t*& indexCursor,
                               const uint8_t* indexEnd, OverlayDrawRecord& record) = 0;

    // The quad's four corners: the indices b, b+1, b+2, b+1, b+3, b+2 with b the record's next
    // vertex.
    static bool WriteQuad(const OverlayVertex (&vertices)[4], uint8_t*& vertexCursor, const uint8_t* vertexEnd,
                          uint8_t*& indexCursor, const uint8_t* indexEnd, OverlayDrawRecord& record);

private:
    friend class OverlayBatch;
    OverlayBatch* m_Batch = nullptr;
    InternedName m_Key;
};

// A textured overlay drawn with point minification and clamped coordinates, or with linear
// filtering and wrapped coordinates; additive ones add their colour to the picture.
class OverlayTexturedUnFiltered : public Overlay {
public:
    OverlayTexturedUnFiltered(OverlayBatch* batch, const TextureHandle& texture, bool additive);
    void SetState() override;
    const TextureHandle& GetTexture() const { return m_Texture; }
    bool IsAdditive() const { return m_Additive != 0; }

protected:
    TextureHandle m_Texture;
    uint8_t m_Additive;
};

class OverlayTexturedFiltered : public Overlay {
public:
    OverlayTexturedFiltered(OverlayBatch* batch, const TextureHandle& texture, bool additive);
    void SetState() override;
    const TextureHandle& GetTexture() const { return m_Texture; }
    bool IsAdditive() const { return m_Additive != 0; }

protected:
    TextureHandle m_Texture;
    uint8_t m_Additive;
};

// A texture divided into uCount x vCount frames.
struct OverlayTextureGrid {
    uint32_t uCount = 1;
    uint32_t vCount = 1;
    TextureHandle texture;
};

// One frame of a texture grid, as the texture coordinates of its four corners.
class OverlayBaseTextureArray {
public:
    // A grid of 0 columns or rows is refused: it is taken as one column or row.
    explicit OverlayBaseTextureArray(const OverlayTextureGrid& grid);
    // Frames count across the rows of the grid.
    void SetFrame(uint32_t frame);
    uint32_t GetFrame() const { return m_Frame; }
    float GetULeft() const { return m_Corners[0]; }
    float GetVTop() const { return m_Corners[1]; }
    float GetURight() const { return m_Corners[4]; }
    float GetVBottom() const { return m_Corners[3]; }

protected:
    // (uLeft, vTop), (uLeft, vBottom), (uRight, vTop), (uRight, vBottom).
    float m_Corners[8] = {};
    uint32_t m_Frame = 0;
    uint32_t m_UCount = 1;
    uint32_t m_VCount = 1;
    TextureHandle m_GridTexture;
};

class OverlayTextureArray : public OverlayBaseTextureArray, public OverlayTexturedUnFiltered {
public:
    OverlayTextureArray(OverlayBatch* batch, const OverlayTextureGrid& grid, uint32_t frame, bool additive);
};

class OverlayTextureArrayFiltered : public OverlayBaseTextureArray, public OverlayTexturedFiltered {
public:
    OverlayTextureArrayFiltered(OverlayBatch* batch, const OverlayTextureGrid& grid, uint32_t frame, bool additive);
};

// A camera-facing billboard at a world point. A fixed-size one keeps its size in pixels.
class Overlay3DTextureArray : public OverlayTextureArray {
public:
    // halfWidth = size / 2, halfHeight = size / 2 x aspect.
    Overlay3DTextureArray(OverlayBatch* batch, const OverlayTextureGrid& grid, uint32_t frame, uint32_t colour,
                          float x, float y, float z, float size, float aspect, bool fixedSize, bool additive);
    bool WriteGeometry(uint8_t*& vertexCursor, const uint8_t* vertexEnd, uint8_t*& indexCursor,
                       const uint8_t* indexEnd, OverlayDrawRecord& record) override;

    void SetPosition(const Vec3& position) { m_Position = position; }
    void SetColour(uint32_t colour) { m_Colour = colour; }
    float GetHalfWidth() const { return m_HalfWidth; }
    float GetHalfHeight() const { return m_HalfHeight; }

private:
    uint32_t m_Colour;
    Vec3 m_Position;
    float m_HalfWidth;
    float m_HalfHeight;
    uint8_t m_FixedSize;
};

// A textured parallelogram: centre +- axisU +- axisV, the texture repeated `repeat` times.
class OverlayTexturePlane : public OverlayTexturedFiltered {
public:
    OverlayTexturePlane(OverlayBatch* batch, const TextureHandle& texture, uint32_t colour, float cx, float cy,
                        float cz, float ux, float uy, float uz, float vx, float vy, float vz, float repeat);
    // A square of side `size` facing along the normal. A normal whose three components are
    // equal (for which the usual auxiliary axis is zero) takes another axis.
    OverlayTexturePlane(OverlayBatch* batch, const TextureHandle& texture, uint32_t colour, float cx, float cy,
                        float cz, float nx, float ny, float nz, float size, float repeat);
    bool WriteGeometry(uint8_t*& vertexCursor, const uint8_t* vertexEnd, uint8_t*& indexCursor,
                       const uint8_t* indexEnd, OverlayDrawRecord& record) override;

    void SetColour(uint32_t colour) { m_Colour = colour; }
    void SetCentre(const Vec3& centre) { m_Centre = centre; }
    void SetAxisU(const Vec3& axis) { m_AxisU = axis; }
    void SetAxisV(const Vec3& axis) { m_AxisV = axis; }
    uint32_t GetColour() const { return m_Colour; }
    const Vec3& GetCentre() const { return m_Centre; }
    const Vec3& GetAxisU() const { return m_AxisU; }
    const Vec3& GetAxisV() const { return m_AxisV; }

private:
    uint32_t m_Colour;
    float m_Repeat;
    Vec3 m_Centre;
    Vec3 m_AxisU;
    Vec3 m_AxisV;
};

// A camera-facing strip between two world points, its colour blended from end to end. A
// fixed-width one keeps its width in pixels.
class Overlay3DLine : public OverlayTexturedFiltered {
public:
    Overlay3DLine(OverlayBatch* batch, float sx, float sy, float sz, float ex, float ey, float ez, float width,
                  uint32_t colour, bool fixedWidth);
    bool WriteGeometry(uint8_t*& vertexCursor, const uint8_t* vertexEnd, uint8_t*& indexCursor,
                       const uint8_t* indexEnd, OverlayDrawRecord& record) override;

    // Inline: a dashed box sets sixty lines at a time, and the call cost as much as the rest.
    void SetEnds(const Vec3& start, const Vec3& end) {
        m_Start = start;
        m_End = end;
        m_Direction = Vec3Normalize(end - start);
    }
    void SetStartColour(uint32_t colour) { m_StartColour = colour; }
    void SetEndColour(uint32_t colour) { m_EndColour = colour; }
    void SetColour(uint32_t colour) { m_StartColour = m_EndColour = colour; }
    void SetWidth(float width) { m_Width = width; }
    const Vec3& GetStart() const { return m_Start; }
    const Vec3& GetEnd() const { return m_End; }
    const Vec3& GetDirection() const { return m_Direction; }
    uint32_t GetStartColour() const { return m_StartColour; }
    uint32_t GetEndColour() const { return m_EndColour; }
    float GetWidth() const { return m_Width; }

private:
    Vec3 m_Start;
    Vec3 m_End;
    Vec3 m_Direction;
    uint32_t m_StartColour;
    uint32_t m_EndColour;
    float m_Width;
    uint8_t m_FixedWidth;
};

// A box drawn as its twelve edges and six faces.
class OverlayBox {
public:
    OverlayBox(const RenBounds& box, OverlayBatch* batch, uint32_t colour, float lineWidth);
    ~OverlayBox();
    OverlayBox(const OverlayBox&) = delete;
    OverlayBox& operator=(const OverlayBox&) = delete;

    // Places the lines on the box's edges and the planes on its faces.
    void Update(const RenBounds& box);
    void SetColour(uint32_t colour);
    void SetFaceColour(uint32_t colour);
    void SetLineWidth(float width);
    // Takes the faces out of their batch and puts the edges into the given one.
    void ShowEdges(OverlayBatch* batch);

    Overlay3DLine& GetEdge(size_t i) { return *m_Lines[i]; }
    OverlayTexturePlane& GetFace(size_t i) { return *m_Planes[i]; }

private:
    std::unique_ptr<TextureHandle> m_Texture;
    std::unique_ptr<Overlay3DLine> m_Lines[12];
    std::unique_ptr<OverlayTexturePlane> m_Planes[6];
};

struct OverlayDrawRecord {
    Overlay* firstOverlay = nullptr;
    uint32_t baseVertexIndex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;
    uint32_t triangleCount = 0;
};

class OverlayBatch {
public:
    static constexpr uint32_t kVertexCount = 1024;
    static constexpr uint32_t kIndexCount = 1536;

    OverlayBatch();
    ~OverlayBatch();
    OverlayBatch(const OverlayBatch&) = delete;
    OverlayBatch& operator=(const OverlayBatch&) = delete;

    // Draws every overlay from the current camera, depth-tested when zEnable.
    void Draw(bool zEnable);
    // Detaches every overlay still in the batch (they live on, in no batch) and gives the
    // buffers back. The destructor calls it.
    void Release();

    size_t GetOverlayCount() const { return m_Overlays.size(); }
    // Draw calls of the last Draw.
    uint32_t GetLastDrawCount() const { return m_LastDrawCount; }

private:
    friend class Overlay;
    // Overlays sharing a key are adjacent: by key, then by object.
    struct Order {
        bool operator()(const Overlay* a, const Overlay* b) const {
            if (a->GetKey() != b->GetKey()) return a->GetKey() < b->GetKey();
            return std::less<const Overlay*>()(a, b);
        }
    };
    using Set = std::set<Overlay*, Order>;

    void Insert(Overlay* overlay) { m_Overlays.insert(overlay); }
    void Remove(Overlay* overlay) { m_Overlays.erase(overlay); }
    // Writes overlays from `position` (walking towards the set's front) until the buffers are
    // full; false when the buffers could not be locked.
    bool Fill(Set::reverse_iterator& position);
    void Flush();

    Set m_Overlays;
    std::vector<OverlayDrawRecord> m_DrawRecords;
    std::unique_ptr<RenVertexBuffer> m_VertexBuffer;
    std::unique_ptr<RenIndexBuffer> m_IndexBuffer;
    uint32_t m_LastDrawCount = 0;
};
