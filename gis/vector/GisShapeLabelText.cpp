// The label text of a shape: the brace template ("{NAME} ({POP:N0})"), the colon template
// (":<NAME>\n<POP:.0f>") or a plain field name, and the plain form without markup.
//
// Templates come from style text, so nothing in them may reach a printf-style formatter: colon
// groups go through the typed Format with the value as its only argument, and a width or precision
// beyond MaxFormatWidth, or one taken from the arguments ("*"), is a format error. A part that
// cannot be formatted adds nothing and the rest of the label is still made.

#include "gis/core/GisLogging.h"
#include "gis/render/GisDateFormat.h"
#include "gis/render/GisFormatSettings.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/render/GisStringFormat.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace {

constexpr int MaxFormatWidth = 4096;

// Whether each conversion of a printf-style pattern keeps its numbers (argument index, width,
// precision) within MaxFormatWidth and takes none of them from the arguments.
bool LabelFormatIsBounded(const QString &pattern)
{
  bool inConversion = false;
  qint64 number = 0;
  bool inNumber = false;
  for (const QChar ch : pattern) {
    if (!inConversion) {
      inConversion = ch == QLatin1Char('%');
      continue;
    }
    if (ch.isDigit()) {
      number = inNumber ? number * 10 + ch.digitValue() : ch.digitValue();
      inNumber = true;
      if (number > MaxFormatWidth)
        return false;
      continue;
    }
    inNumber = false;
    if (ch == QLatin1Char('*'))
      return false;
    if (ch.isLetter() || ch == QLatin1Char('%'))
      inConversion = false;
  }
  return true;
}

// One colon-template group: the value by its kind, or nothing when it does not fit the pattern.
QString FormatLabelGroup(const Variant &value, const QString &format)
{
  if (format.isEmpty())
    return value.IsNull() || value.IsEmpty() ? QString() : value.AsString();
  try {
    if (value.VarType() == varBoolean)
      return value.AsString();
    if (value.VarType() == varDate)
      return GisFormatDateTime(format, value.AsDateTime(), *GisFormatSettings());
    const QString pattern = QLatin1Char('%') + format;
    if (!LabelFormatIsBounded(pattern))
      return QString();
    if (value.IsIntegral())
      return Format(pattern, {value.AsInt64()});
    if (value.IsFloat() || value.VarType() == varCurrency)
      return Format(pattern, {value.AsDouble()});
    if (value.IsText()) {
      const QString text = value.AsString();
      return Format(pattern, {text});
    }
  } catch (const Exception &) {
  }
  return QString();
}

} // namespace

namespace {

// A field's value for a label, Unassigned when the layer has no such field; the name is logged once
// per layer so that a mistyped template shows up without flooding the log.
template <typename Read>
Variant LabelFieldValue(TGIS_Shape &shape, const QString &name, Read read)
{
  Variant value;
  try {
    value = read(name);
  } catch (const Exception &) {
    return Variant();
  }
  if (value.IsEmpty())
    if (TGIS_LayerVector *layer = shape.Layer()) {
      const QString key = name.toUpper();
      if (!layer->labelFieldsMissing.contains(key)) {
        layer->labelFieldsMissing.insert(key, true);
        qCWarning(GisLog).noquote() << "Layer" << layer->Name() << "has no field" << name << "for its labels";
      }
    }
  return value;
}

} // namespace

QString TGIS_Shape::GetLabel() { return FormatLabel(); }

QString TGIS_Shape::FormatLabel()
{
  const QString value = Params()->Labels()->Value();
  if (value.isEmpty() || value.startsWith(QLatin1Char(':')))
    return FormatLabelColon();

  QString result;
  QString name, format;
  enum { Text, Name, Format } state = Text;
  for (const QChar ch : value) {
    switch (state) {
    case Text:
      if (ch == QLatin1Char('{')) {
        name.clear();
        format.clear();
        state = Name;
      } else if (ch != QLatin1Char('}')) {
        // A lone "}" is a broken placeholder: it adds nothing.
        result += ch;
      }
      break;
    case Name:
    case Format:
      if (ch == QLatin1Char('}')) {
        const Variant field = LabelFieldValue(*this, name, [this](const QString &n) { return GetFieldEx(n); });
        if (!field.IsNull() && !field.IsEmpty())
          result += TGIS_StringFormat::Format(format, field);
        state = Text;
      } else if (state == Name && ch == QLatin1Char(':')) {
        state = Format;
      } else {
        (state == Name ? name : format) += ch;
      }
      break;
    }
  }
  return result;
}

QString TGIS_Shape::FormatLabelColon()
{
  const TGIS_ParamsLabel &labels = *Params()->Labels();
  const QString text = labels.Value().isEmpty() ? labels.Field() : labels.Value();
  if (!labels.Value().isEmpty() && !labels.Value().startsWith(QLatin1Char(':')))
    return labels.Value();
  if (!text.startsWith(QLatin1Char(':'))) {
    if (text.isEmpty())
      return QString();
    const Variant field = LabelFieldValue(*this, text, [this](const QString &n) { return GetFieldEx(n); });
    return field.IsNull() || field.IsEmpty() ? QString() : field.AsString();
  }

  QString result;
  QString name, format;
  enum { Text, Escape, Name, Format } state = Text;
  for (qsizetype index = 1; index < text.size(); ++index) {
    const QChar ch = text[index];
    switch (state) {
    case Text:
      if (ch == QLatin1Char('<'))
        state = Name;
      else if (ch == QLatin1Char('\\'))
        state = Escape;
      else
        result += ch;
      break;
    case Escape:
      if (ch == QLatin1Char('n') || ch == QLatin1Char('\r'))
        result += QStringLiteral("<BR>");
      else
        result += ch;
      state = Text;
      break;
    case Name:
      if (ch == QLatin1Char(':')) {
        state = Format;
      } else if (ch == QLatin1Char('>')) {
        // A group without a format: no output, and its name leads the next group's name.
        state = Text;
      } else {
        name += ch;
      }
      break;
    case Format:
      if (ch == QLatin1Char(' '))
        break;
      if (ch == QLatin1Char('>')) {
        const Variant field = LabelFieldValue(*this, name, [this](const QString &n) { return GetField(n); });
        if (!field.IsEmpty())
          result += FormatLabelGroup(field, format);
        name.clear();
        format.clear();
        state = Text;
      } else {
        format += ch;
      }
      break;
    }
  }
  return result;
}

QString TGIS_Shape::GetLabelPlain(bool allLines)
{
  const QString label = FormatLabel();
  QString result;
  QString tag;
  int depth = 0;
  bool inTag = false;
  for (const QChar ch : label) {
    if (ch == QLatin1Char('<')) {
      ++depth;
      inTag = true;
      tag.clear();
      continue;
    }
    if (ch == QLatin1Char('>')) {
      --depth;
      if (!inTag)
        continue;
      inTag = false;
      const QString name = tag.trimmed().section(QLatin1Char(' '), 0, 0);
      const bool lineBreak =
          name == QLatin1String("BR") || name == QLatin1String("HR") || name == QLatin1String("P");
      if (!allLines && lineBreak)
        return result;
      result += QLatin1Char(' ');
      continue;
    }
    if (inTag)
      tag += ch.toUpper();
    else
      result += ch;
  }
  if (depth != 0 || inTag)
    return label;
  return result;
}
