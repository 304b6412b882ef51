// The published properties and registered classes of the skin components,
// registered once, when the first of them is created.
#include "skin/skin_props.h"

#include <functional>

#include "platform/gui/bitmap.h"
#include "platform/gui/type_info.h"
#include "skin/file_theme.h"
#include "skin/image_panel.h"
#include "skin/skin_button.h"
#include "skin/skin_check_list.h"
#include "skin/skin_dialogs.h"
#include "skin/skin_edit.h"
#include "skin/skin_progress_bar.h"
#include "skin/skin_tool_bar.h"
#include "skin/skin_form.h"
#include "skin/skin_mdi_form.h"
#include "skin/skin_menus.h"
#include "skin/theme_manager.h"
#include "skin/title_bar.h"
#include "skin/themed_props.h"

namespace {

// Button k's caption and modal result, published as Button<k>Caption and
// Button<k>ModalResult.
TPropInfo ButtonCaptionProp(int k) {
  // The accessors capture k by value because they outlive this call. They cast the object without
  // a check, so the entry may be listed only for TsuiMessageDialog or a class derived from it. For
  // k = 2 the name is "Button2Caption".
  TPropInfo p;
  p.Name = "Button" + std::to_string(k) + "Caption";
  p.Kind = tkLString;
  p.GetStr = [k](TObject* o) { return static_cast<TsuiMessageDialog*>(o)->ButtonCaption(k); };
  p.SetStr = [k](TObject* o, const AnsiString& v) { static_cast<TsuiMessageDialog*>(o)->SetButtonCaption(k, v); };
  return p;
}

TPropInfo ButtonResultProp(int k) {
  TPropInfo p;
  p.Name = "Button" + std::to_string(k) + "ModalResult";
  p.Kind = tkInteger;
  // Ordinal properties travel as 64-bit values, so the result is widened when read and cut back to
  // int when written. Numbers outside the int range would not survive the trip.
  p.GetOrd = [k](TObject* o) { return int64_t(static_cast<TsuiMessageDialog*>(o)->ButtonModalResult(k)); };
  p.SetOrd = [k](TObject* o, int64_t v) { static_cast<TsuiMessageDialog*>(o)->SetButtonModalResult(k, int(v)); };
  return p;
}

// A text that stored form data may name but never changes.
TPropInfo ReadOnlyText(const char* name, std::function<AnsiString(TObject*)> get) {
  TPropInfo p;
  p.Name = name;
  p.Kind = tkLString;
  // The getter was taken by value, so it is moved into the entry, which then owns it.
  p.GetStr = std::move(get);
  // The setter exists but ignores its value: form data that contains the property still loads, and
  // the object keeps reporting its own text.
  p.SetStr = [](TObject*, const AnsiString&) {};
  return p;
}

// An event: handlers are attached in code, so the entry only names it for
// the form data that refers to it.
TPropInfo EventProp(const char* name) {
  // No accessor is filled in, so code walking the entries has to look at Kind before it tries to
  // read or write a value.
  TPropInfo p;
  p.Name = name;
  p.Kind = tkMethod;
  return p;
}

// The platform's reading order, which the frame and its title bar publish.
TPropInfo BiDiModeProp() {
  // The names follow the numbering of the VCL's reading orders, starting at 0, so bdRightToLeft is
  // 1. Reordering the list would pair the names with the wrong values.
  return EnumProp("BiDiMode", {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"},
                  &TControl::BiDiMode, &TControl::SetBiDiMode);
}

void RegisterTitleBarProps() {
  // Three ways of publishing an object or value meet here. Plain values and RefProp links take a
  // getter and a setter, the link being to a separate component such as a theme. ObjectProp takes
  // a getter alone: Sections and Buttons belong to the title bar, so their contents are changed in
  // place and the objects themselves are never swapped.
  RegisterProps<TsuiTitleBar>(
      "TsuiTitleBar",
      {BoolProp("Custom", &TsuiTitleBar::Custom, &TsuiTitleBar::SetCustom),
       EnumProp("UIStyle", UIStyleNames(), &TsuiTitleBar::UIStyle, &TsuiTitleBar::SetUIStyle),
       RefProp("FileTheme", &TsuiTitleBar::FileTheme, &TsuiTitleBar::SetFileTheme),
       BoolProp("AutoSize", &TsuiTitleBar::AutoSize, &TsuiTitleBar::SetAutoSize), BiDiModeProp(),
       ObjectProp("Sections", &TsuiTitleBar::Sections), ObjectProp("Buttons", &TsuiTitleBar::Buttons),
       IntProp("ButtonInterval", &TsuiTitleBar::ButtonInterval, &TsuiTitleBar::SetButtonInterval),
       BoolProp("FormActive", &TsuiTitleBar::FormActive, &TsuiTitleBar::SetFormActive),
       IntProp("LeftBtnXOffset", &TsuiTitleBar::LeftBtnXOffset, &TsuiTitleBar::SetLeftBtnXOffset),
       IntProp("RightBtnXOffset", &TsuiTitleBar::RightBtnXOffset, &TsuiTitleBar::SetRightBtnXOffset),
       BoolProp("DrawAppIcon", &TsuiTitleBar::DrawAppIcon, &TsuiTitleBar::SetDrawAppIcon),
       IntProp("RoundCorner", &TsuiTitleBar::RoundCorner, &TsuiTitleBar::SetRoundCorner),
       IntProp("RoundCornerBottom", &TsuiTitleBar::RoundCornerBottom, &TsuiTitleBar::SetRoundCornerBottom),
       IntProp("InactiveCaptionColor", &TsuiTitleBar::InactiveCaptionColor, &TsuiTitleBar::SetInactiveCaptionColor),
       EventProp("OnCustomBtnsClick"), EventProp("OnHelpBtnClick"), EventProp("OnMinClick"), EventProp("OnMaxClick"),
       EventProp("OnResize")});
  // A title bar button carries its own UIStyle besides that of the bar. The three pictures are
  // objects it already holds and are filled in place, while ControlBoxMenu only points at a menu
  // and therefore has a setter. The class is given properties but is not registered for creation
  // by name below.
  RegisterProps<TsuiTitleBarButton>(
      "TsuiTitleBarButton",
      {BoolProp("Visible", &TsuiTitleBarButton::Visible, &TsuiTitleBarButton::SetVisible),
       EnumProp("ButtonType", {"suiMax", "suiMin", "suiClose", "suiHelp", "suiControlBox", "suiCustom"},
                &TsuiTitleBarButton::ButtonType, &TsuiTitleBarButton::SetButtonType),
       BoolProp("Transparent", &TsuiTitleBarButton::Transparent, &TsuiTitleBarButton::SetTransparent),
       IntProp("Top", &TsuiTitleBarButton::Top, &TsuiTitleBarButton::SetTop),
       EnumProp("UIStyle", UIStyleNames(), &TsuiTitleBarButton::UIStyle, &TsuiTitleBarButton::SetUIStyle),
       ObjectProp("PicNormal", &TsuiTitleBarButton::PicNormal),
       ObjectProp("PicMouseOn", &TsuiTitleBarButton::PicMouseOn),
       ObjectProp("PicMouseDown", &TsuiTitleBarButton::PicMouseDown),
       RefProp("ControlBoxMenu", &TsuiTitleBarButton::ControlBoxMenu, &TsuiTitleBarButton::SetControlBoxMenu)});
  // Sections follow the same pattern as the buttons: properties only, no entry among the
  // registered classes. Here Align is the section's own three-way choice and has nothing to do
  // with a control's alignment, so its names must match the section's enum.
  RegisterProps<TsuiTitleBarSection>(
      "TsuiTitleBarSection",
      {IntProp("Width", &TsuiTitleBarSection::Width, &TsuiTitleBarSection::SetWidth),
       EnumProp("Align", {"suiLeft", "suiRight", "suiClient"}, &TsuiTitleBarSection::Align,
                &TsuiTitleBarSection::SetAlign),
       BoolProp("Stretch", &TsuiTitleBarSection::Stretch, &TsuiTitleBarSection::SetStretch),
       BoolProp("AutoSize", &TsuiTitleBarSection::AutoSize, &TsuiTitleBarSection::SetAutoSize),
       BoolProp("CapSec", &TsuiTitleBarSection::CapSec, &TsuiTitleBarSection::SetCapSec),
       ObjectProp("Picture", &TsuiTitleBarSection::Picture)});
}

void RegisterControlProps() {
  // This list is kept under the name TsuiCustomButton, which is not registered as a creatable
  // class below; TsuiButton and TsuiImageButton are. Their own lists name only what they add, such
  // as Layout or Stretch, so a property meant for both kinds of button belongs here.
  RegisterProps<TsuiCustomButton>(
      "TsuiCustomButton",
      Themed<TsuiCustomButton>(
          {StrProp<TsuiCustomButton>("Caption", &TsuiCustomButton::Caption, &TsuiCustomButton::SetCaption),
           BoolProp("Cancel", &TsuiCustomButton::Cancel, &TsuiCustomButton::SetCancel),
           BoolProp("Default", &TsuiCustomButton::Default, &TsuiCustomButton::SetDefault),
           BoolProp("Transparent", &TsuiCustomButton::Transparent, &TsuiCustomButton::SetTransparent),
           BoolProp("AutoSize", &TsuiCustomButton::AutoSize, &TsuiCustomButton::SetAutoSize),
           IntProp("ModalResult", &TsuiCustomButton::ModalResult, &TsuiCustomButton::SetModalResult),
           IntProp("FocusedRectMargin", &TsuiCustomButton::FocusedRectMargin, &TsuiCustomButton::SetFocusedRectMargin),
           IntProp("MouseContinuouslyDownInterval", &TsuiCustomButton::MouseContinuouslyDownInterval,
                   &TsuiCustomButton::SetMouseContinuouslyDownInterval),
           IntProp("ResHandle", &TsuiCustomButton::ResHandle, &TsuiCustomButton::SetResHandle)}));
  // Layout is stored by name, so its four names must stay in step with the enum behind
  // TsuiButton::Layout. Spacing is a plain number beside it.
  RegisterProps<TsuiButton>(
      "TsuiButton", {EnumProp("Layout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"},
                              &TsuiButton::Layout, &TsuiButton::SetLayout),
                     IntProp("Spacing", &TsuiButton::Spacing, &TsuiButton::SetSpacing)});
  RegisterProps<TsuiImageButton>(
      "TsuiImageButton", {BoolProp("Stretch", &TsuiImageButton::Stretch, &TsuiImageButton::SetStretch),
                          BoolProp("DrawFocused", &TsuiImageButton::DrawFocused, &TsuiImageButton::SetDrawFocused)});
  // Max, Min and Position share one setter path that does not clamp, so the order in which form
  // data sets them does not change the end result. Colours are different: changing Orientation
  // reloads them, so Color and BorderColor have to be applied after it to last. Color is the bar's
  // own background, not the colour of the underlying panel. The orientation names follow the enum,
  // with suiHorizontal at 0 and suiVertical at 1.
  RegisterProps<TsuiProgressBar>(
      "TsuiProgressBar",
      Themed<TsuiProgressBar>(
          {IntProp("Max", &TsuiProgressBar::Max, &TsuiProgressBar::SetMax),
           IntProp("Min", &TsuiProgressBar::Min, &TsuiProgressBar::SetMin),
           IntProp("Position", &TsuiProgressBar::Position, &TsuiProgressBar::SetPosition),
           EnumProp("Orientation", {"suiHorizontal", "suiVertical"}, &TsuiProgressBar::Orientation,
                    &TsuiProgressBar::SetOrientation),
           IntProp("Color", &TsuiProgressBar::Color, &TsuiProgressBar::SetColor),
           IntProp("BorderColor", &TsuiProgressBar::BorderColor, &TsuiProgressBar::SetBorderColor),
           IntProp("CaptionColor", &TsuiProgressBar::CaptionColor, &TsuiProgressBar::SetCaptionColor),
           BoolProp("ShowCaption", &TsuiProgressBar::ShowCaption, &TsuiProgressBar::SetShowCaption),
           BoolProp("SmartShowCaption", &TsuiProgressBar::SmartShowCaption, &TsuiProgressBar::SetSmartShowCaption)}));
  // The accessors come from TsuiCustomPanel, yet the list is filed under the name TsuiImagePanel,
  // the same name under which the concrete class is registered below. Changing one of the two
  // strings alone would part the class from its properties.
  RegisterProps<TsuiCustomPanel>(
      "TsuiImagePanel",
      {BoolProp("Transparent", &TsuiCustomPanel::Transparent, &TsuiCustomPanel::SetTransparent),
       BoolProp("AutoSize", &TsuiCustomPanel::AutoSize, &TsuiCustomPanel::SetAutoSize),
       EnumProp("DrawStyle", {"suiNormal", "suiStretch", "suiTile"}, &TsuiCustomPanel::DrawStyle,
                &TsuiCustomPanel::SetDrawStyle)});
  // Colours are published as plain integers here, as they are throughout these lists, since a
  // TColor is a number. The list passes through Themed before it is registered, as do those of the
  // other controls that carry a style of their own.
  RegisterProps<TsuiToolBar>(
      "TsuiToolBar",
      Themed<TsuiToolBar>({IntProp("ButtonColor", &TsuiToolBar::ButtonColor, &TsuiToolBar::SetButtonColor),
                           IntProp("ButtonBorderColor", &TsuiToolBar::ButtonBorderColor, &TsuiToolBar::SetButtonBorderColor),
                           IntProp("ButtonDownColor", &TsuiToolBar::ButtonDownColor, &TsuiToolBar::SetButtonDownColor)}));
  RegisterProps<TsuiEdit>("TsuiEdit",
                          Themed<TsuiEdit>({IntProp("BorderColor", &TsuiEdit::BorderColor, &TsuiEdit::SetBorderColor)}));
  // The scroll bars are links to separate components, so both have setters. The memo does not
  // publish their settings, only which component serves as each bar.
  RegisterProps<TsuiMemo>("TsuiMemo",
                          Themed<TsuiMemo>({IntProp("BorderColor", &TsuiMemo::BorderColor, &TsuiMemo::SetBorderColor),
                                            RefProp("VScrollBar", &TsuiMemo::VScrollBar, &TsuiMemo::SetVScrollBar),
                                            RefProp("HScrollBar", &TsuiMemo::HScrollBar, &TsuiMemo::SetHScrollBar)}));
  // The list box repeats the border colour and scroll bar entries of the memo because each class's
  // accessors are bound separately; a change to one list does not reach the other.
  RegisterProps<TsuiCheckListBox>(
      "TsuiCheckListBox",
      Themed<TsuiCheckListBox>(
          {IntProp("BorderColor", &TsuiCheckListBox::BorderColor, &TsuiCheckListBox::SetBorderColor),
           IntProp("SelectedColor", &TsuiCheckListBox::SelectedColor, &TsuiCheckListBox::SetSelectedColor),
           IntProp("SelectedTextColor", &TsuiCheckListBox::SelectedTextColor, &TsuiCheckListBox::SetSelectedTextColor),
           IntProp("DisabledTextColor", &TsuiCheckListBox::DisabledTextColor, &TsuiCheckListBox::SetDisabledTextColor),
           RefProp("VScrollBar", &TsuiCheckListBox::VScrollBar, &TsuiCheckListBox::SetVScrollBar),
           RefProp("HScrollBar", &TsuiCheckListBox::HScrollBar, &TsuiCheckListBox::SetHScrollBar)}));
  // The eight position names follow the order of the VCL's form positions, from poDesigned at 0 to
  // poOwnerFormCenter at 7. The two fonts are edited in place through their getters. TsuiDialog
  // itself has no entry among the registered classes; only the message and input dialogs do.
  RegisterProps<TsuiDialog>(
      "TsuiDialog",
      Themed<TsuiDialog>(
          {EnumProp("Position",
                    {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                     "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"},
                    &TsuiDialog::Position, &TsuiDialog::SetPosition),
           StrProp<TsuiDialog>("Caption", &TsuiDialog::Caption, &TsuiDialog::SetCaption),
           ObjectProp("Font", &TsuiDialog::Font), ObjectProp("CaptionFont", &TsuiDialog::CaptionFont),
           IntProp("ButtonCursor", &TsuiDialog::ButtonCursor, &TsuiDialog::SetButtonCursor)}));
  // Entries for buttons 1 to 3 are present whatever ButtonCount holds, so a caption can be stored
  // for a button that is not shown. Numbering starts at 1, and a fourth button would need two more
  // calls here.
  RegisterProps<TsuiMessageDialog>(
      "TsuiMessageDialog",
      {IntProp("ButtonCount", &TsuiMessageDialog::ButtonCount, &TsuiMessageDialog::SetButtonCount),
       ButtonCaptionProp(1), ButtonCaptionProp(2), ButtonCaptionProp(3), ButtonResultProp(1), ButtonResultProp(2),
       ButtonResultProp(3),
       EnumProp("IconType", {"suiNone", "suiWarning", "suiStop", "suiInformation", "suiHelp"},
                &TsuiMessageDialog::IconType, &TsuiMessageDialog::SetIconType),
       StrProp<TsuiMessageDialog>("Text", &TsuiMessageDialog::Text, &TsuiMessageDialog::SetText)});
  // PasswordChar is a single character and so uses CharProp, while the prompt, the value and the
  // two button captions are strings. These come on top of what the dialog list above publishes.
  RegisterProps<TsuiInputDialog>(
      "TsuiInputDialog",
      {CharProp("PasswordChar", &TsuiInputDialog::PasswordChar, &TsuiInputDialog::SetPasswordChar),
       StrProp<TsuiInputDialog>("PromptText", &TsuiInputDialog::PromptText, &TsuiInputDialog::SetPromptText),
       StrProp<TsuiInputDialog>("ValueText", &TsuiInputDialog::ValueText, &TsuiInputDialog::SetValueText),
       StrProp<TsuiInputDialog>("ButtonOKCaption", &TsuiInputDialog::ButtonOKCaption,
                                &TsuiInputDialog::SetButtonOKCaption),
       StrProp<TsuiInputDialog>("ButtonCancelCaption", &TsuiInputDialog::ButtonCancelCaption,
                                &TsuiInputDialog::SetButtonCancelCaption)});
  // Registering a class lets form data create it from its name, so each string has to match the
  // one stored in forms. The base classes that only hold shared properties are left out.
  // TsuiToolBarSpeedButton is the opposite case: it can be created by name but has no property
  // list in this function.
  RegisterClass<TsuiButton>("TsuiButton");
  RegisterClass<TsuiImageButton>("TsuiImageButton");
  RegisterClass<TsuiToolBarSpeedButton>("TsuiToolBarSpeedButton");
  RegisterClass<TsuiProgressBar>("TsuiProgressBar");
  RegisterClass<TsuiImagePanel>("TsuiImagePanel");
  RegisterClass<TsuiToolBar>("TsuiToolBar");
  RegisterClass<TsuiEdit>("TsuiEdit");
  RegisterClass<TsuiMemo>("TsuiMemo");
  RegisterClass<TsuiCheckListBox>("TsuiCheckListBox");
  RegisterClass<TsuiMessageDialog>("TsuiMessageDialog");
  RegisterClass<TsuiInputDialog>("TsuiInputDialog");
}

}  // namespace

void RegisterSkinProps() {
  // The initialiser of a static local runs once, even if two threads arrive together, so
  // constructors such as those of the menus and the progress bar can call this freely. Nothing
  // inside may create one of these components, though: its constructor would call back in here
  // while the static is still being set up, which C++ leaves undefined.
  static const bool registered = [] {
    RegisterControlProps();
    RegisterBarProps();
    RegisterProps<TsuiFileTheme>(
        "TsuiFileTheme", {StrProp<TsuiFileTheme>("ThemeFile", &TsuiFileTheme::ThemeFile, &TsuiFileTheme::SetThemeFile),
                          StrProp<TsuiFileTheme>("Password", &TsuiFileTheme::Password, &TsuiFileTheme::SetPassword),
                          BoolProp("Ready", &TsuiFileTheme::Ready, &TsuiFileTheme::SetReady)});
    // The theme manager links to a theme through RefProp, but CompList is an object of its own and
    // has no setter, so its contents are filled in place.
    RegisterProps<TsuiThemeManager>(
        "TsuiThemeManager",
        {EnumProp("UIStyle", UIStyleNames(), &TsuiThemeManager::UIStyle, &TsuiThemeManager::SetUIStyle),
         RefProp("FileTheme", &TsuiThemeManager::FileTheme, &TsuiThemeManager::SetFileTheme),
         ObjectProp("CompList", &TsuiThemeManager::CompList)});
    // Some published names differ from the accessors behind them: "Font" is the title bar's font,
    // read through TitleBarFont. Stored forms know only the published name, so an accessor can be
    // renamed freely while the string has to stay. Version and About go through ReadOnlyText, so
    // values found in a form are dropped. The events are entered by name alone.
    RegisterProps<TsuiForm>(
        "TsuiForm",
        {EnumProp("UIStyle", UIStyleNames(), &TsuiForm::UIStyle, &TsuiForm::SetUIStyle),
         RefProp("FileTheme", &TsuiForm::FileTheme, &TsuiForm::SetFileTheme),
         BoolProp("UIStyleAutoUpdateSub", &TsuiForm::UIStyleAutoUpdateSub, &TsuiForm::SetUIStyleAutoUpdateSub),
         IntProp("BorderColor", &TsuiForm::BorderColor, &TsuiForm::SetBorderColor),
         IntProp("BorderWidth", &TsuiForm::BorderWidth, &TsuiForm::SetBorderWidth),
         BoolProp("TitleBarVisible", &TsuiForm::TitleBarVisible, &TsuiForm::SetTitleBarVisible),
         StrProp<TsuiForm>("Caption", &TsuiForm::Caption, &TsuiForm::SetCaption),
         IntProp("RoundCorner", &TsuiForm::RoundCorner, &TsuiForm::SetRoundCorner),
         IntProp("RoundCornerBottom", &TsuiForm::RoundCornerBottom, &TsuiForm::SetRoundCornerBottom),
         RefProp("Menu", &TsuiForm::Menu, &TsuiForm::SetMenu),
         IntProp("MenuBarColor", &TsuiForm::MenuBarColor, &TsuiForm::SetMenuBarColor),
         IntProp("MenuBarToColor", &TsuiForm::MenuBarToColor, &TsuiForm::SetMenuBarToColor),
         IntProp("MenuBarHeight", &TsuiForm::MenuBarHeight, &TsuiForm::SetMenuBarHeight),
         RefProp("FormPanel", &TsuiForm::FormPanel, &TsuiForm::SetFormPanel),
         BoolProp("TitleBarCustom", &TsuiForm::TitleBarCustom, &TsuiForm::SetTitleBarCustom),
         BoolProp("TitleBarDrawAppIcon", &TsuiForm::TitleBarDrawAppIcon, &TsuiForm::SetTitleBarDrawAppIcon),
         IntProp("InactiveCaptionColor", &TsuiForm::InactiveCaptionColor, &TsuiForm::SetInactiveCaptionColor),
         ObjectProp("Font", &TsuiForm::TitleBarFont),
         ObjectProp("TitleBarButtons", &TsuiForm::TitleBarButtons),
         ObjectProp("TitleBarSections", &TsuiForm::TitleBarSections),
         ReadOnlyText("Version", [](TObject* o) { return static_cast<TsuiForm*>(o)->Version(); }),
         ReadOnlyText("About", [](TObject* o) { return static_cast<TsuiForm*>(o)->About(); }),
         EventProp("OnTitleBarCustomBtnsClick"), EventProp("OnTitleBarHelpBtnClick"),
         EventProp("OnTitleBarMinBtnClick"), EventProp("OnTitleBarMaxBtnClick"), BiDiModeProp(),
         EventProp("OnMouseDown"), EventProp("OnMouseMove"), EventProp("OnMouseUp"), EventProp("OnClick")});
    // The MDI frame has a list of its own and takes nothing from the one for TsuiForm, so a
    // property wanted on both frames must be entered twice. The lists differ on purpose of
    // content: this one has the switches for child captions and child menus, while MenuBarHeight,
    // BorderWidth and FormPanel appear only in the other.
    RegisterProps<TsuiMDIForm>(
        "TsuiMDIForm",
        {EnumProp("UIStyle", UIStyleNames(), &TsuiMDIForm::UIStyle, &TsuiMDIForm::SetUIStyle),
         RefProp("FileTheme", &TsuiMDIForm::FileTheme, &TsuiMDIForm::SetFileTheme),
         RefProp("Menu", &TsuiMDIForm::Menu, &TsuiMDIForm::SetMenu),
         IntProp("MenuBarColor", &TsuiMDIForm::MenuBarColor, &TsuiMDIForm::SetMenuBarColor),
         IntProp("MenuBarToColor", &TsuiMDIForm::MenuBarToColor, &TsuiMDIForm::SetMenuBarToColor),
         IntProp("BorderColor", &TsuiMDIForm::BorderColor, &TsuiMDIForm::SetBorderColor),
         StrProp<TsuiMDIForm>("Caption", &TsuiMDIForm::Caption, &TsuiMDIForm::SetCaption),
         BoolProp("TitleBarVisible", &TsuiMDIForm::TitleBarVisible, &TsuiMDIForm::SetTitleBarVisible),
         BoolProp("TitleBarDrawChildCaptions", &TsuiMDIForm::TitleBarDrawChildCaptions,
                  &TsuiMDIForm::SetTitleBarDrawChildCaptions),
         BoolProp("TitleBarDrawChildMenus", &TsuiMDIForm::TitleBarDrawChildMenus, &TsuiMDIForm::SetTitleBarDrawChildMenus),
         IntProp("RoundCorner", &TsuiMDIForm::RoundCorner, &TsuiMDIForm::SetRoundCorner),
         IntProp("RoundCornerBottom", &TsuiMDIForm::RoundCornerBottom, &TsuiMDIForm::SetRoundCornerBottom),
         IntProp("InactiveCaptionColor", &TsuiMDIForm::InactiveCaptionColor, &TsuiMDIForm::SetInactiveCaptionColor),
         BoolProp("TitleBarCustom", &TsuiMDIForm::TitleBarCustom, &TsuiMDIForm::SetTitleBarCustom),
         BoolProp("TitleBarDrawAppIcon", &TsuiMDIForm::TitleBarDrawAppIcon, &TsuiMDIForm::SetTitleBarDrawAppIcon),
         ObjectProp("TitleBarButtons", &TsuiMDIForm::TitleBarButtons),
         ObjectProp("TitleBarSections", &TsuiMDIForm::TitleBarSections)});
    // The title bar's list names its buttons and sections as objects, and this one call registers
    // the properties of all three classes together.
    RegisterTitleBarProps();
    // Only the style and the skin are published for a popup menu. Its item and separator heights
    // are set in code, and they have to be set after these two, since both setters apply the look
    // again and overwrite the heights.
    RegisterProps<TsuiPopupMenu>(
        "TsuiPopupMenu", {EnumProp("UIStyle", UIStyleNames(), &TsuiPopupMenu::UIStyle, &TsuiPopupMenu::SetUIStyle),
                          RefProp("FileTheme", &TsuiPopupMenu::FileTheme, &TsuiPopupMenu::SetFileTheme)});
    // The main menu's list is the same pair, bound separately to its own class. Its image list and
    // the link to the frame are not among these entries; the frame sets the latter at run time.
    RegisterProps<TsuiMainMenu>(
        "TsuiMainMenu", {EnumProp("UIStyle", UIStyleNames(), &TsuiMainMenu::UIStyle, &TsuiMainMenu::SetUIStyle),
                         RefProp("FileTheme", &TsuiMainMenu::FileTheme, &TsuiMainMenu::SetFileTheme)});
    // These classes follow their property lists, so by the time one can be created from its name
    // its properties are known. TsuiBuiltInFileTheme is registered for creation only; the list
    // above is filed under TsuiFileTheme.
    RegisterClass<TsuiForm>("TsuiForm");
    RegisterClass<TsuiMDIForm>("TsuiMDIForm");
    RegisterClass<TsuiTitleBar>("TsuiTitleBar");
    RegisterClass<TsuiPopupMenu>("TsuiPopupMenu");
    RegisterClass<TsuiMainMenu>("TsuiMainMenu");
    RegisterClass<TsuiFileTheme>("TsuiFileTheme");
    RegisterClass<TsuiBuiltInFileTheme>("TsuiBuiltInFileTheme");
    RegisterClass<TsuiThemeManager>("TsuiThemeManager");
    // The value itself is never used; it only gives the static something to hold, so that the
    // registration is tied to its one-time initialisation.
    return true;
  }();
  (void)registered;
}
