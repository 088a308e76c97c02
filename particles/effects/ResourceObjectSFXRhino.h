// The effect resources of the bugs whose bodies show one material per region: "MaterialHead",
// "MaterialRear" and "MaterialBody" (every other hit). The rhino's is read at each hit; the
// tanker's and the baby tanker's are loaded, read and written back so that their scripts load.
#pragma once

#include "particles/effects/EffectBugResource.h"

#define TOLVENAR_REGION_BUG_SFX(Kind)                                                  \
    class ResourceObjectSFX##Kind : public ResourceObject {                            \
        PQ_DECLARE_CLASS(ResourceObjectSFX##Kind)                                      \
        EFFECT_BUG_RESOURCE(ResourceObjectSFX##Kind)                                   \
        enum Region : int { REGION_HEAD = 0, REGION_REAR, REGION_BODY, REGION_COUNT }; \
    };

TOLVENAR_REGION_BUG_SFX(Rhino)
TOLVENAR_REGION_BUG_SFX(Tanker)
TOLVENAR_REGION_BUG_SFX(TankerBaby)

#undef TOLVENAR_REGION_BUG_SFX
