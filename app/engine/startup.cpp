// Start-up of the backup program: the switches, the two ini files and the
// developer mode become the connection settings and the run mode; then the
// connection, the table list and, with "/A:", the daily schedule.
#include "app/engine/backup_engine.h"
#include "app/engine/backup_texts.h"
#include "app/engine/backup_view.h"
#include "app/engine/query_runs.h"
#include "app/engine/sql_names.h"
#include "platform/rtl/files.h"
#include "platform/rtl/net_info.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"
#include "sql/dataset/connection.h"
#include "sql/dataset/query.h"
#include "sql/drivers/mysql/mysql_binding.h"
#include "sql/drivers/mysql/mysql_driver.h"

namespace {

constexpr const char* kLogOnSection = "LogOn";
constexpr const char* kLoopbackHost = "127.0.0.1";
constexpr int kDefaultPort = 3306;

}  // namespace

// The library of the connection's protocol ("mysql-4.1" below).
void StartLoadingClientLibrary() { PreloadClientLibrary(MySQL41ClientLoader()); }

TProgramFiles ProgramFilesOf(const AnsiString& programPath) {
  return {ExtractFilePath(programPath), programPath + ".ini"};
}

TBackupEngine::TBackupEngine(IBackupView& view, const TProgramFiles& files, TParamList params, TComponent* owner)
    : view_(view),
      files_(files),
      params_(std::move(params)),
      connection_(new TZConnection(owner)),
      query_(new TZQuery(owner)),
      settings_(files.IniFile),
      clock_(Now) {
  // With an owner these stay empty, as the owner frees both components and a second release here
  // would free them twice.
  if (!owner) {
    ownConnection_.reset(connection_);
    ownQuery_.reset(query_);
  }
  connection_->SetName("ZConnection1");
  query_->SetName("ZQuery1");
  RegisterMySQLDriver();
  connection_->SetProtocol("mysql-4.1");
  connection_->SetPort(kDefaultPort);
  connection_->SetDatabase(kDefaultDatabase);
  connection_->Properties()->Add("Codepage=cp1250");
  connection_->Properties()->Add("compress=yes");
  connection_->Properties()->Add("timeout=" + IntToStr(kConnectTimeoutS));
  connection_->Properties()->Add("MYSQL_OPT_READ_TIMEOUT=" + IntToStr(kReadWriteTimeoutS));
  connection_->Properties()->Add("MYSQL_OPT_WRITE_TIMEOUT=" + IntToStr(kReadWriteTimeoutS));
  query_->SetConnection(connection_);
}

TBackupEngine::~TBackupEngine() = default;

// Settings are laid over each other, so the order decides which wins: fixed defaults, the
// program's ini file, the second ini file, then "/B:". Developer mode skips both ini files but
// still obeys the switches. The connection is opened only after all of them, and the table list
// and the schedule need it open.
void TBackupEngine::FormCreate() {
  state_.AllDatabases = false;
  state_.ExtraDumpOptions.clear();
  if (!FileExists(files_.Dir + kDumpProgram)) {
    view_.ShowMessage(kNoDumpProgramMessage, TMessageIcon::Information);
    view_.TerminateApplication();
    return;
  }
  state_.DeveloperMode = FileExists(files_.Dir + kProjectFile);
  if (state_.DeveloperMode) {
    connection_->SetHostName(kLoopbackHost);
    connection_->SetUser(kDefaultUser);
    connection_->SetPassword(kDefaultPassword);
  }

  state_.DatabaseInEffect = kDefaultDatabase;
  state_.RowsPerPart = 0;
  if (TSwitch rows = FindSwitch(params_, "/M:", kTextValueChars); rows.found)
    state_.RowsPerPart = StrToInt(Trim(rows.value));  // a bad number ends start-up here
  connection_->SetDatabase(state_.DatabaseInEffect);

  TSwitch zip = FindSwitch(params_, "/Z:", kTextValueChars);
  // Zipping is on unless the value is exactly "NE" in any letter case; a missing switch or any
  // other value leaves it on.
  state_.ZipDumps = !(zip.found && UpperCase(zip.value) == "NE");

  if (!state_.DeveloperMode) {
    ReadLogOn(files_.IniFile, true);
    const AnsiString second =
        ExtractFilePath(ExcludeTrailingPathDelimiter(files_.Dir)) + kSecondIniFile;
    if (FileExists(second)) ReadLogOn(second, false);
  }

  if (TSwitch database = FindSwitch(params_, "/B:"); database.found) {
    state_.DatabaseInEffect = database.value;
    state_.AllDatabases = database.value == "*";
    // "*" names no database, so the connection keeps the one set before.
    if (!state_.AllDatabases) connection_->SetDatabase(database.value);
  }

  // ScheduledMode is still false on this way out, so FormClose does not turn the closing into a
  // minimise.
  if (!ConnectOrQuit()) return;
  if (!state_.AllDatabases) ListTables(state_.DatabaseInEffect);

  state_.ScheduledMode = false;
  state_.OneShotMode = false;
  state_.ExtraDumpOptions = FindSwitch(params_, "/Q:").found ? kQuickDumpOptions : "";
  // AllDatabases outlives start-up only with an "/A:" whose time is unreadable; StartSchedule
  // clears it for a readable one, and the branch without "/A:" clears it here.
  if (TSwitch time = FindSwitch(params_, "/A:", kTimeValueChars); time.found)
    StartSchedule(time);
  else
    state_.AllDatabases = false;
}

// The first file's defaults are fixed values, the second file's are what the
// connection holds at that moment, so a key missing there keeps the first's.
void TBackupEngine::ReadLogOn(const AnsiString& iniFile, bool programDefaults) {
  TIniFile ini(iniFile);
  // A file without the section changes nothing, not even back to the defaults.
  if (!ini.SectionExists(kLogOnSection)) return;
  auto text = [&](const char* key, const AnsiString& programDefault, const AnsiString& current) {
    return ini.ReadString(kLogOnSection, key, programDefaults ? programDefault : current);
  };
  const AnsiString localAddress = programDefaults ? IPAddressToStr(GetLocalIPAddress()) : "";
  connection_->SetHostName(text("IP", localAddress, connection_->HostName()));
  connection_->SetUser(text("User", kDefaultUser, connection_->User()));
  connection_->SetPassword(text("Password", kDefaultPassword, connection_->Password()));
  connection_->SetPort(
      ini.ReadInteger(kLogOnSection, "Sqlport", programDefaults ? kDefaultPort : connection_->Port()));
  connection_->SetDatabase(text("Database", state_.DatabaseInEffect, connection_->Database()));
  // Keeps the listed database in step with the connection; the next file and "/B:" build on it.
  state_.DatabaseInEffect = connection_->Database();
}

bool TBackupEngine::ConnectOrQuit() {
  try {
    connection_->Connect();
    return true;
  } catch (const Exception&) {
    view_.ShowMessage(kConnectFailedMessage, TMessageIcon::Information);
    view_.TerminateApplication();
    view_.CloseWindow();
    return false;
  }
}

void TBackupEngine::ListTables(const AnsiString& database) {
  // The server names the result column after the database, as in Tables_in_kalmir, so the name is
  // quoted in the statement but bare in the column.
  const std::vector<AnsiString> tables =
      ColumnValues(*query_, kShowTablesFrom + SqlName(database), kTablesColumnPrefix + database);
  // The old list is cleared only once the query has succeeded; an exception above leaves it
  // standing.
  view_.ClearTables();
  for (const AnsiString& table : tables) view_.AddTable(table);
}

void TBackupEngine::StartSchedule(const TSwitch& timeSwitch) {
  TDateTime backupTime = 0;
  if (TryStrToTime(timeSwitch.value, backupTime)) {
    state_.OneShotMode = false;
    state_.AllDatabasesScheduled = state_.AllDatabases;
    state_.AllDatabases = false;
  } else {
    state_.OneShotMode = true;
    // The present time of day makes the run due as soon as Timer2 ticks later that day.
    backupTime = TimeOfDay(CurrentTime());
  }
  view_.SetCloseButtonCaption(kMinimizeCaption);
  state_.ScheduledMode = true;
  state_.BackupTime = backupTime;
  state_.DayMask = "AAAAAAA";
  // Raises the change event, so rmTimeSpinEdit1Change sets BackupTime again, in whole seconds.
  view_.SetTimeEditValue(backupTime);

  // Days not given are padded with "N": "/D:ana" becomes "ANANNNN", Monday and Wednesday. The
  // value is cut to seven characters, so the padding length cannot go below zero. An empty "/D:"
  // means every day.
  if (TSwitch days = FindSwitch(params_, "/D:", kDayMaskChars); days.found)
    state_.DayMask = days.value.empty() ? AnsiString("AAAAAAA")
                                        : UpperCase(days.value) + AnsiString(7 - days.value.size(), 'N');
  // Zero matches no current date, so a run may still start today.
  state_.LastScheduledRunDay = 0;
  ShowNextBackupDay(DayOfTheWeek(CurrentTime()));
  view_.ShowScheduleControls();
  // Timer2 stays off here; Timer1Timer starts it once the window is minimised.
  view_.SetTimerEnabled(TFormTimer::Timer1, true);
  if (state_.AllDatabases) state_.RowsPerPart = 0;
}

void TBackupEngine::ShowNextBackupDay(int startDay) {
  for (int step = 0; step < 7; ++step) {
    // Wraps from Sunday to Monday: with startDay 6, step 2 gives (5 + 2) % 7 + 1 = 1. If no day is
    // marked, the loop ends and Label11 keeps its text.
    const int day = (startDay - 1 + step) % 7 + 1;
    if (!DayMarked(day)) continue;
    view_.SetLabelText(TFormLabel::Label11, kDayNames[day - 1]);
    return;
  }
}

// Asks the connection, as DatabaseInEffect may hold "*".
void TBackupEngine::obnovit1Click() { ListTables(connection_->Database()); }
