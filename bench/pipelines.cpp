// The frame pipelines on the GL backend (EGL): a synthetic scene of 1,000 items lit by the main
// light and 8 point lights with shadow volumes, each item a small quad drawn by a counting drawer
// (the scene passes) or shader implementation (the light passes of the programmable pipelines).
// Each frame of a pipeline is timed against a minimal loop that clears and draws the same quads as
// many times as the frame drew, with no pipeline around it, in the same run. Reported: frame time
// of both, the draws of a frame, and their ratio (the goal is at most 1.5).
// The sample level too, loaded and drawn as the game does (the session's frame through its master
// viewport, which the level's overlook camera owns), on a copy of the sample installation, against
// a loop that draws the level's model parts with nothing around them, as many draws as the frame
// made.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/AppGame.h"
#include "app/AppGameServices.h"
#include "app/LevelLoader.h"
#include "app/Settings.h"
#include "core/DirectoryNode.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/GameView.h"
#include "game/SaveGameManager.h"
#include "models/WorldObjectModel.h"
#include "packages/FileSystem.h"
#include "render/device/RenBuffers.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModel.h"
#include "render/scene/RenModelComponentRef.h"
#include "platform/gfx/GlGfx.h"
#include "platform/math/Math.h"
#include "platform/os/Backends.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/pipelines/frame/FramePipelines.h"
#include "render/post/PostProcessManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShader.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenRTManager.h"

namespace {

constexpr int kItems = 1000;
constexpr int kPointLights = 8;
constexpr int kVolumes = 100;

struct QuadVertex {
    float x, y, z, rhw;
    uint32_t colour;
};
constexpr uint32_t kQuadFvf = gfx::kFvfXyzRhw | gfx::kFvfDiffuse;

int g_Draws = 0;

// A 16-pixel quad somewhere on a 1024 x 768 screen, by the item's key.
void DrawQuad(gfx::Device& device, uintptr_t key) {
    const float x = static_cast<float>((key * 37) % 1000), y = static_cast<float>((key * 53) % 740);
    const QuadVertex v[4] = {{x, y, 0.5f, 1, 0xFF808080u},
                             {x + 16, y, 0.5f, 1, 0xFF808080u},
                             {x, y + 16, 0.5f, 1, 0xFF808080u},
                             {x + 16, y + 16, 0.5f, 1, 0xFF808080u}};
    device.DrawPrimitiveUP(gfx::kPtTriangleStrip, 2, v, sizeof(QuadVertex));
    ++g_Draws;
}

void BindQuad(gfx::Device& device) {
    device.SetVertexShader(nullptr);
    device.SetPixelShader(nullptr);
    device.SetTexture(0, nullptr);
    device.SetFVF(kQuadFvf);
}

class QuadDrawer : public RenItemDrawer {
public:
    explicit QuadDrawer(gfx::Device& device) : m_Device(device) {}
    void Render(const RenModelComponentRef& item) override {
        BindQuad(m_Device);
        DrawQuad(m_Device, item.vertexBuffer);
    }
    void RenderInstance(const RenModelComponentRef& item, RenSceneInstance&) override {
        Render(item);
    }

private:
    gfx::Device& m_Device;
};

class QuadImp : public RenShaderImp {
public:
    explicit QuadImp(gfx::Device& device) : m_Device(device) {}
    void DrawItem(const RenModelComponentRef& item, RenSceneInstance*) override {
        BindQuad(m_Device);
        DrawQuad(m_Device, item.vertexBuffer);
    }
    void Begin(RenShader*) override {}
    void BindMaterial(RenShader*) override {}
    void EndMaterial(RenShader*) override {}
    void End(RenShader*) override {}

private:
    gfx::Device& m_Device;
};

class QuadShader : public RenShader {
public:
    explicit QuadShader(RenShaderImp* imp)
        : RenShader(InternedName("QuadShader"), InternedName("bench"), 1), m_Imp(imp) {}
    RenShaderImp* GetImp() const override { return m_Imp; }

private:
    RenShaderImp* m_Imp;
};

struct Bench {
    std::string error;
    std::unique_ptr<QuadImp> imp;
    std::unique_ptr<QuadShader> shader;
    std::unique_ptr<QuadDrawer> drawer;
    std::unique_ptr<RenderScene> scene;
    std::vector<std::unique_ptr<RenModelComponentRef>> items;
    std::vector<std::unique_ptr<RenLight>> lights;
    RenCamera camera;
    gfx::Device* device = nullptr;
    // The shaders' own drawer, which the level draws through.
    RenItemDrawer* shaderDrawer = nullptr;

    ~Bench() {
        RenItemDrawer::Install(nullptr);
        if (RenAtmosphere* atmosphere = RenAtmosphere::Existing())
            atmosphere->m_MainLight = nullptr;
        lights.clear();
        scene.reset();
    }

    bool Make() {
        plat::BackendChoice choice;
        choice.gfx = plat::GfxBackend::Egl;
        plat::SetProgramBackends(choice);
        DataRootNode().SetName(std::string(ENGINE_SOURCE_DIR) + "/data");
        RenderSettingsHooks settings;
        settings.forcedFSAA = [] { return 0; };
        settings.shaderQuality = [] { return 3; };  // the float targets are made
        settings.shadows = [] { return 3; };
        settings.graphicsDynamicLights = [] { return 2; };
        SetRenderSettingsHooks(settings);
        RenderDevice::SetTargetManagerHooks([] { RenRTManager::Instance()->CreateTargets(); },
                                            [] {
                                                if (RenRTManager* m = RenRTManager::Existing())
                                                    m->ReleaseAll();
                                            });
        CreateFixedRenderObjects();
        RenderDevice& renderer = RenderDevice::Instance();
        if (!renderer.CreateD3D()) return (error = "no graphics system"), false;
        renderer.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
        device = renderer.GetDevice();
        if (!device) return (error = "no device"), false;

        camera.SetView(MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}));
        camera.SetProjection(MatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 1.0f, 5000.0f));
        camera.MakeCurrent();
        FrameViewProjection = camera.GetView() * camera.GetProjection();
        FrameFrustum.SetFromMatrix(FrameViewProjection);

        imp = std::make_unique<QuadImp>(*device);
        shader = std::make_unique<QuadShader>(imp.get());
        drawer = std::make_unique<QuadDrawer>(*device);
        shaderDrawer = RenItemDrawer::Get();
        RenItemDrawer::Install(drawer.get());  // after the first shader
        scene = std::make_unique<RenderScene>();
        const auto add = [&](int pass, bool lit) {
            auto& item = items.emplace_back(std::make_unique<RenModelComponentRef>());
            item->vertexBuffer = items.size();
            if (lit) item->shader = shader.get();
            scene->AddItem(item.get(), pass);
        };
        for (int i = 0; i < kItems; ++i) add(1, false);
        for (int i = 0; i < kItems; ++i) add(4, true);
        for (int i = 0; i < kVolumes; ++i) add(2, false);
        const Vec4 black{0, 0, 0, 1}, white{1, 1, 1, 1};
        lights.push_back(std::make_unique<RenLight>(RenLight::kDirectional, Vec3{0, 0, 1}, Vec3{},
                                                    5000.0f, 0.0f, black, white, white, false));
        RenAtmosphere::Instance().m_MainLight = lights.back().get();
        lights.back()->AddToScene(scene.get());
        for (int i = 0; i < kPointLights; ++i) {
            lights.push_back(std::make_unique<RenLight>(RenLight::kPoint, Vec3{0, 0, 1},
                                                        Vec3{float(i * 10 - 40), 0, 60}, 30.0f,
                                                        0.0f, black, white, white, true));
            lights.back()->SetDetailLevel(3);
            lights.back()->AddToScene(scene.get());
        }
        RenPipelineManager::SetPipelineOffer(&OfferFramePipelines);
        return RenPipelineManager::Instance().GetPipelineCount() == 3 ||
               (error = "not every pipeline", false);
    }

    // One frame of the pipeline; the draws it made.
    int PipelineFrame(RenPipeline& pipeline) {
        g_Draws = 0;
        device->BeginScene();
        pipeline.AddScene(scene.get());
        pipeline.Render();
        device->EndScene();
        RenderDevice::Instance().Present();
        return g_Draws;
    }
    // The same number of quads with nothing around them.
    void MinimalFrame(int draws) {
        device->BeginScene();
        device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil, 0,
                      1.0f, 0);
        BindQuad(*device);
        for (int i = 0; i < draws; ++i)
            DrawQuad(*device, static_cast<uintptr_t>(i % (2 * kItems + kVolumes) + 1));
        device->EndScene();
        RenderDevice::Instance().Present();
    }
};

// ---- The sample level ------------------------------------------------------------------------

class BenchApp : public AppGame {};

struct LevelBench {
    std::string error;
    std::filesystem::path folder;
    std::unique_ptr<BenchApp> app;
    GameSession* session = nullptr;
    // The parts the minimal loop draws, with the matrix each is drawn with.
    std::vector<std::pair<const RenModelComponent*, Matrix44>> parts;
    Matrix44 view, projection;

    bool Make(RenItemDrawer* shaderDrawer) {
        RenItemDrawer::Install(shaderDrawer);
        if (RenAtmosphere* atmosphere = RenAtmosphere::Existing()) atmosphere->m_MainLight = nullptr;
        std::string pattern = (std::filesystem::temp_directory_path() / "pipelinebench_XXXXXX").string();
        if (!mkdtemp(pattern.data())) return (error = "no temporary folder"), false;
        folder = pattern;
        std::error_code ec;
        std::filesystem::copy(std::string(ENGINE_SOURCE_DIR) + "/data", folder / "data",
                              std::filesystem::copy_options::recursive, ec);
        if (ec) return (error = "cannot copy the sample installation"), false;
        DataRootNode().SetName((folder / "data").string());
        setenv("TOLVENAR_DOCUMENTS", (folder / "docs").c_str(), 1);
        app = std::make_unique<BenchApp>();
        InstallAppGameServices(*app);
        app->SetUserFolders();
        Settings::Instance()->GetProfileList().SetProfilesFolder(app->GetProfilesFolder().GetFullPath());
        SaveGameManager::Instance()->SetSavesFolder(app->GetSavesFolder().GetFullPath());
        FileSystem::Instance().SetSourceMode(FILESOURCE_DISK_FIRST);
        app->CreateGameWindow();
        app->ScanGlobalScripts();
        if (!app->CreateSession("Level_Cinderholt")) return (error = "no session"), false;
        session = app->GetSession();
        if (!app->GetLevelLoader().LoadLevelScript(*session) || !app->LoadLevel())
            return (error = "the level does not load"), false;
        app->FinishLevelStart();
        ObjectRegistry& registry = ObjectRegistry::Instance();
        auto* camera = registry.FindLiveAs<WorldObject>(registry.FindByName("Camera_Overlook"));
        if (!camera) return (error = "no overlook camera"), false;
        session->SetMasterViewportOwner(camera);
        Matrix44 world;
        camera->GetTransform(world);
        MatrixInverse(view, nullptr, world);
        projection = MatrixPerspectiveFovLH(GameView::kFieldOfView, 4.0f / 3.0f, GameView::kNearPlane,
                                            GameView::kDefaultFarPlane);
        for (const char* name : {"Cinderholt_SupplyCrate", "Cinderholt_Cairnstone", "Cinderholt_LanternPost",
                                 "Cinderholt_HingeArm", "Cinderholt_Gate"}) {
            auto* object = registry.FindLiveAs<WorldObjectModel>(registry.FindByName(name));
            RenModelInstance* instance = object ? object->GetRenderInstance() : nullptr;
            RenModel* model = instance ? instance->GetModel() : nullptr;
            if (!model) continue;
            const std::vector<Matrix44>& matrices = instance->GetMatrices();
            for (const RenModelComponentRef* item : model->GetItems())
                if (item->component && item->component->mesh && item->component->FitsMesh() &&
                    item->component->firstMatrix < matrices.size())
                    parts.emplace_back(item->component, matrices[item->component->firstMatrix]);
        }
        if (parts.empty()) return (error = "the level has no model parts"), false;
        // Past the first frames of a level, which are blanked.
        for (int i = 0; i < 5; ++i) Frame();
        return true;
    }
    ~LevelBench() {
        GameSession::DestroyCurrent();
        if (app) {
            app->DestroyGameWindow();
            UninstallAppGameServices(*app);
        }
        app.reset();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }

    // One frame as the frame tick draws it; the model draws it made.
    int Frame() {
        session->BeginFrame();
        session->RenderFrame();
        const int draws = RenderManager::Instance().GetStatistics().drawCalls;
        session->EndFrame();
        RenderDevice::Instance().Present();
        return draws;
    }
    // The level's model parts, drawn round and round as many times as the frame drew, in one
    // colour with the fixed-function states.
    void MinimalFrame(int draws) {
        gfx::Device& device = *RenderDevice::Instance().GetDevice();
        device.BeginScene();
        device.Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil, 0, 1.0f, 0);
        device.SetVertexShader(nullptr);
        device.SetPixelShader(nullptr);
        device.SetTexture(0, nullptr);
        device.SetRenderState(gfx::kRsLighting, 0);
        device.SetFVF(gfx::kFvfXyz);
        device.SetTransform(gfx::kTransformView, view);
        device.SetTransform(gfx::kTransformProjection, projection);
        for (int i = 0; i < draws; ++i) {
            const auto& [part, world] = parts[static_cast<size_t>(i) % parts.size()];
            device.SetTransform(gfx::kTransformWorld, world);
            part->mesh->GetIndexBuffer()->Set();
            part->mesh->GetVertexBuffer()->Set(0);
            device.DrawIndexedPrimitive(part->primitiveType, static_cast<int32_t>(part->baseVertexIndex),
                                        part->minIndex, part->numVertices, part->startIndex, part->primitiveCount);
        }
        device.EndScene();
        RenderDevice::Instance().Present();
    }
};

Bench* g_Bench = nullptr;
LevelBench* g_Level = nullptr;

// Everything the bench made goes before the program's own statics (the registries that the
// programs and resources leave as they go): the handler is registered after they exist, so it
// runs before they are destroyed.
void TearDown() {
    delete g_Level;
    g_Level = nullptr;
    delete g_Bench;
    g_Bench = nullptr;
    RenItemDrawer::Install(nullptr);
    RenPipelineManager::DestroyInstance();
    RenPipelineManager::SetPipelineOffer(nullptr);
    PostProcessManager::DestroyInstance();
    RenAtmosphere::DestroyInstance();
    RenderDevice::DestroyInstance();
    RenRTManager::DestroyInstance();
    DestroyFixedRenderObjects();
}

Bench& TheBench() {
    if (!g_Bench) {
        g_Bench = new Bench;
        if (g_Bench->Make()) {
            // Each pipeline activated once: the shader classes' shared state exists from here on.
            for (int i = 0; i < 3; ++i) RenPipelineManager::Instance().Select(i);
        }
        std::atexit(&TearDown);
    }
    return *g_Bench;
}

// Times the frame against the minimal loop making its draws, by turns in each iteration, and
// reports both with their ratio.
template <class Frame, class Minimal>
void TimeAgainstMinimal(benchmark::State& state, int draws, Frame frame, Minimal minimal) {
    double pipelineSeconds = 0, minimalSeconds = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto a = Clock::now();
        frame();
        const auto b = Clock::now();
        minimal();
        const auto c = Clock::now();
        pipelineSeconds += std::chrono::duration<double>(b - a).count();
        minimalSeconds += std::chrono::duration<double>(c - b).count();
        state.SetIterationTime(std::chrono::duration<double>(b - a).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["draws"] = draws;
    state.counters["pipeline_ms"] = 1000.0 * pipelineSeconds / n;
    state.counters["minimal_ms"] = 1000.0 * minimalSeconds / n;
    state.counters["ratio"] = minimalSeconds > 0 ? pipelineSeconds / minimalSeconds : 0.0;
}

void BM_PipelineFrame(benchmark::State& state) {
    Bench& bench = TheBench();
    if (!bench.error.empty()) {
        state.SkipWithError(("no GL device on EGL: " + bench.error).c_str());
        return;
    }
    RenPipelineManager& manager = RenPipelineManager::Instance();
    manager.Select(static_cast<int>(state.range(0)));
    RenPipeline& pipeline = *manager.GetActive();
    const int draws = bench.PipelineFrame(pipeline);
    TimeAgainstMinimal(state, draws, [&] { bench.PipelineFrame(pipeline); }, [&] { bench.MinimalFrame(draws); });
    state.SetLabel(pipeline.GetName());
}
BENCHMARK(BM_PipelineFrame)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

LevelBench& TheLevel() {
    if (!g_Level) {
        TheBench();  // the device, the fixed objects and the tear-down
        g_Level = new LevelBench;
        if (g_Bench->error.empty()) g_Level->Make(g_Bench->shaderDrawer);
        else g_Level->error = g_Bench->error;
        // The level goes before the statics it made as it loaded (the animated models' list,
        // the registries): registered after them, the handler runs before they are destroyed.
        std::atexit([] {
            delete g_Level;
            g_Level = nullptr;
        });
    }
    return *g_Level;
}

void BM_SampleLevelFrame(benchmark::State& state) {
    LevelBench& level = TheLevel();
    if (!level.error.empty()) {
        state.SkipWithError(("the sample level: " + level.error).c_str());
        return;
    }
    // "ShaderQuality" 1, 2 and 3 pick the pipelines; the frame switches at its start.
    Settings::Instance()->SetShaderQuality(static_cast<int32_t>(state.range(0)) + 1);
    level.Frame();
    const int draws = level.Frame();
    TimeAgainstMinimal(state, draws, [&] { level.Frame(); }, [&] { level.MinimalFrame(draws); });
    if (RenPipeline* pipeline = RenPipelineManager::Instance().GetActive()) state.SetLabel(pipeline->GetName());
}
BENCHMARK(BM_SampleLevelFrame)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
