/*
 * Keeps the table of admin commands, filled by AdminCommand objects before main runs, and sends
 * the arguments after the command name to that command's run function. takeFlag and takeOption
 * remove what they find from the argument vector, so each command strips its options and treats
 * what is left as positional input or as an error. fail is the common way out for usage errors,
 * with status 2.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "admin_command.h"

namespace wbadmin {

namespace {

// usage and help are stored as pointers, so registrations pass string literals that live for the
// whole run.
struct Entry {
  const char* usage;
  const char* help;
  int (*run)(const Args&);
};

// A function-local static, so the map exists whenever the first registration in any file runs.
std::map<std::string, Entry>& registry() {
  static std::map<std::string, Entry> r;
  return r;
}

void printUsage(FILE* out) {
  std::fprintf(out,
               "Usage: wbsys-admin COMMAND [ARGUMENTS...]\n"
               "       wbsys-admin COMMAND --help\n\nCommands:\n");
  // The map is ordered by name, so commands are listed alphabetically, each by its usage line
  // only.
  for (const auto& [name, e] : registry()) std::fprintf(out, "  %s\n", e.usage);
}

}  // namespace

AdminCommand::AdminCommand(const char* name, const char* usage, const char* help, int (*run)(const Args&)) {
  // A second registration under the same name replaces the first.
  registry()[name] = Entry{usage, help, run};
}

void fail(const std::string& message) {
  std::fprintf(stderr, "wbsys-admin: %s\n", message.c_str());
  // Never returns: callers rely on it ending the process with status 2.
  std::exit(2);
}

// Removes only the first occurrence; a repeated flag leaves the others in place.
bool takeFlag(Args& args, const std::string& flag) {
  for (auto it = args.begin(); it != args.end(); ++it) {
    if (*it == flag) {
      args.erase(it);
      return true;
    }
  }
  return false;
}

std::string takeOption(Args& args, const std::string& opt) {
  for (auto it = args.begin(); it != args.end(); ++it) {
    if (*it == opt) {
      // A trailing option without a value is a usage error; the next argument is taken as the
      // value whatever it is, even another option.
      if (it + 1 == args.end()) fail(opt + " needs a value");
      std::string v = *(it + 1);
      args.erase(it, it + 2);
      return v;
    }
    // The --opt=value form; "--log=" gives an empty value, which callers treat the same as an
    // absent option.
    if (it->rfind(opt + "=", 0) == 0) {
      std::string v = it->substr(opt.size() + 1);
      args.erase(it);
      return v;
    }
  }
  // Absent and empty both come back as an empty string.
  return {};
}

// Repeats takeOption until no form of the option remains, collecting values in the order they
// appear.
std::vector<std::string> takeRepeated(Args& args, const std::string& opt) {
  std::vector<std::string> r;
  for (;;) {
    bool present = false;
    for (auto& a : args)
      if (a == opt || a.rfind(opt + "=", 0) == 0) present = true;
    if (!present) return r;
    r.push_back(takeOption(args, opt));
  }
}

}  // namespace wbadmin

int main(int argc, char** argv) {
  using namespace wbadmin;
  // No command prints usage to stderr with status 2; an explicit help request prints it to stdout
  // with status 0.
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
    printUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  auto it = registry().find(argv[1]);
  if (it == registry().end()) {
    std::fprintf(stderr, "wbsys-admin: unknown command '%s'\n\n", argv[1]);
    printUsage(stderr);
    return 2;
  }
  Args args(argv + 2, argv + argc);
  // --help or -h anywhere after the command shows that command's help instead of running it, even
  // where it would be an option's value.
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      std::printf("Usage: wbsys-admin %s\n\n%s\n", it->second.usage, it->second.help);
      return 0;
    }
  }
  return it->second.run(args);
}
