// The skeletal animation records and animation files read onto a model. The first byte picks
// the reader: a clip record, a skeleton record, a stored-frame clip record, or an ".x" animation
// file read onto a small rig and extracted as a keyed clip. A record is accepted exactly when an
// independent walk of its counts and names finds it whole; a refused record leaves the object
// and the cursor as they were; an accepted one writes back to as many bytes as it took and reads
// back to the same record.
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
template <typename T, typename Make>
void CheckRecord(const uint8_t* data, size_t size, bool walked, size_t walkedSize, Make make) {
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
        });
        break;
    }
    case 1: {
        const bool whole = walk.Bone() && walk.Children(1);
        CheckRecord<Skeleton>(data, size, whole, walk.at,
                              [] { return std::make_unique<Skeleton>(new Bone("Kept", Matrix44{}, 3)); });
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
        });
        break;
    }
    default: CheckAnimationFile(flags, data, size); break;
    }
    return 0;
}
