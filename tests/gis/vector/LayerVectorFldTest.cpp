/*
 * Checks two kinds of text files kept for a vector layer: the ".fld" map from stored column names
 * to longer field names, and the configuration keys of the layer. The map is written by
 * ExportStructureToFLD or GisSwitchFieldNameMap, after the path is set and export names are
 * prepared, and is applied when a layer with that path is opened. Replacing a map moves the older
 * one to a backup name. Configuration options pass through the section in force, which may belong
 * to the layer's own file or to a project, and reach the disk on Save.
 */
#include "gis/core/GisException.h"
#include "gis/viewer/GisIni.h"
#include "gis/vector/GisFieldNameMap.h"
#include "gis/vector/GisLayerVector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray fileTextForFldTest(const QString &path)
{
  QFile file(path);
  // A file that cannot be opened reads as empty, so a check that some text is absent also holds
  // when the file was never made.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFileForFldTest(const QString &path, const QByteArray &text)
{
  QFile file(path);
  // ASSERT_TRUE needs a void function and leaves only this helper on failure; the calling test
  // goes on. The file is closed when the helper returns, so callers can read the text at once.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// A layer whose fields carry long names to be kept beside short stored ones.
void prepareLongNamesForFldTest(TGIS_LayerVector &layer, const QString &path)
{
  layer.SetPath(path);
  layer.AddField(QStringLiteral("first name"), gisFieldTypeString, 20, 0);
  layer.AddField(QStringLiteral("first_name"), gisFieldTypeString, 20, 0);
  layer.AddField(QStringLiteral("CODE"), gisFieldTypeString, 5, 0);
  // Export names are prepared last, when all fields are present, because they depend on each
  // other: "first name" takes FIRST_NAME, so "first_name" has to become FIRST_NA01. CODE stays as
  // it is and needs no entry in the map.
  layer.PrepareExportFieldNames(10);
}

} // namespace

TEST(LayerVectorFld, WrittenNamesAreReadBackOnOpening)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("roads.shp"));
  TGIS_LayerVector writer;
  prepareLongNamesForFldTest(writer, path);
  writer.ExportStructureToFLD();
  const QByteArray text = fileTextForFldTest(path + QStringLiteral(".fld"));
  EXPECT_TRUE(text.contains("[VarovEDE Fields]")) << text.constData();
  EXPECT_TRUE(text.contains("FIRST_NAME=first name")) << text.constData();
  EXPECT_FALSE(text.contains("CODE=")) << "a field whose name needs no change is left out";

  TGIS_LayerVector reader;
  // The path is set before Open because the map is looked for beside it. FIRST_NAME and FIRST_NA01
  // get their long names back; CODE and OTHER have no key and keep their stored names.
  reader.SetPath(path);
  for (const char *stored : {"FIRST_NAME", "FIRST_NA01", "CODE", "OTHER"})
    reader.AddFieldInternal(QString::fromUtf8(stored), gisFieldTypeString, 10, 0);
  reader.Open();
  EXPECT_EQ(reader.FindField(QStringLiteral("first name")), 0);
  EXPECT_EQ(reader.FindField(QStringLiteral("first_name")), 1);
  EXPECT_EQ(reader.FieldInfo(2)->NewName(), QStringLiteral("CODE"));
  EXPECT_EQ(reader.FieldInfo(3)->NewName(), QStringLiteral("OTHER"));
}

TEST(LayerVectorFld, KeysNamingNoFieldAreIgnored)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("a.shp"));
  writeFileForFldTest(path + QStringLiteral(".fld"), "[VarovEDE Fields]\r\nGHOST=ghost\r\nNM=name\r\n");
  TGIS_LayerVector layer;
  layer.SetPath(path);
  layer.AddFieldInternal(QStringLiteral("NM"), gisFieldTypeString, 10, 0);
  layer.Open();
  ASSERT_EQ(layer.Fields().size(), 1u);
  EXPECT_EQ(layer.FieldInfo(0)->NewName(), QStringLiteral("name"));
}

// A layer made in memory has no side files: a stray ".fld" in the current folder renames nothing.
TEST(LayerVectorFld, ALayerWithoutPathReadsNoFldFromTheCurrentFolder)
{
  QTemporaryDir folder;
  // The name is just ".fld", which is what an empty path with the suffix added would point to in
  // the current folder.
  writeFileForFldTest(folder.filePath(QStringLiteral(".fld")), "[VarovEDE Fields]\r\nNM=stray name\r\n");
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  TGIS_LayerVector layer;
  layer.AddFieldInternal(QStringLiteral("NM"), gisFieldTypeString, 10, 0);
  layer.Open();
  // The current folder is put back before the assertions, so that a failing one cannot leave the
  // process inside a folder about to be removed.
  QDir::setCurrent(previous);
  ASSERT_EQ(layer.Fields().size(), 1u);
  EXPECT_EQ(layer.FieldInfo(0)->NewName(), QStringLiteral("NM"));
}

TEST(LayerVectorFld, RewritingKeepsThePreviousFileAsBackup)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("roads.shp"));
  const QString fld = path + QStringLiteral(".fld");
  const QString backup = folder.filePath(QStringLiteral("roads.shp.~fld"));
  writeFileForFldTest(fld, "[VarovEDE Fields]\r\nOLD=old name\r\n");
  TGIS_LayerVector layer;
  prepareLongNamesForFldTest(layer, path);
  layer.ExportStructureToFLD();
  EXPECT_TRUE(fileTextForFldTest(backup).contains("OLD=old name"));
  EXPECT_TRUE(fileTextForFldTest(fld).contains("FIRST_NAME=first name"));
  // The new map is built under a temporary name, which must be gone once the write has succeeded.
  EXPECT_FALSE(QFile::exists(fld + QStringLiteral("~tmp")));
}

TEST(LayerVectorFld, ABackupThatIsALinkIsUnlinkedAndAFolderRefused)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("roads.shp"));
  const QString fld = path + QStringLiteral(".fld");
  const QString backup = folder.filePath(QStringLiteral("roads.shp.~fld"));
  const QString kept = folder.filePath(QStringLiteral("kept.txt"));
  writeFileForFldTest(kept, "precious");
  writeFileForFldTest(fld, "[VarovEDE Fields]\r\nOLD=old name\r\n");
  // The backup name already exists as a link to another file. Writing through it would overwrite
  // kept.txt, so the link itself has to be removed and a real file put in its place.
  ASSERT_TRUE(QFile::link(kept, backup));
  TGIS_LayerVector layer;
  prepareLongNamesForFldTest(layer, path);
  layer.ExportStructureToFLD();
  EXPECT_EQ(fileTextForFldTest(kept), QByteArray("precious")) << "the link's target is untouched";
  EXPECT_TRUE(fileTextForFldTest(backup).contains("OLD=old name"));

  // A real folder under the backup name is never deleted: the write fails and nothing is lost.
  ASSERT_TRUE(QFile::remove(backup));
  // The folder is given content so that its survival can be checked afterwards. The map's bytes
  // are taken before the attempt, since a failed write must leave the map as it was and clean up
  // its temporary file.
  ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("roads.shp.~fld/inside")));
  const QByteArray before = fileTextForFldTest(fld);
  try {
    layer.ExportStructureToFLD();
    FAIL() << "no error raised";
  } catch (const EGIS_Exception &error) {
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("0032"))) << error.Message().toStdString();
  }
  EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("roads.shp.~fld/inside"))).exists());
  EXPECT_EQ(fileTextForFldTest(fld), before);
  EXPECT_FALSE(QFile::exists(fld + QStringLiteral("~tmp")));
}

// No name differs and no map is there: neither the layer's export nor a switch, keeping older
// names or not, makes one.
TEST(LayerVectorFld, NoMapIsMadeWhenNoNameDiffers)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("plain.shp"));
  TGIS_LayerVector layer;
  layer.SetPath(path);
  layer.AddFieldInternal(QStringLiteral("CODE"), gisFieldTypeString, 10, 0);
  layer.PrepareExportFieldNames(10);
  layer.ExportStructureToFLD();
  // Both settings run on the same layer, and neither call may leave a file behind for a field
  // whose stored and export names are equal.
  for (const bool keep : {true, false})
    GisSwitchFieldNameMap(layer, keep);
  EXPECT_FALSE(QFile::exists(path + QStringLiteral(".fld")));
}

// A map switched in over an older one, keeping the older one's names of other columns or not: a
// column that one of the fields stores takes the field's name (or none, for a field whose name
// needs no change), never the older map's; with nothing kept, fields whose names need no change
// replace the older map by one with no names.
TEST(LayerVectorFld, ASwitchedMapKeepsOnlyOtherColumnsOfTheOlderMap)
{
  struct Case
  {
    bool KeepOtherColumns;
    bool LongNames;
    const char *Expected[4];
  };
  // The expected names follow the reader's columns OLD_COL, FIRST_NAME, FIRST_NA01 and CODE. Only
  // OLD_COL depends on the keep flag, because no field of the writer stores it. The older names
  // for FIRST_NAME and CODE vanish in all four cases: in the third row FIRST_NAME reads back as
  // itself, not as "older first".
  const Case cases[] = {
      {true, true, {"old column", "first name", "first_name", "CODE"}},
      {false, true, {"OLD_COL", "first name", "first_name", "CODE"}},
      {true, false, {"old column", "FIRST_NAME", "FIRST_NA01", "CODE"}},
      {false, false, {"OLD_COL", "FIRST_NAME", "FIRST_NA01", "CODE"}},
  };
  for (const Case &test : cases) {
    SCOPED_TRACE(testing::Message() << "keep " << test.KeepOtherColumns << ", long names " << test.LongNames);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("roads.shp"));
    const QByteArray older = "[VarovEDE Fields]\r\nOLD_COL=old column\r\nFIRST_NAME=older first\r\nCODE=older code\r\n";
    writeFileForFldTest(path + QStringLiteral(".fld"), older);
    TGIS_LayerVector writer;
    if (test.LongNames) {
      prepareLongNamesForFldTest(writer, path);
    } else {
      // Stored fields that already fit the width export under their own names, so this layer has
      // no name to put in the map.
      writer.SetPath(path);
      for (const char *stored : {"FIRST_NAME", "FIRST_NA01", "CODE"})
        writer.AddFieldInternal(QString::fromUtf8(stored), gisFieldTypeString, 10, 0);
      writer.PrepareExportFieldNames(10);
    }
    GisSwitchFieldNameMap(writer, test.KeepOtherColumns);
    EXPECT_EQ(fileTextForFldTest(path + QStringLiteral(".~fld")), older) << "the older map is the backup";

    // A separate layer reads the result back, with OLD_COL added as a column that the writer does
    // not have.
    TGIS_LayerVector reader;
    reader.SetPath(path);
    for (const char *stored : {"OLD_COL", "FIRST_NAME", "FIRST_NA01", "CODE"})
      reader.AddFieldInternal(QString::fromUtf8(stored), gisFieldTypeString, 10, 0);
    reader.Open();
    for (int index = 0; index < 4; ++index)
      EXPECT_EQ(reader.FieldInfo(index)->NewName(), QString::fromUtf8(test.Expected[index])) << index;
  }
}


namespace {

// A layer over a configuration file of its own.
class ConfiguredLayerForTests : public TGIS_LayerVector
{
public:
  explicit ConfiguredLayerForTests(const QString &path)
  {
    // The options go to the section in force, so the file is tied to this layer and placed on its
    // section here, before a test reads or writes options.
    FConfigFile = std::make_unique<TGIS_Ini>(this, path);
    FConfigFile->SetLayer(this);
    FConfigFile->SetSection(0);
  }
};

} // namespace

TEST(LayerVectorConfig, KeysRoundTrip)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("layer.ini"));
  {
    ConfiguredLayerForTests layer(path);
    layer.SetIgnoreShapeParams(true);
    layer.SetScope(QStringLiteral("A = 1"));
    layer.SetScopeExtent(GisMakeExtent(1.5, 2.5, 3.5, 4.5));
    layer.SetJoinPrimary(QStringLiteral("ID"));
    layer.SetJoinForeign(QStringLiteral("KEY"));
    // WriteConfigOptions only hands the values to the configuration object; Save brings them to
    // disk, where the second layer can read them.
    layer.WriteConfigOptions();
    layer.ConfigFile()->Save();
  }
  const QByteArray text = fileTextForFldTest(path);
  for (const char *key : {"IgnoreShapeParams=", "Scope=", "ScopeExtent.XMin=", "ScopeExtent.XMax=",
                          "ScopeExtent.YMin=", "ScopeExtent.YMax=", "JoinPrimary=", "JoinForeign="})
    EXPECT_TRUE(text.contains(key)) << key << " in " << text.constData();
  ConfiguredLayerForTests reader(path);
  reader.ReadConfigOptions();
  EXPECT_TRUE(reader.IgnoreShapeParams());
  EXPECT_EQ(reader.Scope(), QStringLiteral("A = 1"));
  EXPECT_TRUE(GisIsSameExtent(reader.ScopeExtent(), GisMakeExtent(1.5, 2.5, 3.5, 4.5)));
  EXPECT_EQ(reader.JoinPrimary(), QStringLiteral("ID"));
  EXPECT_EQ(reader.JoinForeign(), QStringLiteral("KEY"));

  // Defaults are not written.
  ConfiguredLayerForTests plain(folder.filePath(QStringLiteral("plain.ini")));
  plain.WriteConfigOptions();
  plain.ConfigFile()->Save();
  // Looking for "Scope" also covers the ScopeExtent keys, since they begin with the same word.
  EXPECT_FALSE(fileTextForFldTest(folder.filePath(QStringLiteral("plain.ini"))).contains("Scope"));
}

TEST(LayerVectorConfig, KeysGoToTheSectionInForceNotTheOwnFile)
{
  // While a project positions the layer on its own section, the vector keys belong there too:
  // the layer's own configuration file must stay untouched.
  QTemporaryDir folder;
  const QString ownPath = folder.filePath(QStringLiteral("own.ini"));
  const QString projectPath = folder.filePath(QStringLiteral("project.ini"));
  ConfiguredLayerForTests layer(ownPath);
  TGIS_Ini project(&layer, projectPath);
  project.SetLayer(&layer);
  project.SetSection(0);
  {
    // While this object lives, the layer's options go to the project's section instead of its own
    // file. The write has to happen inside the block; both files are saved afterwards, so that the
    // own file can show that it received nothing.
    TGIS_ConfigSectionScope scope(layer, project);
    layer.SetScope(QStringLiteral("B > 2"));
    layer.WriteConfigOptions();
  }
  project.Save();
  layer.ConfigFile()->Save();
  EXPECT_TRUE(fileTextForFldTest(projectPath).contains("Scope=B > 2"));
  EXPECT_FALSE(fileTextForFldTest(ownPath).contains("Scope="));

  ConfiguredLayerForTests reader(ownPath);
  TGIS_Ini projectAgain(&reader, projectPath);
  projectAgain.SetLayer(&reader);
  projectAgain.SetSection(0);
  // This scope lasts to the end of the test and so covers the read. Being declared last, it is
  // destroyed before the project file and the layer it refers to.
  TGIS_ConfigSectionScope scope(reader, projectAgain);
  reader.ReadConfigOptions();
  EXPECT_EQ(reader.Scope(), QStringLiteral("B > 2"));
}

TEST(LayerVectorConfig, Layer3DIsWrittenOnlyAwayFromTheKindsDefault)
{
  // A layer that can hold heights or measures shows its shapes in 3D unless told otherwise; a flat
  // one stays out of 3D. Only a mode away from that default is worth a key.
  struct TCase
  {
    TGIS_DimensionSet dimensions;
    TGIS_3DLayerType mode;
    const char *expectedKey; // nullptr: no key written
  };
  // A flat XY layer defaults to Off, so only Shapes is written for it. One kind with heights or
  // measures among the dimensions is enough to turn the default to Shapes: XY with XYZ writes
  // nothing for Shapes, while XYM writes a key for Off.
  const TCase cases[] = {
      {GisDimensionSetOf(gisDimensionXY), gis3DLayerTypeOff, nullptr},
      {GisDimensionSetOf(gisDimensionXY), gis3DLayerTypeShapes, "Layer3D=Shapes"},
      {GisDimensionSetOf(gisDimensionXY) | GisDimensionSetOf(gisDimensionXYZ), gis3DLayerTypeShapes, nullptr},
      {GisDimensionSetOf(gisDimensionXYM), gis3DLayerTypeOff, "Layer3D=Off"},
      {GisDimensionSetOf(gisDimensionXYZM), gis3DLayerTypeShapes, nullptr},
  };
  QTemporaryDir folder;
  int index = 0;
  for (const TCase &c : cases) {
    const QString path = folder.filePath(QStringLiteral("l%1.ini").arg(index++));
    ConfiguredLayerForTests layer(path);
    // The dimensions decide which mode is the default, so they are set before the options are
    // written. Each case has its own file, so no key can be left over from the case before.
    layer.SetSupportedDimensions(c.dimensions);
    layer.View3D.Mode = c.mode;
    layer.WriteConfigOptions();
    layer.ConfigFile()->Save();
    const QByteArray text = fileTextForFldTest(path);
    if (c.expectedKey)
      EXPECT_TRUE(text.contains(c.expectedKey)) << text.constData();
    else
      EXPECT_FALSE(text.contains("Layer3D")) << text.constData();
  }
}
