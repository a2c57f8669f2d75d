#include "pgscratch.h"

#include <errno.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace pgtest {

namespace {

std::string ServiceFileOf(const std::string& dir) { return dir + "/pg_service.conf"; }

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

int RunScript(const char* verb, const std::string& dir) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execl(VANTREL_PG_SCRIPT, VANTREL_PG_SCRIPT, verb, dir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child that stops the server when this program's end closes the pipe:
// also after a crash or a kill, so that no server outlives the tests.
void Guard(const std::string& dir) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // Not a child of this program (a test waiting for any child of its own
  // would wait for it): the middle process leaves it to init at once.
  pid_t pid = fork();
  if (pid == 0) {
    if (fork() != 0) _exit(0);
    close(fds[1]);
    setsid();  // a signal to the test's process group leaves the guard to do its work
    char c;
    while (read(fds[0], &c, 1) != 0) {
    }
    execl(VANTREL_PG_SCRIPT, VANTREL_PG_SCRIPT, "stop", dir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  close(fds[0]);  // the write end stays open, unseen by programs this one starts
}

bool Reachable() {
  const char* keys[] = {"service", "dbname", nullptr};
  const char* vals[] = {kService, "postgres", nullptr};
  return PQpingParams(keys, vals, 0) == PQPING_OK;
}

std::mutex mu;
int state = 0;  // 0 not tried, 1 ready, -1 failed
std::string reason;

}  // namespace

bool Ready(std::string* why) {
  std::lock_guard<std::mutex> lock(mu);
  if (state == 0) {
    std::string shared = VANTREL_PG_SCRATCH;
    if (Exists(ServiceFileOf(shared))) {
      setenv("PGSERVICEFILE", ServiceFileOf(shared).c_str(), 1);
      state = Reachable() ? 1 : 0;
    }
    if (state == 0) {
      char tmpl[] = "/tmp/vtpg.XXXXXX";
      std::string dir = mkdtemp(tmpl) ? tmpl : "";
      if (dir.empty()) {
        state = -1;
        reason = "no temporary folder";
      } else {
        Guard(dir);
        if (RunScript("start", dir) == 0) {
          setenv("PGSERVICEFILE", ServiceFileOf(dir).c_str(), 1);
          state = Reachable() ? 1 : -1;
          if (state < 0) reason = "the scratch server does not answer";
        } else {
          state = -1;
          reason = "the scratch server would not start (scripts/pgscratch.sh)";
        }
      }
    }
  }
  if (why) *why = reason;
  return state == 1;
}

std::string Exec(const std::string& db, const std::string& sql) {
  const char* keys[] = {"service", "dbname", nullptr};
  const char* vals[] = {kService, db.c_str(), nullptr};
  PGconn* c = PQconnectdbParams(keys, vals, 0);
  std::string err;
  if (PQstatus(c) != CONNECTION_OK) {
    err = PQerrorMessage(c);
  } else {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) err = PQresultErrorMessage(r);
    PQclear(r);
  }
  PQfinish(c);
  return err;
}

std::string Query(const std::string& db, const std::string& sql) {
  const char* keys[] = {"service", "dbname", nullptr};
  const char* vals[] = {kService, db.c_str(), nullptr};
  PGconn* c = PQconnectdbParams(keys, vals, 0);
  std::string v;
  if (PQstatus(c) == CONNECTION_OK) {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0) v = PQgetvalue(r, 0, 0);
    PQclear(r);
  }
  PQfinish(c);
  return v;
}

bool OwnServer::Start(std::string* why) {
  // The shared server is looked for first, so that it never takes the
  // service back from this one.
  Ready();
  char tmpl[] = "/tmp/vtpg.XXXXXX";
  if (!mkdtemp(tmpl)) {
    if (why) *why = "no temporary folder";
    return false;
  }
  dir_ = tmpl;
  Guard(dir_);
  if (RunScript("start", dir_) != 0) {
    if (why) *why = "the scratch server would not start (scripts/pgscratch.sh)";
    return false;
  }
  const char* was = std::getenv("PGSERVICEFILE");
  before_ = was ? was : "";
  setenv("PGSERVICEFILE", ServiceFileOf(dir_).c_str(), 1);
  return true;
}

bool OwnServer::Halt() { return !dir_.empty() && RunScript("halt", dir_) == 0; }

bool OwnServer::Resume() { return !dir_.empty() && RunScript("resume", dir_) == 0 && Reachable(); }

void OwnServer::Stop() {
  if (dir_.empty()) return;
  RunScript("stop", dir_);
  if (before_.empty()) {
    unsetenv("PGSERVICEFILE");
  } else {
    setenv("PGSERVICEFILE", before_.c_str(), 1);
  }
  dir_.clear();
}

std::string NewDatabase() {
  if (!Ready()) return std::string();
  static std::atomic<int> counter{0};
  std::string name = "nxt_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  std::string err = Exec("postgres", "CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C'");
  return err.empty() ? name : std::string();
}

}  // namespace pgtest
