#pragma once

#include <QString>

// The placements of a currency symbol around an amount, as patterns in which "$" stands for the
// symbol and "1" for the amount; the index of a pattern is the settings' CurrencyFormat (positive
// amounts) or NegCurrFormat (negative amounts).
inline constexpr int GisCurrencyFormCount = 4;
inline constexpr int GisNegativeCurrencyFormCount = 16;
extern const char *const GisPositiveCurrencyForms[GisCurrencyFormCount];
extern const char *const GisNegativeCurrencyForms[GisNegativeCurrencyFormCount];

// The pattern with the symbol and the amount's digits put in.
QString GisCurrencyForm(const char *pattern, const QString &symbol, const QString &amount);
