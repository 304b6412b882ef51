// TControl, TGraphicControl and TCustomControl: bounds, look, mouse handling
// and painting. TWinControl's windows, focus and keys are in win_control.cpp.
#include "platform/gui/controls.h"

#include <algorithm>

#include "platform/gui/actions.h"
#include "platform/gui/application.h"
#include "platform/gui/menus.h"
#include "platform/gui/window_internal.h"

// Turns window messages into control events and state changes into repaints. Mouse messages arrive
// at WindowProc, pass through WndProc to HandleMouse and end in virtual methods such as MouseDown
// and Click, which call the event handlers. Setters store the new value first and then announce it
// with Perform, so a hook on WindowProc sees the change and WndProc invalidates the control. A
// control without a window works through its parent: it is drawn on the parent's window,
// invalidates a rectangle there and captures the mouse with the parent's handle.
TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

TShiftState KeyboardShiftState() {
  TShiftState s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

// The minimum is applied last, so it wins when limits conflict: with a maximum of 100 and a
// minimum of 120, a width of 110 becomes 100 and then 120.
void TSizeConstraints::Constrain(int& width, int& height) const {
  if (maxWidth_ > 0 && width > maxWidth_) width = maxWidth_;
  if (maxHeight_ > 0 && height > maxHeight_) height = maxHeight_;
  if (minWidth_ > 0 && width < minWidth_) width = minWidth_;
  if (minHeight_ > 0 && height < minHeight_) height = minHeight_;
}

void TSizeConstraints::Assign(const TPersistent* source) {
  if (auto* s = dynamic_cast<const TSizeConstraints*>(source)) {
    minWidth_ = s->minWidth_;
    minHeight_ = s->minHeight_;
    maxWidth_ = s->maxWidth_;
    maxHeight_ = s->maxHeight_;
    return;
  }
  TPersistent::Assign(source);
}

// --- TControl ----------------------------------------------------------------------------

TControl::TControl(TComponent* owner)
    : TComponent(owner), constraints_(new TSizeConstraints), font_(new TFont) {
  // The lambda calls the virtual WndProc, so messages reach a derived class's override even though
  // the hook is installed here.
  WindowProc = [this](TMessage& m) { WndProc(m); };
  font_->OnChange = [this](TObject*) { FontChanged(); };
}

TControl::~TControl() {
  // Leaves the parent first, while the font and constraints still exist, so the parent keeps no
  // pointer to a dead control.
  if (parent_) parent_->RemoveControl(this);
  delete font_;
  delete constraints_;
}

// Runs synchronously through WindowProc, hooks included. The result stays 0 unless a handler sets
// it.
LRESULT TControl::Perform(UINT msg, WPARAM wparam, LPARAM lparam) {
  TMessage m{msg, wparam, lparam, 0};
  WindowProc(m);
  return m.Result;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (parent_) parent_->RemoveControl(this);
  if (parent) {
    parent->InsertControl(this);
    // A control that follows its parent's font takes a copy. The flag is set again afterwards so
    // that it stays true even if code run by the font change clears it.
    if (parentFont_) {
      font_->Assign(parent->Font());
      parentFont_ = true;
    }
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);  // a size below zero means none
  height = std::max(0, height);
  // Limits are applied before the comparison below, so a request that is cut back to the present
  // bounds does nothing. At width 100 with a maximum of 100, asking for 150 ends there.
  constraints_->Constrain(width, height);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  // Called before and after the fields change, to repaint both the area the control leaves and the
  // one it now covers.
  Invalidate();
  const bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
  if (parent_ && align_ != alNone) parent_->AlignControls();
  if (resized) Resize();
}

// Skips the constraints, repainting, alignment and Resize that SetBounds performs.
void TControl::UpdateBoundsRect(const TRect& r) {
  left_ = r.Left;
  top_ = r.Top;
  width_ = r.Width();
  height_ = r.Height();
}

// Adds the control's offset and lets each parent add its own. Without a parent, the control's
// position is taken as a screen position.
TPoint TControl::ClientToScreen(TPoint p) const {
  if (!parent_) return Point(p.X + left_, p.Y + top_);
  return parent_->ClientToScreen(Point(p.X + left_, p.Y + top_));
}

// Subtracts the screen position of the client origin, which also covers overrides of
// ClientToScreen. With the origin at (100, 50), screen point (130, 60) becomes (30, 10).
TPoint TControl::ScreenToClient(TPoint p) const {
  const TPoint origin = ClientToScreen(Point(0, 0));
  return Point(p.X - origin.X, p.Y - origin.Y);
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  // Runs for alNone too, so the siblings can take back the space this control gave up.
  if (parent_) parent_->AlignControls();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  // Must come before the flag is cleared, because TControl::Invalidate ignores a hidden control
  // and its old image would stay on the parent.
  if (!visible) Invalidate();
  visible_ = visible;
  Perform(CM_VISIBLECHANGED, visible, 0);
  if (visible) Invalidate();
  if (parent_ && align_ != alNone) parent_->AlignControls();
}

bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetText(const AnsiString& text) {
  if (text == text_) return;
  text_ = text;
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated()) SetWindowTextA(w->Handle(), text.c_str());
  Perform(CM_TEXTCHANGED, 0, 0);
}

// The window is extended only if its text is as long as the old text. For "ab", a zero byte and
// "cd", the lengths are 2 and 5, so the window keeps "ab", just as SetText would leave it.
void TControl::AppendText(std::string_view tail) {
  if (tail.empty()) return;
  const size_t before = text_.size();
  text_.append(tail);
  // The window's copy, like SetText's, ends at the text's first zero byte.
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated() && size_t(GetWindowTextLengthA(w->Handle())) == before)
    user_detail::AppendWindowText(w->Handle(), tail.substr(0, tail.find('\0')));
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value) {
  parentFont_ = value;
  if (value && parent_) {
    font_->Assign(parent_->Font());
    parentFont_ = true;
  }
}

void TControl::FontChanged() { Perform(CM_FONTCHANGED, 0, 0); }

// Giving the control its own value also stops it following the parent.
void TControl::SetShowHint(bool value) {
  showHint_ = value;
  parentShowHint_ = false;
}

void TControl::SetParentShowHint(bool value) { parentShowHint_ = value; }

// Effective value: a control that follows its parent shows hints as the parent does.
bool TControl::ShowHint() const { return parentShowHint_ && parent_ ? parent_->ShowHint() : showHint_; }

// Registers for the menu's destruction, so Notification can clear the pointer. The old menu's
// registration is dropped first.
void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = menu;
  if (menu) menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

bool TControl::MouseCapture() const {
  if (auto* w = dynamic_cast<const TWinControl*>(this)) return w->HandleAllocated() && GetCapture() == w->handle_;
  // The parent's window holds the capture for all its graphic children, so mouseControl_ must also
  // name this one.
  return parent_ && parent_->mouseControl_ == this && parent_->HandleAllocated() && GetCapture() == parent_->handle_;
}

void TControl::SetMouseCapture(bool value) {
  // Also keeps a control that does not hold the mouse from releasing another's capture.
  if (value == MouseCapture()) return;
  if (!value) {
    ReleaseCapture();
    return;
  }
  if (auto* w = dynamic_cast<TWinControl*>(this)) {
    SetCapture(w->Handle());
  } else if (parent_) {
    parent_->mouseControl_ = this;
    // Lets the parent hear of this control's destruction while mouseControl_ may still point to
    // it.
    FreeNotification(parent_);
    SetCapture(parent_->Handle());
  }
}

void TControl::Invalidate() {
  if (parent_ && parent_->HandleAllocated() && visible_) {
    const TRect r = BoundsRect();
    // The rectangle is in the parent's client coordinates. An opaque control covers its whole
    // area, so the background is not erased first, which avoids flicker.
    InvalidateRect(parent_->Handle(), &r, !(controlStyle_ & csOpaque));
  }
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::BringToFront() {
  if (!parent_) return;
  // Kept in a local because parent_ may change when the control is removed.
  TWinControl* p = parent_;
  p->RemoveControl(this);
  p->InsertControl(this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
  else if (actionLink_) actionLink_->Execute();
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::HandleMouse(TMessage& m) {
  // The coordinates are signed, since a captured mouse can be left of or above the client area.
  const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
  TShiftState shift = KeysToShiftState(m.WParam);
  auto* win = dynamic_cast<TWinControl*>(this);
  switch (m.Msg) {
    case WM_MOUSEMOVE: MouseMove(shift, x, y); return;
    // A double click also counts as a press: DblClick runs first, then MouseDown with ssDouble.
    // Without csDoubleClicks it is just a press.
    case WM_LBUTTONDBLCLK:
      if (controlStyle_ & csDoubleClicks) {
        DblClick();
        shift |= ssDouble;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (controlStyle_ & csCaptureMouse) {
        // Remembers that the press began here. The release below needs csClicked before it calls
        // Click.
        controlState_ |= csLButtonDown | csClicked;
        if (win) SetCapture(win->Handle());
      }
      MouseDown(mbLeft, shift, x, y);
      return;
    case WM_LBUTTONUP: {
      const bool clicked = controlState_ & csClicked;
      // State and capture are cleared before Click, so a handler that opens another window does
      // not run with the mouse still held.
      controlState_ &= ~unsigned(csLButtonDown | csClicked);
      if (win && GetCapture() == win->Handle()) ReleaseCapture();
      const TRect r = ClientRect();
      // Releasing outside cancels the click. The right and bottom edges are exclusive: at width
      // 75, x = 74 clicks and x = 75 does not. Click comes before MouseUp.
      if (clicked && (controlStyle_ & csClickEvents) && x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
        Click();
      MouseUp(mbLeft, shift, x, y);
      return;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: MouseDown(mbRight, shift, x, y); return;
    case WM_RBUTTONUP:
      MouseUp(mbRight, shift, x, y);
      if (popupMenu_ && popupMenu_->AutoPopup()) {
        const TPoint p = ClientToScreen(Point(x, y));
        // Set before the menu opens, so its handlers can tell which control it was opened for.
        popupMenu_->SetPopupComponent(this);
        popupMenu_->Popup(p.X, p.Y);
      }
      return;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: MouseDown(mbMiddle, shift, x, y); return;
    case WM_MBUTTONUP: MouseUp(mbMiddle, shift, x, y); return;
    default: return;
  }
}

void TControl::WndProc(TMessage& m) {
  if (IsMouseMessage(m.Msg)) {
    // A disabled control swallows mouse messages: they do not reach DefaultHandler either.
    if (enabled_) HandleMouse(m);
    return;
  }
  switch (m.Msg) {
    case CM_MOUSEENTER:
      if (OnMouseEnter) OnMouseEnter(this);
      return;
    case CM_MOUSELEAVE:
      if (OnMouseLeave) OnMouseLeave(this);
      return;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_ENABLEDCHANGED: Invalidate(); return;
    default: DefaultHandler(m);
  }
}

// --- TGraphicControl, TCustomControl --------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(new TCanvas) {}

TGraphicControl::~TGraphicControl() { delete canvas_; }

// The canvas borrows dc only for the duration of Paint and does not keep it afterwards.
void TGraphicControl::PaintOn(HDC dc) {
  canvas_->SetHandle(dc);
  canvas_->SetFont(Font());
  Paint();
  canvas_->SetHandle(nullptr);
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(new TCanvas) {}

TCustomControl::~TCustomControl() { delete canvas_; }

void TCustomControl::PaintWindow(HDC dc) {
  canvas_->SetHandle(dc);
  canvas_->SetFont(Font());
  // Paint starts with a brush in the control's own colour, which TGraphicControl does not set up.
  canvas_->Brush()->SetColor(Color());
  Paint();
  canvas_->SetHandle(nullptr);
}

TControl* FindDragTarget(TPoint screen, bool allowDisabled) {
  TWinControl* w = TWinControl::FindControl(WindowFromPoint(screen));
  if (!w) return nullptr;
  // Only a graphic child replaces the window's control. If ControlAtPos returns a windowed child,
  // the cast gives null and w is the result.
  auto* g = dynamic_cast<TGraphicControl*>(w->ControlAtPos(w->ScreenToClient(screen), allowDisabled));
  return g ? static_cast<TControl*>(g) : w;
}

// Climbs to the outermost parent and tests only that one, so the result is null when the top is
// not a form. A null control gives null, and a form without a parent gives itself.
TCustomForm* GetParentForm(const TControl* control) {
  const TControl* c = control;
  while (c && c->Parent()) c = c->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}
