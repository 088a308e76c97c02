// The data the benchmarks run on, made here so that tests can check the engine's answers on
// exactly that data: a level script as the writer lays it out, generated levels in two shapes,
// and terrain meshes with the rays and spheres asked of them. Also the clock the benchmarks
// time their side-by-side pairs with.
#pragma once

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/collision/CollisionKit.h"

namespace benchdata {

// The calling thread's processor time in seconds. Side-by-side pairs are timed with it, so
// that time spent waiting for a processor on a busy machine counts for neither side.
inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The counters of a flatness judged over a floor: the cost's growth from the small count to
// this one (`growthName`), its floor's (`floorName`) and the first over the second
// ("growth_over_floor"). Beyond the caches the floor, which reads what every object must read,
// grows too, and no frame can grow less than that.
template <class State>
void GrowthOverFloor(State& state, const char* growthName, double growth, double floorGrowth,
                     const char* floorName = "floor_over_100") {
    state.counters[growthName] = growth;
    state.counters[floorName] = floorGrowth;
    state.counters["growth_over_floor"] = growth / floorGrowth;
}

// The cost and floor per item of a benchmark's smallest count, which its larger counts' growth
// is judged from (GrowthOverFloor). The library calls a benchmark again with more iterations
// until it has timed enough: the smallest count's last call, its longest, is the one kept.
struct SmallestCount {
    int64_t count = 0;
    double cost = 0, floor = 0;

    // Keeps the figures when `count` is the smallest met so far; else sets the growth counters.
    template <class State>
    void Judge(State& state, int64_t at, double costAt, double floorAt, const char* growthName,
               const char* floorName = "floor_over_100") {
        if (count == 0 || at <= count) {
            *this = {at, costAt, floorAt};
        } else if (cost > 0 && floor > 0 && floorAt > 0) {
            GrowthOverFloor(state, growthName, costAt / cost, floorAt / floor, floorName);
        }
    }
};

// A file's bytes, whole; empty when it cannot be read.
inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(size_t(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

// ---- Text ----------------------------------------------------------------------------------

// A level script laid out as the writer writes it, about 400 bytes per object of the class
// "class_BenchHotspot": values, a nested block, a reference and a list of references.
inline std::string HotspotScript(int objects) {
    std::string text;
    text.reserve(size_t(objects) * 420);
    for (int i = 0; i < objects; ++i) {
        const std::string name = "Spot" + std::to_string(i);
        text += "// " + std::string(70, '-') + "\n";
        text += "// -- " + name + " -- class_BenchHotspot\n\n";
        text += "class_BenchHotspot:\n{\n__GUID: { \"" + name + "\" }\n";
        text += "\t\tActive: { \"1\" }\n";
        text += "\t\tHealth: { \"" + std::to_string(100 + i % 50) + ".5\" }\n";
        text += "\t\tRadius: { \"12.25\" }\n";
        text += "\t\tDescription: { \"a hot spot near the ridge\" }\n";
        text += "\t\tPosition:\n\t\t{\n";
        text += "\t\t\tx: { \"" + std::to_string(i % 997) + "\" }\n";
        text += "\t\t\ty: { \"2.5\" }\n";
        text += "\t\t\tz: { \"-" + std::to_string(i % 113) + "\" }\n";
        text += "\t\t}\n";
        text += "\t\tOwner: { \"Spot" + std::to_string(i + 1) + "\" }\n";
        text += "\t\tLinks: { [ \"Spot" + std::to_string(i / 2) + "\" , \"Spot" +
                std::to_string(i / 3) + "\" ] }\n";
        text += "}\n\n";
    }
    return text;
}

// ---- Levels --------------------------------------------------------------------------------

// How the generated level's zones lie.
enum class LevelShape {
    // No zone has a box of its own: each takes the default box, so every zone nests in the one
    // loaded before it and the tree is one chain as deep as there are zones.
    kNestedChain,
    // Zones with boxes, as a level is built: regions side by side below the root (their number
    // grows with the level), eight buildings in each region and four rooms in each building.
    kZoneTree,
};

struct LevelFile {
    std::string name;  // below the level's script folder
    std::string text;
};

namespace detail {

inline std::string Vector(const char* name, float x, float y, float z) {
    auto value = [](const char* member, float v) {
        return std::string("\t\t\t") + member + ": { \"" + std::to_string(v) + "\" }\n";
    };
    return std::string("\t\t") + name + ":\n\t\t{\n" + value("x", x) + value("y", y) +
           value("z", z) + "\t\t}\n";
}

// The box of the k-th zone of a zone tree: 41 zones per region (the region, 8 buildings, 32
// rooms), regions 100 m square on a 120 m grid of 16 columns.
inline std::string ZoneBox(int k) {
    const int region = k / 41, j = k % 41;
    float x = float(region % 16) * 120.0f, z = float(region / 16) * 120.0f;
    float sx = 100, sz = 100, y0 = 0, y1 = 40;
    if (j >= 1) {
        const int building = j <= 8 ? j - 1 : (j - 9) / 4;
        x += 5 + float(building % 4) * 24;
        z += 5 + float(building / 4) * 48;
        sx = 20;
        sz = 40;
        y1 = 35;
        if (j >= 9) {
            const int room = (j - 9) % 4;
            x += 1 + float(room % 2) * 10;
            z += 1 + float(room / 2) * 20;
            sx = 8;
            sz = 18;
            y0 = 1;
            y1 = 30;
        }
    }
    return "\t\tAABB:\n\t\t{\n" + Vector("Min", x, y0, z) + Vector("Max", x + sx, y1, z + sz) +
           "\t\t}\n";
}

// Objects [from, to) of the level: statics are zones (every fourth a terrain), the others
// placed objects.
inline std::string Objects(int from, int to, bool statics, LevelShape shape) {
    std::string text;
    for (int i = from; i < to; ++i) {
        const std::string name = (statics ? "Zone" : "Prop") + std::to_string(i);
        text += "// " + std::string(70, '-') + "\n// -- " + name + "\n\n";
        if (statics && i % 4 == 0) {
            text += "class_ModelTerrain:\n{\n__GUID: { \"" + name + "\" }\n";
        } else if (statics) {
            text += "class_WorldObjectContext:\n{\n__GUID: { \"" + name + "\" }\n";
            text += "\t\tInheritLights: { \"" + std::to_string(i % 2) + "\" }\n";
            text += "\t\tTransition: { \"0\" }\n";
            if (shape == LevelShape::kZoneTree) text += ZoneBox(i - i / 4 - 1);
        } else {
            text += "class_WorldObject:\n{\n__GUID: { \"" + name + "\" }\n";
        }
        text += "\t\tPackage: { \"" + std::string(i % 3 ? "default" : "outskirts") + "\" }\n";
        text += "}\n\n";
    }
    return text;
}

}  // namespace detail

// The script files of a level "Level_<name>" with that many objects: statistics, then a fifth
// of the objects as statics (zones and terrain), the rest placed objects, a tenth of each kind
// in the medium-difficulty variant.
inline std::vector<LevelFile> LevelFiles(const std::string& level, int objects, LevelShape shape) {
    const int statics = objects / 5, dynamics = objects - statics;
    std::vector<LevelFile> files;
    files.push_back({level + ".stats", "class_LevelStats:\n{\n__GUID: { \"Stats_" + level +
                                           "\" }\n\t\tNumObjects: { \"" +
                                           std::to_string(objects) + "\" }\n}\n"});
    files.push_back({level + ".instancesstatic",
                     detail::Objects(0, statics * 9 / 10, true, shape)});
    files.push_back({level + ".instancesstaticmediumdiff",
                     detail::Objects(statics * 9 / 10, statics, true, shape)});
    files.push_back({level + ".instances",
                     detail::Objects(statics, statics + dynamics * 9 / 10, false, shape)});
    files.push_back({level + ".instancesmediumdiff",
                     detail::Objects(statics + dynamics * 9 / 10, objects, false, shape)});
    return files;
}

// ---- Collision -----------------------------------------------------------------------------

// A height-field terrain of n x n unit quads, two triangles each, front faces up.
struct Terrain {
    std::vector<float> vertices;
    std::vector<uint32_t> triangles;
    ckit::Mesh mesh;
    uint32_t n;

    explicit Terrain(uint32_t size) : n(size) {
        std::mt19937 rng(17);
        std::uniform_real_distribution<float> bump(-0.3f, 0.3f);
        vertices.reserve(size_t(n + 1) * (n + 1) * 3);
        for (uint32_t z = 0; z <= n; ++z)
            for (uint32_t x = 0; x <= n; ++x) {
                vertices.push_back(float(x));
                vertices.push_back(4 * std::sin(x * 0.05f) * std::cos(z * 0.07f) + bump(rng));
                vertices.push_back(float(z));
            }
        triangles.reserve(size_t(n) * n * 6);
        for (uint32_t z = 0; z < n; ++z)
            for (uint32_t x = 0; x < n; ++x) {
                const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        mesh = {uint32_t(triangles.size() / 3), uint32_t(vertices.size() / 3), triangles.data(),
                vertices.data()};
    }
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;
};

// The skin of a grid of (cells + 1) x (rows + 1) vertices as ".x" text: bone b ("Band<b>")
// moves the columns of its band fully and the next band's by a quarter.
inline void WriteBandSkinWeights(std::ostream& out, int cells, int rows, int bones) {
    const int band = (cells + 1 + bones - 1) / bones;
    for (int b = 0; b < bones; ++b) {
        std::vector<int> vs;
        std::vector<float> ws;
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= cells; ++c) {
                const int own = c / band;
                if (own == b) {
                    vs.push_back(r * (cells + 1) + c);
                    ws.push_back(0.75f);
                } else if ((own + 1) % bones == b) {
                    vs.push_back(r * (cells + 1) + c);
                    ws.push_back(0.25f);
                }
            }
        out << "SkinWeights { \"Band" << b << "\"; " << vs.size() << ";\n";
        for (size_t i = 0; i < vs.size(); ++i) out << vs[i] << (i + 1 == vs.size() ? ";\n" : ",");
        for (size_t i = 0; i < ws.size(); ++i) out << ws[i] << (i + 1 == ws.size() ? ";\n" : ",");
        out << "1,0,0,0,0,1,0,0,0,0,1,0," << -b << ",0,0,1;; }\n";
    }
}

// The grid size for about that many triangles.
inline uint32_t GridFor(int64_t triangles) {
    return uint32_t(std::lround(std::sqrt(double(triangles) / 2)));
}

// 4096 rays falling steeply onto a terrain of size n, and 4096 spheres around its surface.
struct Queries {
    static constexpr int kCount = 4096;
    static constexpr float kRayLength = 60;
    std::vector<Vec3> rayStart, rayDir, sphereCentre;
    std::vector<float> sphereRadius;

    explicit Queries(uint32_t n) {
        std::mt19937 rng(23);
        std::uniform_real_distribution<float> xz(0, float(n)), h(2, 12), slant(-0.6f, 0.6f),
            r(0.3f, 2.0f), dy(-4.5f, 4.5f);
        for (int i = 0; i < kCount; ++i) {
            rayStart.push_back({xz(rng), h(rng), xz(rng)});
            Vec3 d{slant(rng), -1, slant(rng)};
            const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            rayDir.push_back({d.x / len, d.y / len, d.z / len});
            sphereCentre.push_back({xz(rng), dy(rng), xz(rng)});
            sphereRadius.push_back(r(rng));
        }
    }
};

}  // namespace benchdata
