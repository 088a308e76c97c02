// The renderer's periphery, each against a floor measured in the same run:
// - a 640 x 480 movie (MPEG-4 in AVI, 60 frames) decoded on its own thread and published into
//   the two movie textures frame by frame (recording device: the copy lands in texture memory),
//   against FFmpeg decoding and converting the same file to 24-bit frames alone: ratio
//   "movie_over_decode" (goal: at most 1.2, the copy and the hand-off being small beside decoding),
//   and the decoding thread's processor time over the decode's, "decoder_cpu_over_decode" (the
//   same goal: the work the movie adds to decoding, without the machine's scheduling in it);
// - render-state scripts parsed into settings, in MB/s, against a scan of the same bytes that
//   counts their line ends: ratio "script_over_scan";
// - 10,000 overlay lines drawn through one OverlayBatch on GL (EGL, 1024 x 768): "draw_calls"
//   per frame (goal: one per 255 lines of one key, 40) and the frame's time;
// - the menus' level played by the game (headless, 120 frames) with its backdrop movie playing,
//   against the same level in a copy of the installation without the movie: the work of a
//   frame, ratio "backdrop_over_none" (goal: at most 1.5; a frame never waits for the decoder),
//   and the frames' thread's processor time over the same without the movie,
//   "backdrop_cpu_over_none" (the same goal). The first is judged where the decoder has a core of
//   its own; pinned to one core the decoder's time, judged above, lands in the wall clock of the
//   frames it interrupts, and only the second tells what the backdrop adds to a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/DirectoryNode.h"
#include "platform/gfx/GlGfx.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/os/Backends.h"
#include "platform/video/Video.h"
#include "render/device/RenderDevice.h"
#include "render/overlays/Overlay.h"
#include "render/scene/RenCamera.h"
#include "render/states/FixedRenderObjects.h"
#include "render/states/RenState.h"
#include "render/states/RenStateScript.h"
#include "render/textures/RenTextureVideoResource.h"
#include "render/textures/TextureManager.h"
#include "tests/entry/GameProcess.h"
#include "tests/support/MovieEncoder.h"

namespace {

constexpr int kMovieFrames = 60;
double g_DecodeSeconds = 0.0;
double g_DecodeCpuSeconds = 0.0;
double g_ScriptSeconds = 0.0;
double g_ScanSeconds = 0.0;

double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

const std::string& MoviePath() {
    static const std::string path = [] {
        const std::string folder = std::filesystem::temp_directory_path().string() + "/tolvenar_video_bench";
        std::filesystem::create_directories(folder);
        std::vector<uint32_t> colours;
        for (int i = 0; i < kMovieFrames; ++i) colours.push_back(0x102030u + 0x030201u * static_cast<uint32_t>(i));
        const std::string file = folder + "/bench.avi";
        testmovie::Write(file, testmovie::Kind::kMpeg4Avi, 640, 480, colours, 25);
        return file;
    }();
    return path;
}

// FFmpeg alone: every frame decoded and converted to bottom-up 24-bit rows.
void BM_FfmpegDecodeAndScale(benchmark::State& state) {
    const std::string& path = MoviePath();
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        avformat_open_input(&format, path.c_str(), nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        const AVCodec* codec = nullptr;
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
        decoder->thread_count = 1;
        avcodec_open2(decoder, codec, nullptr);
        AVFrame* frame = av_frame_alloc();
        AVPacket* packet = av_packet_alloc();
        SwsContext* scaler = nullptr;
        const int pitch = static_cast<int>(video::FramePitch(640));
        std::vector<uint8_t> pixels(size_t(pitch) * 480);
        frames = 0;
        auto take = [&] {
            while (avcodec_receive_frame(decoder, frame) == 0) {
                scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                              static_cast<AVPixelFormat>(frame->format), 640, 480, AV_PIX_FMT_BGR24,
                                              SWS_BILINEAR, nullptr, nullptr, nullptr);
                uint8_t* rows[4] = {pixels.data() + size_t(pitch) * 479, nullptr, nullptr, nullptr};
                const int strides[4] = {-pitch, 0, 0, 0};
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, rows, strides);
                ++frames;
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream) avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
            take();
        }
        avcodec_send_packet(decoder, nullptr);
        take();
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
    g_DecodeSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
    g_DecodeCpuSeconds = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - startCpu) / static_cast<double>(state.iterations());
    state.counters["frames"] = frames;
}

// The movie texture: decoded on its thread, copied and published by Update until every frame
// has been shown.
void BM_MovieDecodeAndPublish(benchmark::State& state) {
    const std::string& path = MoviePath();
    gfx::Ref<gfx::RecordingSystem> recording(new gfx::RecordingSystem());
    recording->Log().SetOn(false);
    gfx::SetSystemFactory([recording] { return gfx::Ref<gfx::System>(recording); });
    auto clock = std::make_shared<video::ManualClock>();
    video::SetClock(clock);
    RenderDevice& renderer = RenderDevice::Instance();
    renderer.CreateD3D();
    renderer.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
    uint64_t shown = 0, dropped = 0;
    const auto start = std::chrono::steady_clock::now();
    // The process's time less this thread's: the decoding threads' own work, whatever the
    // machine's other load does to the wall clock.
    const double startProcess = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double startThread = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        RenTextureVideoResource movie(path, 0);
        movie.loop = 0;
        movie.Play();
        clock->Advance(1e6);  // every frame due: as fast as the decoder and the game go
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (movie.GetRenderer()->GetCopiedCount() + movie.GetRenderer()->GetDroppedCount() < kMovieFrames &&
               std::chrono::steady_clock::now() < limit) {
            movie.Update();
            // A game does a frame's other work between two updates; a bare spin here took the
            // decoding thread's core whenever the two met on one, and the wall clock measured that.
            std::this_thread::yield();
        }
        movie.Update();  // the last frame
        shown = movie.GetRenderer()->GetCopiedCount();
        dropped = movie.GetRenderer()->GetDroppedCount();
        movie.Stop();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
    const double decoderCpu = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - startProcess -
                               (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - startThread)) /
                              static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(shown);
    state.counters["dropped"] = static_cast<double>(dropped);
    if (g_DecodeSeconds > 0) state.counters["movie_over_decode"] = seconds / g_DecodeSeconds;
    if (g_DecodeCpuSeconds > 0) state.counters["decoder_cpu_over_decode"] = decoderCpu / g_DecodeCpuSeconds;
    RenderDevice::DestroyInstance();
    gfx::SetSystemFactory(nullptr);
    video::SetClock(nullptr);
}

std::string ScriptText() {
    std::string text = "// bench\r\n";
    for (int t = 0; text.size() < (1u << 20); ++t) {
        text += "TECHNIQUE T" + std::to_string(t) + "\r\n{\r\nPASS P0\r\n{\r\n";
        text += "CULLMODE = CCW\r\nALPHABLENDENABLE = TRUE\r\nSRCBLEND = SRCALPHA\r\nDESTBLEND = INVSRCALPHA\r\n";
        text += "ZFUNC = LESSEQUAL\r\nFOGSTART = 12.5\r\nWRAP0 = U | V\r\nADDRESSU[0] = CLAMP\r\n";
        text += "MAGFILTER[0] = LINEAR\r\nCOLOROP[0] = MODULATE\r\nCOLORARG1[0] = TEXTURE\r\n";
        text += "TEXCOORDINDEX[1] = 1 | CAMERASPACEPOSITION\r\n// a comment line\r\n}\r\n}\r\n";
    }
    return text;
}

void BM_StateScriptParse(benchmark::State& state) {
    const std::string text = ScriptText();
    size_t settings = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto parsed = ParseStateInformation::ParseText(text);
        settings = parsed.size();
        benchmark::DoNotOptimize(parsed.data());
    }
    g_ScriptSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["settings"] = static_cast<double>(settings);
}

void BM_ScriptBytesScan(benchmark::State& state) {
    const std::string text = ScriptText();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        size_t lines = 0;
        for (char c : text) lines += c == '\r';
        benchmark::DoNotOptimize(lines);
    }
    g_ScanSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    if (g_ScanSeconds > 0) state.counters["script_over_scan"] = g_ScriptSeconds / g_ScanSeconds;
}

void BM_OverlayLinesOnGl(benchmark::State& state) {
    plat::BackendChoice choice;
    choice.gfx = plat::GfxBackend::Egl;
    plat::SetProgramBackends(choice);
    CreateFixedRenderObjects();
    RenderDevice& renderer = RenderDevice::Instance();
    if (!renderer.CreateD3D()) {
        state.SkipWithError("no OpenGL on EGL");
        return;
    }
    renderer.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
    renderer.SetDisplayMode(nullptr, -1, 1024, 768, -1, -1);
    gfx::Device& device = *renderer.GetDevice();
    gfx::GlDeviceControl* control = gfx::GlControlOf(&device);
    {
        RenCamera camera;
        camera.MakeCurrent();
        camera.SetView(MatrixLookAtLH({0, 0, -500}, {0, 0, 0}, {0, 1, 0}));
        camera.SetProjection(MatrixPerspectiveFovLH(1.0f, 1024.0f / 768.0f, 1.0f, 5000.0f));
        OverlayBatch batch;
        std::vector<std::unique_ptr<Overlay3DLine>> lines;
        for (int i = 0; i < 10000; ++i) {
            const float a = static_cast<float>(i) * 0.01f;
            lines.push_back(std::make_unique<Overlay3DLine>(&batch, 0.f, 0.f, 0.f, 300.f * std::cos(a),
                                                            300.f * std::sin(a), float(i % 50), 0.5f,
                                                            0xFF20C0FFu, true));
        }
        for (auto _ : state) {
            device.BeginScene();
            device.Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f, 0);
            batch.Draw(true);
            device.EndScene();
            if (control) control->Finish();
        }
        state.counters["draw_calls"] = batch.GetLastDrawCount();
    }
    TextureManager::Instance().PurgeUnused();
    DestroyFixedRenderObjects();
    RenderDevice::DestroyInstance();
    plat::SetProgramBackends({});
}

// What a headless run of the menus' level reports of a frame, in milliseconds: its work on the
// wall clock, and the processor time of the frames' thread and of the other threads (the movie's
// decoder among them); all -1 when the run reported none.
struct MenusFrameFigures {
    double work = -1.0, frameThread = -1.0, otherThreads = -1.0;
};

MenusFrameFigures MenusFrameMilliseconds(const std::string& installation, const std::string& home) {
    const GameRun run = RunGameProcess(installation, {"--headless"},
                                       {{"TOLVENAR_DOCUMENTS", home + "/Documents"},
                                        {"TOLVENAR_RUNTIME_DIR", home + "/run"},
                                        {"TOLVENAR_AUDIO", "headless"},
                                        {"TOLVENAR_GFX", "recording"}});
    MenusFrameFigures figures;
    const std::string marker = " ms of work a frame";
    const size_t end = run.output.find(marker);
    if (run.exitCode != 0 || end == std::string::npos) return figures;
    const size_t start = run.output.rfind(", ", end);
    if (start == std::string::npos) return figures;
    figures.work = std::atof(run.output.c_str() + start + 2);
    const std::string processor = " ms of the frame thread's processor a frame, ";
    const size_t own = run.output.find(processor, end);
    if (own != std::string::npos) {
        const size_t from = run.output.rfind("; ", own);
        if (from != std::string::npos) figures.frameThread = std::atof(run.output.c_str() + from + 2);
        figures.otherThreads = std::atof(run.output.c_str() + own + processor.size());
    }
    return figures;
}

MenusFrameFigures g_MenusWithoutMovie;

// The menus' frame in an installation: the sample's own, or a copy without the backdrop movie.
// The ratio is of the frames' wall-clock work; beside it, the frame thread's own processor time
// over the run without the movie ("backdrop_cpu_over_none") and the other threads' processor
// time a frame: where the two runs share one core, the decoder's time lands in the wall clock of
// the frames it interrupts.
void MenusFrame(benchmark::State& state, bool withMovie) {
    std::string home = (std::filesystem::temp_directory_path() / "tolvenar_menus_XXXXXX").string();
    if (!mkdtemp(home.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string installation = std::string(ENGINE_SOURCE_DIR) + "/data";
    if (!withMovie) {
        installation = home + "/data";
        std::filesystem::copy(std::string(ENGINE_SOURCE_DIR) + "/data", installation,
                              std::filesystem::copy_options::recursive);
        std::filesystem::remove(installation + "/ArtAssets/Globals/UserInterface/uibackground.avi");
    }
    MenusFrameFigures total{0.0, 0.0, 0.0};
    bool processor = true;
    for (auto _ : state) {
        const MenusFrameFigures run = MenusFrameMilliseconds(installation, home);
        if (run.work < 0) {
            state.SkipWithError("the game's run did not report its frames");
            break;
        }
        total.work += run.work;
        processor = processor && run.frameThread >= 0;
        total.frameThread += run.frameThread;
        total.otherThreads += run.otherThreads;
    }
    std::filesystem::remove_all(home);
    if (total.work <= 0) return;
    const double n = static_cast<double>(state.iterations());
    const MenusFrameFigures perFrame{total.work / n, processor ? total.frameThread / n : -1.0,
                                     processor ? total.otherThreads / n : -1.0};
    state.counters["frame_ms"] = perFrame.work;
    if (processor) {
        state.counters["frame_thread_cpu_ms"] = perFrame.frameThread;
        state.counters["other_threads_cpu_ms"] = perFrame.otherThreads;
    }
    if (!withMovie) g_MenusWithoutMovie = perFrame;
    if (withMovie && g_MenusWithoutMovie.work > 0) {
        state.counters["backdrop_over_none"] = perFrame.work / g_MenusWithoutMovie.work;
        if (processor && g_MenusWithoutMovie.frameThread > 0)
            state.counters["backdrop_cpu_over_none"] = perFrame.frameThread / g_MenusWithoutMovie.frameThread;
    }
}

void BM_MenusFrameWithoutBackdrop(benchmark::State& state) { MenusFrame(state, false); }
void BM_MenusFrameWithBackdrop(benchmark::State& state) { MenusFrame(state, true); }

}  // namespace

BENCHMARK(BM_MenusFrameWithoutBackdrop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MenusFrameWithBackdrop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FfmpegDecodeAndScale)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MovieDecodeAndPublish)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StateScriptParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptBytesScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlayLinesOnGl)->Unit(benchmark::kMillisecond);
