// Routines the module's files share around the per-device record.
#pragma once
#include "context/model_context.h"
#include "pdev.h"

namespace vx::render {

// Makes the PDEV's model context current and checks the record; an invalid
// one sets ERROR_INVALID_PARAMETER and answers null.
PDEV* Pdev_Enter(DHPDEV dhpdev);
PDEV* Pdev_Enter(SURFOBJ* so);

// Band geometry for n bands from the band parameters and the first geometry
// copy: band size, row stride and the band table (at most 128 stripes, plus
// a whole-page entry when the device asks for one).
void Pdev_ComputeBands(PDEV* pdev, uint32_t n);
// The work area with the output buffer (once per PDEV); 0 on exhaustion.
int32_t Pdev_AllocWorkBuffers(PDEV* pdev);
void Pdev_FreeWorkBuffers(PDEV* pdev);
// The drawing surface: created, associated with the GDI device and marked
// for banding when banded; 0 (last error set) on failure.
int32_t Pdev_CreateBandSurface(PDEV* pdev);
void Pdev_DeleteBandSurface(PDEV* pdev);

// The device part of the enable: banding parameters, the DEVINFO fonts, the
// resolutions and copies from the device information, colour information.
void Pdev_SetupDevice(PDEV* pdev);
// GDIINFO and DEVINFO into the caller's buffer: zeroed, at most its size copied.
void Pdev_FillGdiInfo(PDEV* pdev, void* buffer, uint32_t size);
void Pdev_FillDevInfo(PDEV* pdev, void* buffer, uint32_t size);
// 1 when the host process is the bridge that prints for 32-bit applications.
int32_t Pdev_IsSplWow64();
// 1 when the job uses a per-page setting list of its user and an entry of
// that list prints a tab text.
int32_t Pdev_HasUserTabText(const PDEV* pdev);


// Everything a PDEV holds besides its own block and its use of the model:
// the job's lists and recording, states, fonts, palette, modules and files.
// Given back by DrvDisablePDEV, and by an enable that stops half-way.
void Pdev_ReleaseParts(PDEV* pdev);

// The renderer's model load and teardown for the module's instance table.
// The teardown leaves the model data in place while a PDEV uses them.
void Pdev_InstallModelLoader();
// The enabled PDEVs on a model: one more at each enable, one less at each
// disable.
int32_t Pdev_ModelUseCount(const ModelContext* ctx);
void Pdev_AddModelUse(ModelContext* ctx, int32_t delta);

}  // namespace vx::render
