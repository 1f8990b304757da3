// Projection classes are made known by name in the registration table, and every row's class is
// built into the program: a misspelt class name in either table shows up as a row without its
// class.

#include "gis/cs/GisCsProjList.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(ProjRegistrations, EveryRowHasItsClass)
{
  QStringList waiting;
  for (const TGIS_CSProjRegistration &row : GisCSProjRegistrations())
    if (!GisCSProjCreate(QString::fromUtf16(row.ClassName), row.Code, QString::fromUtf16(row.Name)))
      waiting << QString::fromUtf16(row.ClassName) + QLatin1Char(' ') + QString::number(row.Code);
  EXPECT_TRUE(waiting.isEmpty()) << "no class for: " << waiting.join(QStringLiteral(", ")).toStdString();
}
