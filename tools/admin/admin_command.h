#pragma once
// Commands of wbsys-admin. Each command lives in its own cmd_<name>.cpp and
// registers itself with a static AdminCommand object; main() dispatches.

#include <string>
#include <vector>

namespace wbadmin {

using Args = std::vector<std::string>;  // the arguments after the command name

struct AdminCommand {
  // `usage` is the one-line synopsis, `help` the text of --help (UTF-8).
  // `run` returns the process exit status.
  AdminCommand(const char* name, const char* usage, const char* help, int (*run)(const Args&));
};

// Small shared helpers for the commands.
[[noreturn]] void fail(const std::string& message);  // prints "wbsys-admin: ..." and exits 2
bool takeFlag(Args& args, const std::string& flag);  // removes it; true when present
// Removes "--opt VALUE" (or "--opt=VALUE"); empty when absent.
std::string takeOption(Args& args, const std::string& opt);
std::vector<std::string> takeRepeated(Args& args, const std::string& opt);

}  // namespace wbadmin
