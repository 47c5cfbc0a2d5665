// Finding the desktop's calculator and text editor from its application
// entries and default applications, on a small folder tree.

#include "shell/core/desktop_apps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_dir.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

TEST(DesktopApps, ExecLinesSplitWithoutFieldCodes) {
  const struct {
    const char* exec;
    Words want;
  } cases[] = {
      {"gnome-calculator", {"gnome-calculator"}},
      {"gedit %U", {"gedit"}},
      {"kate -b %F --new", {"kate", "-b", "--new"}},
      {"\"/opt/my editor/bin/ed\" --x=\"a \\\"b\\\"\"", {"/opt/my editor/bin/ed", "--x=a \"b\""}},
      {"prog 100%%", {"prog", "100%"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitDesktopExec(c.exec), c.want) << c.exec;
}

class DesktopEntries : public ::testing::Test {
 protected:
  void entry(const std::string& dataDir, const std::string& name, const std::string& body) {
    fs::create_directories(fs::path(dataDir) / "applications");
    std::ofstream(fs::path(dataDir) / "applications" / name) << "[Desktop Entry]\nType=Application\n" << body;
  }
  std::string dir(const char* sub) { return (fs::path(scratch_.path()) / sub).string(); }

  test::ScratchDir scratch_{"wbdesk"};
};

TEST_F(DesktopEntries, TheDefaultApplicationWinsThenTheCategory) {
  const std::string user = dir("user"), system = dir("system"), config = dir("config");
  entry(system, "a-calc.desktop", "Exec=hidden-calc\nCategories=Utility;Calculator;\nNoDisplay=true\n");
  entry(system, "b-calc.desktop", "Exec=sys-calc %f\nCategories=Utility;Calculator;\n");
  entry(system, "notes.desktop", "Exec=notes\nCategories=Utility;TextEditor;\n");
  entry(system, "writer.desktop", "Exec=writer %F\nCategories=TextEditor;\nMimeType=text/plain;text/x-c;\n");
  entry(system, "chosen.desktop", "Exec=chosen-editor %U\nCategories=Office;\n");
  DesktopFolders f{{config}, {user, system}};

  EXPECT_EQ(desktopProgram(f, "Calculator"), Words{"sys-calc"});
  // Without a default: an editor of text/plain before one of no type.
  EXPECT_EQ(desktopProgram(f, "TextEditor", "text/plain"), Words{"writer"});
  // The default of the user's configuration names the program.
  fs::create_directories(config);
  std::ofstream(fs::path(config) / "mimeapps.list")
      << "[Added Associations]\ntext/plain=notes.desktop;\n"
      << "[Default Applications]\ntext/plain=gone.desktop;chosen.desktop;\n";
  EXPECT_EQ(desktopProgram(f, "TextEditor", "text/plain"), Words{"chosen-editor"});
  // The user's own entry of the same name comes first.
  entry(user, "b-calc.desktop", "Exec=my-calc\nCategories=Calculator;\n");
  EXPECT_EQ(desktopProgram(f, "Calculator"), Words{"my-calc"});
  EXPECT_TRUE(desktopProgram(f, "Game").empty());
  EXPECT_TRUE(desktopProgram(DesktopFolders{{}, {dir("nothing")}}, "Calculator").empty());
}

}  // namespace
}  // namespace wb
