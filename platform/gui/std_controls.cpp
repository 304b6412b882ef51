// TLabel, TButton, TCustomPanel and TImage.
#include "platform/gui/std_controls.h"

#include <algorithm>

#include "platform/gui/bitmap.h"
#include "platform/gui/gdi_objects.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/rtl/text.h"

namespace {
// Stores a changed value and repaints.
template <class T>
void Change(TControl* control, T& field, T value) {
  // An equal value ends here without a repaint. Otherwise the field is stored before Invalidate.
  // Properties that also affect size need an extra step in their setter.
  if (field == value) return;
  field = value;
  control->Invalidate();
}
}  // namespace

// --- TCustomLabel ----------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  SetControlStyle(ControlStyle() | csReplicatable);
  // The qualified call runs TControl's version directly, without virtual dispatch. This is a
  // starting size that AdjustBounds replaces later.
  TControl::SetBounds(0, 0, 65, 17);
}

// Shared by Paint and AdjustBounds, so text is measured with the same line breaks and "&" handling
// it is drawn with.
UINT TCustomLabel::TextFlags() const {
  UINT flags = alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
  if (wordWrap_) flags |= DT_WORDBREAK;
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  return flags | DT_EXPANDTABS;
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  // A transparent label skips the fill and leaves what is already behind it.
  if (!transparent_) {
    c->Brush()->SetColor(Color());
    c->FillRect(r);
  }
  // Comes after the background fill, which needs the solid colour.
  c->Brush()->SetStyle(bsClear);
  HDC dc = c->Handle();
  if (layout_ != tlTop) {
    // DT_CALCRECT overwrites its rectangle, so a copy is measured and r keeps the client area.
    TRect calc = r;
    DrawTextA(dc, Caption().c_str(), int(Caption().size()), &calc, TextFlags() | DT_CALCRECT);
    // With 40 pixels of height and 13 of text the offset is 27: centred text moves down 13, bottom
    // text 27. Text taller than the label gives a negative offset and starts above it.
    const int offset = r.Height() - calc.Height();
    r.Top += layout_ == tlCenter ? offset / 2 : offset;
  }
  if (!Enabled()) SetTextColor(dc, ColorToRGB(clGrayText));
  DrawTextA(dc, Caption().c_str(), int(Caption().size()), &r, TextFlags());
}

// Fits the label to its text. Does nothing while the component is loading, when properties may
// still be incomplete, or when autosizing is off.
void TCustomLabel::AdjustBounds() {
  if (!autoSize_ || InState(csLoading)) return;
  // Measures on a memory DC of its own, so no canvas is needed.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  // With word wrap the present width is the limit for the lines; without it the text is not broken
  // and the width can be 0.
  RECT r{0, 0, wordWrap_ ? Width() : 0, 0};
  // An empty caption is measured as a blank, so the label keeps the height of one line.
  const AnsiString text = Caption().empty() ? AnsiString(" ") : Caption();
  DrawTextA(dc, text.c_str(), int(text.size()), &r, TextFlags() | DT_CALCRECT);
  // The old font goes back in before the DC is deleted, so the label's font is not selected into a
  // DC that is going away.
  SelectObject(dc, old);
  DeleteDC(dc);
  int left = Left();
  // Keeps the aligned edge in place. A label at 10 shrinking from 100 to 60 moves to 50 when right
  // aligned and to 30 when centred.
  if (alignment_ == taRightJustify) left += Width() - r.Right;
  else if (alignment_ == taCenter) left += (Width() - r.Right) / 2;
  SetBounds(left, Top(), r.Right, r.Bottom);
}

void TCustomLabel::WndProc(TMessage& m) {
  // The label's "&" letter takes the focus to its control.
  if (m.Msg == CM_DIALOGCHAR && showAccelChar_ && focusControl_ && focusControl_->CanFocus() &&
      GetHotkey(Caption()) == AnsiUpperChar(char(m.WParam))) {
    focusControl_->SetFocus();
    // A result of 1 reports the letter as handled; the base class does not see the message then.
    m.Result = 1;
    return;
  }
  TGraphicControl::WndProc(m);
  // Runs after the base class has dealt with the change.
  if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_FONTCHANGED) AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment v) { Change(this, alignment_, v); }
void TCustomLabel::SetLayout(TTextLayout v) { Change(this, layout_, v); }
void TCustomLabel::SetTransparent(bool v) { Change(this, transparent_, v); }
void TCustomLabel::SetShowAccelChar(bool v) {
  Change(this, showAccelChar_, v);
  // Showing or hiding the "&" changes the text's width, so a repaint alone is not enough.
  AdjustBounds();
}
void TCustomLabel::SetWordWrap(bool v) {
  Change(this, wordWrap_, v);
  AdjustBounds();
}
void TCustomLabel::SetAutoSize(bool v) {
  // Switching it off leaves the current size, since AdjustBounds then returns at once.
  autoSize_ = v;
  AdjustBounds();
}

void TCustomLabel::SetFocusControl(TWinControl* control) {
  // The old control's registration is dropped before the new one is made. The registration brings
  // the opRemove call below, which clears the pointer before it can dangle.
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = control;
  if (control) control->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

// --- TButton ------------------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  SetTabStop(true);
  SetControlStyle((ControlStyle() | csOpaque) & ~unsigned(csDoubleClicks));
  TControl::SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool value) {
  default_ = value;
  // The button sends itself the focus message, so active_ is worked out in one place, in WndProc.
  // Without a form yet, active_ stays as it is.
  if (TCustomForm* form = GetParentForm(this)) Perform(CM_FOCUSCHANGED, 0, LPARAM(form->ActiveControl()));
}

void TButton::Click() {
  // Set before the base Click, so code run from there can still change the form's result.
  if (TCustomForm* form = GetParentForm(this); form && modalResult_ != mrNone) form->SetModalResult(modalResult_);
  TButtonControl::Click();
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && CanFocus()) SetFocus();
  TButtonControl::MouseDown(button, shift, x, y);
  Invalidate();
}

void TButton::KeyDown(WORD& key, TShiftState shift) {
  // key is a reference and the base class goes first, so a handler that changes it keeps the space
  // bar from pressing the button.
  TButtonControl::KeyDown(key, shift);
  if (key == VK_SPACE) {
    spaceDown_ = true;
    Invalidate();
  }
}

void TButton::KeyUp(WORD& key, TShiftState shift) {
  TButtonControl::KeyUp(key, shift);
  // Needs spaceDown_, so releasing a space bar that was pressed elsewhere does not click.
  if (key == VK_SPACE && spaceDown_) {
    // Cleared before Click, so a repaint during the click shows the button released.
    spaceDown_ = false;
    Invalidate();
    Click();
  }
}

void TButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_FOCUSCHANGED: {
      auto* focused = reinterpret_cast<TWinControl*>(m.LParam);
      // A default button gives way while another TButton has the focus and is active again when,
      // say, a text box takes it. The cast of a null pointer yields null, so it is active with no
      // focus at all too.
      const bool active = focused == this || (default_ && !dynamic_cast<TButton*>(focused));
      Change(this, active_, active);
      return;
    }
    case CM_DIALOGKEY:
      // Enter goes by active_ and Escape by cancel_, whichever control has the focus. With Shift,
      // Ctrl or Alt held the key is left unhandled.
      if (((m.WParam == VK_RETURN && active_) || (m.WParam == VK_ESCAPE && cancel_)) && CanFocus() &&
          !(TShiftState(m.LParam) & (ssShift | ssCtrl | ssAlt))) {
        Click();
        m.Result = 1;
      }
      return;
    case CM_DIALOGCHAR:
      // The "&" letter with Alt, or alone while a button has the focus: a
      // text box keeps the letters typed into it.
      if (const char hot = GetHotkey(Caption()); hot && hot == AnsiUpperChar(char(m.WParam)) && CanFocus() &&
          ((KeyboardShiftState() & ssAlt) || dynamic_cast<TButtonControl*>(FindControl(GetFocus())))) {
        Click();
        m.Result = 1;
      }
      return;
    // These can alter the pressed look or the focus frame. The base class runs first so that Paint
    // sees the updated state.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      TButtonControl::WndProc(m);
      Invalidate();
      return;
    default: TButtonControl::WndProc(m);
  }
}

void TButton::Paint() {
  TCanvas* c = Canvas();
  RECT r = ClientRect();
  HDC dc = c->Handle();
  POINT cursor;
  // The live cursor position decides the look, so dragging off a held button shows it released and
  // dragging back shows it pressed again.
  GetCursorPos(&cursor);
  const TPoint p = ScreenToClient(cursor);
  const bool pressed = spaceDown_ || ((ControlState() & csLButtonDown) && p.X >= 0 && p.Y >= 0 &&
                                      p.X < Width() && p.Y < Height());
  if (active_) {
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The black ring takes one pixel on each side, and the rest is drawn inside it.
    InflateRect(&r, -1, -1);
  }
  // The frame call gets a copy, so r stays intact for the caption and the focus frame.
  RECT face = r;
  DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? UINT(DFCS_PUSHED) : 0u));
  RECT text = r;
  if (pressed) OffsetRect(&text, 1, 1);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
  DrawTextA(dc, Caption().c_str(), int(Caption().size()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (Focused()) {
    RECT focus = r;
    // On a 75 by 25 button with the ring, r is 1 to 74 by 1 to 24 and the focus frame 5 to 70 by 5
    // to 20.
    InflateRect(&focus, -4, -4);
    DrawFocusRect(dc, &focus);
  }
}

// --- TCustomPanel ---------------------------------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls | csOpaque | csSetCaption);
  TControl::SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetBevelOuter(TBevelCut v) { Change(this, bevelOuter_, v); }
void TCustomPanel::SetBevelInner(TBevelCut v) { Change(this, bevelInner_, v); }
void TCustomPanel::SetBevelWidth(int v) { Change(this, bevelWidth_, v); }
void TCustomPanel::SetBorderStyle(TBorderStyle v) { Change(this, borderStyle_, v); }
void TCustomPanel::SetAlignment(TAlignment v) { Change(this, alignment_, v); }

// Works from the outside in: border, outer bevel, inner bevel. Every stage shrinks r, and what
// remains holds the caption.
void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  RECT r = ClientRect();
  HDC dc = c->Handle();
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  if (borderStyle_ == bsSingle) {
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&r, -1, -1);
  }
  // A single border with two bevels of width 2 takes 1 + 2 + 2 = 5 pixels on each side. bvNone
  // takes no room, while bvSpace takes its width without drawing.
  for (TBevelCut bevel : {bevelOuter_, bevelInner_}) {
    if (bevel == bvNone) continue;
    for (int i = 0; i < bevelWidth_; ++i) {
      if (bevel != bvSpace) DrawEdge(dc, &r, bevel == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
      InflateRect(&r, -1, -1);
    }
  }
  if (Caption().empty()) return;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Font()->Color()));
  const UINT align = alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
  DrawTextA(dc, Caption().c_str(), int(Caption().size()), &r, align | DT_VCENTER | DT_SINGLELINE);
}

// --- TImage ----------------------------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(new TPicture) {
  // Changes made through the picture come back here, whoever makes them. The handler captures
  // this, and the image owns the picture, so the destructor deletes it.
  picture_->OnChange = [this](TObject*) { PictureChanged(); };
  TControl::SetBounds(0, 0, 105, 105);
}

TImage::~TImage() { delete picture_; }

void TImage::SetStretch(bool v) { Change(this, stretch_, v); }
void TImage::SetCenter(bool v) { Change(this, center_, v); }
void TImage::SetProportional(bool v) { Change(this, proportional_, v); }
void TImage::SetTransparent(bool v) {
  // Doesn't use Change, because the flag also has to be handed on to the graphic.
  transparent_ = v;
  PictureChanged();
}
void TImage::SetAutoSize(bool v) {
  autoSize_ = v;
  PictureChanged();
}

void TImage::PictureChanged() {
  if (TGraphic* g = picture_->Graphic()) {
    // Passed on at each change, since the graphic may be a new one that has not been given the
    // flag.
    g->SetTransparent(transparent_);
    // A graphic without a size would collapse the control, so it leaves the bounds alone.
    if (autoSize_ && g->Width() > 0 && g->Height() > 0) SetBounds(Left(), Top(), g->Width(), g->Height());
  }
  // Also reached without a graphic, so a removed picture disappears from the screen.
  Invalidate();
}

TRect TImage::DestRect() const {
  int w = picture_->Width(), h = picture_->Height();
  const int cw = ClientWidth(), ch = ClientHeight();
  // Proportional on its own just shrinks a picture that is too large; with stretch it enlarges as
  // well.
  if (stretch_ || (proportional_ && (w > cw || h > ch))) {
    if (proportional_ && w > 0 && h > 0) {
      // Compares cw / w with ch / h without dividing. A 200 by 50 picture in a 100 by 100 area
      // gives 5000 against 20000, so width is the limit and the result is 100 by 25.
      if (cw * h > ch * w) {
        // The scaled side is computed first, while h still has its original value.
        w = w * ch / h;
        h = ch;
      } else {
        h = h * cw / w;
        w = cw;
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r = Rect(0, 0, w, h);
  // A picture larger than the area gets a negative offset and shows its middle: width 200 in 100
  // starts at -50.
  if (center_) r = Bounds((cw - w) / 2, (ch - h) / 2, w, h);
  return r;
}

void TImage::Paint() {
  TGraphic* g = picture_->Graphic();
  if (!g || g->Empty()) return;
  Canvas()->StretchDraw(DestRect(), g);
}
