// Effects of the sample level in play, pictured on OpenGL through EGL as the application draws
// them: the level runs on the run's own stopwatch (a thirtieth of a second a frame), and at the
// moment a check wants, the test draws the frame twice from a view of its own, once as it is and
// once with the effect's particles held back, and compares the two inside the rectangle that
// the effect's place projects to, which the test works out from the view it drew with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ai/AIAction.h"
#include "ai/bugs/AIBug.h"
#include "ai/bugs/AIBugBabyPlasma.h"
#include "app/ControllerAction.h"
#include "app/GameController.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/objects/GameTime.h"
#include "particles/systems/EventAnimatedNapalmLaunch.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/systems/ParticleSystemAnimatedNapalm.h"
#include "particles/systems/ParticleSystemDustStorm.h"
#include "particles/systems/ParticleSystemElectricFence.h"
#include "particles/systems/ParticleSystemFireflySpray.h"
#include "particles/systems/ParticleSystemMuzzleFlash.h"
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "particles/systems/ParticleSystemTracerFire.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIElectricFence.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "player/weapons/AIMissileRocket.h"
#include "player/weapons/AIWeapon.h"
#include "platform/math/Math.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenCamera.h"
#include "tests/app/GlAppDeviceTest.h"
#include "ui/UIManager.h"
#include "ui/hud/HUDDrawState.h"
#include "ui/hud/HUDManager.h"
#include "world/AABoundingBox.h"

namespace {

using gltest::Channel;
using gltest::Image;

// A rectangle of the picture, in pixels, the right and bottom edges outside it.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Area() const { return std::max(0, right - left) * std::max(0, bottom - top); }
};

// The frame as drawn and the same frame with some particle systems held back, with the view and
// projection both were drawn with.
// The test's own view: a placed object that stands where it is put, as a script's camera stands
// where its path takes it. Not saved: it is the test's, not the level's.
class Eye : public WorldObject {
public:
    Eye() { SetStorageClass(STORAGE_TRANSIENT); }
    void GetTransform(Matrix44& out) const override { out = m_World; }
    Matrix44 m_World;
};

struct Shot {
    Image drawn, without;
    Matrix44 viewProjection;
};

class EffectsPictureTest : public GlAppDeviceTest {
protected:
    void TearDown() override {
        GameTime::SetRealTimeSource(nullptr);
        GlAppDeviceTest::TearDown();
        DestroyHUDDrawState();
    }

    // The sample level started as the game starts it, played for at most that many frames,
    // `each` seeing the session and its game time after every presented frame.
    void Play(int frames, const std::function<void(GameSession&, double)>& each,
              const std::string& level = "Level_Cinderholt") {
        AppGame& app = MakeApp();
        CreateHUDDrawState();
        const std::string scripts = app.GetGlobalScriptsFolder().GetFullPath();
        UIManager::Instance().LoadStringTable();
        HUDManager::Instance().LoadStringTable(scripts);
        m_Hooks->BuildLevelList();
        ASSERT_TRUE(app.SelectLevel(level));
        app.ScanGlobalScripts();
        UIManager::Instance().LoadResources();
        UIManager::Instance().CreateScreens();
        HUDManager::Instance().CreateMarkers();
        s_Stopwatch = 0.0L;
        GameTime::SetRealTimeSource([] { return s_Stopwatch; });
        app.SetStepObserver([&each](const std::string& step) {
            GameSession* session = GameSession::GetCurrent();
            if (step != "Frame.Present" || !session) return;
            s_Stopwatch += 1.0L / 30.0L;
            // No briefing is shown here to start the clock as the player leaves it.
            session->GetClock().SetPaused(false);
            each(*session, session->GetClock().GetGameTime());
        });
        UnattendedRun run;
        run.framesPerLevel = frames;
        app.SetUnattendedRun(run);
        app.SetQuit(false);
        app.SetLevelName(level);
        app.RunLevel();
        app.SetStepObserver(nullptr);
    }

    // The frame seen from `eye` looking at `at`, drawn as it is and again without the systems'
    // particles. The view is a placed object of the test's own that the session's master
    // viewport follows, as a script's camera is followed. A frame's glow pass runs when the
    // frame's particles asked for it as they were processed, and the ask is over once the frame
    // has ended: for the test's two drawings it is asked again, alike for both, when `glow`.
    Shot Take(GameSession& session, const Vec3& eye, const Vec3& at, const std::vector<ParticleSystemActor*>& held,
              bool glow = false) {
        if (!m_Eye) m_Eye = new Eye;
        const Matrix44 view = MatrixLookAtLH(eye, at, {0, 1, 0});
        MatrixInverse(m_Eye->m_World, nullptr, view);
        session.SetPlayerView(false);
        session.SetMasterViewportOwner(m_Eye);
        Shot shot;
        ParticleGlowPassWanted = glow;
        shot.drawn = Draw(session);
        if (RenCamera* camera = RenCamera::Current())
            shot.viewProjection = camera->GetView() * camera->GetProjection();
        for (ParticleSystemActor* system : held) system->UnregisterFromParticleManager();
        ParticleGlowPassWanted = glow;
        shot.without = Draw(session);
        for (ParticleSystemActor* system : held) system->RegisterWithParticleManager();
        return shot;
    }
    Image Draw(GameSession& session) {
        session.BeginFrame();
        session.RenderFrame();
        Image pixels = ReadBack();
        session.EndFrame();
        return pixels;
    }

    // The pixel rectangle a world box covers, clipped to the picture; empty when any corner is
    // behind the eye.
    Rect Project(const Shot& shot, const Vec3& lo, const Vec3& hi) const {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
            const auto& m = shot.viewProjection.m;
            const float cx = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
            const float cy = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
            const float cw = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
            if (!(cw > 0.0f)) return {};
            const float x = (cx / cw + 1.0f) * 0.5f * float(width_), y = (1.0f - cy / cw) * 0.5f * float(height_);
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        Rect r{int(std::max(0.0f, x0)), int(std::max(0.0f, y0)), int(std::min(float(width_), x1)),
               int(std::min(float(height_), y1))};
        return r;
    }
    // The pixels of the rectangle that pass the test, given the pixel as drawn and as drawn
    // without the held-back particles (red, green, blue of each).
    int Count(const Shot& shot, const Rect& r, const std::function<bool(const int*, const int*)>& test) const {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const size_t i = size_t(y) * width_ + size_t(x);
                const int a[3] = {int(Channel(shot.drawn[i], 2)), int(Channel(shot.drawn[i], 1)), int(Channel(shot.drawn[i], 0))};
                const int b[3] = {int(Channel(shot.without[i], 2)), int(Channel(shot.without[i], 1)), int(Channel(shot.without[i], 0))};
                count += test(a, b);
            }
        return count;
    }
    // The rectangle the systems' boxes project to, all in one.
    Rect Project(const Shot& shot, const std::vector<ParticleSystemActor*>& systems) const {
        if (systems.empty()) return {};
        Vec3 lo = systems[0]->m_BoxMinimum, hi = systems[0]->m_BoxMaximum;
        for (const ParticleSystemActor* system : systems) {
            lo = Vec3{std::min(lo.x, system->m_BoxMinimum.x), std::min(lo.y, system->m_BoxMinimum.y),
                      std::min(lo.z, system->m_BoxMinimum.z)};
            hi = Vec3{std::max(hi.x, system->m_BoxMaximum.x), std::max(hi.y, system->m_BoxMaximum.y),
                      std::max(hi.z, system->m_BoxMaximum.z)};
        }
        return Project(shot, lo, hi);
    }
    // The held-back systems changed more than a share (1 in `share`) of the rectangle's pixels,
    // and hardly any well away from it.
    void ExpectOnlyInside(const Shot& shot, const Rect& r, int share) const;
    void Keep(const std::string& name, const Shot& shot) {
        if (!HasFailure()) return;
        gltest::WritePicture(m_Pictures + "/" + name + ".png", width_, height_, shot.drawn);
        gltest::WritePicture(m_Pictures + "/" + name + "-without.png", width_, height_, shot.without);
    }

    static void Run(const char* name) {
        if (auto* action = ObjectRegistry::Instance().FindLiveAs<AIAction>(ObjectRegistry::Instance().FindByName(name)))
            action->Execute(nullptr);
    }

    Eye* m_Eye = nullptr;  // one of the level's objects: it goes with the level
    static inline long double s_Stopwatch = 0.0L;
    // Taken before the application's documents folder replaces the tests'.
    const std::string m_Pictures = gltest::PictureFolder();
};

// A flame's fire: red well above blue, and brighter in red than the same pixel without it.
bool Warmer(const int* drawn, const int* without) {
    return drawn[0] > 80 && drawn[0] > drawn[2] + 30 && drawn[0] > without[0] + 20;
}

// The bomber lays its napalm; a second after the line's first launch the newest flame burns on
// its launch point: inside the rectangle the flame's box projects to, a good share of the pixels
// are warmer than without the napalm's particles, and beside the line, where no launch comes,
// hardly any are.
TEST_F(EffectsPictureTest, ASecondAfterTheFirstLaunchTheNapalmBurnsWarmOnItsLaunchPoint) {
    if (IsSkipped()) return;
    bool sent = false, dropped = false, taken = false;
    std::vector<EventAnimatedNapalmLaunch*> events;
    std::vector<Vec3> points;
    std::vector<float> sizes;
    double firstLaunchAt = -1.0;
    Vec3 firstPoint{0, 0, 0};
    Shot shot;
    Rect burning, ahead;
    int newest = -1;
    Play(30 * 40, [&](GameSession& session, double now) {
        if (!sent && now >= 1.0) {
            sent = true;
            Run("Cinderholt_Bomber_Start");
        }
        if (sent && !dropped && now >= 5.0) {
            dropped = true;
            Run("Cinderholt_Bomber_Napalm");
        }
        ParticleSystemAnimatedNapalm* napalm = nullptr;
        for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
            if (auto* line = dynamic_cast<ParticleSystemAnimatedNapalm*>(object)) napalm = line;
        if (dropped && points.empty())
            for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
                if (auto* launch = dynamic_cast<EventAnimatedNapalmLaunch*>(object)) {
                    events.push_back(launch);
                    points.push_back(launch->GetPosition());
                    sizes.push_back(launch->GetSizeFactor());
                }
        if (!napalm) {
            if (firstLaunchAt >= 0.0 || now > 35.0) session.SetFinished(true);
            return;
        }
        if (firstLaunchAt < 0.0 && napalm->GetLaunchCount() > 0) {
            firstLaunchAt = now;
            firstPoint = napalm->GetEffectPosition();
        }
        if (taken || firstLaunchAt < 0.0 || now < firstLaunchAt + 1.0) return;
        // A launch in this very frame has rebuilt the flame after the frame's update: its frames
        // show from the next one.
        bool lit = false;
        for (const ParticleMoving& frame : napalm->GetFrames()) lit = lit || frame.m_Colour != 0;
        if (!lit) return;
        taken = true;
        newest = int(napalm->GetLaunchCount()) - 1;
        const Vec3 centre = napalm->GetEffectPosition();
        const float size = napalm->GetSize();
        // The line runs from its first launch to its newest.
        const Vec3 along = Vec3Normalize(Vec3{centre.x - firstPoint.x, 0.0f, centre.z - firstPoint.z});
        const Vec3 side = Vec3Normalize(Vec3Cross(along, {0, 1, 0}));
        // Back along the line and a little above it, looking on along it at the flame. The line
        // belongs to the zone of its first launch, the shaft, whatever zone its newest flame
        // burns in (its smoke keeps its box over the shaft), and a zone's particles are drawn
        // only when the view sees the zone: the eye stands where it can, by the line's start.
        const Vec3 eye = centre - along * (1.5f * size) + Vec3{0, 0.5f * size, 0};
        shot = Take(session, eye, centre, {napalm});
        const Vec3 half{0.5f * size, 0.5f * size, 0.5f * size};
        burning = Project(shot, centre - half, centre + half);
        // Beside the flame, square to the line by a little more than its size: no launch there.
        const Vec3 beside = centre + side * (1.2f * size);
        ahead = Project(shot, beside - half, beside + half);
        session.SetFinished(true);
    });
    ASSERT_TRUE(dropped) << "the bomber never dropped its napalm";
    ASSERT_FALSE(points.empty()) << "the bomb laid no launches";
    ASSERT_GE(firstLaunchAt, 0.0) << "no launch went off";
    ASSERT_TRUE(taken) << "the line ended before a second had passed";
    ASSERT_GE(newest, 0);
    ASSERT_GT(burning.Area(), 100) << "the flame's box lies outside the view";
    const int warm = Count(shot, burning, Warmer);
    std::printf("[ napalm  ] launch %d of %zu burns: %d of %d pixels of its rectangle warmer, %d beside it\n", newest + 1,
                points.size(), warm, burning.Area(), ahead.Area() ? Count(shot, ahead, Warmer) : -1);
    EXPECT_GT(warm, burning.Area() / 20);
    if (ahead.Area() > 0) {
        EXPECT_LT(Count(shot, ahead, Warmer), ahead.Area() / 100);
    }
    Keep("napalm_line", shot);
}

// Bright: every channel high, and well above the same pixel without the effect.
bool Brighter(const int* drawn, const int* without) {
    return drawn[0] > 150 && drawn[1] > 150 && drawn[2] > 150 &&
           drawn[0] + drawn[1] + drawn[2] > without[0] + without[1] + without[2] + 90;
}

// The player walks into the shaft's fence; while the strike burns, the arcs between the two posts
// show as bright lines: inside the rectangle between the posts' projected points, from the foot
// of the posts to their tops, pixels are bright that are not without the fence's effect, and
// above the posts, where no arc reaches, none are.
TEST_F(EffectsPictureTest, DuringAStrikeTheFencesArcsShowBrightBetweenItsPosts) {
    if (IsSkipped()) return;
    bool placed = false, taken = false;
    Shot shot;
    Rect between, above;
    size_t sections = 0;
    Play(30 * 60, [&](GameSession& session, double now) {
        ObjectRegistry& registry = ObjectRegistry::Instance();
        auto* player = registry.FindLiveAs<AIPlayer>(registry.FindByName("AIPlayer_0001"));
        auto* fence = registry.FindLiveAs<AIElectricFence>(registry.FindByName("Cinderholt_ShaftFence"));
        if (!player || !fence || now > 55.0) {
            session.SetFinished(true);
            return;
        }
        // Once the opening hands the view to the player: just west of the middle of the gap,
        // walking east along it.
        if (!placed) {
            if (session.GetMasterViewportOwner() != player) return;
            placed = true;
            player->SetPosition({61.0f, 0.0f, 50.0f});
            player->m_ViewPitch = 0.0f;
            player->SetRotation(0.0f, 1.5707964f, 0.0f);
            player->UpdateContext();
        }
        player->m_ControlInput.movement.z = 1.0f;
        ParticleSystemElectricFence* arcs = fence->GetArcEffect();
        if (!arcs || !arcs->IsStriking() || arcs->GetPhase() != 2 || arcs->GetSectionCount() == 0) return;
        Vec3 west, east;
        if (!fence->GetPostOrigin(0, west) || !fence->GetPostOrigin(1, east)) return;
        sections = arcs->GetSectionCount();
        const float height = fence->GetPostHeight();
        // Square to the gap from the south, far enough back to hold both posts.
        const Vec3 middle = (west + east) * 0.5f + Vec3{0, 0.5f * height, 0};
        const float gap = Vec3Length(east - west);
        // The arcs draw in the glow pass.
        shot = Take(session, middle + Vec3{0, 0.2f * height, -1.2f * gap}, middle, {arcs}, true);
        const float inset = 0.1f * gap;
        between = Project(shot, Vec3{std::min(west.x, east.x) + inset, west.y, std::min(west.z, east.z)},
                          Vec3{std::max(west.x, east.x) - inset, west.y + height, std::max(west.z, east.z)});
        above = Project(shot, Vec3{std::min(west.x, east.x) + inset, west.y + 1.6f * height, std::min(west.z, east.z)},
                        Vec3{std::max(west.x, east.x) - inset, west.y + 2.2f * height, std::max(west.z, east.z)});
        taken = true;
        session.SetFinished(true);
    });
    ASSERT_TRUE(placed) << "the view never came to the player";
    ASSERT_TRUE(taken) << "the fence never struck the player";
    ASSERT_GT(between.Area(), 100) << "the gap lies outside the view";
    const int bright = Count(shot, between, Brighter);
    std::printf("[ fence   ] %zu arc sections: %d of %d pixels between the posts brighter, %d above them\n", sections, bright,
                between.Area(), above.Area() ? Count(shot, above, Brighter) : -1);
    EXPECT_GT(bright, 30);
    if (above.Area() > 0) {
        EXPECT_LT(Count(shot, above, Brighter), 10);
    }
    Keep("fence_strike", shot);
}

// Any pixel the effect changed: the two drawings differ by more than a little in their sum.
// The player's controls become one trigger, held while `trigger` is, and the weapon goes to its
// hand.
void TakeUpWithTrigger(AIPlayer& player, AIWeapon* weapon, const bool& trigger) {
    ControllerManager::Instance().Clear();
    auto* controller = new GameController;
    ControllerManager::Instance().Register(controller);
    controller->AddBinding(ACTION_FIREPRIMARY, new HeldBinding(ACTION_FIREPRIMARY, controller, trigger));
    player.AddWeapon(weapon);
    player.SwitchToWeapon(weapon);
}

bool Changed(const int* drawn, const int* without) {
    return std::abs(drawn[0] + drawn[1] + drawn[2] - without[0] - without[1] - without[2]) > 30;
}

// Handed the well's carbine, the player holds the trigger. In a frame whose flash is drawn and
// whose shot's tracer is out, seen from beside the muzzle, the flash burns warm over the muzzle
// point's projected rectangle, where the same frame without the flash does not; and the tracer
// changes the pixels along the first stretch of its run, which the same frame without it leaves
// alone.
TEST_F(EffectsPictureTest, WhileTheCarbineFiresItsFlashBurnsOnTheMuzzleAndItsTracersRunOut) {
    if (IsSkipped()) return;
    enum Stage { WAITING, TAKING, FIRING, DONE } stage = WAITING;
    bool trigger = false;
    Shot flashShot, tracerShot;
    Rect muzzle, streak;
    bool flashTaken = false, tracerTaken = false;
    uint64_t drawnBefore = 0;
    Play(30 * 60, [&](GameSession& session, double now) {
        ObjectRegistry& registry = ObjectRegistry::Instance();
        auto* player = registry.FindLiveAs<AIPlayer>(registry.FindByName("AIPlayer_0001"));
        auto* carbine = registry.FindLiveAs<AIWeapon>(registry.FindByName("Cinderholt_WellCarbine"));
        if (!player || !carbine || now > 55.0 || stage == DONE) {
            session.SetFinished(true);
            return;
        }
        player->m_ViewPitch = 0.0f;
        player->m_ControlInput.firePrimary = trigger;
        switch (stage) {
            case WAITING: {
                if (session.GetMasterViewportOwner() != player || player->m_pDropPod.Get()) return;
                TakeUpWithTrigger(*player, carbine, trigger);
                stage = TAKING;
                return;
            }
            case TAKING:
                if (player->GetActiveWeapon() != carbine || carbine->GetMode() != AIWEAPMODE_INHAND) return;
                trigger = true;
                stage = FIRING;
                return;
            case FIRING:
                break;
            case DONE:
                return;
        }
        ParticleSystemMuzzleFlash* flash = carbine->GetMuzzleFlash();
        ParticleSystemTracerFire* tracer = carbine->GetTracer();
        // A frame whose flash is drawn and whose shot's streak is out: both seen from the gun's
        // right, a little behind and above the muzzle, looking at it.
        if (flash && tracer && !flashTaken && flash->IsFlashing() && flash->GetDrawnFrames() > drawnBefore &&
            tracer->GetLiveCount() > 0) {
            Matrix44 gun;
            carbine->GetTransform(gun);
            const Vec3 right{gun.m[0][0], gun.m[0][1], gun.m[0][2]}, ahead{gun.m[2][0], gun.m[2][1], gun.m[2][2]};
            const Vec3 at = flash->GetLastFlash().position;
            const Vec3 eye = at + right * 1.2f - ahead * 0.4f + Vec3{0, 0.3f, 0};
            flashShot = Take(session, eye, at, {flash});
            const Vec3 half{0.08f, 0.08f, 0.08f};
            muzzle = Project(flashShot, at - half, at + half);
            // The streak leaves the muzzle along the gun's z axis: the stretch from just past the
            // flash to three units on.
            tracerShot = Take(session, eye, at, {tracer});
            const Vec3 from = at + ahead * 0.5f, to = at + ahead * 3.0f;
            streak = Project(tracerShot, Vec3{std::min(from.x, to.x), std::min(from.y, to.y), std::min(from.z, to.z)},
                             Vec3{std::max(from.x, to.x), std::max(from.y, to.y), std::max(from.z, to.z)});
            flashTaken = tracerTaken = true;
        }
        if (flash) drawnBefore = flash->GetDrawnFrames();
        if (flashTaken && tracerTaken) {
            trigger = false;
            stage = DONE;
            session.SetFinished(true);
        }
    });
    ASSERT_TRUE(flashTaken) << "no drawn flash with a tracer out while the carbine fired";
    ASSERT_GT(muzzle.Area(), 0) << "the muzzle lies outside the view";
    const int warm = Count(flashShot, muzzle, Warmer);
    std::printf("[ flash   ] %d of %d pixels on the muzzle warmer\n", warm, muzzle.Area());
    EXPECT_GT(warm, muzzle.Area() / 10);
    Keep("carbine_flash", flashShot);
    ASSERT_GT(streak.Area(), 0) << "the streak lies outside the view";
    const int changed = Count(tracerShot, streak, Changed);
    std::printf("[ tracer  ] %d of %d pixels along the streak changed\n", changed, streak.Area());
    EXPECT_GT(changed, 10);
    Keep("carbine_tracer", tracerShot);
}

void EffectsPictureTest::ExpectOnlyInside(const Shot& shot, const Rect& r, int share) const {
    const int inside = Count(shot, r, Changed);
    // Past the rectangle grown by half its size each way, no pixel clearly changed: a sprite's
    // edge stays inside that, and the glow pass's halo fades to a faint tint beyond it.
    const int w = r.right - r.left, h = r.bottom - r.top;
    const Rect near{std::max(0, r.left - w / 2), std::max(0, r.top - h / 2), std::min(int(width_), r.right + w / 2),
                    std::min(int(height_), r.bottom + h / 2)};
    const auto clearly = [](const int* drawn, const int* without) {
        return std::abs(drawn[0] + drawn[1] + drawn[2] - without[0] - without[1] - without[2]) > 90;
    };
    const int outside = Count(shot, Rect{0, 0, int(width_), int(height_)}, clearly) - Count(shot, near, clearly);
    std::printf("%d of %d pixels of their rectangle changed, %d of %d beyond its surround\n", inside, r.Area(), outside,
                int(width_ * height_) - near.Area());
    EXPECT_GT(inside, r.Area() / share);
    EXPECT_LE(outside, inside / 20);
}

// The systems drawn about a point: what a hit there started, whatever its kind.
std::vector<ParticleSystemActor*> SystemsAbout(const Vec3& point, float reach) {
    std::vector<ParticleSystemActor*> found;
    for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
        if (auto* system = dynamic_cast<ParticleSystemActor*>(object)) {
            if (!system->GetParticleManager()) continue;
            const Vec3 centre = (system->m_BoxMinimum + system->m_BoxMaximum) * 0.5f;
            if (Vec3Length(centre - point) < reach) found.push_back(system);
        }
    return found;
}

// Handed the well's carbine, the player fires at a cliff mite set down before it, awake. A few
// frames after a round first strikes the bug, seen from the line of fire a little to its side,
// the bursts the hits started on the bug change the pixels of the rectangle their particles
// fill, and well away from it the picture is the same as drawn without them.
TEST_F(EffectsPictureTest, ACarbineRoundStrikingABugBurstsOnItAndNowhereElse) {
    if (IsSkipped()) return;
    enum Stage { WAITING, TAKING, FIRING, DONE } stage = WAITING;
    bool trigger = false;
    Shot shot;
    Rect burst;
    float healthBefore = 0.0f;
    int sinceHit = 0;
    size_t held = 0;
    std::vector<ParticleSystemActor*> earlier;  // drawn before the first round
    Play(30 * 60, [&](GameSession& session, double now) {
        ObjectRegistry& registry = ObjectRegistry::Instance();
        auto* player = registry.FindLiveAs<AIPlayer>(registry.FindByName("AIPlayer_0001"));
        auto* carbine = registry.FindLiveAs<AIWeapon>(registry.FindByName("Cinderholt_WellCarbine"));
        auto* mite = registry.FindLiveAs<AIBug>(registry.FindByName("Cinderholt_RidgeMite_1"));
        if (!player || !carbine || !mite || now > 55.0 || stage == DONE) {
            session.SetFinished(true);
            return;
        }
        player->m_ControlInput.firePrimary = trigger;
        switch (stage) {
            case WAITING: {
                if (session.GetMasterViewportOwner() != player || player->m_pDropPod.Get()) return;
                TakeUpWithTrigger(*player, carbine, trigger);
                // Down on the player's ground, a few strides ahead, awake.
                Matrix44 body;
                player->GetTransform(body);
                const Vec3 ahead = Vec3Normalize(Vec3{body.m[2][0], 0.0f, body.m[2][2]});
                mite->SetPosition(player->GetPosition() + ahead * 7.0f);
                mite->UpdateContext();
                mite->SetActive(true);
                stage = TAKING;
                return;
            }
            case TAKING:
                if (player->GetActiveWeapon() != carbine || carbine->GetMode() != AIWEAPMODE_INHAND) return;
                healthBefore = mite->GetHealth();
                earlier = SystemsAbout(mite->GetPosition(), 1e6f);
                trigger = true;
                stage = FIRING;
                return;
            case FIRING:
                break;
            case DONE:
                return;
        }
        // Keep the gun on the bug's middle as it moves.
        AABoundingBox box = mite->GetWorldBox();
        const Vec3 target = box.GetCentre();
        Matrix44 gun;
        carbine->GetTransform(gun);
        const Vec3 muzzle{gun.m[3][0], gun.m[3][1], gun.m[3][2]};
        const Vec3 to = target - muzzle;
        const float flat = std::sqrt(to.x * to.x + to.z * to.z);
        player->SetRotation(0.0f, std::atan2(to.x, to.z), 0.0f);
        player->m_ViewPitch = -std::atan2(to.y, flat);
        // A burst started in a frame shows its particles from the frames after it.
        if (mite->GetHealth() < healthBefore) ++sinceHit;
        if (sinceHit < 4) return;
        // What the hits started: drawn about the bug now, not before the trigger was pulled. The
        // sparks fly: a system's box drifts from the point struck.
        std::vector<ParticleSystemActor*> bursts;
        for (ParticleSystemActor* system : SystemsAbout(target, 4.0f))
            if (std::find(earlier.begin(), earlier.end(), system) == earlier.end()) bursts.push_back(system);
        if (bursts.empty()) return;
        // On the line of fire between the gun and the bug, a little to its side and above it.
        const Vec3 line = Vec3Normalize(Vec3{to.x, 0.0f, to.z});
        const Vec3 side = Vec3Normalize(Vec3Cross({0, 1, 0}, line));
        shot = Take(session, target - line * 2.5f + side * 0.8f + Vec3{0, 0.6f, 0}, target, bursts);
        burst = Project(shot, bursts);
        held = bursts.size();
        trigger = false;
        stage = DONE;
        session.SetFinished(true);
    });
    ASSERT_NE(stage, WAITING) << "the view never came to the player";
    ASSERT_EQ(stage, DONE) << "no round struck the bug";
    ASSERT_GT(burst.Area(), 0) << "the bursts lie outside the view";
    std::printf("[ hit     ] %zu bursts: ", held);
    ExpectOnlyInside(shot, burst, 50);
    Keep("carbine_hit", shot);
}

// A hand grenade laid on the open ground south of the square, far from everyone, goes off when
// its fuse runs out. A few frames into the blast, seen from a little above and aside, the
// explosion's systems change the pixels of the rectangle their boxes project to, and well away
// from it the picture is the same as drawn without them.
TEST_F(EffectsPictureTest, AHandGrenadesExplosionFillsItsBoxAndNothingElse) {
    if (IsSkipped()) return;
    const Vec3 kGround{23.0f, 1.0f, 13.0f};
    SerialPointer<AIMissileHandGrenade> grenade;
    bool thrown = false, exploded = false;
    int sinceBlast = 0;
    Shot shot;
    Rect blast;
    size_t held = 0;
    Play(30 * 60, [&](GameSession& session, double now) {
        ObjectRegistry& registry = ObjectRegistry::Instance();
        auto* player = registry.FindLiveAs<AIPlayer>(registry.FindByName("AIPlayer_0001"));
        if (!player || now > 55.0 || held > 0) {
            session.SetFinished(true);
            return;
        }
        if (!thrown) {
            if (session.GetMasterViewportOwner() != player || player->m_pDropPod.Get()) return;
            thrown = true;
            // The player north of the well, the grenade on the open ground south of the square,
            // both far from the wardens at the well: nobody within its safe radius keeps the
            // fuse waiting.
            player->SetPosition({23.0f, 0.0f, 36.0f});
            player->UpdateContext();
            auto* missile = new AIMissileHandGrenade;
            missile->Launch(player, kGround, {0.0f, 0.0f, 0.0f}, 1.0);
            grenade.Set(missile);
            return;
        }
        AIMissileHandGrenade* live = grenade.Get();
        if (!exploded) {
            if (!live || !live->HasExploded()) return;
            exploded = true;
        }
        // The fireball's first stages take a few frames to grow; it draws in the glow pass.
        if (++sinceBlast < 8) return;
        const Vec3 at = live ? live->GetPosition() : kGround;
        const std::vector<ParticleSystemActor*> systems = SystemsAbout(at, 6.0f);
        if (systems.empty()) return;
        shot = Take(session, at + Vec3{4.0f, 3.0f, 6.0f}, at + Vec3{0.0f, 1.0f, 0.0f}, systems, true);
        blast = Project(shot, systems);
        held = systems.size();
        session.SetFinished(true);
    });
    ASSERT_TRUE(thrown) << "the view never came to the player";
    ASSERT_TRUE(exploded) << "the grenade never went off";
    ASSERT_GT(held, 0u) << "no explosion's particles about the grenade";
    ASSERT_GT(blast.Area(), 0) << "the explosion lies outside the view";
    std::printf("[ grenade ] %zu systems: ", held);
    ExpectOnlyInside(shot, blast, 20);
    Keep("grenade_blast", shot);
}

// Handed the depot's launcher, the player fires one rocket a little upwards. Once its trails
// have laid a good stretch of puffs, seen from beside its path, the flame and smoke trails
// change the pixels of the rectangle their boxes project to; a few frames after it goes off,
// seen from aside and above, the explosion's systems change theirs. Each time, well away from
// the rectangle, the picture is the same as drawn without them.
TEST_F(EffectsPictureTest, ARocketsTrailsAndExplosionEachFillTheirBoxAndNothingElse) {
    if (IsSkipped()) return;
    enum Stage { WAITING, TAKING, FIRING, FLYING, BLOWN, DONE } stage = WAITING;
    bool trigger = false;
    SerialPointer<AIMissileRocket> rocket;
    Vec3 lastSeen{0, 0, 0};
    int sinceBlast = 0;
    Shot trailShot, blastShot;
    Rect trailRect, blastRect;
    size_t trailPuffs = 0, blastSystems = 0;
    Play(30 * 60, [&](GameSession& session, double now) {
        ObjectRegistry& registry = ObjectRegistry::Instance();
        auto* player = registry.FindLiveAs<AIPlayer>(registry.FindByName("AIPlayer_0001"));
        auto* launcher = registry.FindLiveAs<AIWeapon>(registry.FindByName("Cinderholt_DepotRockets"));
        if (!player || now > 55.0 || stage == DONE) {
            session.SetFinished(true);
            return;
        }
        player->m_ViewPitch = -0.1f;
        player->m_ControlInput.firePrimary = trigger;
        switch (stage) {
            case WAITING: {
                if (!launcher) {
                    stage = DONE;
                    return;
                }
                if (session.GetMasterViewportOwner() != player || player->m_pDropPod.Get()) return;
                TakeUpWithTrigger(*player, launcher, trigger);
                stage = TAKING;
                return;
            }
            case TAKING:
                if (player->GetActiveWeapon() != launcher || launcher->GetMode() != AIWEAPMODE_INHAND) return;
                trigger = true;
                stage = FIRING;
                return;
            case FIRING:
                for (Abstract* object : registry.GetLiveObjects())
                    if (auto* missile = dynamic_cast<AIMissileRocket*>(object)) rocket.Set(missile);
                if (!rocket.Get()) return;
                trigger = false;
                stage = FLYING;
                return;
            case FLYING: {
                AIMissileRocket* missile = rocket.Get();
                if (!missile) {
                    stage = DONE;
                    return;
                }
                lastSeen = missile->GetPosition();
                if (missile->HasExploded()) {
                    stage = BLOWN;
                    return;
                }
                ParticleSystemSmokeTrail* flame = missile->GetFlameTrail();
                ParticleSystemSmokeTrail* smoke = missile->GetSmokeTrail();
                if (trailPuffs > 0 || !flame || !smoke || smoke->GetPuffs().size() < 40) return;
                trailPuffs = flame->GetPuffs().size() + smoke->GetPuffs().size();
                // Square to the path from its right, far enough back to hold the stretch laid.
                const Vec3 centre = (smoke->m_BoxMinimum + smoke->m_BoxMaximum) * 0.5f;
                const Vec3 along = Vec3Normalize(Vec3{lastSeen.x - centre.x, 0.0f, lastSeen.z - centre.z});
                const Vec3 side = Vec3Normalize(Vec3Cross({0, 1, 0}, along));
                const float reach = Vec3Length(smoke->m_BoxMaximum - smoke->m_BoxMinimum);
                trailShot = Take(session, centre + side * (1.5f * reach + 2.0f) + Vec3{0, 1.0f, 0}, centre, {flame, smoke});
                trailRect = Project(trailShot, {flame, smoke});
                return;
            }
            case BLOWN: {
                // The fireball's first stages take a few frames to grow.
                if (++sinceBlast < 6) return;
                std::vector<ParticleSystemActor*> systems;
                AIMissileRocket* missile = rocket.Get();
                for (ParticleSystemActor* system : SystemsAbout(lastSeen, 6.0f))
                    if (!missile || (system != missile->GetFlameTrail() && system != missile->GetSmokeTrail()))
                        systems.push_back(system);
                if (systems.empty()) return;
                blastShot = Take(session, lastSeen + Vec3{6.0f, 4.0f, 8.0f}, lastSeen, systems);
                blastRect = Project(blastShot, systems);
                blastSystems = systems.size();
                stage = DONE;
                session.SetFinished(true);
                return;
            }
            case DONE:
                return;
        }
    });
    ASSERT_NE(stage, WAITING) << "no launcher, or the view never came to the player";
    ASSERT_GT(trailPuffs, 0u) << "the rocket laid no stretch of trail";
    ASSERT_GT(trailRect.Area(), 0) << "the trails lie outside the view";
    std::printf("[ trail   ] %zu puffs: ", trailPuffs);
    ExpectOnlyInside(trailShot, trailRect, 50);
    Keep("rocket_trail", trailShot);
    ASSERT_GT(blastSystems, 0u) << "the rocket's explosion showed no particles";
    ASSERT_GT(blastRect.Area(), 0) << "the explosion lies outside the view";
    std::printf("[ rocket  ] %zu systems: ", blastSystems);
    ExpectOnlyInside(blastShot, blastRect, 20);
    Keep("rocket_blast", blastShot);
}

// The stages with particles alive now, one bit each (a stage counts as emitting from the start,
// before its delay has let it send any up).
unsigned ShowingStages(const ParticleSystemNuclearBlast& blast) {
    unsigned mask = 0;
    for (int stage = 0; stage < ParticleSystemNuclearBlast::kStageCount; ++stage)
        if (!blast.GetParticles(stage).empty()) mask |= 1u << stage;
    return mask;
}

// The level's staged blast set going by its script action. Its stages start one after another:
// a few frames after the first ones show, and again a few frames after a stage that was not yet
// showing starts, the blast changes the pixels of the rectangle its box projects to, and well
// away from it the picture is the same as drawn without it.
TEST_F(EffectsPictureTest, EachStageOfTheStagedBlastFillsItsBoxAndNothingElse) {
    if (IsSkipped()) return;
    bool started = false;
    unsigned first = 0, later = 0;
    int since = 0, taken = 0;
    Shot shots[2];
    Rect rects[2];
    Play(30 * 60, [&](GameSession& session, double now) {
        ObjectRegistry& registry = ObjectRegistry::Instance();
        auto* player = registry.FindLiveAs<AIPlayer>(registry.FindByName("AIPlayer_0001"));
        auto* blast = registry.FindLiveAs<ParticleSystemNuclearBlast>(registry.FindByName("Cinderholt_HiveMoundBurst"));
        if (!player || now > 55.0 || taken == 2 || (started && !blast)) {
            session.SetFinished(true);
            return;
        }
        if (!started) {
            if (!blast || session.GetMasterViewportOwner() != player || player->m_pDropPod.Get()) return;
            started = true;
            Run("Cinderholt_HiveMound_Burst");
            return;
        }
        const unsigned emitting = ShowingStages(*blast);
        if (taken == 0) {
            if (emitting == 0) return;
            if (first == 0) first = emitting;
        } else if (later == 0) {
            if ((emitting & ~first) == 0) return;
            later = emitting;
            since = 0;
        }
        // A stage's particles take a few frames to grow; the blast draws in the glow pass.
        if (++since < 8) return;
        const Vec3 at = (blast->m_BoxMinimum + blast->m_BoxMaximum) * 0.5f;
        const float reach = std::max(2.0f, Vec3Length(blast->m_BoxMaximum - blast->m_BoxMinimum));
        shots[taken] = Take(session, at + Vec3{0.6f, 0.4f, 0.8f} * reach, at, {blast}, true);
        rects[taken] = Project(shots[taken], {blast});
        ++taken;
    });
    ASSERT_TRUE(started) << "the view never came to the player";
    ASSERT_NE(first, 0u) << "no stage of the blast emitted";
    ASSERT_EQ(taken, 2) << "no stage started after the first ones (stages " << first << ")";
    for (int i = 0; i < 2; ++i) {
        ASSERT_GT(rects[i].Area(), 0) << "the blast lies outside the view";
        std::printf("[ staged  ] stages %#x: ", i == 0 ? first : later);
        ExpectOnlyInside(shots[i], rects[i], 20);
        Keep(i == 0 ? "staged_blast_first" : "staged_blast_later", shots[i]);
    }
}

// The drop field's squall raised by its script action once the rider stands on the ground. A
// few seconds on, seen from well off to the side, its motes and streaks about the rider
// change the pixels of the rectangle they span, and well away from it the picture is the same as
// drawn without the storm (the sky's change is in both drawings: the storm is held back, not
// stopped).
TEST_F(EffectsPictureTest, ADustStormsMotesFillTheirPlaceAboutTheRiderAndNothingElse) {
    if (IsSkipped()) return;
    bool started = false;
    double startedAt = 0.0;
    size_t motes = 0;
    Shot shot;
    Rect cloud;
    Play(30 * 60, [&](GameSession& session, double now) {
        ObjectRegistry& registry = ObjectRegistry::Instance();
        auto* player = registry.FindLiveAs<AIPlayer>(registry.FindByName("AIPlayer_0001"));
        if (!player || now > 55.0 || motes > 0) {
            session.SetFinished(true);
            return;
        }
        if (!started) {
            if (session.GetMasterViewportOwner() != player || player->GetMarauder()) return;
            Run("Velloran_Squall");
            started = true;
            startedAt = now;
            return;
        }
        ParticleSystemDustStorm* storm = ParticleSystemDustStorm::FindInstance();
        if (!storm || now < startedAt + 3.0) return;
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        auto& dust = storm->GetDust();
        for (size_t i = dust.GetFirstLive(); i < dust.GetSize(); ++i) {
            const Vec3& p = dust[i].m_Position;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        if (dust.GetLiveCount() < 20) return;
        const Vec3 centre = (lo + hi) * 0.5f;
        const float reach = std::max(2.0f, Vec3Length(hi - lo));
        shot = Take(session, centre + Vec3{1.2f, 0.5f, 1.0f} * reach, centre, {storm});
        // A mote is a billboard about its point: its box grown by the largest of them.
        const Vec3 grow{1.0f, 1.0f, 1.0f};
        cloud = Project(shot, lo - grow, hi + grow);
        motes = dust.GetLiveCount();
        session.SetFinished(true);
    }, "Level_Velloran");
    // The storm's switches and resource are the class's: the next level starts calm.
    ParticleSystemDustStorm::SetStormActive(false);
    ParticleSystemDustStorm::SharedResource().Set(nullptr);
    ASSERT_TRUE(started) << "the rider never stood on the field";
    ASSERT_GT(motes, 0u) << "the storm kicked up no motes";
    ASSERT_GT(cloud.Area(), 0) << "the motes lie outside the view";
    std::printf("[ storm   ] %zu motes: ", motes);
    ExpectOnlyInside(shot, cloud, 50);
    Keep("dust_storm", shot);
}

// A bug's burning spray, as its head sprays at a target in reach: the bug's own spray resource,
// its nozzle held by the test over the square (whose height map lands the droplets), pointed
// down ahead, spraying for two seconds. A second on, seen from beside the droplets and the
// flames rising from them, the spray changes the pixels of the rectangle they span, and well
// away from it the picture is the same as drawn without it.
TEST_F(EffectsPictureTest, ABugsSprayBurnsWhereItsDropletsAndFlamesAreAndNothingElse) {
    if (IsSkipped()) return;
    Matrix44 nozzle = MatrixIdentity();
    // The third row the spray's way (down and ahead along x), the fourth the nozzle.
    const float rows[4][4] = {{0, 0, -1, 0}, {0.707f, 0.707f, 0, 0}, {0.707f, -0.707f, 0, 0}, {16.0f, 2.5f, 26.0f, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) nozzle.m[r][c] = rows[r][c];
    SerialPointer<ParticleSystemFireflySpray> sprayer;
    double sprayedAt = -1.0;
    size_t liquid = 0, flames = 0;
    Shot shot;
    Rect burning;
    Play(30 * 60, [&](GameSession& session, double now) {
        if (now > 55.0 || liquid > 0) {
            session.SetFinished(true);
            return;
        }
        if (now < 2.0) return;
        if (sprayedAt < 0.0) {
            auto* spray = new ParticleSystemFireflySpray(AIBugBabyPlasma::kSprayResourceName);
            spray->SetStorageClass(GameObject::STORAGE_TRANSIENT);
            spray->m_pEmitterMatrix = &nozzle;
            spray->SetSprayTimes(now, now + 2.0);
            sprayer.Set(spray);
            sprayedAt = now;
            return;
        }
        ParticleSystemFireflySpray* spray = sprayer.Get();
        if (!spray) {
            session.SetFinished(true);
            return;
        }
        if (now < sprayedAt + 1.0) return;
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const std::vector<ParticleMoving>* kind : {&spray->GetLiquid(), &spray->GetFlames()})
            for (const ParticleMoving& p : *kind) {
                lo = {std::min(lo.x, p.m_Position.x), std::min(lo.y, p.m_Position.y), std::min(lo.z, p.m_Position.z)};
                hi = {std::max(hi.x, p.m_Position.x), std::max(hi.y, p.m_Position.y), std::max(hi.z, p.m_Position.z)};
            }
        if (spray->GetLiquid().size() < 10 || spray->GetFlames().empty()) return;
        const Vec3 centre = (lo + hi) * 0.5f;
        const float reach = std::max(2.0f, Vec3Length(hi - lo));
        shot = Take(session, centre + Vec3{0.8f, 1.2f, -2.4f} * reach, centre, {spray}, true);
        // A droplet or a flame is a billboard about its point: the largest flame is 1.2 across.
        const Vec3 grow{0.7f, 0.7f, 0.7f};
        burning = Project(shot, lo - grow, hi + grow);
        liquid = spray->GetLiquid().size();
        flames = spray->GetFlames().size();
        session.SetFinished(true);
    });
    ASSERT_GE(sprayedAt, 0.0) << "the level never started";
    ASSERT_GT(liquid, 0u) << "the spray threw no droplets, or no flames rose from them";
    ASSERT_GT(burning.Area(), 0) << "the spray lies outside the view";
    std::printf("[ spray   ] %zu droplets, %zu flames: ", liquid, flames);
    ExpectOnlyInside(shot, burning, 50);
    Keep("bug_spray", shot);
}

}  // namespace
