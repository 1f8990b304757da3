#pragma once

// The pixel formats a bitmap may be asked for: as the device has it, 1, 4, 8, 15, 16, 24 or 32
// bits per pixel, or a format of its own.
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
