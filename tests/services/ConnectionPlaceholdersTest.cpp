/*
 * Checks how connection placeholders in the layer connectors of a project text are filled from a
 * live connection. A test builds the project as INI lines, passes them with a connection and
 * encrypted credentials to the DBX or ADO replace function, which edits the lines in place, and
 * then reads single layer sections back to see what their Path became. The shared project holds
 * one section to fill and several that must come through without the connection, so both functions
 * are held to the same stopping and skipping rules.
 */
#include "app/voxAppHelper.h"
#include "app/voxCipher.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/StringList.h"
#include "services/voxConnectionPlaceholders.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

const QString PlaceholderSecret = QStringLiteral("S3cret");

// An embedded SQL connector (a layer of the store) whose connection is left to the placeholders.
const QString PlaceholderConnector = QStringLiteral(
    "[VarovEDE Layer]\\nStorage=Native\\nDriverName=~DriverName~\\n~SQLConnectionString~\\nDialect=MSSQL\\nLayer=roads\\n.divez");

// Layer 1: a connector to fill; 2: an empty voxPath; 3: a web address asking for the connection;
// 4: no Name, which ends the loop; 5: after the end, never touched.
TStringList PlaceholderProjectLines()
{
  // In the connector the breaks are a backslash and the letter n, two characters, while the breaks
  // here are real line feeds. The connector therefore stays one INI value. Sections 4 and 5 get
  // the same connector as section 1, so a loop that ran too far would show up as a changed Path.
  TStringList lines;
  lines.SetText(QStringLiteral("[VarovEDE]\n"
                               "[VarovEDE Layer1]\nName=roads\nPath=old.divez\nvoxPath=%1\n"
                               "[VarovEDE Layer2]\nName=rivers\nPath=rivers.shp\nvoxPath=\n"
                               "[VarovEDE Layer3]\nName=tiles\nPath=tiles.png\n"
                               "voxPath=http://example.org/get?c=~SQLConnectionString~\n"
                               "[VarovEDE Layer4]\nPath=nameless.shp\nvoxPath=%1\n"
                               "[VarovEDE Layer5]\nName=late\nPath=late.divez\nvoxPath=%1\n")
                    .arg(PlaceholderConnector));
  return lines;
}

QString PlaceholderLayerPath(const TStringList &lines, int n)
{
  // Parsing the lines again as an INI file checks that the edited text is still readable as a
  // project, not just that a substring is present.
  TMemIniFile ini;
  ini.SetStrings(lines);
  return ini.ReadString(QStringLiteral("VarovEDE Layer%1").arg(n), QStringLiteral("Path"), QString());
}

// The replace functions take credentials encrypted under the application's mask. Finding the plain
// secret in the result proves that they decrypt it.
QString PlaceholderCipher(const QString &plain) { return EncryptStringAES(voxAppHelper().AESEncryptionMask(), plain); }

void ExpectUntouchedPlaceholderSections(const TStringList &lines)
{
  EXPECT_EQ(PlaceholderLayerPath(lines, 2), QStringLiteral("rivers.shp")) << "an empty voxPath keeps the Path";
  // The connection never goes to a web address: the layer keeps the placeholder and stays unreachable.
  EXPECT_EQ(PlaceholderLayerPath(lines, 3), QStringLiteral("http://example.org/get?c=~SQLConnectionString~"));
  // This section has a connector in voxPath as well, so its old Path shows that a missing Name
  // stops the work before the path is looked at.
  EXPECT_EQ(PlaceholderLayerPath(lines, 4), QStringLiteral("nameless.shp"));
  EXPECT_EQ(PlaceholderLayerPath(lines, 5), QStringLiteral("late.divez")) << "the loop ended at the nameless section";
}

TEST(ConnectionPlaceholders, DbExpressFillsTheDriverAndTheConnectionLines)
{
  TSQLConnection connection;
  connection.Params().SetText(QStringLiteral("DriverName=MSSQL\nHostName=srv\nDatabase=gis\nUser_Name=bob"));
  TStringList lines = PlaceholderProjectLines();
  // The parameters above hold no password; it arrives separately, as cipher text.
  ReplaceConnectionPlaceholdersDbx(lines, &connection, PlaceholderCipher(PlaceholderSecret));
  const QString filled = PlaceholderLayerPath(lines, 1);
  // DriverName appears twice: the first comes from ~DriverName~, the second is the first parameter
  // line, inserted where ~SQLConnectionString~ stood.
  EXPECT_TRUE(filled.startsWith(QStringLiteral("[VarovEDE Layer]\\nStorage=Native\\nDriverName=MSSQL\\nDriverName=MSSQL\\n")))
      << filled.toStdString();
  // LoginPrompt=0 is not among the parameters set above, so it has to be added while the text is
  // made.
  for (const char *line : {"HostName=srv\\n", "Database=gis\\n", "User_Name=bob\\n", "LoginPrompt=0\\n"})
    EXPECT_TRUE(filled.contains(QLatin1String(line))) << line;
  EXPECT_TRUE(filled.contains(QStringLiteral("Password=") + PlaceholderSecret + QStringLiteral("\\n")));
  EXPECT_TRUE(filled.endsWith(QStringLiteral("\\nDialect=MSSQL\\nLayer=roads\\n.divez")));
  // A real line break inside the connector would split the INI value over two lines.
  EXPECT_FALSE(filled.contains(QLatin1Char('\r')));
  EXPECT_FALSE(filled.contains(QLatin1Char('\n')));
  ExpectUntouchedPlaceholderSections(lines);
}

TEST(ConnectionPlaceholders, AdoFillsOnlyTheConnectionString)
{
  TADOConnection connection;
  connection.SetConnectionString(QStringLiteral("Driver=SQLite3;Database=/data/gis.db"));
  TStringList lines = PlaceholderProjectLines();
  ReplaceConnectionPlaceholdersAdo(lines, &connection, PlaceholderCipher(QStringLiteral("bob")),
                                   PlaceholderCipher(PlaceholderSecret));
  const QString filled = PlaceholderLayerPath(lines, 1);
  // ADO leaves ~DriverName~ as it is. The semicolons of the connection string turn into escaped
  // breaks, so "Driver=SQLite3;Database=/data/gis.db" becomes two connector lines.
  EXPECT_TRUE(filled.contains(QStringLiteral("DriverName=~DriverName~\\nDriver=SQLite3\\nDatabase=/data/gis.db\\n")))
      << filled.toStdString();
  EXPECT_TRUE(filled.contains(QStringLiteral("USER ID=bob")));
  EXPECT_TRUE(filled.contains(QStringLiteral("PASSWORD=") + PlaceholderSecret));
  ExpectUntouchedPlaceholderSections(lines);
}

TEST(ConnectionPlaceholders, WithoutAConnectionNothingChanges)
{
  TStringList lines = PlaceholderProjectLines();
  // The whole text is compared, so even the move of voxPath into Path must not happen without a
  // connection.
  const QString before = lines.Text();
  ReplaceConnectionPlaceholdersDbx(lines, nullptr, QString());
  ReplaceConnectionPlaceholdersAdo(lines, nullptr, QString(), QString());
  EXPECT_EQ(lines.Text(), before);
}

// Only a layer of an SQL store (a vector layer or a pixel store) takes the connection: a file name
// or a web connector keeps the placeholder and stays unreachable.
TEST(ConnectionPlaceholders, OnlyConnectorsOfSQLStoresAreFilled)
{
  TStringList lines;
  // Sections 1 and 3 open with the same connector header and differ in their Storage line, so the
  // header alone can't decide which one gets the connection.
  lines.SetText(QStringLiteral(
      "[VarovEDE]\n"
      "[VarovEDE Layer1]\nName=photo\nPath=old.dudiz\n"
      "voxPath=[VarovEDE Layer]\\nStorage=PixelStore2\\n~SQLConnectionString~\\nLayer=photo\\n.dudiz\n"
      "[VarovEDE Layer2]\nName=file\nPath=old.shp\nvoxPath=/maps/~SQLConnectionString~.shp\n"
      "[VarovEDE Layer3]\nName=tiles\nPath=old.ruvuz\n"
      "voxPath=[VarovEDE Layer]\\nStorage=WebTiles\\nUrl1=http://example.org/~SQLConnectionString~\\n.ruvuz\n"));
  TADOConnection connection;
  connection.SetConnectionString(QStringLiteral("Driver=SQLite3;Database=/data/gis.db"));
  ReplaceConnectionPlaceholdersAdo(lines, &connection, QString(), PlaceholderCipher(PlaceholderSecret));
  EXPECT_TRUE(PlaceholderLayerPath(lines, 1).contains(QStringLiteral("\\nDriver=SQLite3\\nDatabase=/data/gis.db")))
      << PlaceholderLayerPath(lines, 1).toStdString();
  // The voxPath still replaces old.shp; it is the placeholder inside it that stays unfilled.
  EXPECT_EQ(PlaceholderLayerPath(lines, 2), QStringLiteral("/maps/~SQLConnectionString~.shp"));
  EXPECT_TRUE(PlaceholderLayerPath(lines, 3).contains(QStringLiteral("example.org/~SQLConnectionString~")));
  EXPECT_FALSE(PlaceholderLayerPath(lines, 3).contains(PlaceholderSecret));
}

} // namespace
