// Template lines as fixed-width text: section letters, commands, positions
// and the conversion to device units.

#include "documents/template_line.h"

#include <gtest/gtest.h>

#include <string>

namespace wb {
namespace {

// One line to parse and the section, command, alignment and number it must give. Section 0 means
// the line is a comment.
struct CommandCase {
  const char* line;
  char section;
  TemplateCommand command;
  SayAlign align;
  int number;
};

// Section and command letters are read in either case. FONTn parses as a start-aligned Say with
// font n. An unusable font or pen number leaves 0, or makes the command Ignored, as with LINE4.
// Sums run up to 40.
TEST(TemplateLine, SectionsAndCommands) {
  const CommandCase cases[] = {
      {"H SAYR1 00010 00020 CHLINE", 'H', TemplateCommand::Say, SayAlign::Start, 1},
      {"s sayl2 00010 00020 CHLINE", 'S', TemplateCommand::Say, SayAlign::End, 2},
      {"D SAYC3 00010 00020 x", 'D', TemplateCommand::Say, SayAlign::Centre, 3},
      {"I FONT2 00010 00020 x", 'I', TemplateCommand::Say, SayAlign::Start, 2},
      {"F SAYR9 00010 00020 x", 'F', TemplateCommand::Say, SayAlign::Start, 0},  // prints nothing
      {"F SAYR  00010 00020 x", 'F', TemplateCommand::Say, SayAlign::Start, 0},
      {"H LINE3 00010 00020 00010 00500", 'H', TemplateCommand::Line, SayAlign::Start, 3},
      {"H LINE4 00010 00020 00010 00500", 'H', TemplateCommand::Ignored, SayAlign::Start, 0},
      {"H image 00010 00020 00100 00100 logo.bmp", 'H', TemplateCommand::Image, SayAlign::Start, 0},
      {"H DTMAX 00008 00020", 'H', TemplateCommand::DtMax, SayAlign::Start, 0},
      {"D SUM07 00000 00000 DETAIL->AMOUNT", 'D', TemplateCommand::Sum, SayAlign::Start, 7},
      {"D SUM40 00000 00000 1", 'D', TemplateCommand::Sum, SayAlign::Start, 40},
      {"D SUMXY 00000 00000 1", 'D', TemplateCommand::Sum, SayAlign::Start, 0},
      {"H SAYX1 00010 00020 x", 'H', TemplateCommand::Ignored, SayAlign::Start, 0},
      {"H PRINT 00010 00020 x", 'H', TemplateCommand::Ignored, SayAlign::Start, 0},
      // Anything but H, S, D, I, F in position 1 is a comment.
      {" SAYR1 00010 00020 x", 0, TemplateCommand::Ignored, SayAlign::Start, 0},
      {"* SAYR1 00010 00020 x", 0, TemplateCommand::Ignored, SayAlign::Start, 0},
      {"X SAYR1 00010 00020 x", 0, TemplateCommand::Ignored, SayAlign::Start, 0},
      {"", 0, TemplateCommand::Ignored, SayAlign::Start, 0},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Each line is parsed on its own, with no state carried between cases.
    TemplateLine t = parseTemplateLine(c.line);
    EXPECT_EQ(t.section, c.section);
    EXPECT_EQ(t.command, c.command);
    EXPECT_EQ(t.align, c.align);
    EXPECT_EQ(t.number, c.number);
  }
}

TEST(TemplateLine, PositionsTextAndFile) {
  // Positions may carry a decimal part ("012.5" is 12.5), and trailing spaces are cut from the
  // expression.
  TemplateLine say = parseTemplateLine("D SAYL1 012.5 00700 TRANSFORM(DETAIL->AMOUNT, \"999.99\")   ");
  EXPECT_DOUBLE_EQ(say.row, 12.5);
  EXPECT_DOUBLE_EQ(say.col, 700);
  EXPECT_EQ(say.expression, "TRANSFORM(DETAIL->AMOUNT, \"999.99\")");

  TemplateLine line = parseTemplateLine("H LINE2 00118 00030 00130 00770");
  EXPECT_DOUBLE_EQ(line.row, 118);
  EXPECT_DOUBLE_EQ(line.col, 30);
  EXPECT_DOUBLE_EQ(line.row2, 130);
  EXPECT_DOUBLE_EQ(line.col2, 770);
  EXPECT_TRUE(line.expression.empty());

  // The file name keeps its inner space but loses the spaces around it.
  TemplateLine image = parseTemplateLine("H IMAGE 00010 00020 00075 00150   logo 1.bmp   ");
  EXPECT_DOUBLE_EQ(image.row2, 75);   // height
  EXPECT_DOUBLE_EQ(image.col2, 150);  // width
  EXPECT_EQ(image.file, "logo 1.bmp");

  // A line ends at position 200.
  std::string longLine = "F SAYR1 00010 00010 \"" + std::string(170, 'a') + "\"" + std::string(20, 'b');
  TemplateLine cut = parseTemplateLine(longLine);
  EXPECT_EQ(cut.expression.size(), 180u);
  EXPECT_EQ(cut.expression.back(), 'b');

  // A short line keeps what it has.
  TemplateLine shortLine = parseTemplateLine("H DTMAX 00003");
  // A missing column reads as 0.
  EXPECT_DOUBLE_EQ(shortLine.row, 3);
  EXPECT_DOUBLE_EQ(shortLine.col, 0);
}

TEST(TemplateLine, DeviceUnitsDropTheFraction) {
  // Hundredths of an inch times dpi over 100, truncated toward zero: 12.5 at 180 dpi is 22.5,
  // giving 22, and -22.5 gives -22.
  EXPECT_EQ(toDeviceUnits(100, 300), 300);
  EXPECT_EQ(toDeviceUnits(12.5, 180), 22);  // 22.5
  EXPECT_EQ(toDeviceUnits(0.99, 100), 0);
  EXPECT_EQ(toDeviceUnits(-12.5, 180), -22);
}

}  // namespace
}  // namespace wb
