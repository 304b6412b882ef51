// TCustomMemo: lines over the edit engine's text, the scroll bars the memo
// draws itself (arrows, track, a thumb that can be dragged; the horizontal
// one scrolls lines wider than the memo when they are not wrapped), the
// wheel, WM_VSCROLL and WM_HSCROLL, and the scroll state it publishes.
#include <algorithm>

#include "platform/gui/colors.h"
#include "platform/gui/edits.h"

namespace {

// How far an arrow of the horizontal bar moves the lines, in pixels.
constexpr int kSidewaysStepPx = 8;
// Room after the widest line, so that the caret at its end shows.
constexpr int kCaretRoomPx = 1;

}  // namespace

// The memo's lines: display lines of its text, without the empty one after
// a final CR LF. Adding a line appends it with its CR LF.
class TCustomMemo::TMemoLines : public TStrings {
public:
  explicit TMemoLines(TCustomMemo* memo) : memo_(memo) {}

  // For "a\r\nb\r\n" the starts are 0, 3 and 6; the last one opens an empty line, so the count is
  // 2. Get, Put, Delete and Insert check their index against this number.
  int Count() const override { return int(memo_->ParagraphStarts().size()) - (EndsEmpty() ? 1 : 0); }
  void Insert(int index, const AnsiString& s) override {
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count()) throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    // Where every line already ends in CR LF, rewriting the lines would give
    // the text back as it is: adding at the end appends to it.
    if (index == Count() && memo_->AllLineFeedsAfterCr()) {
      // If the last line is still open, a CR LF closes it first: "a" plus the line "b" becomes
      // "a\r\nb\r\n". Empty text or text that ends in a line feed needs no such break.
      memo_->AppendText((EndsEmpty() ? "" : "\r\n") + s + "\r\n");
      return;
    }
    std::vector<AnsiString> lines = Split();
    // Split returns at least one element, so back() exists. Dropping the trailing empty line makes
    // the vector as long as Count(), and Join puts the final CR LF back.
    if (lines.back().empty()) lines.pop_back();
    lines.insert(lines.begin() + index, s);
    Join(lines, true);
  }
  void Delete(int index) override {
    std::vector<AnsiString> lines = Split();
    // Split only reads, so a bad index throws before the text changes.
    CheckIndex(index);
    // Remembers whether the text ended in a line break, so that Join gives it the same ending and
    // the removal of one line does not open or close the last one.
    const bool trailing = lines.back().empty();
    if (trailing) lines.pop_back();
    lines.erase(lines.begin() + index);
    Join(lines, trailing);
  }
  void Clear() override { memo_->SetText(""); }
  void SetText(std::string_view text) override { memo_->SetText(AnsiString(text)); }

protected:
  AnsiString Get(int index) const override {
    CheckIndex(index);
    const std::vector<int>& starts = memo_->ParagraphStarts();
    const AnsiString& t = memo_->Text();
    // In "a\r\nb" the starts are 0 and 3: stop becomes 2, the line feed, then 1 because of the CR
    // before it, which leaves "a". The stop > start test keeps an empty line from looking at a
    // character of the line before it.
    const size_t start = size_t(starts[size_t(index)]);
    size_t stop = t.size();
    if (size_t(index) + 1 < starts.size()) {
      stop = size_t(starts[size_t(index) + 1]) - 1;  // the line feed
      if (stop > start && t[stop - 1] == '\r') --stop;
    }
    return t.substr(start, stop - start);
  }
  void Put(int index, const AnsiString& s) override {
    std::vector<AnsiString> lines = Split();
    CheckIndex(index);
    const bool trailing = lines.back().empty();
    if (trailing) lines.pop_back();
    lines[size_t(index)] = s;
    Join(lines, trailing);
  }

private:
  // Empty text counts as ending in an empty line, which is how an empty memo comes to have no
  // lines.
  bool EndsEmpty() const { return memo_->Text().empty() || memo_->Text().back() == '\n'; }
  // Breaks at each line feed and drops a CR just before it; a CR elsewhere stays in its line.
  // "a\r\nb\n" gives "a", "b" and "", and empty text gives one empty element.
  std::vector<AnsiString> Split() const {
    std::vector<AnsiString> lines{""};
    const AnsiString& t = memo_->Text();
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
      if (t[i] == '\n') lines.emplace_back();
      else lines.back() += t[i];
    }
    return lines;
  }
  // Writes CR LF between lines whatever the breaks were before, so an edit through Split and Join
  // also turns bare line feeds into CR LF. With trailing, {"a", "b"} gives "a\r\nb\r\n"; no lines
  // give empty text either way.
  void Join(const std::vector<AnsiString>& lines, bool trailing) {
    AnsiString text;
    for (size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i + 1 < lines.size() || trailing ? "\r\n" : "");
    memo_->SetText(text);
  }
  void CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  // Not owned: the memo owns this object and deletes it in its destructor.
  TCustomMemo* memo_;
};

// TMemoLines just stores the pointer, so nothing of the unfinished memo is read here.
TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), lines_(new TMemoLines(this)) {
  multiLine_ = true;
  wordWrap_ = true;
  SetAutoSelect(false);
  TControl::SetBounds(0, 0, 185, 89);
}

TCustomMemo::~TCustomMemo() { delete lines_; }

void TCustomMemo::SetScrollBars(TScrollStyle value) {
  if (value == scrollBars_) return;
  scrollBars_ = value;
  PublishScrollInfo();
  Invalidate();
}

// Wrapping changes the number of display lines, so topLine_ is clamped again. ScrollTo returns
// early when the top line stays the same, which is why publishing, caret and repaint follow here
// regardless.
void TCustomMemo::SetWordWrap(bool value) {
  if (value == wordWrap_) return;
  wordWrap_ = value;
  ScrollCaretIntoView();
  ScrollTo(topLine_);
  PublishScrollInfo();
  PlaceCaret();
  Invalidate();
}

// Counts whole lines only: a height of 85 with lines of 16 gives 5. The inner max avoids a
// division by zero, the outer one keeps the page at one line or more.
int TCustomMemo::VisibleLineCount() const { return std::max(1, TextArea().Height() / std::max(1, LineHeight())); }

// With both bars the vertical one ends above the horizontal one. Without a vertical bar the
// rectangle has no width, but the line numbers are still filled in for publishing and WM_VSCROLL.
TScrollStrip TCustomMemo::Strip() const {
  const TRect c = ClientRect();
  const int bottom = HasHBar() ? c.Bottom - TScrollStrip::kWidth : c.Bottom;
  TScrollStrip strip;
  strip.bar = HasVBar() ? Rect(c.Right - TScrollStrip::kWidth, c.Top, c.Right, bottom) : Rect(c.Right, c.Top, c.Right, bottom);
  strip.total = LineCount();
  strip.page = VisibleLineCount();
  strip.top = topLine_;
  return strip;
}

// In pixels: the widest line against the width of the text area.
TScrollStrip TCustomMemo::HStrip() const {
  const TRect c = ClientRect();
  const int right = HasVBar() ? c.Right - TScrollStrip::kWidth : c.Right;
  TScrollStrip strip;
  strip.horizontal = true;
  strip.bar = HasHBar() ? Rect(c.Left, c.Bottom - TScrollStrip::kWidth, right, c.Bottom) : Rect(c.Left, c.Bottom, right, c.Bottom);
  strip.page = std::max(1, TextArea().Width());
  // A view the caret moved further right than the widest line counts too.
  strip.total = std::max(HasHBar() ? WidestLineWidth() + kCaretRoomPx : 0, scrollX_ + strip.page);
  strip.top = scrollX_;
  strip.line = kSidewaysStepPx;
  return strip;
}

TRect TCustomMemo::TextArea() const {
  TRect r = FormattingRect();
  const TRect c = ClientRect();
  // The min keeps a formatting rectangle that already ends before the bar as it is.
  if (HasVBar()) r.Right = std::min(r.Right, c.Right - TScrollStrip::kWidth);
  if (HasHBar()) r.Bottom = std::min(r.Bottom, c.Bottom - TScrollStrip::kWidth);
  return r;
}

// With 20 lines and a page of 5 the top line ranges from 0 to 15. An unchanged top returns without
// publishing, so callers that changed the line count publish themselves.
void TCustomMemo::ScrollTo(int line) {
  const int top = std::clamp(line, 0, std::max(0, LineCount() - VisibleLineCount()));
  if (top == topLine_) return;
  topLine_ = top;
  PublishScrollInfo();
  PlaceCaret();
  Invalidate();
}

void TCustomMemo::ScrollSideways(int x) {
  const TScrollStrip strip = HStrip();
  // With a page of 150, scrollX_ at 40 and a widest line of 120, HStrip's total is 190 and the
  // limit 40: the view may stay or go left, but no further right.
  const int left = std::clamp(x, 0, std::max(0, strip.total - strip.page));
  if (left == scrollX_) return;
  scrollX_ = left;
  PublishScrollInfo();
  PlaceCaret();
  Invalidate();
}

// The setters may run before there is a window to publish to.
void TCustomMemo::PublishScrollInfo() {
  if (!HandleAllocated()) return;
  Strip().Publish(Handle(), HasVBar(), Enabled());
  HStrip().Publish(Handle(), HasHBar(), Enabled());
}

// The caret's line stays in view.
void TCustomMemo::ScrollCaretIntoView() {
  // Kept because the base call may change scrollX_, which has to be published even if the top line
  // stays.
  const int oldX = scrollX_;
  TCustomEdit::ScrollCaretIntoView();
  const std::vector<int>& starts = LineStarts();
  const int caretLine = LineOfPos(CaretPos(), starts);
  const int page = VisibleLineCount();
  int top = topLine_;
  if (caretLine < top) top = caretLine;
  if (caretLine >= top + page) top = caretLine - page + 1;
  top = std::clamp(top, 0, std::max(0, int(starts.size()) - page));
  if (top == topLine_ && scrollX_ == oldX) return;
  topLine_ = top;
  PublishScrollInfo();
}

void TCustomMemo::PaintExtras(HDC dc) {
  if (HasVBar()) Strip().Paint(dc, Enabled());
  if (HasHBar()) HStrip().Paint(dc, Enabled());
  if (!HasVBar() || !HasHBar()) return;
  // Neither bar covers the square where they meet, so it is filled here.
  const TRect c = ClientRect();
  const RECT corner = Rect(c.Right - TScrollStrip::kWidth, c.Bottom - TScrollStrip::kWidth, c.Right, c.Bottom);
  HBRUSH face = CreateSolidBrush(ColorToRGB(clBtnFace));
  FillRect(dc, &corner, face);
  DeleteObject(face);
}

void TCustomMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  const TScrollStrip v = Strip(), h = HStrip();
  const bool onV = HasVBar() && x >= v.bar.Left && y < v.bar.Bottom;
  const bool onH = HasHBar() && y >= h.bar.Top;
  if (button != mbLeft || (!onV && !onH)) {
    TCustomEdit::MouseDown(button, shift, x, y);
    return;
  }
  const TScrollStrip& strip = onV ? v : h;
  const int at = onV ? y : x;
  const TScrollStrip::Part part = strip.HitTest(at);
  if (part == TScrollStrip::Thumb) {
    dragSideways_ = !onV;
    // The distance from the thumb's start to the pointer, so the thumb does not jump when taken:
    // thumb at 40, press at 46 gives 6, and a move to 60 asks for a thumb at 54.
    dragOffset_ = at - (onV ? strip.ThumbRect().Top : strip.ThumbRect().Left);
  } else if (onV) {
    ScrollTo(strip.TopAfterPress(part));
  } else {
    ScrollSideways(strip.TopAfterPress(part));
  }
}

void TCustomMemo::MouseMove(TShiftState shift, int x, int y) {
  // A negative offset means no thumb is held.
  if (dragOffset_ < 0) TCustomEdit::MouseMove(shift, x, y);
  else if (dragSideways_) ScrollSideways(HStrip().TopFromThumb(x - dragOffset_));
  else ScrollTo(Strip().TopFromThumb(y - dragOffset_));
}

void TCustomMemo::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  dragOffset_ = -1;
  TCustomEdit::MouseUp(button, shift, x, y);
}

void TCustomMemo::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_MOUSEWHEEL: {
      // The high word is signed and must be narrowed to 16 bits to keep its sign. One notch is 120
      // and moves three lines: -240 scrolls six lines down.
      const int delta = std::int16_t(HIWORD(m.WParam));
      ScrollTo(topLine_ - delta / 120 * 3);
      return;
    }
    case WM_VSCROLL: ScrollTo(Strip().TopForRequest(Handle(), m.WParam)); return;
    case WM_HSCROLL: ScrollSideways(HStrip().TopForRequest(Handle(), m.WParam)); return;
    case WM_SIZE:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
      // The base class goes first, so that the clamp works with the new size or text. Publishing
      // is repeated because ScrollTo skips it when the top line still fits, though page or total
      // may differ.
      TCustomEdit::WndProc(m);
      ScrollTo(topLine_);
      PublishScrollInfo();
      return;
    default: TCustomEdit::WndProc(m);
  }
}
