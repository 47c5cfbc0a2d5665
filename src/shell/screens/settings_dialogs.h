#pragma once
// The system settings dialogs: the settings dialog (VARSET), the system
// date (DTSET), the font chooser for the report and document fonts
// (FONTSEL) and the printer setup.

#include <string>

namespace wb {

// Folders, ports and options. Every field edits its global. OK or the
// close box trims the folders and SAVEINI writes the file; Escape or
// Cancel puts every global back and leaves the file untouched. A folder
// must end with "\" (or "/") and a Y/N option be Y or N to be left; a
// refused value says what is expected.
void VARSET();

// The calendar from today; the chosen day becomes the computer's date
// (time of day kept) where the program has the right to set it, otherwise
// a message says so and nothing changes.
void DTSET();

// Font n (1-6): the font dialog preset with CFONTn, CWIDTHn and CHEIGHTn
// divided by the font ratio (NFONTRATIO); a chosen size s is stored as
// CHEIGHTn = -(s x ratio). Then the [Font] keys of fonts 1-6 are written.
void FONTSEL(int n);

// The printer-setup dialog; stores nothing of its own.
void PRINTSETUP();

// True when a folder text (trailing blanks ignored) ends with "\" or "/".
bool folderEndsWithSeparator(const std::string& folder);

// Messages (UTF-8).
inline constexpr const char* kMsgNoClockRight =
    "ไม่สามารถเปลี่ยนวันที่ของเครื่องได้ เนื่องจากโปรแกรมไม่มีสิทธิ์ตั้งวันที่และเวลาของระบบ "
    "กรุณาให้ผู้ดูแลระบบเป็นผู้ตั้งวันที่";
inline constexpr const char* kMsgClockFailed = "ไม่สามารถเปลี่ยนวันที่ของเครื่องได้";
inline constexpr const char* kTitleClock = "  ส่วนกำหนดวันที่และเวลาของระบบ";
inline constexpr const char* kMsgFolderSeparator = "ชื่อโฟลเดอร์ต้องลงท้ายด้วยเครื่องหมาย \\ หรือ /";
inline constexpr const char* kMsgYesOrNo = "กรุณาระบุ Y (ใช่) หรือ N (ไม่ใช่)";
inline constexpr const char* kTitleSettings = "  ส่วนการกำหนดค่าตัวแปรต่างๆ";

}  // namespace wb
