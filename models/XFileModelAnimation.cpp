// The animation side of XFileModel: animation files read onto the imported frames, and the
// keyed clip extracted from them against a skeleton. The records and the key conversion live in
// models/import/XFileAnimation.
#include <cctype>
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
    m_AnimationLength = double(float(end)) / double(kTicksPerSecond);
    return m_AnimationLength;
}

void XFileModel::ExtractAnimation(Animation* record, Skeleton* skeleton, float scaleTolerance,
                                  float rotationTolerance, float positionTolerance) {
    if (!record) return;
    record->ClearFrames();
    record->DeleteSkeletal();
    if (!m_pRootFrame) return;
    // Stored-frame clips are sampled from the frames at a fixed rate: not made by this import yet.
    if (record->GetKind() == Animation::kSkeletal && skeleton)
        ExtractKeyedAnimation(*record, *skeleton, scaleTolerance, rotationTolerance, positionTolerance);
    m_AnimationLength = 0.0;
}

void XFileModel::ExtractKeyedAnimation(Animation& record, Skeleton& skeleton, float scaleTolerance,
                                       float rotationTolerance, float positionTolerance) {
    m_pRootFrame->ResetTransforms();
    UpdateCombinedTransforms(m_pRootFrame, MatrixIdentity());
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

std::unique_ptr<Skeleton> XFileModel::BuildSkeleton() const {
    // The root frame is the import's unnamed holder: the skeleton starts at its first child, and
    // that child's siblings are not part of it.
    if (!m_pRootFrame) return std::make_unique<Skeleton>();
    auto skeleton = Skeleton::FromFrames(*m_pRootFrame);
    skeleton->Prune();
    return skeleton;
}
