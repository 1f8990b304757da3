/*
 * Turns symbol names into symbols and keeps those it has built for later calls. Prepare brings the
 * name to a key, answers from the list if it can, and otherwise lets Build choose the kind from
 * the key, the path and the optional stream. A standard exception from Build is logged and becomes
 * a null result; nothing is stored for it, so the next call tries again. The list owns the
 * symbols, so the pointers it hands out end with Clear or with the list.
 */
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisTokenizer.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/render/GisSymbolBuilders.h"
#include "gis/render/GisSymbolFont.h"
#include "gis/render/GisSymbolLine.h"
#include "gis/render/GisSymbolLineEx.h"
#include "gis/render/GisSymbolPicture.h"
#include "gis/render/GisSymbolSources.h"
#include "gis/render/GisSymbols.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include <QSet>

namespace {

// Why a name gives no symbol; logged by the list, never raised to its caller.
class ESymbolNotBuilt : public Exception
{
public:
  using Exception::Exception;
};

bool IsMetafileExt(const QString &ext)
{
  return ext == QLatin1String(".WMF") || ext == QLatin1String(".EMF");
}

// A symbol kind read by a unit of its own (".SVG", ".CGM"), through its registered builder.
std::unique_ptr<TGIS_SymbolAbstract> BuildRegistered(const QString &ext, const QString &key, TStream *stream)
{
  const TGIS_SymbolBuilder builder = GisSymbolBuilder(ext);
  if (!builder)
    throw ESymbolNotBuilt(QStringLiteral("no reader for %1 symbols is available").arg(ext.mid(1)));
  std::unique_ptr<TGIS_SymbolAbstract> symbol = builder(key, stream);
  if (!symbol)
    throw ESymbolNotBuilt(QStringLiteral("the %1 symbol cannot be read").arg(ext.mid(1)));
  return symbol;
}

std::unique_ptr<TGIS_SymbolAbstract> BuildPicture(const QString &key, TStream *stream)
{
  return stream ? std::make_unique<TGIS_SymbolPicture>(key, stream) : std::make_unique<TGIS_SymbolPicture>(key);
}

// A symbol of a file kind, from the stream when one is given, else from the file.
std::unique_ptr<TGIS_SymbolAbstract> BuildFileKind(const QString &ext, const QString &key, const QString &path,
                                                  TStream *stream)
{
  if (ext == QLatin1String(".SYM")) {
    const QByteArray bytes = stream ? GisSymbolStreamBytes(stream) : GisSymbolFileBytes(path);
    auto symbol = std::make_unique<TGIS_SymbolLineEx>(GisSymbolProgramText(bytes));
    // The constructor took the program text as the name, so the key replaces it.
    symbol->SetName(key);
    return symbol;
  }
  if (ext == QLatin1String(".SVG") || ext == QLatin1String(".CGM"))
    return BuildRegistered(ext, key, stream);
  // Any other extension comes here too; the picture's constructor refuses those it does not know.
  return BuildPicture(key, stream);
}

} // namespace

bool TGIS_SymbolList::CaseInsensitiveLess::operator()(const QString &a, const QString &b) const
{
  // Names that differ only in case count as one key.
  return a.compare(b, Qt::CaseInsensitive) < 0;
}

TGIS_SymbolList::TGIS_SymbolList() = default;

TGIS_SymbolList::~TGIS_SymbolList()
{
  Clear();
}

TGIS_SymbolAbstract *TGIS_SymbolList::Prepare(const QString &name)
{
  return Prepare(name, nullptr);
}

TGIS_SymbolAbstract *TGIS_SymbolList::Prepare(const QString &name, TStream *stream)
{
  if (name.isEmpty())
    return nullptr;

  QString ext = GisExtractFileExt(name).toUpper();
  QString key = name;
  QString path = name;
  // A file name is split at "?" so that the path can be resolved and looked up alone. The text
  // after "?" goes back into the key, so one picture asked for with two different flags gives two
  // symbols. Names with "<" or without an extension are used as they stand.
  if (!name.contains(QLatin1Char('<')) && !ext.isEmpty()) {
    TGIS_Tokenizer tokenizer;
    tokenizer.Execute(name, QStringLiteral("?"), true);
    const TStringList &parts = tokenizer.Result();
    path = parts.Count() > 0 ? parts[0] : QString();
    key = GisAbsolutePath(QString(), path);
    if (parts.Count() > 1)
      key += QLatin1Char('?') + parts[1];
    ext = GisExtractFileExt(path).toUpper();
  }

  // A stream passed along with a known key is not read.
  if (const auto found = symbolList.find(key); found != symbolList.end())
    return found->second.get();

  std::unique_ptr<TGIS_SymbolAbstract> symbol;
  try {
    symbol = Build(key, path, ext, stream);
  } catch (const std::exception &error) {
    const QString reason = dynamic_cast<const Exception *>(&error) ? static_cast<const Exception &>(error).Message()
                                                                   : QString::fromLocal8Bit(error.what());
    qCWarning(GisLog).noquote() << QStringLiteral("Symbol \"%1\" not built: %2").arg(key, reason);
    return nullptr;
  }
  if (!symbol)
    return nullptr;
  TGIS_SymbolAbstract *result = symbol.get();
  symbolList.emplace(key, std::move(symbol));
  return result;
}

// The order of the tests is the order of precedence: an existing file wins over a dash pattern, a
// program or a font, whatever characters its name holds. A null result means a refused metafile;
// other failures are thrown.
std::unique_ptr<TGIS_SymbolAbstract> TGIS_SymbolList::Build(const QString &key, const QString &path,
                                                           const QString &ext, TStream *stream)
{
  // Symbols are never fetched from the network: a URL names a symbol only together with the
  // stream that holds it.
  if (key.contains(QLatin1String("://"))) {
    if (!stream)
      throw ESymbolNotBuilt(QStringLiteral("symbols are not read from the network"));
    if (IsMetafileExt(ext))
      return RefuseMetafile(key);
    return BuildFileKind(ext, key, path, stream);
  }
  if (GisPathExists(path)) {
    if (IsMetafileExt(ext))
      return RefuseMetafile(key);
    return BuildFileKind(ext, key, path, stream);
  }
  if (key.contains(QLatin1Char('<')))
    return std::make_unique<TGIS_SymbolLine>(key);
  if (key.contains(QLatin1Char('&')))
    return std::make_unique<TGIS_SymbolLineEx>(key);
  if (ext.isEmpty())
    return std::make_unique<TGIS_SymbolFont>(key);
  // From here on the name has an extension but no file, so only a stream can supply the content.
  if (!stream)
    throw ESymbolNotBuilt(QStringLiteral("the file does not exist"));
  if (IsMetafileExt(ext))
    return RefuseMetafile(key);
  return BuildFileKind(ext, key, path, stream);
}

// Returns null instead of throwing, so that Prepare adds no second message. The set of upper-case
// keys limits repeated requests for one metafile to a single warning.
std::unique_ptr<TGIS_SymbolAbstract> TGIS_SymbolList::RefuseMetafile(const QString &key)
{
  if (!FMetafileWarned.contains(key.toUpper())) {
    FMetafileWarned.insert(key.toUpper());
    qCWarning(GisLog).noquote() << QStringLiteral("Windows metafile symbols are not supported: %1").arg(key);
  }
  return nullptr;
}

void TGIS_SymbolList::ClearCache()
{
  for (auto &[key, symbol] : symbolList)
    symbol->ClearCache();
}

// Pointers returned by Prepare are invalid after this. The record of metafile warnings is kept.
void TGIS_SymbolList::Clear()
{
  symbolList.clear();
}

namespace {

// A static inside a function is set up at the first call, so the list does not depend on the
// initialisation order of other units.
std::unique_ptr<TGIS_SymbolList> &GlobalSymbolListHolder()
{
  static std::unique_ptr<TGIS_SymbolList> list;
  return list;
}

} // namespace

// Creates the list on first use, and anew after GisFreeGlobalSymbolList, so a pointer to the list
// must not be kept across that call.
TGIS_SymbolList *GlobalSymbolList()
{
  std::unique_ptr<TGIS_SymbolList> &list = GlobalSymbolListHolder();
  if (!list)
    list = std::make_unique<TGIS_SymbolList>();
  return list.get();
}

void GisFreeGlobalSymbolList()
{
  GlobalSymbolListHolder().reset();
}
