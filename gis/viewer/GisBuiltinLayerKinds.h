#pragma once

// The registrations of the system's own layer kinds, one call each, in one place: run once by
// RegisterBuiltinLayerKinds (GisLayerRegistry.h).
void RegisterBuiltinLayerKindsList();
