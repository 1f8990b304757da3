// Shows the extent dialog, the target chooser and the project save dialog one after the other for a look at them under a
// virtual X server (not run by the tests): each argument opens one dialog, the next once it is closed.
//   extent               the extent dialog on a part of the world within the world in degrees
//   target:KINDS         the target chooser offering the comma-separated kinds file, sql and web
//   saveproject          the SQL store's save dialog listing two stored projects of an SQLite file
//   connectioneditor     the connection editor on a string with a password (shown masked)
//   savefile:NAME        "Save project file as..." proposing the name, in the current folder
//   openlayer            "Add layer..." listing a vector layer, an image store and a grid store of an
//                        SQLite file that the kernel's writers made
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/db/AdoConnection.h"
#include "services/voxADOConnectionEditorFormUnit.h"
#include "services/voxChooseTargetDialogUnit.h"
#include "services/voxOpenLayerFromSQLDialogUnit.h"
#include "services/voxProjectFileDialogs.h"
#include "services/voxSaveProjectToSQLDialogUnit.h"
#include "services/voxSet2DExtentDialogUnit.h"
#include "tests/services/SQLLayerStoreWriter.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

void ShowDialogsProbeDialog(const QString &_kind, const QString &_value)
{
  if (_kind == QLatin1String("extent")) {
    TvoxSet2DExtentDialog dialog(nullptr);
    dialog.setVoxGisMaxExtent({-180, -90, 180, 90});
    dialog.setVoxGisExtent({5.866, 47.27, 15.042, 55.059});
    dialog.Execute();
  } else if (_kind == QLatin1String("target")) {
    TTargets targets;
    const QStringList kinds = _value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (kinds.contains(QLatin1String("file")))
      targets |= taFile;
    if (kinds.contains(QLatin1String("sql")))
      targets |= taSQLServer;
    if (kinds.contains(QLatin1String("web")))
      targets |= taWebService;
    TvoxChooseTargetDialog dialog(nullptr, targets);
    dialog.setTitle(QStringLiteral("Choose open source"));
    dialog.setMessage(QStringLiteral("Open it..."));
    dialog.setFileOptionMessage(QStringLiteral("from file"));
    dialog.setSQLServerOptionMessage(QStringLiteral("from SQL server"));
    dialog.setWebServiceOptionMessage(QStringLiteral("from web service"));
    dialog.Execute();
  } else if (_kind == QLatin1String("saveproject")) {
    QTemporaryDir folder;
    const QString text = QStringLiteral("Driver=SQLite3;Database=") + folder.filePath(QStringLiteral("store.sqlite"));
    {
      TADOConnection maker;
      maker.SetConnectionString(text);
      for (const QString &statement : voxProjectTableStatements(maker.DbmsName()))
        maker.ExecuteDirect(statement);
      maker.ExecuteDirect(QStringLiteral("INSERT INTO zazGISProject VALUES ('World overview', 'Countries and "
                                         "capitals of the sample map', '[VarovEDE]')"));
      maker.ExecuteDirect(QStringLiteral("INSERT INTO zazGISProject VALUES ('Alpine rivers', 'Rivers and lakes "
                                         "of the Alps', '[VarovEDE]')"));
    }
    TvoxSaveProjectToSQLDialog dialog(nullptr);
    dialog.SetTitle(QStringLiteral("Save project file as..."));
    dialog.SetDenomination(QStringLiteral("World overview 2"));
    dialog.SetUseADOConnection(true);
    dialog.SetADOConnectionString(text);
    dialog.Execute();
  } else if (_kind == QLatin1String("connectioneditor")) {
    QString text = QStringLiteral("Driver={PostgreSQL Unicode};Server=db.example.org;Port=5432;Database=gis;"
                                  "UID=ada;PWD=Secret7");
    EditConnectionString(text, QStringLiteral("Edit connection string"));
  } else if (_kind == QLatin1String("openlayer")) {
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("store.sqlite"));
    GisSqliteLibraryName() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
    RegisterBuiltinLayerKinds();
    WriteStoredCountries(SQLiteLayerStore(database));
    WriteStoredRasters(SQLiteLayerStore(database));
    TvoxOpenLayerFromSQLDialog dialog(nullptr);
    dialog.SetTitle(QStringLiteral("Add layer..."));
    dialog.SetUseADOConnection(true);
    dialog.SetADOConnectionString(QStringLiteral("Driver=SQLite3;Database=") + database);
    dialog.SetFilter({sltLayerTypeAll, sltLayerTypeVector, sltLayerTypePixel, sltLayerTypeGrid});
    dialog.SetDefaultExt(sltLayerTypeAll);
    dialog.Execute();
  } else if (_kind == QLatin1String("savefile")) {
    RegisterBuiltinLayerKinds();
    voxAskProjectFileToSave(_value);
  }
}

} // namespace

int main(int argc, char *argv[])
{
  QApplication application(argc, argv);
  for (const QString &argument : application.arguments().mid(1)) {
    const qsizetype colon = argument.indexOf(QLatin1Char(':'));
    ShowDialogsProbeDialog(argument.left(colon), colon < 0 ? QString() : argument.mid(colon + 1));
  }
  return 0;
}
