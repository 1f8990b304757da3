// Per-layer transparency and the label and chart caches: devices a pass switches to for a while
// and composes onto the ghost (or the target bitmap) afterwards.

#include "gis/viewer/GisViewer.h"

#include "gis/render/GisGdi.h"

namespace {

// The handle for nothing to compose: transparency 100 with addition 0 gives 100 + 256 * 0 = 100.
constexpr int32_t OpaqueHandle = 100;

} // namespace

int32_t TGIS_Viewer::LockTransparent(int32_t _transparency, int32_t _addition)
{
  // Packs both values into one number: transparency 50 with addition 1 gives 306. The caller hands
  // the result to UnlockTransparent, which compares it with OpaqueHandle and does not unpack it.
  const int32_t handle = _transparency + 256 * _addition;
  if (handle == OpaqueHandle)
    return OpaqueHandle;
  // Elsewhere (a window, a device context) there is no picture to compose over: drawn opaque.
  if (FDevice != gisDeviceGhost && FDevice != gisDeviceBitmap)
    return OpaqueHandle;
  TGIS_GDI *covered = GetCanvas();
  if (!covered || !FDeviceTransparent)
    return OpaqueHandle;
  // Kept for UnlockTransparent, which finds the covered picture and the device to return to by it.
  // There is one such field, so it describes a single lock at a time.
  FDeviceNonTransparent = FDevice;
  FDevice = gisDeviceTransparent;
  FDeviceTransparent->LockTransparent(covered, _transparency, _addition, FColor);
  return handle;
}

void TGIS_Viewer::UnlockTransparent(int32_t _handle)
{
  if (_handle == OpaqueHandle || FDevice != gisDeviceTransparent)
    return;
  // FDevice is the transparent device at this point, so the picture to compose onto is chosen from
  // the device saved by LockTransparent.
  TGIS_GDI *covered = FDeviceNonTransparent == gisDeviceBitmap ? FDeviceBitmap.get() : FDeviceGhost.get();
  FDeviceTransparent->UnlockTransparent(covered);
  FDevice = FDeviceNonTransparent;
}

int32_t TGIS_Viewer::PrepareCache()
{
  if (FDevice != gisDeviceGhost && FDevice != gisDeviceBitmap)
    return 0;
  // Passes painted through tiles use no label or chart cache. The 0 returned makes the matching
  // PostCache do nothing.
  if (FDeviceOld == gisDeviceDC || FDeviceOld == gisDeviceBigImage)
    return 0;
  TGIS_GDI *base = GetCanvas();
  if (!base || !FDeviceGhostLabel || !FDeviceGhostChart)
    return 0;
  FDeviceGhostChart->PrepareCache(base);
  FDeviceGhostLabel->PrepareCache(base);
  return 1;
}

void TGIS_Viewer::PostCache(int32_t _handle)
{
  if (_handle == 0)
    return;
  TGIS_GDI *base = CacheBaseCanvas();
  // Labels lie over charts.
  FDeviceGhostChart->PostCache(base);
  FDeviceGhostLabel->PostCache(base);
}

namespace {

bool CoversCacheBase(TGIS_Device _device, TGIS_Device _nonTransparent)
{
  // Inside a transparent layer, the device underneath decides whether labels and charts can go to
  // their caches.
  if (_device == gisDeviceTransparent)
    return _nonTransparent == gisDeviceGhost || _nonTransparent == gisDeviceBitmap;
  return _device == gisDeviceGhost || _device == gisDeviceBitmap;
}

} // namespace

TGIS_Device TGIS_Viewer::LockCacheLabel()
{
  // The previous device is returned whether or not the switch happens, so the caller can pass it
  // to UnlockCache in either case.
  const TGIS_Device previous = FDevice;
  if (!CoversCacheBase(FDevice, FDeviceNonTransparent) || !FDeviceGhostLabel)
    return previous;
  TGIS_GDI *base = CacheBaseCanvas();
  FDevice = gisDeviceGhostLabel;
  FDeviceGhostLabel->LockCache(base);
  return previous;
}

TGIS_Device TGIS_Viewer::LockCacheChart()
{
  const TGIS_Device previous = FDevice;
  if (!CoversCacheBase(FDevice, FDeviceNonTransparent) || !FDeviceGhostChart)
    return previous;
  TGIS_GDI *base = CacheBaseCanvas();
  FDevice = gisDeviceGhostChart;
  FDeviceGhostChart->LockCache(base);
  return previous;
}

void TGIS_Viewer::UnlockCache(TGIS_Device _device)
{
  if (FDevice != gisDeviceUnknown)
    FDevice = _device;
}
