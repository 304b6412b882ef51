// Every message text of the SQL library, kept together so that code raising an
// error looks its text up here. Texts with %s/%d placeholders are filled with
// Format. The texts are kept exactly as users and callers have always seen
// them, spelling included. The "SZ" prefix keeps the names apart from the
// platform's own message constants.
#pragma once

// Holds the error texts as compile-time character arrays; inline lets many source files include
// them while sharing one object for each. Code raising an error uses a text as it stands or passes
// it to Format with its values, as TZVariablesList::Add does with the variable's name. Values fill
// the placeholders from left to right, so the number, order and kind of placeholders bind the
// callers: changing them here means changing the value list wherever the text is used.
inline constexpr char SZDriverWasNotFound[] = "Requested database driver was not found";
// A row wider than a dataset record can hold (record sizes travel in 16
// bits): named by its table and its widest columns.
inline constexpr char SZRecordTooWide[] =
    "A row of %s takes %d bytes, more than the 65535 a record holds; its widest columns: %s";
inline constexpr char SZIncorrectConnectionURL[] = "Incorrect connection URL: %s";
inline constexpr char SZUnsupportedProtocol[] = "Unsupported protocol: %s";
// There is one placeholder for possibly several libraries, so their names must be joined into one
// text before Format.
inline constexpr char SZLibraryNotFound[] = "None of the dynamic libraries can be found: %s";
inline constexpr char SZClientLibraryHasNoFunction[] = "The client library has no function %s";
inline constexpr char SZUnsupportedOperation[] = "Unsupported operation";
// The value follows a fixed prefix: "no such table" gives "SQL Error: no such table".
inline constexpr char SZSQLError1[] = "SQL Error: %s";
inline constexpr char SZUnknownError[] = "Unknown error";
inline constexpr char SZCanNotConnectToServer[] = "Cannot connect to SQL server";
inline constexpr char SZIsolationIsNotSupported[] = "Transaction isolation level is not supported";
inline constexpr char SZCommitInAutoCommit[] = "You cannot use COMMIT in AUTOCOMMIT mode";
inline constexpr char SZRollbackInAutoCommit[] = "You cannot use ROLLBACK in AUTOCOMMIT mode";
inline constexpr char SZConnectionIsNotOpened[] = "Connection is not opened yet";
// Differs from the next text only by "non", and the two report opposite modes, so choosing the
// wrong one tells the user the reverse of the state.
inline constexpr char SZInvalidOpInAutoCommitMode[] = "Invalid operation in AutoCommit mode";
inline constexpr char SZInvalidOpInNonAutoCommitMode[] = "Invalid operation in non AutoCommit mode";
inline constexpr char SZInvalidOpInExplicitTransaction[] = "Invalid operation in explicit transaction mode";
// The "(!)" is plain text and not a placeholder; the message takes no value.
inline constexpr char SZInvalidOpPrepareTransaction[] = "Prepare transaction only possible on matching first(!) Starttransaction";
inline constexpr char SZConnectionIsNotAssigned[] = "Database connection component is not assigned";
inline constexpr char SZLoginPromptFailure[] = "Can not find default login prompt dialog. Please add DBLogDlg to the uses section of your main file.";
inline constexpr char SZInvalidInputParameterCount[] = "Input parameter count is less then expected";
inline constexpr char SZWrongTypeForBlobParameter[] = "Wrong type for Blob parameter";
inline constexpr char SZUnsupportedParameterType[] = "Unsupported parameter type";
inline constexpr char SZUnsupportedDataType[] = "Unsupported data type";
inline constexpr char SZStatementIsNotAllowed[] = "Statement is not allowed";
inline constexpr char SZInvalidState[] = "Invalid state";
// The form without values; the next text is for code that knows the field and the type.
inline constexpr char SZConvertionError[] = "Convertion error";
// Field first, type second, each printed between quotes: {"ID", "Integer"} gives Conversion error
// for field "ID" to SQLType "Integer".
inline constexpr char SZConvertionErrorForField[] = "Conversion error for field \"%s\" to SQLType \"%s\"";
inline constexpr char SZCouldNotCompleteBlobRead[] = "Could'nt complete BLOB-Read";
// The quotes around the placeholder keep an empty or blank name visible: an empty one gives Field
// "" was not found.
inline constexpr char SZFieldNotFound1[] = "Field \"%s\" was not found";
inline constexpr char SZPatternIsTooLong[] = "Pattern is too long";
// This text and the next five differ only in encode or decode and in date, time or timestamp. The
// isc_ names are functions of the Firebird client library, so they must stay spelled as that
// library exports them.
inline constexpr char SZUnsupportedEncodeSqlDate[] = "This version does not support isc_encode_sql_date";
inline constexpr char SZUnsupportedEncodeSqlTime[] = "This version does not support isc_encode_sql_time";
inline constexpr char SZUnsupportedEncodeSqlTimestamp[] = "This version does not support isc_encode_sql_timestamp";
inline constexpr char SZUnsupportedDecodeSqlDate[] = "This version does not support isc_decode_sql_date";
inline constexpr char SZUnsupportedDecodeSqlTime[] = "This version does not support isc_decode_sql_time";
inline constexpr char SZUnsupportedDecodeSqlTimestamp[] = "This version does not support isc_decode_sql_timestamp";
inline constexpr char SZUnsupportedRollbackRetaining[] = "This version does not support isc_rollback_retaining";
inline constexpr char SZIsolationIsNotCapable[] = "Isolation level do not capable";
// The three numbered texts tell apart a forward-only set, a read-only set and a closed dataset;
// the number alone does not say which is which.
inline constexpr char SZOperationIsNotAllowed1[] = "Operation is not allowed in FORWARD ONLY mode";
inline constexpr char SZOperationIsNotAllowed2[] = "Operation is not allowed in READ ONLY mode";
inline constexpr char SZOperationIsNotAllowed3[] = "Operation is not allowed for closed dataset";
// Takes the column as an integer; code that knows only the name needs SZColumnWasNotFound, whose
// placeholder is a text.
inline constexpr char SZColumnIsNotAccessable[] = "Column with index %d is not accessable";
// The column number comes first, then the type converted from and the type converted to: {3,
// "String", "Date"} gives "Convertion is not possible for column 3 from String to Date".
inline constexpr char SZConvertionIsNotPossible[] = "Convertion is not possible for column %d from %s to %s";
inline constexpr char SZCanNotAccessBlobRecord[] = "Cannot access blob record in column %d with type %s";
inline constexpr char SZSharedBlobIsReadOnly[] = "The shared empty blob cannot be changed";
inline constexpr char SZColumnWasNotFound[] = "Column with name \"%s\" was not found";
inline constexpr char SZCanNotRetrieveResultSetData[] = "Cannot retrieve Resultset data";
inline constexpr char SZRowDataIsNotAvailable[] = "Row data is not available";
inline constexpr char SZLiveResultSetsAreNotSupported[] = "Live query is not supported by this class";
inline constexpr char SZCanNotOpenResultSet[] = "Can not open a Resultset";
inline constexpr char SZNoMoreRecords[] = "No more records in the Resultset";
inline constexpr char SZRowBufferIsNotAssigned[] = "Row buffer is not assigned";
// The values are the actual length, the column's number, its name and its size: {12, 2, "CODE",
// 10} gives "Value of 12 characters is too long for column 2 (CODE) of size 10".
inline constexpr char SZValueTooLongForColumn[] = "Value of %d characters is too long for column %d (%s) of size %d";
// Uses the same pair of column number and name as the text above, in the same order.
inline constexpr char SZValueHoldsZeroForColumn[] = "Value for column %d (%s) holds a zero character, which ends a text";
// A value read as a type that cannot hold it: the number and the type.
inline constexpr char SZNumberOutOfRange[] = "The number %s is beyond the range of %s";
// A number a column cannot hold: the column, the number and the range.
inline constexpr char SZNumberBeyondColumn[] = "Column %s: the number %s is beyond the range of %s";
// Bits a column of fewer bits cannot hold: the column, the bits in
// hexadecimal and how many bits the column keeps.
inline constexpr char SZBitsBeyondColumn[] = "Column %s: the bits X'%s' are wider than the %d bits it keeps";
// A text read as a number that it is not: the text and what was wanted.
inline constexpr char SZTextIsNot[] = "The text '%s' is not %s";
// A day the literal form "yyyy-mm-dd" cannot write, in its era form.
inline constexpr char SZDayBeforeYearOne[] = "The day %s lies before year 1, which a date literal cannot write";
// The upper end of the same limit: the form "yyyy-mm-dd" has four digits for the year, so year
// 10000 does not fit.
inline constexpr char SZDayAfterYear9999[] = "The day %s lies past 9999-12-31, which a date literal cannot write";
// The value comes first, as text, and the parameter's number second, as an integer.
inline constexpr char SZDateParameterHasTime[] = "The value %s of parameter %d has a time of day, which a date drops";
// A column's value that no value of the column's type holds as it is: the
// text, the column and what was wanted.
inline constexpr char SZColumnValueNotHeld[] = "The value '%s' of column %s is not %s that a field can hold";
// The value opens the sentence: "NaN" gives "NaN is no number this database can store".
inline constexpr char SZNumberWithoutLiteral[] = "%s is no number this database can store";
inline constexpr char SZResolverIsNotSpecified[] = "Resolver is not specified for this ResultSet";
inline constexpr char SZResultsetIsAlreadyOpened[] = "Resultset is already open";
inline constexpr char SZCanNotUpdateEmptyRow[] = "Cannot update an empty row";
inline constexpr char SZCanNotUpdateDeletedRow[] = "Cannot update a deleted row";
inline constexpr char SZCanNotDeleteEmptyRow[] = "Cannot delete an empty row";
inline constexpr char SZCanNotUpdateComplexQuery[] = "Cannot update a complex query with more then one table";
inline constexpr char SZCanNotUpdateThisQueryType[] = "Cannot update this query type";
// The second value ends the message after a colon, so it can be a whole sentence giving the
// reason.
inline constexpr char SZDefaultNotHeld[] = "The default of column %s does not fit the new row: %s";
// Worded for any count but one, zero included: 0 gives "0 record(s) updated. Only one record
// should have been updated."
inline constexpr char SZUpdateRecordCount[] = "%d record(s) updated. Only one record should have been updated.";
inline constexpr char SZTableIsNotSpecified[] = "Table is not specified";
inline constexpr char SZQueryIsEmpty[] = "SQL Query is empty";
inline constexpr char SZCanNotExecuteMoreQueries[] = "Cannot execute more then one query";
inline constexpr char SZCircularLink[] = "Datasource makes a circular link";
// Names both ways out, applying or cancelling, and either has to come before the close.
inline constexpr char SZPendingUpdatesOnClose[] =
    "Dataset has cached updates not applied: apply or cancel them before closing";
inline constexpr char SZBookmarkWasNotFound[] = "Bookmark was not found";
inline constexpr char SZIncorrectSearchFieldsNumber[] = "Incorrect number of search field values";
// The full stop belongs to the text, so a caller adding words after it starts a new sentence.
inline constexpr char SZNeedField[] = "Field %s is required, but not supplied.";
inline constexpr char SZUpdateSQLNoResult[] = "Update Refresh SQL delivered no resultset";
inline constexpr char SZIncorrectSymbolInFieldList[] = "Incorrect symbol in field list \"%s\".";
// The escaped quotes enclose a literal colon, not a placeholder, so no value is needed.
inline constexpr char SZIncorrectToken[] = "Incorrect token followed by \":\"";
// In this text and the next two the number in parentheses is the rejected capacity, count or
// index. The function, variable and select schema lists raise SListIndexError for a bad index
// instead.
inline constexpr char SZListCapacityOutOfBounds[] = "List capacity out of bounds (%d)";
inline constexpr char SZListCountOutOfBounds[] = "List count out of bounds (%d)";
inline constexpr char SZListIndexOutOfBounds[] = "List index out of bounds (%d)";
inline constexpr char SZClonningIsNotSupported[] = "Clonning is not supported by this class";
inline constexpr char SZImmutableOpIsNotAllowed[] = "The operation is not allowed on not changeable collections";
inline constexpr char SZInvalidVarByteArray[] = "Invalid VarByte array";
inline constexpr char SZTypesMismatch[] = "Types mismatch";
inline constexpr char SZStackIsEmpty[] = "Stack is empty";
// TZVariablesList does not raise this itself: GetValueByName answers an unknown name with a null
// value, so a caller that wants an error must test FindByName.
inline constexpr char SZVariableWasNotFound[] = "Variable \"%s\" was not found";
inline constexpr char SZFunctionWasNotFound[] = "Function \"%s\" was not found";
// Raised by TZVariablesList::Add with the name as the caller wrote it, not in its stored
// upper-cased form.
inline constexpr char SZVariableAlreadyExists[] = "Variable \"%s\" already exists";
inline constexpr char SZInternalError[] = "Internal error";
inline constexpr char SZSyntaxErrorNear[] = "Syntax error near \"%s\"";
inline constexpr char SZSyntaxError[] = "Syntax error";
inline constexpr char SZUnknownSymbol[] = "Unknown symbol \"%s\"";
inline constexpr char SZUnexpectedExprEnd[] = "Unexpected end of expression";
inline constexpr char SZRightBraceExpected[] = ") expected";
// The expected count comes first, as CheckParamsCount passes it: {2, 3} gives "2 parameters were
// expected but 3 were found".
inline constexpr char SZParametersError[] = "%d parameters were expected but %d were found";
// "More than two" means at least three; the bound is part of the text, with no placeholder for
// another minimum.
inline constexpr char SZExpectedMoreParams[] = "More than two parameters are expected";
