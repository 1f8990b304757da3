#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

TEST(Exception, CarriesItsMessageAsTextAndUtf8)
{
  try {
    throw EConvertError(QStringLiteral("'x\u00e9' is not a valid integer value"));
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'x\u00e9' is not a valid integer value"));
    EXPECT_STREQ(e.what(), "'x\xc3\xa9' is not a valid integer value");
  }
}

TEST(Exception, ListErrorsAndTheSilentAbort)
{
  EXPECT_EQ(EListError::IndexOutOfBounds(-1).Message(), QStringLiteral("List index out of bounds (-1)"));
  EXPECT_EQ(EListError::DuplicatesNotAllowed().Message(), QStringLiteral("Duplicates not allowed"));
  EXPECT_THROW(Abort(), EAbort);
}
