// Animation files (text or binary ".x") read onto a fixed model, then made into both clips: keyed
// against the model's skeleton (matrix keys split) and stored frames of its bone slots (matrix
// keys kept). The first byte picks the frame rate (bits 0-2), the clip length (bits 3-5), and
// whether the name filter "_x" is set (bit 6); the rest is the file.
//
// Promises: a file is read exactly when it adds one list; every record kept binds a named frame;
// the keyed clip has a track per bound bone at most, each bound, and its record reads back whole;
// stored frames are either refused with a message and none kept, or between 1 and the most
// frames, each of the model's slot count, with a length of whole frames; the model's tick rate
// is 4800 again afterwards and the lists are emptied.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "fuzz/FuzzSupport.h"
#include "models/XFileModel.h"
#include "models/animation/Animation.h"
#include "models/animation/AnimationTrack.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "models/import/XFileAnimation.h"

namespace {

// An arm of two skinned bones with a rigid lamp on its forearm: three bone slots.
const char* const kModel = R"(xof 0303txt 0032
Frame Arm_Root {
  Frame Arm_Upper {
    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
    Frame Arm_Lower {
      FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1;; }
      Frame Lamp {
        FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,1,0,1;; }
        Mesh LampMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
      }
    }
    Mesh ArmMesh {
      4; 0;0;0;, 1;0;0;, 0;1;0;, 0;2;0;;
      2; 3;0,1,2;, 3;1,3,2;;
      XSkinMeshHeader { 1; 1; 2; }
      SkinWeights { "Arm_Upper"; 3; 0,1,2; 1,1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
      SkinWeights { "Arm_Lower"; 1; 3; 1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-1,0,1;; }
    }
  }
}
)";
constexpr uint32_t kSlots = 3;

constexpr float kRates[8] = {30.0f, 60.0f, 0.0f, -30.0f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(), 0.001f, 7.5f};
constexpr float kLengths[8] = {0.0f, 0.99f, 1.0f, -1.0f, 1e-30f, 2.5f, 1e7f, std::numeric_limits<float>::quiet_NaN()};

// Posing visits every key of every record per frame: inputs whose frames times keys pass this
// are only read and keyed, so that a run stays quick.
constexpr double kMaxPoseWork = 4e6;

size_t KeyCount(const modelimport::XFileAnimationList& list) {
    size_t n = 0;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const modelimport::XFileAnimation& r = list.NewestFirst(i);
        n += r.m_PositionKeys.size() + r.m_RotationKeys.size() + r.m_ScaleKeys.size() + r.m_MatrixKeys.size() + 1;
    }
    return n;
}

bool ReadOnto(XFileModel& model, const uint8_t* data, size_t size, bool decompose) {
    model.ClearAnimations();
    const bool read = model.ReadAnimationData(data, size, decompose, "fuzz.x");
    FUZZ_CHECK(read == (model.GetAnimationSetCount() == 1));
    if (!read) {
        FUZZ_CHECK(!model.GetError().empty());
        return false;
    }
    const modelimport::XFileAnimationList* list = model.GetCurrentAnimations();
    FUZZ_CHECK(list);
    for (size_t i = 0; i < list->GetCount(); ++i) {
        const modelimport::XFileAnimation& record = list->NewestFirst(i);
        FUZZ_CHECK(record.m_pFrame && record.m_pFrame != model.GetRootFrame() && !record.m_Name.empty());
    }
    return true;
}

void CheckKeyed(XFileModel& model, Skeleton& skeleton) {
    const size_t records = model.GetCurrentAnimations()->GetCount();
    Animation clip;
    clip.SetKind(Animation::kSkeletal);
    FUZZ_CHECK(model.ExtractAnimation(&clip, &skeleton, 0.01f, 0.1f, 0.001f));
    SkeletalAnimation* keyed = clip.GetSkeletal();
    FUZZ_CHECK(keyed && keyed->GetTrackCount() <= records);
    for (uint32_t t = 0; t < keyed->GetTrackCount(); ++t) {
        const AnimationTrack& track = *keyed->GetTrack(t);
        FUZZ_CHECK(track.GetBone() != nullptr && track.GetBone() == skeleton.FindBone(track.GetNameKey()));
    }
    FUZZ_CHECK(std::isfinite(clip.GetLength()) && clip.GetLength() >= 0.0f);
    FileWriter writer;
    FUZZ_CHECK(keyed->Write(writer));
    FileReader reader = FileReader::FromBytes(writer.GetBytes());
    SkeletalAnimation back;
    FUZZ_CHECK(back.Read(reader) && reader.AtEnd() && back.GetTrackCount() == keyed->GetTrackCount());
}

void CheckSampled(XFileModel& model, float rate, float length) {
    // Skip what would take long to pose: the frames the clip would have times the keys.
    const double seconds = length > 0.0f ? double(length) : model.GetAnimationLength();
    const double frames = double(rate) * seconds + 2.0;
    if (std::isfinite(frames) && frames > 0.0 && frames <= double(XFileModel::kMaxSamples) &&
        frames * double(KeyCount(*model.GetCurrentAnimations())) > kMaxPoseWork)
        return;
    Animation clip;
    clip.SetKind(Animation::kStoredFrames);
    clip.SetFrameRate(rate);
    clip.SetLength(length);
    const bool made = model.ExtractAnimation(&clip, nullptr, 0, 0, 0);
    FUZZ_CHECK(model.GetTicksPerSecond() == 4800.0);
    if (!made) {
        FUZZ_CHECK(!model.GetError().empty() && clip.GetFrameCount() == 0);
        return;
    }
    FUZZ_CHECK(std::isfinite(rate) && rate > 0.0f);
    FUZZ_CHECK(clip.GetFrameCount() >= 1 && clip.GetFrameCount() <= XFileModel::kMaxSamples);
    FUZZ_CHECK(clip.GetMatrixCount() == kSlots);
    for (uint32_t f = 0; f < clip.GetFrameCount(); ++f) FUZZ_CHECK(clip.GetFrame(f).size() == kSlots);
    const float whole = clip.GetFrameCount() > 1 ? float(double(clip.GetFrameCount() - 2) / double(rate)) : 0.0f;
    FUZZ_CHECK(std::fabs(clip.GetLength() - whole) <= 1e-6f * std::max(1.0f, whole));
    // The frames' record reads back to as many frames.
    FileWriter writer;
    FUZZ_CHECK(clip.Write(writer));
    FileReader reader = FileReader::FromBytes(writer.GetBytes());
    Animation back;
    FUZZ_CHECK(back.Read(reader) && reader.AtEnd() && back.GetFrameCount() == clip.GetFrameCount());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static XFileModel* model = new XFileModel("arm.x", reinterpret_cast<const uint8_t*>(kModel), std::strlen(kModel));
    static Skeleton* skeleton = [] {
        auto* root = new Bone("Arm_Root", Matrix44{}, 0);
        auto* upper = new Bone("Arm_Upper", Matrix44{}, 1);
        auto* lower = new Bone("Arm_Lower", Matrix44{}, 2);
        lower->AddChild(new Bone("Lamp", Matrix44{}, 3));
        upper->AddChild(lower);
        root->AddChild(upper);
        return new Skeleton(root);
    }();
    const uint8_t flags = data[0];
    const float rate = kRates[flags & 7];
    const float length = kLengths[(flags >> 3) & 7];
    model->SetNameFilter(flags & 64 ? "_x" : nullptr);
    ++data;
    --size;
    if (ReadOnto(*model, data, size, true)) CheckKeyed(*model, *skeleton);
    if (ReadOnto(*model, data, size, false)) CheckSampled(*model, rate, length);
    model->ClearAnimations();
    FUZZ_CHECK(model->GetCurrentAnimations() == nullptr && model->GetAnimationSetCount() == 0);
    return 0;
}
