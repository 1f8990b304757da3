#pragma once

class TStringList;

// The process-wide Name=Value switches that kernel classes read ("TGIS_LayerSHP.SafeFieldName",
// "TGIS_LayerWMS.MaxWidth", ...). The system never writes it, so every reader gets its built-in
// default unless an application sets a switch; set switches before worker threads read them,
// the list itself is not locked.
TStringList &GisGlobalOptions();
