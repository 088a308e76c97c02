// What the program shaders (glow, unlit, raw geometry, shadow, atlas, three-texture blend,
// tint-distort) share: their class-wide program sets, made with a class's first shader and deleted
// with its last; the constants every one of them loads; the texture clock and scrolling.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/Timer.h"
#include "game/objects/GameTime.h"
#include "platform/math/MathTypes.h"

class RenPixelShader;
class RenSceneInstance;
class RenStateBlock;
class RenVertexShader;
class TextureHandle;
class VertexDeclaration;

// A shader class's programs, in the order the class names them.
class ShaderProgramSet {
public:
    ShaderProgramSet();
    ~ShaderProgramSet();
    struct Program {
        bool pixel;
        const char* name;  // relative to the programs folder, "Programs\..."
    };
    // One fixed device setting of the class's state block.
    struct State {
        enum Kind { kRender, kSampler, kStage } kind;
        uint32_t unit;  // sampler or stage
        uint32_t state;
        uint32_t value;
    };
    // The class's first shader makes every program, in order, and the state block; each shader
    // counts itself.
    void Acquire(std::initializer_list<Program> programs, std::initializer_list<State> states);
    // The class's last shader deletes them, in order.
    void Release();
    int32_t GetUsers() const { return m_Users; }
    // By position in the list given to Acquire; null when the set is empty or the entry is of
    // the other kind.
    RenVertexShader* Vertex(size_t index) const;
    RenPixelShader* Pixel(size_t index) const;
    // Whether the programs at these positions exist and built; one not built yet is tried again
    // (it may have been made before the device or its file).
    bool Built(std::initializer_list<size_t> indexes) const;
    // Whether the current vertex program is one of this set's.
    bool HasCurrentVertex() const;
    // Makes the program at the position current through the program caches.
    void SetVertex(size_t index) const;
    void SetPixel(size_t index) const;
    // Applies the class's state block.
    void ApplyStates() const;
    RenStateBlock* GetStates() const { return m_States.get(); }

private:
    struct Entry {
        std::unique_ptr<RenVertexShader> vertex;
        std::unique_ptr<RenPixelShader> pixel;
    };
    std::vector<Entry> m_Programs;
    std::unique_ptr<RenStateBlock> m_States;
    int32_t m_Users = 0;
};

namespace ShaderCommon {

// Registers of the program shaders.
inline constexpr uint32_t kRampRegister = 0;
inline constexpr uint32_t kFrameRegister = 1;    // c1 to c4
inline constexpr uint32_t kLightDirRegister = 5;
inline constexpr uint32_t kLightColourRegister = 7;
inline constexpr uint32_t kCameraRegister = 8;
inline constexpr uint32_t kTextureRegister = 9;
inline constexpr uint32_t kSkinRegister = 10;
inline constexpr uint32_t kObjectRegister = 15;  // c15 on: the world matrix or the bone palette

void VertexConstant(uint32_t reg, const Vec4& value);
void PixelConstant(uint32_t reg, const Vec4& value);
// c1 to c4: the frame's transposed view-projection.
void SetFrameMatrix();
// c1 to c4: the transpose of the matrix.
void SetMatrixConstant(uint32_t reg, const Matrix44& matrix);
// c10 = (0, 0, 0, 765.01): the blended programs' bone index scale.
void SetSkinConstant();
// With a main light: c5 = its negated direction, c7 = its diffuse colour x multiplier.
void SetMainLightConstants();
// c0 = (0, 0.5, 1, 2).
void SetRampConstant();
// The world matrix (rigid, c15 to c17) or the bone palette (blended, three registers a bone
// from c15) of the instance for the current component. A palette that passes the device's last
// vertex constant is not loaded; that is reported once. False when nothing was loaded.
bool SetObjectConstants(RenSceneInstance* instance, bool blended);
// The texture on stage 0 when its handle has a resource; else the stage stays as it was.
void SetTexture(uint32_t stage, const TextureHandle& texture);
void SetDeclaration(bool blended);
// The vertex program and layout of a rigid or a blended model (with the skin constant).
void SetModelVertexProgram(const ShaderProgramSet& programs, bool blended, size_t rigid, size_t skinned);

// The camera position of the current view.
Vec3 CameraPosition();

// What the texture clock and the scroll below read (set through SetTestClock and
// SetHighResolutionScreenshot). The two are inline: a scrolling material takes the time and
// scrolls at every bind, and an instance's shader override binds it twice more.
namespace textureclock {
extern double (*g_TestClock)();
extern bool g_HighResolutionScreenshot;
}  // namespace textureclock

// The class timer's time, for the texture clock when no session runs.
double ClassClockNow(const Timer& classTimer);

// The texture clock: the session's game time when a session runs, else the class timer. Tests
// set their own clock (null: the normal one).
inline double TextureNow(const Timer& classTimer) {
    if (textureclock::g_TestClock) return textureclock::g_TestClock();
    if (const GameTime* clock = GameTime::GetSessionClock()) return clock->GetGameTime();
    return ClassClockNow(classTimer);
}
void SetTestClock(double (*clock)());
// While a high-resolution screenshot is drawn the textures stand still.
void SetHighResolutionScreenshot(bool on);
bool IsHighResolutionScreenshot();
// A velocity or frequency from data: a value that is not finite counts as 0.
inline float Finite(float value) { return value - value == 0.0f ? value : 0.0f; }
// Takes a scrolling texture's new velocity (not finite counts as 0); a texture brought to a
// stand (both below 0.00001) starts again from offset 0.
inline void SetScrollVelocity(float u, float v, float& velocityU, float& velocityV, float& offsetU, float& offsetV) {
    velocityU = Finite(u);
    velocityV = Finite(v);
    if (velocityU < 0.00001f && velocityU > -0.00001f && velocityV < 0.00001f && velocityV > -0.00001f) {
        offsetU = offsetV = 0.0f;
    }
}
// Moves the offsets by dt x velocity when either velocity is above 0.0001 and no screenshot is
// drawn, then wraps each: above 1 it loses its integer part, and below 0 too (into (-1, 0]).
inline void Scroll(float velocityU, float velocityV, float dt, float& offsetU, float& offsetV) {
    velocityU = Finite(velocityU);
    velocityV = Finite(velocityV);
    if (!textureclock::g_HighResolutionScreenshot && (std::fabs(velocityU) > 0.0001f || std::fabs(velocityV) > 0.0001f)) {
        offsetU += dt * velocityU;
        offsetV += dt * velocityV;
    }
    for (float* offset : {&offsetU, &offsetV}) {
        if (!std::isfinite(*offset)) *offset = 0.0f;
        if (*offset > 1.0f) *offset -= std::trunc(*offset);
        if (*offset < 0.0f) *offset -= std::trunc(*offset);
    }
}

}  // namespace ShaderCommon
