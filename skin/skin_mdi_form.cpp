// The MDI parent's skinned frame; see skin_mdi_form.h. The bands come from
// frame_bands.cpp like TsuiForm's; the built-in path differs in filling the
// gaps beside the client window with the menu bar's colour.
#include "skin/skin_mdi_form.h"

#include <algorithm>
#include <map>

#include "platform/gui/bitmap.h"
#include "platform/gui/menus.h"
#include "skin/builtin_styles.h"
#include "skin/draw_helpers.h"
#include "skin/file_theme.h"
#include "skin/skin_button.h"
#include "skin/skin_form.h"
#include "skin/skin_menus.h"
#include "skin/skin_props.h"
#include "skin/skin_texts.h"
#include "skin/title_bar.h"

namespace {

// Skin keys: colours, bitmaps, booleans.
enum : uint8_t { kMenuBarStartColor = 3, kMenuBarEndColor = 4 };
enum : uint8_t { kTitleBar1 = 0, kTitleBar3 = 2, kTitleButtons = 11 };
enum : uint8_t { kTitleFiveSections = 0 };
// Built-in elements.
enum : int { kElRoundCorner = 14, kElMenuBarColor = 15, kElBorderColor = 16, kElBorderWidth = 17 };

// The client window repainted: WM_PAINT, and the notification some
// platforms send after painting its background.
constexpr UINT kClientPainted = 63;
// Rows by which the frame paint reaches below the title bar: PaintFrame adds it to the bar's
// height, and the minimum form height allows for it too.
constexpr int kBandOverlap = 3;
// Distances in pixels from the menu panel's right edge: the first button starts 20 left of it, and
// each further one another 18.
constexpr int kChildButtonStep = 18, kChildButtonRight = 20;
// A minimized child's icon row, kept free by tiling.
constexpr int kIconRowHeight = 25;
// Shares of the form's client area that a cascaded child gets: a 1000 by 500 area gives children
// of 800 by 300.
constexpr double kCascadeWidth = 0.8, kCascadeHeight = 0.6;
constexpr int kCascadeStep = 22;

// The client windows this component hooked, and the procedure each had
// before: the hook passes messages on even when a later hook outlived us.
std::map<HWND, TsuiMDIForm*>& HookedClients() {
  // Kept apart from the saved procedures because the two entries can end at different times:
  // Detach drops this one at once, while the procedure stays as long as messages may still reach
  // ClientHook.
  static std::map<HWND, TsuiMDIForm*> clients;
  return clients;
}
std::map<HWND, WNDPROC>& SavedClientProcs() {
  static std::map<HWND, WNDPROC> procs;
  return procs;
}

// A picture the skin lacks counts as zero wide, so the minimum width sums in SetUIStyle need no
// null checks.
int PictureWidth(const TsuiFileTheme* t, uint8_t key) {
  TBitmap* b = t->GetBitmap(key);
  return b ? b->Width() : 0;
}

// Looks at the form's direct children and takes the first match; a frame nested inside another
// control is not found. Null in gives null out, so callers may pass ActiveMDIChild() unchecked.
TsuiForm* FirstSkinnedFrame(TWinControl* form) {
  if (!form) return nullptr;
  for (int i = 0; i < form->ControlCount(); ++i)
    if (auto* frame = dynamic_cast<TsuiForm*>(form->Controls(i))) return frame;
  return nullptr;
}

}  // namespace

// The order matters: the title bar must exist before CreateMenuBar, which moves it, and before
// SetUIStyle, which styles it. The form's and the client window's procedures are replaced after
// that, when the members they use are set up.
TsuiMDIForm::TsuiMDIForm(TComponent* owner) : TComponent(owner) {
  RegisterSkinProps();
  form_ = dynamic_cast<TCustomForm*>(owner);
  // Thrown before anything is hooked or created on the owner, so a failed construction leaves no
  // procedure behind to restore.
  if (!form_) throw Exception(kMDIFormNotOnForm);
  form_->SetMenu(nullptr);
  bands_.Measure(form_);
  const TBorderStyle border = form_->BorderStyle();
  // These three border styles are replaced by the dialog border before the caption style is
  // removed from the window.
  if (border == bsNone || border == bsSingle || border == bsToolWindow) form_->SetBorderStyle(bsDialog);
  form_->SetBorderWidth(0);

  titleBar_ = new TsuiTitleBar(this);
  titleBar_->SetParent(form_);
  titleBar_->SetTop(0);
  titleBar_->SetLeft(0);
  titleBar_->SetCaption(form_->Caption());
  CreateMenuBar();
  RebuildMenuBar();
  SetUIStyle(DeepBlue);

  form_->SetAutoScroll(false);
  const HWND h = form_->Handle();
  SetWindowLongPtrA(h, GWL_STYLE, GetWindowLongPtrA(h, GWL_STYLE) & ~LONG_PTR(WS_CAPTION));
  // Saved before the replacement on the next line; FormWindowProc passes messages on through it
  // and Detach puts it back.
  savedWindowProc_ = form_->WindowProc;
  form_->WindowProc = [this](TMessage& m) { FormWindowProc(m); };
  client_ = form_->ClientHandle();
  if (client_) {
    // emplace leaves an entry that is already there. One can remain from an earlier component
    // whose hook stayed under a later one; replacing it with the current procedure could make
    // ClientHook call itself through that later hook without end.
    SavedClientProcs().emplace(client_, WNDPROC(GetWindowLongPtrA(client_, GWLP_WNDPROC)));
    HookedClients()[client_] = this;
    SetWindowLongPtrA(client_, GWLP_WNDPROC, LONG_PTR(&ClientHook));
  }
  // Created without an owner, so the unique_ptr alone frees it, which BeforeDestruction does
  // before the menu bar goes.
  appEvents_ = std::make_unique<TApplicationEvents>(nullptr);
  appEvents_->OnMessage = [this](MSG& msg, bool& handled) { AppMessage(msg, handled); };
  frame_window::Recompute(h);
}

// Covers a destruction that did not pass through BeforeDestruction; after a first Detach the
// second call returns at once.
TsuiMDIForm::~TsuiMDIForm() { Detach(); }

void TsuiMDIForm::BeforeDestruction() {
  // Comes first because it sets frameDestroying_: the notifications sent while the items, bar and
  // panel are freed then neither rebuild the menu bar nor repaint the frame.
  Detach();
  FreeWindowList();
  appEvents_.reset();
  DestroyMenuBar();
  TComponent::BeforeDestruction();
}

// The form and its client window get their own procedures back, so neither
// calls into this component once it is gone.
void TsuiMDIForm::Detach() {
  // The flag doubles as the mark that the hooks are gone, so restoring happens once however often
  // this is called.
  if (frameDestroying_ || !form_) return;
  frameDestroying_ = true;
  if (client_) {
    HookedClients().erase(client_);
    // Restores the old procedure only while ClientHook is still the window's current one. If
    // someone hooked the client later, writing ours back would cut that hook off; ClientHook then
    // stays in the chain and forwards through the saved entry, which is kept for it.
    if (IsWindow(client_) && WNDPROC(GetWindowLongPtrA(client_, GWLP_WNDPROC)) == &ClientHook) {
      SetWindowLongPtrA(client_, GWLP_WNDPROC, LONG_PTR(SavedClientProcs()[client_]));
      SavedClientProcs().erase(client_);
    }
  }
  form_->WindowProc = savedWindowProc_;
  // A form that is being destroyed, or has no window, needs no caption back; asking for Handle
  // here could create a window just to restyle it.
  if (form_->InState(csDestroying) || !form_->HandleAllocated()) return;
  frame_window::RestoreCaption(form_->Handle());
}

void TsuiMDIForm::Loaded() {
  TComponent::Loaded();
  // Once loading is done the menu has its items and the form its properties, so the bar built in
  // the constructor is filled again.
  RebuildMenuBar();
}

// --- hooks ---------------------------------------------------------------------------------

LRESULT TsuiMDIForm::ClientHook(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Finds the component by window handle, since a window procedure carries no object pointer.
  // Without a live component the message goes to the saved procedure, or to the default one if
  // none is stored.
  if (auto it = HookedClients().find(hwnd); it != HookedClients().end())
    return it->second->ClientWindowProc(hwnd, msg, wparam, lparam);
  auto saved = SavedClientProcs().find(hwnd);
  const WNDPROC proc = saved == SavedClientProcs().end() ? nullptr : saved->second;
  // WM_NCDESTROY is the last message a window gets. The entry is dropped so that a later window
  // with the same handle value does not inherit it; proc was copied out before, so the call below
  // still works.
  if (msg == WM_NCDESTROY && saved != SavedClientProcs().end()) SavedClientProcs().erase(saved);
  return proc ? CallWindowProcA(proc, hwnd, msg, wparam, lparam) : DefWindowProcA(hwnd, msg, wparam, lparam);
}

LRESULT TsuiMDIForm::ClientWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // The original procedure runs first, so the reactions below see the state after the change, such
  // as the child already maximized or the menu already refreshed.
  const LRESULT result = CallWindowProcA(SavedClientProcs()[hwnd], hwnd, msg, wparam, lparam);
  if (frameDestroying_) return result;
  switch (msg) {
    case WM_PAINT:
    case kClientPainted:
      // The client's painting is followed by a fresh title bar and frame, so the bands end up on
      // top.
      if (titleBar_) titleBar_->Invalidate();
      PaintFrame();
      break;
    case WM_MDIREFRESHMENU:
      RebuildMenuBar();
      RereadCaption();
      break;
    case WM_MDIMAXIMIZE:
      ShowChildButtons();
      RereadCaption();
      break;
    case WM_MDIRESTORE:
      HideChildButtons();
      RereadCaption();
      break;
    // Runs after the system has tiled, so these bounds replace the system's; the same holds for
    // the cascade below.
    case WM_MDITILE: Tile(); break;
    case WM_MDICASCADE: Cascade(); break;
    case WM_NCDESTROY:
      HookedClients().erase(hwnd);
      SavedClientProcs().erase(hwnd);
      // With no client handle left, Detach skips the client part and does not touch a dead window.
      client_ = 0;
      break;
    default: break;
  }
  return result;
}

void TsuiMDIForm::FormWindowProc(TMessage& m) {
  if (frameDestroying_) return;
  switch (m.Msg) {
    // The three queries are answered here and do not reach the form's own procedure.
    case kSkinBorderQuery: m.Result = bands_.BorderQueryAnswer(); return;
    case kMDIBottomFrameQuery: m.Result = bands_.SysBottomFrame; return;
    case kMDILeftFrameQuery: m.Result = bands_.SysLeftFrame; return;
    default: break;
  }
  // Must run before the saved procedure, which works on the rectangles adjusted here. A non-null
  // result means the message was a size calculation that was taken over, and its answer is set
  // after the call so the saved procedure cannot overwrite it.
  const NCCALCSIZE_PARAMS* params = bands_.AdjustCalcSize(m.Msg, m.WParam, m.LParam, borderWidth_);
  const HWND h = form_->Handle();
  // Non-client painting is kept from the saved procedure, or the native frame would flash over the
  // skinned one. A minimized window is left to native drawing, as PaintFrame does nothing for it.
  const bool ownPaint = (m.Msg == WM_NCPAINT || m.Msg == WM_NCACTIVATE) && !IsIconic(h);
  if (!ownPaint) savedWindowProc_(m);
  if (params) m.Result = WVR_VALIDRECTS;
  switch (m.Msg) {
    case WM_KEYDOWN: HandleMenuShortCut(WORD(m.WParam), m.LParam); return;
    case CM_RECREATEWND: frame_window::RemoveCaption(h); return;
    case WM_ACTIVATE:
      // The low word is 0 (WA_INACTIVE) when the form loses activation; the high word holds the
      // minimized state and must not count.
      if (titleBar_) titleBar_->SetFormActive(LOWORD(m.WParam) != 0);
      PaintFrame();
      return;
    case WM_NCACTIVATE:
    case WM_NCPAINT:
      if (!ownPaint) return;
      if (titleBar_) titleBar_->Invalidate();
      PaintFrame();
      // The saved procedure was skipped, so the answer has to be given here: a non-zero result
      // lets Windows go on with the change of activation.
      if (m.Msg == WM_NCACTIVATE) m.Result = 1;
      return;
    case WM_SIZE: OnSize(); return;
    default: return;
  }
}

void TsuiMDIForm::OnSize() {
  if (form_->WindowState() == wsMaximized && form_->FormStyle() != fsMDIChild) {
    // Done before painting and clipping, so that both use the corrected size rather than the one
    // that reaches past the work area.
    frame_window::FitToWorkArea(form_);
  }
  PaintFrame();
  UpdateRegion();
}

// --- menu panel, bar and child buttons --------------------------------------------------------

void TsuiMDIForm::CreateMenuBar() {
  // An existing bar is kept as it is; DestroyMenuBar has to run first for a new one.
  if (menuBar_) return;
  menuPanel_ = new TPanel(this);
  menuPanel_->SetBevelOuter(bvNone);
  menuPanel_->SetBevelInner(bvNone);
  menuPanel_->SetCaption("");
  menuPanel_->SetAlign(alTop);
  menuPanel_->SetVisible(false);
  menuPanel_->SetParent(form_);
  menuBar_ = new TsuiMenuBar(this);
  menuBar_->SetOwnerMDIForm(this);
  menuBar_->SetParent(menuPanel_);
  menuBar_->SetFlat(true);
  menuBar_->SetEdgeBorders(0);
  menuBar_->SetShowCaptions(true);
  menuBar_->SetAutoSize(true);
  // Style, theme and menu are read at each draw rather than captured, so a later SetUIStyle or
  // SetMenu shows at the next repaint without binding this again. The cast gives null for a plain
  // main menu.
  menuBar_->OnCustomDrawButton = [this](TToolBar* bar, TToolButton* button, TCustomDrawState state, bool& defaultDraw) {
    defaultDraw = false;
    DrawMenuBarButton(bar, button, state, {uiStyle_, fileTheme_, dynamic_cast<TsuiMainMenu*>(menu_), true});
  };
  menuBar_->OnCustomDraw = [this](TToolBar* bar, TRect rect, bool&) {
    DrawMenuBarBackground(bar, rect, uiStyle_, menuBarColor_, menuBarToColor_);
  };
  // Controls aligned to the top are stacked by their Top value, so the title bar is set back to 0
  // to stay above the new panel.
  titleBar_->SetTop(0);

  TBitmap strip;
  strip.LoadFromResourceName(0, "MDI_CONTROL_BUTTON");
  strip.SetTransparent(true);
  TsuiToolBarSpeedButton** buttons[] = {&childClose_, &childRestore_, &childMinimize_};
  // Goes from right to left: close, restore, minimize take strip frames 3, 2, 1 and tags -1381,
  // -1382, -1383. On a panel 400 wide they start at 380, 362 and 344, and the right anchor keeps
  // these distances when the panel is resized.
  for (int i = 1; i <= 3; ++i) {
    auto* button = new TsuiToolBarSpeedButton(this);
    button->SetParent(menuPanel_);
    button->SetAnchors(akTop | akRight);
    TBitmap glyph;
    CopyBitmapFrame(&strip, &glyph, 3, 4 - i);
    button->SetGlyph(&glyph);
    button->SetLeft(menuPanel_->Width() - kChildButtonRight - kChildButtonStep * (i - 1));
    button->SetTop(bands_.SysLeftFrame < 5 ? 2 : 4);
    // ChildButton and ChildButtonClick tell the buttons apart by this tag, so the numbering must
    // agree with the tag constants.
    button->SetTag(-1380 - i);
    button->OnClick = [this](TObject* sender) { ChildButtonClick(sender); };
    button->SetColor(childButtonColor_);
    button->SetToColor(childButtonToColor_);
    button->BringToFront();
    // Hidden until ShowChildButtons finds a matching button in the active child's title bar.
    button->SetVisible(false);
    *buttons[i - 1] = button;
  }
}

void TsuiMDIForm::DestroyMenuBar() {
  for (TsuiToolBarSpeedButton** button : {&childClose_, &childRestore_, &childMinimize_}) {
    if (*button) (*button)->Free();
    *button = nullptr;
  }
  // The tool buttons are freed from index 0 until none is left, then the bar, and the panel that
  // holds it last.
  if (menuBar_) {
    while (menuBar_->ButtonCount() > 0) menuBar_->Buttons(0)->Free();
    menuBar_->Free();
  }
  if (menuPanel_) menuPanel_->Free();
  menuBar_ = nullptr;
  menuPanel_ = nullptr;
  // The menu is forgotten together with the bar, so after a new CreateMenuBar the form's own menu
  // has to be set again.
  menu_ = nullptr;
}

TsuiToolBarSpeedButton* TsuiMDIForm::ChildButton(int tag) const {
  switch (tag) {
    case kMDICloseTag: return childClose_;
    case kMDIRestoreTag: return childRestore_;
    case kMDIMinimizeTag: return childMinimize_;
    default: return nullptr;
  }
}

// The active child's own menu (or the one of its skinned frame) while the
// title bar is there to say whose it is.
TMenu* TsuiMDIForm::GetEffectiveMenu() const {
  TForm* child = form_ ? form_->ActiveMDIChild() : nullptr;
  // The form's own menu is the fallback at each step: when child menus are off, when there is no
  // title bar or active child, and when neither the child nor its frame has a menu.
  if (!drawChildMenus_ || !titleBar_ || !child) return menu_;
  if (child->Menu()) return child->Menu();
  if (TsuiForm* frame = FirstSkinnedFrame(child); frame && frame->Menu()) return frame->Menu();
  return menu_;
}

void TsuiMDIForm::RebuildMenuBar() {
  TMenu* shown = GetEffectiveMenu();
  // Free notification follows the menu on show, so Notification hears when a child's menu dies.
  // The form's own menu keeps its registration when it is replaced on show, because SetMenu made
  // that one and menu_ still points there.
  if (shown != shownMenu_) {
    if (shownMenu_ && shownMenu_ != menu_) shownMenu_->RemoveFreeNotification(this);
    if (shown) shown->FreeNotification(this);
    shownMenu_ = shown;
  }
  // Tested after shownMenu_ is updated, so shortcuts work even while there is no bar.
  if (!menuBar_) return;
  if (!shownMenu_) {
    menuPanel_->SetVisible(false);
    return;
  }
  titleBar_->SetTop(0);
  // The font comes from the form's own menu even while a child's menu is shown.
  ApplyMenuBarFont(menuBar_, menu_);
  menuPanel_->Constraints()->SetMinHeight(menuBar_->Height());
  BindMenuBarButtons(menuBar_, shownMenu_, this);
  menuPanel_->SetVisible(true);
  // Measured a second time because binding the buttons can change the height of the auto-sized
  // bar.
  menuPanel_->Constraints()->SetMinHeight(menuBar_->Height());
  menuPanel_->SetHeight(menuBar_->Height());
  // The active child may have changed: its buttons follow its state.
  TForm* child = form_->ActiveMDIChild();
  if (child && child->WindowState() == wsMaximized) ShowChildButtons();
  else HideChildButtons();
  RebuildWindowList();
}

void TsuiMDIForm::ShowChildButtons() {
  // Starts from all hidden, so buttons the previous child had do not linger, and a child without a
  // skinned frame shows none.
  HideChildButtons();
  TForm* child = form_->ActiveMDIChild();
  TsuiForm* frame = FirstSkinnedFrame(child);
  // One button pointer stands for the three, as CreateMenuBar and DestroyMenuBar make and free
  // them together.
  if (!frame || !frame->TitleBar() || !childClose_) return;
  TsuiTitleBar* bar = frame->TitleBar();
  for (int i = 0; i < bar->Buttons()->Count(); ++i) {
    switch (bar->Buttons()->Items(i)->ButtonType()) {
      case suiMin: childMinimize_->Show(); break;
      // The child is maximized when these buttons show, so its maximize button appears here as
      // restore.
      case suiMax: childRestore_->Show(); break;
      case suiClose: childClose_->Show(); break;
      default: break;
    }
  }
}

void TsuiMDIForm::HideChildButtons() {
  for (TsuiToolBarSpeedButton* button : {childClose_, childRestore_, childMinimize_})
    if (button) button->Hide();
}

void TsuiMDIForm::ChildButtonClick(TObject* sender) {
  TForm* child = form_->ActiveMDIChild();
  if (!child) return;
  switch (static_cast<TControl*>(sender)->Tag()) {
    case kMDIMinimizeTag: ShowWindow(child->Handle(), SW_SHOWMINIMIZED); break;
    case kMDIRestoreTag: child->SetWindowState(wsNormal); break;
    case kMDICloseTag: child->Close(); break;
    default: break;
  }
  // Lets the close or restore take effect before the state is read. The child may be gone
  // afterwards, which is why the active child is fetched again instead of using the old pointer.
  Application->ProcessMessages();
  TForm* active = form_->ActiveMDIChild();
  if (!active || active->WindowState() != wsMaximized) HideChildButtons();
}

// --- window list ---------------------------------------------------------------------------------

void TsuiMDIForm::FreeWindowList() {
  // Loops over a copy: each item announces its destruction to Notification, which erases it from
  // windowListItems_ and would invalidate an iterator over the list itself.
  for (TMenuItem* item : std::vector<TMenuItem*>(windowListItems_)) item->Free();
  windowListItems_.clear();
  if (listedIn_) listedIn_->RemoveFreeNotification(this);
  listedIn_ = nullptr;
}

void TsuiMDIForm::RebuildWindowList() {
  // Leaves before the old list is freed, so while a child's menu is on show the earlier entries
  // remain in the window menu.
  if (frameDestroying_ || !form_ || !menu_ || !form_->WindowMenu() || GetEffectiveMenu() != menu_) return;
  FreeWindowList();
  listedIn_ = form_->WindowMenu();
  listedIn_->FreeNotification(this);
  auto add = [this](const AnsiString& caption) {
    auto* item = new TMenuItem(nullptr);
    item->SetCaption(caption);
    // If the window menu frees its items itself, Notification removes them from the list and
    // FreeWindowList does not free them twice.
    item->FreeNotification(this);
    windowListItems_.push_back(item);
    listedIn_->Add(item);
    return item;
  };
  add("-");
  for (int i = form_->MDIChildCount() - 1; i >= 0; --i) {
    TForm* child = form_->MDIChildren(i);
    if (child->InState(csDestroying)) continue;
    // The item names its child by the handle, which outlives no child unnoticed.
    const HWND handle = child->Handle();
    add(child->Caption())->OnClick = [this, handle](TObject*) {
      // The handle is looked up at the click: if the child has closed since, the lookup gives no
      // form and the click does nothing.
      auto* target = dynamic_cast<TForm*>(TWinControl::FindControl(handle));
      if (!target || !form_->ClientHandle()) return;
      // A minimized child is restored first, since activating it would leave it an icon.
      if (target->WindowState() == wsMinimized) target->SetWindowState(wsNormal);
      SendMessageA(form_->ClientHandle(), WM_MDIACTIVATE, WPARAM(handle), 0);
    };
  }
  // Comes after the last item is added, so that the new entries are covered as well.
  if (auto* skinned = dynamic_cast<TsuiMainMenu*>(menu_)) skinned->InstallItemHandlers();
}

// --- arrangements -------------------------------------------------------------------------------

void TsuiMDIForm::Cascade() {
  // With a client area of 1000 by 500 each child becomes 800 by 300, the first at 0,0, the second
  // at 22,22 and the fourth at 66,66. Minimized children keep their place and use up no step.
  const int w = int(form_->ClientWidth() * kCascadeWidth), h = int(form_->ClientHeight() * kCascadeHeight);
  int x = 0, y = 0;
  for (int i = form_->MDIChildCount() - 1; i >= 0; --i) {
    TForm* child = form_->MDIChildren(i);
    if (child->WindowState() == wsMinimized) continue;
    child->SetBounds(x, y, w, h);
    x += kCascadeStep;
    y += kCascadeStep;
  }
}

void TsuiMDIForm::Tile() {
  std::vector<TForm*> children;
  bool anyMinimized = false;
  for (int i = form_->MDIChildCount() - 1; i >= 0; --i) {
    TForm* child = form_->MDIChildren(i);
    if (child->WindowState() == wsMinimized) anyMinimized = true;
    else children.push_back(child);
  }
  // Also guards the divisions by n below.
  if (children.empty()) return;
  const int n = int(children.size());
  int usable = form_->ClientHeight();
  for (int i = 0; i < form_->ControlCount(); ++i) {
    TControl* c = form_->Controls(i);
    // Visible bars at the top and bottom take height from the children: 600 high with a 30 title
    // bar and a 24 menu panel leaves 546, or 521 when an icon row is kept free.
    if (c->Visible() && (c->Align() == alTop || c->Align() == alBottom)) usable -= c->Height();
  }
  if (anyMinimized) usable -= kIconRowHeight;
  int offset = 0;
  if (form_->TileMode() == tbVertical) {
    // Two children in a client width of 800 get columns of 400, so they are 398 wide and start at
    // 0 and 398.
    const int column = form_->ClientWidth() / n;
    for (TForm* child : children) {
      child->SetBounds(offset, 0, column - 2, usable - 4);
      offset += column - 2;
    }
  } else {
    // Two children in a usable height of 546 get rows of 273, so they are 271 high and start at 0
    // and 271.
    const int row = usable / n;
    for (TForm* child : children) {
      child->SetBounds(0, offset, form_->ClientWidth() - 4, row - 2);
      offset += row - 2;
    }
  }
}

// --- keyboard -----------------------------------------------------------------------------------

int TsuiMDIForm::HandleMenuShortCut(WORD key, LPARAM keyData) {
  if (frameDestroying_ || !shownMenu_) return 0;
  // Bit 29 of the key data is the context code, set while Alt is down; it is added to the
  // modifiers read from the keyboard. The shortcut is looked up in the menu on show, which may be
  // the active child's.
  const TShiftState shift = KeyboardShiftState() | ((keyData & (LPARAM(1) << 29)) ? TShiftState(ssAlt) : TShiftState(0));
  return shownMenu_->IsShortCut(key, shift) ? 1 : 0;
}

void TsuiMDIForm::AppMessage(MSG& msg, bool& handled) {
  // Alt combinations arrive as WM_SYSKEYDOWN and pass by here. A key that ran a shortcut is marked
  // handled.
  if (handled || msg.message != WM_KEYDOWN) return;
  handled = HandleMenuShortCut(WORD(msg.wParam), msg.lParam) != 0;
}

// --- properties ----------------------------------------------------------------------------------

void TsuiMDIForm::SetMenu(TMainMenu* value) {
  if (auto* skinned = dynamic_cast<TsuiMainMenu*>(menu_); skinned && skinned->Frame()) skinned->SetFrame(nullptr);
  // If the old menu is still on show, its registration is left for RebuildMenuBar, which removes
  // it when it switches shownMenu_ to the new one.
  if (menu_ && menu_ != shownMenu_) menu_->RemoveFreeNotification(this);
  menu_ = value;
  if (value) value->FreeNotification(this);
  RebuildMenuBar();
}

void TsuiMDIForm::SetMenuBarColor(TColor value) {
  menuBarColor_ = value;
  if (menuBar_) menuBar_->SetColor(value);
}

void TsuiMDIForm::SetMenuBarToColor(TColor value) {
  menuBarToColor_ = value;
  // The toolbar itself holds one colour; the end colour is read when the background is drawn, so a
  // repaint is enough.
  if (menuBar_) menuBar_->Invalidate();
}

void TsuiMDIForm::SetBorderColor(TColor value) {
  // Lasts until SetUIStyle next applies a built-in style, which sets its own border colour.
  borderColor_ = value;
  PaintFrame();
}

AnsiString TsuiMDIForm::Caption() const { return form_->Caption(); }

void TsuiMDIForm::SetCaption(const AnsiString& value) {
  form_->SetCaption(value);
  if (!titleBar_) return;
  titleBar_->SetCaption(value);
  PaintFrame();
}

bool TsuiMDIForm::TitleBarVisible() const { return titleBar_ && titleBar_->Visible(); }

void TsuiMDIForm::SetTitleBarVisible(bool value) {
  if (!titleBar_) return;
  titleBar_->SetVisible(value);
  // Showing the bar again must not let it line up below the menu panel.
  titleBar_->SetTop(0);
}

void TsuiMDIForm::SetRoundCorner(int value) {
  // A built-in style overwrites this and sets the bottom radius to 0, so corners have to be set
  // after the style or theme.
  roundCorner_ = value;
  UpdateRegion();
}

void TsuiMDIForm::SetRoundCornerBottom(int value) {
  roundCornerBottom_ = value;
  UpdateRegion();
}

TColor TsuiMDIForm::InactiveCaptionColor() const {
  return titleBar_ ? titleBar_->InactiveCaptionColor() : clInactiveCaption;
}

void TsuiMDIForm::SetInactiveCaptionColor(TColor value) {
  if (titleBar_) titleBar_->SetInactiveCaptionColor(value);
}

TsuiTitleBarButtons* TsuiMDIForm::TitleBarButtons() const { return titleBar_ ? titleBar_->Buttons() : nullptr; }

void TsuiMDIForm::SetTitleBarButtons(const TsuiTitleBarButtons* value) {
  if (titleBar_) titleBar_->SetButtons(value);
}

TsuiTitleBarSections* TsuiMDIForm::TitleBarSections() const { return titleBar_ ? titleBar_->Sections() : nullptr; }

void TsuiMDIForm::SetTitleBarSections(const TsuiTitleBarSections* value) {
  if (titleBar_) titleBar_->SetSections(value);
}

bool TsuiMDIForm::TitleBarCustom() const { return titleBar_ && titleBar_->Custom(); }

void TsuiMDIForm::SetTitleBarCustom(bool value) {
  if (titleBar_) titleBar_->SetCustom(value);
}

bool TsuiMDIForm::TitleBarDrawAppIcon() const { return !titleBar_ || titleBar_->DrawAppIcon(); }

void TsuiMDIForm::SetTitleBarDrawAppIcon(bool value) {
  if (titleBar_) titleBar_->SetDrawAppIcon(value);
}

void TsuiMDIForm::SetFileTheme(TsuiFileTheme* value) {
  if (value == fileTheme_) return;
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = value;
  if (value) value->FreeNotification(this);
  // Applies the unchanged style again, because the same value can resolve to skin pictures or to
  // built-in colours depending on the theme.
  SetUIStyle(uiStyle_);
}

void TsuiMDIForm::SetUIStyle(TsuiUIStyle value) {
  uiStyle_ = value;
  TsuiUIStyle style;
  // True means the skin's pictures are used; otherwise style holds the built-in style to draw. The
  // title bar and the menu get the unresolved value and the theme.
  const bool skin = TsuiFileTheme::ResolveStyle(fileTheme_, value, style);
  if (titleBar_) {
    titleBar_->SetFileTheme(fileTheme_);
    titleBar_->SetUIStyle(value);
  }
  if (skin) {
    const TsuiFileTheme* t = fileTheme_;
    if (menuBar_) {
      SetMenuBarColor(t->GetColor(kMenuBarStartColor));
      SetMenuBarToColor(t->GetColor(kMenuBarEndColor));
    }
    bands_.ApplySkin(t, titleBar_);
    childButtonColor_ = t->GetColor(kMenuBarStartColor);
    childButtonToColor_ = t->GetColor(kMenuBarEndColor);
    // Fifteen pixels for each title button after the first: four buttons give 45. Without a title
    // bar 35 is assumed.
    const int buttons = titleBar_ ? (titleBar_->Buttons()->Count() - 1) * 15 : 35;
    const int glyph = PictureWidth(t, kTitleButtons) / 6;
    // With side pictures 60 and 40 wide, a glyph of 20 and 45 for the buttons, the minimum is 60 +
    // 40 + 20 + 45 = 165 in the first case. In the second the buttons share the right picture's
    // room: 60 + max(40, 65) = 125.
    const int minWidth = t->GetBool(kTitleFiveSections)
                             ? PictureWidth(t, kTitleBar1) + PictureWidth(t, kTitleBar3) + glyph + buttons
                             : PictureWidth(t, kTitleBar1) + std::max(PictureWidth(t, kTitleBar3), buttons + glyph);
    form_->Constraints()->SetMinWidth(minWidth);
    form_->Constraints()->SetMinHeight((titleBar_ ? titleBar_->Height() : 0) + (menuBar_ ? menuBar_->Height() : 0) +
                                       bands_.SkinBottomHeight + kBandOverlap);
  } else {
    borderColor_ = GetBuiltInColor(style, kElBorderColor);
    SetMenuBarColor(GetBuiltInColor(style, kElMenuBarColor));
    // Start and end colour are equal here, so built-in styles get a flat bar; the child buttons
    // below take the same colour.
    SetMenuBarToColor(menuBarColor_);
    childButtonColor_ = childButtonToColor_ = menuBarColor_;
    borderWidth_ = GetBuiltInInteger(style, kElBorderWidth);
    roundCorner_ = GetBuiltInInteger(style, kElRoundCorner);
    roundCornerBottom_ = 0;
    bands_.ApplyBuiltIn();
  }
  if (auto* skinned = dynamic_cast<TsuiMainMenu*>(menu_)) {
    skinned->SetUIStyle(value);
    skinned->SetFileTheme(fileTheme_);
  }
  for (TsuiToolBarSpeedButton* button : {childClose_, childRestore_, childMinimize_}) {
    if (!button) continue;
    button->SetColor(childButtonColor_);
    button->SetToColor(childButtonToColor_);
  }
  if (titleBar_) {
    // The corners belong to the whole form here: UpdateRegion clips by roundCorner_ and
    // roundCornerBottom_, so the title bar's own are cleared.
    titleBar_->SetRoundCorner(0);
    titleBar_->SetRoundCornerBottom(0);
  }
  // The border widths may have changed, so the window's frame is worked out anew before it is
  // painted and clipped.
  if (form_->HandleAllocated()) frame_window::Recompute(form_->Handle());
  PaintFrame();
  UpdateRegion();
}

void TsuiMDIForm::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opInsert) {
    if (menuBar_) menuBar_->SetTop(0);
    // A new component may have been put at the top edge. The title bar is moved last so that it
    // ends up first.
    if (titleBar_) titleBar_->SetTop(0);
    return;
  }
  if (component == listedIn_) {
    // Cleared first, so FreeWindowList does not call back into the item being destroyed.
    listedIn_ = nullptr;
    FreeWindowList();
  }
  std::erase(windowListItems_, component);
  // Cleared before the rebuild below, which would otherwise remove its notification from a menu
  // that is being destroyed.
  if (component == shownMenu_) shownMenu_ = nullptr;
  if (component == menu_) {
    menu_ = nullptr;
    if (!frameDestroying_) RebuildMenuBar();
  } else if (component == shownMenu_ && !frameDestroying_) {
    RebuildMenuBar();
  }
  if (component == menuBar_) menuBar_ = nullptr;
  if (component == menuPanel_) menuPanel_ = nullptr;
  if (component == titleBar_) titleBar_ = nullptr;
  for (TsuiToolBarSpeedButton** button : {&childClose_, &childRestore_, &childMinimize_})
    if (component == *button) *button = nullptr;
  if (component == fileTheme_) {
    // The pointer goes before the style is applied, so SetUIStyle does not read colours from the
    // dying theme.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
}

// --- painting ----------------------------------------------------------------------------------

int TsuiMDIForm::GetTopBandHeight() const {
  return (TitleBarVisible() ? titleBar_->Height() : 0) + (menuPanel_ && menuPanel_->Visible() ? menuPanel_->Height() : 0);
}

void TsuiMDIForm::PaintFrame() {
  if (frameDestroying_ || !form_ || !form_->HandleAllocated()) return;
  // A border width set on the form from outside would inset its controls from the painted bands,
  // so it is put back to 0 at each paint.
  if (form_->BorderWidth() != 0) form_->SetBorderWidth(0);
  const HWND h = form_->Handle();
  if (IsIconic(h)) return;
  TsuiUIStyle style;
  const bool skin = TsuiFileTheme::ResolveStyle(fileTheme_, uiStyle_, style);
  // A title bar 30 high gives 33; a hidden one gives 0, without the overlap.
  const int top = TitleBarVisible() ? titleBar_->Height() + kBandOverlap : 0;
  const bool bar = menuPanel_ && menuPanel_->Visible() && menuBar_ && menuBar_->Visible();
  // The skin paint gets the menu bar's rows as a start and an end: with top 33 and a bar of 22
  // they run to 55, and with no bar both are 33, which leaves the strip empty.
  frame_window::PaintOnWindow(h, [&](TCanvas* canvas, int w, int height) {
    if (skin)
      bands_.PaintSkin(canvas, w, height, fileTheme_, titleBar_, top, top, bar ? top + menuBar_->Height() : top,
                       menuBarColor_, menuBarToColor_);
    else
      PaintBuiltInFrame(canvas, w, height);
  });
}

void TsuiMDIForm::PaintBuiltInFrame(TCanvas* canvas, int w, int h) {
  const int bw = borderWidth_, top = GetTopBandHeight();
  // Left, bottom and right edges are filled here; the top edge is left to the title painting or
  // the line drawn when no title bar shows.
  FillNormalized(canvas, Rect(0, 0, bw, h), borderColor_);
  FillNormalized(canvas, Rect(0, h - bw, w, h), borderColor_);
  FillNormalized(canvas, Rect(w - bw, 0, w, h), borderColor_);
  // The frame is three pixels deep, so a thinner border leaves a gap up to the client area. With a
  // border of 1 the left gap covers columns 1 and 2; with 3 the rectangles are empty.
  if (bw < 4) {
    FillNormalized(canvas, Rect(bw, top, 3, h - bw), menuBarColor_);
    FillNormalized(canvas, Rect(bw, h - 3, w - bw, h - bw), menuBarColor_);
    FillNormalized(canvas, Rect(w - 3, top, w - bw, h - bw), menuBarColor_);
    if (menuBar_ && menuBar_->Visible() && menuPanel_ && menuPanel_->Visible()) {
      // Painted over the gap colour just filled, so the bar seems to reach the border: with a
      // title bar of 30 and a bar of 22 this covers rows 33 to 54.
      const int barTop = (titleBar_ ? titleBar_->Height() : 0) + kBandOverlap, barBottom = barTop + menuBar_->Height();
      FillNormalized(canvas, Rect(bw, barTop, 3, barBottom), menuBar_->Color());
      FillNormalized(canvas, Rect(w - 3, barTop, w - bw, barBottom), menuBar_->Color());
    }
  }
  if (bw < 4 && TitleBarVisible() && titleBar_->HasFrameSections()) {
    bands_.PaintBuiltInTitle(canvas, w, bw, titleBar_, form_->BorderStyle() == bsDialog, borderColor_, roundCorner_);
  } else if (!TitleBarVisible()) {
    // Without a title bar the top edge is one row of border colour and two rows of menu bar
    // colour.
    FillNormalized(canvas, Rect(0, 0, w, 1), borderColor_);
    FillNormalized(canvas, Rect(bw, 1, w - bw, 3), menuBarColor_);
  }
}

void TsuiMDIForm::UpdateRegion() {
  if (frameDestroying_ || !form_ || !form_->HandleAllocated()) return;
  TsuiUIStyle style;
  const bool skin = TsuiFileTheme::ResolveStyle(fileTheme_, uiStyle_, style);
  // The region has a fixed size, so it must be rebuilt after each change of the form's size, as
  // OnSize does. A negative bottom radius counts as 0.
  bands_.UpdateRegion(form_->Handle(), form_->Width(), form_->Height(), skin, titleBar_, roundCorner_,
                      std::max(roundCornerBottom_, 0));
}
