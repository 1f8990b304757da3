#pragma once

// Registers the export's file writers by extension: images ".bmp", ".png" and ".jpg", grids
// ".flt" and ".grd" (letter case ignored).
void RegisterRasterExportWriters();
