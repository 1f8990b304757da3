#pragma once

class TGIS_LayerVector;

// Switches in, by one rename, the name map of the layer (its FLD side file) giving the fields
// whose stored names differ from their current ones their current names; over an older map also
// one with no names. With keepOtherColumns it keeps the older map's names of stored names that
// none of the fields has: a store whose new columns are still to be committed is then read with
// its current names, committed or not.
void GisSwitchFieldNameMap(TGIS_LayerVector &layer, bool keepOtherColumns);
