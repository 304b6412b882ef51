// The skinned message and input dialogs; see skin_dialogs.h.
#include "skin/skin_dialogs.h"

#include <algorithm>

#include "platform/gui/application.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/picture.h"
#include "skin/builtin_styles.h"
#include "skin/draw_helpers.h"
#include "skin/file_theme.h"
#include "skin/skin_button.h"
#include "skin/skin_edit.h"
#include "skin/skin_form.h"
#include "skin/skin_props.h"

namespace {

enum : uint8_t { kSkinTitleFontColor = 1, kSkinControlFontColor = 23 };
constexpr int kIconFrames = 4;
// Used as the label's minimum and maximum width and as the limit for breaking words, so these stay
// in step.
constexpr int kFixedLabelWidth = 225;
const AnsiString kRule(27, '-');

// The settings both stored dialog windows share.
TsuiForm* SetUpDialogWindow(TForm* window, int clientWidth, int clientHeight) {
  window->SetBorderStyle(bsDialog);
  window->SetClientWidth(clientWidth);
  window->SetClientHeight(clientHeight);
  window->SetColor(clBtnFace);
  window->Constraints()->SetMinWidth(130);
  window->Constraints()->SetMinHeight(54);
  window->Font()->SetName("MS Sans Serif");
  window->Font()->SetHeight(-11);
  window->SetScaled(false);
  // Created once the window has its size and border style, because the frame's constructor records
  // the window's bounds and border style and replaces its window procedure.
  auto* frame = new TsuiForm(window);
  // Must come before the colour and border settings below: applying a built-in style overwrites
  // all three. Dress applies the dialog's own style later and may replace them again.
  frame->SetUIStyle(DeepBlue);
  frame->SetBorderColor(clBlack);
  frame->SetBorderWidth(1);
  frame->SetColor(TColor(0xE8E8E8));
  frame->SetTitleBarDrawAppIcon(false);
  // Lets the style that Dress sets on the frame reach the controls inside it as well.
  frame->SetUIStyleAutoUpdateSub(true);
  // A dialog's title bar holds only the close button.
  if (TsuiTitleBar* bar = frame->TitleBar()) {
    bar->Buttons()->Clear();
    bar->Buttons()->Add()->SetButtonType(suiClose);
  }
  return frame;
}

TLabel* MakeLabel(TsuiForm* frame, int left, int top) {
  // The window owns the label and frees it; the frame is only its parent on screen.
  auto* label = new TLabel(frame->Owner());
  label->SetParent(frame);
  label->SetTransparent(true);
  label->SetBounds(left, top, label->Width(), 13);
  return label;
}

// Breaks every word wider than width into pieces that fit, at character
// boundaries, so that a long path shows whole instead of running past the
// label's edge.
AnsiString BreakLongWords(TCanvas* canvas, const AnsiString& text, int width) {
  AnsiString out, word;
  // Emits the collected word, whole if it fits and in pieces if not, and leaves it empty for the
  // next one.
  auto flush = [&] {
    if (canvas->TextWidth(word) <= width) {
      out += word;
    } else {
      AnsiString piece;
      for (size_t i = 0; i < word.size();) {
        // n becomes the character's length in bytes. The bytes C3 A9 give 2, so a break never
        // falls inside a character.
        size_t n = 1;
        while (i + n < word.size() && (uint8_t(word[i + n]) & 0xC0) == 0x80) ++n;  // a UTF-8 character's tail
        const AnsiString character = word.substr(i, n);
        // At width 225 with characters 10 pixels wide, 22 fit (220) and the 23rd would reach 230,
        // so a break goes before it. The check for an empty piece lets a single character wider
        // than the limit through without a blank line ahead of it.
        if (!piece.empty() && canvas->TextWidth(piece + character) > width) {
          out += piece + "\r\n";
          piece.clear();
        }
        piece += character;
        i += n;
      }
      // The last piece gets no line break, so the text after the word goes on behind it.
      out += piece;
    }
    word.clear();
  };
  for (char c : text) {
    // White space ends a word and is copied as it is, which keeps the caller's own line breaks.
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
      flush();
      out += c;
    } else {
      word += c;
    }
  }
  // The last word has no white space after it to flush it; without this call it would be lost.
  flush();
  return out;
}

// Widens the window by twice a frame border that is wider than the native one.
void CorrectBorder(TCustomForm* window) {
  // The frame's window procedure answers this query. An answer of 6 changes nothing, 8 widens the
  // window by 16. Each call widens again, which is harmless only because every ShowModal builds a
  // new window.
  const int answer = int(SendMessageA(window->Handle(), kSkinBorderQuery, 0, 0));
  if (answer > 6) window->SetWidth(window->Width() + 2 * answer);
}

}  // namespace

// --- TsuiDialog -------------------------------------------------------------------------------------

TsuiDialog::TsuiDialog(TComponent* owner)
    : TComponent(owner), font_(std::make_unique<TFont>()), captionFont_(std::make_unique<TFont>()) {
  RegisterSkinProps();
  captionFont_->SetName("Tahoma");
  captionFont_->SetStyle(fsBold);
  captionFont_->SetColor(clWhite);
  // Comes after the caption font's set-up because it picks the colours of both fonts to suit the
  // style.
  SetUIStyle(GetOwnerUIStyle(owner));
}

TsuiDialog::~TsuiDialog() = default;

void TsuiDialog::SetUIStyle(TsuiUIStyle value) {
  // Keeps the style as asked for, not as resolved, so that SetFileTheme can apply it again with
  // another skin. Each call overwrites the colours of Font and CaptionFont; a caller's own colours
  // must be set afterwards.
  uiStyle_ = value;
  TsuiUIStyle style;
  if (TsuiFileTheme::ResolveStyle(fileTheme_, value, style)) {
    captionFont_->SetColor(fileTheme_->GetColor(kSkinTitleFontColor));
    font_->SetColor(fileTheme_->GetColor(kSkinControlFontColor));
  } else {
    font_->SetColor(clBlack);
    captionFont_->SetColor(value == MacOS ? clBlack : clWhite);
  }
}

void TsuiDialog::SetFileTheme(TsuiFileTheme* value) {
  // The free notification moves from the old skin to the new one, so that Notification hears when
  // the skin in use is destroyed.
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = value;
  if (value) value->FreeNotification(this);
  SetUIStyle(uiStyle_);
}

void TsuiDialog::SetFont(const TFont* value) { font_->Assign(value); }
void TsuiDialog::SetCaptionFont(const TFont* value) { captionFont_->Assign(value); }

void TsuiDialog::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == fileTheme_) {
    // Cleared before restyling, or SetUIStyle would read colours from a skin that is being
    // destroyed.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
}

void TsuiDialog::Dress(TCustomForm* window, TsuiForm* frame) const {
  window->SetPosition(position_);
  frame->RemoveCaptionStyle();
  frame->SetCaption(caption_);
  frame->SetUIStyle(uiStyle_);
  // The frame returns early when the skin is unchanged, so a new frame without a skin is styled
  // once, by the line above. With a skin it is styled again here.
  frame->SetFileTheme(fileTheme_);
  // Done after the styling, so the dialog's caption font is what the title bar ends up with.
  if (frame->TitleBar()) frame->TitleBar()->Font()->Assign(captionFont_.get());
}

// --- TfrmMsg and TfrmInput ------------------------------------------------------------------------

TfrmMsg::TfrmMsg(TComponent* owner) : TForm(owner) {
  suiForm1 = SetUpDialogWindow(this, 336, 140);
  // The form sees keys before the focused button does, which Ctrl+C needs.
  SetKeyPreview(true);
  lbl = MakeLabel(suiForm1, 88, 64);
  lbl->SetWordWrap(true);
  // With equal limits on its width, the auto-sized label can grow only in height; ShowModal lays
  // out the buttons from that height.
  lbl->Constraints()->SetMinWidth(kFixedLabelWidth);
  lbl->Constraints()->SetMaxWidth(kFixedLabelWidth);
  lbl->SetWidth(kFixedLabelWidth);
  lbl->SetAutoSize(true);
  Image1 = new TImage(this);
  Image1->SetParent(suiForm1);
  Image1->SetBounds(24, 64, 40, 40);
  Image1->SetAutoSize(true);
  // The icons' magenta corners show the frame behind them.
  Image1->SetTransparent(true);
  OnKeyDown = [this](TObject* sender, WORD& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
  OnShow = [this](TObject*) { CorrectBorder(this); };
}

AnsiString TfrmMsg::ClipboardText() const {
  AnsiString text = kRule + "\r\n" + suiForm1->Caption() + "\r\n" + kRule + "\r\n" + message_ + "\r\n" + kRule +
                    "\r\n";
  AnsiString buttons;
  // The window also owns the frame, label and image; the cast picks out the buttons alone.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* button = dynamic_cast<TsuiButton*>(Components(i)))
      buttons += (buttons.empty() ? "" : "   ") + button->Caption();
  return text + buttons + "\r\n" + kRule;
}

void TfrmMsg::SetMessage(const AnsiString& text) {
  // The text is kept without the added breaks, for the clipboard.
  message_ = text;
  TBitmap measure;
  // Words are measured in the label's current font, so the window's font must be set before this
  // call; a later change would not break the text anew.
  measure.Canvas()->SetFont(lbl->Font());
  lbl->SetCaption(BreakLongWords(measure.Canvas(), text, kFixedLabelWidth));
}

void TfrmMsg::FormKeyDown(TObject*, WORD& key, TShiftState shift) {
  if (key == 'C' && (shift & ssCtrl)) Clipboard()->SetAsText(ClipboardText());
}

TfrmInput::TfrmInput(TComponent* owner) : TForm(owner) {
  suiForm1 = SetUpDialogWindow(this, 254, 178);
  lbl_prompt = MakeLabel(suiForm1, 24, 56);
  lbl_prompt->SetCaption("User name:");
  edt_value = new TsuiEdit(this);
  edt_value->SetParent(suiForm1);
  edt_value->SetBounds(24, 78, 201, 19);
  edt_value->SetUIStyle(DeepBlue);
  edt_value->SetBorderColor(clBlack);
  edt_value->SetTabOrder(1);
  auto button = [this](int left, int result, int tabOrder) {
    auto* b = new TsuiButton(this);
    b->SetParent(suiForm1);
    b->SetBounds(left, 128, 73, 25);
    b->SetModalResult(result);
    b->SetTabOrder(tabOrder);
    // Cuts the button off from the window's font, so the dialog's Font does not replace the one
    // set below.
    b->SetParentFont(false);
    b->Font()->SetName("MS Sans Serif");
    b->Font()->SetHeight(-11);
    b->SetUIStyle(DeepBlue);
    b->SetTransparent(false);
    b->Font()->SetColor(clBlack);
    return b;
  };
  btn1 = button(40, mrOk, 2);
  btn1->SetDefault(true);
  btn2 = button(129, mrCancel, 3);
  btn2->SetCancel(true);
  OnShow = [this](TObject*) { FormShow(); };
}

void TfrmInput::FormShow() {
  const int w = Width();
  // Stretches the layout only when over 50 pixels are free right of the edit. At w = 400 the edit
  // becomes 326 wide, a is 238, and the buttons stand at 119 and 208, centred with a gap of 16.
  if (w - edt_value->Left() - edt_value->Width() > 50) {
    edt_value->SetWidth(w - edt_value->Left() - 50);
    const int a = w - btn1->Width() - btn2->Width() - 16;
    btn1->SetLeft(a / 2);
    btn2->SetLeft(btn1->Left() + btn1->Width() + 16);
  }
  CorrectBorder(this);
}

// --- TsuiMessageDialog ------------------------------------------------------------------------------

TsuiMessageDialog::TsuiMessageDialog(TComponent* owner) : TsuiDialog(owner) {}

int TsuiMessageDialog::ShowModal() {
  auto* window = new TfrmMsg(Application);
  window->SetFont(Font());
  window->SetMessage(Text());
  // The image still counts at its stored 40 pixels here.
  const int bottom = std::max(window->lbl->Top() + window->lbl->Height(), window->Image1->Top() + window->Image1->Height());
  if (IconType() != TsuiIconType::suiNone) {
    window->lbl->SetLeft(88);
    TBitmap strip, icon;
    strip.LoadFromResourceName(0, "MSGDLG");
    // The icon type's value is the frame number, so the enumerators must keep the strip's order.
    CopyBitmapFrame(&strip, &icon, kIconFrames, int(IconType()));
    icon.SetTransparentColor(kSkinMagenta);
    window->Image1->Picture()->SetGraphic(&icon);
  } else {
    window->lbl->SetLeft(24);
    window->Image1->Hide();
    // Gives back the 64 pixels the text moved left (88 - 24). Three buttons need the full width:
    // at 340 the leftmost stands at 57, at 276 it would start at -7.
    if (ButtonCount() < 3) window->SetWidth(window->Width() - 64);
  }
  const int w = window->Width();
  for (int i = 0; i < buttonCount_; ++i) {
    // Buttons are placed from the right, the highest number first. With three at w = 340 they
    // stand at 243, 150 and 57, and button 1 is the leftmost.
    const int k = buttonCount_ - i;
    auto* b = new TsuiButton(window);
    b->SetParent(window->suiForm1);
    b->SetBounds(w - 97 - 93 * i, bottom + 20, 73, 25);
    b->SetCursor(ButtonCursor());
    b->SetTabStop(true);
    b->SetTabOrder(1);
    // Counts beyond three give buttons without caption or result.
    const bool known = k >= 1 && k <= 3;
    b->SetCaption(known ? ButtonCaption(k) : AnsiString());
    b->SetModalResult(known ? ButtonModalResult(k) : mrNone);
    // Each pass moves the focus, so it ends on button 1, the last one made.
    window->SetActiveControl(b);
    b->SetCancel(b->ModalResult() == mrCancel);
    b->SetDefault(b->ModalResult() == mrOk);
  }
  window->SetHeight(bottom + 75);
  // Called once the buttons exist, so that the style reaches them too.
  Dress(window, window->suiForm1);
  const int result = window->ShowModal();
  window->Free();
  return result;
}

// --- TsuiInputDialog --------------------------------------------------------------------------------

TsuiInputDialog::TsuiInputDialog(TComponent* owner) : TsuiDialog(owner) {}

int TsuiInputDialog::ShowModal() {
  auto* window = new TfrmInput(Application);
  window->SetFont(Font());
  window->lbl_prompt->SetCaption(PromptText());
  window->edt_value->SetText(ValueText());
  window->edt_value->SetPasswordChar(PasswordChar());
  window->btn1->SetCaption(ButtonOKCaption());
  window->btn1->SetDefault(true);
  window->btn2->SetCaption(ButtonCancelCaption());
  window->btn2->SetCancel(true);
  // Centres the pair around a gap of 16: a width of 260 puts the buttons at 49 and 138.
  const int half = window->Width() / 2;
  window->btn1->SetLeft(half - 8 - window->btn1->Width());
  window->btn2->SetLeft(half + 8);
  window->btn1->SetCursor(ButtonCursor());
  window->btn2->SetCursor(ButtonCursor());
  Dress(window, window->suiForm1);
  const int result = window->ShowModal();
  // Any other result leaves ValueText as it was. The text must be read before the window is freed.
  if (result == mrOk) SetValueText(window->edt_value->Text());
  window->Free();
  return result;
}
