// The skeletal animation records and animation files read onto a model. The first byte picks
// the reader: a clip record, a skeleton record, a stored-frame clip record, or an ".x" animation
// file read onto a small rig and extracted as a keyed clip. A record is accepted exactly when an
// independent walk of its counts and names finds it whole; a refused record leaves the object
// and the cursor as they were; an accepted one writes back to as many bytes as it took and reads
// back to the same record. Accepted clips are then sampled at awkward ticks with awkward hints
// and accumulated into a small skeleton; accepted skeletons are updated into a short matrix
// array (entries beyond it must be left alone), pruned and written again. With bit 4 of the
// first byte the skeleton reader is swapped for a frame hierarchy shaped by the bytes (possibly
// far deeper or wider than a skeleton may be), built, updated, pruned, written and read back.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "fuzz/FuzzSupport.h"
#include "models/XFileModel.h"
#include "models/animation/Animation.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "models/import/XFileAnimation.h"
#include "platform/math/Math.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A walk over the record bytes that knows only the layouts.
struct Walker {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool U32(uint32_t& out) {
        if (size - at < 4) return false;
        std::memcpy(&out, data + at, 4);
        at += 4;
        return true;
    }
    bool Skip(size_t n) {
        if (size - at < n) return false;
        at += n;
        return true;
    }
    bool Name() {
        const void* end = std::memchr(data + at, 0, size - at);
        if (!end) return false;
        at = size_t(static_cast<const uint8_t*>(end) - data) + 1;
        return true;
    }
    bool Keys(size_t keySize) {
        uint32_t n = 0;
        return U32(n) && Skip(size_t(n) * keySize);
    }
    bool Clip() {
        uint32_t length = 0, tracks = 0;
        if (!U32(length) || !U32(tracks)) return false;
        for (uint32_t i = 0; i < tracks; ++i)
            if (!Skip(8) || !Name() || !Keys(16) || !Keys(20) || !Keys(16)) return false;
        return true;
    }
    bool Bone() { return Skip(76) && Name(); }
    bool Children(uint32_t depth) {
        uint32_t n = 0;
        if (depth > Skeleton::kMaxDepth || !U32(n)) return false;
        for (uint32_t i = 0; i < n; ++i)
            if (!Bone()) return false;
        for (uint32_t i = 0; i < n; ++i)
            if (!Children(depth + 1)) return false;
        return true;
    }
};

Bytes Written(Serializable& object) {
    FileWriter writer;
    FUZZ_CHECK(object.Write(writer));
    return writer.TakeBytes();
}

// Reads `fresh` from the bytes; checks acceptance against the walk, the untouched object and
// cursor on refusal, and the round trip on acceptance.
template <typename T, typename Make, typename Then>
void CheckRecord(const uint8_t* data, size_t size, bool walked, size_t walkedSize, Make make, Then then) {
    std::unique_ptr<T> target = make();
    const Bytes before = Written(*target);
    FileReader reader = FileReader::FromBytes(Bytes(data, data + size));
    const bool read = target->Read(reader);
    FUZZ_CHECK(read == walked);
    if (!read) {
        FUZZ_CHECK(reader.Tell() == 0);
        FUZZ_CHECK(Written(*target) == before);
        return;
    }
    FUZZ_CHECK(reader.Tell() == walkedSize);
    const Bytes again = Written(*target);
    FUZZ_CHECK(again.size() == walkedSize);
    std::unique_ptr<T> copy = make();
    FileReader second = FileReader::FromBytes(again);
    FUZZ_CHECK(copy->Read(second) && second.AtEnd());
    FUZZ_CHECK(Written(*copy) == again);
    then(*target);
}

// Samples every track of a clip at the ticks that lie on its edges and at ticks from the bytes,
// with hints inside and outside the lists: no read leaves a list, the lower rotation key is one
// that has a following key. Then drives a small skeleton's bones from the tracks in turn and
// composes it.
void CheckSampling(SkeletalAnimation& clip, const uint8_t* data, size_t size) {
    static Skeleton* bones = [] {
        auto* root = new Bone("Root", Matrix44{}, 1);
        root->AddChild(new Bone("Left", Matrix44{}, 2));
        root->AddChild(new Bone("Right", Matrix44{}, 9));  // beyond the matrices below
        return new Skeleton(root);
    }();
    const std::vector<Bone*> all = bones->GetBones();
    std::vector<uint32_t> ticks = {0, 1, clip.GetLengthTicks(), clip.GetLengthTicks() + 1u, UINT32_MAX};
    for (size_t i = 0; i + 4 <= size && ticks.size() < 16; i += 4) {
        uint32_t t = 0;
        std::memcpy(&t, data + i, 4);
        ticks.push_back(t);
    }
    for (uint32_t k = 0; k < clip.GetTrackCount(); ++k) {
        AnimationTrack& track = *clip.GetTrack(k);
        const int32_t n = int32_t(track.GetRotateKeys().size());
        for (uint32_t tick : ticks) {
            Vec3 v;
            FUZZ_CHECK(track.SampleScale(v, tick) == !track.GetScaleKeys().empty());
            FUZZ_CHECK(track.SamplePosition(v, tick) == !track.GetPositionKeys().empty());
            for (int32_t hint : {-1, 0, n - 2, n - 1, n, 1 << 30}) {
                Quat q;
                const int32_t lower = track.SampleRotation(q, tick, hint);
                if (n == 0) FUZZ_CHECK(lower == -1);
                else if (n == 1) FUZZ_CHECK(lower == 0);
                else FUZZ_CHECK(lower >= 0 && lower <= n - 2);
            }
        }
        track.SetBone(all[k % all.size()]);
        track.Accumulate(ticks[k % ticks.size()], 0.5f, k == 0, k % 3 == 0 ? -1 : int32_t(k));
    }
    std::vector<Matrix44> matrices(3);
    bones->Update(nullptr, matrices);
    for (Bone* bone : all) FUZZ_CHECK(!bone->m_HasPose);
}

// A frame hierarchy from the bytes. Each byte is a step, repeated up to 281 times (its top three
// bits), so that a short input reaches far past the depth limit: add a child and go down to it,
// add a sibling and move to it, climb to the parent, or add a child and stay. Its low two bits
// give the new frame's matrix entry.
struct ShapedFrame {
    std::string m_Name;
    Matrix44 m_Transform;
    uint32_t m_BoneIndex = 0;
    ShapedFrame* m_pFirstChild = nullptr;
    ShapedFrame* m_pSibling = nullptr;
    ShapedFrame* parent = nullptr;
    ShapedFrame* last = nullptr;  // the last child, for appending
};

void CheckShapedTree(const uint8_t* data, size_t size) {
    std::vector<std::unique_ptr<ShapedFrame>> frames;
    frames.push_back(std::make_unique<ShapedFrame>());
    ShapedFrame* top = frames[0].get();
    ShapedFrame* current = top;
    auto add = [&](ShapedFrame* parent, uint8_t op) {
        frames.push_back(std::make_unique<ShapedFrame>());
        ShapedFrame* frame = frames.back().get();
        frame->m_Name = "F" + std::to_string(frames.size() % 97);
        frame->m_BoneIndex = op & 3;
        frame->m_Transform = MatrixTranslation(0.0f, 1.0f, 0.0f);
        frame->parent = parent;
        (parent->last ? parent->last->m_pSibling : parent->m_pFirstChild) = frame;
        parent->last = frame;
        return frame;
    };
    for (size_t i = 0; i < size && frames.size() < 5000; ++i) {
        const uint8_t op = data[i];
        const uint32_t repeat = 1u + (op >> 5) * 40u;
        for (uint32_t r = 0; r < repeat; ++r) {
            switch (op & 0x18) {
            case 0x00: current = add(current, op); break;
            case 0x08: current = add(current->parent ? current->parent : current, op); break;
            case 0x10:
                if (current->parent) current = current->parent;
                break;
            default: add(current, op); break;
            }
        }
    }
    std::unique_ptr<Skeleton> skeleton = Skeleton::FromFrames(*top);
    const size_t built = skeleton->GetBones().size();
    FUZZ_CHECK(built >= 1);
    std::vector<Matrix44> matrices(3);
    skeleton->Update(nullptr, matrices);
    skeleton->FindBoneByName("none");
    skeleton->Prune();
    FUZZ_CHECK(skeleton->GetBones().size() <= built);
    const Bytes bytes = Written(*skeleton);
    Skeleton back;
    FileReader reader = FileReader::FromBytes(bytes);
    FUZZ_CHECK(back.Read(reader) && reader.AtEnd());
    FUZZ_CHECK(Written(back) == bytes);
}

const char* const kRig = R"(xof 0303txt 0032
Frame Body { Frame Leg { } Frame Arm { Frame Hand { } } }
)";

// Flags: bit 2 splits matrix keys; bit 3 reads without the name filter "_x".
void CheckAnimationFile(uint8_t flags, const uint8_t* data, size_t size) {
    static XFileModel* rig = new XFileModel("rig.x", reinterpret_cast<const uint8_t*>(kRig), std::strlen(kRig));
    static Skeleton* skeleton = [] {
        auto* body = new Bone("Body", Matrix44{}, 1);
        body->AddChild(new Bone("Leg", Matrix44{}, 2));
        auto* arm = new Bone("Arm", Matrix44{}, 3);
        arm->AddChild(new Bone("Hand", Matrix44{}, 4));
        body->AddChild(arm);
        return new Skeleton(body);
    }();
    rig->ClearAnimations();
    rig->SetNameFilter(flags & 8 ? nullptr : "_x");
    const bool read = rig->ReadAnimationData(data, size, (flags & 4) != 0, "fuzz.x");
    FUZZ_CHECK(read == (rig->GetAnimationSetCount() == 1));
    if (!read) {
        FUZZ_CHECK(!rig->GetError().empty());
        return;
    }
    const modelimport::XFileAnimationList* list = rig->GetCurrentAnimations();
    FUZZ_CHECK(list);
    // Every record kept binds a named frame of the rig: never the unnamed root.
    for (size_t i = 0; i < list->GetCount(); ++i) {
        const modelimport::XFileAnimation& record = list->NewestFirst(i);
        FUZZ_CHECK(record.m_pFrame && record.m_pFrame != rig->GetRootFrame() && !record.m_Name.empty());
    }
    Animation clip;
    clip.SetKind(Animation::kSkeletal);
    rig->ExtractAnimation(&clip, skeleton, 0.01f, 1.0f, 0.01f);
    SkeletalAnimation* keyed = clip.GetSkeletal();
    FUZZ_CHECK(keyed && keyed->GetTrackCount() <= list->GetCount());
    for (uint32_t t = 0; t < keyed->GetTrackCount(); ++t) {
        const AnimationTrack& track = *keyed->GetTrack(t);
        FUZZ_CHECK(track.GetBone() == skeleton->FindBone(track.GetNameKey()));
        FUZZ_CHECK(track.GetBone() != nullptr);
    }
    // The keyed clip's record reads back whole.
    const Bytes bytes = Written(*keyed);
    SkeletalAnimation back;
    FileReader reader = FileReader::FromBytes(bytes);
    FUZZ_CHECK(back.Read(reader) && reader.AtEnd() && back.GetTrackCount() == keyed->GetTrackCount());
    rig->ClearAnimations();
    FUZZ_CHECK(rig->GetCurrentAnimations() == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    const uint8_t mode = flags % 4;
    ++data;
    --size;
    Walker walk{data, size};
    switch (mode) {
    case 0: {
        const bool whole = walk.Clip();
        CheckRecord<SkeletalAnimation>(data, size, whole, walk.at, [] {
            auto clip = std::make_unique<SkeletalAnimation>(12);
            clip->AddTrack(new AnimationTrack("Kept", Hash("Kept")));
            return clip;
        }, [&](SkeletalAnimation& clip) { CheckSampling(clip, data, size); });
        break;
    }
    case 1: {
        if (flags & 16) {
            CheckShapedTree(data, size);
            break;
        }
        const bool whole = walk.Bone() && walk.Children(1);
        CheckRecord<Skeleton>(data, size, whole, walk.at,
                              [] { return std::make_unique<Skeleton>(new Bone("Kept", Matrix44{}, 3)); },
                              [](Skeleton& skeleton) {
                                  // Entries from the data may lie anywhere: only 1 and 2 exist.
                                  std::vector<Matrix44> matrices(3);
                                  skeleton.Update(nullptr, matrices);
                                  const size_t before = skeleton.GetBones().size();
                                  skeleton.Prune();
                                  FUZZ_CHECK(skeleton.GetBones().size() <= before);
                                  const Bytes pruned = Written(skeleton);
                                  Skeleton back;
                                  FileReader reader = FileReader::FromBytes(pruned);
                                  FUZZ_CHECK(back.Read(reader) && reader.AtEnd());
                              });
        break;
    }
    case 2: {
        uint32_t length = 0, matrices = 0, rate = 0, frames = 0;
        const bool head = walk.U32(length) && walk.U32(matrices) && walk.U32(rate) && walk.U32(frames);
        const bool whole = head && frames <= Animation::kMaxFrames && matrices <= Animation::kMaxMatrices && walk.Skip(size_t(frames) * matrices * 48);
        CheckRecord<Animation>(data, size, whole, walk.at, [] {
            auto clip = std::make_unique<Animation>();
            clip->SetMatrixCount(1);
            clip->AddFrame();
            return clip;
        }, [](Animation&) {});
        break;
    }
    default: CheckAnimationFile(flags, data, size); break;
    }
    return 0;
}
