/*
 * Runs script actions on what the player sees and hears: viewpoint, camera shake and speed, screen
 * fades, chat scripts, conversations and the speech bank switch. Settings live in fields and are
 * mirrored in named variables, with units converted on the way where the two sides differ. Execute
 * looks up the view, session or object it needs at that moment, so nothing found earlier is relied
 * on. The fade takes the longest path, because it keeps a rate but shows a duration, and RateOf
 * and GetDuration have to agree on how one becomes the other.
 */
#include "ai/actions/AIActionsView.h"

#include <cmath>

#include "ai/AICamera.h"
#include "ai/AIEntity.h"
#include "ai/actions/AIActionProperties.h"
#include "ai/humans/AIConversation.h"
#include "audio/ResourceSpeechBank.h"
#include "core/PQVariableAbstractRef.h"
#include "core/BoundVariable.h"
#include "game/ChatScript.h"
#include "game/GameSession.h"
#include "models/CameraShake.h"
#include "render/post/ViewScreenEffect.h"
#include "render/scene/View.h"

namespace {

const char* const kViewEnable = "Enable";
const char* const kLength = "Length";
const char* const kViewAngle = "Angle";
const char* const kFrequency = "Frequency";
// The order matters: index 0, 1 and 2 go with x, y and z in the three axis helpers, so Pitch is x,
// Heading is y and Roll is z.
const char* const kAxes[3] = {"Pitch", "Heading", "Roll"};
const char* const kRandom = "Random";
const char* const kJolt = "Jolt";
const char* const kFadeIn = "FadeIn";
const char* const kFadeOut = "FadeOut";
const char* const kViewSpeed = "Speed";
const char* const kActive = "Active";
const char* const kStartColour = "StartColour";
const char* const kEndColour = "EndColour";
const char* const kDuration = "Duration";
const char* const kDelta = "Delta";
const char* const kBlur = "Blur";
const char* const kFadeBackToStart = "FadeBackToStart";
const char* const kHoldDuration = "HoldDuration";

// A set of three floats, one per axis, each the field times the scale.
PQVariableSet* MakeAxes(const char* name, const Vec3& values, float scale) {
    // The new set is handed to the caller, which adds it to the action's own variable set.
    auto* axes = new PQVariableSet(name);
    const float members[3] = {values.x, values.y, values.z};
    for (int i = 0; i < 3; ++i) axes->Add(new PQVariableTemplate<float>(kAxes[i], members[i] * scale));
    return axes;
}

// An axis that is absent leaves its component alone, so a set naming only Heading changes y and
// keeps x and z. The scale turns shown units into kept ones: 180 degrees times kDegreesToRadians
// is stored as about 3.14.
void ReadAxes(const PQVariableSet* set, const char* name, Vec3& values, float scale) {
    const PQVariableSet* axes = set ? set->FindAs<PQVariableSet>(name) : nullptr;
    if (!axes) return;
    float* members[3] = {&values.x, &values.y, &values.z};
    for (int i = 0; i < 3; ++i)
        if (auto* member = axes->FindAs<PQVariableTemplate<float>>(kAxes[i])) *members[i] = member->Get() * scale;
}

// Takes the scale opposite to the one for reading, so that a value read and written again comes
// back the same but for rounding. It updates axes that exist and adds none.
void WriteAxes(const PQVariableSet* set, const char* name, const Vec3& values, float scale) {
    const PQVariableSet* axes = set ? set->FindAs<PQVariableSet>(name) : nullptr;
    if (!axes) return;
    const float members[3] = {values.x, values.y, values.z};
    for (int i = 0; i < 3; ++i)
        if (auto* member = axes->FindAs<PQVariableTemplate<float>>(kAxes[i])) member->SetValue(members[i] * scale);
}

// Without a session the time is 0.0, which still gives callers a usable start for a time span.
double SessionTime() {
    GameSession* session = GameSession::GetCurrent();
    return session ? session->GetClock().GetGameTime() : 0.0;
}

}  // namespace

using actionprops::ReadInto;
using actionprops::WriteFrom;

// ---- AIA_SetAsViewpoint -----------------------------------------------------------------------

AIEntity* AIA_SetAsViewpoint::GetEntity() const {
    // No triggerer is passed, so an empty reference does not fall back to the object that ran the
    // action.
    return ResolveTarget<AIEntity>(GetTarget(), nullptr);
}

// Entity and session are both checked before anything changes; otherwise the player's view could
// be switched off with no new owner for the viewport.
void AIA_SetAsViewpoint::Execute(Abstract*) {
    AIEntity* entity = GetEntity();
    GameSession* session = GameSession::GetCurrent();
    if (!entity || !session) return;
    session->SetPlayerView(false);
    session->SetMasterViewportOwner(entity);
}

// ---- Actions on one bound object --------------------------------------------------------------

void AIActionOnBoundObject::DeclareVariables() {
    AIAction::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(m_Property));
}

// With a set but no such reference in it the object becomes null, while with no set at all the
// earlier object is kept.
void AIActionOnBoundObject::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    auto* reference = set->FindAs<PQVariableAbstractRef>(m_Property);
    m_Object = reference ? reference->GetTargetAs<Abstract>() : nullptr;
}

void AIActionOnBoundObject::WriteVariables() {
    AIAction::WriteVariables();
    // The kept pointer may have outlived its object, so it goes through the registry first and
    // only what is found live reaches the reference.
    if (auto* reference = GetVariableSet()->FindAs<PQVariableAbstractRef>(m_Property))
        reference->Set(ObjectRegistry::Instance().FindLive(m_Object), true);
}

// ---- AIA_ChatScriptStart, AIA_QueueSpeech -----------------------------------------------------

ChatScript* AIActionChatScriptStarter::GetScript() const {
    return GetObjectAs<ChatScript>();
}

void AIActionChatScriptStarter::Execute(Abstract*) {
    if (ChatScript* script = GetScript()) script->Start();
}

// ---- Conversations and speech banks -----------------------------------------------------------

void AIActionConversation::ReadVariables() {
    AIActionOnBoundObject::ReadVariables();
    // The class is chosen after the base has read the object, since it depends on the new pointer.
    // Without a variable set nothing was read, and the class is left alone.
    if (FindVariableSet()) SetStorageClass(GetObjectPointer() ? STORAGE_STATIC_REREAD : STORAGE_STATIC_KEPT);
}

AIConversation* AIActionConversation::GetConversation() const {
    return GetObjectAs<AIConversation>();
}

void AIA_Conversation_Start::Execute(Abstract*) {
    if (AIConversation* conversation = GetConversation()) conversation->Start();
}

void AIA_Conversation_Stop::Execute(Abstract*) {
    if (AIConversation* conversation = GetConversation()) conversation->Stop();
}

void AIA_EnableSpeechBank::DeclareVariables() {
    AIAction::DeclareVariables();
    GetVariableSet()->Add(new PQVariableBool(kViewEnable, m_Enable));
}

void AIA_EnableSpeechBank::ReadVariables() {
    AIAction::ReadVariables();
    ReadInto(FindVariableSet(), kViewEnable, m_Enable);
}

void AIA_EnableSpeechBank::WriteVariables() {
    AIAction::WriteVariables();
    WriteFrom(GetVariableSet(), kViewEnable, m_Enable);
}

// The switch is static and belongs to no single bank, so the action needs no object reference and
// the last run decides.
void AIA_EnableSpeechBank::Execute(Abstract*) {
    ResourceSpeechBank::SetSpeechBanksEnabled(m_Enable);
}

// ---- AIA_CameraShake --------------------------------------------------------------------------

AIA_CameraShake::AIA_CameraShake() {
    // The shake refers to no object, so its class is settled here once and reading does not change
    // it.
    SetStorageClass(STORAGE_STATIC_KEPT);
}

// Angles are kept in radians and shown in degrees, so they are scaled when declared and written
// and scaled back when read. Frequencies use a scale of 1 and are the same on both sides.
void AIA_CameraShake::DeclareVariables() {
    AIAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableTemplate<float>(kLength, m_Length));
    set->Add(MakeAxes(kViewAngle, m_Angles, kRadiansToDegrees));
    set->Add(MakeAxes(kFrequency, m_Frequencies, 1.0f));
    set->Add(new PQVariableBool(kRandom, m_Random));
    set->Add(new PQVariableBool(kJolt, m_Jolt));
    set->Add(new PQVariableBool(kFadeIn, m_FadeIn));
    set->Add(new PQVariableBool(kFadeOut, m_FadeOut));
}

void AIA_CameraShake::ReadVariables() {
    AIAction::ReadVariables();
    const PQVariableSet* set = FindVariableSet();
    ReadInto(set, kLength, m_Length);
    ReadAxes(set, kViewAngle, m_Angles, kDegreesToRadians);
    ReadAxes(set, kFrequency, m_Frequencies, 1.0f);
    ReadInto(set, kRandom, m_Random);
    ReadInto(set, kJolt, m_Jolt);
    ReadInto(set, kFadeIn, m_FadeIn);
    ReadInto(set, kFadeOut, m_FadeOut);
}

void AIA_CameraShake::WriteVariables() {
    AIAction::WriteVariables();
    const PQVariableSet* set = GetVariableSet();
    WriteFrom(set, kLength, m_Length);
    WriteAxes(set, kViewAngle, m_Angles, kRadiansToDegrees);
    WriteAxes(set, kFrequency, m_Frequencies, 1.0f);
    WriteFrom(set, kRandom, m_Random);
    WriteFrom(set, kJolt, m_Jolt);
    WriteFrom(set, kFadeIn, m_FadeIn);
    WriteFrom(set, kFadeOut, m_FadeOut);
}

void AIA_CameraShake::Execute(Abstract*) {
    if (!View::Current()) return;
    // The time is taken once so that start and end share it: at 12.0 with a length of 0.5 the
    // shake runs from 12.0 to 12.5.
    const double now = SessionTime();
    // The current camera takes the shaker and owns it; without one there is no shake.
    CameraShakerRotate::Start(now, now + double(m_Length), m_Angles, m_Frequencies, m_Random, m_Jolt, m_FadeIn,
                              m_FadeOut);
}

// ---- AIA_Camera_SetSpeed ----------------------------------------------------------------------

void AIA_Camera_SetSpeed::DeclareVariables() {
    AIActionOnTarget::DeclareVariables();
    AddBoundVariable(GetVariableSet(), kViewSpeed, &m_Speed);
}

// Unlike the viewpoint action, an empty target here means the triggerer, which has to be an
// AICamera for the speed to be set.
void AIA_Camera_SetSpeed::Execute(Abstract* triggerer) {
    if (auto* camera = ResolveTarget<AICamera>(GetTarget(), triggerer, eTargetFallback::Triggerer))
        camera->SetMovementSpeed(m_Speed);
}

// ---- AIA_SetViewFade --------------------------------------------------------------------------

AIA_SetViewFade::AIA_SetViewFade() {
    SetStorageClass(STORAGE_STATIC_KEPT);
}

// Keeps m_Rate fit to divide by. Zero, negative numbers and NaN all fail the comparison with 0,
// which is why it is written as a negation; a positive rate so small that the division overflows
// is caught by the second test. Each of these becomes kDefaultRate.
float AIA_SetViewFade::RateOf(float rate) {
    if (std::isinf(rate) && rate > 0.0f) return rate;  // a fade of no length
    if (!(rate > 0.0f) || !std::isfinite(kBaseDuration / rate)) return kDefaultRate;
    return rate;
}

float AIA_SetViewFade::GetDuration() const {
    return kBaseDuration / m_Rate;  // the rate is positive: finite, or 0 for an infinite rate
}

void AIA_SetViewFade::DeclareVariables() {
    AIAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // Older levels name the rate as "Delta": the set keeps what the text names, so that reading
    // finds it.
    set->SetAcceptsNewMembers(true);
    set->Add(new PQVariableBool(kActive, m_Active));
    set->Add(new PQVariableColour(kStartColour, PQColour(m_StartColour)));
    set->Add(new PQVariableColour(kEndColour, PQColour(m_EndColour)));
    set->Add(new PQVariableTemplate<float>(kDuration, GetDuration()));
    set->Add(new PQVariableTemplate<float>(kBlur, m_Blur));
    // These two are bound to their fields, so neither the read nor the write override mentions
    // them.
    AddBoundVariable(set, kFadeBackToStart, &m_FadeBackToStart);
    AddBoundVariable(set, kHoldDuration, &m_HoldDuration);
}

// The rate has two possible sources, and Delta wins over Duration when both are there. Whichever
// is used passes through RateOf, and Duration is then set from the result, so a refused value
// shows up as the default duration.
void AIA_SetViewFade::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    ReadInto(set, kActive, m_Active);
    if (auto* start = set->FindAs<PQVariableColour>(kStartColour)) m_StartColour = uint32_t(start->Get());
    if (auto* end = set->FindAs<PQVariableColour>(kEndColour)) m_EndColour = uint32_t(end->Get());
    ReadInto(set, kBlur, m_Blur);
    auto* duration = set->FindAs<PQVariableTemplate<float>>(kDuration);
    if (PQVariable* delta = set->Find(kDelta)) {
        // Older levels kept the rate; a rate of 0 or below would make the fade endless.
        float rate = 0.0f;
        // The member is read through its text, so it does not matter which variable type holds it.
        // Text that is no number ends as 0, which RateOf replaces with kDefaultRate.
        if (!pqtext::Parse(delta->ToString(), rate)) rate = 0.0f;
        m_Rate = RateOf(rate);
        // Once converted, Delta has to go: if it stayed, the next read would find it again and
        // override any later change to Duration.
        set->RemoveByName(kDelta);
    } else if (duration) {
        // A duration twice kBaseDuration gives a rate of 0.5. A duration of 0 divides to an
        // infinite rate, which RateOf keeps and GetDuration turns back into 0; a negative one
        // gives a negative rate and so the default.
        m_Rate = RateOf(kBaseDuration / duration->Get());
    }
    // The property shows the rate as it is kept.
    if (duration) duration->SetValue(GetDuration());
}

// Duration is computed from the rate again, and Delta is never written, so a converted fade is
// stored by its duration alone.
void AIA_SetViewFade::WriteVariables() {
    AIAction::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    WriteFrom(set, kActive, m_Active);
    if (auto* start = set->FindAs<PQVariableColour>(kStartColour)) start->SetValue(PQColour(m_StartColour));
    if (auto* end = set->FindAs<PQVariableColour>(kEndColour)) end->SetValue(PQColour(m_EndColour));
    WriteFrom(set, kDuration, GetDuration());
    WriteFrom(set, kBlur, m_Blur);
}

// An active action replaces the view's effect with a new one; an inactive one only switches off
// the effect already there.
void AIA_SetViewFade::Execute(Abstract*) {
    View* view = View::Current();
    if (!view) return;
    if (m_Active) {
        // The effect is set up completely before the view receives it, and from then on the view
        // owns it, so it is not deleted here.
        auto* effect = new ViewScreenEffect;
        effect->Init(m_StartColour, m_EndColour, m_Rate, true, m_Blur, m_FadeBackToStart, m_HoldDuration);
        view->SetScreenEffect(effect);  // the view's last effect is shut down and deleted
        return;
    }
    // The cast gives null when the view has no effect or one of another class, and such an effect
    // is left running.
    if (auto* effect = dynamic_cast<ViewScreenEffect*>(view->GetScreenEffect())) effect->SetActive(false);
}
