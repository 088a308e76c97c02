/*
 * Cuts the pieces a program build needs out of a source's text by plain substring search, so
 * comments count like any other text. The views returned point into the caller's buffers, which
 * must outlive them. A search that fails gives an empty view or the caller's own profile.
 */
#include "render/device/ShaderProgramText.h"

#include <cstring>

std::string_view ProgramFileText(const uint8_t* data, size_t size) {
    if (!data) return {};
    const void* zero = std::memchr(data, 0, size);
    const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    return {reinterpret_cast<const char*>(data), length};
}

std::string_view ProgramProfile(std::string_view text, std::string_view entryPoint, std::string_view callerProfile) {
    const size_t entry = text.find(entryPoint);
    if (entry == std::string_view::npos) return callerProfile;
    // All three searches start at the entry point and not at each other, so their order is tested
    // afterwards: "main() #>ps_2_0<# {" gives "ps_2_0", while a "{" ahead of the marks gives the
    // caller's profile.
    const size_t open = text.find("#>", entry), close = text.find("<#", entry), brace = text.find('{', entry);
    if (open == std::string_view::npos || close == std::string_view::npos || brace == std::string_view::npos)
        return callerProfile;
    if (!(open < close && close < brace)) return callerProfile;
    return text.substr(open + 2, close - open - 2);
}

std::string_view EmbeddedProgramText(std::string_view text, std::string_view entryPoint) {
    const std::string tag = "PQASM(" + std::string(entryPoint) + ")";
    const size_t at = text.find(tag);
    if (at == std::string_view::npos) return {};
    const size_t open = text.find('{', at), close = text.find('}', at);
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open) return {};
    return text.substr(open + 1, close - open - 1);
}

std::string ProgramName(std::string_view name) {
    while (!name.empty() && name.front() == '\\') name.remove_prefix(1);
    return std::string(name);
}

bool IsProgramNameInside(std::string_view name) {
    size_t start = 0;
    // Whole parts are compared: "a\..\b" is refused, "a..b" passes.
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}
