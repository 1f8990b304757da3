// The libraries follow one line, each using only those before it: platform <- gis <- app <-
// project <- services <- ui <- shell. A source file that includes a header of a later library
// breaks that line (and the link order with it), even where the build happens to succeed.
// Inside the kernel its folders form a ladder of their own (KernelRungs), checked the same way.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The libraries in the order of the arrows; a library may include its own and earlier ones.
const QStringList Libraries = {QStringLiteral("platform"), QStringLiteral("gis"),      QStringLiteral("app"),
                               QStringLiteral("project"),  QStringLiteral("services"), QStringLiteral("ui"),
                               QStringLiteral("shell")};

// Further folders with code, and the library whose rank they have: the benchmarks link the kernel,
// the project document (its JSON parsing is a hot path) and the controls (the legend's rebuild);
// a test folder has the rank of the
// library it is named after (tests/gis/cs: gis).
const QHash<QString, QString> OtherFolders = {{QStringLiteral("bench"), QStringLiteral("ui")}};

// The kernel's folders, lowest rung first; a kernel file includes only headers of its own rung or
// lower ones. Canvases and styles, shapes and the viewer share a rung: shapes draw themselves
// through the viewer and style sections ask their layer about it, so the three are one design.
// The sources have a rung per sub-folder: the SQL engines and SQL text, and the web sources, stand
// below the SQL vector layer and the pixel store, which both talk SQL; the files of "sources"
// itself register every kind, so they stand on top. A folder below a ranked one takes its rung
// (cs/projections), unless its parent ranks its sub-folders one by one (sources/<new folder>).
// Test programs link the whole kernel and are ranked by their library alone.
const QHash<QString, int> KernelRungs = {
    {QStringLiteral("core"), 0},           {QStringLiteral("cs"), 1},
    {QStringLiteral("render"), 2},         {QStringLiteral("vector"), 2},
    {QStringLiteral("viewer"), 2},         {QStringLiteral("raster"), 3},
    {QStringLiteral("storage"), 4},        {QStringLiteral("sources/sql"), 5},
    {QStringLiteral("sources/web"), 5},    {QStringLiteral("sources/sqllayer"), 6},
    {QStringLiteral("sources/pixelstore"), 6}, {QStringLiteral("sources"), 7}};

// Whether a ranked folder ranks its sub-folders one by one.
bool RanksItsSubfolders(const QString &folder)
{
  const QString prefix = folder + QLatin1Char('/');
  return std::any_of(KernelRungs.keyBegin(), KernelRungs.keyEnd(),
                     [&prefix](const QString &key) { return key.startsWith(prefix); });
}

// The rung of a folder below gis/ ("sources/sql", "cs/projections"); -1 where it has none.
int KernelFolderRung(const QString &folder)
{
  if (KernelRungs.contains(folder))
    return KernelRungs.value(folder);
  const int slash = int(folder.lastIndexOf(QLatin1Char('/')));
  if (slash < 0)
    return -1;
  const QString parent = folder.left(slash);
  return RanksItsSubfolders(parent) ? -1 : KernelFolderRung(parent);
}

// The rung of a kernel path ("gis/<folder>/..."); -1 for any other path.
int KernelRungOf(const QString &relativePath)
{
  if (relativePath.section(QLatin1Char('/'), 0, 0) != QLatin1String("gis"))
    return -1;
  return KernelFolderRung(relativePath.section(QLatin1Char('/'), 1, -2));
}

QString TopFolder(const QString &relativePath)
{
  return relativePath.section(QLatin1Char('/'), 0, 0);
}

class IncludeArrows
{
public:
  explicit IncludeArrows(const QString &root) : FRoot(root) {}

  // "file -> header" for every include that points against the arrows.
  QStringList Wrong() const
  {
    QStringList wrong;
    for (const QString &file : SourceFiles()) {
      const int rank = RankOf(file);
      if (rank < 0)
        continue;
      QStringList headers, seen;
      Collect(file, headers, seen);
      const int rung = KernelRungOf(file);
      for (const QString &header : headers)
        if (Libraries.indexOf(TopFolder(header)) > rank || (rung >= 0 && KernelRungOf(header) > rung))
          wrong << file + QStringLiteral(" -> ") + header;
    }
    return wrong;
  }

  QStringList SourceFiles() const
  {
    QStringList files;
    QStringList folders = Libraries;
    folders << OtherFolders.keys() << QStringLiteral("tests");
    for (const QString &folder : folders) {
      QDirIterator it(FRoot + QLatin1Char('/') + folder,
                      {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.inc")},
                      QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext())
        files << QDir(FRoot).relativeFilePath(it.next());
    }
    files.sort();
    return files;
  }

  // The folders below gis/ that hold code but have no rung, so that nothing would check them.
  QStringList UnrankedKernelFolders() const
  {
    QStringList unranked;
    for (const QString &file : SourceFiles()) {
      const QString folder = file.section(QLatin1Char('/'), 1, -2);
      if (TopFolder(file) == QLatin1String("gis") && !folder.isEmpty() && KernelFolderRung(folder) < 0 &&
          !unranked.contains(folder))
        unranked << folder;
    }
    return unranked;
  }

private:
  QStringList QuotedIncludes(const QString &relativePath) const
  {
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QFile file(FRoot + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::ReadOnly))
      return {};
    QStringList names;
    for (auto match = include.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();)
      names << match.next().captured(1);
    return names;
  }

  // The rank of a file's library; -1 for files of no library (shared test headers, which count
  // as part of each test that includes them).
  static int RankOf(const QString &relativePath)
  {
    QString top = TopFolder(relativePath);
    if (top == QLatin1String("tests"))
      top = relativePath.section(QLatin1Char('/'), 1, 1);
    return int(Libraries.indexOf(OtherFolders.value(top, top)));
  }

  // The library headers a file includes, directly or through the test headers it includes.
  void Collect(const QString &relativePath, QStringList &libraryHeaders, QStringList &seen) const
  {
    for (const QString &name : QuotedIncludes(relativePath)) {
      if (TopFolder(name) == QLatin1String("tests")) {
        if (!seen.contains(name)) {
          seen << name;
          Collect(name, libraryHeaders, seen);
        }
      } else if (Libraries.contains(TopFolder(name))) {
        libraryHeaders << name;
      }
    }
  }

  QString FRoot;
};

void WriteFile(const QString &path, const QByteArray &text)
{
  QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

} // namespace

TEST(Layout, IncludesFollowTheLibraryArrows)
{
  const IncludeArrows arrows{QStringLiteral(CARTEVA_SOURCE_DIR)};
  ASSERT_GT(arrows.SourceFiles().size(), 300);
  const QStringList wrong = arrows.Wrong();
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

// The check itself: arrows backwards are found, also through a shared test header; arrows
// forwards and includes of other folders pass.
TEST(Layout, TheArrowCheckFindsBackwardIncludes)
{
  QTemporaryDir root;
  WriteFile(root.filePath(QStringLiteral("platform/Low.h")), "#include \"gis/Kernel.h\"\n");
  WriteFile(root.filePath(QStringLiteral("gis/Kernel.h")), "#include \"platform/Low.h\"\n#include <QString>\n");
  WriteFile(root.filePath(QStringLiteral("shell/Top.cpp")), "#include \"ui/Window.h\"\n  # include \"app/A.h\"\n");
  WriteFile(root.filePath(QStringLiteral("bench/Bench.cpp")), "#include \"shell/MainForm.h\"\n");
  WriteFile(root.filePath(QStringLiteral("tests/support/Env.h")), "#include \"app/Helper.h\"\n");
  WriteFile(root.filePath(QStringLiteral("tests/gis/KernelTest.cpp")),
            "#include \"tests/support/Env.h\"\n#include \"generated/Version.h\"\n");
  WriteFile(root.filePath(QStringLiteral("tests/shell/TopTest.cpp")), "#include \"tests/support/Env.h\"\n");
  EXPECT_EQ(IncludeArrows(root.path()).Wrong(),
            (QStringList{QStringLiteral("bench/Bench.cpp -> shell/MainForm.h"),
                         QStringLiteral("platform/Low.h -> gis/Kernel.h"),
                         QStringLiteral("tests/gis/KernelTest.cpp -> app/Helper.h")}));
}

// Inside the kernel: a climb to a higher rung is found; the same rung, a lower one and a kernel
// header included by a test pass.
TEST(Layout, TheKernelLadderFindsClimbingIncludes)
{
  QTemporaryDir root;
  WriteFile(root.filePath(QStringLiteral("gis/core/Base.h")), "#include \"gis/vector/Shape.h\"\n");
  WriteFile(root.filePath(QStringLiteral("gis/cs/projections/Proj.cpp")),
            "#include \"gis/core/Base.h\"\n#include \"gis/sources/Http.h\"\n");
  WriteFile(root.filePath(QStringLiteral("gis/vector/Shape.h")), "#include \"gis/viewer/Viewer.h\"\n");
  WriteFile(root.filePath(QStringLiteral("gis/viewer/Viewer.h")),
            "#include \"gis/render/Canvas.h\"\n#include \"gis/storage/Shp.h\"\n");
  WriteFile(root.filePath(QStringLiteral("gis/sources/Http.h")), "#include \"gis/raster/Pixel.h\"\n");
  WriteFile(root.filePath(QStringLiteral("tests/gis/core/BaseTest.cpp")), "#include \"gis/sources/Http.h\"\n");
  EXPECT_EQ(IncludeArrows(root.path()).Wrong(),
            (QStringList{QStringLiteral("gis/core/Base.h -> gis/vector/Shape.h"),
                         QStringLiteral("gis/cs/projections/Proj.cpp -> gis/sources/Http.h"),
                         QStringLiteral("gis/viewer/Viewer.h -> gis/storage/Shp.h")}));
}

TEST(Layout, EveryTopFolderSaysWhatLivesThere)
{
  QStringList missing;
  for (const QString &folder : Libraries + QStringList{QStringLiteral("bench"), QStringLiteral("tests"),
                                                       QStringLiteral("tools"), QStringLiteral("data"),
                                                       QStringLiteral("scripts"), QStringLiteral("cmake")})
    if (!QFile::exists(QStringLiteral(CARTEVA_SOURCE_DIR "/") + folder + QStringLiteral("/README.md")))
      missing << folder;
  for (const QString &folder : KernelRungs.keys())
    if (!QFile::exists(QStringLiteral(CARTEVA_SOURCE_DIR "/gis/") + folder + QStringLiteral("/README.md")))
      missing << QStringLiteral("gis/") + folder;
  EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
}

// Every folder of the kernel with code has a rung; a new one fails here until it is given one.
TEST(Layout, EveryKernelFolderHasARung)
{
  const QStringList unranked = IncludeArrows(QStringLiteral(CARTEVA_SOURCE_DIR)).UnrankedKernelFolders();
  EXPECT_TRUE(unranked.isEmpty()) << unranked.join(QLatin1Char(' ')).toStdString();
}

// The sources' sub-folders: the SQL layer and the pixel store may use the SQL engines, not the other
// way; the web sources stand beside the engines; the included table files count as sources; a new
// folder of the kernel, also one below the sources, is reported as unranked while one below a folder
// ranked as a whole is not.
TEST(Layout, TheSourcesRungsFindClimbingIncludesAndNewFolders)
{
  QTemporaryDir root;
  WriteFile(root.filePath(QStringLiteral("gis/sources/sql/Engine.h")),
            "#include \"gis/sources/sqllayer/Layer.h\"\n#include \"gis/raster/Pixel.h\"\n");
  WriteFile(root.filePath(QStringLiteral("gis/sources/sql/Table.inc")),
            "#include \"gis/sources/web/Wms.h\"\n#include \"gis/sources/pixelstore/Store.h\"\n");
  WriteFile(root.filePath(QStringLiteral("gis/sources/sqllayer/Layer.h")), "#include \"gis/sources/sql/Engine.h\"\n");
  WriteFile(root.filePath(QStringLiteral("gis/sources/pixelstore/Store.h")),
            "#include \"gis/sources/sql/Engine.h\"\n#include \"gis/sources/Kinds.h\"\n");
  WriteFile(root.filePath(QStringLiteral("gis/sources/Kinds.h")),
            "#include \"gis/sources/pixelstore/Store.h\"\n#include \"gis/sources/sqllayer/Layer.h\"\n");
  WriteFile(root.filePath(QStringLiteral("gis/sources/web/Wms.h")), "#include \"gis/core/Base.h\"\n");
  WriteFile(root.filePath(QStringLiteral("gis/sources/cloud/Bucket.h")), "#include \"gis/core/Base.h\"\n");
  WriteFile(root.filePath(QStringLiteral("gis/cs/projections/Proj.h")), "#include \"gis/core/Base.h\"\n");
  WriteFile(root.filePath(QStringLiteral("gis/topology/Graph.h")), "#include \"gis/core/Base.h\"\n");
  const IncludeArrows arrows(root.path());
  EXPECT_EQ(arrows.Wrong(), (QStringList{QStringLiteral("gis/sources/pixelstore/Store.h -> gis/sources/Kinds.h"),
                                         QStringLiteral("gis/sources/sql/Engine.h -> gis/sources/sqllayer/Layer.h"),
                                         QStringLiteral("gis/sources/sql/Table.inc -> gis/sources/pixelstore/Store.h")}));
  EXPECT_EQ(arrows.UnrankedKernelFolders(), (QStringList{QStringLiteral("sources/cloud"), QStringLiteral("topology")}));
}
