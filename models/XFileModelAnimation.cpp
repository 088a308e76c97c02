// The animation side of XFileModel: animation files read onto the imported frames, and the clips
// extracted from them: keyed against a skeleton, or the bone slots sampled at a frame rate. The
// records and the key conversion live in models/import/XFileAnimation.
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>

#include "models/XFileModel.h"
#include "models/animation/Animation.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "models/import/XFileAnimation.h"
#include "platform/math/Math.h"
#include "platform/os/Os.h"
#include "platform/xfile/XFile.h"

void modelimport::XFileAnimation::Apply(double ticks) {
    if (!m_pFrame) return;
    Matrix44 pose;
    if (Sample(ticks, m_pFrame->m_BindTransform, pose)) m_pFrame->m_Transform = pose;
}

void XFileModel::SetNameFilter(const char* filter) {
    m_NameFilter.clear();
    if (!filter) return;
    for (const char* c = filter; *c; ++c) m_NameFilter.push_back(char(std::tolower(static_cast<unsigned char>(*c))));
}

void XFileModel::ApplyNameFilter(std::string& name) const {
    if (m_NameFilter.empty() || name.empty()) return;
    const size_t at = name.rfind(m_NameFilter);
    name.resize(at == std::string::npos ? 0 : at);
}

bool XFileModel::ReadAnimationFile(const std::string& path, bool decompose) {
    m_pAnimations = nullptr;
    std::vector<uint8_t> bytes;
    bool opened = false;
    if (path.size() >= 2) {
        // From disk by the path, as the clip names it: packs are not searched.
        std::ifstream in(plat::ResolvePath(path), std::ios::binary);
        if (in) {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            opened = !in.bad();
        }
    }
    if (!opened) {
        m_Error = "animation file \"" + path + "\" cannot be read";
        if (!m_AnimationSets.empty()) m_pAnimations = m_AnimationSets[size_t(m_CurrentAnimationSet)].get();
        return false;
    }
    return ReadAnimationData(bytes.data(), bytes.size(), decompose, path);
}

bool XFileModel::ReadAnimationData(const uint8_t* data, size_t size, bool decompose, const std::string& name) {
    m_pAnimations = nullptr;
    m_AnimationLength = 0.0;
    bool ok = true;
    xfile::Document document;
    if (!document.Parse(data, size, name)) {
        m_Error = document.GetError();
        ok = false;
    }
    auto list = std::make_unique<modelimport::XFileAnimationList>();
    const modelimport::XFileFrameBinder binder = [this](std::string& frameName) -> XFileFrame* {
        ApplyNameFilter(frameName);
        // A name the filter emptied binds to nothing (not to the unnamed root frame).
        return m_pRootFrame && !frameName.empty() ? m_pRootFrame->Find(frameName) : nullptr;
    };
    for (const xfile::DataObject* object : document.GetTopLevel()) {
        if (!ok) break;
        std::string error;
        if (object->GetType() == xfile::guids::kAnimationSet)
            ok = modelimport::ReadAnimationSet(*object, decompose, binder, *list, error);
        else if (object->GetType() == xfile::guids::kAnimation)
            ok = modelimport::ReadAnimation(*object, decompose, binder, *list, error);
        if (!ok) m_Error = name + ": " + error;
    }
    if (ok) {
        m_AnimationSets.push_back(std::move(list));
        m_CurrentAnimationSet = int32_t(m_AnimationSets.size()) - 1;
    }
    if (!m_AnimationSets.empty()) m_pAnimations = m_AnimationSets[size_t(m_CurrentAnimationSet)].get();
    return ok;
}

void XFileModel::ClearAnimations() {
    m_AnimationSets.clear();
    m_pAnimations = nullptr;
    m_CurrentAnimationSet = -1;
    m_AnimationLength = 0.0;
}

uint32_t XFileModel::GetAnimationTicks() const {
    return m_pAnimations ? modelimport::GetAnimationTicks(*m_pAnimations) : 0;
}

double XFileModel::GetAnimationLength() {
    if (m_AnimationLength != 0.0) return m_AnimationLength;
    const double end = m_pAnimations ? modelimport::GetAnimationEndTicks(*m_pAnimations) : 0.0;
    m_AnimationLength = double(float(end)) / m_TicksPerSecond;
    return m_AnimationLength;
}

bool XFileModel::ExtractAnimation(Animation* record, Skeleton* skeleton, float scaleTolerance,
                                  float rotationTolerance, float positionTolerance) {
    if (!record) return false;
    record->ClearFrames();
    record->DeleteSkeletal();
    if (!m_pRootFrame) {
        m_Error = "no frames to animate";
        return false;
    }
    bool ok = true;
    m_TicksPerSecond = kTicksPerSecond;
    if (record->GetKind() == Animation::kStoredFrames) {
        ok = ExtractSampledAnimation(*record);
        if (!ok) record->ClearFrames();
    } else if (record->GetKind() == Animation::kSkeletal && skeleton) {
        ExtractKeyedAnimation(*record, *skeleton, scaleTolerance, rotationTolerance, positionTolerance);
    } else {
        m_Error = skeleton ? "unknown kind of animation" : "no skeleton to animate";
        ok = false;
    }
    m_TicksPerSecond = kTicksPerSecond;
    m_AnimationLength = 0.0;
    return ok;
}

void XFileModel::ExtractKeyedAnimation(Animation& record, Skeleton& skeleton, float scaleTolerance,
                                       float rotationTolerance, float positionTolerance) {
    m_pRootFrame->ResetTransforms();
    UpdateCombinedTransforms(m_pRootFrame, MatrixIdentity());
    m_TicksPerSecond = kTicksPerSecond;
    m_AnimationLength = 0.0;
    const uint32_t ticks = GetAnimationTicks();
    SkeletalAnimation* clip = record.CreateSkeletal(ticks);
    for (size_t i = 0; m_pAnimations && i < m_pAnimations->GetCount(); ++i) {
        modelimport::XFileAnimation& source = m_pAnimations->NewestFirst(i);
        if (!skeleton.FindBone(source.m_NameHash)) continue;
        auto* track = new AnimationTrack(source.m_Name, Hash(source.m_Name));
        source.TrimEndKeys();
        source.ConvertScaleKeys(*track, scaleTolerance);
        source.ConvertRotationKeys(*track, rotationTolerance);
        source.ConvertPositionKeys(*track, positionTolerance);
        clip->AddTrack(track);
    }
    clip->Bind(&skeleton);
    if (record.GetLength() == 0.0f) record.SetLength(TicksToSeconds(ticks));
    if (record.GetLength() > 0.0f) clip->SetDuration(record.GetLength());
}

void XFileModel::PoseAnimations(double ticks) {
    m_AnimationTime = ticks;
    if (m_pAnimations && m_pAnimations->GetCount() > 0) {
        // The newest record's last key time is the loop; a record whose keys all lie at 0 gives none.
        const double loop = m_pAnimations->NewestFirst(0).m_LastKeyTime;
        const double at = loop > 0.0 ? std::fmod(ticks, loop) : ticks;
        for (size_t i = 0; i < m_pAnimations->GetCount(); ++i) m_pAnimations->NewestFirst(i).Apply(at);
    }
    UpdateCombinedTransforms(m_pRootFrame, MatrixIdentity());
}

namespace {

// One frame at 30 frames per second, in ticks: an animation file ends one such frame after the
// pose its loop returns to.
constexpr double kFileFrameTicks = 4800.0 / 30.0;
// The most matrices a stored-frame clip may hold in all (some 400 MB).
constexpr uint64_t kMaxSampledMatrices = uint64_t(1) << 23;

Matrix43 ToMatrix43(const Matrix44& m) {
    Matrix43 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) out.m[r][c] = m.m[r][c];
    return out;
}

}  // namespace

bool XFileModel::ExtractSampledAnimation(Animation& record) {
    const float rate = record.GetFrameRate();
    if (!std::isfinite(rate) || !(rate > 0.0f)) {
        m_Error = "frame rate " + std::to_string(rate) + " cannot sample an animation";
        return false;
    }
    const double period = 1.0 / double(rate);

    // The bind pose gives each slot the normaliser that takes its scale out.
    m_pRootFrame->ResetTransforms();
    UpdateCombinedTransforms(m_pRootFrame, MatrixIdentity());
    std::vector<XFileFrame*> frames;
    uint32_t slots = 0;
    CollectMeshFrames(m_pRootFrame, frames, slots);
    if (slots > Animation::kMaxMatrices) {
        m_Error = std::to_string(slots) + " bone slots are more than a frame of an animation holds";
        return false;
    }
    std::vector<Matrix44> normalisers;
    normalisers.reserve(slots);
    for (XFileFrame* frame : frames) {
        const XFileMeshContainer& c = *frame->m_pMeshes;
        if (c.m_NumBones == 0) normalisers.push_back(xfilemodel::AxisNormaliser(frame->m_CombinedTransform));
        for (uint32_t i = 0; i < c.m_NumBones; ++i)
            normalisers.push_back(xfilemodel::AxisNormaliser(xfilemodel::BoneMatrix(c, i)));
    }

    // The length: the record's, else the file's less its closing frame; snapped to a whole
    // number of frames when it is not within a hundredth of one.
    m_TicksPerSecond = kTicksPerSecond;
    m_AnimationLength = 0.0;
    const double fileLength = GetAnimationLength();
    const double span = fileLength - kFileFrameTicks / kTicksPerSecond;
    double length = record.GetLength();
    if (length == 0.0) length = float(span);
    if (std::isfinite(length) && length > 0.0) {
        const double f = length * double(rate);
        const double n = std::round(f);
        if (std::fabs(f - n) > 0.01) length = float(n * period);
    }

    // The file's animation less its closing frame is stretched over the length. Without a
    // length or a span there is nothing to stretch: the pose at 0 is the one frame.
    double ticksPerSecond = 0.0;
    if (std::isfinite(length) && length > 0.0 && span > 0.0) ticksPerSecond = span * kTicksPerSecond / length;
    uint64_t count = 1;
    double end = 0.0;
    if (std::isfinite(ticksPerSecond) && ticksPerSecond > 0.0) {
        m_TicksPerSecond = ticksPerSecond;
        m_AnimationLength = 0.0;
        end = GetAnimationLength() - kFileFrameTicks / m_TicksPerSecond;
        const double frameCount = std::round(double(rate) * end) + 2.0;
        if (!(frameCount <= double(kMaxSamples))) {
            m_Error = "an animation of " + std::to_string(frameCount) + " frames is longer than " +
                      std::to_string(kMaxSamples);
            return false;
        }
        count = frameCount < 2.0 ? 2 : uint64_t(frameCount);
    }
    if (count * slots > kMaxSampledMatrices) {
        m_Error = "an animation of " + std::to_string(count) + " frames of " + std::to_string(slots) +
                  " matrices is too large";
        return false;
    }

    record.ReserveFrames(size_t(count));
    record.SetMatrixCount(slots);
    for (uint64_t i = 0; i < count; ++i) {
        // Every period, but the last two frames: the end, and one file frame after it.
        double t = double(i) * period;
        if (count > 1 && i == count - 2) t = end;
        if (count > 1 && i == count - 1) t = end + 1.0 / 30.0;
        std::vector<Matrix43>& sample = record.AddFrame();
        PoseAnimations(m_TicksPerSecond * t);
        size_t slot = 0;
        for (XFileFrame* frame : frames) {
            const XFileMeshContainer& c = *frame->m_pMeshes;
            if (c.m_NumBones == 0) {
                sample[slot] = ToMatrix43(MatrixMultiply(normalisers[slot], frame->m_CombinedTransform));
                ++slot;
            }
            for (uint32_t b = 0; b < c.m_NumBones; ++b, ++slot)
                sample[slot] = ToMatrix43(MatrixMultiply(normalisers[slot], xfilemodel::BoneMatrix(c, b)));
        }
    }
    record.SetLength(count > 1 ? float(double(count - 2) * period) : 0.0f);
    return true;
}

std::unique_ptr<Skeleton> XFileModel::BuildSkeleton() const {
    // The root frame is the import's unnamed holder: the skeleton starts at its first child, and
    // that child's siblings are not part of it.
    if (!m_pRootFrame) return std::make_unique<Skeleton>();
    auto skeleton = Skeleton::FromFrames(*m_pRootFrame);
    skeleton->Prune();
    return skeleton;
}
