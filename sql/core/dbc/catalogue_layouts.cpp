// The catalogue layouts (see catalogue_layouts.h), written as name and type
// pairs; the lengths follow from the types.

#include "sql/core/dbc/catalogue_layouts.h"

#include <initializer_list>
#include <utility>

namespace {

// Builds, during static initialisation, the constant column lists that give catalogue answers
// their shape. Layout turns name and type pairs into definitions, and KeysLayout and
// RowColumnsLayout supply one list to several layouts that must agree. The order of the pairs
// matters: the numbers in catalogue_column are positions counted from 1, so a column put in the
// middle shifts those after it. As the lists are filled at run time, a static initialiser in
// another source file may still find them empty.
constexpr int kTextColumnLength = 255;

// Keeps the order given. {"KEY_SEQ", stShort} becomes a definition of length 0, {"TABLE_CAT",
// stString} one of length 255; a stream text such as COLUMN_DEF also gets 0, since only stString
// is tested for.
TZMetadataColumnDefs Layout(std::initializer_list<std::pair<const char*, TZSQLType>> columns) {
  TZMetadataColumnDefs defs;
  for (const auto& [name, type] : columns) defs.push_back({name, type, type == stString ? kTextColumnLength : 0});
  return defs;
}

// One list for three layouts, so that the single set of positions in catalogue_column::keys fits
// them all. FK_NAME comes before PK_NAME, at 12 and 13, although the primary key's columns lead
// the list; both are texts, so a swap would raise no type error.
TZMetadataColumnDefs KeysLayout() {
  return Layout({{"PKTABLE_CAT", stString}, {"PKTABLE_SCHEM", stString}, {"PKTABLE_NAME", stString},
                 {"PKCOLUMN_NAME", stString}, {"FKTABLE_CAT", stString}, {"FKTABLE_SCHEM", stString},
                 {"FKTABLE_NAME", stString}, {"FKCOLUMN_NAME", stString}, {"KEY_SEQ", stShort},
                 {"UPDATE_RULE", stShort}, {"DELETE_RULE", stShort}, {"FK_NAME", stString}, {"PK_NAME", stString},
                 {"DEFERRABILITY", stShort}});
}

// The positions in catalogue_column::row_columns stop at TYPE_NAME, 4; the rest, from COLUMN_SIZE
// at 5 to PSEUDO_COLUMN at 8, have to be counted from this list.
TZMetadataColumnDefs RowColumnsLayout() {
  return Layout({{"SCOPE", stShort}, {"COLUMN_NAME", stString}, {"DATA_TYPE", stShort}, {"TYPE_NAME", stString},
                 {"COLUMN_SIZE", stInteger}, {"BUFFER_LENGTH", stInteger}, {"DECIMAL_DIGITS", stShort},
                 {"PSEUDO_COLUMN", stShort}});
}

}  // namespace

// The RESERVED columns hold positions 4 to 6, which puts REMARKS at 7 and PROCEDURE_TYPE at 8. A
// const at namespace scope is local to its source file unless declared extern first, so these
// definitions rely on the header being included above.
const TZMetadataColumnDefs ProceduresColumnDefs =
    Layout({{"PROCEDURE_CAT", stString}, {"PROCEDURE_SCHEM", stString}, {"PROCEDURE_NAME", stString},
            {"RESERVED1", stString}, {"RESERVED2", stString}, {"RESERVED3", stString}, {"REMARKS", stString},
            {"PROCEDURE_TYPE", stShort}});

const TZMetadataColumnDefs ProcedureColumnsColumnDefs =
    Layout({{"PROCEDURE_CAT", stString}, {"PROCEDURE_SCHEM", stString}, {"PROCEDURE_NAME", stString},
            {"COLUMN_NAME", stString}, {"COLUMN_TYPE", stShort}, {"DATA_TYPE", stShort}, {"TYPE_NAME", stString},
            {"PRECISION", stInteger}, {"LENGTH", stInteger}, {"SCALE", stShort}, {"RADIX", stShort},
            {"NULLABLE", stShort}, {"REMARKS", stString}});

const TZMetadataColumnDefs TablesColumnDefs =
    Layout({{"TABLE_CAT", stString}, {"TABLE_SCHEM", stString}, {"TABLE_NAME", stString}, {"TABLE_TYPE", stString},
            {"REMARKS", stString}});

// The schema name is column 1 here but column 2 in TablesColumnDefs, so positions cannot be
// carried over between them.
const TZMetadataColumnDefs SchemasColumnDefs = Layout({{"TABLE_SCHEM", stString}});
const TZMetadataColumnDefs CatalogsColumnDefs = Layout({{"TABLE_CAT", stString}});
const TZMetadataColumnDefs TableTypesColumnDefs = Layout({{"TABLE_TYPE", stString}});

// COLUMN_DEF is a long text: a default's literal may be longer than a
// catalogue text column holds, or hold a zero byte (a binary default padded
// with them).
const TZMetadataColumnDefs ColumnsColumnDefs =
    Layout({{"TABLE_CAT", stString},         {"TABLE_SCHEM", stString},      {"TABLE_NAME", stString},
            {"COLUMN_NAME", stString},       {"DATA_TYPE", stShort},         {"TYPE_NAME", stString},
            {"COLUMN_SIZE", stInteger},      {"BUFFER_LENGTH", stInteger},   {"DECIMAL_DIGITS", stInteger},
            {"NUM_PREC_RADIX", stInteger},   {"NULLABLE", stInteger},        {"REMARKS", stString},
            {"COLUMN_DEF", stAsciiStream},   {"SQL_DATA_TYPE", stInteger},   {"SQL_DATETIME_SUB", stInteger},
            {"CHAR_OCTET_LENGTH", stInteger}, {"ORDINAL_POSITION", stInteger}, {"IS_NULLABLE", stString},
            {"AUTO_INCREMENT", stBoolean},   {"CASE_SENSITIVE", stBoolean},  {"SEARCHABLE", stBoolean},
            {"WRITABLE", stBoolean},         {"DEFINITELYWRITABLE", stBoolean}, {"READONLY", stBoolean}});

const TZMetadataColumnDefs ColumnPrivilegesColumnDefs =
    Layout({{"TABLE_CAT", stString}, {"TABLE_SCHEM", stString}, {"TABLE_NAME", stString}, {"COLUMN_NAME", stString},
            {"GRANTOR", stString}, {"GRANTEE", stString}, {"PRIVILEGE", stString}, {"IS_GRANTABLE", stString}});

// With no COLUMN_NAME, the columns from GRANTOR on stand one place earlier than in
// ColumnPrivilegesColumnDefs: GRANTOR is 4 here and 5 there.
const TZMetadataColumnDefs TablePrivilegesColumnDefs =
    Layout({{"TABLE_CAT", stString}, {"TABLE_SCHEM", stString}, {"TABLE_NAME", stString}, {"GRANTOR", stString},
            {"GRANTEE", stString}, {"PRIVILEGE", stString}, {"IS_GRANTABLE", stString}});

const TZMetadataColumnDefs BestRowIdentifierColumnDefs = RowColumnsLayout();
const TZMetadataColumnDefs VersionColumnsColumnDefs = RowColumnsLayout();

const TZMetadataColumnDefs PrimaryKeysColumnDefs =
    Layout({{"TABLE_CAT", stString}, {"TABLE_SCHEM", stString}, {"TABLE_NAME", stString}, {"COLUMN_NAME", stString},
            {"KEY_SEQ", stShort}, {"PK_NAME", stString}});

const TZMetadataColumnDefs ImportedKeysColumnDefs = KeysLayout();
const TZMetadataColumnDefs ExportedKeysColumnDefs = KeysLayout();
const TZMetadataColumnDefs CrossReferenceColumnDefs = KeysLayout();

// BuildTypeInfoResultSet fills this layout by position constants of its own, such as 18 for
// NUM_PREC_RADIX, so a change of order here must be repeated there.
const TZMetadataColumnDefs TypeInfoColumnDefs =
    Layout({{"TYPE_NAME", stString},        {"DATA_TYPE", stShort},          {"PRECISION", stInteger},
            {"LITERAL_PREFIX", stString},   {"LITERAL_SUFFIX", stString},    {"CREATE_PARAMS", stString},
            {"NULLABLE", stShort},          {"CASE_SENSITIVE", stBoolean},   {"SEARCHABLE", stShort},
            {"UNSIGNED_ATTRIBUTE", stBoolean}, {"FIXED_PREC_SCALE", stBoolean}, {"AUTO_INCREMENT", stBoolean},
            {"LOCAL_TYPE_NAME", stString},  {"MINIMUM_SCALE", stShort},      {"MAXIMUM_SCALE", stShort},
            {"SQL_DATA_TYPE", stInteger},   {"SQL_DATETIME_SUB", stInteger}, {"NUM_PREC_RADIX", stInteger}});

// ORDINAL_POSITION is a short here but an integer in ColumnsColumnDefs.
const TZMetadataColumnDefs IndexInfoColumnDefs =
    Layout({{"TABLE_CAT", stString}, {"TABLE_SCHEM", stString}, {"TABLE_NAME", stString}, {"NON_UNIQUE", stBoolean},
            {"INDEX_QUALIFIER", stString}, {"INDEX_NAME", stString}, {"TYPE", stShort}, {"ORDINAL_POSITION", stShort},
            {"COLUMN_NAME", stString}, {"ASC_OR_DESC", stString}, {"CARDINALITY", stInteger}, {"PAGES", stInteger},
            {"FILTER_CONDITION", stString}});

const TZMetadataColumnDefs SequencesColumnDefs =
    Layout({{"SEQUENCE_CAT", stString}, {"SEQUENCE_SCHEM", stString}, {"SEQUENCE_NAME", stString}});

const TZMetadataColumnDefs UDTsColumnDefs =
    Layout({{"TYPE_CAT", stString}, {"TYPE_SCHEM", stString}, {"TYPE_NAME", stString}, {"CLASS_NAME", stString},
            {"DATA_TYPE", stShort}, {"REMARKS", stString}});
