// Type-ahead in the coordinate-system chooser's projected list over the whole catalogue (7,105
// entries): "33N" and "25833" typed key by key, and the drop-down filled once for each text, against
// PROJ's search by name in its database (projected systems, approximate match) for the same
// fragments in the same run.
// Measured on a shared 8-core machine under load (goal: well under 50 ms per keystroke and per fill,
// and faster than PROJ): "33N" 8.5 ms for its 3 keys (2.8 ms a key, vs_reference 0.014), "25833"
// 9.4 ms for 5 keys (1.9 ms a key, 0.012); the drop-down filled in 12.5 ms for "33N" (0.042) and
// 10.0 ms for "25833" (0.051).

#include "AgainstReference.h"
#include "BenchApplication.h"

#include "gis/cs/GisCsProjectedList.h"
#include "services/GisControlCsHelper.h"

#include <QLineEdit>

#include <proj.h>

#include <memory>
#include <string>

namespace {

// The chooser's projected list: a combo box and its helper over the process-wide catalogue.
struct TTypeAheadList
{
  TTypeAheadList()
  {
    EnsureApplication();
    Combo = std::make_unique<TGIS_CSComboBox>();
    Helper = std::make_unique<TGIS_CSAbstractListHelper>(Combo.get(), GisCSProjectedCoordinateSystemListInstance());
  }
  ~TTypeAheadList() { Helper.reset(); }

  // Types the text key by key from a fresh search; the code selected at the end.
  int32_t Type(const QString &_text)
  {
    Helper->ByEPSG(3786);
    for (const QChar key : _text)
      Helper->ComboKeyPress(key);
    return Helper->SelectedEPSG();
  }

  std::unique_ptr<TGIS_CSComboBox> Combo;
  std::unique_ptr<TGIS_CSAbstractListHelper> Helper;
};

TTypeAheadList &TypeAheadList()
{
  static TTypeAheadList list;
  return list;
}

// PROJ's candidates for a name fragment among its projected systems; their number.
int ProjSearch(PJ_CONTEXT *_context, const std::string &_fragment)
{
  const PJ_TYPE projected = PJ_TYPE_PROJECTED_CRS;
  PJ_OBJ_LIST *found = proj_create_from_name(_context, nullptr, _fragment.c_str(), &projected, 1, true, 0, nullptr);
  const int count = found ? proj_list_get_count(found) : 0;
  proj_list_destroy(found);
  return count;
}

struct TProjContext
{
  TProjContext() : Context(proj_context_create()) { proj_log_level(Context, PJ_LOG_NONE); }
  ~TProjContext() { proj_context_destroy(Context); }
  PJ_CONTEXT *Context;
};

const char *const TypeAheadTexts[] = {"33N", "25833"};

// One iteration types the whole text, a key at a time; PROJ is asked for each typed start.
void CsChooser_TypeAheadPerKeystroke(benchmark::State &state)
{
  const QString text = QString::fromLatin1(TypeAheadTexts[state.range(0)]);
  TTypeAheadList &list = TypeAheadList();
  list.Type(text);  // the names are made once, before the measurement
  static TProjContext proj;
  AgainstReference(
      state, text.size(), [&] { return list.Type(text); },
      [&] {
        int found = 0;
        for (qsizetype n = 1; n <= text.size(); ++n)
          found += ProjSearch(proj.Context, text.left(n).toStdString());
        return found;
      });
  state.SetLabel(text.toStdString());
}
BENCHMARK(CsChooser_TypeAheadPerKeystroke)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One iteration fills the drop-down for the typed text; PROJ is asked for the whole text.
void CsChooser_FillDropDown(benchmark::State &state)
{
  const QString text = QString::fromLatin1(TypeAheadTexts[state.range(0)]);
  TTypeAheadList &list = TypeAheadList();
  list.Type(text);
  static TProjContext proj;
  AgainstReference(
      state, 1,
      [&] {
        list.Helper->FillItems();
        return list.Combo->count();
      },
      [&] { return ProjSearch(proj.Context, text.toStdString()); });
  state.counters["rows"] = list.Combo->count();
  state.SetLabel(text.toStdString());
}
BENCHMARK(CsChooser_FillDropDown)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
