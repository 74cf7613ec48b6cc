// @file The application object (grows with the layers below it).
#include "app/Application.h"

#include <cstdio>

int runApplication(int, char**)
{
  std::puts("brassguard " BG_VERSION);
  return 0;
}
