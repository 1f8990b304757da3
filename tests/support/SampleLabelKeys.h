#pragma once

// The "Label.*" keys the sample collection (data/carteva.sql) gives the countries layer of its
// "World" map, as style lines a layer's style list loads.

#include "platform/rtl/StringList.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>

inline TStringList SampleCountryLabelKeys()
{
  QFile sql(QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/carteva.sql"));
  if (!sql.open(QIODevice::ReadOnly))
    return {};
  const QString text = QString::fromUtf8(sql.readAll());
  const qsizetype begin = text.indexOf(QStringLiteral("\"Name\": \"countries\""));
  const qsizetype end = text.indexOf(QLatin1Char('}'), begin);
  TStringList keys;
  static const QRegularExpression labelKey(QStringLiteral(R"re("(Label\.[A-Za-z.]+)": "([^"]*)")re"));
  for (auto match = labelKey.globalMatch(text.mid(begin, end - begin)); match.hasNext();) {
    const auto m = match.next();
    keys.Add(m.captured(1) + QLatin1Char('=') + m.captured(2));
  }
  return keys;
}
