// The frame pipelines offered to the pipeline manager when it is made, in the order that gives
// them their indices: shader model 1 (0), 1.5 (1), 2 (2), each only when the adapter runs it.
#pragma once

class RenPipelineManager;

// Offers the pipelines to the manager (what SetPipelineOffer installs).
void OfferFramePipelines(RenPipelineManager& manager);
// Installs the offer; the application calls it before the first frame.
void InstallFramePipelines();
