#include <cstdio>
#include <cstring>

namespace {

void printHelp() {
  std::printf(
      "wbsys %s - weighbridge station program\n"
      "\n"
      "Usage: wbsys [SETTINGS-FILE]\n"
      "       wbsys --tour DIR\n"
      "       wbsys --version | --help\n"
      "\n"
      "SETTINGS-FILE  the workstation's settings file (default ./TRUCK.INI)\n",
      WBSYS_VERSION);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    printHelp();
    return 0;
  }
  if (argc > 1 && !std::strcmp(argv[1], "--version")) {
    std::printf("wbsys %s\n", WBSYS_VERSION);
    return 0;
  }
  printHelp();
  return 0;
}
