#pragma once
// The run-time errors of the storage layer, one row each: kind, general code,
// subsystem, sub-code and text. Error.log, the error dialog and saved reports
// show these numbers and texts, so a row changes only on purpose; raising
// sites name a row and give the values its text needs.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "error.h"

namespace wb {

// General codes of the run-time error kinds.
enum GenCode {
  kGenArgument = 1,
  kGenBound = 2,
  kGenStringOverflow = 3,
  kGenSyntax = 7,
  kGenNoFunction = 12,
  kGenNoVariable = 14,
  kGenNoAlias = 15,
  kGenBadAlias = 17,
  kGenDuplicateAlias = 18,
  kGenCreate = 20,
  kGenOpen = 21,
  kGenRead = 23,
  kGenWrite = 24,
  kGenUnsupported = 30,
  kGenLimit = 31,
  kGenCorruption = 32,
  kGenDataType = 33,
  kGenDataWidth = 34,
  kGenNoTable = 35,
  kGenNoOrder = 36,
  kGenShared = 37,
  kGenUnlocked = 38,
  kGenReadOnly = 39,
  kGenAppendLock = 40,
};

enum class ErrorId {
  // Tables and work areas (DBFNTX).
  TableCorrupt,
  BadFieldDefinition,
  FieldTypeMismatch,
  FieldWidthOverflow,
  TableReadOnly,
  LockRequired,
  WriteBeyondEnd,
  WrongRecordLength,
  TooManyRecords,
  ExclusiveRequired,
  PackedFileLock,
  AreaOutOfRange,
  NoFreeArea,
  AreaNoAlias,
  BadAlias,
  AliasInUse,
  SourceInUse,
  TargetInUse,
  AreaNotInUse,
  NoRecordAtEof,
  RecordGone,
  NoControllingOrder,
  NoSuchOrder,
  AreaNoField,
  NoIndexSupport,
  NoEvaluator,
  OrderFileNotFound,
  OrderFileInUse,
  NoKeyEncoding,
  KeySizeOutOfRange,
  SelfRelation,
  RelationNeedsRecno,
  ConditionNotLogical,
  CopyOntoItself,
  AppendLockFailed,
  TableInUse,
  NotRegularFile,   // a folder, a FIFO or a device where a table or index file belongs
  LockWaitGivenUp,  // a lock awaited inside an all-or-nothing change that never came
  // Operating-system failures on a table or its files; the value is the
  // system's reason.
  FileStatusFailed,
  OpenFailed,
  ReadFailed,
  WriteFailed,
  SyncFailed,
  LockFailed,
  FileCreateFailed,
  FileWriteFailed,
  FileSyncFailed,
  FileReplaceFailed,
  // Index files (DBFNTX).
  IndexIo,
  IndexNotFound,
  IndexInUse,
  IndexReadOnly,
  IndexCorrupt,
  IndexFull,
  InvalidKeySize,
  KeyTextTooLong,
  KeyWrongSize,
  KeysWrongSize,
  KeyNumberTooWide,
  KeyTypeInvalid,
  // Values and expressions (BASE).
  ValueTypeMismatch,
  Syntax,
  NoFunction,
  AmbiguousFunction,
  NoAlias,
  NoVariable,
  NoField,
  NotAnArray,
  ArrayIndexType,
  ArrayBound,
  StringOverflow,
  OperandTypes,
  UnaryOperand,
  NotOperand,
  AndOperand,
  OrOperand,
  ArgumentCount,
  IifCondition,
  MinMaxArguments,
  FunctionArgument,
  Count  // not an error: the number of rows
};

struct ErrorRow {
  ErrorId id;
  ErrorKind kind;
  int genCode;  // 0: none
  std::string_view subsystem;
  int subCode;            // 0: none
  std::string_view text;  // each "{}" stands for the next value
};

// The values a row's text needs, in order.
using ErrorValues = std::initializer_list<std::string_view>;

const ErrorRow& errorRow(ErrorId id);
std::span<const ErrorRow> errorRows();

// The row's text with its "{}" replaced by `values` in order (a missing
// value leaves the place empty).
std::string errorText(ErrorId id, ErrorValues values = {});

// An error record with the row's kind, codes, subsystem and text filled in.
ErrorInfo errorInfo(ErrorId id, ErrorValues values = {});

[[noreturn]] void raise(ErrorId id, ErrorValues values = {}, std::string fileName = {}, std::string operation = {});

}  // namespace wb
