// The built-in style table and its getters; see builtin_styles.h.
#include "skin/builtin_styles.h"

#include <map>
#include <memory>

#include "platform/gui/bitmap.h"
#include "platform/gui/forms.h"
#include "platform/gui/type_info.h"
#include "skin/draw_helpers.h"

namespace {

// Answers what a built-in style uses for a given element: a number, a colour, a flag or a bitmap.
// All lookups go through Find, which turns a style and an element number into a table row and a
// column; the typed getters then check the row's kind and fall back to a fixed value on a
// mismatch. Bitmap rows hold only a name part, which is joined to the style's prefix to give the
// resource name. Whole bitmaps are loaded straight into the caller's object, while single frames
// are cut from strips kept for the life of the program.
constexpr int kStyleCount = 5;

// Colours are written as RGB; the table keeps the platform value 0x00BBGGRR.
constexpr int32_t C(uint32_t rgb) { return int32_t((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF)); }

// One row of the table. Only one of values and part carries meaning, depending on kind: bitmap
// rows leave all the values at 0, and the other rows leave part empty.
struct Element {
  TBuiltInKind kind;
  // Indexed by style minus MacOS, the same column order as kPrefixes.
  int32_t values[kStyleCount];
  const char* part;  // bitmaps: the name after the style's prefix; "" names none
};

const char* const kPrefixes[kStyleCount] = {"MACOS_", "WINXP_", "DEEPBLUE_", "PROTEIN_", "BLUEGLASS_"};

// The small builders keep kind and payload consistent, so a row cannot, for example, be marked as
// a colour without its values going through C.
constexpr Element kB(const char* part) { return {bkBitmap, {0, 0, 0, 0, 0}, part}; }
constexpr Element kI(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) { return {bkInteger, {a, b, c, d, e}, ""}; }
// C swaps the outer bytes: 0x002CC8 in a row is stored as 0xC82C00.
constexpr Element kC(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
  return {bkColor, {C(a), C(b), C(c), C(d), C(e)}, ""};
}
constexpr Element kL(bool a, bool b, bool c, bool d, bool e) { return {bkBoolean, {a, b, c, d, e}, ""}; }

// Rows are found by position, and the trailing number is the element number. Inserting or removing
// a row in the middle would shift each later element, and kScrollButtonElement with them.
const Element kTable[kBuiltInElementCount] = {
    kB("BUTTON"),                                                  // 1
    kL(true, false, false, false, true),                           // 2
    kB("CHECKBOX"),                                                // 3
    kB("RADIOBUTTON"),                                             // 4
    kB("TITLEBTN"),                                                // 5
    kL(false, false, false, true, true),                           // 6
    kI(3, 2, 0, 0, 4),                                             // 7
    kI(-2, -2, 0, 0, -3),                                          // 8
    kI(4, 5, 2, 2, 6),                                             // 9
    kB("TITLE_LEFT"),                                              // 10
    kB("TITLE_CLIENT"),                                            // 11
    kB("TITLE_RIGHT"),                                             // 12
    kI(130, 150, 130, 130, 270),                                   // 13
    kI(0, 13, 0, 0, 11),                                           // 14
    kC(0xE7E7E7, 0xEFEBDE, 0xE8E8E8, 0xFBFBFB, 0xE7E7E7),          // 15
    kC(0x7F7F7F, 0x002CC8, 0x000000, 0x000000, 0x000000),          // 16
    kI(1, 3, 1, 1, 1),                                             // 17
    kC(0x3973C4, 0x3169C6, 0x444AA0, 0x2D30C4, 0x5E5EEC),          // 18
    kC(0x3973C4, 0xC6D3EF, 0x444AA0, 0x2D30C4, 0x5E5EEC),          // 19
    kC(0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF),          // 20
    kC(0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xE7E7E7),          // 21
    kC(0x000000, 0x000000, 0x000000, 0x000000, 0x000000),          // 22
    kC(0x000000, 0xD6D3CE, 0xD6D3CE, 0xD6D3CE, 0xD6D3CE),          // 23
    kB("PROGRESSBAR"),                                             // 24
    kC(0x7F7F7F, 0x686868, 0x000000, 0x000000, 0x000000),          // 25
    kC(0xE7E7E7, 0xEFEBDE, 0xE8E8E8, 0xFBFBFB, 0xE7E7E7),          // 26
    kC(0x000000, 0x0246CF, 0x000000, 0x000000, 0x000000),          // 27
    kB("TRACKBAR_BAR"),                                            // 28
    kB("TRACKBAR_SLIDER"),                                         // 29
    kB("TRACKBAR_SLIDER_V"),                                       // 30
    kC(0xC9C9C9, 0xF9F9F9, 0xF5F5F5, 0xF5F5F5, 0xF4F4F4),          // 31
    kB("SCROLLBAR_BUTTON"),                                        // 32
    kB("SCROLLBAR_TRACK"),                                         // 33
    kB("CHECKLIST"),                                               // 34
    kC(0x474747, 0x3169C6, 0x474747, 0x474747, 0x474747),          // 35
    kC(0xEFEFEF, 0xC6D3EF, 0xEFEFEF, 0xEFEFEF, 0xEFEFEF),          // 36
    kC(0xD8D8D8, 0x93ACE1, 0xD8D8D8, 0xD8D8D8, 0xD8D8D8),          // 37
    kB("SCROLLBUTTON"),                                            // 38
    kB("TAB"),                                                     // 39
    kB("TAB_LINE"),                                                // 40
    kB("SIDECHENNEL_HANDLE"),                                      // 41
    kB("SIDECHENNEL_BAR"),                                         // 42
    kB(""),                                                        // 43
    kC(0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF),          // 44
    kB(""),                                                        // 45
    kB(""),                                                        // 46
    kI(0, 0, 0, 0, 0),                                             // 47
    kC(0xE7E7E7, 0xEFEBDE, 0xE8E8E8, 0xFBFBFB, 0xE7E7E7),          // 48
};

constexpr int kScrollButtonElement = 38;
// The last three styles share one scroll-button strip.
constexpr char kSharedScrollButton[] = "MORE_SCROLLBUTTON";

// Gives the row and sets column, or returns null and leaves column as it was; callers therefore
// start column at 0 and test the pointer first.
const Element* Find(uint8_t style, int element, int& column) {
  // The top bit is dropped before the range check, so 0x81 finds the same column as 1.
  style &= 0x7F;
  if (style < MacOS || style > BlueGlass || element < 1 || element > kBuiltInElementCount) return nullptr;
  column = style - MacOS;
  return &kTable[element - 1];
}

// Each frame of a strip is cut from the strip decoded once: every title bar
// button of every window takes three frames of one strip at each change of
// its style, and decoding the strip again each time was nearly half the
// work of building the main window. The embedded pictures never change, and only
// the window thread draws.
TBitmap& BuiltInStrip(uint8_t style, int element) {
  // Keyed by resource name rather than by style and element, so styles that share a bitmap also
  // share one decoded strip. Entries are never erased, which keeps the returned references valid.
  static std::map<AnsiString, std::unique_ptr<TBitmap>> strips;
  const AnsiString name = BuiltInBitmapName(style, element);
  std::unique_ptr<TBitmap>& strip = strips[name];
  if (!strip) {
    // The strip enters the map only after loading has succeeded. If loading throws, the slot stays
    // null and the next call tries again. An element without a name gets an empty bitmap, which is
    // kept in the same way.
    auto decoded = std::make_unique<TBitmap>();
    if (!name.empty()) decoded->LoadFromResourceName(0, name);
    strip = std::move(decoded);
  }
  return *strip;
}

}  // namespace

int32_t GetBuiltInEntry(uint8_t style, int element, TBuiltInKind& kind) {
  int column = 0;
  const Element* e = Find(style, element, column);
  // The kind is set on failure too, so the typed getters can test it without a separate result. A
  // failed lookup reports bkInteger with -1, which is why GetBuiltInInteger yields -1 for it while
  // the colour and boolean getters reject it by kind.
  kind = e ? e->kind : bkInteger;
  return e ? e->values[column] : -1;
}

AnsiString BuiltInBitmapName(uint8_t style, int element) {
  int column = 0;
  const Element* e = Find(style, element, column);
  // An empty part is tested before the prefix is added; otherwise element 43 would give a bare
  // "MACOS_" as if it were a resource.
  if (!e || e->kind != bkBitmap || !*e->part) return AnsiString();
  // This needs the same mask as Find, since style arrives here with its top bit intact. Element 38
  // gives "WINXP_SCROLLBUTTON" for WinXP but "MORE_SCROLLBUTTON" for Protein.
  if (element == kScrollButtonElement && (style & 0x7F) >= DeepBlue) return kSharedScrollButton;
  return AnsiString(kPrefixes[column]) + e->part;
}

void LoadBuiltInBitmap(uint8_t style, int element, TBitmap* bitmap) {
  const AnsiString name = BuiltInBitmapName(style, element);
  if (bitmap && !name.empty()) bitmap->LoadFromResourceName(0, name);
}

// Frames come from the kept strip, but a frameCount of 0 decodes the resource anew into dest on
// each call and leaves dest unchanged when the element has no bitmap.
void GetBuiltInBitmap(uint8_t style, int element, TBitmap* dest, int frameCount, int frameIndex) {
  if (!dest) return;
  if (frameCount == 0) {
    LoadBuiltInBitmap(style, element, dest);
    return;
  }
  CopyBitmapFrame(&BuiltInStrip(style, element), dest, frameCount, frameIndex);
}

TColor GetBuiltInColor(uint8_t style, int element) {
  TBuiltInKind kind;
  int32_t entry = GetBuiltInEntry(style, element, kind);
  // The fallback 0 is also black, a value the table really holds, so a caller cannot tell a wrong
  // element from a black one by the result.
  return kind == bkColor ? TColor(entry) : TColor(0);
}

int32_t GetBuiltInInteger(uint8_t style, int element) {
  TBuiltInKind kind;
  int32_t entry = GetBuiltInEntry(style, element, kind);
  // No integer row holds -1 at present, so -1 still marks a failure; a new row using it would blur
  // that. Bitmap rows give -1 here, not their stored 0.
  return kind == bkInteger ? entry : -1;
}

bool GetBuiltInBool(uint8_t style, int element) {
  TBuiltInKind kind;
  int32_t entry = GetBuiltInEntry(style, element, kind);
  return kind == bkBoolean && entry != 0;
}

// A null component or one that is not a form fails the cast and gets DeepBlue. Only direct
// children are searched, and the first match in control order wins.
TsuiUIStyle GetOwnerUIStyle(TComponent* component) {
  auto* form = dynamic_cast<TCustomForm*>(component);
  if (!form) return DeepBlue;
  for (int i = 0; i < form->ControlCount(); ++i) {
    TControl* control = form->Controls(i);
    // The class is matched by its name, and the property is checked before it is read, so a match
    // without a published UIStyle is passed over and the search goes on.
    if (control->ClassName() == "TsuiForm" && IsPublishedProp(control, "UIStyle"))
      return TsuiUIStyle(GetOrdProp(control, "UIStyle"));
  }
  return DeepBlue;
}
