// AIHandGrenadeFirstPerson: the hand grenade the player holds before the camera while priming and
// throwing it. The player makes one at its start, gives it itself (SetOwner), copies its view
// matrix into the grenade's matrix every frame and tells it every frame whether the grenade
// action and any other action are held (SetInput); when a throw is wanted (a hand grenade in
// reserve, the action newly pressed, the grenade inactive) and the weapon in hand is away, the
// player activates its processing. The grenade then runs its sequence and switches itself off:
// a quick tap throws with the whole fuse; a release during the countdown throws with the fuse
// that is left, less the wind-up; a release while primed throws with none; holding on past the
// primed time, or any other action while counting or primed, puts it away unthrown.
//
// Its model carries two glow strips: the digit strip (five frames 0.2 apart, brightness from
// the effect resource) and the mouth strip, which follows the spoken countdown.
#pragma once

#include <cstdint>

#include "core/LivePointer.h"
#include "game/objects/Processable.h"
#include "models/AnimationBlendSet.h"
#include "models/WorldObjectModel.h"
#include "player/weapons/ProjectileSound.h"
#include "resources/ResourcePtr.h"

class AIEntity;
class AIMissileHandGrenade;
class AIWeaponHolder;
class Animation;
class RenShaderGlow;
class ResourceObjectSFXHandGrenade;

class AIHandGrenadeFirstPerson : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(AIHandGrenadeFirstPerson)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIHandGrenadeFirstPerson";
    static constexpr const char* kModelName = "AIModel_HandGrenade_1st";
    // The modes; each but 0 plays its set.
    enum Mode : int32_t {
        MODE_NONE = 0,
        MODE_ONSCREEN = 1,
        MODE_COUNTDOWN = 2,
        MODE_HOLDPRIMED = 3,
        MODE_DEACTIVATED = 4,
        MODE_OFFSCREEN = 5,
        MODE_PRETHROW = 6,
        MODE_THROW = 7,
        MODE_COUNT = 8,
    };
    // "OnScreen", "CountDown", "HoldPrimed", "Deactivated", "OffScreen", "PreThrow", "Throw".
    static const char* GetModeSetName(int mode);

    // The grenade's tuning ("TDS_handGrenade", "FirstPerson"), read by the first instance.
    struct Tuning {
        double countdownTime = 5.0;
        double stayPrimedTime = 3.0;
        float launchVelUp = 5.0f;
        float launchVelFore = 15.0f;
    };
    static const Tuning& GetTuning();

    // Storage class 2, process group 2, inactive and invisible; the glows set to "BrightnessOff".
    AIHandGrenadeFirstPerson();
    ~AIHandGrenadeFirstPerson() override;

    // The player that holds it (its reserve gives the grenades; kept only while it lives).
    void SetOwner(AIWeaponHolder* owner);
    AIEntity* GetOwner() const;
    // The frame's input; cleared at the end of each update.
    void SetInput(bool grenadeHeld, bool deactivate) {
        m_bGrenade = grenadeHeld;
        m_bDeactivate = deactivate;
    }
    // The held grenade has no collision shape.
    void BuildCollidables() override {}
    void Process() override;
    // The throw: a hand grenade from (-0.25, 0, 0) of the matrix, thrown forward and up by how
    // upright the view is, with the fuse left (never below 0); one hand grenade spent.
    void Throw();

    // "QUICKSAVE_AIHandGrenadeFirstPerson": "m_pOwner", "m_Mode", "m_pAnim", "m_ModeStartTime",
    // "m_ModeEndTime", "m_CountDownTime", "m_bGrenade", "m_bDeactivate", "m_MouthTime".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The glow strips: the first glow of the model and the last further one (either may be
    // missing: a model short of glows shows less, nothing else changes).
    void SetGlows(RenShaderGlow* digit, RenShaderGlow* mouth);
    RenShaderGlow* GetDigitGlow() const { return m_DigitGlow; }
    RenShaderGlow* GetMouthGlow() const { return m_MouthGlow; }

    int32_t GetMode() const { return m_Mode; }
    double GetModeStartTime() const { return m_ModeStartTime; }
    double GetModeEndTime() const { return m_ModeEndTime; }
    double GetCountDownTime() const { return m_CountDownTime; }
    float GetMouthTime() const { return m_MouthTime; }
    Animation* GetCurrentAnim() const { return m_pAnim; }
    ProjectileSound& GetInHandSound() { return m_InHandSound; }
    // The grenade of the last throw while it lives.
    AIMissileHandGrenade* GetLastThrown() const { return m_LastThrown.Get(); }
    // The set's variants: the model's, or those a test gives.
    static void SetModeAnimations(int mode, std::vector<Animation*> variants);

private:
    void Enter(int32_t mode, double at);
    void Pose(double time);
    void Finish(bool stopSound);
    void BindGlows();

    LivePointer<AIEntity> m_Owner;
    AIWeaponHolder* m_Holder = nullptr;  // read only while m_Owner lives
    int32_t m_Mode = MODE_NONE;
    Animation* m_pAnim = nullptr;
    double m_ModeStartTime = -0.001;
    double m_ModeEndTime = -0.001;
    double m_CountDownTime = 5.0;
    bool m_bGrenade = false;
    bool m_bDeactivate = false;
    float m_MouthTime = 0.0f;
    RenShaderGlow* m_DigitGlow = nullptr;
    RenShaderGlow* m_MouthGlow = nullptr;
    ProjectileSound m_InHandSound;
    LivePointer<AIMissileHandGrenade> m_LastThrown;
    AnimationBlendSet m_Pose;
    PQVariableSet* m_QuickSave = nullptr;
};
