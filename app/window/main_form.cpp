// The main window's form data in code: every component with its place,
// captions and properties, built through the form-building protocol so the
// form storage and the theme manager find their components by name when
// loading ends; then the event bindings and the program's start-up handlers.
#include "app/window/main_form.h"

#include "app/engine/backup_texts.h"
#include "app/run/backup_run.h"
#include "archive/meter/ab_meter.h"
#include "cdwriter/burner.h"
#include "platform/db/data_source.h"
#include "platform/gui/application.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/form_loader.h"
#include "platform/gui/menus.h"
#include "platform/gui/resources.h"
#include "platform/gui/std_controls.h"
#include "platform/gui/timer.h"
#include "platform/gui/window_backend.h"
#include "platform/rtl/files.h"
#include "skin/file_theme.h"
#include "skin/image_panel.h"
#include "skin/skin_button.h"
#include "skin/skin_check_list.h"
#include "skin/skin_dialogs.h"
#include "skin/skin_edit.h"
#include "skin/skin_form.h"
#include "skin/skin_menus.h"
#include "skin/skin_progress_bar.h"
#include "skin/theme_manager.h"
#include "skin/title_bar.h"
#include "sql/dataset/query.h"
#include "util/components/tray_icon.h"

// Set as the constructor's last step and cleared by the destructor, so it is still null while the
// components are built and the engine is set up. Handlers that can run that early have to reach
// the window through their own captures.
TForm1* Form1 = nullptr;
// An empty IniFile tells the constructor to fill in the defaults. Being static, whatever is set
// here also serves a window made later in the same process.
TProgramFiles TForm1::StartFiles;
TParamList TForm1::StartParams;
std::function<TDateTime()> TForm1::StartClock;

namespace {

// The frames' and lists' green border, and the dialogs' text colour.
constexpr TColor kBorderGreen = TColor(0x82AA54);  // RGB 84, 170, 130
// TColor keeps blue in its highest colour byte and red in the lowest: 0x4A is blue 74, 0x63 is
// green 99 and 0x2C is red 44.
constexpr TColor kDialogText = TColor(0x4A632C);   // RGB 44, 99, 74
// 4 * 1024 * 1024.
constexpr int kBurnerCacheBytes = 4194304;

TProgramFiles DefaultStartFiles() { return ProgramFilesOf(ParamStr(0)); }

// Counts from 1 because ParamStr(0) is the program's own path. A start without arguments gives an
// empty list, which the constructor cannot tell from a list nobody set, so it simply asks here
// again for a further window.
TParamList DefaultStartParams() {
  TParamList params;
  for (int i = 1; i <= ParamCount(); ++i) params.push_back(ParamStr(i));
  return params;
}

void Place(TControl* control, int left, int top, int width, int height) {
  control->SetBounds(left, top, width, height);
}

// Leaves AutoSize alone: BuildComponents switches it off for the labels of fixed width and on for
// the others once loading has ended.
TLabel* MakeLabel(TFormLoader& load, const char* name, TWinControl* parent, int left, int top,
                  const AnsiString& caption, bool bold, bool visible) {
  auto* label = load.Create<TLabel>(name, parent);
  label->SetLeft(left);
  label->SetTop(top);
  label->SetCaption(caption);
  label->SetTransparent(true);
  if (bold) label->Font()->SetStyle(fsBold);
  label->SetVisible(visible);
  return label;
}

// A transparent band that its parent's layout places.
TsuiImagePanel* MakeBand(TFormLoader& load, const char* name, TWinControl* parent, const TRect& r, TAlign align) {
  auto* band = load.Create<TsuiImagePanel>(name, parent);
  // Bounds() takes a width and a height but returns a rectangle of edges, so the sizes are
  // computed back here: Bounds(0, 425, 599, 41) has its bottom at 466, and 466 - 425 gives the
  // height 41 again.
  band->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  band->SetAlign(align);
  band->SetTransparent(true);
  return band;
}

// Items appear in the order of the calls, and a caption of "-" makes a separator line. The loader
// gets no parent, as a menu item is not a control; it joins the menu through Items().
TMenuItem* MakeItem(TFormLoader& load, TPopupMenu* menu, const char* name, const AnsiString& caption) {
  auto* item = load.Create<TMenuItem>(name);
  item->SetCaption(caption);
  menu->Items()->Add(item);
  return item;
}

// The look both popup menus share (colours as RGB).
void DressMenu(TsuiPopupMenu* menu) {
  menu->SetMenuItemHeight(21);
  menu->SetSeparatorHeight(5);
  // A reference to the menu's own look, so the assignments below change the menu directly.
  TsuiMenuLook& look = menu->Look();
  look.BarWidth = 26;
  look.BarColor = look.BarToColor = TColor(RGB(0, 201, 0));
  look.Color = TColor(RGB(155, 255, 155));
  look.SeparatorColor = TColor(RGB(132, 130, 132));
  look.SelectedColor = look.SelectedBorderColor = TColor(RGB(0, 201, 0));
  look.SelectedFontColor = clWhite;
  look.FontColor = kDialogText;
  look.BorderColor = clBlack;
  look.UseSystemFont = true;
}

void DressDialogFonts(TsuiDialog* dialog) {
  dialog->Font()->SetName("MS Sans Serif");
  dialog->Font()->SetColor(kDialogText);
  dialog->CaptionFont()->SetName("Tahoma");
  dialog->CaptionFont()->SetStyle(fsBold);
  dialog->SetButtonCursor(crHandPoint);
}

}  // namespace

// Asks for the native window id of the application's handle on each call; 0 means that no real
// window stands behind it.
bool DisplayPresent() { return GetNativeWindowId(Application->Handle()) != 0; }

// The order matters. The engine comes first because BuildComponents hands its query to DataSource1
// and binds events to it; the run comes after, because it takes AbMeter2, which exists only once
// the components are built. Until then run_ is null.
TForm1::TForm1(TComponent* owner) : TForm(owner) {
  // Only IniFile is tested: a caller who sets other paths but leaves this one empty gets the whole
  // structure replaced by the defaults.
  if (StartFiles.IniFile.empty()) StartFiles = DefaultStartFiles();
  if (StartParams.empty()) StartParams = DefaultStartParams();
  // The engine receives this window as its view while the control pointers are still unset, so its
  // constructor must not make a view request that touches a control.
  engine_ = std::make_unique<TBackupEngine>(*this, StartFiles, StartParams, this);
  // Set before the components are built and the events bound, so that start-up already reads the
  // caller's clock.
  if (StartClock) engine_->SetClock(StartClock);
  BuildComponents();
  // Nothing runs a backup before the window stands; the run's zipper reports
  // to the window's item meter.
  run_ = std::make_unique<TBackupRun>(*engine_, *this, this, AbMeter2);
  Form1 = this;
}

// The components went before (when destruction began); the engine and the
// run they used go now.
TForm1::~TForm1() {
  // The handler captured this window, while Application lives on; left in place, a later exception
  // would call into a destroyed object.
  Application->OnException = nullptr;
  // A window made later may have taken the pointer over, and that one must stay. After this body
  // the members go in reverse order of declaration, run_ before engine_, which suits the run's
  // reference to the engine.
  if (Form1 == this) Form1 = nullptr;
}

// Works in one pass between making the loader and Finish. Parents are created before the controls
// placed on them, the theme is applied when its components exist, and the events are bound last
// before loading ends.
void TForm1::BuildComponents() {
  TFormLoader load(this);
  SetName("Form1");
  SetCaption("MySQL - backup Kalmir05");
  SetClientWidth(599);
  SetClientHeight(466);
  Constraints()->SetMinWidth(99);
  Constraints()->SetMinHeight(46);
  SetColor(clBtnFace);
  Font()->SetName("Tahoma");
  // A negative height measures the characters without the internal leading: 11 pixels are about 8
  // points at 96 dpi (8 * 96 / 72 = 10.7).
  Font()->SetHeight(-11);
  // The captions are Czech in Windows-1250, and this charset selects the matching glyphs.
  Font()->SetCharset(EASTEUROPE_CHARSET);
  SetPosition(poScreenCenter);
  // The places below are plain pixels; scaling would resize them by the screen's font resolution.
  SetScaled(false);
  SetShowHint(false);

  suiThemeManager1 = load.Create<TsuiThemeManager>("suiThemeManager1");
  suiBuiltInFileTheme1 = load.Create<TsuiBuiltInFileTheme>("suiBuiltInFileTheme1");
  const ResourceEntry* skin = FindResourceEntry("MAIN_SKIN");
  // The exception leaves the constructor too, so no window comes into being, Form1 keeps its
  // former value and the engine made before is released with its unique_ptr.
  if (!skin) throw Exception("the main skin is not embedded");
  // The length is passed explicitly because the resource is binary data, and a zero byte would
  // otherwise end the string early.
  suiBuiltInFileTheme1->SetSkinData(AnsiString(reinterpret_cast<const char*>(skin->data), skin->size));

  suiForm1 = load.Create<TsuiForm>("suiForm1", this);
  Place(suiForm1, 0, 0, 599, 466);
  suiForm1->SetCaption("MySQL - backup Kalmir05");
  suiForm1->SetFileTheme(suiBuiltInFileTheme1);
  suiForm1->SetUIStyle(FromThemeFile);
  suiForm1->SetBorderColor(clBlack);
  suiForm1->SetBorderWidth(1);
  suiForm1->SetColor(clWhite);
  suiForm1->SetTitleBarDrawAppIcon(false);
  suiForm1->Font()->SetStyle(fsBold);
  // The form may have no title bar. Where there is one, its present buttons are cleared first so
  // that these three do not add to them.
  if (TsuiTitleBar* bar = suiForm1->TitleBar()) {
    bar->Buttons()->Clear();
    for (TsuiTitleBarBtnType type : {suiControlBox, suiClose, suiHelp}) bar->Buttons()->Add()->SetButtonType(type);
  }

  suiMessageDialog1 = load.Create<TsuiMessageDialog>("suiMessageDialog1");
  suiMessageDialog1->SetCaption("MySQL - backup");
  suiMessageDialog1->SetPosition(poMainFormCenter);
  DressDialogFonts(suiMessageDialog1);
  // With a count of 1 the dialog offers just "OK". The second and third button keep their captions
  // and results ready for a larger count, and both of them return mrCancel.
  suiMessageDialog1->SetButtonCount(1);
  suiMessageDialog1->SetButtonCaption(1, "OK");
  suiMessageDialog1->SetButtonModalResult(1, mrOk);
  suiMessageDialog1->SetButtonCaption(2, "storno");
  suiMessageDialog1->SetButtonModalResult(2, mrCancel);
  suiMessageDialog1->SetButtonCaption(3, "Cancel");
  suiMessageDialog1->SetButtonModalResult(3, mrCancel);
  suiMessageDialog1->SetIconType(TsuiIconType::suiInformation);
  suiMessageDialog1->SetText(kConnectFailedMessage);

  DataSource1 = load.Create<TDataSource>("DataSource1");
  // The query belongs to the engine and is only pointed to here, so the engine has to outlive this
  // component.
  DataSource1->SetDataSet(&engine_->Query());

  suiCheckListBox1 = load.Create<TsuiCheckListBox>("suiCheckListBox1", suiForm1);
  // The places tile the 599 by 466 client area below the first 30 pixels: the top band covers 30
  // to 85, the list and the protocol panel 85 to 425, the bottom band 425 to 466. Across, the
  // list's 291 and the panel's 308 make 599. Changing one size means changing its neighbours.
  Place(suiCheckListBox1, 0, 85, 291, 340);
  suiCheckListBox1->SetAlign(alLeft);
  suiCheckListBox1->SetItemHeight(13);
  suiCheckListBox1->SetBorderColor(kBorderGreen);
  suiCheckListBox1->SetHint("pravý klik - nabídka");

  suiImagePanel1 = MakeBand(load, "suiImagePanel1", suiForm1, Bounds(0, 30, 599, 55), alTop);
  suiImagePanel2 = MakeBand(load, "suiImagePanel2", suiForm1, Bounds(0, 425, 599, 41), alBottom);

  suiPopupMenu1 = load.Create<TsuiPopupMenu>("suiPopupMenu1");
  vechnytabulky1 = MakeItem(load, suiPopupMenu1, "vechnytabulky1", "všechny tabulky");
  dntabulky1 = MakeItem(load, suiPopupMenu1, "dntabulky1", "žádné tabulky");
  Maskaproignorovat1 = MakeItem(load, suiPopupMenu1, "Maskaproignorovat1", "maska pro ignorovat");
  N1 = MakeItem(load, suiPopupMenu1, "N1", "-");
  obnovit1 = MakeItem(load, suiPopupMenu1, "obnovit1", "znovu načíst");
  suiCheckListBox1->SetPopupMenu(suiPopupMenu1);

  struct ButtonData {
    // A reference to the window's own member, so that storing the created button through it in the
    // loop fills suiButton1 to suiButton3.
    TsuiButton*& field;
    const char* name;
    int left;
    const char* caption;
    const char* hint;
  };
  for (const ButtonData& b : {ButtonData{suiButton1, "suiButton1", 345, "konec", ""},
                              ButtonData{suiButton2, "suiButton2", 260, "zálohovat", "Spustí zálohování podle výběru"},
                              ButtonData{suiButton3, "suiButton3", 175, "uložit", "Uloží soubor protokolu"}}) {
    b.field = load.Create<TsuiButton>(b.name, suiImagePanel2);
    // The left edges lie 85 apart and the buttons are 80 wide, which leaves gaps of 5; the
    // rightmost ends at 345 + 80 = 425, just before AbMeter2 at 432.
    Place(b.field, b.left, 5, 80, 27);
    b.field->SetAnchors(akTop | akRight);
    b.field->SetCaption(b.caption);
    b.field->SetHint(b.hint);
  }

  suiImagePanel3 = MakeBand(load, "suiImagePanel3", suiForm1, Bounds(291, 85, 308, 340), alClient);
  suiMemo1 = load.Create<TsuiMemo>("suiMemo1", suiImagePanel3);
  suiMemo1->SetAlign(alClient);
  suiMemo1->SetReadOnly(true);
  suiMemo1->SetScrollBars(ssVertical);  // a longer protocol line wraps
  suiMemo1->SetBorderColor(kBorderGreen);
  suiMemo1->SetHint("Protokol zálohy");

  Label5 = MakeLabel(load, "Label5", suiImagePanel1, 5, 7, "Pracovní složka", true, true);

  // Needs suiImagePanel1, the parent of the folder edits and the time edit, and has to run before
  // Finish, because the form storage it creates takes part in the end of loading.
  BuildUtilComponents(load);
  AbMeter2 = load.Create<TAbMeter>("AbMeter2", suiImagePanel2);
  Place(AbMeter2, 432, 15, 159, 16);
  AbMeter2->SetAnchors(akTop | akRight);
  AbMeter2->SetUsedColor(clNavy);
  AbMeter2->SetUnusedColor(clBtnFace);
  AbMeter2->SetVisible(false);
  // These two captions stand above the bottom band's meters, Label6 over abmeter1 and Label7 over
  // AbMeter2, and start empty and hidden like them.
  Label6 = MakeLabel(load, "Label6", suiImagePanel2, 10, 0, "", false, false);
  Label7 = MakeLabel(load, "Label7", suiImagePanel2, 430, 0, "", false, false);

  ZIDIzizid1 = load.Create<TZIDIzizid>("ZIDIzizid1");
  ZIDIzizid1->SetCacheSize(kBurnerCacheBytes);
  ZIDIzizid1->SetUnderrunProtection(true);
  ZIDIzizid1->SetReadSpeed(0);
  ZIDIzizid1->SetWriteSpeed(0);
  ZIDIzizid1->SetFinalizeDisc(false);
  ZIDIzizid1->SetTestWrite(false);
  ZIDIzizid1->SetWritePostGap(true);

  suiPopupMenu2 = load.Create<TsuiPopupMenu>("suiPopupMenu2");
  ZobrazitVorbex051 = MakeItem(load, suiPopupMenu2, "ZobrazitVorbex051", "Zobrazit Vorbex05");
  N2 = MakeItem(load, suiPopupMenu2, "N2", "-");
  Konecprogramu1 = MakeItem(load, suiPopupMenu2, "Konecprogramu1", "Konec programu");

  CHTrayIcon1 = load.Create<TUtlTrayIcon>("CHTrayIcon1");
  CHTrayIcon1->Icon()->LoadFromResourceName(0, "TRAYICON");
  CHTrayIcon1->SetHint("Vorbex05");
  CHTrayIcon1->SetShowHint(true);
  CHTrayIcon1->SetPopupMenu(suiPopupMenu2);
  CHTrayIcon1->Action()->SetPopup(paRightDown);
  CHTrayIcon1->Action()->SetRestore(paLeftDblClick);
  CHTrayIcon1->Blink()->SetInterval(1000);
  CHTrayIcon1->SetShowIcon(tyAllways);
  CHTrayIcon1->SetShowTaskEntry(tyOnRestore);
  CHTrayIcon1->SetMode(trmIcon);

  Timer1 = load.Create<TTimer>("Timer1");
  // A timer starts out enabled, so it is switched off before anything else; the engine starts it
  // through the view's SetTimerEnabled.
  Timer1->SetEnabled(false);
  Timer1->SetInterval(kTrayDelayMs);
  Timer2 = load.Create<TTimer>("Timer2");
  Timer2->SetEnabled(false);
  Timer2->SetInterval(kSchedulerTickMs);

  Label8 = MakeLabel(load, "Label8", suiImagePanel1, 422, 7, "Poslední záloha:", true, false);
  Label8->SetAnchors(akTop | akRight);
  Label9 = MakeLabel(load, "Label9", suiImagePanel1, 422, 32, "Další záloha:", true, false);
  Label9->SetAnchors(akTop | akRight);
  Label10 = MakeLabel(load, "Label10", suiImagePanel1, 522, 7, "", false, false);
  // Must precede the width, or the label would shrink to its empty caption. The fixed box ends at
  // 522 + 71 = 593, so right-justified text lines up with the time edit below, which ends at 592.
  Label10->SetAutoSize(false);
  Label10->SetWidth(71);
  Label10->SetAlignment(taRightJustify);
  Label10->SetAnchors(akTop | akRight);

  Label11 = MakeLabel(load, "Label11", suiImagePanel1, 485, 32, "", false, true);
  // The place and width given here are provisional: FitScheduleRow sets both anew from the
  // measured day names when the schedule is shown.
  Label11->SetAutoSize(false);
  Label11->SetWidth(21);
  Label11->SetAlignment(taRightJustify);
  Label1 = MakeLabel(load, "Label1", suiImagePanel1, 5, 32, "Složka ZIP zálohy", true, true);

  abmeter1 = load.Create<TsuiProgressBar>("abmeter1", suiImagePanel2);
  Place(abmeter1, 10, 15, 159, 16);
  abmeter1->SetMin(0);
  abmeter1->SetMax(100);
  abmeter1->SetShowCaption(false);
  abmeter1->SetBorderColor(kBorderGreen);
  abmeter1->SetColor(clWhite);
  abmeter1->SetVisible(false);

  suiInputDialog1 = load.Create<TsuiInputDialog>("suiInputDialog1");
  suiInputDialog1->SetCaption("suiDialog");
  suiInputDialog1->SetPromptText("Prompt text:");
  suiInputDialog1->SetButtonOKCaption("OK");
  suiInputDialog1->SetButtonCancelCaption("Cancel");
  suiInputDialog1->SetPosition(poScreenCenter);
  DressDialogFonts(suiInputDialog1);

  // The list first: the manager hands style and skin to the listed
  // components when either is set, not when the list changes.
  TStringList themed;
  for (const char* name : {"suiForm1", "suiCheckListBox1", "suiButton1", "suiButton2", "suiButton3", "abmeter1",
                           "suiMemo1", "suiMessageDialog1", "suiPopupMenu1", "suiPopupMenu2", "suiInputDialog1"})
    themed.Add(name);
  suiThemeManager1->SetCompList(&themed);
  suiThemeManager1->SetFileTheme(suiBuiltInFileTheme1);
  suiThemeManager1->SetUIStyle(FromThemeFile);
  // The menus' own colours and measures go over what the skin gave them.
  DressMenu(suiPopupMenu1);
  DressMenu(suiPopupMenu2);

  // The form storage takes over the window's show, close-query and destroy
  // events when loading ends, so the window's own handlers are bound first.
  BindEvents();
  // Comes after BindEvents because showing a form fires its OnShow.
  SetVisible(true);
  load.Finish();
  // Labels that size to their captions do so once loading has ended.
  for (TLabel* label : {Label5, Label1, Label6, Label7, Label8, Label9}) label->SetAutoSize(true);
}

// Runs while run_ is still null. Handlers for the engine capture the engine object itself, which
// exists already; those for the run capture the window and look run_ up when they fire.
void TForm1::BindEvents() {
  TBackupEngine& e = *engine_;
  OnCreate = [this](TObject*) { FormCreate(); };
  OnShow = [this](TObject*) { FormShow(); };
  OnClose = [&e](TObject*, TCloseAction& action) {
    // caNone cancels the closing, so a false from the engine keeps the window open.
    if (!e.FormClose()) action = caNone;
  };
  suiForm1->SetOnTitleBarHelpBtnClick([&e](TObject*, int) { e.suiForm1TitleBarHelpBtnClick(); });
  suiCheckListBox1->OnClickCheck = [&e](TObject*) { e.suiCheckListBox1ClickCheck(); };
  obnovit1->OnClick = [&e](TObject*) { e.obnovit1Click(); };
  vechnytabulky1->OnClick = [&e](TObject*) { e.vechnytabulky1Click(); };
  dntabulky1->OnClick = [&e](TObject*) { e.dntabulky1Click(); };
  Maskaproignorovat1->OnClick = [&e](TObject*) { e.Maskaproignorovat1Click(); };
  suiButton1->OnClick = [&e](TObject*) { e.suiButton1Click(); };
  suiButton2->OnClick = [this](TObject*) { run_->suiButton2Click(); };
  ZobrazitVorbex051->OnClick = [&e](TObject*) { e.ZobrazitVorbex051Click(); };
  Konecprogramu1->OnClick = [&e](TObject*) { e.Konecprogramu1Click(); };
  Timer1->OnTimer = [&e](TObject*) { e.Timer1Timer(); };
  Timer2->OnTimer = [&e](TObject*) { e.Timer2Timer(); };
  // The time edit's events are bound in the file that knows its class; the edit must have been
  // created by BuildUtilComponents before.
  BindUtilEvents();
  e.OnAllDatabasesBackup = [this] { run_->vsechno(); };
  // Lets the engine ask about the run's outcome without knowing the run's class, just as the line
  // above lets it start one.
  e.LastRunRefused = [this] { return run_->Refused(); };
  Application->OnException = [this](TObject*, const Exception& ex) { ReportException(ex); };
}

// An error that leaves start-up is reported; the window opens with what was
// set up so far.
void TForm1::FormCreate() {
  try {
    engine_->FormCreate();
  } catch (const Exception& e) {
    // Goes through Application to the OnException bound above and so to ReportException, which
    // notes the error and may itself ask the program to end.
    Application->HandleException(this, e);
  }
  // Copied after the catch, so a request made by the error report counts as well. A request that
  // comes later, such as from the tray menu, leaves this value unchanged and is not taken for a
  // refused start.
  startupRefused_ = terminateAsked_;
}

void TForm1::FormShow() {
  // Replaces the system colour given when the meter was built with one from the skin, before the
  // engine's own show handler runs.
  AbMeter2->SetUnusedColor(suiBuiltInFileTheme1->GetColor(2));
  engine_->FormShow();
}

void TForm1::ReportException(const Exception& e) {
  // Noted before the message box, which can wait for an answer, so the failure is already on
  // record if the program is stopped meanwhile.
  errorReported_ = true;
  Application->MessageBox(e.Message(), Application->Title(), MB_OK | MB_ICONSTOP);
  // Both conditions are needed: with a display the user can close the window, and a scheduled
  // program without one has to stay alive for its next run.
  if (!DisplayPresent() && engine_->State().OneShotMode) TerminateApplication();
}
