// The styled speed button and its picture: state images, layout, the three
// looks, the press with its group and menu part, and hover for flat buttons.
#include "util/components/styled_speed_button.h"

#include <algorithm>

#include "platform/gui/actions.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/colors.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menus.h"
#include "platform/gui/user.h"
#include "platform/rtl/exceptions.h"
#include "util/components/button_drawing.h"
#include "util/components/glyph_cache.h"
#include "util/drawing/drawing_routines.h"

namespace {
constexpr char SUnknownButtonStyle[] = "Unknown button style.";

// This family's own cache of picture lists; it goes with the last list.
TUtlGlyphCache* g_cache = nullptr;

bool IsDown(TSpeedButtonState s) { return s == sbDown || s == sbLatched; }
}  // namespace

// --- TUtlStyledButtonGlyph --------------------------------------------------------------------

TUtlStyledButtonGlyph::TUtlStyledButtonGlyph() : source_(std::make_unique<TBitmap>()), images_(g_cache) {
  // Edits made directly on the bitmap from Glyph() arrive here as well, so cached images do not
  // outlast the picture they were cut from.
  source_->OnChange = [this](TObject*) { SourceChanged(); };
}

TUtlStyledButtonGlyph::~TUtlStyledButtonGlyph() = default;

void TUtlStyledButtonGlyph::SourceChanged() {
  maskColor_ = source_->TransparentColor();
  // The images must go before the listener is told, since a repaint takes its pictures from
  // StateImage, which would otherwise return the old ones.
  ReleaseImages();
  if (OnGlyphChange) OnGlyphChange(nullptr);
}

void TUtlStyledButtonGlyph::AssignGlyph(TBitmap* bitmap) {
  ReleaseImages();
  source_->Assign(bitmap);
  if (bitmap && bitmap->Height() > 0) {
    maskColor_ = bitmap->TransparentColor();
    // Square images side by side are assumed: 32x16 gives 2 images, while 80x16 gives 5 and is
    // taken as a single wide one. If the width is not a multiple of the height, the earlier count
    // stays.
    if (bitmap->Width() % bitmap->Height() == 0) {
      const int count = bitmap->Width() / bitmap->Height();
      SetImageCount(count > 4 ? 1 : count);
    }
  }
}

void TUtlStyledButtonGlyph::SetImageCount(int count) {
  // Zero is refused because StateImage and ComputeLayout divide the source width by this count.
  if (count == numGlyphs_ || count == 0) return;
  ReleaseImages();
  numGlyphs_ = count;
  SourceChanged();
}

void TUtlStyledButtonGlyph::ReleaseImages() { images_.Release(); }

// Returns the index of the state's picture in the shared list, building it on first use, or -1
// when there is nothing to draw. The index stays cached until ReleaseImages, so a change to the
// source or the image count has to release the images first.
int TUtlStyledButtonGlyph::StateImage(TSpeedButtonState state) {
  // With fewer than three images there is none for the pressed state, so it shares the cached
  // entry of sbUp.
  if (state == sbDown && numGlyphs_ < 3) state = sbUp;
  int& index = images_.Index(state);
  if (index != -1) return index;
  if (source_->Empty() || (source_->Width() == 0 && source_->Height() == 0)) return -1;
  const int w = source_->Width() / numGlyphs_, h = source_->Height();
  TUtlGlyphList* store = images_.ListFor(w, h);
  TBitmap image;
  image.SetSize(w, h);
  // The state's ordinal selects the image, and a state beyond the count falls back to the first.
  // With a 64x16 source of four images, w is 16 and slot 2 is copied from x = 32.
  const int slot = state < numGlyphs_ ? state : 0;
  image.Canvas()->CopyRect(Rect(0, 0, w, h), source_->Canvas(), Bounds(slot * w, 0, w, h));
  if (state != sbDisabled) {
    index = store->AddMaskedImage(&image, source_->TransparentMode() == tmFixed ? maskColor_ : clDefault);
  } else if (numGlyphs_ >= 2) {
    // The source's own disabled image, recoloured to the system's button colours.
    TCanvas* c = image.Canvas();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const TColor p = c->Pixels(x, y);
        if (p == maskColor_) c->SetPixels(x, y, TColor(ColorToRGB(clBtnFace)));
        else if (ColorToRGB(p) == RGB(255, 255, 255)) c->SetPixels(x, y, TColor(ColorToRGB(clBtnHighlight)));
        else if (ColorToRGB(p) == RGB(128, 128, 128)) c->SetPixels(x, y, TColor(ColorToRGB(clBtnShadow)));
      }
    index = store->AddMaskedImage(&image, clDefault);
  } else {
    // A single image has no disabled variant, so one is derived from the normal picture as an
    // etched version in the system colours.
    auto etched = MakeDisabledBitmap(&image, clBlack, clBtnFace, clBtnHighlight, clBtnShadow, true);
    index = store->AddMaskedImage(etched.get(), clDefault);
  }
  source_->Dormant();
  return index;
}

// Works along one main axis, horizontal for left and right layouts and vertical for top and
// bottom, and centres both parts on the other axis. Margin is the gap between the client edge and
// the picture, spacing the gap between picture and text; -1 asks for either to be computed.
void TUtlStyledButtonGlyph::ComputeLayout(TCanvas* canvas, const TRect& client, int offset,
                                          const AnsiString& caption, TButtonLayout layout, int margin, int spacing,
                                          unsigned textFlags, TPoint& picture, TRect& text) const {
  if (textFlags & DT_RIGHT) {
    if (layout == blGlyphLeft) layout = blGlyphRight;
    else if (layout == blGlyphRight) layout = blGlyphLeft;
  }
  const TPoint c{client.Width(), client.Height()};
  const TPoint p = source_->Empty() ? TPoint{} : TPoint{source_->Width() / numGlyphs_, source_->Height()};
  text = TRect{};
  if (!caption.empty()) {
    text = Rect(0, 0, client.Width(), 0);
    DrawCanvasText(canvas, caption, text, textFlags | DT_CALCRECT);
  }
  const TPoint s{text.Width(), text.Height()};
  const bool across = layout == blGlyphLeft || layout == blGlyphRight;
  TPoint picPos, textPos;
  if (across) {
    picPos.Y = (c.Y - p.Y + 1) / 2;
    textPos.Y = (c.Y - s.Y + 1) / 2;
  } else {
    picPos.X = (c.X - p.X + 1) / 2;
    textPos.X = (c.X - s.X + 1) / 2;
  }
  // With only one part there is no gap to keep. This also turns a spacing of -1 into 0, so a lone
  // picture or caption is centred by the second branch below instead of being placed at a third.
  if (s.X == 0 || p.X == 0) spacing = 0;
  const int cA = across ? c.X : c.Y, pA = across ? p.X : p.Y, sA = across ? s.X : s.Y;
  // Take a main axis of 100, a picture of 16 and a text of 40. Both at -1 give (100 - 56) / 3 = 14
  // for each gap; margin -1 with spacing 4 gives (100 - 60 + 1) / 2 = 20; margin 10 with spacing
  // -1 gives (100 - 26 - 40) / 2 = 17.
  if (margin == -1 && spacing == -1) {
    margin = (cA - (pA + sA)) / 3;
    spacing = margin;
  } else if (margin == -1) {
    margin = (cA - (pA + spacing + sA) + 1) / 2;
  } else if (spacing == -1) {
    spacing = (cA - (margin + pA) - sA) / 2;
  }
  int& picA = across ? picPos.X : picPos.Y;
  int& textA = across ? textPos.X : textPos.Y;
  if (layout == blGlyphLeft || layout == blGlyphTop) {
    picA = margin;
    textA = picA + pA + spacing;
  } else {
    // Mirrored case, measured from the far edge: with the sizes above, margin 20 and spacing 4,
    // the picture starts at 64 and the text at 20.
    picA = cA - margin - pA;
    textA = picA - spacing - sA;
  }
  picture = {picPos.X + client.Left + offset, picPos.Y + client.Top + offset};
  text = Bounds(textPos.X + client.Left + offset, textPos.Y + client.Top + offset, s.X, s.Y);
}

void TUtlStyledButtonGlyph::DrawAll(TCanvas* canvas, const TRect& client, int offset, const AnsiString& caption,
                                    TButtonLayout layout, int margin, int spacing, TSpeedButtonState state,
                                    TUtlSpeedButtonStyle, unsigned textFlags) {
  TPoint picture;
  TRect text;
  ComputeLayout(canvas, client, offset, caption, layout, margin, spacing, textFlags, picture, text);
  // StateImage runs before List() is read, because building the image is what selects the list for
  // its size.
  const int index = StateImage(state);
  if (index != -1) images_.List()->Draw(canvas, picture.X, picture.Y, index);
  if (caption.empty()) return;
  const UINT flags = textFlags | DT_CENTER | DT_VCENTER;
  // A clear brush lets the face or pattern already painted show between the letters.
  canvas->Brush()->SetStyle(bsClear);
  if (state == sbDisabled)
    DrawEmbossedText(canvas, caption, text, flags);
  else
    DrawCanvasText(canvas, caption, text, flags);
}

// --- TUtlStyledSpeedButton --------------------------------------------------------------------

TUtlStyledSpeedButton::TUtlStyledSpeedButton(TComponent* owner)
    : TGraphicControl(owner), glyph_(std::make_unique<TUtlStyledButtonGlyph>()) {
  glyph_->OnGlyphChange = [this](TObject*) { Invalidate(); };
  SetBounds(0, 0, 22, 23);
  // Capturing the mouse keeps moves and the release coming while the pointer is outside the
  // button, which the press tracking relies on. csOpaque is left out to match transparent_, which
  // starts as true.
  SetControlStyle(csCaptureMouse | csDoubleClicks);
  SetParentFont(true);
  SetColor(clBtnFace);
}

TUtlStyledSpeedButton::~TUtlStyledSpeedButton() = default;

void TUtlStyledSpeedButton::SetGlyph(TBitmap* value) {
  glyph_->AssignGlyph(value);
  Invalidate();
}

void TUtlStyledSpeedButton::SetNumGlyphs(int value) {
  value = std::clamp(value, 1, 4);
  if (value == glyph_->NumGlyphs()) return;
  glyph_->SetImageCount(value);
  Invalidate();
}

void TUtlStyledSpeedButton::SetStyle(TUtlSpeedButtonStyle value) {
  if (value == style_) return;
  style_ = value;
  // The combo-box and menu looks cannot latch or belong to a group, so the group fields are
  // cleared; SetGroupIndex and SetAllowAllUp keep them that way. Going back to sbsNormal does not
  // restore the earlier values.
  if (FixedLook()) {
    groupIndex_ = 0;
    down_ = false;
    allowAllUp_ = false;
    NotifyGroup();
    if (value == sbsComboButton) flat_ = transparent_ = false;
  }
  Invalidate();
}

void TUtlStyledSpeedButton::SetGroupIndex(int value) {
  if (FixedLook()) value = 0;
  if (value == groupIndex_) return;
  groupIndex_ = value;
  NotifyGroup();
}

void TUtlStyledSpeedButton::SetAllowAllUp(bool value) {
  if (FixedLook()) value = false;
  if (value == allowAllUp_) return;
  allowAllUp_ = value;
  NotifyGroup();
}

void TUtlStyledSpeedButton::SetDown(bool value) {
  if (groupIndex_ == 0 || style_ == sbsMenu) value = false;
  // Without allowAllUp_ a latched button cannot be released from here; it comes up only when
  // another button of its group goes down and broadcasts CM_BUTTONPRESSED.
  if (value == down_ || (down_ && !allowAllUp_)) return;
  down_ = value;
  if (value) {
    state_ = sbLatched;
    Invalidate();
    NotifyGroup();
  } else {
    state_ = sbUp;
    Repaint();
  }
}

void TUtlStyledSpeedButton::SetFlat(bool value) { Store(flat_, value && style_ != sbsComboButton); }

void TUtlStyledSpeedButton::SetTransparent(bool value) {
  value = value && style_ != sbsComboButton;
  if (value == transparent_) return;
  transparent_ = value;
  // An opaque control promises to cover its whole area, so the flag has to go when the background
  // should show through.
  SetControlStyle(value ? ControlStyle() & ~unsigned(csOpaque) : ControlStyle() | csOpaque);
  Invalidate();
}

void TUtlStyledSpeedButton::SetMargin(int value) {
  if (value >= -1) Store(margin_, value);
}

// The button does not outlive the menu it would show.
void TUtlStyledSpeedButton::SetDropDownMenu(TPopupMenu* value) {
  if (dropDownMenu_) dropDownMenu_->RemoveFreeNotification(this);
  dropDownMenu_ = value;
  if (value) value->FreeNotification(this);
}

void TUtlStyledSpeedButton::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // Without this, a later click on the arrow part would open a menu that has already been
  // destroyed.
  if (operation == opRemove && component == dropDownMenu_) dropDownMenu_ = nullptr;
}

void TUtlStyledSpeedButton::ActionChange(TObject* sender, bool checkDefaults) {
  TGraphicControl::ActionChange(sender, checkDefaults);
  if (!Glyph()->Empty()) return;
  if (const auto picture = ActionPicture(dynamic_cast<TCustomAction*>(sender))) SetGlyph(picture.get());
}

void TUtlStyledSpeedButton::SetEnabled(bool value) {
  TGraphicControl::SetEnabled(value);
  // Builds the picture for the new state ahead of the repaint. state_ itself is left alone here;
  // Paint moves it to and from sbDisabled.
  glyph_->StateImage(value ? sbUp : sbDisabled);
  RefreshHover();
  Invalidate();
}

void TUtlStyledSpeedButton::NotifyGroup() {
  if (groupIndex_ == 0 || !Parent()) return;
  TMessage m{CM_BUTTONPRESSED, WPARAM(groupIndex_), LPARAM(this), 0};
  Parent()->Broadcast(m);
}

// Sets hovered_ to the opposite of what the cursor position says and then sends the matching
// message. The handlers in WndProc act only on a change, so this makes them store the right value
// and repaint: with the cursor over the button, hovered_ becomes false and CM_MOUSEENTER turns it
// true.
void TUtlStyledSpeedButton::RefreshHover() {
  if (!flat_ || !Enabled()) return;
  TPoint p;
  GetCursorPos(&p);
  hovered_ = FindDragTarget(p, true) != this;
  Perform(hovered_ ? CM_MOUSELEAVE : CM_MOUSEENTER, 0, 0);
}

// --- mouse ------------------------------------------------------------------------------------

void TUtlStyledSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !Enabled()) return;
  if (style_ == sbsMenu) {
    // The part where the press began is remembered until release and decides between click and
    // menu. At a width of 22 and an arrow part of 11, x = 11 already belongs to the arrow.
    menuPartPressed_ = InArrowPart(x);
    state_ = menuPartPressed_ ? sbMenuDown : sbDown;
    Invalidate();
  } else if (!down_) {
    state_ = sbDown;
    Invalidate();
  }
  dragging_ = true;
}

void TUtlStyledSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!dragging_) {
    if (!hovered_) RefreshHover();
    return;
  }
  TSpeedButtonState now;
  if (style_ != sbsMenu) {
    // A latched button stays latched while dragged; any other follows the pointer, up when outside
    // and down again when it returns.
    now = down_ ? sbLatched : x >= 0 && x < Width() && y >= 0 && y <= Height() ? sbDown : sbUp;
  } else if (x < 0 || x >= Width() || y < 0 || y >= Height()) {
    now = sbUp;
  } else if (menuPartPressed_) {
    now = InArrowPart(x) ? sbMenuDown : sbUp;
  } else {
    now = sbDown;
  }
  // Crossing between the main and the arrow part does not count.
  const bool partSwap = (now == sbDown && state_ == sbMenuDown) || (now == sbMenuDown && state_ == sbDown);
  if (now == state_ || partSwap) return;
  state_ = now;
  Invalidate();
}

void TUtlStyledSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!dragging_) return;
  dragging_ = false;
  bool click;
  if (style_ == sbsMenu) {
    const bool inside = x >= 0 && x < Width() && y >= 0 && y < Height();
    // A press on the main part counts as a click even when released over the arrow, whereas the
    // menu needs both press and release on the arrow part.
    click = inside && !menuPartPressed_;
    const bool menu = inside && InArrowPart(x) && menuPartPressed_;
    if (menu && dropDownMenu_) {
      const TPoint at = ClientToScreen(Point(0, Height()));
      dropDownMenu_->Popup(at.X, at.Y);
    }
    state_ = sbUp;
    menuPartPressed_ = false;
    hovered_ = false;
    if (click || menu) Invalidate();
  } else {
    click = x >= 0 && x < Width() && y >= 0 && y <= Height();
    if (groupIndex_ == 0) {
      state_ = sbUp;
      hovered_ = false;
      if (click) Invalidate();
    } else if (click) {
      // Toggles the latch. For a latched button in a group without allowAllUp_, SetDown refuses
      // and the button stays down, yet Click still runs.
      SetDown(!down_);
    } else {
      if (down_) state_ = sbLatched;
      Repaint();
    }
  }
  // Click comes after down_ and state_ are settled, so a handler that reads Down() sees the new
  // value.
  if (click) Click();
  RefreshHover();
}

// --- messages ---------------------------------------------------------------------------------

void TUtlStyledSpeedButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_BUTTONPRESSED: {
      auto* sender = dynamic_cast<TUtlStyledSpeedButton*>(reinterpret_cast<TObject*>(m.LParam));
      if (int(m.WParam) != groupIndex_ || !sender || sender == this) return;
      // Two buttons of one group may not both be down, so the receiver gives way to the sender.
      // The fields are written directly, since SetDown would refuse the release when allowAllUp_
      // is false.
      if (sender->down_ && down_) {
        down_ = false;
        state_ = sbUp;
        Invalidate();
      }
      // The sender's setting is taken over without another broadcast, which keeps the group in
      // agreement and avoids an endless exchange of messages.
      allowAllUp_ = sender->allowAllUp_;
      return;
    }
    case CM_MOUSEENTER:
      TGraphicControl::WndProc(m);
      // No highlight appears while a window holds the mouse capture, for instance during a drag
      // that started elsewhere.
      if (flat_ && !hovered_ && Enabled() && !GetCapture()) {
        hovered_ = true;
        Repaint();
      }
      return;
    case CM_MOUSELEAVE:
      TGraphicControl::WndProc(m);
      // During a press the highlight stays even when the pointer leaves; RefreshHover at the end
      // of MouseUp brings it up to date.
      if (flat_ && hovered_ && Enabled() && !dragging_) {
        hovered_ = false;
        Invalidate();
      }
      return;
    case WM_LBUTTONDBLCLK:
      TGraphicControl::WndProc(m);
      if (down_ && OnDblClick) OnDblClick(this);
      return;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
      TGraphicControl::WndProc(m);
      Invalidate();
      return;
    default:
      TGraphicControl::WndProc(m);
  }
}

// --- painting ---------------------------------------------------------------------------------

void TUtlStyledSpeedButton::DrawEdges(TCanvas* c, TRect r, bool sunken) const {
  c->RequireState(csHandleValid);
  // BF_MIDDLE also fills the inside, so it is dropped for a transparent button to keep the
  // background visible.
  DrawEdge(c->Handle(), &r, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | (transparent_ ? 0u : BF_MIDDLE));
}

void TUtlStyledSpeedButton::Paint() {
  // A style from outside the three (a cast value) has no look to fall back on.
  if (style_ != sbsNormal && style_ != sbsComboButton && style_ != sbsMenu)
    throw EInvalidOperation(SUnknownButtonStyle);
  // The enabled state is brought into state_ here, at paint time. Clearing dragging_ makes MouseUp
  // ignore the release of a press that was under way when the button was painted disabled.
  if (!Enabled()) {
    state_ = sbDisabled;
    dragging_ = false;
  } else if (state_ == sbDisabled) {
    state_ = down_ && groupIndex_ != 0 && style_ != sbsMenu ? sbLatched : sbUp;
  }
  // The font must be in the canvas before the caption is measured in ComputeLayout.
  Canvas()->Font()->Assign(Font());
  if (style_ == sbsMenu)
    PaintMenuButton();
  else
    PaintButton();
}

void TUtlStyledSpeedButton::PaintButton() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  const bool down = IsDown(state_);
  if (!flat_ && style_ == sbsNormal) {
    c->RequireState(csHandleValid);
    // DFCS_ADJUSTRECT shrinks r to the area inside the frame, and the picture and caption are laid
    // out in what is left.
    DrawFrameControl(c->Handle(), &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (down ? DFCS_PUSHED : 0u));
  } else if (!flat_) {
    if (down) {
      Frame3D(c, r, clBtnShadow, clBtnShadow);
    } else {
      Frame3D(c, r, clBtnFace, cl3DDkShadow);
      Frame3D(c, r, clBtnHighlight, clBtnShadow);
    }
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(r);
  } else {
    if (down || (hovered_ && state_ != sbDisabled) || (ComponentState() & csDesigning)) DrawEdges(c, r, down);
    // The inset applies whether or not edges were drawn, so the picture does not jump when
    // hovering adds them.
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  // The content moves one pixel right and down on a press in both looks: from -1 to 0 for the
  // combo-box look, from 0 to 1 for the normal one.
  int offset = style_ == sbsComboButton ? -1 : 0;
  if (down) {
    // A latched button gets a dither pattern of face and highlight colour to tell it from one
    // being pressed; a flat button under the pointer goes without it.
    if (state_ == sbLatched && (!flat_ || !hovered_)) {
      c->Brush()->SetBitmap(AllocPatternBitmap(clBtnFace, clBtnHighlight));
      c->FillRect(r);
      c->Brush()->SetBitmap(nullptr);
    }
    offset = style_ == sbsNormal ? 1 : 0;
  }
  glyph_->DrawAll(c, r, offset, Caption(), layout_, margin_, spacing_, state_, style_, 0);
}

void TUtlStyledSpeedButton::PaintMenuButton() {
  TCanvas* c = Canvas();
  TRect main = Rect(0, 0, Width() - menuButtonWidth_, Height());
  TRect arrow = Rect(Width() - menuButtonWidth_, 0, Width(), Height());
  // Pressing the main part sinks both parts, while pressing the arrow sinks only the arrow.
  const bool arrowDown = state_ == sbDown || state_ == sbMenuDown;
  if (flat_) {
    if (arrowDown || (hovered_ && state_ != sbDisabled) || (ComponentState() & csDesigning)) {
      DrawEdges(c, main, state_ == sbDown);
      DrawEdges(c, arrow, arrowDown);
    } else if (!transparent_) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(Color());
      c->FillRect(main);
      c->FillRect(arrow);
    }
    main = Rect(main.Left + 1, main.Top + 1, main.Right - 1, main.Bottom - 1);
  } else {
    c->RequireState(csHandleValid);
    DrawFrameControl(c->Handle(), &main, DFC_BUTTON, DFCS_BUTTONPUSH | (state_ == sbDown ? DFCS_PUSHED : 0u));
    TRect a = arrow;
    DrawFrameControl(c->Handle(), &a, DFC_BUTTON, DFCS_BUTTONPUSH | (arrowDown ? DFCS_PUSHED : 0u));
  }
  glyph_->DrawAll(c, main, state_ == sbDown ? 1 : 0, Caption(), layout_, margin_, spacing_, state_, style_, 0);
  // The arrow: a downward triangle in the middle of the arrow part.
  TRect a = Rect(arrow.Left + 1, arrow.Top + 1, arrow.Right - 1, arrow.Bottom - 1);
  // These shifts move the triangle with the press. For a button 22 by 23 with an arrow part of 11,
  // cx and top are 16 and 10 at rest; pressed they become 16 and 11, or 17 and 11 when flat.
  if (arrowDown) {
    a.Bottom += 1;
    if (flat_) a = Rect(a.Left + 1, a.Top, a.Right + 1, a.Bottom);
  } else if (!flat_) {
    a.Left -= 1;
  }
  // The number of rows, at least one so that a very narrow arrow part still shows a mark.
  const int half = std::max(1, a.Width() / 4);
  const int cx = (a.Left + a.Right) / 2, top = (a.Top + a.Bottom - half) / 2;
  const TColor color = state_ == sbDisabled ? clBtnShadow : clBtnText;
  // The disabled look is a highlight copy one pixel right and down, drawn first so that the
  // shadow-coloured triangle lies on top of it.
  if (state_ == sbDisabled) {
    c->Pen()->SetColor(clBtnHighlight);
    for (int row = 0; row < half; ++row) {
      c->MoveTo(cx - half + row + 2, top + row + 1);
      c->LineTo(cx + half - row + 1, top + row + 1);
    }
  }
  c->Pen()->SetColor(color);
  for (int row = 0; row < half; ++row) {
    // LineTo leaves out its end point, so a row covers 2 * (half - row) - 1 pixels: with half = 2,
    // three pixels and then one.
    c->MoveTo(cx - half + row + 1, top + row);
    c->LineTo(cx + half - row, top + row);
  }
}
