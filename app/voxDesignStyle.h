#pragma once

// The look of the splash and about window: the new style, the old one, or the new one where the
// desktop can show it (dsAuto). Also read from the project document's settings by its identifier.
enum TDesignStyle { dsUnknown, dsNew, dsOld, dsAuto };
