/*
 * Maps the set name found in a message to a decoding family and, for single-byte sets, to the name
 * under which the converter table is loaded. The lookup upper-cases the name and compares it whole
 * against a constant table, so aliases are simply extra rows. Nothing is loaded or checked here;
 * whether the system really has a table shows only when CharsetConverter asks for it.
 */
#include "common/charset_names.h"

#include <algorithm>

#include "common/strings.h"

namespace plim {

namespace {

struct KnownCharset {
  // Must be stored in upper case: the lookup folds only the caller's name, so a lower-case row
  // would never match.
  std::string_view name;  // upper case
  CharsetFamily family;
  // Empty for the CP437 and UTF-8 rows, which need no table. CharsetConverter also uses it as its
  // cache key, so aliases of one set should spell it identically, or the same table is loaded
  // twice.
  std::string_view system_name;
};

// The two names in a row may differ: LATIN-1 loads CP1252, CP848 loads IBM848, and both MAC and
// CP10000 load MACINTOSH.
constexpr KnownCharset kKnown[] = {
    {"CP437", CharsetFamily::kCp437, ""},
    {"IBMPC", CharsetFamily::kCp437, ""},
    {"IBM437", CharsetFamily::kCp437, ""},
    {"ASCII", CharsetFamily::kCp437, ""},
    {"US-ASCII", CharsetFamily::kCp437, ""},
    {"UTF-8", CharsetFamily::kUtf8, ""},
    {"UTF8", CharsetFamily::kUtf8, ""},
    {"LATIN-1", CharsetFamily::kSingleByte, "CP1252"},
    {"LATIN1", CharsetFamily::kSingleByte, "CP1252"},
    {"ISO-8859-1", CharsetFamily::kSingleByte, "CP1252"},
    {"ISO8859-1", CharsetFamily::kSingleByte, "CP1252"},
    {"LATIN-2", CharsetFamily::kSingleByte, "ISO-8859-2"},
    {"LATIN2", CharsetFamily::kSingleByte, "ISO-8859-2"},
    {"ISO-8859-2", CharsetFamily::kSingleByte, "ISO-8859-2"},
    {"ISO-8859-4", CharsetFamily::kSingleByte, "ISO-8859-4"},
    {"ISO-8859-5", CharsetFamily::kSingleByte, "ISO-8859-5"},
    {"ISO-8859-7", CharsetFamily::kSingleByte, "ISO-8859-7"},
    {"LATIN-5", CharsetFamily::kSingleByte, "ISO-8859-9"},
    {"ISO-8859-9", CharsetFamily::kSingleByte, "ISO-8859-9"},
    {"ISO-8859-13", CharsetFamily::kSingleByte, "ISO-8859-13"},
    {"LATIN-9", CharsetFamily::kSingleByte, "ISO-8859-15"},
    {"ISO-8859-15", CharsetFamily::kSingleByte, "ISO-8859-15"},
    {"CP737", CharsetFamily::kSingleByte, "CP737"},
    {"CP775", CharsetFamily::kSingleByte, "CP775"},
    {"CP850", CharsetFamily::kSingleByte, "CP850"},
    {"CP852", CharsetFamily::kSingleByte, "CP852"},
    {"CP855", CharsetFamily::kSingleByte, "CP855"},
    {"CP857", CharsetFamily::kSingleByte, "CP857"},
    {"CP858", CharsetFamily::kSingleByte, "CP858"},
    {"CP860", CharsetFamily::kSingleByte, "CP860"},
    {"CP861", CharsetFamily::kSingleByte, "CP861"},
    {"CP862", CharsetFamily::kSingleByte, "CP862"},
    {"CP863", CharsetFamily::kSingleByte, "CP863"},
    {"CP865", CharsetFamily::kSingleByte, "CP865"},
    {"CP866", CharsetFamily::kSingleByte, "CP866"},
    {"+7_FIDO", CharsetFamily::kSingleByte, "CP866"},
    {"ALT", CharsetFamily::kSingleByte, "CP866"},
    {"CP848", CharsetFamily::kSingleByte, "IBM848"},
    {"CP869", CharsetFamily::kSingleByte, "CP869"},
    {"CP1125", CharsetFamily::kSingleByte, "CP1125"},
    {"CP1250", CharsetFamily::kSingleByte, "CP1250"},
    {"CP1251", CharsetFamily::kSingleByte, "CP1251"},
    {"CP1252", CharsetFamily::kSingleByte, "CP1252"},
    {"CP1253", CharsetFamily::kSingleByte, "CP1253"},
    {"CP1254", CharsetFamily::kSingleByte, "CP1254"},
    {"CP1257", CharsetFamily::kSingleByte, "CP1257"},
    {"CP10000", CharsetFamily::kSingleByte, "MACINTOSH"},
    {"MAC", CharsetFamily::kSingleByte, "MACINTOSH"},
    {"KOI8-R", CharsetFamily::kSingleByte, "KOI8-R"},
    {"KOI8-U", CharsetFamily::kSingleByte, "KOI8-U"},
};

}  // namespace

// "latin-1" becomes "LATIN-1" and yields kSingleByte with "CP1252". Blanks are not trimmed, so the
// caller passes the bare word.
CharsetIdentity IdentifyCharset(std::string_view name) {
  const std::string upper = UpperCase(name);
  const auto* it = std::find_if(std::begin(kKnown), std::end(kKnown),
                                [&](const KnownCharset& k) { return k.name == upper; });
  // The default identity is kUnknown with an empty converter name; an empty input ends here as
  // well.
  if (it == std::end(kKnown)) return {};
  // The returned view points at a string literal in the table, not at the local `upper`, so it
  // stays valid after the return.
  return {it->family, it->system_name};
}

}  // namespace plim
