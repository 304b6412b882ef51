// The property tables and class registrations of the desktop components.
#include "util/components/component_classes.h"

#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gui/actions.h"
#include "platform/gui/application.h"
#include "platform/gui/type_info.h"
#include "util/components/app_window_routines.h"
#include "util/components/desktop_classes.h"
#include "util/components/folder_edit.h"
#include "util/components/form_storage.h"
#include "util/components/speed_button.h"
#include "util/components/styled_speed_button.h"
#include "util/components/system_component_classes.h"
#include "util/components/time_spin_edit.h"
#include "util/components/tray_icon.h"

namespace {
// Fills the registries that form data is read against: property tables tie published names to
// member functions, and class entries tie a class name to the factory that creates it.
// RegisterUtilComponents does this in one pass: cursors, base tables, this library's tables, the
// classes, and last the other edition's names, which reuse factories already registered. The tray
// name lists are built during static initialisation, so the pass has to start after that.
const std::vector<AnsiString> kTrayActions = {"paLeftDown", "paRightDown", "paLeftUp", "paRightUp",
                                              "paLeftDblClick", "paRightDblClick", "paNone"};
// ShowIcon and ShowTaskEntry both publish these texts, so a change of spelling or order here
// touches both.
const std::vector<AnsiString> kTrayShows = {"tyAllways", "tyNever", "tyOnRestore", "tyOnMinimized"};

// Stored forms written by the components' other edition name the classes
// so; each name creates the class that stands for it here.
const std::pair<const char*, const char*> kOtherNames[] = {
    {"TCHTrayIcon", "TUtlTrayIcon"}, {"TrmTimeSpinEdit", "TUtlTimeSpinEdit"},
    {"TabfTrayIcon", "TUtlBalloonTrayIcon"}, {"TabfComponent", "TUtlComponent"},
    {"TabfCustomThreadComponent", "TUtlCustomThreadComponent"}, {"TabfCustomTimer", "TUtlCustomTimer"},
    {"TabfCustomThreadTimer", "TUtlCustomThreadTimer"}, {"TabfCustomWndProcHook", "TUtlCustomWndProcHook"},
    {"TabfCustomFileStorage", "TUtlCustomFileStorage"}, {"TabfAutoRun", "TUtlAutoRun"},
    {"TabfOneInstance", "TUtlOneInstance"}, {"TabfShutdown", "TUtlShutdown"},
    {"TabfWndProcHook", "TUtlWndProcHook"}, {"TabfFileStorage", "TUtlFileStorage"}, {"TabfWav", "TUtlWav"},
    {"TabfThreadComponent", "TUtlThreadComponent"}, {"TabfThreadTimer", "TUtlThreadTimer"},
    {"TabfFileOperation", "TUtlFileOperation"}, {"TabfFileAssociation", "TUtlFileAssociation"},
    {"TabfCustomFolderMonitor", "TUtlCustomFolderMonitor"}, {"TabfFolderMonitor", "TUtlFolderMonitor"},
    {"TabfCustomRegistryMonitor", "TUtlCustomRegistryMonitor"}, {"TabfRegistryMonitor", "TUtlRegistryMonitor"},
    {"TabfStartButtonProperties", "TUtlStartButtonProperties"}, {"TabfColorPicker", "TUtlColorPicker"},
};
}  // namespace

// The copy is made on the first call and lives until the program ends, so a caller may keep the
// reference. It holds every pair of the table, even one whose class is not registered, and does
// not depend on RegisterUtilComponents having run.
const std::vector<std::pair<const char*, const char*>>& UtilComponentOtherNames() {
  static const std::vector<std::pair<const char*, const char*>> names(std::begin(kOtherNames), std::end(kOtherNames));
  return names;
}

// With call_once, later calls return at once and a call from another thread waits until the first
// has finished. An exception leaves the flag unset, so the next call runs the whole body again
// from its first line. Nothing called from the body may call this function, since it would then
// wait on its own flag.
void RegisterUtilComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A null module handle asks the system for its predefined cursors; these are shared, so
    // nothing here destroys them.
    Screen->SetCursors(crUtlHand, LoadCursorA(nullptr, IDC_HAND));
    Screen->SetCursors(crUtlDragHand, LoadCursorA(nullptr, IDC_SIZEALL));
    RegisterStandardProps();  // the bases' tables come first, so ours may publish their names anew
    RegisterFormStorageClasses();
    // EnumProp gets texts and accessors but no enum values, so a text's place in the list is its
    // only tie to a value and must follow the declaration: gkDropDown stands third here and is 2
    // in TGlyphKind. A kind added to the enum needs its text at the same place. ClickKey is
    // published as an integer, so a form holds the shortcut's number and not its key names.
    RegisterProps<TDirectoryEdit>(
        "TDirectoryEdit",
        {StrProp<TDirectoryEdit>("DialogText", &TDirectoryEdit::DialogText, &TDirectoryEdit::SetDialogText),
         StrProp<TDirectoryEdit>("InitialDir", &TDirectoryEdit::InitialDir, &TDirectoryEdit::SetInitialDir),
         BoolProp("MultipleDirs", &TDirectoryEdit::MultipleDirs, &TDirectoryEdit::SetMultipleDirs),
         EnumProp("DialogKind", {"dkVCL", "dkWin32"}, &TDirectoryEdit::DialogKind, &TDirectoryEdit::SetDialogKind),
         SetProp("DialogOptions", {"sdAllowCreate", "sdPerformCreate", "sdPrompt"}, &TDirectoryEdit::DialogOptions,
                 &TDirectoryEdit::SetDialogOptions),
         BoolProp("AcceptFiles", &TDirectoryEdit::AcceptFiles, &TDirectoryEdit::SetAcceptFiles),
         BoolProp("DirectInput", &TDirectoryEdit::DirectInput, &TDirectoryEdit::SetDirectInput),
         BoolProp("ReadOnly", &TDirectoryEdit::ReadOnly, &TDirectoryEdit::SetReadOnly),
         IntProp("ButtonWidth", &TDirectoryEdit::ButtonWidth, &TDirectoryEdit::SetButtonWidth),
         EnumProp("GlyphKind", {"gkCustom", "gkDefault", "gkDropDown", "gkEllipsis"}, &TDirectoryEdit::GlyphKind,
                  &TDirectoryEdit::SetGlyphKind),
         IntProp("NumGlyphs", &TDirectoryEdit::NumGlyphs, &TDirectoryEdit::SetNumGlyphs),
         StrProp<TDirectoryEdit>("ButtonHint", &TDirectoryEdit::ButtonHint, &TDirectoryEdit::SetButtonHint),
         IntProp("ClickKey", &TDirectoryEdit::ClickKey, &TDirectoryEdit::SetClickKey)});
    // The accessors are TControl's own; this entry and the next only publish them under the two
    // button classes.
    RegisterProps<TUtlSpeedButton>("TUtlSpeedButton", {RefProp("Action", &TControl::Action, &TControl::SetAction)});
    RegisterProps<TUtlStyledSpeedButton>("TUtlStyledSpeedButton",
                                         {RefProp("Action", &TControl::Action, &TControl::SetAction)});
    RegisterProps<TUtlCustomSpinEdit>(
        "TUtlCustomSpinEdit",
        {BoolProp("EditorEnabled", &TUtlCustomSpinEdit::EditorEnabled, &TUtlCustomSpinEdit::SetEditorEnabled),
         BoolProp("UseRanges", &TUtlCustomSpinEdit::UseRanges, &TUtlCustomSpinEdit::SetUseRanges)});
    // The limits and the value are published as doubles, so a form holds plain numbers for them,
    // whatever TimeDisplay and ShowSeconds say.
    RegisterProps<TUtlTimeSpinEdit>(
        "TUtlTimeSpinEdit",
        {FloatProp("MaxValue", ftDouble, &TUtlTimeSpinEdit::MaxValue, &TUtlTimeSpinEdit::SetMaxValue),
         FloatProp("MinValue", ftDouble, &TUtlTimeSpinEdit::MinValue, &TUtlTimeSpinEdit::SetMinValue),
         FloatProp("Value", ftDouble, &TUtlTimeSpinEdit::Value, &TUtlTimeSpinEdit::SetValue),
         EnumProp("TimeDisplay", {"td24Hour", "td12Hour"}, &TUtlTimeSpinEdit::TimeDisplay,
                  &TUtlTimeSpinEdit::SetTimeDisplay),
         BoolProp("ShowSeconds", &TUtlTimeSpinEdit::ShowSeconds, &TUtlTimeSpinEdit::SetShowSeconds)});
    // Popup and Restore share one list and so offer the same choices, counted from paLeftDown at 0
    // to paNone at 6.
    RegisterProps<TUtlTrayAction>(
        "TUtlTrayAction", {EnumProp("Popup", kTrayActions, &TUtlTrayAction::Popup, &TUtlTrayAction::SetPopup),
                           EnumProp("Restore", kTrayActions, &TUtlTrayAction::Restore, &TUtlTrayAction::SetRestore)});
    // Font has a getter only: its settings go into the object the label already holds. The
    // Alignment texts count by place again, from ttgCenter at 0 to ttgCenterRight at 5.
    RegisterProps<TUtlIconLabel>(
        "TUtlIconLabel",
        {StrProp<TUtlIconLabel>("Text", &TUtlIconLabel::Text, &TUtlIconLabel::SetText),
         ObjectProp("Font", &TUtlIconLabel::Font),
         EnumProp("Alignment",
                  {"ttgCenter", "ttgCustom", "ttgCenterBottom", "ttgCenterTop", "ttgCenterLeft", "ttgCenterRight"},
                  &TUtlIconLabel::Alignment, &TUtlIconLabel::SetAlignment),
         IntProp("PosX", &TUtlIconLabel::PosX, &TUtlIconLabel::SetPosX),
         IntProp("PosY", &TUtlIconLabel::PosY, &TUtlIconLabel::SetPosY)});
    // Action, Icon and IconText are given a getter and no setter, so form data fills the object
    // the icon already has and cannot put another in its place. IconList and PopupMenu are
    // references to other objects and need the setter.
    RegisterProps<TUtlTrayIcon>(
        "TUtlTrayIcon",
        {ObjectProp("Action", &TUtlTrayIcon::Action), BoolProp("Enabled", &TUtlTrayIcon::Enabled, &TUtlTrayIcon::SetEnabled),
         StrProp<TUtlTrayIcon>("Hint", &TUtlTrayIcon::Hint, &TUtlTrayIcon::SetHint),
         ObjectProp("Icon", &TUtlTrayIcon::Icon),
         RefProp("IconList", &TUtlTrayIcon::IconList, &TUtlTrayIcon::SetIconList),
         IntProp("IconIndex", &TUtlTrayIcon::IconIndex, &TUtlTrayIcon::SetIconIndex),
         ObjectProp("IconText", &TUtlTrayIcon::IconText),
         EnumProp("Mode", {"trmIcon", "trmText"}, &TUtlTrayIcon::Mode, &TUtlTrayIcon::SetMode),
         RefProp("PopupMenu", &TUtlTrayIcon::PopupMenu, &TUtlTrayIcon::SetPopupMenu),
         BoolProp("ShowHint", &TUtlTrayIcon::ShowHint, &TUtlTrayIcon::SetShowHint),
         EnumProp("ShowIcon", kTrayShows, &TUtlTrayIcon::ShowIcon, &TUtlTrayIcon::SetShowIcon),
         BoolProp("ShowTaskBar", &TUtlTrayIcon::ShowTaskBar, &TUtlTrayIcon::SetShowTaskBar),
         EnumProp("ShowTaskEntry", kTrayShows, &TUtlTrayIcon::ShowTaskEntry, &TUtlTrayIcon::SetShowTaskEntry)});
    // These three are registered directly, and the calls below add further classes. The speed
    // buttons, the tray action and the icon label get property tables above but no class entry in
    // this function.
    RegisterClass<TDirectoryEdit>("TDirectoryEdit");
    RegisterClass<TUtlTimeSpinEdit>("TUtlTimeSpinEdit");
    RegisterClass<TUtlTrayIcon>("TUtlTrayIcon");
    RegisterDesktopComponentClasses();
    RegisterSystemComponentClasses();
    // This has to stay last: GetClass finds only what is registered by now, and a name whose class
    // is missing is skipped without an error. For example, TCHTrayIcon looks up TUtlTrayIcon and
    // is registered with that same factory, so a form naming either one creates the same class.
    for (const auto& [other, ours] : kOtherNames)
      if (const TComponentFactory* factory = GetClass(ours)) UtlRegisterClassSafe({other, *factory});
  });
}
