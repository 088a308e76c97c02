/*
 * Registers a callback that allocates three pipelines and passes each to the manager; reordering
 * the AddPipeline calls would therefore renumber the pipelines.
 */
#include "render/pipelines/frame/FramePipelines.h"

#include "render/pipelines/RenPipelineManager.h"
#include "render/pipelines/frame/RenPipelineSM15.h"
#include "render/pipelines/frame/RenPipelineSM1Old.h"
#include "render/pipelines/frame/RenPipelineSM2.h"

void OfferFramePipelines(RenPipelineManager& manager) {
    manager.AddPipeline(new RenPipelineSM1Old);
    manager.AddPipeline(new RenPipelineSM15);
    manager.AddPipeline(new RenPipelineSM2);
}

void InstallFramePipelines() { RenPipelineManager::SetPipelineOffer(&OfferFramePipelines); }
