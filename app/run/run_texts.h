// The texts and file names of the backup run, kept verbatim in one place
// (Czech, compiled to Windows-1250).
#pragma once

inline constexpr const char* kChooseFoldersMessage = "Vyberte složky pro zálohování!";
// Followed by the settings key of the folder.
inline constexpr const char* kUnreadableFolderMessage =
    "Název složky v nastavení obsahuje znak, který program neumí přečíst. Vyberte složku znovu: ";
inline constexpr const char* kDoubtfulFolderMessage =
    "Složka v nastavení neexistuje a kódování souboru nastavení nelze u jejího názvu určit jistě, "
    "složka se proto nevytvoří. Vyberte složku znovu: ";
inline constexpr const char* kBackupDoneMessage = "Záloha databáze vytvořena!";
inline constexpr const char* kDumpingLine = "Zálohování...";
inline constexpr const char* kPrunedSuffix = " - výmaz souborů";
inline constexpr const char* kDoneSuffix = " - hotovo - ";
inline constexpr const char* kRowsSuffix = " vět";
inline constexpr const char* kCountErrorSuffix = " - hotovo - ERROR";
// Every protocol line of a failure holds this word.
inline constexpr const char* kFailureMark = "CHYBA";
inline constexpr const char* kDumpFailedSuffix = " - CHYBA: mysqldump skončil s kódem ";
inline constexpr const char* kDumpIdleInfix = " - CHYBA: mysqldump nic nezapsal ";
inline constexpr const char* kDumpIdleSuffix = " s, ukončen (server neodpovídá)";
// Between them the state the server gives the dump's session.
inline constexpr const char* kDumpWaitsInfix = " - mysqldump čeká na zámek tabulky (server: ";
inline constexpr const char* kDumpWaitsSuffix = "), záloha čeká dál";
inline constexpr const char* kNotArchivedSuffix = " - CHYBA: nezabaleno, soubor zůstává v pracovní složce";
inline constexpr const char* kTableMissingSuffix =
    " - CHYBA: tabulka nenalezena (zmizela, nebo její jméno nemá tvar ve Windows-1250)";
inline constexpr const char* kFailedSuffix = " - CHYBA: ";
// Around the table's exact name: the protocol's upper-cased name cannot tell case twins apart.
inline constexpr const char* kChoiceUnclearPrefix = "nejasná volba tabulky ";
inline constexpr const char* kChoiceUnclearSuffix =
    " (uložena společně s tabulkou, jejíž jméno se liší jen velikostí písmen); zaškrtněte ji a uložte znovu";
inline constexpr const char* kSavedAsInfix = " - uloženo jako ";
inline constexpr const char* kDatabaseListFailedLine = "CHYBA: seznam databází nelze načíst: ";
inline constexpr const char* kStoppedLine = "CHYBA: záloha přerušena";
inline constexpr const char* kStoppedText = "záloha přerušena";
inline constexpr const char* kStoppedBeforeRunLine =
    "CHYBA: záloha přerušena před svým začátkem, nebyla zálohována žádná tabulka";
inline constexpr const char* kNotDumpedStoppedText = "nezálohováno, záloha přerušena";
inline constexpr const char* kNothingBackedUpLine = "CHYBA: nebyla zálohována žádná tabulka (žádná zaškrtnutá tabulka)";
inline constexpr const char* kAllDatabasesScheduledLine =
    "CHYBA: nebyla zálohována žádná tabulka (/B:* zálohuje všechny databáze jen jednorázově, s /A: bez času)";
inline constexpr const char* kStagingNotSweptText = "rozpracovanou složku přerušeného běhu nelze odstranit";
inline constexpr const char* kPartsIncompleteText = "tabulka nezálohována celá, její části se nezabalí";
inline constexpr const char* kPartsDroppedText = "jiná část tabulky se nezabalila";
// Paged mode, a shared ZIP folder: then the other parts' source.
inline constexpr const char* kOtherSourcePartsText =
    "ZIP složka drží části tabulky stejného jména z jiného zdroje, obnova by tyto zálohy zaměnila a tato se nezabalí (";
// Paged mode: a table without a whole-number column "id" goes whole into part 1.
inline constexpr const char* kNotPagedSuffix = " - nemá celočíselný sloupec id, zálohována celá v jedné části";
// Then the earlier bound, " -> ", the new one and ")".
inline constexpr const char* kPartBoundNotRisingText = "hranice další části neroste, tabulka se nezabalí (";
inline constexpr const char* kViewNotPagedSuffix = " - pohled: zálohována jeho definice, celá v jedné části";
// Followed by the parts' rows, kPartRowsInfix and the table's.
inline constexpr const char* kPartRowsText = "části mají ";
inline constexpr const char* kPartRowsInfix = " vět, tabulka ";
inline constexpr const char* kPartRowsSuffix = " vět; části se nezabalí";
inline constexpr const char* kEarlierScratchSweptSuffix = " - odpadní soubor dřívějšího běhu přesunut do koše";
inline constexpr const char* kEarlierScratchStaysText = " - odpadní soubor dřívějšího běhu zůstává, nelze přesunout do koše: ";
inline constexpr const char* kPartBoundText = "hodnota sloupce id není celé číslo: ";
inline constexpr const char* kPartRowsUnknownText = "počet vět části nelze zjistit; části se nezabalí";
inline constexpr const char* kStalePartTrashedSuffix = " - část z dřívějšího běhu dnes přesunuta do koše";
inline constexpr const char* kDatabaseFolderDroppedText =
    "záloha přerušena, složka databáze nevznikla, další spuštění ji zálohuje znovu";
// The last line of a database's protocol in the all-databases backup.
inline constexpr const char* kDatabaseWholeLine = "databáze zálohována bez chyby";
inline constexpr const char* kDatabaseFailuresLine = "databáze zálohována s chybami: ";
inline constexpr const char* kEarlierArchiveKeptSuffix =
    " - tabulka dnes zálohována dřívějším během, jeho archiv zůstává ve složce";
inline constexpr const char* kEarlierArchiveLostText = "archiv dřívějšího běhu nelze ponechat: ";
inline constexpr const char* kIncompleteFolderStaysText = "neúplnou složku databáze nelze přesunout do koše: ";
inline constexpr const char* kProtocolNotSavedLine = "CHYBA: protokol nelze uložit: ";
inline constexpr const char* kNotTrashedText = "nelze přesunout do koše: ";
inline constexpr const char* kOldDumpTrashedSuffix = " - nezabalený soubor dřívějšího běhu přesunut do koše";
inline constexpr const char* kOldDumpStaysText = "starý soubor nelze přesunout do koše, zůstává a nezabalí se: ";
inline constexpr const char* kOldDumpOverwrittenText = "starý soubor nelze přesunout do koše, přepsán novou zálohou: ";
inline constexpr const char* kFolderBusyText = "složku právě zálohuje jiný běh programu (";
// Followed by the other backup's source and ")".
inline constexpr const char* kOtherSourceText =
    "složka už drží zálohu jiného zdroje, tato záloha by ji přepsala a neprovede se (";
// The date folder, this, the other backup's source, then the own folder, then its path.
inline constexpr const char* kOtherSourceInfix = " - drží zálohu ";
inline constexpr const char* kOwnFolderInfix = ", tato záloha se ukládá do složky ";
inline constexpr const char* kAllDatabasesSource = "všechny databáze, /B:*";
inline constexpr const char* kBatchFailedInfix = " - CHYBA: dávka skončila s kódem ";
inline constexpr const char* kBackupFailedMessage = "Záloha databáze skončila s chybami, viz CHYBA v protokolu!";

inline constexpr const char* kDumpExtension = ".zal";
inline constexpr const char* kArchiveExtension = ".zip";
inline constexpr const char* kProtocolFile = "_protokol.zal";
// The line after the protocol's head line that names the program by its ini file.
inline constexpr const char* kProgramLineStart = "program s nastavením ";
// Where the protocol of another program of the database, packed into the
// same folder earlier that day, starts inside this one's.
inline constexpr const char* kKeptProtocolLine = "----- dřívější protokol jiného programu téže databáze -----";
inline constexpr const char* kProtocolArchive = "_protokol.zip";
inline constexpr const char* kCommandFilePrefix = "backup";
inline constexpr const char* kBatchListFile = "povel.txt";
inline constexpr const char* kUploadBatch = "bck_uloz.bat";
inline constexpr const char* kUploadScript = "bck_ftp.txt";
inline constexpr const char* kDeleteBatch = "bck_smaz.bat";
inline constexpr const char* kDeleteScript = "smaz_ftp.txt";
inline constexpr const char* kDateFormat = "yyyymmdd";
