// The error rows as Error.log and the error dialog show them: a changed
// number, subsystem or text here is a changed message for the user.

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "storage/core/error_codes.h"

namespace wb {
namespace {

// Calls raise, which the test requires to throw a RuntimeError. It checks that what() equals the
// message line built from the exception's info, then returns that info. If raise returns without
// throwing, the default ErrorInfo comes back and the caller's comparisons fail.
ErrorInfo raised(ErrorId id, ErrorValues values, const std::string& file, const std::string& op) {
  try {
    raise(id, values, file, op);
  } catch (const RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), errorMessageLine(e.info()));
    return e.info();
  }
  return {};
}

// Each row gives an id, the values for its text's places, and the file and operation passed to
// raise. It also gives the expected kind, general code and full line. The line is "Error", then
// subsystem/sub-code, two spaces and the filled text, followed by ": file" when a file is given or
// else ": operation" when one is given. For example, FieldWidthOverflow with 123456, NETWT, 5 and
// 0 reads "123456 does not fit field NETWT (5,0): W.DBF".
TEST(ErrorCodes, RowsGiveTheMessageLines) {
  struct Case {
    ErrorId id;
    ErrorValues values;
    const char* file;
    const char* op;
    ErrorKind kind;
    int genCode;
    const char* line;
  } cases[] = {
      {ErrorId::TableCorrupt,
       {"bad header"},
       "/d/WEIGH.DBF",
       "",
       ErrorKind::Corrupt,
       32,
       "Error DBFNTX/1012  Corrupt table: bad header: /d/WEIGH.DBF"},
      {ErrorId::FieldWidthOverflow,
       {"123456", "NETWT", "5", "0"},
       "W.DBF",
       "",
       ErrorKind::WidthOverflow,
       34,
       "Error DBFNTX/1021  Data width error: 123456 does not fit field NETWT (5,0): W.DBF"},
      {ErrorId::FieldTypeMismatch,
       {"CUSTNO", "C", "N"},
       "W.DBF",
       "",
       ErrorKind::TypeMismatch,
       33,
       "Error DBFNTX/1020  Data type error: field CUSTNO (C) given N: W.DBF"},
      // One sub-code, several texts and kinds.
      {ErrorId::TooManyRecords,
       {},
       "W.DBF",
       "append",
       ErrorKind::Generic,
       31,
       "Error DBFNTX/1011  Too many records: W.DBF"},
      {ErrorId::PackedFileLock,
       {},
       "W.DBF",
       "pack",
       ErrorKind::Io,
       24,
       "Error DBFNTX/1011  Cannot lock the packed file: W.DBF"},
      {ErrorId::AreaNoAlias,
       {"CUST"},
       "",
       "select",
       ErrorKind::UnknownName,
       15,
       "Error DBFNTX/1002  Alias does not exist: CUST: select"},
      {ErrorId::AppendLockFailed,
       {},
       "W.DBF",
       "",
       ErrorKind::AppendLocked,
       40,
       "Error DBFNTX/1024  Append lock failed: W.DBF"},
      {ErrorId::ReadFailed,
       {"Input/output error"},
       "W.DBF",
       "",
       ErrorKind::Io,
       23,
       "Error DBFNTX/1010  Read error (Input/output error): W.DBF"},
      // Index rows carry codes of their own.
      {ErrorId::IndexIo,
       {"Read", "No space left on device"},
       "W1.NTX",
       "Read",
       ErrorKind::Io,
       0,
       "Error DBFNTX/1101  Read error: No space left on device: W1.NTX"},
      {ErrorId::IndexInUse,
       {},
       "W1.NTX",
       "open",
       ErrorKind::SharingConflict,
       0,
       "Error DBFNTX/1103  Index file in use elsewhere: W1.NTX"},
      {ErrorId::KeysWrongSize,
       {"30", "4", "8"},
       "",
       "",
       ErrorKind::Generic,
       0,
       "Error DBFNTX/1110  Keys of 30 bytes for 4 entries of 8"},
      {ErrorId::ValueTypeMismatch,
       {"text", "N"},
       "",
       "",
       ErrorKind::TypeMismatch,
       0,
       "Error BASE/???  Argument error: text expected, got N"},
      {ErrorId::NoVariable,
       {"NOSUCH"},
       "",
       "1 + nosuch",
       ErrorKind::UnknownName,
       14,
       "Error BASE/1003  Variable does not exist: NOSUCH: 1 + nosuch"},
      {ErrorId::AmbiguousFunction,
       {"SUB", "SUBSTR", "SUBTOTAL"},
       "",
       "",
       ErrorKind::UnknownFunction,
       12,
       "Error BASE/1001  Ambiguous function name: SUB (SUBSTR, SUBTOTAL)"},
      {ErrorId::ArrayBound, {}, "", "", ErrorKind::Generic, 2, "Error BASE/1132  Bound error: array access"},
      {ErrorId::StringOverflow, {}, "", "", ErrorKind::Generic, 3, "Error BASE/1234  String overflow"},
      {ErrorId::ArgumentCount,
       {"LEFT", "2 arguments", "1"},
       "",
       "",
       ErrorKind::TypeMismatch,
       1,
       "Error BASE/1099  Argument error in LEFT: takes 2 arguments, got 1"},
  };
  // Besides the line, every raised error must keep its file and operation exactly as passed. raise
  // takes no OS code here, so osCode must be 0.
  for (const Case& c : cases) {
    ErrorInfo e = raised(c.id, c.values, c.file, c.op);
    EXPECT_EQ(errorMessageLine(e), c.line);
    EXPECT_EQ(e.kind, c.kind) << c.line;
    EXPECT_EQ(e.genCode, c.genCode) << c.line;
    EXPECT_EQ(e.fileName, c.file);
    EXPECT_EQ(e.operation, c.op);
    EXPECT_EQ(e.osCode, 0);
  }
}

// The key is the triple that the user sees: subsystem, sub-code and text. emplace's second is
// false on a repeat, which flags two rows that would print the same message. Rows may still share
// a sub-code, as 1011 does, if their texts differ.
TEST(ErrorCodes, NoTwoRowsShowTheSameMessage) {
  std::set<std::tuple<std::string_view, int, std::string_view>> seen;
  for (const ErrorRow& row : errorRows()) {
    EXPECT_TRUE(seen.emplace(row.subsystem, row.subCode, row.text).second)
        << row.subsystem << "/" << row.subCode << " " << row.text;
    EXPECT_FALSE(row.text.empty());
    EXPECT_TRUE(row.subsystem == "DBFNTX" || row.subsystem == "BASE") << row.text;
  }
}

// Each index id needs a non-zero sub-code that differs from the other index ids, which the codes
// set checks. It must also differ from every other row of the same subsystem, so an index message
// never shares a number with a table message.
TEST(ErrorCodes, IndexRowsHaveCodesOfTheirOwn) {
  std::set<int> codes;
  for (ErrorId id : {ErrorId::IndexIo, ErrorId::IndexNotFound, ErrorId::IndexInUse, ErrorId::IndexReadOnly,
                     ErrorId::IndexCorrupt, ErrorId::IndexFull, ErrorId::InvalidKeySize, ErrorId::KeyTextTooLong,
                     ErrorId::KeyWrongSize, ErrorId::KeysWrongSize, ErrorId::KeyNumberTooWide}) {
    const ErrorRow& row = errorRow(id);
    EXPECT_NE(row.subCode, 0) << row.text;
    EXPECT_TRUE(codes.insert(row.subCode).second) << row.text;
    for (const ErrorRow& other : errorRows())
      if (other.id != id && other.subsystem == row.subsystem) {
        EXPECT_NE(other.subCode, row.subCode) << row.text;
      }
  }
}

TEST(ErrorCodes, FileNamesShowWithoutControlCharacters) {
  ErrorInfo e = raised(ErrorId::TableCorrupt, {"no fields"}, "/d/W\nX\x1B.DBF", "");
  // The newline and ESC in the name are printed as \x0A and \x1B escapes, so the name cannot split
  // the log line or reach a terminal as a control sequence.
  EXPECT_EQ(errorMessageLine(e), "Error DBFNTX/1012  Corrupt table: no fields: /d/W\\x0AX\\x1B.DBF");
}

TEST(ErrorCodes, ValuesFillThePlacesInOrder) {
  // errorText gives only the row's text with its places filled, without the "Error" prefix or a
  // file.
  EXPECT_EQ(errorText(ErrorId::KeySizeOutOfRange, {"300", "NAME+ADDR"}), "Key size 300 out of range for: NAME+ADDR");
  // A value short leaves its place empty rather than showing the marker.
  EXPECT_EQ(errorText(ErrorId::KeySizeOutOfRange, {"300"}), "Key size 300 out of range for: ");
  // The second value brings its own ": ", so the filled text reads "in VAL: text expected" with no
  // separator added between the places.
  EXPECT_EQ(errorText(ErrorId::FunctionArgument, {"VAL", ": text expected"}), "Argument error in VAL: text expected");
}

}  // namespace
}  // namespace wb
