/*
 * Registers the version command, which refuses any argument and prints the tool name with the
 * build's WBSYS_VERSION text.
 */
#include <cstdio>

#include "admin_command.h"

namespace wbadmin {
namespace {

int run(const Args& args) {
  if (!args.empty()) fail("version takes no arguments");
  std::printf("wbsys-admin %s\n", WBSYS_VERSION);
  return 0;
}

AdminCommand reg("version", "version", "Prints the version of the tool.", run);

}  // namespace
}  // namespace wbadmin
