// TCustomEdit: the editing engine shared by edits and memos — selection,
// caret, typing, clipboard, undo, layout in the formatting rectangle and
// painting. The memo's own parts are in memo.cpp.
#include "platform/gui/edits.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/gui/application.h"
#include "platform/gui/clipboard.h"
#include "platform/rtl/text.h"

namespace {

constexpr int kMargin = 2;

// A memory DC with the control's font, for measuring text.
class MeasureDC {
public:
  // Each object creates a DC of its own, so loops that measure many strings should share one
  // MeasureDC.
  explicit MeasureDC(TFont* font) : dc_(CreateCompatibleDC(nullptr)) { old_ = SelectObject(dc_, font->Handle()); }
  ~MeasureDC() {
    // The old font goes back first, so that the control's font is not still selected in a DC when
    // its owner deletes it.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  int Width(std::string_view s) const {
    // The length is passed along, so s may be a slice without a terminating zero.
    SIZE size;
    GetTextExtentPoint32A(dc_, s.data(), int(s.size()), &size);
    return size.cx;
  }
  int Height() const {
    TEXTMETRICA tm;
    GetTextMetricsA(dc_, &tm);
    return tm.tmHeight;
  }

private:
  HDC dc_;
  HGDIOBJ old_;
};

// The cast keeps bytes above 127 positive, so accented letters count as parts of words.
// Punctuation does too; blanks, tabs, CR and LF separate.
bool IsWordChar(char c) { return static_cast<unsigned char>(c) > ' '; }

// Bytes of the UTF-8 character starting at t[i], within t[..to).
size_t CharLength(std::string_view t, size_t i, size_t to) {
  // Starting at one makes the wrap loop advance whatever byte it stands on.
  size_t n = 1;
  while (i + n < to && (static_cast<unsigned char>(t[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Soft line starts of the paragraph t[from, to) wrapped at width: after the
// last blank that fits, or inside a word wider than the width, so that no
// text runs past the edge. Blanks may hang over it.
void AddWrapStarts(const MeasureDC& m, std::string_view t, size_t from, size_t to, int width, std::vector<int>& starts) {
  size_t start = from;
  while (start < to) {
    size_t i = start, afterBlank = start;
    while (i < to) {
      const size_t n = CharLength(t, i, to);
      // The test on i > start lets at least one character onto a line, so even a width of 1 makes
      // progress. Blanks do not break, which is how they may hang over the edge.
      if (t[i] != ' ' && i > start && m.Width(t.substr(start, i + n - start)) > width) break;
      i += n;
      if (t[i - 1] == ' ') afterBlank = i;
    }
    if (i >= to) return;
    // With room for five equal characters, "aa bb cc" breaks at the second c-word: the loop stops
    // at 6, afterBlank is 6, and the next line starts there. Without a blank the line breaks at i
    // itself.
    start = afterBlank > start ? afterBlank : i;
    starts.push_back(int(start));
  }
}

}  // namespace

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  // PaintWindow fills the whole client rectangle, so nothing needs to be erased beneath the
  // control.
  SetControlStyle(ControlStyle() | csOpaque);
  TControl::SetBounds(0, 0, 121, 21);
}

TCustomEdit::~TCustomEdit() = default;

void TCustomEdit::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  if (borderStyle_ == bsSingle) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::SetBorderStyle(TBorderStyle value) {
  if (value == borderStyle_) return;
  borderStyle_ = value;
  // The border is a window style that CreateParams sets, so a change takes a new window. The test
  // above avoids that cost when nothing changes.
  RecreateWnd();
}

void TCustomEdit::SetPasswordChar(char value) {
  passwordChar_ = value;
  // The layout needs no reset here: LayOut compares the password character with the one it last
  // used.
  Invalidate();
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
  charCase_ = value;
  // The text already there is converted too; going back to ecNormal does not restore its former
  // case. Later input is converted in ReplaceSelection.
  if (value == ecUpperCase) SetText(AnsiUpperCase(Text()));
  if (value == ecLowerCase) SetText(AnsiLowerCase(Text()));
}

// --- selection -------------------------------------------------------------------------------

int TCustomEdit::SelStart() const { return std::min(anchor_, caret_); }
// The caret may stand on either side of the anchor, so both ends of the selection are derived from
// the pair and not stored.
int TCustomEdit::SelLength() const { return std::abs(caret_ - anchor_); }
AnsiString TCustomEdit::SelText() const { return Text().substr(size_t(SelStart()), size_t(SelLength())); }

void TCustomEdit::SetSelStart(int value) {
  // Collapses the selection, so a caller that wants a range sets the start first and the length
  // after it.
  anchor_ = caret_ = std::clamp(value, 0, int(Text().size()));
  UpdateCaret();
  Invalidate();
}

void TCustomEdit::SetSelLength(int value) {
  anchor_ = SelStart();
  // The end is clamped to the text: with 10 bytes, start 7 and value 5 the caret goes to 10 and
  // SelLength is 3.
  caret_ = std::clamp(anchor_ + value, 0, int(Text().size()));
  UpdateCaret();
  Invalidate();
}

void TCustomEdit::SelectAll() {
  anchor_ = 0;
  caret_ = int(Text().size());
  UpdateCaret();
  Invalidate();
}

// Passing false for userEdit skips MaxLength and leaves Modified alone.
void TCustomEdit::SetSelText(const AnsiString& text) { ReplaceSelection(text, false); }

void TCustomEdit::ClearSelection() { ReplaceSelection("", false); }

void TCustomEdit::CopyToClipboard() {
  // An empty selection leaves the clipboard as it is, and a password edit does not give its text
  // away.
  if (SelLength() > 0 && !passwordChar_) Clipboard()->SetAsText(SelText());
}

void TCustomEdit::CutToClipboard() { Perform(WM_CUT, 0, 0); }

void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE, 0, 0); }

void TCustomEdit::CutSelection() {
  // The password test matters here as well: CopyToClipboard would refuse, and the text would be
  // deleted without having been copied.
  if (readOnly_ || passwordChar_) return;
  CopyToClipboard();
  ReplaceSelection("", true);
}

void TCustomEdit::PasteText() {
  if (readOnly_) return;
  AnsiString text = Clipboard()->AsText();
  // A one-line edit takes the text up to the first CR or LF; with neither, both finds give npos
  // and the whole text stays. A memo first reduces CR LF to LF and then expands every LF, so
  // "a\r\nb\nc" becomes "a\r\nb\r\nc" without doubled CRs.
  if (!multiLine_) text = text.substr(0, std::min(text.find('\r'), text.find('\n')));
  else text = StringReplace(StringReplace(text, "\r\n", "\n", rfReplaceAll), "\n", "\r\n", rfReplaceAll);
  ReplaceSelection(text, true);
}

void TCustomEdit::Undo() {
  if (!undo_) return;
  // The snapshot is copied and released before the text changes, so an OnChange handler already
  // sees CanUndo as false. There is no redo.
  Snapshot s = *undo_;
  undo_.reset();
  TControl::SetText(s.text);
  // Set after the text, because CM_TEXTCHANGED clamps both positions to the text it finds.
  anchor_ = s.anchor;
  caret_ = s.caret;
  UpdateCaret();
}

void TCustomEdit::ReplaceSelection(const AnsiString& inserted, bool userEdit) {
  AnsiString text = inserted;
  if (charCase_ == ecUpperCase) text = AnsiUpperCase(text);
  if (charCase_ == ecLowerCase) text = AnsiLowerCase(text);
  const AnsiString& old = Text();
  const int start = SelStart(), length = SelLength();
  // What does not fit under MaxLength is dropped, never the text already there.
  if (maxLength_ > 0 && userEdit) {
    // The selected bytes make room for new ones: with MaxLength 10, 8 bytes of text and 3 of them
    // selected, room is 10 - (8 - 3) = 5. A text already over the limit gives 0.
    const int room = std::max(0, maxLength_ - (int(old.size()) - length));
    if (int(text.size()) > room) text.resize(size_t(room));
    // Cutting to the limit can split a CR LF; the CR left at the end is dropped.
    if (multiLine_ && !text.empty() && text.back() == '\r') text.pop_back();
  }
  // Returning here keeps the previous undo snapshot and raises no change when there is nothing to
  // do.
  if (text.empty() && length == 0) return;
  // Replaces the earlier snapshot, so after typing, Undo takes back the last character alone.
  undo_ = std::make_unique<Snapshot>(Snapshot{old, anchor_, caret_});
  AnsiString next = old;
  next.replace(size_t(start), size_t(length), text);
  // The caret and Modified are set before the text, so that handlers run by the change see the new
  // state.
  anchor_ = caret_ = start + int(text.size());
  if (userEdit) modified_ = true;
  TControl::SetText(next);
  UpdateCaret();
}

// --- layout -----------------------------------------------------------------------------------

TRect TCustomEdit::FormattingRect() const {
  // A rectangle from EM_SETRECT is used as given, without margins.
  if (hasRect_) return rect_;
  TRect r = ClientRect();
  // The max keeps Right from falling left of Left in a control narrower than its margins.
  return Rect(r.Left + kMargin, r.Top + 1, std::max(r.Left + kMargin, r.Right - kMargin), r.Bottom);
}

// Creates a measuring DC on each call, so loops should keep the result, as PaintWindow does.
int TCustomEdit::LineHeight() const { return MeasureDC(Font()).Height(); }

AnsiString TCustomEdit::Shown(std::string_view s) const {
  // One password character per byte keeps offsets into the shown string equal to offsets into the
  // text.
  return passwordChar_ ? AnsiString(s.size(), passwordChar_) : AnsiString(s);
}

int TCustomEdit::TextWidth(std::string_view s) const { return MeasureDC(Font()).Width(Shown(s)); }

const std::vector<int>& TCustomEdit::LineStarts() const {
  // Layout is done on demand. The reference points into the cached layout, which a later change of
  // text rewrites, so code that edits while using it takes a copy, as KeyDown does.
  LayOut();
  return layout_.starts;
}

const std::vector<int>& TCustomEdit::ParagraphStarts() const {
  LayOut();
  return layout_.paragraphs;
}

bool TCustomEdit::AllLineFeedsAfterCr() const {
  LayOut();
  return layout_.loneLineFeeds == 0;
}

void TCustomEdit::AppendText(std::string_view tail) {
  // CM_TEXTCHANGED reads this flag and then leaves rewrites_ alone, which spares LayOut the
  // comparison of the old text. It is cleared below as well, in case no message consumed it.
  appending_ = true;
  TControl::AppendText(tail);
  appending_ = false;
}

void TCustomEdit::LayOut() const {
  Layout& l = layout_;
  const AnsiString& t = Text();
  const bool wrap = multiLine_ && wordWrap_ && !passwordChar_;
  const int width = wrap ? std::max(1, TextArea().Width()) : 0;
  const HFONT font = Font()->Handle();
  // Anything that can move a line break is compared here; a difference in one of these leads to a
  // full layout.
  const bool sameFrame = l.valid && l.width == width && l.wrap == wrap && l.multiLine == multiLine_ &&
                         l.passwordChar == passwordChar_ && l.font == font;
  // The size is checked beside the version, so a text of another length is laid out again even if
  // its change has not been counted yet.
  if (sameFrame && l.version == textVersion_ && l.text.size() == t.size()) return;
  l.version = textVersion_;
  // Text only appended since needs no comparison with what was laid out.
  const bool appended = l.rewrites == rewrites_;
  l.rewrites = rewrites_;
  if (sameFrame && t.size() >= l.text.size() && (appended || t.compare(0, l.text.size(), l.text) == 0)) {
    // Only the last line can change: the lines before it stay as they were.
    const int last = l.paragraphs.back();
    // Keeps the starts up to that of the last paragraph and drops its soft breaks. With starts {0,
    // 40, 82, 120} and paragraphs {0, 82}, {0, 40, 82} remain.
    l.starts.resize(size_t(std::upper_bound(l.starts.begin(), l.starts.end(), last) - l.starts.begin()));
    // The line at the last kept start may grow, so its width is discarded with those after it; in
    // the example two widths survive.
    const size_t complete = l.starts.size() - 1;
    if (l.widths.size() > complete) {
      l.widths.resize(complete);
      l.widest.resize(complete);
    }
    l.text.append(t, l.text.size());
    // The last paragraph holds no line feed yet, so scanning it again neither repeats a paragraph
    // start nor counts a lone line feed twice.
    LayOutFrom(size_t(last));
    return;
  }
  // Both lists begin with 0, so even an empty text has one line, and LineOfPos and WidestLineWidth
  // can rely on that.
  l = Layout{true, textVersion_, rewrites_, t, width, wrap, multiLine_, passwordChar_, font, {0}, {0}, 0, {}, {}};
  LayOutFrom(0);
}

// Adds the display lines that start after the start of a paragraph.
void TCustomEdit::LayOutFrom(size_t paragraph) const {
  Layout& l = layout_;
  // A one-line edit keeps its single start even if its text contains line feeds.
  if (!l.multiLine) return;
  const std::string_view t = l.text;
  // The measuring DC is created for wrapping alone; finding line feeds needs none.
  std::optional<MeasureDC> m;
  if (l.wrap) m.emplace(Font());
  while (true) {
    const size_t lf = t.find('\n', paragraph);
    const size_t at = lf == std::string_view::npos ? t.size() : lf;
    // The CR is left out of the wrapped range. For "ab\r\ncd" the feed is at 3, end is 2 and the
    // next line starts at 4.
    const size_t end = at > paragraph && t[at - 1] == '\r' ? at - 1 : at;
    if (l.wrap) AddWrapStarts(*m, t, paragraph, end, l.width, l.starts);
    if (lf == std::string_view::npos) return;
    l.starts.push_back(int(lf + 1));
    l.paragraphs.push_back(int(lf + 1));
    if (lf == 0 || t[lf - 1] != '\r') ++l.loneLineFeeds;
    paragraph = lf + 1;
  }
}

int TCustomEdit::WidestLineWidth() const {
  // This must come first: it brings the layout up to date and trims widths that no longer hold.
  const std::vector<int>& starts = LineStarts();
  Layout& l = layout_;
  if (l.widths.size() < starts.size()) {
    const std::string_view t = Text();
    const MeasureDC m(Font());
    for (size_t line = l.widths.size(); line < starts.size(); ++line) {
      const int start = starts[line];
      const int width = m.Width(Shown(t.substr(size_t(start), size_t(LineEnd(int(line), starts) - start))));
      l.widths.push_back(width);
      // A running maximum survives trimming from the end: widths {50, 80, 30} give {50, 80, 80},
      // and cutting to one line still leaves the right answer, 50.
      l.widest.push_back(std::max(width, l.widest.empty() ? 0 : l.widest.back()));
    }
  }
  return l.widest.back();
}

int TCustomEdit::LineOfPos(int pos, const std::vector<int>& starts) const {
  return int(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
}

// Where the line's text ends (before its CR LF, or where a wrapped line goes on).
int TCustomEdit::LineEnd(int line, const std::vector<int>& starts) const {
  const AnsiString& t = Text();
  if (size_t(line + 1) >= starts.size()) return int(t.size());
  int end = starts[size_t(line + 1)];
  // No line feed before the next start means a soft break, where no bytes lie between the two
  // lines.
  if (t[size_t(end - 1)] != '\n') return end;
  --end;
  // The comparison with the line's start keeps an empty line from reaching back into the one
  // before it.
  if (end > starts[size_t(line)] && t[size_t(end - 1)] == '\r') --end;
  return end;
}

void TCustomEdit::SetAlignment(TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  // Scrolls, moves the caret and repaints, since the lines may now stand elsewhere.
  UpdateCaret();
}

int TCustomEdit::LineLeft(const TRect& area, int lineWidth) const {
  // One pixel is kept for the caret after the last character. In an area 100 wide a line of 59
  // leaves 40: right alignment moves it by 40, centring by 20.
  const int room = area.Width() - 1 - lineWidth;
  if (room <= 0 || alignment_ == taLeftJustify) return area.Left - scrollX_;
  return area.Left + (alignment_ == taRightJustify ? room : room / 2);
}

TPoint TCustomEdit::PointFromPos(int pos) const {
  const std::vector<int>& starts = LineStarts();
  const int line = LineOfPos(pos, starts);
  const TRect area = TextArea();
  const std::string_view t = Text();
  const int start = starts[size_t(line)];
  const int left = LineLeft(area, TextWidth(t.substr(size_t(start), size_t(LineEnd(line, starts) - start))));
  const int x = left + TextWidth(t.substr(size_t(start), size_t(pos - start)));
  // A line above topLine_ gets a position above the area; the result is not clamped.
  return Point(x, area.Top + (line - topLine_) * LineHeight());
}

int TCustomEdit::PosFromPoint(int x, int y) const {
  const std::vector<int> starts = LineStarts();
  const TRect area = TextArea();
  const int line = std::clamp(topLine_ + (y - area.Top) / std::max(1, LineHeight()) - (y < area.Top ? 1 : 0), 0,
                              int(starts.size()) - 1);
  const int start = starts[size_t(line)], end = LineEnd(line, starts);
  const std::string_view t = Text();
  MeasureDC m(Font());
  const int left = LineLeft(area, m.Width(Shown(t.substr(size_t(start), size_t(end - start)))));
  int best = start, bestDistance = 1 << 30;
  // Tries each position, the line's end included, and takes the nearest; at equal distance the
  // earlier one wins.
  for (int p = start; p <= end; ++p) {
    const int px = left + m.Width(Shown(t.substr(size_t(start), size_t(p - start))));
    if (std::abs(px - x) < bestDistance) {
      bestDistance = std::abs(px - x);
      best = p;
    }
  }
  return best;
}

void TCustomEdit::ScrollCaretIntoView() {
  if (multiLine_ && wordWrap_ && !passwordChar_) {  // wrapped lines fit: no sideways scrolling
    scrollX_ = 0;
    return;
  }
  const TRect area = TextArea();
  const std::vector<int>& starts = LineStarts();
  const int line = LineOfPos(caret_, starts);
  const int x = TextWidth(std::string_view(Text()).substr(size_t(starts[size_t(line)]), size_t(caret_ - starts[size_t(line)])));
  const int width = std::max(1, area.Width() - 1);
  // Scrolls a third of the width further than needed, so typing on does not scroll at each
  // character. With width 90 and x 100, scrollX_ becomes 40 and the caret stands at 60.
  if (x - scrollX_ > width) scrollX_ = x - width + width / 3;
  if (x < scrollX_) scrollX_ = std::max(0, x - width / 3);
}

void TCustomEdit::PlaceCaret() {
  // The system caret is shared between windows, so it is moved only while this control has created
  // it, between gaining and losing the focus.
  if (caretCreated_ && HandleAllocated()) {
    const TPoint p = PointFromPos(caret_);
    SetCaretPos(p.X, p.Y);
  }
}

void TCustomEdit::UpdateCaret() {
  // Scrolling goes first because the caret's point is computed from the scroll positions.
  ScrollCaretIntoView();
  PlaceCaret();
  Invalidate();
}

int TCustomEdit::PrevPos(int pos) const {
  const AnsiString& t = Text();
  // Backspace selects back to this position, so a line end is deleted whole and no lone CR stays
  // behind.
  if (pos >= 2 && t[size_t(pos - 1)] == '\n' && t[size_t(pos - 2)] == '\r') return pos - 2;
  return std::max(0, pos - 1);
}

int TCustomEdit::NextPos(int pos) const {
  const AnsiString& t = Text();
  if (size_t(pos) + 1 < t.size() && t[size_t(pos)] == '\r' && t[size_t(pos) + 1] == '\n') return pos + 2;
  return std::min(int(t.size()), pos + 1);
}

void TCustomEdit::MoveCaret(int pos, bool extend) {
  caret_ = std::clamp(pos, 0, int(Text().size()));
  // Never between the CR and the LF of a line end: the end of the line instead.
  if (caret_ > 0 && size_t(caret_) < Text().size() && Text()[size_t(caret_)] == '\n' && Text()[size_t(caret_ - 1)] == '\r')
    --caret_;
  // With extend the anchor stays, which makes or resizes the selection.
  if (!extend) anchor_ = caret_;
  UpdateCaret();
}

// --- painting -------------------------------------------------------------------------------

void TCustomEdit::PaintWindow(HDC dc) {
  const TRect client = ClientRect();
  HBRUSH back = CreateSolidBrush(ColorToRGB(Enabled() ? Color() : clBtnFace));
  FillRect(dc, &client, back);
  DeleteObject(back);
  const TRect area = TextArea();
  // The clip is undone before PaintExtras, which may have to paint outside the text area.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area.Left, area.Top, area.Right, area.Bottom);
  HGDIOBJ oldFont = SelectObject(dc, Font()->Handle());
  // Opaque text paints its own background, which is what draws the selection's highlight.
  SetBkMode(dc, OPAQUE);
  const std::vector<int>& starts = LineStarts();
  const int h = LineHeight();
  const std::string_view t = Text();
  const int selFrom = SelStart(), selTo = SelStart() + SelLength();
  // The selection shows with the focus alone, which is why gaining and losing it both repaint.
  const bool showSelection = Focused() && selTo > selFrom;
  for (int line = topLine_; line < int(starts.size()); ++line) {
    const int y = area.Top + (line - topLine_) * h;
    if (y >= area.Bottom) break;
    const int start = starts[size_t(line)], end = LineEnd(line, starts);
    // Three runs: before, inside and after the selection.
    const int cuts[4] = {start, std::clamp(selFrom, start, end), std::clamp(selTo, start, end), end};
    int x = LineLeft(area, TextWidth(t.substr(size_t(start), size_t(end - start))));
    for (int run = 0; run < 3; ++run) {
      const AnsiString piece = Shown(t.substr(size_t(cuts[run]), size_t(cuts[run + 1] - cuts[run])));
      // A line outside the selection leaves runs empty: for bytes 10 to 20 and a selection from 5
      // to 14 the cuts are 10, 10, 14, 20, and the first run is skipped.
      if (piece.empty()) continue;
      const bool selected = run == 1 && showSelection;
      SetTextColor(dc, ColorToRGB(selected ? clHighlightText : Enabled() ? Font()->Color() : clGrayText));
      SetBkColor(dc, ColorToRGB(selected ? clHighlight : Enabled() ? Color() : clBtnFace));
      TextOutA(dc, x, y, piece.c_str(), int(piece.size()));
      x += TextWidth(t.substr(size_t(cuts[run]), size_t(cuts[run + 1] - cuts[run])));
    }
  }
  SelectObject(dc, oldFont);
  RestoreDC(dc, saved);
  PaintExtras(dc);
}

// --- input ------------------------------------------------------------------------------------

bool TCustomEdit::WantsKey(WORD key) const {
  if (key == VK_RETURN) return multiLine_ && wantReturns_;
  if (key == VK_TAB) return multiLine_ && wantTabs_;
  return key != VK_ESCAPE;
}

void TCustomEdit::KeyDown(WORD& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  // The inherited call may clear key, which means that it has been dealt with.
  if (!key) return;
  const bool extend = shift & ssShift;
  const bool ctrl = shift & ssCtrl;
  // A copy, because moving the caret or editing below can lay the text out again.
  const std::vector<int> starts = LineStarts();
  const int line = LineOfPos(caret_, starts);
  const std::string_view t = Text();
  // Keeps the caret's x and looks for the nearest position on the target line. The y uses the
  // topLine_ that PosFromPoint will subtract again, so it works for lines out of view.
  auto vertical = [&](int lines) {
    const TPoint p = PointFromPos(caret_);
    const int target = std::clamp(line + lines, 0, int(starts.size()) - 1);
    MoveCaret(PosFromPoint(p.X, TextArea().Top + (target - topLine_) * LineHeight()), extend);
  };
  const int page = std::max(1, TextArea().Height() / std::max(1, LineHeight()));
  switch (key) {
    case VK_LEFT:
      if (ctrl) {
        // Skips separators and then the word before them, landing on a word's start: in "ab cd"
        // from 5 to 3, then to 0.
        int p = caret_;
        while (p > 0 && !IsWordChar(t[size_t(p - 1)])) --p;
        while (p > 0 && IsWordChar(t[size_t(p - 1)])) --p;
        MoveCaret(p, extend);
      } else if (!extend && SelLength() > 0) {
        // Without Shift the arrow collapses the selection to its near end and goes no further.
        MoveCaret(SelStart(), false);
      } else {
        MoveCaret(PrevPos(caret_), extend);
      }
      break;
    case VK_RIGHT:
      if (ctrl) {
        // The mirror image skips the word first and then the separators, so it also lands on a
        // word's start: in "ab cd" from 0 to 3.
        int p = caret_;
        while (p < int(t.size()) && IsWordChar(t[size_t(p)])) ++p;
        while (p < int(t.size()) && !IsWordChar(t[size_t(p)])) ++p;
        MoveCaret(p, extend);
      } else if (!extend && SelLength() > 0) {
        MoveCaret(SelStart() + SelLength(), false);
      } else {
        MoveCaret(NextPos(caret_), extend);
      }
      break;
    case VK_HOME: MoveCaret(ctrl ? 0 : starts[size_t(line)], extend); break;
    case VK_END: MoveCaret(ctrl ? int(t.size()) : LineEnd(line, starts), extend); break;
    case VK_UP: if (multiLine_) vertical(-1); break;
    case VK_DOWN: if (multiLine_) vertical(1); break;
    case VK_PRIOR: if (multiLine_) vertical(-page); break;
    case VK_NEXT: if (multiLine_) vertical(page); break;
    case VK_DELETE:
      if (readOnly_) break;
      if (extend) {
        CutToClipboard();
        break;
      }
      // Selecting the next character lets ReplaceSelection do the deleting, with undo. At the end
      // of the text the selection stays empty and nothing happens.
      if (SelLength() == 0) MoveCaret(NextPos(caret_), true);
      ReplaceSelection("", true);
      break;
    case VK_INSERT:
      if (ctrl) CopyToClipboard();
      else if (extend) PasteFromClipboard();
      break;
    default:
      // Returning leaves key as it was for others to handle; keys handled here are cleared at the
      // end.
      if (!ctrl) return;
      switch (key) {
        case 'A': SelectAll(); break;
        case 'C': CopyToClipboard(); break;
        case 'X': CutToClipboard(); break;
        case 'V': PasteFromClipboard(); break;
        case 'Z': Undo(); break;
        default: return;
      }
  }
  key = 0;
}

void TCustomEdit::KeyPress(char& key) {
  TWinControl::KeyPress(key);
  // Unsigned, so that letters above 127 pass the comparison with the blank below.
  const unsigned char c = static_cast<unsigned char>(key);
  if (!c) return;
  if (c == VK_BACK) {
    if (!readOnly_) {
      if (SelLength() == 0) MoveCaret(PrevPos(caret_), true);
      ReplaceSelection("", true);
    }
  } else if (c == '\r') {
    if (multiLine_ && wantReturns_ && !readOnly_) ReplaceSelection("\r\n", true);
  } else if (c == '\t') {
    if (multiLine_ && wantTabs_ && !readOnly_) ReplaceSelection("\t", true);
  } else if (c >= ' ' && c != 0x7F && !readOnly_ && !(KeyboardShiftState() & ssCtrl)) {
    ReplaceSelection(AnsiString(1, key), true);
  }
  key = 0;
}

void TCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    // The focus is taken before the caret moves, so that WM_SETFOCUS has created the caret by
    // then.
    if (CanFocus() && !Focused()) SetFocus();
    MoveCaret(PosFromPoint(x, y), shift & ssShift);
  }
  TWinControl::MouseDown(button, shift, x, y);
}

void TCustomEdit::MouseMove(TShiftState shift, int x, int y) {
  if (ControlState() & csLButtonDown) MoveCaret(PosFromPoint(x, y), true);
  TWinControl::MouseMove(shift, x, y);
}

void TCustomEdit::DoEnter() {
  // Entering with a mouse click keeps the position clicked instead of selecting everything.
  if (autoSelect_ && !multiLine_ && !(ControlState() & csLButtonDown)) SelectAll();
  TWinControl::DoEnter();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_TEXTCHANGED:
      // The counters go first, because UpdateCaret already lays out the new text.
      ++textVersion_;
      // Clearing the flag before Change runs makes a change from within an OnChange handler count
      // as a rewrite.
      if (!std::exchange(appending_, false)) ++rewrites_;
      anchor_ = std::min(anchor_, int(Text().size()));
      caret_ = std::min(caret_, int(Text().size()));
      UpdateCaret();
      Change();
      return;
    case WM_SETFOCUS:
      // CreateCaret and the flag must precede UpdateCaret, or PlaceCaret would do nothing; a new
      // caret stays hidden until ShowCaret.
      CreateCaret(Handle(), nullptr, 1, LineHeight());
      caretCreated_ = true;
      UpdateCaret();
      ShowCaret(Handle());
      TWinControl::WndProc(m);
      return;
    case WM_KILLFOCUS:
      caretCreated_ = false;
      DestroyCaret();
      Invalidate();
      TWinControl::WndProc(m);
      return;
    case WM_SETCURSOR:
      if (LOWORD(std::uintptr_t(m.LParam)) == HTCLIENT && Screen->Cursor() == crDefault) {
        ::SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
        m.Result = 1;
        return;
      }
      break;
    case WM_COPY: CopyToClipboard(); return;
    case WM_CUT: CutSelection(); return;
    case WM_PASTE: PasteText(); return;
    // Respects ReadOnly and counts as the user's edit, unlike ClearSelection.
    case WM_CLEAR: if (!readOnly_) ReplaceSelection("", true); return;
    case WM_UNDO: Undo(); m.Result = 1; return;
    case EM_GETSEL:
      if (m.WParam) *reinterpret_cast<DWORD*>(m.WParam) = DWORD(SelStart());
      if (m.LParam) *reinterpret_cast<DWORD*>(m.LParam) = DWORD(SelStart() + SelLength());
      // The result has 16 bits for each end, so longer positions are exact through the pointers
      // alone.
      m.Result = MAKELPARAM(SelStart(), SelStart() + SelLength());
      return;
    case EM_SETSEL: {
      const int size = int(Text().size());
      // A negative value means the end of the text, so 0 and -1 select everything. The caret goes
      // to the second position even if it is the smaller one.
      const int from = int(m.WParam) < 0 ? size : std::min(int(m.WParam), size);
      const int to = int(m.LParam) < 0 ? size : std::min(int(m.LParam), size);
      anchor_ = from;
      caret_ = to;
      UpdateCaret();
      return;
    }
    // WParam decides whether this counts as the user's edit, with MaxLength and Modified; a null
    // LParam deletes the selection.
    case EM_REPLACESEL: ReplaceSelection(m.LParam ? reinterpret_cast<const char*>(m.LParam) : "", m.WParam != 0); return;
    case EM_GETRECT:
      if (m.LParam) *reinterpret_cast<RECT*>(m.LParam) = FormattingRect();
      return;
    case EM_SETRECT:
    case EM_SETRECTNP:
      // A null LParam returns to the default rectangle.
      hasRect_ = m.LParam != 0;
      if (hasRect_) rect_ = *reinterpret_cast<const RECT*>(m.LParam);
      if (m.Msg == EM_SETRECT) Invalidate();
      return;
    case EM_GETFIRSTVISIBLELINE: m.Result = topLine_; return;
    // LayOut compares font handles, which would miss a new font that received the old one's handle
    // value.
    case CM_FONTCHANGED: layout_.valid = false; break;
    default: break;
  }
  TWinControl::WndProc(m);
}
