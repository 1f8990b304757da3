/*
 * Holds the currency placement patterns and fills one in, swapping its two placeholders for the
 * given texts.
 */
#include "gis/render/GisCurrencyForms.h"

const char *const GisPositiveCurrencyForms[GisCurrencyFormCount] = {"$1", "1$", "$ 1", "1 $"};

const char *const GisNegativeCurrencyForms[GisNegativeCurrencyFormCount] = {
    "($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-",
    "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)",
};

QString GisCurrencyForm(const char *pattern, const QString &symbol, const QString &amount)
{
  QString result;
  for (const char *p = pattern; *p; ++p) {
    // Inserted text is not scanned again, so a symbol containing "1" or "$" stays intact.
    if (*p == '$')
      result += symbol;
    else if (*p == '1')
      result += amount;
    else
      result += QLatin1Char(*p);
  }
  return result;
}
