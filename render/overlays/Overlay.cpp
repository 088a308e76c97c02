/*
 * Gathers quads, lines and box outlines into one pair of dynamic buffers and draws them in the
 * current camera's view. An overlay registers with a batch under a key; the batch walks its set,
 * lets overlays append at shared write cursors, and joins neighbours of equal key into one draw
 * record. Draw alternates Fill, which locks and writes the buffers, with Flush, which unlocks them
 * and issues the records, until the set is used up. Billboards and lines turn to the camera while
 * being written, so camera and viewport must be set before Draw.
 */
#include "render/overlays/Overlay.h"

#include <cstring>

#include "platform/gfx/GfxTypes.h"
#include "render/device/RenBuffers.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenCamera.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenTextureResource.h"

namespace {

// Null while there is no render device; callers check for it.
gfx::Device* Device() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

// Changes ASCII letters only, whatever the locale, so that texture names differing only in case
// give one key and can share a draw.
std::string UpperCase(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The key stands for everything SetState sets, because overlays with equal keys are drawn with the
// state of the first. A filtered additive overlay whose texture is named "line.dds" gets
// "OverlayTexturedFiltered_LINE.DDS_Additive".
InternedName TexturedKey(const char* prefix, const TextureHandle& texture, bool additive) {
    return InternedName(std::string(prefix) + UpperCase(texture.GetName()) + (additive ? "_Additive" : ""));
}

void SetTexturedState(RenStateBlock& block, const TextureHandle& texture, bool additive) {
    // Applied first, so that the texture and the additive blend set below are not overwritten by
    // the block.
    block.Apply();
    gfx::Device* device = Device();
    if (!device) return;
    // A texture that did not load sets nothing: the stage keeps what it had.
    if (texture.GetTexture()) device->SetTexture(0, texture.GetDeviceTexture());
    if (additive) {
        const RenStateRender& blend = OverlayAdditiveState();
        device->SetRenderState(blend.GetState(), blend.GetValue());
    }
}

// What the current camera and view give the camera-facing overlays.
struct CameraFrame {
    // The defaults stand when there is no current camera: axes along the world's, and a view of
    // one pixel.
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
    Vec3 look{0, 0, 1};
    Vec3 position{};
    Matrix44 projection;
    float width = 1.0f;   // pixels of the current view
    float height = 1.0f;
    bool orthographic = false;

    // A world vector attached at distance d, rescaled so that its length counts in pixels.
    Vec3 Rescale(const Vec3& s, float d) const {
        const float p11 = projection.m[0][0];
        const float p22 = projection.m[1][1];
        // width * p11 / 2 is the number of pixels per world unit. With a width of 800 and p11 =
        // 0.01 that is 4, so a vector of length 8 along the right axis becomes 2 units, which
        // cover 8 pixels. Distance plays no part here.
        if (orthographic)
            return right * (Vec3Dot(right, s) / (width * p11 * 0.5f)) + up * (Vec3Dot(up, s) / (height * p22 * 0.5f));
        const Vec3 v = right * (Vec3Dot(right, s) / (width * p11 * 0.0625f)) +
                       up * (Vec3Dot(up, s) / (height * p22 * 0.0625f));
        // For a left-handed perspective projection with depth 0 to 1 the negated quotient is the
        // near plane's distance. The factor d makes the vector grow with distance just as
        // perspective shrinks it, so its size on screen stays constant.
        return v * (d * -(projection.m[3][2] / projection.m[2][2]));
    }
};

CameraFrame CurrentFrame() {
    CameraFrame frame;
    if (const RenCamera* camera = RenCamera::Current()) {
        const Matrix44& view = camera->GetView();
        // The columns of the view matrix's rotation are the camera's axes in world space.
        frame.right = {view.m[0][0], view.m[1][0], view.m[2][0]};
        frame.up = {view.m[0][1], view.m[1][1], view.m[2][1]};
        frame.look = {view.m[0][2], view.m[1][2], view.m[2][2]};
        frame.position = camera->GetPosition();
        frame.projection = camera->GetProjection();
    }
    // This element is 1 in an orthographic projection and 0 in a perspective one.
    frame.orthographic = frame.projection.m[3][3] == 1.0f;
    // The view's size in pixels: the device's viewport, which the view has set.
    gfx::Viewport viewport;
    if (gfx::Device* device = Device(); device && device->GetViewport(viewport) == gfx::kOk) {
        // A zero size keeps the default of 1, because Rescale divides by it.
        if (viewport.width) frame.width = static_cast<float>(viewport.width);
        if (viewport.height) frame.height = static_cast<float>(viewport.height);
    }
    return frame;
}

OverlayVertex Vertex(const Vec3& p, uint32_t colour, float u, float v) { return {p.x, p.y, p.z, colour, u, v}; }

}  // namespace

// ---- Overlay --------------------------------------------------------------------------------------

Overlay::Overlay(OverlayBatch* batch, const InternedName& key) : m_Key(key) { SetBatch(batch); }

// Leaves the batch, which holds plain pointers and would otherwise keep one to a destroyed
// overlay.
Overlay::~Overlay() { SetBatch(nullptr); }

// Moves the overlay between batches; null takes it out of drawing. The constructor and destructor
// of Overlay call this while the derived part does not exist, so Insert and Remove must not rely
// on the overlay's virtual methods.
void Overlay::SetBatch(OverlayBatch* batch) {
    if (m_Batch) m_Batch->Remove(this);
    m_Batch = batch;
    if (m_Batch) m_Batch->Insert(this);
}

// Appends one quad at the cursors and counts it in the record. The vertices come as two pairs, 0-1
// and 2-3, giving the triangles 0-1-2 and 1-3-2. On false nothing has changed, so the same overlay
// can be written again into the next fill.
bool Overlay::WriteQuad(const OverlayVertex (&vertices)[4], uint8_t*& vertexCursor, const uint8_t* vertexEnd,
                        uint8_t*& indexCursor, const uint8_t* indexEnd, OverlayDrawRecord& record) {
    // 96 bytes are four vertices of 24, and 12 bytes are six 16-bit indices. The comparison is
    // strict: a quad that would end exactly at the buffer's end is refused too.
    if (!(vertexCursor + 96 < vertexEnd) || !(indexCursor + 12 < indexEnd)) return false;
    std::memcpy(vertexCursor, vertices, sizeof vertices);
    // Indices count from the start of the buffer, as Flush draws with a base vertex of 0. A record
    // with firstVertex 8 and vertexCount 4 gives b = 12 and the indices 12, 13, 14, 13, 15, 14.
    // The 16-bit cast needs a buffer of no more than 65536 vertices.
    const auto b = static_cast<uint16_t>(record.firstVertex + record.vertexCount);
    const uint16_t indices[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                 static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 3),
                                 static_cast<uint16_t>(b + 2)};
    std::memcpy(indexCursor, indices, sizeof indices);
    vertexCursor += sizeof vertices;
    indexCursor += sizeof indices;
    record.vertexCount += 4;
    record.triangleCount += 2;
    return true;
}

// ---- Textured overlays ------------------------------------------------------------------------------

OverlayTexturedUnFiltered::OverlayTexturedUnFiltered(OverlayBatch* batch, const TextureHandle& texture,
                                                     bool additive)
    : Overlay(batch, TexturedKey("OverlayTexturedUnFiltered_", texture, additive)),
      m_Texture(texture),
      m_Additive(additive) {}

void OverlayTexturedUnFiltered::SetState() { SetTexturedState(OverlayUnfilteredStateBlock(), m_Texture, m_Additive); }

OverlayTexturedFiltered::OverlayTexturedFiltered(OverlayBatch* batch, const TextureHandle& texture, bool additive)
    : Overlay(batch, TexturedKey("OverlayTexturedFiltered_", texture, additive)),
      m_Texture(texture),
      m_Additive(additive) {}

void OverlayTexturedFiltered::SetState() { SetTexturedState(OverlayFilteredStateBlock(), m_Texture, m_Additive); }

// ---- Texture grids ----------------------------------------------------------------------------------

OverlayBaseTextureArray::OverlayBaseTextureArray(const OverlayTextureGrid& grid)
    : m_UCount(grid.uCount ? grid.uCount : 1), m_VCount(grid.vCount ? grid.vCount : 1), m_GridTexture(grid.texture) {}

void OverlayBaseTextureArray::SetFrame(uint32_t frame) {
    m_Frame = frame;
    const uint32_t column = frame % m_VCount;
    const uint32_t row = frame / m_VCount;
    const float uLeft = static_cast<float>(column) / static_cast<float>(m_UCount);
    const float vTop = static_cast<float>(row) / static_cast<float>(m_VCount);
    const float uRight = uLeft + 1.0f / static_cast<float>(m_UCount);
    const float vBottom = vTop + 1.0f / static_cast<float>(m_VCount);
    // Four (u, v) pairs: left top, left bottom, right top, right bottom. WriteGeometry of the 3D
    // array picks its edges from this order by index.
    const float corners[8] = {uLeft, vTop, uLeft, vBottom, uRight, vTop, uRight, vBottom};
    std::memcpy(m_Corners, corners, sizeof corners);
}

OverlayTextureArray::OverlayTextureArray(OverlayBatch* batch, const OverlayTextureGrid& grid, uint32_t frame,
                                         bool additive)
    : OverlayBaseTextureArray(grid), OverlayTexturedUnFiltered(batch, grid.texture, additive) {
    SetFrame(frame);
}

OverlayTextureArrayFiltered::OverlayTextureArrayFiltered(OverlayBatch* batch, const OverlayTextureGrid& grid,
                                                         uint32_t frame, bool additive)
    : OverlayBaseTextureArray(grid), OverlayTexturedFiltered(batch, grid.texture, additive) {
    SetFrame(frame);
}

// The size is the full width and the aspect is height over width: size 2 with aspect 0.5 gives
// half extents of 1 and 0.5.
Overlay3DTextureArray::Overlay3DTextureArray(OverlayBatch* batch, const OverlayTextureGrid& grid, uint32_t frame,
                                             uint32_t colour, float x, float y, float z, float size, float aspect,
                                             bool fixedSize, bool additive)
    : OverlayTextureArray(batch, grid, frame, additive),
      m_Colour(colour),
      m_Position{x, y, z},
      m_HalfWidth(size * 0.5f),
      m_HalfHeight(size * 0.5f * aspect),
      m_FixedSize(fixedSize) {}

// Builds the quad from the camera's right and up axes on each call, so it faces the view without
// any update of the overlay itself.
bool Overlay3DTextureArray::WriteGeometry(uint8_t*& vertexCursor, const uint8_t* vertexEnd, uint8_t*& indexCursor,
                                          const uint8_t* indexEnd, OverlayDrawRecord& record) {
    const CameraFrame frame = CurrentFrame();
    Vec3 r = frame.right * m_HalfWidth;
    Vec3 u = frame.up * m_HalfHeight;
    if (m_FixedSize) {
        // Both half axes use the distance of the centre, so the quad keeps its shape when
        // rescaled.
        const float d = Vec3Length(m_Position - frame.position);
        r = frame.Rescale(r, d);
        u = frame.Rescale(u, d);
    }
    const float uLeft = m_Corners[0], vTop = m_Corners[1], uRight = m_Corners[4], vBottom = m_Corners[3];
    const OverlayVertex vertices[4] = {
        Vertex(m_Position + u - r, m_Colour, uLeft, vTop), Vertex(m_Position - u - r, m_Colour, uLeft, vBottom),
        Vertex(m_Position + u + r, m_Colour, uRight, vTop), Vertex(m_Position - u + r, m_Colour, uRight, vBottom)};
    return WriteQuad(vertices, vertexCursor, vertexEnd, indexCursor, indexEnd, record);
}

// ---- Planes ---------------------------------------------------------------------------------------

OverlayTexturePlane::OverlayTexturePlane(OverlayBatch* batch, const TextureHandle& texture, uint32_t colour,
                                         float cx, float cy, float cz, float ux, float uy, float uz, float vx,
                                         float vy, float vz, float repeat)
    : OverlayTexturedFiltered(batch, texture, false),
      m_Colour(colour),
      m_Repeat(repeat),
      m_Centre{cx, cy, cz},
      m_AxisU{ux, uy, uz},
      m_AxisV{vx, vy, vz} {}

// Builds a square of side `size` across the normal. The normal need not be of unit length, as both
// axes are normalised before scaling.
OverlayTexturePlane::OverlayTexturePlane(OverlayBatch* batch, const TextureHandle& texture, uint32_t colour,
                                         float cx, float cy, float cz, float nx, float ny, float nz, float size,
                                         float repeat)
    : OverlayTexturedFiltered(batch, texture, false), m_Colour(colour), m_Repeat(repeat), m_Centre{cx, cy, cz} {
    const Vec3 n{nx, ny, nz};
    // This vector is perpendicular to n for any n, as its dot product with n cancels term by term.
    // For n = (0, 0, 1) it is (1, 0, 0) and axisV becomes (0, 1, 0); with size 4 the stored axes
    // are (2, 0, 0) and (0, 2, 0).
    Vec3 axisU{nz * nz - nx * ny, nx * nx - ny * nz, ny * ny - nx * nz};
    // The auxiliary axis vanishes when the components are equal: any axis across n serves.
    if (Vec3LengthSq(axisU) == 0.0f) {
        // For n = (1, 1, 1) this gives (0, 1, -1).
        axisU = Vec3Cross(n, Vec3{1, 0, 0});
        if (Vec3LengthSq(axisU) == 0.0f) axisU = Vec3Cross(n, Vec3{0, 1, 0});
    }
    const Vec3 axisV = Vec3Cross(n, axisU);
    m_AxisU = Vec3Normalize(axisU) * (size * 0.5f);
    m_AxisV = Vec3Normalize(axisV) * (size * 0.5f);
}

bool OverlayTexturePlane::WriteGeometry(uint8_t*& vertexCursor, const uint8_t* vertexEnd, uint8_t*& indexCursor,
                                        const uint8_t* indexEnd, OverlayDrawRecord& record) {
    // The axes are half extents, so the corners lie at the centre plus or minus both. Texture u
    // grows along m_AxisV and v against m_AxisU, each from 0 to m_Repeat; a repeat of 3 tiles the
    // picture three times each way where the sampler wraps.
    const OverlayVertex vertices[4] = {Vertex(m_Centre + m_AxisU - m_AxisV, m_Colour, 0, 0),
                                       Vertex(m_Centre - m_AxisU - m_AxisV, m_Colour, 0, m_Repeat),
                                       Vertex(m_Centre + m_AxisU + m_AxisV, m_Colour, m_Repeat, 0),
                                       Vertex(m_Centre - m_AxisU + m_AxisV, m_Colour, m_Repeat, m_Repeat)};
    return WriteQuad(vertices, vertexCursor, vertexEnd, indexCursor, indexEnd, record);
}

// ---- Lines ----------------------------------------------------------------------------------------

Overlay3DLine::Overlay3DLine(OverlayBatch* batch, float sx, float sy, float sz, float ex, float ey, float ez,
                             float width, uint32_t colour, bool fixedWidth)
    : OverlayTexturedFiltered(batch, TextureHandle("line.dds", TextureHandle::kFullSize), false),
      m_StartColour(colour),
      m_EndColour(colour),
      m_Width(width),
      m_FixedWidth(fixedWidth) {
    SetEnds({sx, sy, sz}, {ex, ey, ez});
}

// Draws the line as a flat ribbon turned to the camera, its texture running along the line in u
// and across it in v.
bool Overlay3DLine::WriteGeometry(uint8_t*& vertexCursor, const uint8_t* vertexEnd, uint8_t*& indexCursor,
                                  const uint8_t* indexEnd, OverlayDrawRecord& record) {
    const CameraFrame frame = CurrentFrame();
    // Across the line and the view: zero for a line seen end-on, which then collapses.
    const Vec3 side = Vec3Normalize(Vec3Cross(m_Direction, frame.look));
    Vec3 sideStart = side;
    Vec3 sideEnd = side;
    if (m_FixedWidth) {
        // Each end is scaled by its own distance, so under perspective the ribbon is wider in the
        // world at its far end and looks equally wide on screen. An orthographic view ignores
        // distance, so one result serves both ends.
        sideStart = frame.Rescale(side, Vec3Length(m_Start - frame.position));
        sideEnd = frame.orthographic ? sideStart : frame.Rescale(side, Vec3Length(m_End - frame.position));
    }
    // The ribbon reaches k to either side of the line, six times m_Width in all: a width of 2
    // gives k = 6 and 12 across.
    const float k = m_Width * 3.0f;
    const OverlayVertex vertices[4] = {
        Vertex(m_Start + sideStart * k, m_StartColour, 0, 1), Vertex(m_Start - sideStart * k, m_StartColour, 0, 0),
        Vertex(m_End + sideEnd * k, m_EndColour, 1, 1), Vertex(m_End - sideEnd * k, m_EndColour, 1, 0)};
    return WriteQuad(vertices, vertexCursor, vertexEnd, indexCursor, indexEnd, record);
}

// ---- Box ------------------------------------------------------------------------------------------

OverlayBox::OverlayBox(const RenBounds& box, OverlayBatch* batch, uint32_t colour, float lineWidth)
    : m_Texture(std::make_unique<TextureHandle>("NoTexture.tga", TextureHandle::kFullSize)) {
    // Lines and planes start with no extent and join the batch at once; Update below gives them
    // their places. The lines have a fixed width, so zooming does not thicken them.
    for (auto& line : m_Lines) line = std::make_unique<Overlay3DLine>(batch, 0, 0, 0, 0, 0, 0, lineWidth, colour, true);
    for (auto& plane : m_Planes)
        plane = std::make_unique<OverlayTexturePlane>(batch, *m_Texture, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f);
    Update(box);
}

// The lines and planes go first: they hold copies of the texture handle.
OverlayBox::~OverlayBox() {
    for (auto& line : m_Lines) line.reset();
    for (auto& plane : m_Planes) plane.reset();
    m_Texture.reset();
}

void OverlayBox::Update(const RenBounds& box) {
    const Vec3 lo = box.minimum;
    const Vec3 hi = box.maximum;
    // Each bit of the number picks the high side of one axis: 1 for x, 2 for y, 4 for z. Corner 5
    // is (hi.x, lo.y, hi.z).
    auto corner = [&](int i) { return Vec3{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z}; };
    // Edges: the corner pairs that differ in one bit.
    size_t edge = 0;
    // Taking only clear bits meets each edge once: corner 0 gives the edges to 1, 2 and 4, corner
    // 7 gives none, and the total is 12, which m_Lines must hold.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) m_Lines[edge++]->SetEnds(corner(i), corner(i | bit));
    const Vec3 centre = box.GetCentre();
    const Vec3 half = (hi - lo) * 0.5f;
    const Vec3 x{half.x, 0, 0}, y{0, half.y, 0}, z{0, 0, half.z};
    // Each face is its offset from the centre and two half extents. For a box from (0, 0, 0) to
    // (4, 2, 6) the centre is (2, 1, 3), and the first face lies at (0, 1, 3) with the axes (0, 1,
    // 0) and (0, 0, 3).
    const struct {
        Vec3 offset, u, v;
    } faces[6] = {{-x, y, z}, {x, y, z}, {-y, x, z}, {y, x, z}, {-z, x, y}, {z, x, y}};
    for (size_t i = 0; i < 6; ++i) {
        m_Planes[i]->SetCentre(centre + faces[i].offset);
        m_Planes[i]->SetAxisU(faces[i].u);
        m_Planes[i]->SetAxisV(faces[i].v);
    }
}

// Overwrites the faces' colour too, so a separate face colour has to be set after this call.
void OverlayBox::SetColour(uint32_t colour) {
    for (auto& line : m_Lines) line->SetColour(colour);
    SetFaceColour(colour);
}

void OverlayBox::SetFaceColour(uint32_t colour) {
    for (auto& plane : m_Planes) plane->SetColour(colour);
}

void OverlayBox::SetLineWidth(float width) {
    for (auto& line : m_Lines) line->SetWidth(width);
}

// Takes the faces out of drawing and puts the edges in the given batch; null hides the whole box.
void OverlayBox::ShowEdges(OverlayBatch* batch) {
    for (auto& plane : m_Planes) plane->SetBatch(nullptr);
    for (auto& line : m_Lines) line->SetBatch(batch);
}

// ---- Batch ----------------------------------------------------------------------------------------

OverlayBatch::OverlayBatch()
    : m_VertexBuffer(std::make_unique<RenVertexBuffer>(sizeof(OverlayVertex), kVertexCount,
                                                       gfx::kUsageDynamic | gfx::kUsageWriteOnly, 0, gfx::kPoolDefault)),
      m_IndexBuffer(
          std::make_unique<RenIndexBuffer>(kIndexCount, gfx::kUsageDynamic | gfx::kUsageWriteOnly, gfx::kPoolDefault)) {}

OverlayBatch::~OverlayBatch() { Release(); }

// Detaches the overlays without deleting them. Each SetBatch(nullptr) calls Remove, which must
// shrink the set for the loop to end, so the first element is fetched afresh each time. Without
// its buffers the batch draws nothing from then on.
void OverlayBatch::Release() {
    while (!m_Overlays.empty()) (*m_Overlays.begin())->SetBatch(nullptr);
    m_VertexBuffer.reset();
    m_IndexBuffer.reset();
    m_DrawRecords.clear();
}

void OverlayBatch::Draw(bool zEnable) {
    // Reset before the early return, so a Draw with nothing to do reports 0.
    m_LastDrawCount = 0;
    gfx::Device* device = Device();
    if (!device || !m_VertexBuffer || !m_IndexBuffer || m_Overlays.empty()) return;
    OverlayStateBlock().Apply();
    // Follows the state block, so the caller's choice wins over any depth setting in it.
    device->SetRenderState(gfx::kRsZEnable, zEnable ? 1 : 0);
    // Fixed-function drawing; the program caches learn that no program is current.
    device->SetPixelShader(nullptr);
    RenPixelShader::ForgetCurrent();
    RenVertexShader::SetCached(nullptr);
    device->SetFVF(kOverlayFVF);
    const RenCamera* camera = RenCamera::Current();
    // Overlays write their vertices in world space already.
    device->SetTransform(gfx::kTransformWorld, MatrixIdentity());
    device->SetTransform(gfx::kTransformProjection, camera ? camera->GetProjection() : Matrix44{});
    device->SetTransform(gfx::kTransformView, camera ? camera->GetView() : Matrix44{});

    // Walked from the last overlay to the first, one fill of the buffers at a time.
    auto position = m_Overlays.rbegin();
    while (position != m_Overlays.rend()) {
        const auto before = position;
        // A failed Fill has unlocked the buffers itself; after a successful one they stay locked
        // until Flush.
        if (!Fill(position)) break;
        Flush();
        // No overlay was taken, as when the first one does not fit even empty buffers; going on
        // would loop forever.
        if (position == before) break;
    }
}

// Writes overlays from `position` on until the set ends or one does not fit, and leaves `position`
// at the first one not written. The caller must not pass the end, because the first overlay is
// read at once.
bool OverlayBatch::Fill(Set::reverse_iterator& position) {
    // Discarding gives fresh memory, so the device can still read the previous fill while this one
    // is written.
    auto* vertices = static_cast<uint8_t*>(m_VertexBuffer->Lock(gfx::kLockDiscard));
    auto* indices = static_cast<uint8_t*>(m_IndexBuffer->Lock(gfx::kLockDiscard));
    if (!vertices || !indices) {
        if (vertices) m_VertexBuffer->Unlock();
        if (indices) m_IndexBuffer->Unlock();
        return false;
    }
    // Taken before the loop, because WriteGeometry advances both pointers.
    const uint8_t* vertexEnd = vertices + m_VertexBuffer->GetSize();
    const uint8_t* indexEnd = indices + m_IndexBuffer->GetSize();
    OverlayDrawRecord record;
    record.firstOverlay = *position;
    for (; position != m_Overlays.rend(); ++position) {
        Overlay* overlay = *position;
        // Only neighbours in the set are joined; equal keys that lie apart would cost a draw each.
        if (overlay->GetKey() != record.firstOverlay->GetKey()) {
            m_DrawRecords.push_back(record);
            OverlayDrawRecord next;
            next.firstOverlay = overlay;
            // The new record begins where the last one stopped: after two quads (8 vertices, 4
            // triangles) it starts at vertex 8 and index 12.
            next.firstVertex = record.firstVertex + record.vertexCount;
            next.firstIndex = record.firstIndex + 3 * record.triangleCount;
            record = next;
        }
        if (!overlay->WriteGeometry(vertices, vertexEnd, indices, indexEnd, record)) break;
    }
    // Empty when the overlay that opened the record did not fit; that overlay opens the next fill
    // instead.
    if (record.triangleCount) m_DrawRecords.push_back(record);
    return true;
}

void OverlayBatch::Flush() {
    // The buffers must be unlocked before the device draws from them, and also when there is no
    // device or no record.
    m_VertexBuffer->Unlock();
    m_IndexBuffer->Unlock();
    gfx::Device* device = Device();
    if (device && !m_DrawRecords.empty()) {
        m_VertexBuffer->Set(0);
        m_IndexBuffer->Set();
        for (const OverlayDrawRecord& record : m_DrawRecords) {
            // The first overlay's state serves the whole record, since its members share one key.
            record.firstOverlay->SetState();
            device->DrawIndexedPrimitive(gfx::kPtTriangleList, 0, record.firstVertex, record.vertexCount,
                                         record.firstIndex, record.triangleCount);
            ++m_LastDrawCount;
        }
    }
    // Emptied even when nothing could be drawn, so the next Fill does not inherit records of old
    // buffer contents.
    m_DrawRecords.clear();
}
