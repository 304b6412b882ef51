// What the server says a dump's session is doing (see dump_session.h).
#include "app/run/dump_session.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine/query_runs.h"
#include "app/engine/sql_names.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/dataset/connection.h"
#include "sql/dataset/query.h"

namespace {

// Short, as a server that does not answer holds up the dump's end meanwhile.
constexpr int kQuestionTimeoutS = 5;
// The established state in the kernel's socket tables.
constexpr const char* kEstablished = "01";

// The inodes of the process's sockets.
std::set<std::string> SocketInodes(int pid) {
  std::set<std::string> inodes;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return inodes;
  while (const dirent* entry = ::readdir(dir)) {
    char target[64];
    const ssize_t n = ::readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    const std::string link(target, static_cast<std::size_t>(n));
    if (link.rfind("socket:[", 0) == 0 && link.back() == ']') inodes.insert(link.substr(8, link.size() - 9));
  }
  ::closedir(dir);
  return inodes;
}

// The local ports of the process's established TCP connections among its sockets.
std::vector<int> LocalTcpPorts(int pid, const std::set<std::string>& inodes) {
  std::vector<int> ports;
  for (const char* table : {"tcp", "tcp6"}) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/net/" + table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
        continue;
      const std::size_t colon = local.rfind(':');
      if (state != kEstablished || !inodes.count(inode) || colon == std::string::npos) continue;
      ports.push_back(static_cast<int>(std::stoul(local.substr(colon + 1), nullptr, 16)));
    }
  }
  return ports;
}

bool WaitsForLock(const AnsiString& state) {
  const AnsiString lower = LowerCase(state);
  return lower.rfind("waiting for ", 0) == 0 && lower.find("lock") != AnsiString::npos;
}

}  // namespace

AnsiString DumpLockWait(const TZConnection& like, int pid, const AnsiString& table) {
  const std::set<std::string> inodes = pid > 0 ? SocketInodes(pid) : std::set<std::string>();
  if (inodes.empty()) return "";
  const std::vector<int> ports = LocalTcpPorts(pid, inodes);
  AnsiString sessions;
  for (int port : ports) sessions += AnsiString(sessions.empty() ? "" : " or ") + "HOST like '%:" + IntToStr(port) + "'";
  // Over a unix socket every session's HOST is "localhost": the dump's is
  // then a session of its login in its database whose statement names the
  // table. Another such session waiting for that table's lock tells the
  // same: the server answers, and the table is locked.
  if (ports.empty())
    sessions = "HOST = 'localhost' and DB = database() and "
               "USER = left(user(), char_length(user()) - char_length(substring_index(user(), '@', -1)) - 1)";
  const AnsiString named = SqlName(table);
  try {
    TZConnection ask(nullptr);
    ask.SetProtocol(like.Protocol());
    ask.SetHostName(like.HostName());
    ask.SetPort(like.Port());
    ask.SetUser(like.User());
    ask.SetPassword(like.Password());
    ask.SetDatabase(like.Database());
    ask.Properties()->Add("Codepage=cp1250");
    for (const char* limit : {"timeout=", "MYSQL_OPT_READ_TIMEOUT=", "MYSQL_OPT_WRITE_TIMEOUT="})
      ask.Properties()->Add(limit + IntToStr(kQuestionTimeoutS));
    ask.Connect();
    TZQuery query(nullptr);
    query.SetConnection(&ask);
    // The state, a line break and the statement.
    const std::vector<AnsiString> found = ColumnValues(
        query,
        "select concat(coalesce(STATE, ''), char(10), coalesce(INFO, '')) as S from information_schema.PROCESSLIST "
        "where ID <> connection_id() and (" + sessions + ")",
        "S");
    for (const AnsiString& session : found) {
      const std::size_t cut = session.find('\n');
      const AnsiString state = session.substr(0, cut);
      if (WaitsForLock(state) && (!ports.empty() || session.find(named, cut) != AnsiString::npos)) return state;
    }
    return "";
  } catch (const Exception&) {
    return "";
  }
}
