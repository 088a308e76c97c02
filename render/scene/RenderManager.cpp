#include "render/scene/RenderManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "game/objects/GameTime.h"
#include "render/device/RenderSettings.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/scene/DecalRenderer.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderScene.h"
#include "render/textures/RenTextureVideoResource.h"

Matrix44 FrameViewProjection;
Matrix44 FrameViewProjectionTransposed;
Frustum FrameFrustum;

namespace {

// The reciprocal of the default field of view: the metric equals the squared distance there.
constexpr float kFieldOfViewScale = 0.84882635f;

uint32_t ChannelByte(float c) {
    if (!(c > 0.0f)) return 0;
    if (c >= 1.0f) return 255;
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

// The same clamp as std::clamp(x, lo, hi) for hi >= lo, on values: the compiler makes it two
// selects where the reference form became branches, which the frame's scattered boxes mispredict.
inline float ClampValue(float x, float lo, float hi) {
    const float low = x < lo ? lo : x;
    return hi < low ? hi : low;
}

inline float DetailMetric(const RenBounds& box, const Vec3& e, const Vec3& v, float f) {
    // A box that is not a number has no nearest point. The tests are or-ed as integers, not
    // short-circuited: one branch instead of six.
    if (int(std::isnan(box.minimum.x)) | int(std::isnan(box.minimum.y)) |
        int(std::isnan(box.minimum.z)) | int(std::isnan(box.maximum.x)) |
        int(std::isnan(box.maximum.y)) | int(std::isnan(box.maximum.z)))
        return NAN;
    const auto upper = [](float lo, float hi) { return lo < hi ? hi : lo; };  // std::max(lo, hi)
    const Vec3 p{ClampValue(e.x, box.minimum.x, upper(box.minimum.x, box.maximum.x)),
                 ClampValue(e.y, box.minimum.y, upper(box.minimum.y, box.maximum.y)),
                 ClampValue(e.z, box.minimum.z, upper(box.minimum.z, box.maximum.z))};
    const Vec3 d = p - e;
    float q = Vec3LengthSq(d);
    const float a = Vec3Dot(d, v);
    if (0.5f * a * a < q) q -= 0.5f * a * a;
    return q * f * kFieldOfViewScale;
}

// RenderManager::CoarseLevel, which the detail walk calls inline.
inline int32_t CoarseDetailLevel(float metric) {
    const float level = metric * 0.00033333333f + 2.0f;
    // The largest float below 2^31: anything from there on, or not a number, is the last level.
    if (!(level < 2147483520.0f)) return INT32_MAX;
    return static_cast<int32_t>(level);
}

}  // namespace

RenderManager::~RenderManager() {
    for (RenderScene* scene : m_Queue) scene->ClearFrameFlags();
    ClearScenes();
}

// ---- Queue ------------------------------------------------------------------------------------

void RenderManager::QueueScene(RenderScene* scene) {
    if (!scene || scene->IsQueued()) return;
    scene->SetQueued(true);
    if (scene == RenderScene::GetGlobal())
        m_Queue.push_back(scene);
    else
        m_Queue.push_front(scene);
}

void RenderManager::ForgetScene(const RenderScene* scene) { std::erase(m_Queue, scene); }

namespace {

// A key whose unsigned order is the float order: -0 and +0 alike, not a number as infinity.
uint32_t OrderedKey(float key) {
    if (std::isnan(key)) key = INFINITY;
    const uint32_t bits = std::bit_cast<uint32_t>(key + 0.0f);  // -0 + 0 is +0
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

}  // namespace

void RenderManager::SortScenes() {
    const size_t count = m_Queue.size();
    if (count < 2) return;
    m_SortEntries.resize(count);
    bool sorted = true;
    for (size_t i = 0; i < count; ++i) {
        m_SortEntries[i] = {OrderedKey(m_Queue[i]->GetSortKey()), static_cast<uint32_t>(i)};
        sorted = sorted && (i == 0 || m_SortEntries[i - 1].key <= m_SortEntries[i].key);
    }
    // The zones of a view are often queued in the order they are seen in.
    if (sorted) return;
    if (count <= 32) {
        // Insertion keeps equal keys in queue order.
        for (size_t i = 1; i < count; ++i) {
            const SortEntry entry = m_SortEntries[i];
            size_t j = i;
            for (; j > 0 && m_SortEntries[j - 1].key > entry.key; --j) m_SortEntries[j] = m_SortEntries[j - 1];
            m_SortEntries[j] = entry;
        }
    } else {
        // A radix sort a byte at a time from the lowest, each pass stable, so equal keys stay in
        // queue order: a thousand scenes sort in four passes, without a comparison.
        m_SortSpare.resize(count);
        // The four bytes' counts in one pass: four chains of increments side by side.
        std::array<std::array<uint32_t, 256>, 4> counts{};
        for (const SortEntry& entry : m_SortEntries) {
            ++counts[0][entry.key & 0xFF];
            ++counts[1][(entry.key >> 8) & 0xFF];
            ++counts[2][(entry.key >> 16) & 0xFF];
            ++counts[3][entry.key >> 24];
        }
        for (int digit = 0; digit < 4; ++digit) {
            const int shift = digit * 8;
            std::array<uint32_t, 256>& starts = counts[static_cast<size_t>(digit)];
            // A byte every key shares moves nothing.
            if (starts[(m_SortEntries[0].key >> shift) & 0xFF] == count) continue;
            uint32_t start = 0;
            for (uint32_t& c : starts) start += std::exchange(c, start);
            for (const SortEntry& entry : m_SortEntries) m_SortSpare[starts[(entry.key >> shift) & 0xFF]++] = entry;
            m_SortEntries.swap(m_SortSpare);
        }
    }
    m_SortedScenes.assign(m_Queue.begin(), m_Queue.end());
    for (size_t i = 0; i < count; ++i) m_Queue[i] = m_SortedScenes[m_SortEntries[i].place];
}

void RenderManager::ClearScenes() { m_Queue.clear(); }

uint32_t RenderManager::GetClearColourArgb() const {
    return ChannelByte(m_ClearColour.w) << 24 | ChannelByte(m_ClearColour.x) << 16 | ChannelByte(m_ClearColour.y) << 8 |
           ChannelByte(m_ClearColour.z);
}

const RenCamera& RenderManager::FrameCamera() const {
    if (const RenCamera* camera = RenCamera::Current()) return *camera;
    static const RenCamera resting;
    return resting;
}

// ---- The frame --------------------------------------------------------------------------------

void RenderManager::RenderFrame() {
    // Movies shown as textures publish their next frame before anything draws them.
    VideoTextureList::Instance().UpdateAll();
    UpdateFrameStatistics();

    const RenCamera& camera = FrameCamera();
    FrameViewProjection = camera.GetView() * camera.GetProjection();
    FrameViewProjectionTransposed = MatrixTranspose(FrameViewProjection);
    FrameFrustum.SetFromMatrix(FrameViewProjection);

    ++m_FrameNumber;
    ++m_Statistics.framesCounted;

    // Front to back: the signed distance along the view of each box's nearest point.
    const Vec3 v = camera.GetViewDirection();
    const float eye = Vec3Dot(v, camera.GetPosition());
    for (RenderScene* scene : m_Queue) {
        const RenBounds& box = scene->GetBounds();
        const Vec3 corner{v.x > 0.0f ? box.minimum.x : box.maximum.x, v.y > 0.0f ? box.minimum.y : box.maximum.y,
                          v.z > 0.0f ? box.minimum.z : box.maximum.z};
        const float key = Vec3Dot(v, corner) - eye;
        // A key that is not a number would break the order of the sort: such a scene goes last.
        scene->SetSortKey(std::isnan(key) ? INFINITY : key);
    }
    SortScenes();

    RenPipelineManager& pipelines = RenPipelineManager::Instance();
    const int32_t quality = RenderSettings::ShaderQuality();
    if (quality >= 1 && quality <= 3) pipelines.Select(quality - 1);
    RenPipeline* pipeline = pipelines.GetActive();
    if (!pipeline) return;  // the scenes stay queued for a frame with a pipeline

    // The decal counters are the frame's own; the statistics show the draws once it is drawn.
    DecalRenderer::ResetFrameCounters();
    for (size_t i = 0; i < m_Queue.size(); ++i) {
        m_Queue[i]->SetFrameNumber(m_FrameNumber);
        pipeline->AddScene(m_Queue[i]);
    }
    pipeline->Render();
    m_Statistics.decalDrawCalls = static_cast<int32_t>(DecalRenderer::GetBatchDrawCount());
    // Buckets name decals of this frame's scenes only, whatever the pipeline did with them.
    DecalRenderer::ResetAll();
    UpdateModelDetail();
    for (RenderScene* scene : m_Queue) scene->ClearFrameFlags();
    ClearScenes();
}

// ---- Statistics -------------------------------------------------------------------------------

void RenderManager::UpdateFrameStatistics() {
    if (!m_TimerStarted) {
        m_Timer.Start();
        m_TimerStarted = true;
        m_IntervalStart = m_PreviousFrameTime = m_Timer.GetElapsedSeconds();
    }
    RenderStatistics& s = m_Statistics;
    s.drawCalls = 0;
    s.shaderSwitches[0] = s.shaderSwitches[1] = 0;
    s.perPixelLights = s.terrainVertexLights = s.modelVertexLights = s.modelObjectLights = 0;

    const long double t = m_Timer.GetElapsedSeconds();
    const long double interval = t - m_IntervalStart;
    if (interval >= 1.0L) {
        s.framesPerSecond = static_cast<unsigned>(s.framesCounted / interval);
        s.trianglesPerSecond = static_cast<unsigned>(s.trianglesCounted / interval);
        s.framesCounted = s.trianglesCounted = 0;
        m_IntervalStart = t;
        UpdateAdaptiveLoad();
    }
    // Two frames at the same reading have no rate between them.
    if (t > m_PreviousFrameTime) s.frameRate = static_cast<float>(1.0L / (t - m_PreviousFrameTime));
    m_PreviousFrameTime = t;
}

void RenderManager::UpdateAdaptiveLoad() {
    const GameTime* clock = GameTime::GetSessionClock();
    if (!clock) return;
    const double now = clock->GetGameTime();
    if (!m_HasPreviousGameTime) {
        m_PreviousGameTime = now;
        m_HasPreviousGameTime = true;
    }
    float& load = m_Statistics.adaptiveFactor;
    const int32_t setting = RenderSettings::AdaptivePerformance();
    if (setting == 0) {
        load = 0.0f;
        return;
    }
    const float target = setting == 1 ? 45.0f : setting == 2 ? 30.0f : 0.0f;
    if (target == 0.0f) return;  // no target frame rate for other values
    const double elapsed = now - m_PreviousGameTime;
    m_PreviousGameTime = now;
    // A rate of 0 (a stall, a load) tells nothing of the steady frame rate, and a clock that
    // went back belongs to a new session: neither moves the load.
    if (m_Statistics.framesPerSecond == 0 || !(elapsed >= 0.0)) return;
    load += (1.0f - static_cast<float>(m_Statistics.framesPerSecond) / target) * 0.25f * static_cast<float>(elapsed);
    load = std::clamp(load, 0.0f, 1.0f);
}

// ---- Model detail -----------------------------------------------------------------------------

std::array<int, 2> RenderManager::DetailBudget(int32_t modelDetail, float adaptiveLoad) {
    switch (modelDetail) {
        case 0:
            return {5, 12};
        case 1:
            return {10, 25};
        case 2:
            return {20, 50};
        case 3: {
            const float load = std::clamp(adaptiveLoad, 0.0f, 1.0f);
            const float b = (1.0f - load) * 0.75f + 0.25f;
            return {static_cast<int>(20.0f * b), static_cast<int>(50.0f * b)};
        }
        default:
            return {10, 25};
    }
}

float RenderManager::ComputeDetailMetric(const RenBounds& box, const Vec3& e, const Vec3& v, float f) {
    return DetailMetric(box, e, v, f);
}

int32_t RenderManager::CoarseLevel(float metric) { return CoarseDetailLevel(metric); }

void RenderManager::UpdateModelDetail() {
    const std::array<int, 2> budget = DetailBudget(RenderSettings::ModelDetail(), m_Statistics.adaptiveFactor);
    const int nearBudget = std::clamp(budget[0], 0, kNearCapacity);
    const int farBudget = std::clamp(budget[1], 0, kFarCapacity);
    const RenCamera& camera = FrameCamera();
    const Vec3 e = camera.GetPosition();
    const Vec3 v = camera.GetViewDirection();
    const float f = camera.GetFieldOfView();

    int nearCount = 0, farCount = 0;
    float farMaximum = 0.0f;
    for (RenderScene* scene : m_Queue) {
        const RenDetailList& list = scene->GetDetailInstances();
        // The instances lie apart in memory: each is asked for a few steps before it is read,
        // so their loads overlap instead of waiting one after another.
        constexpr int kAhead = 6;
        RenDetailList::Iterator ahead = list.begin();
        for (int k = 0; k < kAhead && ahead != list.end(); ++k) __builtin_prefetch(*ahead++);
        for (RenSceneInstance* instance : list) {
            if (ahead != list.end()) __builtin_prefetch(*ahead++);
            float metric = DetailMetric(instance->GetWorldBounds(), e, v, f);
            if (std::isnan(metric)) metric = INFINITY;
            if (metric > kFarMetric || (farCount == farBudget && metric > farMaximum)) {
                instance->SetDetailLevel(CoarseDetailLevel(metric), false);
                continue;
            }
            if (nearCount < nearBudget) {
                m_Near[static_cast<size_t>(nearCount++)] = {instance, metric};
                continue;
            }
            // The largest of the near entries and the new one moves on.
            DetailEntry carried{instance, metric};
            for (int i = 0; i < nearCount; ++i)
                if (m_Near[static_cast<size_t>(i)].metric > carried.metric) std::swap(m_Near[static_cast<size_t>(i)], carried);
            if (farCount < farBudget) {
                farMaximum = std::max(farMaximum, carried.metric);
                m_Far[static_cast<size_t>(farCount++)] = carried;
                continue;
            }
            for (int i = 0; i < farCount; ++i)
                if (m_Far[static_cast<size_t>(i)].metric > carried.metric) std::swap(m_Far[static_cast<size_t>(i)], carried);
            carried.instance->SetDetailLevel(CoarseDetailLevel(carried.metric), false);
        }
    }
    for (int i = 0; i < nearCount; ++i) m_Near[static_cast<size_t>(i)].instance->SetDetailLevel(0, false);
    for (int i = 0; i < farCount; ++i) m_Far[static_cast<size_t>(i)].instance->SetDetailLevel(1, false);
}
