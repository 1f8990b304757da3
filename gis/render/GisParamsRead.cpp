/*
 * Collects readers for INI keys while a bracket is open and applies them together when the
 * outermost bracket closes. GisParamsReadBegin and GisParamsReadEnd count the nesting in the INI
 * object, which also holds the shared collection; TGIS_ParamsReadScope wraps them and drops the
 * readers if it is left without Close. A reader turns stored text into a value and passes it to a
 * setter. TGIS_ParamsKeys sits on top, registering a reader or writing the value depending on its
 * mode.
 */
#include "gis/render/GisParamsRead.h"

#include "gis/core/GisBitmap.h"
#include "gis/viewer/GisIni.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/render/GisParamsBase.h"
#include "platform/rtl/SysUtils.h"

#include <utility>

namespace {

// Text that ReadRawValue returns for a key to be skipped. The comparison is exact and
// case-sensitive, and a match means the setter is not called at all.
const QString kNil = QStringLiteral("nil");

// The readers of one read under way, in the order they were added; a key added again replaces
// its reader in place.
class T_readCollection : public TGIS_Object
{
public:
  void Add(const QString &key, std::unique_ptr<T_read> reader)
  {
    // Keys are matched without regard to case. Adding "LABEL.WIDTH" after "Label.Width" replaces
    // the reader but keeps the first spelling and its place in the order.
    const QString upper = UpperCase(key);
    for (auto &entry : readers) {
      if (entry.upper == upper) {
        entry.reader = std::move(reader);
        return;
      }
    }
    readers.push_back({key, upper, std::move(reader)});
  }

  // Each reader whose key the current section holds gets the key's stored text.
  void Apply(TGIS_Ini &ini) const
  {
    for (const auto &entry : readers) {
      QString value = ini.ReadRawValue(entry.key);
      if (value == kNil)
        continue;
      // A path is made absolute just when it has a file extension; text without one reaches the
      // reader as stored.
      if (entry.reader->ReadsPath() && !GisExtractFileExt(value).isEmpty())
        value = ini.GetAbsolutePath(value);
      entry.reader->Read(entry.key, value);
    }
  }

private:
  struct TEntry
  {
    QString key;
    QString upper;
    std::unique_ptr<T_read> reader;
  };
  std::vector<TEntry> readers;
};

}  // namespace

// Readers --------------------------------------------------------------------------------------------

void T_readString::Read(const QString &, const QString &value)
{
  // Empty stored text passes an empty string to the setter and not the default, so a value can be
  // blanked from the INI.
  fn(value.isEmpty() ? QString() : ParseParamString(value, def));
}

void T_readSymbol::Read(const QString &, const QString &value)
{
  fn(ParseParamSymbol(value, def));
}

void T_readBitmapSafe::Read(const QString &, const QString &value)
{
  // An empty value removes the picture, whereas one that fails to load leaves the setter uncalled.
  if (value.isEmpty()) {
    fn(nullptr);
    return;
  }
  // Without a default, a picture that does not load comes back as none: keep the present one.
  std::unique_ptr<TGIS_Bitmap> bitmap = ParseParamBitmap(value, nullptr);
  // The bitmap is freed when this method returns, so the pointer is good just for the duration of
  // the call.
  if (bitmap)
    fn(bitmap.get());
}

void T_readField::Read(const QString &name, const QString &)
{
  // Undoes the suffix added by TGIS_ParamsKeys::Field: "Label.PositionEx.Field" becomes
  // "Label.PositionEx". The stored text is ignored because ReadFromIni gets the INI and the bare
  // key.
  const QString suffix = QStringLiteral(".Field");
  const QString key = name.endsWith(suffix, Qt::CaseInsensitive) ? name.left(name.size() - suffix.size()) : name;
  prm->ReadFromIni(ini, key, def);
}

// The read bracket ----------------------------------------------------------------------------------

void GisParamsReadBegin(TGIS_Ini &ini)
{
  // A nested bracket finds the collection already there and adds to it, so just the level goes up.
  if (!ini.InternalContext)
    ini.InternalContext = std::make_unique<T_readCollection>();
  ++ini.InternalContextLevel;
}

void GisParamsReadEnd(TGIS_Ini &ini)
{
  --ini.InternalContextLevel;
  // With two open brackets the first end takes the level from 2 to 1 and applies nothing; the
  // second reaches 0 and goes on.
  if (ini.InternalContextLevel >= 1)
    return;
  // Taken out of the INI first, so that a setter that raises still leaves no readers behind.
  std::unique_ptr<TGIS_Object> context = std::move(ini.InternalContext);
  ini.InternalContextLevel = 0;
  // The INI no longer holds a collection at this point, so a setter that starts another read opens
  // a bracket of its own and does not alter the list being walked.
  if (auto *collection = dynamic_cast<T_readCollection *>(context.get()))
    collection->Apply(ini);
}

void GisParamsReadAdd(TGIS_Ini &ini, const QString &key, std::unique_ptr<T_read> reader)
{
  auto *collection = dynamic_cast<T_readCollection *>(ini.InternalContext.get());
  if (collection == nullptr) {
    // Outside a bracket the reader applies at once, as a bracket of its own would.
    GisParamsReadBegin(ini);
    static_cast<T_readCollection *>(ini.InternalContext.get())->Add(key, std::move(reader));
    GisParamsReadEnd(ini);
    return;
  }
  collection->Add(key, std::move(reader));
}

TGIS_ParamsReadScope::TGIS_ParamsReadScope(TGIS_Ini &ini) : ini(ini)
{
  GisParamsReadBegin(ini);
}

TGIS_ParamsReadScope::~TGIS_ParamsReadScope()
{
  if (closed)
    return;
  // Reached when the scope ends without Close, for instance through an exception. The pending
  // readers are dropped unapplied, and the level returns to 0 even if outer brackets were open.
  ini.InternalContext.reset();
  ini.InternalContextLevel = 0;
}

void TGIS_ParamsReadScope::Close()
{
  // Set before the end call, so that if a setter raises there, the destructor does not reset the
  // bracket a second time.
  closed = true;
  GisParamsReadEnd(ini);
}

// Keys in both directions ---------------------------------------------------------------------------

void TGIS_ParamsKeys::Register(const QString &key, std::unique_ptr<T_read> reader)
{
  GisParamsReadAdd(ini, key, std::move(reader));
}

void TGIS_ParamsKeys::WriteText(const QString &key, const QString &value, const QString &reference)
{
  ini.WriteRawValue(key, value, reference);
}

void TGIS_ParamsKeys::String(const QString &key, const QString &value, const QString &reference,
                             std::function<void(const QString &)> set)
{
  // When reading, the present value becomes the reader's default and the reference is unused; when
  // writing, the setter is unused.
  if (mode == Reading)
    Register(key, std::make_unique<T_readString>(std::move(set), value));
  else
    ini.WriteString(key, value, reference);
}

void TGIS_ParamsKeys::Symbol(const QString &key, TGIS_SymbolAbstract *value, TGIS_SymbolAbstract *reference,
                             std::function<void(TGIS_SymbolAbstract *)> set)
{
  if (mode == Reading)
    Register(key, std::make_unique<T_readSymbol>(std::move(set), value));
  else
    ini.WriteSymbol(key, value, reference);
}

void TGIS_ParamsKeys::Bitmap(const QString &key, const TGIS_Bitmap *value, const TGIS_Bitmap *reference,
                             std::function<void(const TGIS_Bitmap *)> set)
{
  // No default is handed over here: the reader keeps the present picture by not calling the
  // setter.
  if (mode == Reading)
    Register(key, std::make_unique<T_readBitmapSafe>(std::move(set)));
  else
    ini.WriteBitmap(key, value, reference);
}

void TGIS_ParamsKeys::Field(const QString &key, TGIS_ParamsField *value, const TGIS_ParamsField *reference)
{
  if (mode == Reading)
    Register(key + QStringLiteral(".Field"), std::make_unique<T_readField>(ini, value));
  else
    value->WriteToIni(ini, key, reference);
}
