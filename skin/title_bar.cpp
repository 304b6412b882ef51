// The title bar, its buttons, sections and system menu; see title_bar.h.
#include "skin/title_bar.h"

#include "platform/gui/application.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/icon.h"
#include "skin/builtin_styles.h"
#include "skin/draw_helpers.h"
#include "skin/file_theme.h"
#include "skin/skin_form.h"
#include "skin/skin_mdi_form.h"
#include "skin/skin_props.h"
#include "skin/skin_texts.h"

namespace {

// Skin keys of the title bar (colours, bitmaps, integers, booleans).
enum : uint8_t { kTransColor = 0, kTitleFontColor = 1, kFormColor = 2 };
// Each kind of value has its own numbering, so the same number recurs: 0 is a colour for GetColor,
// a picture for GetBitmapFrame and a position for GetInteger.
enum : uint8_t { kTitleBar1 = 0, kTitleBar2 = 1, kTitleBar3 = 2, kTitleBar4 = 3, kTitleBar5 = 4, kTitleButtons = 11 };
enum : uint8_t { kIconPosX = 0, kIconPosY = 1, kCaptionTop = 2, kButtonPosX = 3, kButtonPosY = 4 };
enum : uint8_t { kFiveSections = 0, kButtonsTransparent = 4 };
// Built-in elements of the title bar.
enum : int {
  kElTitleButtons = 5, kElButtonsTransparent = 6, kElLeftOffset = 7, kElRightOffset = 8, kElButtonTop = 9,
  kElTitleLeft = 10, kElTitleClient = 11, kElTitleRight = 12, kElMinWidth = 13, kElRoundCorner = 14
};
// Six groups of three frames: control box, help, maximize, restore, minimize and close.
constexpr int kButtonFrames = 18;
constexpr int kBuiltInMinHeight = 50;
// The frame's title band reaches 3 pixels above the bar.
constexpr int kFrameOverlap = 3;
constexpr int kAppIconSize = 16;

// First strip frame of each button type (normal, mouse over, pressed follow).
int FirstFrame(TsuiTitleBarBtnType type, bool maximized) {
  switch (type) {
    case suiControlBox: return 1;
    case suiHelp: return 4;
    // A maximized window shows the restore pictures, frames 10 to 12, in place of 7 to 9.
    case suiMax: return maximized ? 10 : 7;
    case suiMin: return 13;
    case suiClose: return 16;
    default: return 0;
  }
}

// A missing form counts as not maximized, so callers may pass null.
bool IsMaximized(TCustomForm* form) { return form && form->WindowState() == wsMaximized; }

// The bar that owns an item's collection; items are made only by the bar's collections.
TsuiTitleBar* BarOf(TCollection* collection) {
  // Throwing here means that a constructed button or section has a bar behind bar_, which its
  // methods use without a test.
  auto* items = collection ? dynamic_cast<TOwnedCollection*>(collection) : nullptr;
  auto* bar = items ? dynamic_cast<TsuiTitleBar*>(items->Owner()) : nullptr;
  if (!bar) throw EConvertError("A title bar item belongs to a title bar's collection");
  return bar;
}

void DrawTransparent(TCanvas* canvas, int x, int y, TBitmap* picture, TColor transColor) {
  // The transparency settings go on a copy, so the caller's picture keeps its own.
  TBitmap copy;
  copy.Assign(picture);
  copy.SetTransparentColor(transColor);
  copy.SetTransparent(true);
  canvas->Draw(x, y, &copy);
}

// The picture's transparent pixels show backColor.
void DrawTransparentOver(TCanvas* canvas, int x, int y, TBitmap* picture, TColor transColor, TColor backColor) {
  // The result is composed off screen, and the target receives one finished, opaque picture.
  TBitmap cell;
  cell.SetSize(picture->Width(), picture->Height());
  cell.Canvas()->Brush()->SetColor(backColor);
  cell.Canvas()->FillRect(Rect(0, 0, cell.Width(), cell.Height()));
  DrawTransparent(cell.Canvas(), 0, 0, picture, transColor);
  canvas->Draw(x, y, &cell);
}

}  // namespace

// --- buttons ---------------------------------------------------------------------------

TsuiTitleBarButton::TsuiTitleBarButton(TCollection* collection) : TCollectionItem(collection), bar_(BarOf(collection)) {
  for (auto& pic : pics_) pic = std::make_unique<TBitmap>();
}

TsuiTitleBarButton::~TsuiTitleBarButton() = default;

// All three state pictures must be present. DrawButtonsAndCaption skips a button that lacks one,
// so it also gets no hit rectangle.
bool TsuiTitleBarButton::HasPictures() const {
  for (const auto& pic : pics_)
    if (pic->Empty()) return false;
  return true;
}

void TsuiTitleBarButton::SetButtonType(TsuiTitleBarBtnType type) {
  // A bar holds at most one control box, because the painting code keeps a single one for the left
  // end. A refused change leaves the old type and pictures in place.
  if (type == suiControlBox)
    for (int i = 0; i < bar_->Buttons()->Count(); ++i)
      if (bar_->Buttons()->Items(i)->ButtonType() == suiControlBox) {
        Application->MessageBox(kOnlyOneControlBox, "", MB_OK | MB_ICONERROR);
        return;
      }
  type_ = type;
  UpdateGlyphs();
}

void TsuiTitleBarButton::SetVisible(bool value) {
  visible_ = value;
  // Changed reaches the collection's Update, which invalidates the bar. The other item setters
  // repaint the same way.
  Changed(false);
}

void TsuiTitleBarButton::SetTransparent(bool value) {
  transparent_ = value;
  Changed(false);
}

void TsuiTitleBarButton::SetUIStyle(TsuiUIStyle style) {
  uiStyle_ = style;
  UpdateGlyphs();
}

// Loads three consecutive frames as the normal, hover and pressed pictures. For the close button
// first is 16, so it takes 16, 17 and 18, the last of the strip.
void TsuiTitleBarButton::LoadFrames(int first) {
  TsuiUIStyle style;
  const TsuiFileTheme* theme = bar_->FileTheme();
  const bool skin = TsuiFileTheme::ResolveStyle(theme, uiStyle_, style);
  for (int i = 0; i < 3; ++i) {
    if (skin) theme->GetBitmapFrame(kTitleButtons, pics_[i].get(), kButtonFrames, first + i);
    else GetBuiltInBitmap(style, kElTitleButtons, pics_[i].get(), kButtonFrames, first + i);
  }
}

// Applying a style overwrites transparent_ and top_ for all types, including a custom button.
void TsuiTitleBarButton::UpdateGlyphs() {
  TsuiUIStyle style;
  const TsuiFileTheme* theme = bar_->FileTheme();
  if (TsuiFileTheme::ResolveStyle(theme, uiStyle_, style)) {
    transparent_ = theme->GetBool(kButtonsTransparent);
    top_ = theme->GetInteger(kButtonPosY);
  } else {
    transparent_ = GetBuiltInBool(style, kElButtonsTransparent);
    top_ = GetBuiltInInteger(style, kElButtonTop);
  }
  // A custom button keeps the pictures it was given, and FirstFrame has no frame for it.
  if (type_ == suiCustom) return;
  LoadFrames(FirstFrame(type_, false));
  // The maximize frames are replaced at once if the window is already maximized.
  if (type_ == suiMax) UpdateMaxGlyphs();
}

void TsuiTitleBarButton::UpdateMaxGlyphs() {
  // On a custom bar the pictures are not switched with the window state.
  if (type_ != suiMax || bar_->Custom()) return;
  LoadFrames(FirstFrame(suiMax, IsMaximized(bar_->ParentForm())));
}

// Help and custom buttons do nothing here; MouseUp raises their events after this returns. The
// maximize and minimize handlers can clear allow to cancel the action.
void TsuiTitleBarButton::Execute() {
  TCustomForm* form = bar_->ParentForm();
  if (!form) return;
  bool allow = true;
  switch (type_) {
    case suiMax:
      if (bar_->OnMaxClick) bar_->OnMaxClick(bar_, allow);
      if (!allow) return;
      if (IsMaximized(form)) {
        form->SetWindowState(wsNormal);
      } else {
        form->SetWindowState(wsMaximized);
        if (!bar_->IsOnSkinnedForm()) {
          const TRect area = GetWorkAreaRect();
          // Off a skinned form the window is placed by hand, slightly past the work area. For an
          // area of 1920 by 1040 at the origin it gets position (-2, -2) and size 1924 by 1041.
          form->SetBounds(area.Left - 2, area.Top - 2, area.Width() + 4, area.Height() + 1);
        }
      }
      // Runs after the state change, because the choice between maximize and restore pictures
      // reads the window's state.
      UpdateMaxGlyphs();
      return;
    case suiMin:
      if (bar_->OnMinClick) bar_->OnMinClick(bar_, allow);
      if (!allow) return;
      // The main form is minimized by a system command, as if chosen from its window menu. Other
      // forms have their state set directly.
      if (Application->MainForm() == form) SendMessageA(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
      else form->SetWindowState(wsMinimized);
      return;
    case suiClose: form->Close(); return;
    case suiControlBox:
      if (controlBoxMenu_) {
        // Opens at the bar's lower left corner. The x is kept at 0 or more for a window that hangs
        // over the left screen edge.
        const TPoint p = bar_->ClientToScreen(Point(0, bar_->Height()));
        controlBoxMenu_->Popup(std::max(p.X, 0), p.Y);
      }
      return;
    default: return;
  }
}

// Pictures are copied into this button's own bitmaps, while the menu is shared by pointer. The
// fields are written directly, so the single control box test in SetButtonType does not run when a
// set of buttons is copied.
void TsuiTitleBarButton::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TsuiTitleBarButton*>(source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  visible_ = other->visible_;
  type_ = other->type_;
  transparent_ = other->transparent_;
  top_ = other->top_;
  uiStyle_ = other->uiStyle_;
  for (int i = 0; i < 3; ++i) pics_[i]->Assign(other->pics_[i].get());
  controlBoxMenu_ = other->controlBoxMenu_;
  Changed(false);
}

TsuiTitleBarSection::TsuiTitleBarSection(TCollection* collection)
    : TCollectionItem(collection), bar_(BarOf(collection)), picture_(std::make_unique<TBitmap>()) {}
TsuiTitleBarSection::~TsuiTitleBarSection() = default;

void TsuiTitleBarSection::SetWidth(int value) {
  width_ = value;
  Changed(false);
}

void TsuiTitleBarSection::SetAlign(TsuiTitleBarAlign value) {
  // DrawSections stretches one client section over the space left between the others, so a second
  // one is refused and the old alignment stays.
  if (value == suiClient)
    for (int i = 0; i < bar_->Sections()->Count(); ++i)
      if (bar_->Sections()->Items(i)->Align() == suiClient) {
        Application->MessageBox(kOnlyOneClientSection, "", MB_OK | MB_ICONERROR);
        return;
      }
  align_ = value;
  if (value == suiClient) stretch_ = true;
  Changed(false);
}

void TsuiTitleBarSection::SetStretch(bool value) {
  // A client section stays stretched whatever is asked, since it has to fill the remaining width.
  stretch_ = value || align_ == suiClient;
  Changed(false);
}

void TsuiTitleBarSection::SetAutoSize(bool value) {
  autoSize_ = value;
  if (!picture_->Empty()) width_ = picture_->Width();
  Changed(false);
}

void TsuiTitleBarSection::SetCapSec(bool value) {
  capSec_ = value;
  Changed(false);
}

void TsuiTitleBarSection::SetPicture(const TBitmap* value) {
  // The picture is assigned into the section's own bitmap, so the caller may pass a temporary, as
  // the section builders do.
  picture_->Assign(value);
  if (autoSize_ && !picture_->Empty()) width_ = picture_->Width();
  Changed(false);
}

void TsuiTitleBarSection::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TsuiTitleBarSection*>(source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  width_ = other->width_;
  align_ = other->align_;
  picture_->Assign(other->picture_.get());
  stretch_ = other->stretch_;
  autoSize_ = other->autoSize_;
  Changed(false);
}

// --- collections -----------------------------------------------------------------------

template <class Item>
TsuiTitleBarItems<Item>::TsuiTitleBarItems(TsuiTitleBar* bar) : TOwnedCollection(bar, ItemsOf<Item>()), bar_(bar) {}

template <class Item>
void TsuiTitleBarItems<Item>::Update(TCollectionItem*) {
  // Every item change ends here, and the whole bar repaints because one item's width moves its
  // neighbours.
  bar_->Invalidate();
}

// The template's members are defined in this source file, so both item types have to be
// instantiated here for other files to link.
template class TsuiTitleBarItems<TsuiTitleBarButton>;
template class TsuiTitleBarItems<TsuiTitleBarSection>;

// --- system menu -------------------------------------------------------------------------

TsuiTitleBarPopupMenu::TsuiTitleBarPopupMenu(TsuiTitleBar* bar) : TsuiPopupMenu(bar), bar_(bar) {
  auto add = [this](const char* caption, TNotifyEvent click) {
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    item->OnClick = std::move(click);
    Items()->Add(item);
    return item;
  };
  minimize_ = add(kSystemMenuMinimize, [this](TObject*) { bar_->ExecuteButtonOf(suiMin); });
  maximize_ = add(kSystemMenuMaximize, [this](TObject*) {
    TsuiTitleBarButtons* buttons = bar_->Buttons();
    for (int i = 0; i < buttons->Count(); ++i)
      if (buttons->Items(i)->Visible() && buttons->Items(i)->ButtonType() == suiMax) buttons->Items(i)->Execute();
  });
  add("-", nullptr);
  close_ = add(kSystemMenuClose, [this](TObject*) {
    // Closes the form directly, without going through a close button.
    if (TCustomForm* form = bar_->ParentForm()) form->Close();
  });
  InstallItemHandlers();
}

TMenuItem* TsuiTitleBarPopupMenu::Popup(int x, int y) {
  // The states are worked out at each popup, since buttons can be added, hidden or changed between
  // two openings.
  minimize_->SetEnabled(bar_->HasVisibleButton(suiMin));
  maximize_->SetEnabled(bar_->HasVisibleButton(suiMax));
  close_->SetEnabled(bar_->HasVisibleButton(suiClose));
  return TsuiPopupMenu::Popup(x, y);
}

// --- the bar ------------------------------------------------------------------------------

TsuiTitleBar::TsuiTitleBar(TComponent* owner)
    : TCustomPanel(owner),
      sections_(std::make_unique<TsuiTitleBarSections>(this)),
      buttons_(std::make_unique<TsuiTitleBarButtons>(this)),
      fullTitle_(std::make_unique<TBitmap>()),
      fullTitleOnColor_(std::make_unique<TBitmap>()) {
  RegisterSkinProps();
  SetControlStyle(ControlStyle() & ~unsigned(csAcceptsControls));
  SetAlign(alTop);
  SetBevelOuter(bvNone);
  Font()->SetName("Tahoma");
  Font()->SetStyle(fsBold);
  Font()->SetColor(0xFFFFFF);
  // Must exist before SetUIStyle below, which passes the skin and style on to it.
  systemMenu_ = new TsuiTitleBarPopupMenu(this);
  // The order sets the layout. Painting runs from right to left, so close ends up outermost, then
  // maximize, then minimize; the control box is placed at the left end.
  for (TsuiTitleBarBtnType type : {suiControlBox, suiClose, suiMax, suiMin}) buttons_->Add()->SetButtonType(type);
  SetUIStyle(GetOwnerUIStyle(owner));
}

TsuiTitleBar::~TsuiTitleBar() = default;

TCustomForm* TsuiTitleBar::ParentForm() const { return GetParentForm(this); }

bool TsuiTitleBar::IsOnSkinnedForm() const {
  // The frames are recognised by class name: a skinned form as the parent, an MDI frame as the
  // owner.
  return (Parent() && Parent()->ClassName() == "TsuiForm") || (Owner() && Owner()->ClassName() == "TsuiMDIForm");
}

bool TsuiTitleBar::IsOnMDIForm() const { return Parent() && Owner() && Owner()->ClassName() == "TsuiMDIForm"; }

bool TsuiTitleBar::HasVisibleButton(TsuiTitleBarBtnType type) const {
  for (int i = 0; i < buttons_->Count(); ++i)
    if (buttons_->Items(i)->Visible() && buttons_->Items(i)->ButtonType() == type) return true;
  return false;
}

// Runs only the first visible button of the type and reports whether there was one. A hidden
// button's action is not available this way.
bool TsuiTitleBar::ExecuteButtonOf(TsuiTitleBarBtnType type) {
  for (int i = 0; i < buttons_->Count(); ++i)
    if (TsuiTitleBarButton* b = buttons_->Items(i); b->Visible() && b->ButtonType() == type) {
      b->Execute();
      return true;
    }
  return false;
}

void TsuiTitleBar::SetFileTheme(TsuiFileTheme* value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = value;
  if (value) value->FreeNotification(this);
  // While this flag is up, SetUIStyle leaves the font colour alone, so a new skin does not replace
  // a caption colour already chosen.
  applyingTheme_ = true;
  SetUIStyle(uiStyle_);
  applyingTheme_ = false;
}

void TsuiTitleBar::SetUIStyle(TsuiUIStyle value) {
  uiStyle_ = value;
  // A custom bar only records the style; its sections, buttons and metrics stay as they were set.
  if (custom_) return;
  // The builders append sections, so the old ones have to go first.
  sections_->Clear();
  TsuiUIStyle style;
  const bool skin = TsuiFileTheme::ResolveStyle(fileTheme_, value, style);
  if (skin) BuildSkinSections();
  else BuildBuiltInSections(style);
  // The buttons and the menu get the resolved style, not the requested one.
  for (int i = 0; i < buttons_->Count(); ++i) buttons_->Items(i)->SetUIStyle(style);
  systemMenu_->SetFileTheme(fileTheme_);
  systemMenu_->SetUIStyle(style);
  if (!applyingTheme_)
    Font()->SetColor(value == MacOS ? TColor(0) : skin ? fileTheme_->GetColor(kTitleFontColor) : TColor(0xFFFFFF));
  // The height comes from the first section's picture, so this has to follow the rebuilding.
  SetAutoSize(true);
  Invalidate();
}

void TsuiTitleBar::BuildSkinSections() {
  const TsuiFileTheme* t = fileTheme_;
  // A skin has either three sections (left, client, right) or five (left, caption, left, client,
  // right). Only the five-part form has a section that follows the caption's width.
  fiveSections_ = t->GetBool(kFiveSections);
  titleTransColor_ = t->GetColor(kTransColor);
  auto add = [&](uint8_t key, TsuiTitleBarAlign align, bool autoSize) {
    TsuiTitleBarSection* s = sections_->Add();
    TBitmap picture;
    t->GetBitmapFrame(key, &picture, 0, 0);
    s->SetPicture(&picture);
    s->SetAlign(align);
    if (autoSize) s->SetAutoSize(true);
    return s;
  };
  add(kTitleBar1, suiLeft, true);
  add(kTitleBar2, fiveSections_ ? suiLeft : suiClient, false)->SetCapSec(fiveSections_);
  add(kTitleBar3, fiveSections_ ? suiLeft : suiRight, true);
  if (fiveSections_) {
    add(kTitleBar4, suiClient, false);
    add(kTitleBar5, suiRight, true);
  }
  leftBtnXOffset_ = t->GetInteger(kIconPosX);
  rightBtnXOffset_ = t->GetInteger(kButtonPosX);
  buttonTop_ = t->GetInteger(kButtonPosY);
  iconTop_ = t->GetInteger(kIconPosY);
  captionTop_ = t->GetInteger(kCaptionTop);
  titleBackColor_ = t->GetColor(kFormColor);
  // The skin measures from the top of the frame's band, which starts 3 pixels above the bar. A
  // button position of 5 therefore becomes 2 on the bar.
  if (IsOnSkinnedForm()) {
    buttonTop_ -= kFrameOverlap;
    iconTop_ -= kFrameOverlap;
  }
  TCustomForm* form = ParentForm();
  if (!form) return;
  TBitmap* strip = t->GetBitmap(kTitleButtons);
  // Width needed by the buttons. A strip 378 wide has frames of 21, so four buttons and an offset
  // of 5 need 89.
  const int n = (strip ? strip->Width() / kButtonFrames : 0) * buttons_->Count() + rightBtnXOffset_;
  const int w3 = sections_->Items(2)->Picture()->Width();
  // The right end must hold its picture or the buttons, whichever is wider. With three sections, a
  // left picture of 30, a right one of 60 and the 89 above, the minimum width is 30 + 89 = 119.
  const int m = fiveSections_ ? w3 + std::max(sections_->Items(4)->Picture()->Width(), n) + 16 : std::max(w3, n);
  form->Constraints()->SetMinWidth(sections_->Items(0)->Picture()->Width() + m);
}

void TsuiTitleBar::BuildBuiltInSections(TsuiUIStyle style) {
  // The client section is added last here, but the order does not matter for it: DrawSections sets
  // it aside until both ends are placed.
  auto add = [&](int element, TsuiTitleBarAlign align, bool autoSize) {
    TsuiTitleBarSection* s = sections_->Add();
    TBitmap picture;
    LoadBuiltInBitmap(style, element, &picture);
    s->SetPicture(&picture);
    s->SetAlign(align);
    if (autoSize) s->SetAutoSize(true);
  };
  add(kElTitleLeft, suiLeft, true);
  add(kElTitleRight, suiRight, true);
  add(kElTitleClient, suiClient, false);
  leftBtnXOffset_ = GetBuiltInInteger(style, kElLeftOffset);
  rightBtnXOffset_ = GetBuiltInInteger(style, kElRightOffset);
  buttonTop_ = GetBuiltInInteger(style, kElButtonTop) - (IsOnSkinnedForm() ? kFrameOverlap : 0);
  // Built-in styles have no separate icon position, so the icon shares the buttons' top, already
  // moved for the frame.
  iconTop_ = buttonTop_;
  if (TCustomForm* form = ParentForm()) {
    form->Constraints()->SetMinWidth(GetBuiltInInteger(style, kElMinWidth));
    form->Constraints()->SetMinHeight(kBuiltInMinHeight);
  }
  roundCorner_ = GetBuiltInInteger(style, kElRoundCorner);
  roundCornerBottom_ = 0;
}

// The argument is ignored: having sections is what turns automatic height on. On a skinned frame a
// picture 29 high gives a bar of 26, as the frame shows the other 3 rows.
void TsuiTitleBar::SetAutoSize(bool) {
  if (sections_->Count() == 0) {
    autoSize_ = false;
    return;
  }
  autoSize_ = true;
  SetHeight(std::max(sections_->Items(0)->Picture()->Height() - (IsOnSkinnedForm() ? kFrameOverlap : 0), 0));
}

void TsuiTitleBar::SetButtonInterval(int value) {
  buttonInterval_ = value;
  Invalidate();
}

void TsuiTitleBar::SetLeftBtnXOffset(int value) {
  leftBtnXOffset_ = value;
  Invalidate();
}

void TsuiTitleBar::SetRightBtnXOffset(int value) {
  rightBtnXOffset_ = value;
  Invalidate();
}

void TsuiTitleBar::SetFormActive(bool value) {
  formActive_ = value;
  Invalidate();
}

void TsuiTitleBar::SetDrawAppIcon(bool value) {
  drawAppIcon_ = value;
  Invalidate();
}

void TsuiTitleBar::SetInactiveCaptionColor(TColor value) {
  inactiveCaptionColor_ = value;
  Invalidate();
}

void TsuiTitleBar::GetSectionBitmap(int index, TBitmap*& bitmap) const {
  // -1 gives the whole title picture and -2 the same on the form's colour, both as of the last
  // DrawSections. An index that does not apply leaves bitmap unchanged, so the caller should set
  // it beforehand.
  if (index == -1) bitmap = fullTitle_.get();
  else if (index == -2) bitmap = fullTitleOnColor_.get();
  else if (sections_->Count() > 2 && index >= 0 && index < sections_->Count()) bitmap = sections_->Items(index)->Picture();
}

int TsuiTitleBar::BorderQuery() const {
  TCustomForm* form = ParentForm();
  // Asks the form for its border width by message. A window that does not handle the message
  // normally answers 0, which DrawSections treats as no answer.
  return form ? int(SendMessageA(form->Handle(), kSkinBorderQuery, 0, 0)) : 0;
}

void TsuiTitleBar::Paint() {
  // Everything is composed in a buffer and copied once, which avoids flicker. The sections go
  // first because the caption and buttons lie on top, and because they settle captionSectionText_
  // for DrawCaption.
  TBitmap buffer;
  buffer.SetSize(Width(), Height());
  buffer.Canvas()->Brush()->SetStyle(bsClear);
  buffer.Canvas()->SetFont(Font());
  DrawSections(&buffer);
  DrawButtonsAndCaption(&buffer);
  // Outside a paint cycle (PaintNow) only the full title pictures are wanted.
  if (Canvas()->HandleAllocated()) Canvas()->Draw(0, 0, &buffer);
}

void TsuiTitleBar::DrawSections(TBitmap* bitmap) {
  if (!ParentForm()) return;
  int xo = 0, yo = 0;
  if (IsOnSkinnedForm()) {
    // The band reaches past the bar on both sides, so xo is negative. With a border of 4 and a bar
    // 400 wide, sections run from -4 to 404 and the full title picture is 408 wide.
    const int a = BorderQuery();
    // With no answer an MDI parent's band is one pixel wider than a form's.
    xo = a ? -a : IsOnMDIForm() ? -kFrameOverlap - 1 : -kFrameOverlap;
    yo = -kFrameOverlap;
  }
  int bw = 0;
  for (int i = 0; i < buttons_->Count(); ++i) bw += buttons_->Items(i)->PicNormal()->Width() + buttonInterval_;
  const int width = bitmap->Width();
  fullTitle_->SetPixelFormat(pf24bit);
  fullTitle_->SetSize(width - 2 * xo, bitmap->Height() - yo);
  fullTitleOnColor_->SetPixelFormat(pf24bit);
  fullTitleOnColor_->SetSize(fullTitle_->Width(), fullTitle_->Height());
  fullTitleOnColor_->Canvas()->Brush()->SetColor(titleBackColor_);
  fullTitleOnColor_->Canvas()->FillRect(Rect(0, 0, fullTitle_->Width(), fullTitle_->Height()));

  TCanvas* on = bitmap->Canvas();
  TCanvas* full = fullTitle_->Canvas();
  // x moves right past the left sections and xr moves left past the right ones. What remains
  // between them belongs to the client section. Subtracting xo turns a bar position into one in
  // the full picture.
  int x = xo, xr = width - xo, lw = 0;
  bool captionDrawn = false;
  TsuiTitleBarSection* client = nullptr;
  const int count = sections_->Count();
  for (int i = 0; i < count; ++i) {
    TsuiTitleBarSection* s = sections_->Items(i);
    TBitmap* pic = s->Picture();
    const int pw = pic->Width(), ph = pic->Height();
    if (s->CapSec()) {
      const int nw = i + 1 < count ? sections_->Items(i + 1)->Picture()->Width() : 0;
      // The caption is cut to the space left by the buttons and the next section. With a width of
      // 400, an offset of 5, buttons taking 100 and a next section of 20, 254 pixels remain.
      captionSectionText_ = ShortenText(on, Caption(), width - leftBtnXOffset_ - bw - nw - 21);
      // The section grows with its text. The text starts over the previous left section, so that
      // width is taken off: a text of 120, an offset of 5 and a previous section of 30 give 112.
      const int cw = on->TextWidth(captionSectionText_) + leftBtnXOffset_ - lw + 17;
      on->StretchDraw(Rect(x, yo, x + cw, yo + ph), pic);
      full->StretchDraw(Rect(x - xo, 0, x + cw - xo, ph), pic);
      x += cw;
      captionDrawn = true;
    } else if (s->Align() == suiLeft) {
      on->Draw(x, yo, pic);
      full->Draw(x - xo, 0, pic);
      x += pw;
      lw = pw;
    } else if (s->Align() == suiRight) {
      // On the bar the picture's transparent pixels show the form colour, while the full title
      // picture gets it unchanged.
      DrawTransparentOver(on, xr - pw, yo, pic, titleTransColor_, titleBackColor_);
      full->Draw(xr - xo - pw, 0, pic);
      xr -= pw;
    } else {
      client = s;
    }
  }
  // Drawn after the loop, when x and xr have their final values, so its place in the collection is
  // irrelevant.
  if (client) {
    const int ph = client->Picture()->Height();
    on->StretchDraw(Rect(x, yo, xr, yo + ph), client->Picture());
    full->StretchDraw(Rect(x - xo, 0, xr - xo, ph), client->Picture());
  }
  fullTitleOnColor_->Canvas()->Draw(0, 0, fullTitle_.get());
  // An empty text makes DrawCaption fall back to the bar's caption. Only when a caption section
  // was drawn is the surrounding frame painted again.
  if (!captionDrawn) captionSectionText_.clear();
  else if (auto* frame = dynamic_cast<TsuiForm*>(Parent())) frame->PaintFrame();
  else if (auto* mdiFrame = dynamic_cast<TsuiMDIForm*>(Owner())) mdiFrame->PaintFrame();
}

void TsuiTitleBar::DrawButtonsAndCaption(TBitmap* bitmap) {
  TCustomForm* form = ParentForm();
  if (!form) return;
  TCanvas* canvas = bitmap->Canvas();
  const int a = BorderQuery();
  const int width = bitmap->Width();
  // d is the left edge of the button placed last and moves left from here. With a width of 400, an
  // offset of 5 and no border it starts at 394; a close button 21 wide goes to 373, and a maximize
  // button with an interval of 2 to 349.
  int d = width - rightBtnXOffset_ + a - 1;
  POINT cursor{};
  GetCursorPos(&cursor);
  const TPoint mouse = ScreenToClient(Point(cursor.X, cursor.Y));
  // Painting is also the hit test: hotButton_ and buttonRects_ are rebuilt on each pass, and the
  // mouse handlers read hotButton_ after a repaint.
  hotButton_ = -1;
  // One rectangle per button index. Buttons that are not drawn keep an empty one.
  buttonRects_.assign(size_t(buttons_->Count()), TRect{});
  TsuiTitleBarButton* controlBox = nullptr;
  int controlBoxIndex = -1;
  // Besides choosing the picture, this records the button under the mouse, so it has to be called
  // for each button that can be clicked.
  auto statePicture = [&](TsuiTitleBarButton* b, const TRect& r, int index) {
    if (!PointInRect(mouse, r)) return b->PicNormal();
    hotButton_ = index;
    return pressed_ ? b->PicMouseDown() : b->PicMouseOn();
  };
  auto drawCell = [&](TsuiTitleBarButton* b, TBitmap* pic, int x, int y) {
    if (b->Transparent()) DrawTransparent(canvas, x, y, pic, uiStyle_ == FromThemeFile ? titleTransColor_ : kSkinMagenta);
    else canvas->Draw(x, y, pic);
  };
  for (int i = 0; i < buttons_->Count(); ++i) {
    TsuiTitleBarButton* b = buttons_->Items(i);
    if (!b->Visible() || !b->HasPictures()) continue;
    if (b->ButtonType() == suiControlBox) {
      controlBox = b;
      controlBoxIndex = i;
      continue;
    }
    const int w = b->PicNormal()->Width(), h = b->PicNormal()->Height();
    d -= b->ButtonType() == suiClose ? w : w + buttonInterval_ + 1;
    // Keeps the button inside the right edge when the border or a negative offset would push it
    // out.
    if (d + w + 1 > width) d = width - w - 1;
    const TRect r = Rect(d, buttonTop_, d + w, buttonTop_ + h);
    buttonRects_[size_t(i)] = r;
    drawCell(b, statePicture(b, r, i), d, buttonTop_);
  }
  // The offset counts from the frame's edge, so the border and 3 more pixels come off. An offset
  // of 10 with a border of 4 gives 3.
  int x = std::max(leftBtnXOffset_ - a - 3, 0);
  if (controlBox) {
    const int w = controlBox->PicNormal()->Width(), h = controlBox->PicNormal()->Height();
    const TRect r = Rect(x, iconTop_, x + w, iconTop_ + h);
    buttonRects_[size_t(controlBoxIndex)] = r;
    if (drawAppIcon_) {
      // The application icon has no state pictures, so the hit is recorded here instead of in
      // statePicture.
      if (PointInRect(mouse, r)) hotButton_ = controlBoxIndex;
      canvas->StretchDraw(Rect(x + 3, iconTop_, x + 3 + kAppIconSize, iconTop_ + kAppIconSize), Application->Icon());
      x += 21;
    } else {
      drawCell(controlBox, statePicture(controlBox, r, controlBoxIndex), x, iconTop_ - 1);
      x += w + 5;
    }
  }
  // x is 0 only when no control box was drawn and there is no offset left; the caption then still
  // gets a small margin.
  if (x == 0) x = 6;
  DrawCaption(canvas, x, d);
}

void TsuiTitleBar::DrawCaption(TCanvas* canvas, int x, int right) {
  if (!formActive_) canvas->Font()->SetColor(inactiveCaptionColor_);
  AnsiString text = captionSectionText_;
  // Text from a caption section was already shortened when the section was measured. Otherwise the
  // caption is trimmed from the end until it fits with its dots, and if nothing fits only the dots
  // remain.
  if (text.empty()) {
    text = Caption();
    if (canvas->TextWidth(text) > right - x) {
      while (!text.empty() && canvas->TextWidth(text + "...") > right - x) text.pop_back();
      text += "...";
    }
  }
  drawnCaption_ = text;
  TsuiUIStyle style;
  const bool skin = TsuiFileTheme::ResolveStyle(fileTheme_, uiStyle_, style);
  // A skin gives the caption its own top, counted from the frame's band. Built-in styles align it
  // with the buttons, 3 pixels lower for Protein.
  const int y = skin ? captionTop_ - kFrameOverlap : buttonTop_ + (style == Protein ? 3 : 0);
  canvas->Brush()->SetStyle(bsClear);
  canvas->TextOut(x, y, text);
}

void TsuiTitleBar::WndProc(TMessage& m) {
  switch (m.Msg) {
    // Paint covers the whole bar from its buffer, so erasing first would only flicker.
    case WM_ERASEBKGND: m.Result = 1; return;
    case CM_MOUSELEAVE:
    case CM_FONTCHANGED:
      TCustomPanel::WndProc(m);
      // After the mouse leaves, the repaint finds no button under it and drops the hover picture.
      // After a font change the caption is measured again.
      Invalidate();
      return;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
      // Non-client mouse messages are passed to the form and the bar does not act on them. Without
      // a form they are dropped.
      if (TCustomForm* form = ParentForm()) m.Result = SendMessageA(form->Handle(), m.Msg, m.WParam, m.LParam);
      return;
    default: TCustomPanel::WndProc(m);
  }
}

void TsuiTitleBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomPanel::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  pressed_ = true;
  // Repaints at once, so the test below uses the button under this click and not that of an
  // earlier paint.
  Repaint();
  TCustomForm* form = ParentForm();
  // Only a press on the empty bar starts a move, and a maximized window stays where it is.
  if (hotButton_ != -1 || !form || IsMaximized(form)) return;
  // The window manager's move loop takes the drag from here.
  ReleaseCapture();
  POINT cursor{};
  GetCursorPos(&cursor);
  SendMessageA(form->Handle(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.X, cursor.Y));
  // SendMessage returns when the move loop ends. That loop takes the button release, so MouseUp
  // cannot be relied on to clear the flag.
  pressed_ = false;
}

void TsuiTitleBar::MouseMove(TShiftState shift, int x, int y) {
  TCustomPanel::MouseMove(shift, x, y);
  // The hover state exists only in painting, so each move asks for a new paint.
  Invalidate();
}

void TsuiTitleBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomPanel::MouseUp(button, shift, x, y);
  if (button != mbLeft) return;
  // Finds the button under the release point, which is the one that acts, wherever the press
  // began.
  Repaint();
  if (hotButton_ != -1) {
    // Kept in a local because Execute can cause a repaint that changes hotButton_, and the events
    // below still need the index.
    const int index = hotButton_;
    TsuiTitleBarButton* b = buttons_->Items(index);
    // A control box with its own menu opens it in Execute; without one the bar's system menu opens
    // in the same place.
    if (b->ButtonType() != suiControlBox || b->ControlBoxMenu()) {
      b->Execute();
      if (b->ButtonType() == suiCustom && OnCustomBtnsClick) OnCustomBtnsClick(this, index);
      else if (b->ButtonType() == suiHelp && OnHelpBtnClick) OnHelpBtnClick(this, index);
    } else {
      const TPoint p = ClientToScreen(Point(0, Height()));
      PopupSystemMenu(p.X, p.Y);
    }
  }
  pressed_ = false;
  Invalidate();
}

void TsuiTitleBar::DblClick() {
  TCustomPanel::DblClick();
  // A double click on the empty bar toggles maximize, provided a visible maximize button exists.
  // On the control box it closes the form.
  if (hotButton_ == -1) ExecuteButtonOf(suiMax);
  else if (buttons_->Items(hotButton_)->ButtonType() == suiControlBox)
    if (TCustomForm* form = ParentForm()) form->Close();
}

void TsuiTitleBar::PopupSystemMenu(int x, int y) { systemMenu_->Popup(x, y); }

void TsuiTitleBar::Notification(TComponent* component, TOperation operation) {
  TCustomPanel::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == fileTheme_) {
    // Cleared before the fallback style is applied, so the rebuild does not read the departing
    // skin.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
  // A button holds its menu by plain pointer, so a menu being removed has to be taken off each
  // button that uses it.
  for (int i = 0; i < buttons_->Count(); ++i)
    if (buttons_->Items(i)->ControlBoxMenu() == component) buttons_->Items(i)->SetControlBoxMenu(nullptr);
}
