/*
 * Checks the functions that split file names and derive related ones, by running tables of inputs
 * and expected results through one helper. The names need not exist on disk. The last test puts an
 * alias in the calling thread's list and shows that its token is replaced before a name is taken
 * apart.
 */
#include "gis/core/GisAliasList.h"
#include "gis/core/GisThreadStorage.h"
#include "gis/core/GisUtilsFileNames.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct NameCase
{
  const char *name;
  const char *result;
};

void ExpectAll(const char *what, const std::function<QString(const QString &)> &function,
               std::initializer_list<NameCase> cases)
{
  // The checks are non-fatal, so one wrong name does not hide the rest of its table.
  for (const NameCase &c : cases)
    EXPECT_EQ(function(QString::fromUtf8(c.name)), QString::fromUtf8(c.result)) << what << "(" << c.name << ")";
}

} // namespace

TEST(GisUtilsFileNames, TakeNamesApart)
{
  // Slash, backslash and colon all end the path part, so C:roads.shp splits after the colon.
  ExpectAll("GisExtractFilePath", GisExtractFilePath,
            {{"/data/roads.shp", "/data/"}, {"C:\\data\\roads.shp", "C:\\data\\"}, {"C:roads.shp", "C:"},
             {"roads.shp", ""}, {"/data/", "/data/"}, {"", ""}});
  ExpectAll("GisExtractFileName", GisExtractFileName,
            {{"/data/roads.shp", "roads.shp"}, {"C:\\data\\", ""}, {"/data/", ""}, {"C:roads", "roads"},
             {"roads", "roads"}});
  // Only a dot after the last separator starts an extension: /a.b/file has none.
  ExpectAll("GisExtractFileExt", GisExtractFileExt,
            {{"C:\\a.b\\file", ""}, {"/a.b/file", ""}, {"archive.tar.gz", ".gz"}, {"/x/roads.SHP", ".SHP"},
             {"/x/roads.", "."}, {"/x/.hidden", ".hidden"}, {"roads", ""}});
  ExpectAll("GisPathWithoutExt", GisPathWithoutExt,
            {{" /x/roads.shp ", "/x/roads"}, {"/a.b/file", "/a.b/file"}, {"archive.tar.gz", "archive.tar"}});
  ExpectAll("GisExtractFileNameNoExt", GisExtractFileNameNoExt,
            {{" C:\\x\\roads.shp ", "roads"}, {"/x/roads.shp", "roads"}, {"/a.b/file", "file"}, {"/x/", ""}});
}

TEST(GisUtilsFileNames, BuildRelatedNames)
{
  // The tilde goes right after the dot; a name without an extension gets a bare .~ instead.
  ExpectAll("GisBackupFileName", GisBackupFileName,
            {{"C:\\x\\roads.shp", "C:\\x\\roads.~shp"}, {"C:\\x\\roads", "C:\\x\\roads.~"},
             {"/x/roads.shp", "/x/roads.~shp"}, {"/x.y/roads", "/x.y/roads.~"}});
  ExpectAll("GisTildeTmpFileName", GisTildeTmpFileName, {{"/x/roads.shp", "/x/roads.shp~tmp"}});
  ExpectAll("GisIncludeTrailingSeparator", GisIncludeTrailingSeparator,
            {{"", "/"}, {"/data", "/data/"}, {"/data/", "/data/"}, {"C:\\data\\", "C:\\data\\"}});
  EXPECT_EQ(GisRTreeFilePath(QStringLiteral("<#D#>/x.shp")), QStringLiteral("<#D#>/x.shp"));
}

TEST(GisUtilsFileNames, NamesGoThroughTheThreadsAliases)
{
  GisThreadAliasList().Add(QStringLiteral("data"), QStringLiteral("/srv/gis"));
  EXPECT_EQ(GisExtractFilePath(QStringLiteral("<#DATA#>/roads.shp")), QStringLiteral("/srv/gis/"));
  EXPECT_EQ(GisBackupFileName(QStringLiteral("<#data#>/roads.shp")), QStringLiteral("/srv/gis/roads.~shp"));
  EXPECT_EQ(GisResolveAliases(QStringLiteral("<#other#>/x")), QStringLiteral("<#other#>/x"));
  // The list belongs to the thread, so the alias would otherwise reach later tests.
  GisThreadAliasList().Clear();
}
