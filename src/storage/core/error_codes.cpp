/*
 * Holds the storage layer's error rows in one constant table indexed by ErrorId, and builds texts,
 * error records and thrown errors from a row. A compile-time check ties the table to the enum, so
 * errorRow finds a row by plain indexing with no search. errorText fills a row's "{}" places from
 * the caller's values. errorInfo wraps that text with the row's kind, codes and subsystem. raise
 * then adds a file name and operation and throws. A new ErrorId therefore needs its row at the
 * same position here, or the build fails.
 */
#include "error_codes.h"

#include <iterator>

namespace wb {

namespace {

using enum ErrorKind;
using Id = ErrorId;

// Subsystem names shared by the rows; they view string literals, so each row's subsystem stays
// valid for the whole run.
constexpr std::string_view kDbf = "DBFNTX";
constexpr std::string_view kBase = "BASE";

// Row i must carry id i, because errorRow indexes this array by the enum's value; rowsInOrder
// enforces it. Codes may repeat across rows (many write failures share sub-code 1011), and a 0 in
// genCode or subCode means the row has none.
constexpr ErrorRow kRows[] = {
    {Id::TableCorrupt, Corrupt, kGenCorruption, kDbf, 1012, "Corrupt table: {}"},
    {Id::BadFieldDefinition, Generic, kGenCreate, kDbf, 1004, "Bad field definition: {}"},
    {Id::FieldTypeMismatch, TypeMismatch, kGenDataType, kDbf, 1020, "Data type error: field {} ({}) given {}"},
    {Id::FieldWidthOverflow, WidthOverflow, kGenDataWidth, kDbf, 1021,
     "Data width error: {} does not fit field {} ({},{})"},
    {Id::TableReadOnly, Permission, kGenReadOnly, kDbf, 1026, "Table opened read-only"},
    {Id::LockRequired, Locked, kGenUnlocked, kDbf, 1022, "Lock required"},
    {Id::WriteBeyondEnd, Generic, kGenWrite, kDbf, 1011, "Write beyond the last record"},
    {Id::WrongRecordLength, Generic, kGenWrite, kDbf, 1011, "Record of the wrong length"},
    {Id::TooManyRecords, Generic, kGenLimit, kDbf, 1011, "Too many records"},
    {Id::ExclusiveRequired, Generic, kGenShared, kDbf, 1023, "Exclusive required"},
    {Id::PackedFileLock, Io, kGenWrite, kDbf, 1011, "Cannot lock the packed file"},
    {Id::AreaOutOfRange, Generic, kGenLimit, kDbf, 2002, "Work area number out of range: {}"},
    {Id::NoFreeArea, Generic, kGenLimit, kDbf, 2002, "No free work area"},
    {Id::AreaNoAlias, UnknownName, kGenNoAlias, kDbf, 1002, "Alias does not exist: {}"},
    {Id::BadAlias, Generic, kGenBadAlias, kDbf, 1001, "Bad alias: {}"},
    {Id::AliasInUse, Generic, kGenDuplicateAlias, kDbf, 1001, "Alias already in use: {}"},
    {Id::SourceInUse, Io, kGenOpen, kDbf, 1001, "File in use"},
    {Id::TargetInUse, Io, kGenCreate, kDbf, 1004, "File in use"},
    {Id::AreaNotInUse, Generic, kGenNoTable, kDbf, 2001, "Work area not in use"},
    {Id::NoRecordAtEof, Generic, kGenWrite, kDbf, 1011, "No record at end of file"},
    {Id::RecordGone, Corrupt, kGenRead, kDbf, 1012, "Record {} is no longer in the file"},
    {Id::NoControllingOrder, Generic, kGenNoOrder, kDbf, 1201, "No controlling order"},
    {Id::NoSuchOrder, Generic, kGenNoOrder, kDbf, 1201, "No such order: {}"},
    {Id::AreaNoField, UnknownName, kGenNoVariable, kDbf, 1003, "Field does not exist: {}"},
    {Id::NoIndexSupport, Generic, kGenUnsupported, kDbf, 1050, "No index support installed"},
    {Id::NoEvaluator, Generic, kGenUnsupported, kDbf, 1050, "No expression evaluator installed"},
    {Id::OrderFileNotFound, NotFound, kGenOpen, kDbf, 1001, "Open error (index file not found)"},
    {Id::OrderFileInUse, Io, kGenOpen, kDbf, 1001, "Open error (index in use)"},
    {Id::NoKeyEncoding, TypeMismatch, kGenDataType, kDbf, 1020, "No key encoding for a value of type {}"},
    {Id::KeySizeOutOfRange, Generic, kGenLimit, kDbf, 1202, "Key size {} out of range for: {}"},
    {Id::SelfRelation, Generic, kGenUnsupported, kDbf, 1050, "Relation of an area to itself"},
    {Id::RelationNeedsRecno, TypeMismatch, kGenDataType, kDbf, 1020, "Relation without an order needs a record number"},
    {Id::ConditionNotLogical, TypeMismatch, kGenDataType, kDbf, 1020, "Condition is not logical: {}"},
    {Id::CopyOntoItself, Generic, kGenCreate, kDbf, 1004, "Cannot copy a table onto itself"},
    {Id::AppendLockFailed, AppendLocked, kGenAppendLock, kDbf, 1024, "Append lock failed"},
    {Id::TableInUse, SharingConflict, 0, kDbf, 0, "Table in use"},
    {Id::NotRegularFile, Io, kGenOpen, kDbf, 1001, "Open error (not a regular file)"},
    {Id::LockWaitGivenUp, Locked, kGenUnlocked, kDbf, 1025, "Record in use by another station"},

    {Id::FileStatusFailed, Io, kGenRead, kDbf, 1010, "Cannot read file status ({})"},
    {Id::OpenFailed, Io, kGenOpen, kDbf, 1001, "Open error ({})"},
    {Id::ReadFailed, Io, kGenRead, kDbf, 1010, "Read error ({})"},
    {Id::WriteFailed, Io, kGenWrite, kDbf, 1011, "Write error ({})"},
    {Id::SyncFailed, Io, kGenWrite, kDbf, 1011, "Cannot sync ({})"},
    {Id::LockFailed, Io, kGenRead, kDbf, 1010, "Cannot lock ({})"},
    {Id::FileCreateFailed, Io, kGenCreate, kDbf, 1004, "Cannot create file ({})"},
    {Id::FileWriteFailed, Io, kGenWrite, kDbf, 1011, "Cannot write file ({})"},
    {Id::FileSyncFailed, Io, kGenWrite, kDbf, 1011, "Cannot sync file ({})"},
    {Id::FileReplaceFailed, Io, kGenCreate, kDbf, 1004, "Cannot replace file ({})"},

    {Id::IndexIo, Io, 0, kDbf, 1101, "{} error: {}"},
    {Id::IndexNotFound, NotFound, 0, kDbf, 1102, "Index file not found"},
    {Id::IndexInUse, SharingConflict, 0, kDbf, 1103, "Index file in use elsewhere"},
    {Id::IndexReadOnly, Permission, 0, kDbf, 1104, "Index opened read-only"},
    {Id::IndexCorrupt, Corrupt, 0, kDbf, 1105, "Corrupt index: {}"},
    {Id::IndexFull, Io, 0, kDbf, 1106, "Index file full"},
    {Id::InvalidKeySize, Generic, 0, kDbf, 1107, "Invalid key size {}"},
    {Id::KeyTextTooLong, Generic, 0, kDbf, 1108, "Key or condition text longer than 255 bytes"},
    {Id::KeyWrongSize, Generic, 0, kDbf, 1109, "Key of {} bytes for an index of {}"},
    {Id::KeysWrongSize, Generic, 0, kDbf, 1110, "Keys of {} bytes for {} entries of {}"},
    {Id::KeyNumberTooWide, WidthOverflow, 0, kDbf, 1111, "Number too wide for a key of {} bytes: {}"},
    {Id::KeyTypeInvalid, TypeMismatch, 0, kBase, 0, "Argument error: a key cannot be of type {}"},

    {Id::ValueTypeMismatch, TypeMismatch, 0, kBase, 0, "Argument error: {} expected, got {}"},
    {Id::Syntax, Syntax, kGenSyntax, kBase, 1449, "Syntax error: {}"},
    {Id::NoFunction, UnknownFunction, kGenNoFunction, kBase, 1001, "Undefined function: {}"},
    {Id::AmbiguousFunction, UnknownFunction, kGenNoFunction, kBase, 1001, "Ambiguous function name: {} ({}, {})"},
    {Id::NoAlias, UnknownName, kGenNoAlias, kBase, 1002, "Alias does not exist: {}"},
    {Id::NoVariable, UnknownName, kGenNoVariable, kBase, 1003, "Variable does not exist: {}"},
    {Id::NoField, UnknownName, kGenNoVariable, kBase, 1003, "Field does not exist: {}"},
    {Id::NotAnArray, TypeMismatch, kGenArgument, kBase, 1132, "Bound error: array access on {}"},
    {Id::ArrayIndexType, TypeMismatch, kGenArgument, kBase, 1132, "Bound error: array index of type {}"},
    {Id::ArrayBound, Generic, kGenBound, kBase, 1132, "Bound error: array access"},
    {Id::StringOverflow, Generic, kGenStringOverflow, kBase, 1234, "String overflow"},
    {Id::OperandTypes, TypeMismatch, kGenArgument, kBase, 1081, "Argument error: {} on {} and {}"},
    {Id::UnaryOperand, TypeMismatch, kGenArgument, kBase, 1080, "Argument error: unary {} on {}"},
    {Id::NotOperand, TypeMismatch, kGenArgument, kBase, 1077, "Argument error: .NOT. on {}"},
    {Id::AndOperand, TypeMismatch, kGenArgument, kBase, 1078, "Argument error: .AND. on {}"},
    {Id::OrOperand, TypeMismatch, kGenArgument, kBase, 1079, "Argument error: .OR. on {}"},
    {Id::ArgumentCount, TypeMismatch, kGenArgument, kBase, 1099, "Argument error in {}: takes {}, got {}"},
    {Id::IifCondition, TypeMismatch, kGenArgument, kBase, 1099, "Argument error in IIF: logical expected, got {}"},
    {Id::MinMaxArguments, TypeMismatch, kGenArgument, kBase, 1099,
     "Argument error: numbers or dates expected, got {} and {}"},
    // The function's name, then the reason the function gave.
    {Id::FunctionArgument, TypeMismatch, kGenArgument, kBase, 1099, "Argument error in {}{}"},
};

// Fails when the row count differs from ErrorId::Count or any row's id differs from its index. For
// example, a new id inserted before TableReadOnly without a row leaves kRows[4].id as
// TableReadOnly (5), which is not 4, so the build stops.
constexpr bool rowsInOrder() {
  if (std::size(kRows) != static_cast<std::size_t>(ErrorId::Count)) return false;
  for (std::size_t i = 0; i < std::size(kRows); ++i)
    if (static_cast<std::size_t>(kRows[i].id) != i) return false;
  return true;
}
static_assert(rowsInOrder(), "one row per ErrorId, in the order of the enum");

}  // namespace

// No range check: `id` must be a real error and not Count, which would read one past the table.
const ErrorRow& errorRow(ErrorId id) { return kRows[static_cast<std::size_t>(id)]; }

// The whole table in enum order, row i holding id i.
std::span<const ErrorRow> errorRows() { return kRows; }

// Copies the text between places and puts the next value into each "{}". With "Key of {} bytes for
// an index of {}" and values {"12"}, the result is "Key of 12 bytes for an index of "; values
// beyond the last place are ignored.
std::string errorText(ErrorId id, ErrorValues values) {
  std::string_view text = errorRow(id).text;
  const std::string_view* next = values.begin();
  std::string s;
  // `at` is where the unscanned text starts; each pass copies up to the next place.
  for (std::size_t at = 0;;) {
    std::size_t hole = text.find("{}", at);
    // When no place is left, hole is npos and substr clamps the length, so this copies the rest of
    // the text before returning.
    s += text.substr(at, hole - at);
    if (hole == std::string_view::npos) return s;
    // A missing value leaves the place empty instead of failing.
    if (next != values.end()) s += *next++;
    // Skips the two characters of "{}".
    at = hole + 2;
  }
}

// fileName and operation stay at their defaults here; raise is the path that fills them.
ErrorInfo errorInfo(ErrorId id, ErrorValues values) {
  const ErrorRow& row = errorRow(id);
  ErrorInfo e;
  e.kind = row.kind;
  e.genCode = row.genCode;
  e.subsystem = std::string(row.subsystem);
  e.subCode = row.subCode;
  e.description = errorText(id, values);
  return e;
}

// The values are read into the record's text before the throw, so the views need only outlive this
// call.
void raise(ErrorId id, ErrorValues values, std::string fileName, std::string operation) {
  ErrorInfo e = errorInfo(id, values);
  e.fileName = std::move(fileName);
  e.operation = std::move(operation);
  throw RuntimeError(std::move(e));
}

}  // namespace wb
