/*
 * Fills an ammunition pickup from script properties. DeclareVariables ties one integer variable to
 * each type's slot in m_Amounts, so Store and Fetch move the amounts, while the model reference is
 * carried by hand in ReadVariables and WriteVariables. Both look the model up in the declared set
 * and skip it when it is absent.
 */
#include "player/ResourceAmmoPickup.h"

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"

PQ_REGISTER_BUILDER(ResourceAmmoPickup, 1);

namespace {

const char* const kModel = "Model";
const char* const kPickupAmount = "PickupAmount";

}  // namespace

ResourceAmmoPickup::ResourceAmmoPickup() {
    m_KeyName = InternedName("ResourceAmmoPickup");
    // Loaded once its properties are read; a count taken before that is not a failure.
    m_bLoadsNothing = true;
    SetPackageByName("global_aiammopickup");
}

void ResourceAmmoPickup::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kModel));
    auto* amounts = new PQVariableSet(kPickupAmount);
    set->Add(amounts);
    // AIAT_NONE gets no variable, so its slot in m_Amounts stays 0.
    for (int type = AIAT_BULLET; type < AIAT_NUM; ++type) {
        auto* amount = new PQVariableInt(EnumTableOf<eAIAmmoType>().GetText(type));
        amount->Bind(&m_Amounts[size_t(type)]);
        amounts->Add(amount);
    }
    // An amount a script leaves out keeps the constructor's 0.
    WriteVariables();
}

void ResourceAmmoPickup::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->Store();
    if (auto* model = set->FindAs<PQVariableAbstractRef>(kModel)) m_Model.SetByName(model->ToString());
    m_bPropertiesRead = true;
    m_bLoaded = true;
}

void ResourceAmmoPickup::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    if (auto* model = set->FindAs<PQVariableAbstractRef>(kModel)) {
        // A live model is shown as an object; otherwise the name still waited for is written back,
        // so it survives a write made before the model exists.
        if (ResourceObject* held = m_Model.Get())
            model->Set(held, true);
        else if (!m_Model.ToString().empty())
            model->FromString(m_Model.ToString(), true);
    }
}

int32_t ResourceAmmoPickup::GetPickupAmount(int type) const {
    // Both bounds are tested before indexing, so a negative type or AIAT_NUM itself gives 0.
    return type > AIAT_NONE && type < AIAT_NUM ? m_Amounts[size_t(type)] : 0;
}
