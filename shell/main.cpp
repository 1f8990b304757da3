/*
 * Hands the command line to CartevaMain and returns its result.
 */
#include "shell/voxStartup.h"

int main(int argc, char **argv)
{
  return CartevaMain(argc, argv);
}
