/*
 * Works out the modes under which scenes file a light, and the matrix, box and planes that
 * describe its volume. The mode setters take the light out of its scenes, change one value and put
 * it back, so that removal still sees the old modes. The geometry setters just mark the caches
 * stale. BuildVolume then rebuilds the box and, for a spot, a stale matrix first, because that
 * step also squares up the local axes. The destructor breaks the links to the scenes.
 */
#include "render/scene/RenLight.h"

#include <algorithm>
#include <cmath>

#include "render/pipelines/RenPipelineManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"

RenLight* CurrentLight = nullptr;
int32_t LightPassTerms = 2;
std::vector<RenLight*> PassLightsA;
std::vector<RenLight*> PassLightsB;
std::vector<RenLight*> PassLightsC;

namespace {

constexpr float kPi = 3.14159265358979f;
// The narrowest and widest cones, the thinnest aspect and the shortest range the geometry is
// built with.
constexpr float kMinimumCone = 0.0001f;
constexpr float kMaximumCone = kPi - 0.0001f;
constexpr float kMinimumAspect = 0.001f;
constexpr float kMinimumRange = 0.001f;

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Between lo and hi; a value that is not a number takes lo.
float Within(float value, float lo, float hi) {
    if (!(value > lo)) return lo;
    return value < hi ? value : hi;
}

}  // namespace

RenLight::RenLight(int32_t type, const Vec3& direction, const Vec3& position, float range, float coneAngle,
                   const Vec4& ambient, const Vec4& diffuse, const Vec4& specular, bool castsShadows)
    : m_Type(type),
      m_Position(position),
      m_Ambient(ambient),
      m_Diffuse(diffuse),
      m_Specular(specular),
      m_Range(range),
      m_ConeAngle(coneAngle),
      m_CastsShadows(castsShadows) {
    SetDirection(direction);
    BuildAxes();
    // The negated test also catches a NaN. A range of 0.000001 becomes 5000 here, whereas SetRange
    // stores it and UsableRange raises it to 0.001.
    if (!(m_Range >= 0.00001f)) m_Range = kDefaultRange;
    const float edge = 2.0f * m_Range;
    m_Bounds.SetCentreSize(m_Position, {edge, edge, edge});
    UpdateFlags();
    UpdateSpotMatrix();
    BuildVolume();
}

RenLight::~RenLight() {
    RenPipelineManager::ForgetLight(this);
    RemoveFromAllScenes();
    if (CurrentLight == this) CurrentLight = nullptr;
    if (RenAtmosphere* atmosphere = RenAtmosphere::Existing()) atmosphere->ForgetLight(this);
}

// ---- Modes and scenes ------------------------------------------------------------------------

int32_t RenLight::GetPrimaryMode() const {
    if (m_Influence == kSecondaryOnly) return 0;
    if (m_Type == kDirectional) return 4;
    const bool pointWithin = m_Type == kPoint && m_DetailLevel <= kPointThreshold;
    const bool spotWithin = m_Type == kSpot && m_DetailLevel <= kSpotThreshold;
    // Lower levels are within the threshold. A static point light at level 2 gets mode 1, a
    // dynamic one 3, and either gets 4 at level 3. A spot at level 1 gets 1 when static and 4 when
    // dynamic.
    if (!m_Dynamic && (pointWithin || spotWithin)) return 1;
    if (m_Type == kPoint) return pointWithin ? 3 : 4;
    if (m_Type == kSpot) return 4;
    return 0;
}

int32_t RenLight::GetSecondaryMode() const {
    if (m_Influence == kPrimaryOnly) return 0;
    if (m_Type == kDirectional) return 4;
    if (m_Type == kPoint) {
        if (m_DetailLevel == 0) return 2;
        return m_DetailLevel <= kPointThreshold ? 3 : 4;
    }
    if (m_Type == kSpot) return m_DetailLevel <= kSpotThreshold ? 2 : 4;
    return 0;
}

// True in exactly the cases where GetPrimaryMode returns 1, so a change to the conditions of one
// has to be made in the other.
bool RenLight::UsesVertexLighting() const {
    if (m_Type != kPoint && m_Type != kSpot) return false;
    if (m_Influence == kSecondaryOnly || m_Dynamic) return false;
    return m_DetailLevel <= (m_Type == kPoint ? kPointThreshold : kSpotThreshold);
}

void RenLight::SetDetailLevel(int32_t level) {
    // The order matters: the light leaves the lists while its old level still gives the modes it
    // was filed under. m_Scenes itself is not edited, so the second loop visits the same scenes.
    for (RenderScene* scene : m_Scenes) scene->RemoveLight(this);
    m_DetailLevel = level;
    for (RenderScene* scene : m_Scenes) scene->AddLight(this);
}

void RenLight::SetMode(int32_t influence) {
    for (RenderScene* scene : m_Scenes) scene->RemoveLight(this);
    m_Influence = influence;
    for (RenderScene* scene : m_Scenes) scene->AddLight(this);
}

void RenLight::SetFlag(bool dynamic) {
    for (RenderScene* scene : m_Scenes) scene->RemoveLight(this);
    m_Dynamic = dynamic;
    for (RenderScene* scene : m_Scenes) scene->AddLight(this);
}

void RenLight::AddToScene(RenderScene* scene) {
    if (!scene || std::find(m_Scenes.begin(), m_Scenes.end(), scene) != m_Scenes.end()) return;
    // The scene decides first: when AddLight declines, the scene is not recorded and the light
    // stays unregistered there.
    if (!scene->AddLight(this)) return;
    if (scene == RenderScene::GetGlobal())
        m_Scenes.push_back(scene);
    else
        m_Scenes.push_front(scene);
}

void RenLight::Unlink(std::list<RenderScene*>::iterator scene) {
    // The pointer is copied first because erase invalidates the iterator. Erasing also shortens
    // the list on each call, which is what ends the loop in RemoveFromAllScenes.
    RenderScene* s = *scene;
    m_Scenes.erase(scene);
    // Every trace of the light goes, whatever lists its modes filed it in when it came.
    s->PurgeLight(this);
}

void RenLight::RemoveFromScene(RenderScene* scene) {
    const auto found = std::find(m_Scenes.begin(), m_Scenes.end(), scene);
    if (found != m_Scenes.end()) Unlink(found);
}

void RenLight::RemoveFromAllScenes() {
    while (!m_Scenes.empty()) Unlink(m_Scenes.begin());
}

// ---- Properties -------------------------------------------------------------------------------

void RenLight::SetType(int32_t type) {
    m_Type = type;
    m_BoundsValid = 0;
    UpdateFlags();
}

void RenLight::SetDirection(const Vec3& direction) {
    if (!IsFinite(direction) || Vec3LengthSq(direction) == 0.0f) return;
    const Vec3 unit = Vec3Normalize(direction);
    if (!IsFinite(unit) || Vec3LengthSq(unit) == 0.0f) return;  // too short to normalise
    m_Direction = unit;
    Invalidate();
}

void RenLight::SetLocalX(const Vec3& localX) {
    m_LocalX = localX;
    Invalidate();
}

void RenLight::SetPosition(const Vec3& position) {
    m_Position = position;
    Invalidate();
}

void RenLight::SetAmbient(const Vec4& colour) {
    m_Ambient = colour;
    UpdateFlags();
}

void RenLight::SetDiffuse(const Vec4& colour) {
    m_Diffuse = colour;
    UpdateFlags();
}

void RenLight::SetSpecular(const Vec4& colour) {
    m_Specular = colour;
    UpdateFlags();
}

void RenLight::SetRange(float range) {
    m_Range = range;
    Invalidate();
}

void RenLight::SetConeAngle(float angle) {
    m_ConeAngle = angle;
    Invalidate();
}

void RenLight::SetAspectRatio(float aspect) {
    m_AspectRatio = aspect;
    Invalidate();
}

void RenLight::SetSpotOffset(float offset) {
    m_SpotOffset = offset;
    Invalidate();
}

void RenLight::SetCastsShadows(bool casts) {
    m_CastsShadows = casts;
    UpdateFlags();
}

void RenLight::UpdateFlags() {
    m_Black = m_Diffuse.x == 0.0f && m_Diffuse.y == 0.0f && m_Diffuse.z == 0.0f && m_Specular.x == 0.0f &&
              m_Specular.y == 0.0f && m_Specular.z == 0.0f;
    const bool ambient = m_Ambient.x != 0.0f || m_Ambient.y != 0.0f || m_Ambient.z != 0.0f;
    m_AmbientDirectional = ambient && m_Type != kPoint && m_Type != kSpot;
}

// ---- Geometry ---------------------------------------------------------------------------------

void RenLight::BuildAxes() {
    // World up is the reference until the direction runs nearly parallel to it, where the cross
    // product would shrink towards zero. Direction (0, 0, 1) gives local X (1, 0, 0) and local Y
    // (0, 1, 0).
    const Vec3 reference = std::fabs(m_Direction.y) > 0.99999f ? Vec3{0.0f, 0.0f, -1.0f} : Vec3{0.0f, 1.0f, 0.0f};
    m_LocalX = Vec3Normalize(Vec3Cross(reference, m_Direction));
    m_LocalY = Vec3Normalize(Vec3Cross(m_Direction, m_LocalX));
}

float RenLight::UsableRange() const { return Within(m_Range, kMinimumRange, FLT_MAX); }
float RenLight::UsableConeAngle() const { return Within(m_ConeAngle, kMinimumCone, kMaximumCone); }
float RenLight::UsableAspect() const { return Within(m_AspectRatio, kMinimumAspect, FLT_MAX); }
// The offset sets the eye back along the direction, so it may not be positive: -3 stays -3, while
// 2 and a NaN become 0.
float RenLight::UsableSpotOffset() const { return std::isfinite(m_SpotOffset) ? std::min(m_SpotOffset, 0.0f) : 0.0f; }

Vec3 RenLight::GetProjectionOrigin() const { return m_Position + m_Direction * m_SpotOffset; }

void RenLight::UpdateSpotMatrix() {
    if (m_Type != kSpot) return;
    // The two cross products strip from local X its part along the direction, so a caller's X need
    // not be exactly at right angles to it.
    m_LocalY = Vec3Cross(m_Direction, m_LocalX);
    m_LocalX = Vec3Cross(m_LocalY, m_Direction);
    m_LocalX = Vec3Normalize(m_LocalX);
    m_LocalY = Vec3Normalize(m_LocalY);
    // A local X along the direction leaves no axes to build on: take them from the reference.
    if (Vec3LengthSq(m_LocalX) < 0.5f || Vec3LengthSq(m_LocalY) < 0.5f || !IsFinite(m_LocalX)) BuildAxes();

    const float offset = UsableSpotOffset();
    const Vec3 eye = m_Position + m_Direction * offset;
    const Matrix44 view = MatrixLookAtLH(eye, eye + m_Direction, m_LocalY);
    // Both planes are measured from the eye, not from the position: offset -2 and range 10 give
    // near 2 and far 12, so the near plane passes through the light's position.
    const float nearPlane = -offset;
    const float farPlane = UsableRange() - offset;
    const Matrix44 projection = MatrixPerspectiveFovLH(UsableConeAngle(), UsableAspect(), nearPlane, farPlane);
    Matrix44 bias;
    // Takes projected x and y from -1..1 to texture coordinates 0..1 with y turned over: (-1, 1)
    // becomes (0, 0) and (1, -1) becomes (1, 1).
    bias.m[0][0] = 0.5f;
    bias.m[1][1] = -0.5f;
    bias.m[3][0] = 0.5f;
    bias.m[3][1] = 0.5f;
    m_SpotMatrix = view * projection * bias;
    m_SpotMatrixValid = 1;
    m_BoundsValid = 0;
}

// The corners run upper left, upper right, lower right, lower left. ComputeClipPlanes picks them
// by index, so this order has to stay.
void RenLight::CrossSection(const Vec3& centre, float w, float h, Vec3 corners[4]) const {
    corners[0] = centre - m_LocalX * w + m_LocalY * h;
    corners[1] = centre + m_LocalX * w + m_LocalY * h;
    corners[2] = centre + m_LocalX * w - m_LocalY * h;
    corners[3] = centre - m_LocalX * w - m_LocalY * h;
}

void RenLight::BuildVolume() {
    if (m_BoundsValid) return;
    switch (m_Type) {
        case kDirectional:
            m_Bounds.SetCentreSize(m_Position, {2.0f, 2.0f, 2.0f});
            break;
        case kPoint: {
            const float edge = 2.0f * UsableRange();
            m_Bounds.SetCentreSize(m_Position, {edge, edge, edge});
            break;
        }
        case kSpot: {
            if (!m_SpotMatrixValid) UpdateSpotMatrix();
            const float range = UsableRange();
            // Half-height at the far end, measured from the eye. A cone of pi / 2, range 10 and
            // offset -2 give 1 x 12 = 12, and an aspect of 1.5 makes w 18.
            const float h = std::tan(UsableConeAngle() * 0.5f) * (range - UsableSpotOffset());
            const float w = h * UsableAspect();
            Vec3 corners[8];
            // The far size is used at the near end too, so the box encloses more than the cone
            // itself.
            CrossSection(m_Position, w, h, corners);
            CrossSection(m_Position + m_Direction * range, w, h, corners + 4);
            m_Bounds.SetCentreSize(m_Position + m_Direction * (range * 0.5f), {0.001f, 0.001f, 0.001f});
            for (const Vec3& corner : corners) m_Bounds.AddPoint(corner);
            break;
        }
        default:
            break;
    }
    m_BoundsValid = 1;
}

// The planes are built in world space, then overwritten with their clip-space form, so a result
// holds for one FrameViewProjection. The spot branch takes the local axes as they stand, so
// UpdateSpotMatrix has to have run since the direction last changed.
void RenLight::ComputeClipPlanes() {
    if (m_Type == kPoint) {
        const float r = UsableRange();
        const Vec3 normals[6] = {{0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
        // Each plane lies r from the position, against its normal: with r 5, normal (1, 0, 0)
        // gives the plane 5 below the position's x, facing +X.
        for (int i = 0; i < 6; ++i) m_ClipPlanes[i] = PlaneFromPointNormal(m_Position - normals[i] * r, normals[i]);
    } else if (m_Type == kSpot) {
        const float range = UsableRange();
        const float offset = UsableSpotOffset();
        const float halfTan = std::tan(UsableConeAngle() * 0.5f);
        const float aspect = UsableAspect();
        // With offset 0 the near half-height is 0 and corners 0 to 3 fall on one point. Each side
        // plane below takes one near and two far corners, so its three points stay distinct.
        const float hn = halfTan * -offset, wn = hn * aspect;
        const float hf = halfTan * (range - offset), wf = hf * aspect;
        Vec3 c[8];
        CrossSection(m_Position, wn, hn, c);
        CrossSection(m_Position + m_Direction * range, wf, hf, c + 4);
        m_ClipPlanes[0] = PlaneFromPoints(c[0], c[5], c[4]);
        m_ClipPlanes[1] = PlaneFromPoints(c[3], c[7], c[6]);
        m_ClipPlanes[2] = PlaneFromPoints(c[6], c[5], c[1]);
        m_ClipPlanes[3] = PlaneFromPoints(c[0], c[4], c[7]);
        m_ClipPlanes[4] = PlaneFromPointNormal(c[0], m_Direction);
        m_ClipPlanes[5] = PlaneFromPointNormal(c[4], -m_Direction);
    } else {
        return;
    }
    // Into the clip space of the frame: planes go through the inverse transpose.
    Matrix44 inverse;
    if (!MatrixInverse(inverse, nullptr, FrameViewProjection)) return;
    const Matrix44 m = MatrixTranspose(inverse);
    for (PlaneEquation& p : m_ClipPlanes) {
        const Vec4 v = Vec4Transform({p.a, p.b, p.c, p.d}, m);
        p = {v.x, v.y, v.z, v.w};
    }
}
