// Animation clip and set resources on files below a data root of their own: a clip builds its
// key frames from its ".x" file against its model's skeleton and compiles them, later loads
// read the compiled file while it is current, a damaged or foreign compiled file sends the clip
// back to its source; sounds, length and the reload rules of the clip's properties; the set's
// clips, registration and memory size; the multiplayer games' animation tables.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <unistd.h>

#include "Multiplayer/MultiplayerGame.h"
#include "audio/ResourceSound.h"
#include "core/DirectoryNode.h"
#include "core/FileManager.h"
#include "core/FileWriter.h"
#include "core/PQVariableList.h"
#include "core/TextObjectReader.h"
#include "models/ModelAnimated.h"
#include "models/ResourceObjectAnimation.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ResourceObjectModel.h"
#include "models/XFileModel.h"
#include "models/animation/Animation.h"
#include "models/animation/AnimationTrack.h"
#include "models/animation/SkeletalAnimation.h"
#include "platform/os/Os.h"
#include "render/models/RenModelInstance.h"
#include "render/models/RenModelServices.h"
#include "tests/models/model_import_support.h"

namespace {

namespace fs = std::filesystem;

// Two bones, each a frame with a triangle of its own: the upper arm and, one unit up, the
// forearm.
const char* const kArm = R"(xof 0303txt 0032
Frame Arm_Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  Frame Arm_Upper {
    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
    Mesh UpperMesh { 3; 0;0;0;, 0.2;0;0;, 0;1;0;; 1; 3;0,1,2;; }
    Frame Arm_Lower {
      FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1;; }
      Mesh LowerMesh { 3; 0;0;0;, 0.2;0;0;, 0;1;0;; 1; 3;0,1,2;; }
    }
  }
}
)";

// The forearm bends a quarter turn about z and back over a second (4800 ticks), the upper arm
// rises half a unit; the "_alt" bones of the same file rise only. The file carries the frames it
// names, as an exporter writes them: the clip binds them to the model's frames by name.
const char* const kBend = R"(xof 0303txt 0032
Frame Arm_Root { Frame Arm_Upper { Frame Arm_Lower { } } Frame Arm_Upper_alt { } }
AnimationSet Bend {
  Animation {
    { Arm_Lower }
    AnimationKey { 0; 3; 0;4;1,0,0,0;;, 2400;4;0.707107,0,0,0.707107;;, 4800;4;1,0,0,0;;; }
  }
  Animation {
    { Arm_Upper }
    AnimationKey { 2; 3; 0;3;0,0,0;;, 2400;3;0,0.25,0;;, 4800;3;0,0.5,0;;; }
  }
  Animation {
    { Arm_Upper_alt }
    AnimationKey { 2; 3; 0;3;0,0,0;;, 2400;3;0,1,0;;, 4800;3;0,2,0;;; }
  }
}
)";

class AnimationResourceTest : public modeltest::ModelFixture {
public:
    void SetUp() override {
        ModelFixture::SetUp();
        const char* run = std::getenv("TOLVENAR_RUNTIME_DIR");
        m_Dir = (fs::path(run ? run : "/tmp") / ("animation_resource_" + std::to_string(::getpid()))).string();
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir + "/Models");
        m_SavedRoot = DataRootNode().GetName();
        DataRootNode().SetName(m_Dir);
        FileManager::Instance().SetCompiledAssetFolders(&m_Globals, &m_Level);
        Put("Models/arm.x", kArm);
        Put("Models/bend.x", kBend);
    }
    void TearDown() override {
        FileManager::Instance().SetCompiledAssetFolders(nullptr, nullptr);
        DataRootNode().SetName(m_SavedRoot);
        fs::remove_all(m_Dir);
        ModelFixture::TearDown();
    }

    // A file below the data root, written an hour ago (so that anything written now is newer).
    void Put(const std::string& name, const std::string& text, int hoursFromNow = -1) {
        std::ofstream(m_Dir + "/" + name, std::ios::binary) << text;
        SetTime(m_Dir + "/" + name, hoursFromNow);
    }
    static void SetTime(const std::string& path, int hoursFromNow) {
        fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::hours(hoursFromNow));
    }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string CompiledFile(ResourceObjectAnimation& clip) { return plat::ResolvePath(clip.GetCompiledPath()); }

    static void Load(const std::string& script) {
        ASSERT_TRUE(LoadScriptText("test.resources", script));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
    }
    static std::string Object(const std::string& kind, const std::string& name, const std::string& body) {
        return "class_" + kind + ":\n{\n\t__GUID: { \"" + name + "\" }\n" + body + "}\n";
    }
    static std::string Clip(const std::string& name, const std::string& body = "\tFileName: { \"Models\\\\bend.x\" }\n") {
        return Object("ResourceObjectAnimation", name, body);
    }
    static std::string Set(const std::string& name, const std::string& type, const std::string& clips,
                           const std::string& model = "Model_Arm") {
        std::string body = "\tAnimation Type: { \"" + type + "\" }\n\tAnimations: { [ " + clips + " ] }\n";
        if (!model.empty()) body += "\tRef_Model: { \"" + model + "\" }\n";
        return Object("ResourceObjectAnimationSet", name, body);
    }
    static std::string ArmModel(bool animated = true) {
        return Object("ResourceObjectModel", "Model_Arm",
                      std::string("\tFileName: { \"Models\\\\arm.x\" }\n\tAnimated: { \"") + (animated ? "1" : "0") +
                          "\" }\n");
    }
    template <class T>
    static T* Find(const std::string& name) {
        return dynamic_cast<T*>(ObjectRegistry::Instance().FindByName(name));
    }
    // Gives a property new text, as a later script would, and reads the object again.
    static void Reread(Abstract& object, const std::string& name, const std::string& text) {
        PQVariable* variable = object.GetVariableSet()->Find(name);
        if (!variable) {
            auto* compression = object.GetVariableSet()->FindAs<PQVariableSet>("Compression");
            variable = compression ? compression->Find(name) : nullptr;
        }
        ASSERT_NE(variable, nullptr) << name;
        variable->FromString(text, true);
        object.ReadVariables();
    }

    // The arm model with its sets, and the clip, as the tests below make them.
    static void DeleteArm() {
        delete Find<ResourceObjectAnimation>("Clip_Bend");
        delete Find<ResourceObjectModel>("Model_Arm");
    }
    // No compiled files.
    void RemoveCompiled() {
        fs::remove_all(m_Dir + "/Level");
        fs::remove_all(m_Dir + "/Globals");
    }

    // The arm model, loaded, and a clip of it in a set.
    ResourceObjectAnimation* LoadedClip(const std::string& clipBody = "\tFileName: { \"Models\\\\bend.x\" }\n") {
        Load(ArmModel() + Clip("Clip_Bend", clipBody) + Set("Set_Bend", "Bend", "\"Clip_Bend\""));
        auto* model = Find<ResourceObjectModel>("Model_Arm");
        auto* clip = Find<ResourceObjectAnimation>("Clip_Bend");
        if (!model || !clip) return nullptr;
        model->Load();
        return clip;
    }

    std::string m_Dir;
    std::string m_SavedRoot;
    DirectoryNode m_Globals{"Globals", &DataRootNode()};
    DirectoryNode m_Level{"Level", &DataRootNode()};
};

TEST_F(AnimationResourceTest, FirstLoadBuildsFromSourceAndCompilesTheNextReadsTheCompiledFile) {
    ResourceObjectAnimation* clip = LoadedClip();
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->IsLoaded());
    EXPECT_EQ(clip->GetSourceLoadCount(), 1u);
    SkeletalAnimation* keys = clip->GetPlayback().GetSkeletal();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetTrackCount(), 2u);
    EXPECT_FLOAT_EQ(clip->GetPlayback().GetLength(), keys->GetLength());
    EXPECT_GT(clip->GetMemorySize(), 0);
    // What the model's source read for the clip is gone again.
    EXPECT_EQ(Find<ResourceObjectModel>("Model_Arm")->GetXFileModel()->GetAnimationSetCount(), 0u);

    // The compiled file: "qma", NUL, '1', '5', then the clip's record, byte for byte.
    const std::string compiled = CompiledFile(*clip);
    ASSERT_TRUE(fs::exists(compiled)) << compiled;
    EXPECT_EQ(fs::path(compiled).filename(), "bend.qma");
    FileWriter record;
    ASSERT_TRUE(keys->Write(record));
    const std::string expected =
        std::string("qma\0" "15", 6) + std::string(reinterpret_cast<const char*>(record.GetBytes().data()), record.Size());
    EXPECT_EQ(Bytes(compiled), expected);

    // Unloaded and loaded again: the compiled file alone, bound to the model's skeleton.
    clip->Unload();
    EXPECT_EQ(clip->GetPlayback().GetSkeletal(), nullptr);
    clip->Load();
    ASSERT_TRUE(clip->IsLoaded());
    EXPECT_EQ(clip->GetSourceLoadCount(), 1u);
    ASSERT_NE(clip->GetPlayback().GetSkeletal(), nullptr);
    EXPECT_NE(clip->GetPlayback().GetSkeletal()->GetBoundSkeleton(), nullptr);
    FileWriter again;
    clip->GetPlayback().GetSkeletal()->Write(again);
    EXPECT_EQ(again.GetBytes(), record.GetBytes());
}

TEST_F(AnimationResourceTest, TheCompiledFileByteForByteAndReadBack) {
    // One track, one position key: laid out by hand.
    FileWriter expected;
    expected.WriteBytes("qma\0", 4);
    expected.WriteU8('1');
    expected.WriteU8('5');
    expected.WriteU32(uint32_t(9600));  // length in ticks
    expected.WriteU32(uint32_t(1));     // tracks
    expected.WriteU32(uint32_t(0));     // reserved
    expected.WriteU32(Hash("Arm_Upper").GetValue());
    expected.WriteString("Arm_Upper");
    expected.WriteU32(uint32_t(0));  // scale keys
    expected.WriteU32(uint32_t(0));  // rotation keys
    expected.WriteU32(uint32_t(1));  // position keys
    expected.WriteU32(0.0f);
    expected.WriteU32(0.5f);
    expected.WriteU32(0.0f);
    expected.WriteU32(uint32_t(4800));

    ResourceObjectAnimation clip;
    clip.GetPlayback().SetKind(Animation::kSkeletal);
    SkeletalAnimation* keys = clip.GetPlayback().CreateSkeletal(9600);
    auto* track = new AnimationTrack("Arm_Upper", Hash("Arm_Upper"));
    track->AddPositionKey(Vec3{0.0f, 0.5f, 0.0f}, 4800);
    keys->AddTrack(track);
    FileWriter written;
    ASSERT_TRUE(clip.Write(written));
    EXPECT_EQ(written.GetBytes(), expected.GetBytes());

    // Read back by another clip: the same record, the clip's own length of two seconds.
    ResourceObjectAnimation other;
    FileReader reader = FileReader::FromBytes(expected.GetBytes());
    ASSERT_TRUE(other.Read(reader));
    ASSERT_NE(other.GetPlayback().GetSkeletal(), nullptr);
    EXPECT_FLOAT_EQ(other.GetPlayback().GetLength(), 2.0f);
    FileWriter again;
    other.Write(again);
    EXPECT_EQ(again.GetBytes(), expected.GetBytes());
}

TEST_F(AnimationResourceTest, AStaleForeignOrDamagedCompiledFileSendsTheClipBackToItsSource) {
    struct Case {
        const char* what;
        void (*spoil)(const std::string& compiled, AnimationResourceTest& t);
        bool compiledNewer;
    };
    const Case cases[] = {
        {"the source is newer", [](const std::string&, AnimationResourceTest& t) { t.Put("Models/bend.x", kBend, +2); },
         false},
        {"a wrong tag",
         [](const std::string& c, AnimationResourceTest&) {
             std::string b = Bytes(c);
             b[0] = 'Q';
             Write(c, b);
         },
         true},
        {"a frame-sampled kind",
         [](const std::string& c, AnimationResourceTest&) {
             std::string b = Bytes(c);
             b[4] = '0';
             Write(c, b);
         },
         true},
        {"an unknown kind",
         [](const std::string& c, AnimationResourceTest&) {
             std::string b = Bytes(c);
             b[4] = '7';
             Write(c, b);
         },
         true},
        {"a wrong version",
         [](const std::string& c, AnimationResourceTest&) {
             std::string b = Bytes(c);
             b[5] = '4';
             Write(c, b);
         },
         true},
        {"a record cut short",
         [](const std::string& c, AnimationResourceTest&) { Write(c, Bytes(c).substr(0, Bytes(c).size() - 3)); }, true},
        {"the header alone", [](const std::string& c, AnimationResourceTest&) { Write(c, Bytes(c).substr(0, 6)); },
         true},
        {"a track count beyond the data",
         [](const std::string& c, AnimationResourceTest&) {
             std::string b = Bytes(c).substr(0, 6) + std::string(40, '\xEE');
             Write(c, b);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteArm();
        RemoveCompiled();
        Put("Models/bend.x", kBend);
        ResourceObjectAnimation* clip = LoadedClip();
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(clip->IsLoaded());
        const std::string compiled = CompiledFile(*clip);
        const std::string good = Bytes(compiled);
        c.spoil(compiled, *this);
        if (c.compiledNewer) SetTime(compiled, +1);
        clip->Load();
        EXPECT_TRUE(clip->IsLoaded());
        EXPECT_EQ(clip->GetSourceLoadCount(), 2u);
        // Rewritten from source.
        EXPECT_EQ(Bytes(compiled), good);
    }
}

TEST_F(AnimationResourceTest, AStoredFrameClipSamplesItsModelAndCompilesItsFrames) {
    ResourceObjectAnimation* clip = LoadedClip();
    ASSERT_NE(clip, nullptr);
    auto* model = Find<ResourceObjectModel>("Model_Arm");
    clip->SetMethod(ResourceObjectAnimation::METHOD_FRAMES);
    clip->SetSampleRate(30.0f);
    // The skeletal clip's compiled file is not the frames': the clip goes back to its source.
    clip->Load();
    ASSERT_TRUE(clip->IsLoaded());
    EXPECT_EQ(clip->GetSourceLoadCount(), 2u);
    const Animation& frames = clip->GetPlayback();
    EXPECT_EQ(frames.GetSkeletal(), nullptr);
    EXPECT_EQ(frames.GetKind(), Animation::kStoredFrames);
    // The file's second less its closing frame: 29 frames, and the two closing ones. One matrix
    // for each of the arm's two meshes.
    EXPECT_EQ(frames.GetFrameCount(), 31u);
    EXPECT_EQ(frames.GetMatrixCount(), 2u);
    EXPECT_FLOAT_EQ(frames.GetLength(), 29.0f / 30.0f);
    EXPECT_EQ(model->GetXFileModel()->GetAnimationSetCount(), 0u);
    const std::string compiled = Bytes(CompiledFile(*clip));
    ASSERT_GE(compiled.size(), 6u);
    EXPECT_EQ(compiled.substr(0, 6), std::string("qma\0" "03", 6));

    // Read back from the compiled file alone.
    clip->Unload();
    EXPECT_EQ(clip->GetPlayback().GetFrameCount(), 0u);
    clip->Load();
    ASSERT_TRUE(clip->IsLoaded());
    EXPECT_EQ(clip->GetSourceLoadCount(), 2u);
    EXPECT_EQ(clip->GetPlayback().GetFrameCount(), 31u);
    EXPECT_FLOAT_EQ(clip->GetPlayback().GetFrameRate(), 30.0f);

    // A rate that cannot sample leaves the clip unloaded, says why, and drops what was read.
    for (const float rate : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(rate);
        clip->SetSampleRate(rate);
        RemoveCompiled();
        ::testing::internal::CaptureStderr();
        clip->Load();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(clip->IsLoaded());
        EXPECT_EQ(clip->GetPlayback().GetFrameCount(), 0u);
        EXPECT_NE(said.find("Clip_Bend"), std::string::npos) << said;
        EXPECT_EQ(model->GetXFileModel()->GetAnimationSetCount(), 0u);
    }
}

TEST_F(AnimationResourceTest, AnAnimatedModelPlaysItsClipOnItsInstance) {
    ResourceObjectAnimation* clip = LoadedClip();
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->IsLoaded());
    Load(Object("ModelAnimated", "Arm_Playing",
                "\tResourceRef: { \"Model_Arm\" }\n\tAnimation: { \"Clip_Bend\" }\n\tLoop: { \"0\" }\n"));
    auto* arm = Find<ModelAnimated>("Arm_Playing");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->GetAnimation(), clip);
    RenModelInstance& instance = *arm->GetRenderInstance();
    ASSERT_NE(instance.GetModel(), nullptr);
    // Posed where its clock stands: half way the forearm has turned about z, differing from
    // the rest pose a plain instance of the model keeps.
    const float length = clip->GetPlayback().GetLength();
    arm->SetAnimationTime(0.5f * length);
    arm->UpdateBounds();
    const std::vector<Matrix44>& matrices = instance.GetMatrices();
    ASSERT_GE(matrices.size(), 3u);
    EXPECT_GT(std::fabs(matrices[2].m[0][1]), 0.1f) << "the forearm turned";

    // Without a loaded clip the instance shows its parts' rest transforms.
    clip->Unload();
    arm->UpdateBounds();
    const std::vector<Matrix44>& parts = instance.GetModel()->GetPartTransforms();
    ASSERT_GE(parts.size(), 2u);
    const Matrix44 rest = parts[1] * matrices[0];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(instance.GetMatrices()[2].m[r][c], rest.m[r][c], 1e-5f);
    delete arm;
}

TEST_F(AnimationResourceTest, TwoBoneNameExtensionsOfOneFileCompileToTwoFiles) {
    Load(ArmModel() + Clip("Clip_Bend") +
         Clip("Clip_Rise", "\tFileName: { \"Models\\\\bend.x\" }\n\tBone Name Extension: { \"_alt\" }\n") +
         Set("Set_Bend", "Bend", "\"Clip_Bend\"") + Set("Set_Rise", "Rise", "\"Clip_Rise\""));
    Find<ResourceObjectModel>("Model_Arm")->Load();
    auto* bend = Find<ResourceObjectAnimation>("Clip_Bend");
    auto* rise = Find<ResourceObjectAnimation>("Clip_Rise");
    ASSERT_TRUE(bend && rise);
    ASSERT_TRUE(bend->IsLoaded() && rise->IsLoaded());
    EXPECT_EQ(fs::path(CompiledFile(*rise)).filename(), "bend_alt.qma");
    EXPECT_NE(CompiledFile(*bend), CompiledFile(*rise));
    EXPECT_TRUE(fs::exists(CompiledFile(*bend)));
    EXPECT_TRUE(fs::exists(CompiledFile(*rise)));
    // The extension picks the bones: the rise drives the upper arm alone.
    ASSERT_NE(rise->GetPlayback().GetSkeletal(), nullptr);
    EXPECT_EQ(rise->GetPlayback().GetSkeletal()->GetTrackCount(), 1u);
}

TEST_F(AnimationResourceTest, ABoneNameExtensionThatWouldLeaveTheFolderIsRefused) {
    Load(Clip("Clip_Bend"));
    auto* clip = Find<ResourceObjectAnimation>("Clip_Bend");
    ASSERT_NE(clip, nullptr);
    Reread(*clip, "Bone Name Extension", "_ok");
    EXPECT_EQ(clip->GetBoneNameExtension(), "_ok");
    for (const char* bad : {"/../up", "\\x", "c:x", "..", "a..b"}) {
        SCOPED_TRACE(bad);
        Reread(*clip, "Bone Name Extension", bad);
        EXPECT_EQ(clip->GetBoneNameExtension(), "_ok");
    }
}

TEST_F(AnimationResourceTest, LengthStretchesInPlaceWhileFileExtensionAndTolerancesReload) {
    ResourceObjectAnimation* clip = LoadedClip();
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->IsLoaded());
    const float own = clip->GetPlayback().GetSkeletal()->GetLength();
    EXPECT_FLOAT_EQ(clip->GetPlayback().GetLength(), own);
    const float rate = clip->GetPlayback().GetSkeletal()->GetRate();
    Reread(*clip, "Length", "2.5");
    EXPECT_FLOAT_EQ(clip->GetPlayback().GetLength(), 2.5f);
    EXPECT_NE(clip->GetPlayback().GetSkeletal()->GetRate(), rate);  // stretched
    Reread(*clip, "Length", "0");
    EXPECT_FLOAT_EQ(clip->GetPlayback().GetLength(), own);
    EXPECT_EQ(clip->GetSourceLoadCount(), 1u);

    struct Change {
        const char* property;
        const char* text;
    };
    const Change changes[] = {{"Bone Name Extension", "_alt"},
                              {"Scale Tolerance", "0.02"},
                              {"Rotate Tolerance", "0.2"},
                              {"Position Tolerance", "0.002"},
                              {"FileName", "Models\\bend2.x"}};
    Put("Models/bend2.x", kBend);
    unsigned loads = clip->GetSourceLoadCount();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.property);
        Reread(*clip, change.property, change.text);
        EXPECT_EQ(clip->GetSourceLoadCount(), ++loads);
        EXPECT_TRUE(clip->IsLoaded());
        // The same text again changes nothing.
        Reread(*clip, change.property, change.text);
        EXPECT_EQ(clip->GetSourceLoadCount(), loads);
    }
}

TEST_F(AnimationResourceTest, AClipWithoutAReadyModelStaysUnloadedAndTriesAgain) {
    // No model at all.
    Load(Clip("Clip_Alone"));
    auto* alone = Find<ResourceObjectAnimation>("Clip_Alone");
    ASSERT_NE(alone, nullptr);
    alone->Load();
    EXPECT_FALSE(alone->IsLoaded());

    // A model that is not animated; then one not loaded; then one without a skeleton.
    Load(ArmModel(false) + Clip("Clip_Bend") + Set("Set_Bend", "Bend", "\"Clip_Bend\""));
    auto* model = Find<ResourceObjectModel>("Model_Arm");
    auto* clip = Find<ResourceObjectAnimation>("Clip_Bend");
    ASSERT_TRUE(model && clip);
    model->Load();
    EXPECT_FALSE(clip->IsLoaded());
    clip->Load();
    EXPECT_FALSE(clip->IsLoaded());
    model->Unload();
    Reread(*model, "Animated", "1");
    clip->Load();
    EXPECT_FALSE(clip->IsLoaded());
    EXPECT_EQ(clip->GetSourceLoadCount(), 0u);

    auto* bare = new ResourceObjectModel;
    bare->SetName("Model_Bare");
    bare->GetVariableSet()->Find("Animated")->FromString("1", true);
    bare->GetVariableSet()->Find("FileName")->FromString("Models\\arm.x", true);
    bare->ReadVariables();
    bare->Load();
    ASSERT_TRUE(bare->IsLoaded());
    bare->GetRenderModel()->SetSkeleton(nullptr);
    clip->SetModel(bare);
    clip->Load();
    EXPECT_FALSE(clip->IsLoaded());
    EXPECT_EQ(clip->GetSourceLoadCount(), 1u);
    // What was read for the attempt is dropped all the same.
    EXPECT_EQ(bare->GetXFileModel()->GetAnimationSetCount(), 0u);

    // The ready model: the next Load succeeds.
    clip->SetModel(model);
    model->Load();
    EXPECT_TRUE(clip->IsLoaded());
    delete bare;
}

TEST_F(AnimationResourceTest, TheSoundJoinsTheSoundListOnce) {
    Load(Object("ResourceSound", "Snd_Creak", "") + Object("ResourceSound", "Snd_Thud", "") +
         Object("ResourceObjectCollidableInfo", "Not_A_Sound", "") +
         Clip("Clip_Lacks", "\tSound: { \"Snd_Thud\" }\n\tSound List: { [ \"Snd_Creak\" , \"Not_A_Sound\" ] }\n") +
         Clip("Clip_Has", "\tSound: { \"Snd_Creak\" }\n\tSound List: { [ \"Snd_Creak\" , \"Snd_Thud\" ] }\n"));
    auto* creak = Find<ResourceSound>("Snd_Creak");
    auto* thud = Find<ResourceSound>("Snd_Thud");
    auto* lacks = Find<ResourceObjectAnimation>("Clip_Lacks");
    auto* has = Find<ResourceObjectAnimation>("Clip_Has");
    ASSERT_TRUE(creak && thud && lacks && has);
    auto listed = [](ResourceObjectAnimation& clip) {
        std::vector<std::string> names;
        auto* list = clip.GetVariableSet()->FindAs<PQVariableListAbstractRef>("Sound List");
        for (const PQVariableAbstractRef& element : list->GetElements()) names.push_back(element.ToString());
        return names;
    };
    // Not a sound: skipped. The single sound comes last, in the list and in the property.
    for (int read = 0; read < 2; ++read) {
        SCOPED_TRACE(read);
        if (read) lacks->ReadVariables();
        ASSERT_EQ(lacks->GetSoundList().size(), 2u);
        EXPECT_EQ(lacks->GetSoundList()[0].Get(), creak);
        EXPECT_EQ(lacks->GetSoundList()[1].Get(), thud);
        EXPECT_EQ(listed(*lacks), (std::vector<std::string>{"Snd_Creak", "Not_A_Sound", "Snd_Thud"}));
    }
    // Already listed: the list stays as it is.
    ASSERT_EQ(has->GetSoundList().size(), 2u);
    EXPECT_EQ(listed(*has), (std::vector<std::string>{"Snd_Creak", "Snd_Thud"}));
}

TEST_F(AnimationResourceTest, SetsGatherClipsAndRegisterUnlessEmptyOrTaken) {
    Load(ArmModel() + Clip("Clip_1") + Clip("Clip_2") + Clip("Clip_3") +
         Object("ResourceObjectCollidableInfo", "Not_A_Clip", "") +
         Set("Set_Three", "Walk", "\"Clip_1\" , \"Not_A_Clip\" , \"Clip_2\" , \"Clip_3\"") +
         Set("Set_Second", "Walk", "\"Clip_2\"") + Set("Set_Empty", "Run", "") +
         Set("Set_NoModel", "Crouch", "\"Clip_1\"", "Not_A_Clip"));
    auto* model = Find<ResourceObjectModel>("Model_Arm");
    auto* three = Find<ResourceObjectAnimationSet>("Set_Three");
    auto* empty = Find<ResourceObjectAnimationSet>("Set_Empty");
    auto* noModel = Find<ResourceObjectAnimationSet>("Set_NoModel");
    ASSERT_TRUE(model && three && empty && noModel);
    // The clips in order, other objects skipped; each knows its set and model.
    ASSERT_EQ(three->GetAnimationCount(), 3u);
    EXPECT_EQ(three->GetAnimation(0), Find<ResourceObjectAnimation>("Clip_1"));
    EXPECT_EQ(three->GetAnimation(2), Find<ResourceObjectAnimation>("Clip_3"));
    EXPECT_EQ(Find<ResourceObjectAnimation>("Clip_3")->GetSet(), three);
    EXPECT_EQ(Find<ResourceObjectAnimation>("Clip_3")->GetModel(), model);
    // The first set of a role keeps it; a set without clips stays out and unread.
    EXPECT_EQ(model->FindAnimationSet(InternedName("Walk")), three);
    EXPECT_FALSE(empty->ArePropertiesRead());
    EXPECT_EQ(model->FindAnimationSet(InternedName("Run")), nullptr);
    // "Ref_Model" naming no model leaves the set without one, and registered nowhere.
    EXPECT_EQ(noModel->GetModel(), nullptr);
    EXPECT_EQ(model->FindAnimationSet(InternedName("Crouch")), nullptr);
    // A set that has a model keeps it when "Ref_Model" comes to name something else.
    Reread(*three, "Ref_Model", "Not_A_Clip");
    EXPECT_EQ(three->GetModel(), model);
    // Loading the model loads the sets and their clips.
    model->Load();
    EXPECT_TRUE(three->IsLoaded());
    EXPECT_EQ(three->GetMemorySize(), 284);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(three->GetAnimation(i)->IsLoaded()) << i;
    // Written back: the clips in order, the model, the role.
    three->WriteVariables();
    auto* list = three->GetVariableSet()->FindAs<PQVariableListAbstractRef>("Animations");
    ASSERT_EQ(list->GetElements().size(), 3u);
    EXPECT_EQ(list->GetElements()[1].ToString(), "Clip_2");
}

TEST_F(AnimationResourceTest, ThePlaybackAnimationTakesTheNameAndEntersTheMultiplayerTables) {
    auto* fresh = new ResourceObjectAnimation;
    EXPECT_EQ(fresh->GetPlayback().GetName(), fresh->GetName());
    fresh->SetName("Clip_Fresh");
    fresh->ReadVariables();
    EXPECT_EQ(fresh->GetPlayback().GetName(), "Clip_Fresh");
    delete fresh;

    ResourceObjectAnimation* clip = LoadedClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetPlayback().GetName(), "Clip_Bend");
    const uint32_t key = clip->GetPlayback().GetNameHash();
    EXPECT_EQ(key, Animation::NameHash("Clip_Bend"));

    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        std::unique_ptr<MultiplayerGame> game;
        if (kind == 0)
            game = std::make_unique<MultiplayerServerGame>();
        else
            game = std::make_unique<MultiplayerClientGame>();
        // Built from source: not entered; from the compiled file: entered; unloaded: gone.
        clip->Unload();
        clip->LoadFromSource();
        EXPECT_EQ(game->GetAnimationCount(), 0u);
        clip->Load();
        ASSERT_TRUE(clip->IsLoaded());
        EXPECT_EQ(game->FindAnimation(key), &clip->GetPlayback());
        clip->Unload();
        EXPECT_EQ(game->FindAnimation(key), nullptr);
        // A clip deleted while entered leaves the table.
        clip->Load();
        EXPECT_EQ(game->GetAnimationCount(), 1u);
        delete clip;
        EXPECT_EQ(game->GetAnimationCount(), 0u);
        if (kind == 0) {
            DeleteArm();
            clip = LoadedClip();
            ASSERT_NE(clip, nullptr);
        }
    }
}

}  // namespace
