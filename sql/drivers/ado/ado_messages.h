// The texts of the errors that the ADO object layer raises on its own, with
// the SQLSTATE each carries.
#pragma once

// Sets the constants out in groups, an SQLSTATE first and then the texts that suit it. Texts with
// %s are templates whose gaps are filled in order, so a caller must pass its arguments in the
// order of the text. Being inline constexpr, the arrays can be included in many source files and
// stay one object each.
inline constexpr char kAdoStateClosed[] = "08003";
inline constexpr char kAdoObjectClosed[] = "Operation is not allowed when the object is closed.";
inline constexpr char kAdoStateOpen[] = "08002";
inline constexpr char kAdoObjectOpen[] = "Operation is not allowed when the object is open.";
inline constexpr char kAdoStateTransaction[] = "25000";
inline constexpr char kAdoNoTransaction[] = "No transaction is active.";
inline constexpr char kAdoTransactionRunning[] = "Only one transaction can be active on this session.";
inline constexpr char kAdoCloseInTransaction[] = "Operation cannot be performed while in a transaction.";
inline constexpr char kAdoStateNoRecord[] = "24000";
inline constexpr char kAdoNoCurrentRecord[] =
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current "
    "record.";
inline constexpr char kAdoStateNoItem[] = "07009";
inline constexpr char kAdoItemNotFound[] =
    "Item cannot be found in the collection corresponding to the requested name or ordinal.";
inline constexpr char kAdoStateDateOverflow[] = "22008";
inline constexpr char kAdoDateOverflow[] = "Datetime field overflow";
// Takes the value first, then what holds it, such as "column v in row 3".
inline constexpr char kAdoMomentNotHeld[] = "The value '%s' of %s is no moment a day number holds";
inline constexpr char kAdoMomentMayBeInfinity[] =
    "The value '%s' of %s may be infinity, which the ODBC driver gives in the same form";
// Here the holder comes first and the driver's form of the value second, the reverse of the two
// texts above; swapped arguments would still format but read wrongly.
inline constexpr char kAdoDateInfinity[] =
    "The value 'infinity' or '-infinity' of %s, which the ODBC driver gives as '%s', is no moment a day number holds";
inline constexpr char kAdoDatePastYear9999[] =
    "The value of %s is a day past 9999-12-31, which the ODBC driver gives as '%s' and no day number holds";
inline constexpr char kAdoDateBeforeYearOne[] = "A date before year 1 cannot be passed to the data source.";
inline constexpr char kAdoDateAfterYear9999[] = "A date past 9999-12-31 cannot be passed to the data source.";
inline constexpr char kAdoStateNotSupported[] = "HYC00";
inline constexpr char kAdoSchemaNotSupported[] = "Object or provider is not capable of performing requested operation.";
inline constexpr char kAdoStateTruncated[] = "22001";
inline constexpr char kAdoOutputTooLong[] = "The value of output parameter %s is longer than the %s bytes bound for it.";
inline constexpr char kAdoStateNumberNotHeld[] = "22003";
// The third gap ends the sentence, so its argument brings its own article: "The value '12abc' of
// column v in row 3 is not an integer".
inline constexpr char kAdoValueNotOfType[] = "The value '%s' of %s is not %s";
inline constexpr char kAdoBeyondDouble[] = "The value '%s' of %s is beyond the range of a double";
inline constexpr char kAdoMoneyNotHeld[] = "The value '%s' of %s is no amount a double holds to the cent";
inline constexpr char kAdoStateNotUtf8[] = "22021";
// The text already has the 0x, so the byte is passed as bare hex digits, such as FF.
inline constexpr char kAdoNotUtf8[] = "The value of %s holds the byte 0x%s, which is no UTF-8";
