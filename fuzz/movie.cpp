// Movies: damaged bytes of seed movies through the video layer for a short run. A movie is
// refused at once or plays: every frame handed over has the size of the last frame size the sink
// took, sizes stay within what the sink allows, and the run ends (the movie completes, or is
// stopped and destroyed after a bounded wait) without a crash or a hang.
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/video/Video.h"

namespace {

class Sink : public video::FrameSink {
public:
    video::Result CheckMediaType(const video::MediaType* type) override {
        if (!type) return video::kErrPointer;
        return type->width > 0 && type->height > 0 && type->width <= 1024 && type->height <= 1024 ? video::kOk
                                                                                                : video::kErrFail;
    }
    video::Result SetMediaType(const video::MediaType& type) override {
        std::lock_guard lock(mutex);
        FUZZ_CHECK(type.width > 0 && type.height > 0 && type.width <= 1024 && type.height <= 1024);
        FUZZ_CHECK(type.subtype == video::kSubtypeRgb24);
        size = size_t{video::FramePitch(static_cast<uint32_t>(type.width))} * static_cast<size_t>(type.height);
        return video::kOk;
    }
    video::Result DoRenderSample(const video::Sample* sample) override {
        std::lock_guard lock(mutex);
        FUZZ_CHECK(sample && sample->data && sample->size == size);
        FUZZ_CHECK(sample->time >= 0.0);
        // Every byte is readable.
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < sample->size; i += 61) sum = sum + sample->data[i];
        sum = sum + sample->data[sample->size - 1];
        ++frames;
        return video::kOk;
    }

    std::mutex mutex;
    size_t size = 0;
    int frames = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto clock = [] {
        auto made = std::make_shared<video::ManualClock>();
        video::SetClock(made);
        return made;
    }();
    Sink sink;
    std::unique_ptr<video::Movie> movie;
    const video::Result r = video::Movie::OpenMemory(std::vector<uint8_t>(data, data + size), &sink, movie);
    if (video::Failed(r)) {
        FUZZ_CHECK(movie == nullptr);
        FUZZ_CHECK(sink.frames == 0);
        return 0;
    }
    FUZZ_CHECK(movie != nullptr);
    movie->Run();
    clock->Advance(1e6);  // every frame due at once
    int32_t code = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (!movie->GetEvent(code) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    movie->SetPosition(0.0);
    clock->Advance(1e6);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    movie->Stop();
    FUZZ_CHECK(!movie->IsRunning());
    movie.reset();
    return 0;
}
