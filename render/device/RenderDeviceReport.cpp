// The texture-memory report: every loaded 2-D texture with the memory its picture takes at full
// size, in one section per file kind.
#include <algorithm>
#include <iomanip>
#include <sstream>

#include "platform/os/AtomicFile.h"
#include "render/device/RenResource.h"
#include "render/device/RenderDevice.h"
#include "render/device/TextureReport.h"

namespace {

// One row of the report, for one loaded texture. The size stays in bytes and is shifted down to KB
// or MB only when printed, so sums lose nothing to rounding.
struct ReportEntry {
    std::string path;
    uint32_t width, height, mips;
    uint64_t bytes;
};

// Bytes per texel, or per 4 x 4 block for the block formats (`block` set).
uint32_t ReportTexelBytes(uint32_t format, bool& block) {
    block = false;
    switch (format) {
        case gfx::kFmtR8G8B8: return 3;
        case gfx::kFmtA8R8G8B8:
        case gfx::kFmtX8R8G8B8:
        case gfx::kFmtA8B8G8R8:
        case gfx::kFmtX8B8G8R8: return 4;
        case gfx::kFmtR5G6B5:
        case gfx::kFmtX1R5G5B5:
        case gfx::kFmtA1R5G5B5:
        case gfx::kFmtA4R4G4B4:
        case gfx::kFmtX4R4G4B4: return 2;
        case gfx::kFmtDxt1: block = true; return 8;
        case gfx::kFmtDxt2:
        case gfx::kFmtDxt3:
        case gfx::kFmtDxt4:
        case gfx::kFmtDxt5: block = true; return 16;
        // An unlisted format counts as 0 bytes: its texture still gets a row and is counted, but
        // adds nothing to the memory sums.
        default: return 0;
    }
}

// The level count the report uses: a one-level picture counts its chain, measured the way the
// report always has (halving until a side reaches 1); a count from the file is bounded.
uint32_t ReportMipCount(const gfx::ImageInfo& info) {
    uint32_t mips = std::min(info.mipLevels, gfx::kMaxMipLevels);
    if (mips == 1 && info.width != 1) {
        uint32_t w = info.width, h = info.height;
        // A 256 x 64 picture halves six times, to 4 x 1, and counts 7 levels, as long as
        // kMaxMipLevels allows that many. A picture of height 1 keeps its single level.
        while (mips < gfx::kMaxMipLevels && h != 1) {
            w = std::max(1u, w / 2);
            ++mips;
            h = std::max(1u, h / 2);
            if (w == 1) break;
        }
    }
    return mips;
}

// Adds up the levels in 64 bits, so that large pictures do not overflow. Block formats round each
// side up to whole 4 x 4 blocks, with at least one block per level: an 8 x 8 DXT1 picture with 4
// levels takes 32 + 8 + 8 + 8 = 56 bytes.
uint64_t ReportBytes(const gfx::ImageInfo& info, uint32_t mips) {
    bool block = false;
    const uint32_t unit = ReportTexelBytes(info.format, block);
    uint64_t total = 0;
    uint64_t w = info.width, h = info.height;
    for (uint32_t level = 0; level < mips; ++level, w /= 2, h /= 2) {
        if (block)
            total += std::max<uint64_t>(1, (std::max<uint64_t>(w, 1) + 3) / 4) *
                     std::max<uint64_t>(1, (std::max<uint64_t>(h, 1) + 3) / 4) * unit;
        else
            total += w * h * unit;
    }
    return total;
}

// Cuts at the last separator of either kind; a path without one comes back whole.
std::string FileNameOf(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

uint64_t Sum(const std::vector<ReportEntry>& entries) {
    uint64_t total = 0;
    for (const ReportEntry& e : entries) total += e.bytes;
    return total;
}

// Takes its list by value, so the sort leaves the caller's order alone. An empty list writes
// nothing, not even the heading.
void WriteSection(std::ostringstream& out, std::vector<ReportEntry> entries) {
    if (entries.empty()) return;
    // The widest pictures come first; being stable, the sort keeps entries equal in all four
    // values in the order GetResources gave them.
    std::stable_sort(entries.begin(), entries.end(), [](const ReportEntry& a, const ReportEntry& b) {
        if (a.width != b.width) return a.width > b.width;
        if (a.height != b.height) return a.height > b.height;
        if (a.mips != b.mips) return a.mips > b.mips;
        return a.bytes > b.bytes;
    });
    out << std::right << std::setw(4) << "#" << std::setw(35) << "Filename" << std::setw(6) << "XRes" << std::setw(6)
        << "YRes" << std::setw(6) << "Mips" << std::setw(6) << "KB's"
        << " Fullpath\n\n";
    size_t index = 1;
    // setw only pads, so a name longer than 35 characters shifts its row and is not cut. KB round
    // down: 1023 bytes print as 0.
    for (const ReportEntry& e : entries)
        out << std::setw(4) << index++ << std::setw(35) << FileNameOf(e.path) << std::setw(6) << e.width
            << std::setw(6) << e.height << std::setw(6) << e.mips << std::setw(6) << (e.bytes >> 10) << " ("
            << e.path << ")\n";
    out << "\n[ Summary ]\n"
        << "\nTexture count : " << entries.size() << "\nMemory used   : " << (Sum(entries) >> 20) << " MB\n\n";
}

}  // namespace

// Returns the total in bytes whether or not the file gets written; an empty file name only
// computes it.
uint64_t RenderDevice::WriteTextureUsageReport(const std::string& fileName) {
    std::vector<ReportEntry> tga, dds, others;
    for (RenResource* resource : GetResources()) {
        const auto* source = dynamic_cast<const TextureReportSource*>(resource);
        std::string path;
        gfx::ImageInfo info;
        if (!source || !source->GetTextureReportEntry(path, info) || info.resourceType != gfx::kRTypeTexture) continue;
        const uint32_t mips = ReportMipCount(info);
        ReportEntry entry{path, info.width, info.height, mips, ReportBytes(info, mips)};
        (info.imageFileFormat == gfx::kIffTga ? tga : info.imageFileFormat == gfx::kIffDds ? dds : others)
            .push_back(std::move(entry));
    }
    // Summed from bytes, not from the sections' printed figures: three sections of 512 KB each
    // show 0 MB, while the total shows 1 MB.
    const uint64_t total = Sum(tga) + Sum(dds) + Sum(others);
    if (!fileName.empty()) {
        std::ostringstream out;
        out << "[ Current Texture Usage ]\n"
            << "\n(These values represent memory usage when Texture Divider = 1)\n\n\n";
        WriteSection(out, tga);
        WriteSection(out, dds);
        WriteSection(out, others);
        out << "\n\n--------------------------------------------\n"
            << "\n[ Totals Summary ]\n"
            << "\nTexture count : " << tga.size() + dds.size() + others.size() << "\nMemory used   : " << (total >> 20)
            << " MB\n";
        plat::WriteFileAtomically(fileName, out.str());
    }
    return total;
}
