// Binding one platform parameter to one position of a prepared statement by
// its data type. The query, the update SQL component, the provider support
// and the script processor all bind through here, so a value reaches the
// server the same way whichever component holds it.
#pragma once

class IZPreparedStatement;
class TParam;

// A null parameter binds SQL NULL of its type. Integers keep their width
// (ftLargeint all 64 bits), floats stay double, currency binds its exact
// amount and every text type binds its text (a wide one as wide text); a
// decimal (ftBCD, ftFMTBcd) held as text binds that text, every digit kept;
// bytes given a wide text bind its code page bytes. A value the type cannot
// hold (a number beyond ftSmallint's range, a character bytes have no code
// page byte for) raises, naming the parameter. A type without a value form
// (ftUnknown, ftCursor ...) raises too.
void BindParamValue(IZPreparedStatement* statement, int index, const TParam& param);
