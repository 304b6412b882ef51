// Form placement and storage: default names, opening the ini file for one
// operation, the window's show/close/destroy chain, the placement keys, the
// stored properties and the size limits enforced through the window hook.
#include "util/components/form_storage.h"

#include <algorithm>
#include <mutex>

#include "platform/gui/application.h"
#include "platform/gui/colors.h"
#include "platform/gui/type_info.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"
#include "util/components/props_storage.h"
#include "util/routines/program_routines.h"
#include "util/routines/settings_strings.h"

namespace {
// The form event handlers pass storage errors here, so that a failed save or restore does not stop
// the form from showing, closing or being destroyed. Without an Application object the error is
// dropped.
void ReportException(TObject* sender, const Exception& e) {
  if (Application) Application->HandleException(sender, e);
}

}  // namespace

// Published so that form data can carry a storage and its settings.
void RegisterFormStorageClasses() {
  // Every TFormPlacement constructor calls this routine; the flag lets the registration run once,
  // also when several threads arrive together.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterProps<TWinMinMaxInfo>(
        "TWinMinMaxInfo",
        {IntProp("MaxPosLeft", &TWinMinMaxInfo::MaxPosLeft, &TWinMinMaxInfo::SetMaxPosLeft),
         IntProp("MaxPosTop", &TWinMinMaxInfo::MaxPosTop, &TWinMinMaxInfo::SetMaxPosTop),
         IntProp("MaxSizeHeight", &TWinMinMaxInfo::MaxSizeHeight, &TWinMinMaxInfo::SetMaxSizeHeight),
         IntProp("MaxSizeWidth", &TWinMinMaxInfo::MaxSizeWidth, &TWinMinMaxInfo::SetMaxSizeWidth),
         IntProp("MaxTrackHeight", &TWinMinMaxInfo::MaxTrackHeight, &TWinMinMaxInfo::SetMaxTrackHeight),
         IntProp("MaxTrackWidth", &TWinMinMaxInfo::MaxTrackWidth, &TWinMinMaxInfo::SetMaxTrackWidth),
         IntProp("MinTrackHeight", &TWinMinMaxInfo::MinTrackHeight, &TWinMinMaxInfo::SetMinTrackHeight),
         IntProp("MinTrackWidth", &TWinMinMaxInfo::MinTrackWidth, &TWinMinMaxInfo::SetMinTrackWidth)});
    // RegistryRoot's names stand in the same order as the kRoots table in OpenStorage; a new root
    // has to be added in both places.
    RegisterProps<TFormPlacement>(
        "TFormPlacement",
        {BoolProp("Active", &TFormPlacement::Active, &TFormPlacement::SetActive),
         StrProp<TFormPlacement>("IniFileName", &TFormPlacement::IniFileName, &TFormPlacement::SetIniFileName),
         StrProp<TFormPlacement>("IniSection", &TFormPlacement::IniSection, &TFormPlacement::SetIniSection),
         ObjectProp("MinMaxInfo", &TFormPlacement::MinMaxInfo),
         SetProp("Options", {"fpState", "fpPosition", "fpActiveControl"}, &TFormPlacement::Options,
                 &TFormPlacement::SetOptions),
         BoolProp("PreventResize", &TFormPlacement::PreventResize, &TFormPlacement::SetPreventResize),
         EnumProp("RegistryRoot",
                  {"prCurrentUser", "prLocalMachine", "prCurrentConfig", "prClassesRoot", "prUsers", "prDynData"},
                  &TFormPlacement::RegistryRoot, &TFormPlacement::SetRegistryRoot),
         BoolProp("UseRegistry", &TFormPlacement::UseRegistry, &TFormPlacement::SetUseRegistry),
         IntProp("Version", &TFormPlacement::Version, &TFormPlacement::SetVersion)});
    RegisterProps<TFormStorage>("TFormStorage", {ObjectProp("StoredProps", &TFormStorage::StoredProps),
                                                 ObjectProp("StoredValues", &TFormStorage::StoredValues)});
    RegisterClass<TFormPlacement>("TFormPlacement");
    RegisterClass<TFormStorage>("TFormStorage");
  });
}

namespace {

// True when the first and last characters are the same quote mark: 'abc' passes, while "abc' with
// unlike marks does not.
bool Quoted(const AnsiString& v) {
  return !v.empty() && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
}

// On a screen of 1920 by 1080 this gives "(1920x1080)", which is appended to a key so that each
// screen size keeps its own position.
AnsiString ScreenSizeSuffix() { return Format("(%dx%d)", {Screen->Width(), Screen->Height()}); }

// The four numbers of "MinMaxPos" or "NormPos"; false when the key is missing.
bool ReadFour(TPlacementStore* store, const AnsiString& section, const char* key, const int defaults[4], int out[4]) {
  // The key for the present screen size is tried first, then the plain key, which holds the
  // position saved last on any screen size.
  AnsiString text = StorageReadString(store, section, key + ScreenSizeSuffix(), "");
  if (text.empty()) text = StorageReadString(store, section, key, "");
  if (text.empty()) return false;
  const TCharSet delims = CharSetOf(" ,");
  // Numbers may be separated by commas or spaces. One that cannot be read takes its own default:
  // "10,20,x,40" gives 10, 20, defaults[2] and 40.
  for (int i = 0; i < 4; ++i) out[i] = StrToIntDef(DelimitedWord(i + 1, text, delims), defaults[i]);
  return true;
}

// Writes the value twice: under the key for this screen size, and under the plain key that
// ReadFour falls back to on a screen size not seen before.
void WriteSized(TPlacementStore* store, const AnsiString& section, const char* key, const AnsiString& value) {
  StorageWriteString(store, section, key + ScreenSizeSuffix(), value);
  StorageWriteString(store, section, key, value);
}
}  // namespace

// --- free routines ---------------------------------------------------------------------------

AnsiString DefaultIniFileName() { return ExtractFileName(ParamStr(0)) + ".ini"; }

// A program file named "app.bin" gets the key "Software\app", while DefaultIniFileName keeps the
// extension and gives "app.bin.ini".
AnsiString DefaultRegistryKey() { return "Software\\" + ChangeFileExt(ExtractFileName(ParamStr(0)), ""); }

// Derives a section name from where the component stands. A form uses its class name alone, so two
// forms of one class share a section unless IniSection is set.
AnsiString DefaultStorageSection(const TComponent* component) {
  if (!component) return "";
  // This test must come before the one for TControl, because a form is a control too and would
  // otherwise be named after its parent.
  if (dynamic_cast<const TCustomForm*>(component)) return component->ClassName();
  const AnsiString name = component->Name();
  if (auto* control = dynamic_cast<const TControl*>(component)) {
    // Climbs the parents to the nearest form: a control Edit1 on a panel of a TMainForm gives
    // "TMainFormEdit1", without the panel's name.
    for (TWinControl* p = control->Parent(); p; p = p->Parent())
      if (dynamic_cast<TCustomForm*>(p)) return p->ClassName() + name;
    if (control->Parent()) return control->Parent()->Name() + name;
    return name;
  }
  // A component that is not a control goes by its owner, with a dot between: "TMainForm.Timer1".
  // If the owner is no form, the bare name is used.
  if (auto* form = dynamic_cast<const TCustomForm*>(component->Owner()))
    return Format("%s.%s", {form->ClassName(), name});
  return name;
}

// The Storage routines accept a null store: a read then returns the default and a write does
// nothing.
AnsiString StorageReadString(TPlacementStore* store, const AnsiString& section, const AnsiString& ident,
                             const AnsiString& def) {
  return store ? store->ReadString(section, ident, def) : def;
}

void StorageWriteString(TPlacementStore* store, const AnsiString& section, const AnsiString& ident,
                        const AnsiString& value) {
  // A store that strips quotes on reading would take away quotes that belong to the value, so a
  // quoted value gets an extra pair: 'a' is written as "'a'".
  if (store) store->WriteString(section, ident, store->UnquotesValues() && Quoted(value) ? '"' + value + '"' : value);
}

int StorageReadInteger(TPlacementStore* store, const AnsiString& section, const AnsiString& ident, int def) {
  return store ? store->ReadInteger(section, ident, def) : def;
}

void StorageWriteInteger(TPlacementStore* store, const AnsiString& section, const AnsiString& ident, int value) {
  if (store) store->WriteInteger(section, ident, value);
}

// Writes what LoadWindowPlacement reads back; the key names and the order of the four numbers must
// stay the same in both.
void SaveWindowPlacement(TCustomForm* form, TPlacementStore* store, const AnsiString& section) {
  WINDOWPLACEMENT wp;
  GetWindowPlacement(form->Handle(), &wp);
  // For the main form the minimized state is taken from IsIconic, whatever show command the
  // placement record reports.
  if (Application->MainForm() == form && IsIconic(form->Handle())) wp.showCmd = SW_SHOWMINIMIZED;
  StorageWriteInteger(store, section, "Flags", int(wp.flags));
  StorageWriteInteger(store, section, "ShowCmd", int(wp.showCmd));
  StorageWriteInteger(store, section, "PixelsPerInch", Screen->PixelsPerInch());
  WriteSized(store, section, "MinMaxPos",
             Format("%d,%d,%d,%d", {wp.ptMinPosition.X, wp.ptMinPosition.Y, wp.ptMaxPosition.X, wp.ptMaxPosition.Y}));
  const RECT& r = wp.rcNormalPosition;
  WriteSized(store, section, "NormPos", Format("%d,%d,%d,%d", {r.Left, r.Top, r.Right, r.Bottom}));
}

// Applies the stored position first and the window state after it, each only when asked for.
// Values that are missing from the store keep what the window has now.
void LoadWindowPlacement(TCustomForm* form, TPlacementStore* store, const AnsiString& section, bool loadPosition,
                         bool loadState) {
  if (!loadPosition && !loadState) return;
  WINDOWPLACEMENT wp;
  GetWindowPlacement(form->Handle(), &wp);
  // SetWindowPlacement also carries out showCmd; with SW_HIDE a window that is still hidden is
  // placed without appearing early.
  if (!IsWindowVisible(form->Handle())) wp.showCmd = SW_HIDE;
  if (loadPosition) {
    wp.flags = UINT(StorageReadInteger(store, section, "Flags", int(wp.flags)));
    const int zero[4] = {0, 0, 0, 0};
    int mm[4];
    const bool hasMinMax = ReadFour(store, section, "MinMaxPos", zero, mm);
    if (hasMinMax) {
      wp.ptMinPosition = {mm[0], mm[1]};
      wp.ptMaxPosition = {mm[2], mm[3]};
    }
    // These stand in for single numbers of "NormPos" that cannot be read. When the whole key is
    // missing, the rectangle from GetWindowPlacement stays.
    const int bounds[4] = {form->Left(), form->Top(), form->Left() + form->Width(), form->Top() + form->Height()};
    int np[4];
    const bool hasNorm = ReadFour(store, section, "NormPos", bounds, np);
    if (hasNorm) wp.rcNormalPosition = {np[0], np[1], np[2], np[3]};
    const int ppi = StorageReadInteger(store, section, "PixelsPerInch", Screen->PixelsPerInch());
    // Coordinates saved at another pixel density do not fit this screen: a position stored at 96
    // is ignored at 120. A missing "PixelsPerInch" counts as the present density.
    if ((hasMinMax || hasNorm) && ppi == Screen->PixelsPerInch()) {
      RECT& r = wp.rcNormalPosition;
      // A form that cannot be sized takes only its place from the store. With a form of 300 by
      // 200, a stored 100,50,500,350 becomes 100,50,400,250.
      if (form->BorderStyle() != bsSizeable && form->BorderStyle() != bsSizeToolWin)
        r = {r.Left, r.Top, r.Left + form->Width(), r.Top + form->Height()};
      // A rectangle without width, as damaged numbers can give, is not applied.
      if (r.Right > r.Left) {
        // The stored place wins over centring on show.
        if (form->Position() == poScreenCenter || form->Position() == poDesktopCenter) form->SetPosition(poDesigned);
        SetWindowPlacement(form->Handle(), &wp);
      }
    }
  }
  if (loadState) {
    TWindowState state = wsNormal;
    const bool main = !Application->MainForm() || Application->MainForm() == form;
    // This is the state used when no known "ShowCmd" is stored: a main MDI form, or a normal main
    // form with default position, starts maximized, and others start normal.
    if (main && (form->FormStyle() == fsMDIForm || (form->FormStyle() == fsNormal && form->Position() == poDefault)))
      state = wsMaximized;
    // The default 0 for a missing key matches none of the cases, so the state chosen above stays.
    switch (StorageReadInteger(store, section, "ShowCmd", 0)) {
      case SW_SHOWNORMAL: case SW_SHOW: case SW_RESTORE: state = wsNormal; break;
      case SW_SHOWMINIMIZED: case SW_MINIMIZE: case SW_SHOWMINNOACTIVE: state = wsMinimized; break;
      case SW_SHOWMAXIMIZED: state = wsMaximized; break;
      default: break;
    }
    // The main form is minimized through a posted system command, which is handled only after the
    // current event, such as OnShow, has returned to the message loop.
    if (state == wsMinimized && main) {
      PostMessage(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
      return;
    }
    form->SetWindowState(state);
  }
  form->Update();
}

// --- TWinMinMaxInfo --------------------------------------------------------------------------

void TWinMinMaxInfo::Assign(const TPersistent* source) {
  auto* other = dynamic_cast<const TWinMinMaxInfo*>(source);
  // A source of another type is left to the base class.
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Only the limits are copied; placement_ stays, so this object goes on reporting to its own
  // TFormPlacement. All eight values change with a single MinMaxChanged.
  info_ = other->info_;
  if (placement_) placement_->MinMaxChanged();
}

// The setters' common path. An unchanged value returns early and so does not touch the window or
// the hook.
void TWinMinMaxInfo::Set(int& field, int value) {
  if (field == value) return;
  field = value;
  if (placement_) placement_->MinMaxChanged();
}

// Zero means that a limit is not set, here and in ApplyTo. With all eight at zero the form has no
// limits of its own.
bool TWinMinMaxInfo::Empty() const {
  return !MaxPosLeft() && !MaxPosTop() && !MaxSizeWidth() && !MaxSizeHeight() && !MaxTrackWidth() &&
         !MaxTrackHeight() && !MinTrackWidth() && !MinTrackHeight();
}

void TWinMinMaxInfo::ApplyTo(MINMAXINFO& info) const {
  // A limit of zero keeps the value already in the record: with MinTrackWidth 300 and
  // MinTrackHeight 0 only the smallest width changes.
  auto put = [](int& target, int value) {
    if (value) target = value;
  };
  put(info.ptMinTrackSize.X, MinTrackWidth());
  put(info.ptMinTrackSize.Y, MinTrackHeight());
  put(info.ptMaxTrackSize.X, MaxTrackWidth());
  put(info.ptMaxTrackSize.Y, MaxTrackHeight());
  put(info.ptMaxSize.X, MaxSizeWidth());
  put(info.ptMaxSize.Y, MaxSizeHeight());
  put(info.ptMaxPosition.X, MaxPosLeft());
  put(info.ptMaxPosition.Y, MaxPosTop());
}

// --- TFormPlacement --------------------------------------------------------------------------

TFormPlacement::TFormPlacement(TComponent* owner)
    : TComponent(owner), minMaxInfo_(std::make_unique<TWinMinMaxInfo>(this)) {
  // Registers the classes on first use, so a program that creates a storage in code need not call
  // it.
  RegisterFormStorageClasses();
  if (dynamic_cast<TCustomForm*>(owner)) options_ = fpState | fpPosition;
  // The hook has no owner, so the destructor has to free it.
  hook_ = new TUtlWindowHook(nullptr);
  // Runs after the window has handled the message; HandleHookedMessage relies on this, as it
  // corrects a Result that is already there.
  hook_->AfterMessage = [this](TObject*, TMessage& msg, bool&) { HandleHookedMessage(msg); };
}

TFormPlacement::~TFormPlacement() {
  CloseStorage();
  hook_->Free();
  // UpdateHookState tests hook_ for null, so a later call finds no freed hook.
  hook_ = nullptr;
  // The form's events hold lambdas that point to this object. The form gets its former handlers
  // back, or it would call into a destroyed storage.
  if (chained_)
    if (TCustomForm* form = Form()) {
      form->OnShow = saveShow_;
      form->OnCloseQuery = saveCloseQuery_;
      form->OnDestroy = saveDestroy_;
    }
}

AnsiString TFormPlacement::IniFileName() const {
  // In the designer the property shows just what was typed; the default appears only in the
  // running program, so it does not get into the form data. IniSection does the same.
  if (!iniFileName_.empty() || InState(csDesigning)) return iniFileName_;
  return useRegistry_ ? DefaultRegistryKey() : GetProgramDir() + DefaultIniFileName();
}

AnsiString TFormPlacement::IniSection() const {
  if (!iniSection_.empty() || InState(csDesigning)) return iniSection_;
  return DefaultStorageSection(Owner());
}

void TFormPlacement::SetPreventResize(bool value) {
  if (!Form() || value == preventResize_) return;
  preventResize_ = value;
  // Has an effect only when the value turns to false, since it returns at once while
  // preventResize_ is set.
  AdjustMaximizedPosition();
  ApplyPreventResize();
}

void TFormPlacement::OpenStorage(bool readOnly) {
  // An open store is kept as it is, which lets a save or restore use one store from start to end.
  if (store_) return;
  if (!useRegistry_) {
    store_ = std::make_unique<TPlacementIniStore>(IniFileName());
    return;
  }
  // Indexed by registryRoot_, so the order here must follow the values of that enumeration.
  static constexpr TRegistryRoot kRoots[] = {rkCurrentUser, rkLocalMachine, rkCurrentConfig,
                                             rkClassesRoot, rkUsers,        rkDynData};
  store_ = std::make_unique<TPlacementRegistryStore>(kRoots[registryRoot_], IniFileName(), readOnly);
}

// Runs f with the storage open: the one of a save or restore in progress,
// or one opened (and closed again, also on an exception) for this call.
template <class F>
auto TFormPlacement::WithStorage(bool readOnly, F f) {
  // Only the call that opened the store closes it. When SaveToStorage is running, an
  // IniWriteString inside it finds the store open, uses it and leaves it open.
  const bool own = !store_;
  OpenStorage(readOnly);
  // The result of f is complete before this destructor closes the store, so f must not return
  // anything that points into the store.
  struct Close {
    TFormPlacement* self;
    bool own;
    ~Close() {
      if (own) self->CloseStorage();
    }
  } close{this, own};
  return f(store_.get());
}

namespace {
// Upper case makes the maps ignore letter case: "Main" with "Width" and "MAIN" with "WIDTH" are
// the same entry.
std::pair<AnsiString, AnsiString> ValueKey(const AnsiString& section, const AnsiString& ident) {
  return {AnsiUpperCase(section), AnsiUpperCase(ident)};
}
}  // namespace

// Besides returning the value, each read updates two notes on it: inexact_ for text that could not
// be read exactly, and doubts_ for text whose encoding is uncertain. IniWriteString, InexactKeys
// and ReadingDoubt rely on them.
AnsiString TFormPlacement::IniReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) {
  return WithStorage(true, [&](TPlacementStore* s) {
    const AnsiString value = StorageReadString(s, section, ident, def);
    // A character that could not be read stands as "?".
    if (s && value.find('?') != AnsiString::npos && !s->ReadsExactly(section, ident))
      inexact_[ValueKey(section, ident)] = value;
    else
      inexact_.erase(ValueKey(section, ident));
    // Only a value outside ASCII reads otherwise in another encoding.
    const auto outside = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    // A value of plain ASCII keeps this default state and the store is not asked.
    TIniValueDoubt doubt;
    if (s && std::any_of(value.begin(), value.end(), outside)) doubt = s->DoubtOf(section, ident);
    if (!doubt.certain || doubt.other)
      doubts_[ValueKey(section, ident)] = {value, doubt};
    else
      doubts_.erase(ValueKey(section, ident));
    return value;
  });
}

const TIniValueDoubt* TFormPlacement::ReadingDoubt(const AnsiString& section, const AnsiString& ident,
                                                   const AnsiString& text) const {
  // The note counts only while text is still what was read; after an edit the answer is null. The
  // pointer leads into doubts_, so it should not be kept past the next read of the same value.
  const auto doubt = doubts_.find(ValueKey(section, ident));
  return doubt != doubts_.end() && doubt->second.first == text ? &doubt->second.second : nullptr;
}

// True only for the very text last read; a changed text is the user's own and no longer inexact.
bool TFormPlacement::ReadInexactly(const AnsiString& section, const AnsiString& ident, const AnsiString& text) const {
  const auto inexact = inexact_.find(ValueKey(section, ident));
  return inexact != inexact_.end() && inexact->second == text;
}

// The names come back in upper case, as ValueKey stored them, so whoever compares them must ignore
// letter case.
std::vector<AnsiString> TFormPlacement::InexactKeys(const AnsiString& section) const {
  std::vector<AnsiString> keys;
  for (const auto& [key, text] : inexact_)
    if (key.first == AnsiUpperCase(section)) keys.push_back(key.second);
  return keys;
}

void TFormPlacement::IniWriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
  // An inexact value that comes back unchanged is not written, because its "?" would replace the
  // characters that are still in the store. A changed value drops the note and is written as
  // usual.
  const auto inexact = inexact_.find(ValueKey(section, ident));
  if (inexact != inexact_.end()) {
    if (inexact->second == value) return;  // the stored text stays as it is
    inexact_.erase(inexact);
  }
  WithStorage(false, [&](TPlacementStore* s) { StorageWriteString(s, section, ident, value); });
}

AnsiString TFormPlacement::ReadString(const AnsiString& ident, const AnsiString& defaultValue) {
  return IniReadString(IniSection(), ident, defaultValue);
}

void TFormPlacement::WriteString(const AnsiString& ident, const AnsiString& value) {
  IniWriteString(IniSection(), ident, value);
}

int TFormPlacement::ReadInteger(const AnsiString& ident, int defaultValue) {
  // Numbers go straight to the store and leave no note in inexact_ or doubts_.
  return WithStorage(true, [&](TPlacementStore* s) { return StorageReadInteger(s, IniSection(), ident, defaultValue); });
}

void TFormPlacement::WriteInteger(const AnsiString& ident, int value) {
  WithStorage(false, [&](TPlacementStore* s) { StorageWriteInteger(s, IniSection(), ident, value); });
}

void TFormPlacement::RestoreFromStorage() {
  // A new showing needs a new save: FormDestroy saves only while this is false.
  saved_ = false;
  WithStorage(true, [&](TPlacementStore* s) {
    // Set on every way out, also for an outdated version or an exception; otherwise SaveToStorage
    // would refuse to write for as long as the storage is active.
    struct MarkRestored {
      bool& restored;
      ~MarkRestored() { restored = true; }
    } mark{restored_};
    // Data from an older form version is left alone: with version_ 2, a stored 1 is skipped, and
    // so is a missing key, which counts as 0.
    if (StorageReadInteger(s, IniSection(), "FormVersion", 0) < version_) return;
    RestorePlacement();
    // Set before the event as well, so that a handler of OnRestorePlacement may already save.
    restored_ = true;
    if (OnRestorePlacement) OnRestorePlacement(this);
    TCustomForm* form = Form();
    if ((options_ & fpActiveControl) && form) {
      // The control is stored by name. One that has since been removed, or cannot take the focus
      // now, leaves the active control as it is.
      TComponent* found = form->FindComponent(StorageReadString(s, IniSection(), "ActiveControl", ""));
      auto* control = dynamic_cast<TWinControl*>(found);
      if (control && control->CanFocus()) form->SetActiveControl(control);
    }
  });
  // Runs last, because the placement just loaded may carry a maximized position from another
  // screen.
  AdjustMaximizedPosition();
}

void TFormPlacement::SaveToStorage() {
  // A window that was never restored does not overwrite what is stored.
  if (!restored_ && active_) return;
  WithStorage(false, [&](TPlacementStore* s) {
    StorageWriteInteger(s, IniSection(), "FormVersion", version_);
    SavePlacement();
    if (OnSavePlacement) OnSavePlacement(this);
    // Reached only when everything was written. After an exception it stays false, and FormDestroy
    // tries once more.
    saved_ = true;
  });
}

// Uses store_ directly, so it must run inside WithStorage, as it does from SaveToStorage.
void TFormPlacement::SavePlacement() {
  TCustomForm* form = Form();
  if (!form) return;
  if (options_ & (fpState | fpPosition)) {
    SaveWindowPlacement(form, store_.get(), IniSection());
    // The value tells whether this save comes from FormDestroy, not whether the window can be
    // seen.
    store_->WriteBool(IniSection(), "Visible", destroying_);
  }
  // Without an active control the name stored earlier remains.
  if ((options_ & fpActiveControl) && form->ActiveControl())
    StorageWriteString(store_.get(), IniSection(), "ActiveControl", form->ActiveControl()->Name());
}

void TFormPlacement::RestorePlacement() {
  if (TCustomForm* form = Form())
    LoadWindowPlacement(form, store_.get(), IniSection(), options_ & fpPosition, options_ & fpState);
}

void TFormPlacement::Loaded() {
  // Has to be read before the inherited Loaded, which ends the loading state.
  const bool wasLoading = InState(csLoading);
  TComponent::Loaded();
  if (InState(csDesigning)) return;
  TCustomForm* form = Form();
  // Chained once: a second load must not make the storage its own handler.
  if (wasLoading && form && !chained_) {
    // The form's own handlers are kept first; the replacements below call them, and the destructor
    // puts them back.
    saveShow_ = form->OnShow;
    saveCloseQuery_ = form->OnCloseQuery;
    saveDestroy_ = form->OnDestroy;
    form->OnShow = [this](TObject* sender) { FormShow(sender); };
    form->OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    form->OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
    chained_ = true;
    // Remembers whether the form was designed with a maximize button, so that ApplyPreventResize
    // can give it back later.
    defaultMaximize_ = form->BorderIcons() & biMaximize;
    if (preventResize_) ApplyPreventResize();
  }
  UpdateHookState();
}

// Restores before the form's own OnShow handler, which therefore sees the restored window and runs
// even when restoring failed.
void TFormPlacement::FormShow(TObject* sender) {
  if (active_) {
    try {
      RestoreFromStorage();
    } catch (const Exception& e) {
      ReportException(this, e);
    }
  }
  if (saveShow_) saveShow_(sender);
}

void TFormPlacement::FormCloseQuery(TObject* sender, bool& canClose) {
  // The form's own handler is asked first, since it may refuse the close; nothing is saved then.
  if (saveCloseQuery_) saveCloseQuery_(sender, canClose);
  // Without a window there is no placement to read, and asking for the handle would create one.
  if (canClose && active_ && Form() && Form()->HandleAllocated()) {
    try {
      SaveToStorage();
    } catch (const Exception& e) {
      ReportException(this, e);
    }
  }
}

void TFormPlacement::FormDestroy(TObject* sender) {
  // Catches forms that are destroyed without a close query, or whose save failed there. After a
  // successful save nothing is written twice.
  if (active_ && !saved_) {
    destroying_ = true;
    try {
      SaveToStorage();
    } catch (const Exception& e) {
      ReportException(this, e);
    }
    destroying_ = false;
  }
  if (saveDestroy_) saveDestroy_(sender);
}

void TFormPlacement::MinMaxChanged() {
  AdjustMaximizedPosition();
  // While the form is loading, the limits arrive one by one; Loaded updates the hook once at the
  // end.
  if (!InState(csLoading)) UpdateHookState();
}

// A window without limits of its own keeps in its placement record, and so
// in the saved "MinMaxPos", the maximized position its border style gives
// (the border just outside the screen): one read from the file, written on
// another screen or for another border, would otherwise be saved on and on.
void TFormPlacement::AdjustMaximizedPosition() {
  TCustomForm* form = Form();
  // With limits or PreventResize the position is not touched here, and without a window there is
  // no record to correct.
  if (!form || !form->HandleAllocated() || InState(csLoading) || preventResize_ || !minMaxInfo_->Empty()) return;
  WINDOWPLACEMENT wp;
  if (!GetWindowPlacement(form->Handle(), &wp)) return;
  if (!IsWindowVisible(form->Handle())) wp.showCmd = SW_HIDE;  // writing the record must not show it
  wp.ptMaxPosition = {0, 0};
  // The position is minus the border's thickness: a frame of 4 by 4 pixels gives (-4, -4), which
  // puts the border just off the screen.
  const auto border = [&wp](int cx, int cy) { wp.ptMaxPosition = {-GetSystemMetrics(cx), -GetSystemMetrics(cy)}; };
  switch (form->BorderStyle()) {
    case bsNone: break;
    case bsSingle: case bsToolWindow: border(SM_CXBORDER, SM_CYBORDER); break;
    case bsSizeable: case bsSizeToolWin: border(SM_CXFRAME, SM_CYFRAME); break;
    case bsDialog: border(SM_CXDLGFRAME, SM_CYDLGFRAME); break;
  }
  SetWindowPlacement(form->Handle(), &wp);
}

void TFormPlacement::UpdateHookState() {
  if (!hook_) return;
  // The hook is active only while there are limits to enforce, so other forms do not pass their
  // messages through it.
  const bool wanted = (!minMaxInfo_->Empty() || preventResize_) && !InState(csDesigning) && Form();
  if (wanted) {
    hook_->SetWinControl(Form());
    hook_->SetActive(true);
  } else {
    hook_->SetActive(false);
  }
}

void TFormPlacement::ApplyPreventResize() {
  TCustomForm* form = Form();
  if (!form || InState(csDesigning)) return;
  // Notes the maximize button as it is now, before it is removed below, so that switching
  // PreventResize off restores that state.
  if (preventResize_) defaultMaximize_ = form->BorderIcons() & biMaximize;
  const bool wasActive = active_;
  // The form handlers test active_. If changing the border icons re-creates the window and raises
  // form events, nothing is saved or restored meanwhile.
  active_ = false;
  // Puts active_ back also when setting the icons raises.
  struct Restore {
    bool& active;
    bool value;
    ~Restore() { active = value; }
  } restore{active_, wasActive};
  // The button returns only if the form had one before and is not a dialog.
  if (preventResize_ || !defaultMaximize_ || form->BorderStyle() == bsDialog)
    form->SetBorderIcons(form->BorderIcons() & ~unsigned(biMaximize));
  else
    form->SetBorderIcons(form->BorderIcons() | biMaximize);
  if (!InState(csLoading)) UpdateHookState();
  // A shown window tells the window manager its new size limits at once.
  if (form->HandleAllocated())
    SetWindowPos(form->Handle(), 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TFormPlacement::HandleHookedMessage(TMessage& msg) {
  TCustomForm* form = Form();
  // PreventResize comes before MinMaxInfo: this branch returns in the end, so the separate limits
  // do not count while it is on.
  if (preventResize_ && form) {
    if (msg.Msg == WM_GETMINMAXINFO && form->HandleAllocated() && IsWindowVisible(form->Handle())) {
      auto* info = reinterpret_cast<MINMAXINFO*>(msg.LParam);
      // Smallest and largest size both become the present size, which leaves no room for resizing.
      // A hidden window is exempt, so its size can still be set before it is shown.
      info->ptMinTrackSize = info->ptMaxTrackSize = {form->Width(), form->Height()};
      msg.Result = 1;
    } else if (msg.Msg == WM_NCHITTEST && msg.Result >= HTLEFT && msg.Result <= HTBOTTOMRIGHT) {
      // The hit codes from HTLEFT to HTBOTTOMRIGHT are the sizing edges and corners. Reporting
      // HTNOWHERE instead keeps the mouse from starting a resize there.
      msg.Result = HTNOWHERE;
    }
    return;
  }
  if (msg.Msg != WM_GETMINMAXINFO) return;
  auto* info = reinterpret_cast<MINMAXINFO*>(msg.LParam);
  if (!minMaxInfo_->Empty())
    minMaxInfo_->ApplyTo(*info);
  else
    info->ptMaxPosition = {0, 0};
  // Marks the message as answered, so that the changed record is used.
  msg.Result = 1;
}

// --- TFormStorage ----------------------------------------------------------------------------

TFormStorage::TFormStorage(TComponent* owner)
    : TFormPlacement(owner),
      storedProps_(std::make_unique<TStringList>()),
      storedValues_(std::make_unique<TStoredValues>(this)) {}

TFormStorage::~TFormStorage() {
  storedProps_.reset();
  storedValues_.reset();
}

void TFormStorage::SetStoredProps(TStrings* value) {
  storedProps_->Assign(value);
  // FreeNotification makes each component report its destruction to Notification, even when it has
  // another owner. Entries without an object are passed over.
  for (int i = 0; i < storedProps_->Count(); ++i)
    if (auto* c = dynamic_cast<TComponent*>(storedProps_->Objects(i))) c->FreeNotification(this);
}

void TFormStorage::Loaded() {
  TFormPlacement::Loaded();
  if (!InState(csDesigning) && Owner()) {
    // The form data carries only names; this step finds their components under the owner. It must
    // come before the loop, which expects an object in every entry.
    ResolveStoredList(Owner(), storedProps_.get(), true);
    for (int i = 0; i < storedProps_->Count(); ++i)
      static_cast<TComponent*>(storedProps_->Objects(i))->FreeNotification(this);
  }
}

void TFormStorage::Notification(TComponent* component, TOperation operation) {
  TFormPlacement::Notification(component, operation);
  if (operation != opRemove || InState(csDestroying) || !storedProps_) return;
  // Goes backwards because Delete moves the later entries down, and one component can have several
  // stored properties.
  for (int i = storedProps_->Count() - 1; i >= 0; --i)
    if (storedProps_->Objects(i) == component) storedProps_->Delete(i);
}

// Called within SaveToStorage, so the store is already open and the writes for properties and
// values all share it.
void TFormStorage::SavePlacement() {
  TFormPlacement::SavePlacement();
  SaveProperties();
  storedValues_->WriteAll();
}

// Window first, then properties, then stored values. A property that fails does not keep the
// values from being read, since RestoreProperties lets no exception out.
void TFormStorage::RestorePlacement() {
  TFormPlacement::RestorePlacement();
  SetRestored();
  RestoreProperties();
  storedValues_->ReadAll();
}

void TFormStorage::SaveProperties() {
  TPropsStorage props;
  props.Section = IniSection();
  // Writing through IniWriteString, not straight to the store, protects values that were read
  // inexactly and have not been changed.
  props.OnWriteKeyValue = [this](const AnsiString& s, const AnsiString& k, const AnsiString& v) {
    IniWriteString(s, k, v);
  };
  props.OnEraseSection = [this](const AnsiString& s) {
    // A value not read exactly outlives the erase; the writes that follow
    // replace it only when it was changed.
    if (Store()) Store()->EraseSectionExcept(s, InexactKeys(s));
  };
  props.WriteStoredProps(Owner(), storedProps_.get());
}

void TFormStorage::RestoreProperties() {
  TPropsStorage props;
  props.Section = IniSection();
  // Reading through IniReadString records which values were inexact; SaveProperties needs these
  // notes when it erases and writes.
  props.OnReadKeyValue = [this](const AnsiString& s, const AnsiString& k, const AnsiString& d) {
    return IniReadString(s, k, d);
  };
  // Properties set before an exception keep their restored values.
  try {
    props.ReadStoredProps(Owner(), storedProps_.get());
  } catch (...) {
    // A property that cannot be restored keeps its designed value.
  }
}
