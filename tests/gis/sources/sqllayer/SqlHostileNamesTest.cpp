// Names that SQL text would misread (quotes, backslashes, semicolons, comment marks) given to the
// statements of the tables every SQL vector layer shares (named styles and stored projects), on
// every target: each statement changes only the named row, and no statement text carries a name,
// since a server that reads a backslash as an escape would widen a quoted one.

#include "tests/gis/sources/sqllayer/SqlTargetsFixture.h"

#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"

#include <algorithm>

namespace {

// Each at most 64 characters, the width of the name columns.
const QStringList &HostileRowNames()
{
  static const QStringList names{
      QStringLiteral("O'Brien's roads"),
      QStringLiteral("x' OR '1'='1"),
      QStringLiteral("back\\' OR 1=1 --"),
      QStringLiteral("semi'; DELETE FROM zazGISStyle; --"),
      QStringLiteral("block /* comment */ 'end"),
      QStringLiteral("ends with a backslash\\"),
      QStringLiteral("\"double\" quoted; -- and more"),
  };
  return names;
}

const QString kHostileBystander = QStringLiteral("bystander");

QStringList SortedRowNames(QStringList names)
{
  std::sort(names.begin(), names.end());
  return names;
}

QString HostileStyleText(const QString &name, const QString &version)
{
  return QStringLiteral("[VarovEDE Layer]\r\nCaption=") + name + QLatin1Char(' ') + version;
}

QString HostileProjectText(qsizetype index, const QString &version)
{
  return QStringLiteral("[VarovEDE]\r\nTitle=project %1 %2").arg(index).arg(version);
}

class SqlHostileNames : public SqlTargetsFixture
{
protected:
  // A layer of the target connected, its style and project tables named for the target (the
  // PostgreSQL targets share one database), every statement text recorded.
  std::unique_ptr<TGIS_LayerSqlAbstract> ConnectedLayer(const TSqlTarget &target)
  {
    const QStringList entries{QStringLiteral("zazGISStyle=") + TargetTable(target, QStringLiteral("styles")),
                              QStringLiteral("zazGISProject=") + TargetTable(target, QStringLiteral("projects"))};
    const QString path = TargetConnector(target, TargetTable(target, QStringLiteral("roads")), entries);
    std::unique_ptr<TGIS_LayerSqlAbstract> layer = TargetLayer(path);
    if (!layer)
      return nullptr;
    layer->SetOnSQLExecute([this](const QString &text) { Executed.append(text); });
    layer->ReadSqlParameters();
    return layer;
  }

  // No recorded statement holds a name, as it is or with its quotes doubled.
  void ExpectNoNameInTheStatements() const
  {
    for (const QString &name : HostileRowNames())
      for (const QString &text : Executed) {
        EXPECT_FALSE(text.contains(name)) << text.toStdString();
        EXPECT_FALSE(text.contains(QString(name).replace(QLatin1Char('\''), QStringLiteral("''"))))
            << text.toStdString();
      }
  }

  QStringList Executed;
};

} // namespace

TEST_F(SqlHostileNames, StylesWrittenTwiceChangeOnlyTheirOwnRow)
{
  for (const TSqlTarget &target : kSqlTargets) {
    SCOPED_TRACE(target.Name);
    if (!Reach(target))
      continue;
    Executed.clear();
    std::unique_ptr<TGIS_LayerSqlAbstract> layer = ConnectedLayer(target);
    ASSERT_NE(layer, nullptr);
    layer->CreateStyleTable();
    layer->WriteStyle(kHostileBystander, QStringLiteral("kept"), HostileStyleText(kHostileBystander, QStringLiteral("kept")));
    // Inserted, then updated: the second write finds the row by its name.
    for (const QString &version : {QStringLiteral("first"), QStringLiteral("second")})
      for (const QString &name : HostileRowNames())
        layer->WriteStyle(name, version, HostileStyleText(name, version));

    EXPECT_EQ(SortedRowNames(layer->GetAvailableStyles()->Lines()), SortedRowNames(HostileRowNames() + QStringList{kHostileBystander}));
    EXPECT_EQ(layer->ReadStyle(kHostileBystander), HostileStyleText(kHostileBystander, QStringLiteral("kept")));
    for (const QString &name : HostileRowNames())
      EXPECT_EQ(layer->ReadStyle(name), HostileStyleText(name, QStringLiteral("second"))) << name.toStdString();
    layer->CloseConnection();
    ExpectNoNameInTheStatements();
  }
}

TEST_F(SqlHostileNames, ProjectsWrittenTwiceChangeOnlyTheirOwnRow)
{
  for (const TSqlTarget &target : kSqlTargets) {
    SCOPED_TRACE(target.Name);
    if (!Reach(target))
      continue;
    Executed.clear();
    std::unique_ptr<TGIS_LayerSqlAbstract> layer = ConnectedLayer(target);
    ASSERT_NE(layer, nullptr);
    layer->CreateProjectTable();
    layer->WriteProject(kHostileBystander, QStringLiteral("kept"), HostileProjectText(-1, QStringLiteral("kept")));
    const QStringList &names = HostileRowNames();
    for (const QString &version : {QStringLiteral("first"), QStringLiteral("second")})
      for (qsizetype i = 0; i < names.size(); ++i)
        layer->WriteProject(names[i], version, HostileProjectText(i, version));
    EXPECT_EQ(SortedRowNames(layer->GetAvailableProjects()->Lines()), SortedRowNames(names + QStringList{kHostileBystander}));

    // Each read connects and closes again.
    const auto title = [&layer](const QString &name) {
      return layer->GetProject(name, nullptr)->IniObj()->ReadString(QStringLiteral("VarovEDE"),
                                                                    QStringLiteral("Title"), QString());
    };
    EXPECT_EQ(title(kHostileBystander), QStringLiteral("project -1 kept"));
    for (qsizetype i = 0; i < names.size(); ++i)
      EXPECT_EQ(title(names[i]), QStringLiteral("project %1 second").arg(i)) << names[i].toStdString();
    ExpectNoNameInTheStatements();
  }
}
