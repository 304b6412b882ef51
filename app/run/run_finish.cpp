// The second half of a backup run: the protocol file, the archives in either
// layout, removal of the archived dumps, the operator's batch transfer and
// the end of the run in each mode; also the run's protocol and status helpers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/engine/backup_engine.h"
#include "app/engine/backup_view.h"
#include "app/run/archive_reading.h"
#include "app/run/archive_staging.h"
#include "app/run/backup_run.h"
#include "app/run/date_folder_owner.h"
#include "app/run/dump_command.h"
#include "app/run/run_stop.h"
#include "app/run/run_texts.h"
#include "archive/ab_archive.h"
#include "archive/ab_exceptions.h"
#include "archive/ab_item.h"
#include "archive/ab_zip_archive.h"
#include "archive/ab_zip_compress.h"
#include "platform/rtl/files.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/process.h"
#include "platform/rtl/text.h"
#include "platform/rtl/trash.h"
#include "util/routines/file_finder.h"
#include "util/routines/program_routines.h"

namespace {

// How long the status line shows each new item name.
constexpr std::uint32_t kItemNameShowMs = 1000;
// How often a batch command's wait looks for a stop of the run.
constexpr std::uint32_t kBatchPollMs = 100;
// How long a stopped batch may take to end before it is killed.
constexpr std::uint32_t kBatchEndGraceMs = 1000;

// A dump's file name without its final ".zal": the archive's name before ".zip".
AnsiString WithoutDumpExtension(const AnsiString& name) {
  return name.substr(0, name.size() - std::strlen(kDumpExtension));
}

}  // namespace

// AbMeter2: the zipper's progress within the item being packed.
class TBackupRun::TItemMeter : public IAbProgressMeter {
public:
  explicit TItemMeter(IBackupView& view) : view_(view) {}
  void DoProgress(uint8_t progress) override { view_.SetMeter(TFormMeter::Item, 0, 100, progress); }
  void Reset() override { DoProgress(0); }

private:
  IBackupView& view_;
};

TBackupRun::TBackupRun(TBackupEngine& engine, IBackupView& view, TComponent* owner, IAbProgressMeter* itemMeter)
    : engine_(engine),
      view_(view),
      owner_(owner),
      ownItemMeter_(itemMeter ? nullptr : std::make_unique<TItemMeter>(view)),
      itemMeter_(itemMeter ? itemMeter : ownItemMeter_.get()),
      finder_(new TFindFile(owner)) {
  if (!owner) ownFinder_.reset(finder_);
  finder_->SetName("FindFile1");
  finder_->SetFilter("*");
  finder_->SetAttributes(ffDirectory);  // folders and plain files
  MakeZipper();
  SetStopFallback([this] { SaveStoppedProtocol(); });
}

// Every archive was closed or dropped by the run; nothing is left to save.
// The zipper goes before the item meter it reports to.
TBackupRun::~TBackupRun() { SetStopFallback({}); }

void TBackupRun::MakeZipper() {
  if (ownZipper_) ownZipper_.reset();
  else if (zipper_) zipper_->Free();
  zipper_ = new TAbZipper(owner_);
  if (!owner_) ownZipper_.reset(zipper_);
  zipper_->SetName("AbZipper1");
  zipper_->SetItemProgressMeter(itemMeter_);
  zipper_->SetAutoSave(true);
  zipper_->SetDOSMode(false);
  zipper_->SetTempDirectory(GetCachedTempDir());
  // The item's name shows on the status line (ShowItemName); a stop of the
  // run ends the packing of the item at once.
  zipper_->OnArchiveItemProgress = [this](TObject*, TAbArchiveItem* item, uint8_t, bool& abort) {
    if (ZipStopped()) {
      abort = true;
      return;
    }
    ShowItemName(item->GetFileName());
  };
  zipper_->OnProcessItemFailure = [this](TObject*, TAbArchiveItem*, TAbProcessType, TAbErrorClass, int32_t code) {
    if (!zipping_.empty()) unarchived_.emplace(zipping_, IntToStr(code));
  };
}

void TBackupRun::SaveProtocol() {
  AddLine(" ");
  WriteProtocolFile();
}

bool TBackupRun::WriteProtocolFile() {
  AnsiString error;
  {
    const auto hold = LockStopWatch();
    try {
      protocol_.SaveToFile(protocolFile_);
      return true;
    } catch (const Exception& e) {
      error = e.Message();
    }
  }
  if (protocolSaveFailed_) return false;
  protocolSaveFailed_ = true;
  AddStampedLine(kProtocolNotSavedLine + error);
  ++failures_;
  return false;
}

// The stop watch's fallback for a run blocked where it cannot see the stop:
// the protocol so far with the stop line. Runs on the watch's thread.
void TBackupRun::SaveStoppedProtocol() {
  if (!running_ || protocolFile_.empty()) return;
  const TDateTime now = engine_.CurrentTime();
  const AnsiString stamp = DateToStr(now) + " " + TimeToStr(now) + " ";
  if (!zipping_.empty())
    protocol_.Add(stamp + UpperCase(ExtractFileName(zipping_)) + kNotArchivedSuffix + " (" + kStoppedText + ")");
  protocol_.Add(stamp + kStoppedLine);
  try {
    protocol_.SaveToFile(protocolFile_);
  } catch (const Exception&) {
    // Nothing is left to tell it to: the program ends with code 1 either way.
  }
}

// The protocol goes after the run's archives (and again after its batch
// commands when they failed), so it holds each of their failures; once
// packed it leaves the work folder. One that cannot be packed stays there
// (false).
bool TBackupRun::PackProtocol(const AnsiString& folder) {
  if (!WriteProtocolFile()) return false;
  unarchived_.erase(protocolFile_);
  ZipOne(folder + PathDelim + kProtocolArchive, protocolFile_, {soStripPath, soReplace});
  EndStaging(folder);
  view_.SetLabelVisible(TFormLabel::Label6, false);
  const auto failed = unarchived_.find(protocolFile_);
  if (failed == unarchived_.end()) {
    DeleteFile(protocolFile_);
    return true;
  }
  AddStampedLine(UpperCase(kProtocolFile) + kNotArchivedSuffix + " (" + failed->second + ")");
  ++failures_;
  WriteProtocolFile();
  return false;
}

// Another program of this database (other tables ticked) may have packed its
// protocol into the folder earlier that day: its record, failures and all,
// goes on in the archive that replaces its own, as do those this program's
// earlier run kept there.
void TBackupRun::KeepEarlierProtocol(const AnsiString& archive) {
  const AnsiString kept = EarlierProtocolToKeep(archive, engine_.Files().IniFile);
  if (kept.empty()) return;
  TStringList lines;
  lines.SetText(kept);
  AddLine(" ");
  const auto hold = LockStopWatch();
  for (int i = 0; i < lines.Count(); ++i) protocol_.Add(lines[i]);
}

// A stop ends the packing, except of the protocol that records it.
bool TBackupRun::ZipStopped() const { return RunStopRequested() && !packingStopRecord_; }

// The protocol of a run the stop cut short after its archives were made
// (during the transfer): the archived one would end before the stop.
void TBackupRun::PackStopRecord(const AnsiString& folder) {
  packingStopRecord_ = true;
  PackProtocol(folder);
  packingStopRecord_ = false;
}

void TBackupRun::ShowZipStatus() {
  meterMaximum_ = meterPosition_ = 0;
  view_.SetMeter(TFormMeter::Archives, 0, 0, 0);
  view_.SetMeterVisible(TFormMeter::Archives, true);
  view_.SetMeterVisible(TFormMeter::Item, true);
  Pump();
  itemLabel_.clear();
  view_.SetLabelText(TFormLabel::Label7, "");
  view_.SetLabelText(TFormLabel::Label6, "");
  view_.SetLabelVisible(TFormLabel::Label7, true);
}

void TBackupRun::HideZipStatus(bool keepArchiveMeter) {
  view_.SetLabelVisible(TFormLabel::Label6, false);
  view_.SetLabelVisible(TFormLabel::Label7, false);
  if (!keepArchiveMeter) view_.SetMeterVisible(TFormMeter::Archives, false);
  view_.SetMeterVisible(TFormMeter::Item, false);
}

// One archive per dump this run made, named like the dump with ".zip"; a
// second run on the same day replaces the members it finds. The protocol
// follows them (PackProtocol).
void TBackupRun::ZipIntoFolder(const AnsiString& folder, int extraSteps) {
  CreateFolderChain(folder);
  Pump();
  std::vector<AnsiString> files;
  for (const AnsiString& file : Entries(WorkDir(), AnsiString("*") + kDumpExtension))
    if (ownDumps_.count(ExtractFileName(file))) files.push_back(file);
  SetArchiveMeter(static_cast<int>(files.size()) + 1 + extraSteps, 0);
  for (std::size_t r = 0; r < files.size(); ++r) {
    if (RunStopRequested()) {
      unarchived_.emplace(files[r], kStoppedText);
      continue;
    }
    ZipOne(folder + PathDelim + WithoutDumpExtension(ExtractFileName(files[r])) + kArchiveExtension, files[r],
           ArchiveStoreOptions(false));
    SetArchiveMeter(meterMaximum_, static_cast<int>(r));
    Pump();
  }
  EndStaging(folder);
  Pump();
}

// Paged dumps: one archive per part, named by the date and the part, directly
// in the ZIP folder; the members keep their folder path. A table's parts
// reach their names together, and only when every part was dumped and
// archived, so a restore never mixes the parts of two runs.
void TBackupRun::ZipPartsWithDatedNames() {
  for (const TPagedTable& table : pagedTables_) ZipTableParts(table);
  EndStaging(ZipDir());
}

void TBackupRun::ZipTableParts(const TPagedTable& table) {
  auto archiveOf = [&](const AnsiString& part) {
    return AddBackslash(ZipDir()) + Today() + "_" + WithoutDumpExtension(part) + kArchiveExtension;
  };
  // A program of another database sharing the ZIP folder archived a table
  // of this name, today or on an earlier day: its parts stay, and the
  // README's loop, which picks parts by table and takes the newest day that
  // has them, finds no other database's rows in place of this one's.
  const AnsiString other = table.Whole ? OtherSourceOfParts(table.Table) : AnsiString();
  const AnsiString notArchived = other.empty() ? AnsiString(kPartsIncompleteText) : kOtherSourcePartsText + other + ")";
  std::vector<AnsiString> staged;
  bool whole = table.Whole && other.empty();
  for (const AnsiString& part : table.Parts) {
    const AnsiString file = AddBackslash(WorkDir()) + part;
    if (!whole || RunStopRequested()) {
      unarchived_.emplace(file, RunStopRequested() ? kStoppedText : notArchived);
      whole = false;
      continue;
    }
    const AnsiString made = ZipStaged(archiveOf(part), file, ArchiveStoreOptions(true));
    whole = !made.empty();
    if (whole) staged.push_back(made);
    Pump();
    HideZipStatus(false);
  }
  std::set<AnsiString> kept;
  for (std::size_t i = 0; i < staged.size(); ++i) {
    AnsiString reason = kPartsDroppedText;
    if (whole && CommitStaged(staged[i], archiveOf(table.Parts[i]), reason)) {
      kept.insert(archiveOf(table.Parts[i]));
      continue;
    }
    whole = false;
    DropStaged(staged[i]);
    unarchived_.emplace(AddBackslash(WorkDir()) + table.Parts[i], reason);
  }
  if (whole) TrashStaleParts(table.Table, kept);
}

// Parts of the table that an earlier run of the day archived beyond this
// run's parts (the table had more rows then, or its part names took "~2"
// beside another table's) would bring old rows back in a restore: they go to
// the trash. A part is the table's when its dump says so.
void TBackupRun::TrashStaleParts(const AnsiString& table, const std::set<AnsiString>& kept) {
  for (const AnsiString& archive : PartsOf(table, Today())) {
    if (kept.count(archive)) continue;
    AnsiString reason;
    if (MoveToTrash(archive, reason))
      AddStampedLine(UpperCase(ExtractFileName(archive)) + kStalePartTrashedSuffix);
    else
      NoteFailure(ExtractFileName(archive), kNotTrashedText + reason);
  }
}

// The part archives in the ZIP folder whose dumps say they hold the table:
// of the day given (yyyymmdd), or of every day when it is empty.
std::vector<AnsiString> TBackupRun::PartsOf(const AnsiString& table, const AnsiString& day) {
  const AnsiString stem = "_" + SafeFileName(table);
  auto dated = [&](const AnsiString& name) {
    if (name.size() <= 8 + stem.size() || name.compare(8, stem.size(), stem) != 0) return false;
    if (!day.empty()) return name.compare(0, 8, day) == 0;
    return std::all_of(name.begin(), name.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
  };
  std::vector<AnsiString> parts;
  const AnsiString mask = (day.empty() ? AnsiString("*") : day) + stem + "*" + kArchiveExtension;
  for (const AnsiString& archive : Entries(ZipDir(), mask))
    if (dated(ExtractFileName(archive)) && DumpedTableOf(archive) == table) parts.push_back(archive);
  return parts;
}

// The source of the table's parts of any day when another database's dump holds them; empty when none does.
AnsiString TBackupRun::OtherSourceOfParts(const AnsiString& table) {
  for (const AnsiString& archive : PartsOf(table, "")) {
    const AnsiString other = OtherDumpSource(archive, Source());
    if (!other.empty()) return other;
  }
  return "";
}

// Date-folder layout: the archive is made staged and takes its name once whole.
void TBackupRun::ZipOne(const AnsiString& archive, const AnsiString& file, TAbStoreOptions options) {
  const AnsiString staged = ZipStaged(archive, file, options);
  if (staged.empty()) return;
  AnsiString reason;
  if (CommitStaged(staged, archive, reason)) return;
  DropStaged(staged);
  unarchived_.emplace(file, reason);
}

// Writes the archive of one dump in its staging folder; the staged name, or
// empty when it failed (the reason is in unarchived_). A save that fails
// drops the staged archive; the dump stays in the work folder either way.
AnsiString TBackupRun::ZipStaged(const AnsiString& archive, const AnsiString& file, TAbStoreOptions options) {
  AnsiString reason;
  const AnsiString staged = StageArchive(archive, reason);
  if (staged.empty()) {
    unarchived_.emplace(file, reason);
    return "";
  }
  SetZipping(file);
  view_.SetLabelText(TFormLabel::Label6, archive);
  view_.SetLabelVisible(TFormLabel::Label6, true);
  try {
    zipper_->SetFileName(staged);
    zipper_->SetStoreOptions(options);
    AddExactFile(file);
    zipper_->CloseArchive();
  } catch (const Exception& e) {
    MakeZipper();
    unarchived_.emplace(file, e.Message());
  }
  SetZipping("");
  deflater_.Drop(file);
  const auto failed = unarchived_.find(file);
  if (failed == unarchived_.end()) return staged;
  if (ZipStopped()) failed->second = kStoppedText;
  DropStaged(staged);
  return "";
}

void TBackupRun::SetZipping(const AnsiString& file) {
  const auto hold = LockStopWatch();
  zipping_ = file;
}

// The zipper's AddFiles reads its argument as a list of masks; a dump file
// name may hold ";", "*" or "\" and has case twins, so the one file goes in
// as an item of its own. Its name shows before it is packed (small items
// report no progress), and a stop during that pause packs nothing.
void TBackupRun::AddExactFile(const AnsiString& file) {
  TAbArchive* archive = zipper_->Archive();
  if (!archive) throw EAbNoArchive();
  ShowItemName(archive->FixName(file));
  if (ZipStopped()) throw EAbUserAbort();
  // A dump deflated beside its dump goes in as those data, once they are
  // done; a new archive starts from their file.
  const auto ahead = deflater_.Finished(file, [this] { Pump(); }, [this] { return ZipStopped(); });
  if (ZipStopped()) throw EAbUserAbort();
  auto* zip = dynamic_cast<TAbZipArchive*>(archive);
  if (ahead && zip) {
    zip->InsertHelper = [ahead = *ahead](TAbZipArchive* a, TAbZipItem* item, TStream* target) {
      CompressItemAhead(a, item, target, ahead);
    };
    zip->StartSaveFrom(ahead->DataFile, ahead->DataStart);
  }
  archive->Add(archive->CreateItem(file));
}

// Each new item name stays on the status line for a moment before packing
// goes on, so a person can read it; without a display nobody can.
void TBackupRun::ShowItemName(const AnsiString& name) {
  if (name == itemLabel_) return;
  itemLabel_ = name;
  view_.SetLabelText(TFormLabel::Label7, itemLabel_);
  if (view_.LabelsSeen() || pauseHeadless_) Delay(kItemNameShowMs);
}

// Dumps that could not be archived stay in the work folder; the protocol
// file names them.
void TBackupRun::ReportUnarchived() {
  if (unarchived_.empty()) return;
  for (const auto& [file, reason] : unarchived_) {
    AddStampedLine(UpperCase(ExtractFileName(file)) + kNotArchivedSuffix + " (" + reason + ")");
    ++failures_;
  }
  WriteProtocolFile();
}

// The upload command, then, with a "/P:" keep count k, one deletion command
// for each of the ten days from k + 1 to k + 10 days back. povel.txt always
// holds the commands run so far. A command that cannot start or ends with a
// code other than 0 is named in the protocol.
void TBackupRun::RunBatches(int keepEntries) {
  const AnsiString dir = engine_.Files().Dir;
  auto quoted = [](const AnsiString& piece) { return "\"" + piece + "\""; };
  TStringList commands;
  Pump();
  auto run = [&](const char* batch, const AnsiString& arguments) {
    if (RunStopRequested()) return;
    const AnsiString commandLine = quoted(dir + batch) + " " + arguments;
    commands.Add(commandLine);
    commands.SaveToFile(dir + kBatchListFile);
    // In a group of its own: a stop, and the end of the program, end the
    // batch with every command it started.
    TChildProcess child;
    if (child.Start(commandLine, TChildOutput::Discard, TChildGroup::Own)) {
      while (!child.WaitFor(kBatchPollMs)) {
        if (!RunStopRequested()) continue;
        child.End(kBatchEndGraceMs);
        break;
      }
    }
    if (child.ExitCode() != 0) {
      AddStampedLine(UpperCase(batch) + kBatchFailedInfix + IntToStr(child.ExitCode()));
      ++failures_;
    }
    SetArchiveMeter(meterMaximum_, meterPosition_ + 1);
    Pump();
  };
  run(kUploadBatch, quoted(view_.ZipFolder()) + " " + quoted(Today()) + " " + quoted(dir + kUploadScript));
  if (keepEntries > 0) {
    const TDateTime today = std::trunc(engine_.CurrentTime());
    for (int back = keepEntries + 1; back <= keepEntries + 10; ++back)
      run(kDeleteBatch, quoted(FormatDateTime(kDateFormat, today - back)) + " " + quoted(dir + kDeleteScript));
  }
  view_.SetMeterVisible(TFormMeter::Archives, false);
}

// Members deflated beside dumps that were not archived (a stopped run, a
// failed zipping) go with the run.
void TBackupRun::DropDeflated() {
  deflater_.DropAll();
  EndStaging(ZipDir());
}

void TBackupRun::EndRun() {
  DropDeflated();
  const TAppState& state = engine_.State();
  if (!state.ScheduledMode) {
    if (failures_ > 0)
      view_.ShowMessage(kBackupFailedMessage, TMessageIcon::Stop);
    else
      view_.ShowMessage(kBackupDoneMessage, TMessageIcon::Information);
    return;
  }
  if (state.OneShotMode) view_.TerminateApplication();
  const TDateTime now = engine_.CurrentTime();
  view_.SetLabelText(TFormLabel::Label10, FormatDateTime("ddd hh:nn:ss", now));
  view_.SetLabelText(TFormLabel::Label11, "");
  engine_.ShowNextBackupDay(DayOfTheWeek(now) % 7 + 1);
  TDateTime backupTime = 0;
  if (!TryStrToTime(FindSwitch(engine_.Params(), "/A:", kTimeValueChars).value, backupTime))
    backupTime = now - std::trunc(now);
  view_.SetTimeEditValue(backupTime);
}

void TBackupRun::ClearProtocol() {
  {
    const auto hold = LockStopWatch();
    protocol_.Clear();
    protocolFile_ = AddBackslash(WorkDir()) + kProtocolFile;
  }
  protocolSaveFailed_ = false;
  view_.ClearProtocol();
}

// A reason with line breaks (the zipper's, a server's) would split one
// protocol entry over several lines; each break becomes one blank.
void TBackupRun::AddLine(const AnsiString& line) {
  AnsiString joined;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n') continue;
    joined += line[i] == '\r' || line[i] == '\n' ? ' ' : line[i];
  }
  {
    const auto hold = LockStopWatch();
    protocol_.Add(joined);
  }
  view_.AddProtocolLine(joined);
}

void TBackupRun::AddStampedLine(const AnsiString& text) {
  const TDateTime now = engine_.CurrentTime();
  AddLine(DateToStr(now) + " " + TimeToStr(now) + " " + text);
}

AnsiString TBackupRun::Today() const { return FormatDateTime(kDateFormat, engine_.CurrentTime()); }
AnsiString TBackupRun::WorkDir() const { return view_.WorkFolder(); }
AnsiString TBackupRun::ZipDir() const { return view_.ZipFolder(); }
void TBackupRun::Pump() { view_.ProcessMessages(); }

void TBackupRun::SetArchiveMeter(int maximum, int position) {
  meterMaximum_ = maximum;
  meterPosition_ = position;
  view_.SetMeter(TFormMeter::Archives, 0, maximum, position);
}
