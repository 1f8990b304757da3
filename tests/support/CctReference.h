#pragma once

// PROJ's cct (proj-bin, scripts/deps.sh) as the reference of points beyond recorded tables: the
// points of an operation sent through it when the test runs.

#include "tests/support/ReferenceTools.h"

#include <QRegularExpression>

#include <limits>
#include <vector>

struct TCctPoint
{
  double X;
  double Y;
};

// cct's results of the points (for a projection: longitude and latitude in degrees, forward), one
// per point; NaN where cct fails the point. Fewer points than given when cct did not run.
inline std::vector<TCctPoint> CctRun(const QString &_operation, const std::vector<TCctPoint> &_points)
{
  QStringList arguments = {QStringLiteral("-d"), QStringLiteral("9"), QStringLiteral("-z"), QStringLiteral("0"),
                           QStringLiteral("-t"), QStringLiteral("0")};
  arguments += _operation.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  QByteArray input;
  for (const TCctPoint &p : _points)
    input += QByteArray::number(p.X, 'g', 17) + ' ' + QByteArray::number(p.Y, 'g', 17) + '\n';
  // A failed point is a line "# Record n TRANSFORMATION ERROR: ..." and a line with the reason.
  std::vector<TCctPoint> result;
  const QList<QByteArray> lines = RunReferenceTool(QStringLiteral("cct"), arguments, input).split('\n');
  constexpr double failed = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    if (line.startsWith('#')) {
      result.push_back({failed, failed});
      ++i;
      continue;
    }
    const QList<QByteArray> numbers = line.simplified().split(' ');
    if (numbers.size() >= 2)
      result.push_back({numbers[0].toDouble(), numbers[1].toDouble()});
  }
  return result;
}
