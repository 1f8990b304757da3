#include "app/Version.h"

#include <cstdio>

// Until the main window exists the program only tells who it is.
int main()
{
  std::printf("%s %s\n", CARTEVA_PRODUCT_NAME, CARTEVA_VERSION);
  return 0;
}
